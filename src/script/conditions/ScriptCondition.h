#pragma once
// A condition of a transition: updated once per evaluation, then asked
// whether it holds. The base keeps the result, the result before it, the
// class's type id and how a test over the entities of a tag combines its
// results; the delayed base evaluates only every n-th update.
//
// Records: the owner writes the u32 type id, then the condition its base
// record (u8 version 1, u32 Fulfilled, u32 ModeType, u32 Previous) and one
// block per class level (u8 version, then the level's fields).

#include <cstdint>
#include <string>

#include "script/LuaBind.h"

class CBaseStreamInput;
class CBaseStreamOutput;
class CBaseStreamTextOutput;

// Condition type ids (the ones the runtime itself needs).
enum EScriptConditionType : uint32_t {
  kScriptConditionNOT = 5,
  kScriptConditionAND = 6,
  kScriptConditionOR = 7,
  kScriptConditionValue = 8,
  kScriptConditionTimeElapsed = 9,
  kScriptConditionRallyPointInRange = 44,
  kScriptConditionUpdateInterval = 45,
  kScriptConditionIsDaytimeBetween = 48,
  kScriptConditionTestLuaFunction = 62,
  kScriptConditionTypeCount = 67,
};

// The name of a condition type in texts; empty for ids without one.
const char* ScriptConditionTypeName(uint32_t type);

class CScriptCondition : public CLuaBound {
 public:
  explicit CScriptCondition(uint32_t type) : m_type(type) {}
  // Reads the base record; any version above 0 carries Previous, version 0
  // takes it from Fulfilled.
  CScriptCondition(uint32_t type, CBaseStreamInput& in);
  ~CScriptCondition() override = default;

  // The type name; classes add their parameters.
  virtual void ToString(CBaseStreamTextOutput& out) const;
  virtual void WriteCrc(CBaseStreamOutput& out) const;
  virtual void SetFulfilled(uint32_t value) { m_fulfilled = value; }
  virtual uint32_t IsFulfilled() const { return m_fulfilled; }
  virtual uint32_t WasFulfilled() const { return m_previous; }
  virtual void Save(CBaseStreamOutput& out) const;
  virtual void Update() {}
  virtual bool IsDelayed() const { return false; }
  virtual bool BecameFulfilled() const { return m_fulfilled != 0 && m_previous == 0; }
  virtual void ResetDelay() {}

  uint32_t GetType() const { return m_type; }
  uint32_t GetModeType() const { return m_modeType; }
  void ModeTypeSet(uint32_t mode) { m_modeType = mode; }

  // The test over the entities of a tag: begin, one result per entity until
  // ApplyResult answers 1 (stop), end with the number of entities tested.
  // Mode 1 holds as soon as one entity passes; mode 0 holds when every
  // entity passes, and not for an empty set.
  void BeginTagLoop();
  uint32_t ApplyResult(uint32_t result);
  void EndTagLoop(uint32_t entities);

 protected:
  uint32_t m_fulfilled = 0;
  uint32_t m_previous = 0;

 private:
  uint32_t m_type;
  uint32_t m_modeType = 1;
};

class CScriptDelayedCondition : public CScriptCondition {
 public:
  explicit CScriptDelayedCondition(uint32_t type) : CScriptCondition(type) {}
  // The base record, then u8 version, u32 UpdateInterval, u32 DelayCounter.
  CScriptDelayedCondition(uint32_t type, CBaseStreamInput& in);

  void WriteCrc(CBaseStreamOutput& out) const override;
  void Save(CBaseStreamOutput& out) const override;
  // Counts the update; derived classes call it last in their own.
  void Update() override { ++m_delayCounter; }
  bool IsDelayed() const override { return true; }
  // The next update evaluates at once.
  void ResetDelay() override { m_delayCounter = m_updateInterval; }

  void SetUpdateInterval(uint32_t steps) {
    m_updateInterval = steps;
    ResetDelay();
  }
  uint32_t GetUpdateInterval() const { return m_updateInterval; }
  uint32_t GetDelayCounter() const { return m_delayCounter; }

 protected:
  // Whether this update evaluates: every UpdateInterval-th one (0: all).
  bool IsDue();

 private:
  uint32_t m_updateInterval = 0;
  uint32_t m_delayCounter = 0;
};
