#pragma once
// Records, checksums and texts of single script actions and conditions, as
// their owners write them (the u32 type id, then the object's record), and
// the transition a Lua snippet fills. Header only: the shared test kit does
// not link the script runtime.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "script/ScriptFactory.h"
#include "script/ScriptStateMachine.h"
#include "script/actions/ScriptAction.h"
#include "script/conditions/ScriptCondition.h"
#include "support/ScriptTestGame.h"
#include "support/TestTextOutput.h"

inline std::string ScriptTestBytes(const CBaseMemoryStreamOutput& out) {
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

inline std::string ScriptTestRecord(const CScriptAction& a) {
  CBaseMemoryStreamOutput out;
  StreamWrite<uint32_t>(out, a.GetType());
  a.Save(out, 2);
  return ScriptTestBytes(out);
}

inline std::string ScriptTestRecord(const CScriptCondition& c) {
  CBaseMemoryStreamOutput out;
  StreamWrite<uint32_t>(out, c.GetType());
  c.Save(out);
  return ScriptTestBytes(out);
}

template <class T>
std::string ScriptTestText(const T& object) {
  CTestTextOutput out;
  object.ToString(out);
  return out.Text();
}

template <class T>
uint32_t ScriptTestCrc(const T& object) {
  CBaseChecksum32 sum;
  object.WriteCrc(sum);
  return sum.GetValue();
}

// The whole record must be read.
inline std::unique_ptr<CScriptAction> ScriptTestReadAction(const std::string& bytes) {
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  auto action = CreateScriptActionFromStream(in);
  EXPECT_TRUE(in.IsEof());
  return action;
}

inline std::unique_ptr<CScriptCondition> ScriptTestReadCondition(const std::string& bytes) {
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  auto condition = CreateScriptConditionFromStream(in, nullptr);
  EXPECT_TRUE(in.IsEof());
  return condition;
}

// An action record by hand: type id, base block (version 0, machine 1),
// class version, then what `write` adds.
template <class Fn>
std::string ScriptTestHandAction(uint32_t type, uint8_t version, Fn write) {
  CBaseMemoryStreamOutput out;
  StreamWrite<uint32_t>(out, type);
  StreamWrite<uint8_t>(out, 0);
  StreamWrite<uint32_t>(out, 1);
  StreamWrite<uint8_t>(out, version);
  write(out);
  return ScriptTestBytes(out);
}

// A condition record by hand: type id, base record (version 1, nothing
// fulfilled, ModeType 1), class version, then what `write` adds.
template <class Fn>
std::string ScriptTestHandCondition(uint32_t type, uint8_t version, Fn write) {
  CBaseMemoryStreamOutput out;
  StreamWrite<uint32_t>(out, type);
  StreamWrite<uint8_t>(out, 1);
  StreamWrite<uint32_t>(out, 0);
  StreamWrite<uint32_t>(out, 1);
  StreamWrite<uint32_t>(out, 0);
  StreamWrite<uint8_t>(out, version);
  write(out);
  return ScriptTestBytes(out);
}

// The transition "t" of machine `machine` (state "A" to itself), after `body`
// ran with `t` in scope.
inline CScriptTransition& ScriptTestTransition(CScriptTestGame& game, const std::string& body,
                                               const std::string& machine = "f") {
  game.Run("local m = ScriptMain:CreateStateMachine('" + machine +
           "', 0)\nlocal a = m:AddState('A')\nlocal t = a:AddTransition('t', a)\n" + body);
  return game.Script().FindStateMachine(machine)->GetStates().begin()->second->GetTransition(0);
}

// Saves the object, reads it back and checks that the copy saves the same
// bytes and sums alike; returns the copy.
template <class T>
auto ScriptTestRoundTrip(const T& object) {
  const std::string bytes = ScriptTestRecord(object);
  std::unique_ptr<T> read;
  if constexpr (std::is_same_v<T, CScriptAction>) {
    read = ScriptTestReadAction(bytes);
  } else {
    read = ScriptTestReadCondition(bytes);
  }
  EXPECT_NE(read, nullptr);
  if (read) {
    EXPECT_EQ(ScriptTestRecord(*read), bytes);
    EXPECT_EQ(ScriptTestCrc(*read), ScriptTestCrc(object));
  }
  return read;
}
