#pragma once
// Changes the health or mana of a tagged living figure, or the health of a
// tagged living building, by a percentage of its maximum. Scripts know it as
// "CScriptActionHealthModify".

#include <cstdint>
#include <string>

#include "script/actions/ScriptAction.h"

class CScriptActionHealthManaModify : public CScriptAction {
 public:
  enum EOperator : uint8_t { kAssign = 0, kAdd = 1, kSubtract = 2 };
  enum EAttribute : uint8_t { kHealth = 0, kMana = 1 };

  CScriptActionHealthManaModify(const std::string& tag, uint8_t op, uint32_t percent, uint8_t attribute);
  explicit CScriptActionHealthManaModify(CBaseStreamInput& in);

  void ToString(CBaseStreamTextOutput& out) const override;
  // Assign sets the value unclamped; Add and Subtract clamp to 0 .. maximum.
  void Execute() override;
  void WriteCrc(CBaseStreamOutput& out) const override;
  void Save(CBaseStreamOutput& out, uint32_t mode) const override;

 private:
  void WriteFields(CBaseStreamOutput& out) const;

  std::string m_tag;
  uint32_t m_percent;
  uint8_t m_operator;
  uint8_t m_attribute;
};
