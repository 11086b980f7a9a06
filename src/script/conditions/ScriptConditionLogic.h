#pragma once
// The logic conditions NOT, AND and OR over owned sub-conditions, and the
// update interval: a condition that holds once every n updates.

#include <memory>

#include "script/conditions/ScriptCondition.h"

class CGdListenerLoadSaveLoad;

class CScriptConditionNOT : public CScriptCondition {
 public:
  // Takes the sub-condition over.
  explicit CScriptConditionNOT(std::unique_ptr<CScriptCondition> condition);
  // The base record, u8 version, then the sub-condition's id and record.
  CScriptConditionNOT(CBaseStreamInput& in, CGdListenerLoadSaveLoad* load, uint8_t chunkVersion);

  void ToString(CBaseStreamTextOutput& out) const override;
  void WriteCrc(CBaseStreamOutput& out) const override;
  uint32_t IsFulfilled() const override { return m_condition->IsFulfilled() ? 0 : 1; }
  void Save(CBaseStreamOutput& out) const override;
  void Update() override { m_condition->Update(); }
  bool IsDelayed() const override { return m_condition->IsDelayed(); }
  // Became fulfilled when the sub-condition stopped holding.
  bool BecameFulfilled() const override { return !m_condition->IsFulfilled() && m_condition->WasFulfilled(); }
  void ResetDelay() override { m_condition->ResetDelay(); }

  const CScriptCondition& GetCondition() const { return *m_condition; }

 private:
  std::unique_ptr<CScriptCondition> m_condition;
};

// AND and OR: both sub-conditions are updated, the first first.
class CScriptBinaryCondition : public CScriptCondition {
 public:
  CScriptBinaryCondition(uint32_t type, std::unique_ptr<CScriptCondition> first,
                         std::unique_ptr<CScriptCondition> second);
  // The base record, u8 version, both sub-conditions, a closing u8.
  CScriptBinaryCondition(uint32_t type, CBaseStreamInput& in, CGdListenerLoadSaveLoad* load, uint8_t chunkVersion);

  void WriteCrc(CBaseStreamOutput& out) const override;
  void Save(CBaseStreamOutput& out) const override;
  void Update() override {
    m_first->Update();
    m_second->Update();
  }


 protected:
  // "NAME( first,\n    second );" with a backslash and n, not a line break.
  void WriteText(CBaseStreamTextOutput& out, const char* name) const;

  std::unique_ptr<CScriptCondition> m_first;
  std::unique_ptr<CScriptCondition> m_second;
};

class CScriptConditionAND : public CScriptBinaryCondition {
 public:
  CScriptConditionAND(std::unique_ptr<CScriptCondition> first, std::unique_ptr<CScriptCondition> second)
      : CScriptBinaryCondition(kScriptConditionAND, std::move(first), std::move(second)) {}
  CScriptConditionAND(CBaseStreamInput& in, CGdListenerLoadSaveLoad* load, uint8_t chunkVersion)
      : CScriptBinaryCondition(kScriptConditionAND, in, load, chunkVersion) {}

  void ToString(CBaseStreamTextOutput& out) const override { WriteText(out, "AND"); }
  uint32_t IsFulfilled() const override { return m_first->IsFulfilled() && m_second->IsFulfilled() ? 1 : 0; }
};

class CScriptConditionOR : public CScriptBinaryCondition {
 public:
  CScriptConditionOR(std::unique_ptr<CScriptCondition> first, std::unique_ptr<CScriptCondition> second)
      : CScriptBinaryCondition(kScriptConditionOR, std::move(first), std::move(second)) {}
  CScriptConditionOR(CBaseStreamInput& in, CGdListenerLoadSaveLoad* load, uint8_t chunkVersion)
      : CScriptBinaryCondition(kScriptConditionOR, in, load, chunkVersion) {}

  void ToString(CBaseStreamTextOutput& out) const override { WriteText(out, "OR"); }
  uint32_t IsFulfilled() const override { return m_first->IsFulfilled() || m_second->IsFulfilled() ? 1 : 0; }
};

class CScriptConditionUpdateInterval : public CScriptDelayedCondition {
 public:
  // 0 steps count as 1.
  explicit CScriptConditionUpdateInterval(uint32_t steps);
  // The delayed record, u8 version, u32 Steps.
  explicit CScriptConditionUpdateInterval(CBaseStreamInput& in);

  void ToString(CBaseStreamTextOutput& out) const override;
  void WriteCrc(CBaseStreamOutput& out) const override;
  void Save(CBaseStreamOutput& out) const override;
  void Update() override;
  bool BecameFulfilled() const override { return m_steps == 1 || CScriptDelayedCondition::BecameFulfilled(); }

 private:
  uint32_t m_steps;
};
