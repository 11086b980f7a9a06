#pragma once
// An action of a transition: the parameters of one change to the game world,
// carried out by Execute when its transition fires.
//
// Records: the owner writes the u32 type id, then the action its base block
// (u8 version 0, u32 StateMachineID) and its class block (u8 class version,
// then the class's fields). The checksum feeds the type, the machine id and
// the class's fields without version bytes.

#include <cstdint>
#include <string>

#include "script/LuaBind.h"

class CBaseStreamInput;
class CBaseStreamOutput;
class CBaseStreamTextOutput;

// Action type ids (the ones the runtime itself builds).
enum EScriptActionType : uint32_t {
  kScriptActionValueModify = 0,
  kScriptActionCounterModify = 1,
  kScriptActionTimeStampSet = 3,
  kScriptActionTimeStampReset = 4,
  kScriptActionHealthManaModify = 6,
  kScriptActionValueRandom = 7,
  kScriptActionStringVariableSet = 36,
  kScriptActionTypeCount = 164,
};

// Actions that repeat on a count from a script (spawns, loot rolls) run at
// most this many times an execution: the loop is the engine's, out of reach
// of the script's instruction limit, and a negative count arrives huge.
inline constexpr uint32_t kScriptActionMaxRepeat = 255;

// The name of an action type in texts; empty for ids without one.
const char* ScriptActionTypeName(uint32_t type);

class CScriptAction : public CLuaBound {
 public:
  explicit CScriptAction(uint32_t type) : m_type(type) {}
  // The base block: a version byte (any) and the machine id.
  CScriptAction(uint32_t type, CBaseStreamInput& in);
  ~CScriptAction() override = default;

  // The type name; classes add their parameter text.
  virtual void ToString(CBaseStreamTextOutput& out) const;
  virtual void Execute() {}
  virtual void WriteCrc(CBaseStreamOutput& out) const;
  virtual void Save(CBaseStreamOutput& out, uint32_t mode) const;

  uint32_t GetType() const { return m_type; }
  uint32_t GetStateMachineId() const { return m_stateMachineId; }
  void SetStateMachineId(uint32_t id) { m_stateMachineId = id; }

 private:
  uint32_t m_type;
  uint32_t m_stateMachineId = 0;
};
