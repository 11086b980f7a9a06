#pragma once
// Everything mission scripts see of the runtime: the global "ScriptMain",
// the classes of the runtime, and the action and condition classes with
// their Lua bases and class constants, registered in a fixed order (a Lua
// base always before the classes that name it). The debug library comes
// with its traceback only.
//
// Families of actions and conditions bind their classes in the group their
// place in the order names (RegisterConditions1 .. RegisterActions1).

#include "script/LuaHost.h"

class CLuaBindings;
class CScriptMain;

class CScriptLuaPackage final : public CLuaPackage {
 public:
  explicit CScriptLuaPackage(CScriptMain& main) : m_main(main) {}
  void Register(lua_State* state) override;

 private:
  void RegisterRuntime(CLuaBindings& b);
  void RegisterConditions1(CLuaBindings& b);
  void RegisterConditions2(CLuaBindings& b);
  void RegisterActions3(CLuaBindings& b);
  void RegisterActions2(CLuaBindings& b);
  void RegisterActions1(CLuaBindings& b);

  CScriptMain& m_main;
};
