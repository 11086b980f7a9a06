#pragma once
// A condition that asks the map script: a global Lua function of its own
// (mode 1), the named test (0), or fixed loads for measuring the binding
// (2: "ForAllFigures" once, 3: nothing, 4: "ForEachFigure" 10000 times).
// A failing call, or a result of mode 1 that is no number, throws out of
// Update and leaves the result as it was.
//
// Its record (since chunk version 3): the base record, u8 version 0, the
// function name and the mode; chunks before held nothing after the id.

#include <cstdint>
#include <string>

#include "script/conditions/ScriptConditionFields.h"

class CBaseStreamInput;
class CLuaBindings;

class CScriptConditionTestLuaFunction : public CScriptConditionFields<CScriptCondition> {
 public:
  enum ETestMode : uint32_t { kNamed = 0, kFunction = 1, kForAllFigures = 2, kNothing = 3, kForEachFigure = 4 };
  static constexpr uint32_t kForEachFigureCalls = 10000;

  CScriptConditionTestLuaFunction(const std::string& functionName, uint32_t testMode);
  explicit CScriptConditionTestLuaFunction(CBaseStreamInput& in);

  void Update() override;

  const std::string& GetFunctionName() const { return m_functionName; }
  uint32_t GetTestMode() const { return m_testMode; }

 protected:
  void WriteFields(CBaseStreamOutput& out) const override;

 private:
  std::string m_functionName;
  uint32_t m_testMode = 0;
};

void ScriptBindTestLuaFunction(CLuaBindings& b);
