/*
 * Evaluates a script condition by calling a Lua function or the runtime's named test, as the test
 * mode chooses. Name and mode come from the Lua constructor or from a record, and WriteFields
 * writes them in the order in which the reading constructor takes them. Update leaves its outcome
 * in m_fulfilled.
 */
#include "script/conditions/ScriptConditionTestLuaFunction.h"

#include <stdexcept>

#include "base/BaseStream.h"
#include "script/LuaBind.h"
#include "script/LuaHost.h"
#include "script/ScriptMain.h"

CScriptConditionTestLuaFunction::CScriptConditionTestLuaFunction(const std::string& functionName, uint32_t testMode)
    : CScriptConditionFields<CScriptCondition>(kScriptConditionTestLuaFunction),
      m_functionName(functionName),
      m_testMode(testMode) {}

CScriptConditionTestLuaFunction::CScriptConditionTestLuaFunction(CBaseStreamInput& in)
    : CScriptConditionFields<CScriptCondition>(kScriptConditionTestLuaFunction, in) {
  StreamRead<uint8_t>(in);
  StreamReadString(in, m_functionName);
  m_testMode = StreamRead<uint32_t>(in);
}

void CScriptConditionTestLuaFunction::WriteFields(CBaseStreamOutput& out) const {
  StreamWriteString(out, m_functionName);
  StreamWrite<uint32_t>(out, m_testMode);
}

void CScriptConditionTestLuaFunction::Update() {
  // This mode is settled before the runtime is fetched, so it holds even when there is none; the
  // other modes then keep their earlier result.
  if (m_testMode == kNothing) {
    m_fulfilled = 1;
    return;
  }
  CScriptMain* main = ScriptGetMain();
  if (!main) return;
  switch (m_testMode) {
    case kNamed:
      m_fulfilled = main->TestNamedCondition(m_functionName);
      break;
    // The function gets its own name as the argument and has to return a number, such as 1 or 0.
    case kFunction: {
      const std::optional<double> result =
          main->GetLua().CallForResult(m_functionName.c_str(), SLuaCallArgument::Text(m_functionName));
      if (!result) {
        throw std::runtime_error("CScriptConditionTestLuaFunction: the result of '" + m_functionName +
                                 "' is no number");
      }
      m_fulfilled = LuaToInteger<uint32_t>(*result);
      break;
    }
    case kForAllFigures:
      main->GetLua().CallForResult("ForAllFigures", SLuaCallArgument::Nil());
      m_fulfilled = 1;
      break;
    // The calls get the numbers 0 to 9999, and their results are dropped.
    case kForEachFigure:
      for (uint32_t i = 0; i < kForEachFigureCalls; ++i) {
        main->GetLua().CallForResult("ForEachFigure", SLuaCallArgument::Number(i));
      }
      m_fulfilled = 1;
      break;
    // A mode outside the enum, which a record can carry, leaves m_fulfilled unchanged.
    default:
      break;
  }
}

void ScriptBindTestLuaFunction(CLuaBindings& b) {
  b.Class<CScriptConditionTestLuaFunction>("CScriptConditionTestLuaFunction")
      .Base<CScriptCondition>()
      .Constructor<std::string, uint32_t>([](const std::string& name, uint32_t mode) {
        return std::make_unique<CScriptConditionTestLuaFunction>(name, mode);
      });
}
