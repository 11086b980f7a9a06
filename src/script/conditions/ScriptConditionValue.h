#pragma once
// Conditions on values that other script objects keep: a variable compared
// with a constant or a second variable, a time stamp old enough, and the
// hour of the in-game day. A Player tag names whose variables: empty for the
// map's, else those of the player or computer clan the tag names.

#include <cstdint>
#include <string>

#include "script/conditions/ScriptCondition.h"

class CScriptMain;

class CScriptConditionValue : public CScriptCondition {
 public:
  enum EOperator : uint8_t { kMore = 0, kLess = 1, kEqual = 2 };

  CScriptConditionValue(const std::string& player, const std::string& name, int32_t value, uint8_t op);
  CScriptConditionValue(const std::string& player, const std::string& name, const std::string& variablePlayer,
                        const std::string& variable, uint8_t op);
  explicit CScriptConditionValue(CBaseStreamInput& in);

  void DeclareVariables(CScriptMain& main) const;
  void ToString(CBaseStreamTextOutput& out) const override;
  void WriteCrc(CBaseStreamOutput& out) const override;
  void Save(CBaseStreamOutput& out) const override;
  // A second variable's value, when found, becomes the compared value.
  void Update() override;

  int32_t GetValue() const { return m_value; }

 private:
  void WriteFields(CBaseStreamOutput& out) const;

  int32_t m_value = 0;
  std::string m_variablePlayer;
  std::string m_variable;
  std::string m_player;
  std::string m_name;
  uint8_t m_operator = 0;
};

class CScriptConditionTimeElapsed : public CScriptCondition {
 public:
  // Version 1 stores the Player, which version 0 records lacked.
  static constexpr uint8_t kVersion = 1;

  CScriptConditionTimeElapsed(const std::string& name, uint32_t steps, const std::string& player);
  explicit CScriptConditionTimeElapsed(CBaseStreamInput& in);

  void ToString(CBaseStreamTextOutput& out) const override;
  void WriteCrc(CBaseStreamOutput& out) const override;
  void Save(CBaseStreamOutput& out) const override;
  // Holds once the enabled stamp is at least Steps steps old.
  void Update() override;

 private:
  std::string m_player;
  std::string m_name;
  uint32_t m_steps;
};

class CScriptConditionIsDaytimeBetween : public CScriptCondition {
 public:
  CScriptConditionIsDaytimeBetween(float start, float end);
  explicit CScriptConditionIsDaytimeBetween(CBaseStreamInput& in);

  void ToString(CBaseStreamTextOutput& out) const override;
  void WriteCrc(CBaseStreamOutput& out) const override;
  void Save(CBaseStreamOutput& out) const override;
  // Start < hour < End; a window past midnight never holds.
  void Update() override;

 private:
  float m_start;
  float m_end;
};
