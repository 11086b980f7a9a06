#pragma once
// Conditions as the tests of their families look at them: their record as a
// transition writes it (type id first), read back through the factory, their
// text and their checksum; and conditions that a script builds on a
// transition of a one-state machine.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "script/ScriptFactory.h"
#include "script/ScriptStateMachine.h"
#include "script/conditions/ScriptCondition.h"
#include "support/ScriptTestGame.h"
#include "support/TestTextOutput.h"

inline std::string ScriptConditionRecord(const CScriptCondition& c) {
  CBaseMemoryStreamOutput out;
  StreamWrite<uint32_t>(out, c.GetType());
  c.Save(out);
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

inline std::string ScriptConditionText(const CScriptCondition& c) {
  CTestTextOutput out;
  c.ToString(out);
  return out.Text();
}

inline uint32_t ScriptConditionCrc(const CScriptCondition& c) {
  CBaseChecksum32 crc;
  c.WriteCrc(crc);
  return crc.GetValue();
}

// Reads one record; the whole of it must be read.
inline std::unique_ptr<CScriptCondition> ScriptConditionRead(const std::string& bytes) {
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  auto condition = CreateScriptConditionFromStream(in, nullptr);
  EXPECT_TRUE(in.IsEof());
  return condition;
}

// Saves, reads and saves again to the same bytes, with the same text and
// checksum; answers the condition read.
inline std::unique_ptr<CScriptCondition> ScriptConditionRoundTrip(const CScriptCondition& c) {
  const std::string bytes = ScriptConditionRecord(c);
  auto read = ScriptConditionRead(bytes);
  if (!read) {
    ADD_FAILURE() << "no condition read for type " << c.GetType();
    return read;
  }
  EXPECT_EQ(read->GetType(), c.GetType());
  EXPECT_EQ(ScriptConditionRecord(*read), bytes);
  EXPECT_EQ(ScriptConditionText(*read), ScriptConditionText(c));
  EXPECT_EQ(ScriptConditionCrc(*read), ScriptConditionCrc(c));
  return read;
}

// The transition "t" of state "A" of machine "s" after the script `body`,
// which adds conditions to the Lua local `t`.
inline const CScriptTransition& ScriptConditionsOf(CScriptTestGame& game, const std::string& body) {
  game.Run("local m = ScriptMain:CreateStateMachine('s', 0)\nlocal a = m:AddState('A')\n"
           "local t = a:AddTransition('t', a)\n" +
           body);
  return game.Script().FindStateMachine("s")->GetStates().begin()->second->GetTransition(0);
}

// The condition's result after one update.
inline uint32_t ScriptConditionAfterUpdate(CScriptCondition& c) {
  c.Update();
  return c.IsFulfilled();
}
