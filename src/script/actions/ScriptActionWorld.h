#pragma once
// The actions on the world's devices and climate: portals, levers, the
// weather and atmosphere zones. Ids and fields in ScriptActionWorld.cpp.

#include <cstdint>
#include <memory>

class CBaseStreamInput;
class CLuaBindings;
class CScriptAction;

// The record of a world type, or null for another type.
std::unique_ptr<CScriptAction> CreateScriptActionWorld(uint32_t type, CBaseStreamInput& in);
void ScriptBindWorldActions(CLuaBindings& b);
