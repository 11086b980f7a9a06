#pragma once
// Actions on script variables: arithmetic with a constant, a random value,
// arithmetic between two variables, a text value, and named time stamps. A
// Player tag names whose variables: empty for the map's, else the campaign
// variables of the player the tag names.

#include <cstdint>
#include <string>

#include "script/actions/ScriptAction.h"

class CScriptMain;
class CRPGScriptData;

// The operators of the arithmetic actions.
enum EScriptOperator : uint8_t {
  kScriptOperatorAdd = 0,
  kScriptOperatorSubtract = 1,
  kScriptOperatorDivide = 2,
  kScriptOperatorMultiply = 3,
  kScriptOperatorAssign = 4,
  kScriptOperatorSwitch = 5,
};

class CScriptActionValueModify : public CScriptAction {
 public:
  CScriptActionValueModify(const std::string& player, const std::string& name, int32_t value, uint8_t op);
  explicit CScriptActionValueModify(CBaseStreamInput& in);

  // The variable shall exist once the map is loaded.
  void DeclareVariables(CScriptMain& main) const;
  void ToString(CBaseStreamTextOutput& out) const override;
  // Creates a missing variable as 0, then applies the operator with 32-bit
  // wrap-around; a division by 0 changes nothing.
  void Execute() override;
  void WriteCrc(CBaseStreamOutput& out) const override;
  void Save(CBaseStreamOutput& out, uint32_t mode) const override;

 private:
  void WriteFields(CBaseStreamOutput& out) const;

  std::string m_player;
  std::string m_name;
  int32_t m_value;
  uint8_t m_operator;
};

class CScriptActionValueRandom : public CScriptAction {
 public:
  CScriptActionValueRandom(const std::string& player, const std::string& name, uint32_t min, uint32_t max);
  explicit CScriptActionValueRandom(CBaseStreamInput& in);

  void DeclareVariables(CScriptMain& main) const;
  void ToString(CBaseStreamTextOutput& out) const override;
  void Execute() override;
  void WriteCrc(CBaseStreamOutput& out) const override;
  void Save(CBaseStreamOutput& out, uint32_t mode) const override;

  // The value a draw of 0..65535 gives: min..max, the ends half as likely.
  static int32_t Scale(uint16_t draw, uint32_t min, uint32_t max);

 private:
  void WriteFields(CBaseStreamOutput& out) const;

  std::string m_player;
  std::string m_name;
  uint32_t m_min;
  uint32_t m_max;
};

class CScriptActionCounterModify : public CScriptAction {
 public:
  CScriptActionCounterModify(const std::string& player, const std::string& name, const std::string& sourcePlayer,
                             const std::string& variable, uint8_t op);
  explicit CScriptActionCounterModify(CBaseStreamInput& in);

  void DeclareVariables(CScriptMain& main) const;
  void ToString(CBaseStreamTextOutput& out) const override;
  // Name (target) op Variable (source); Switch exchanges both integers.
  void Execute() override;
  void WriteCrc(CBaseStreamOutput& out) const override;
  void Save(CBaseStreamOutput& out, uint32_t mode) const override;

 private:
  void WriteFields(CBaseStreamOutput& out) const;

  std::string m_name;
  std::string m_variable;
  uint8_t m_operator;
  std::string m_player;
  std::string m_sourcePlayer;
};

class CScriptActionStringVariableSet : public CScriptAction {
 public:
  CScriptActionStringVariableSet(const std::string& player, const std::string& name, const std::string& text);
  explicit CScriptActionStringVariableSet(CBaseStreamInput& in);

  void ToString(CBaseStreamTextOutput& out) const override;
  void Execute() override;
  void WriteCrc(CBaseStreamOutput& out) const override;
  void Save(CBaseStreamOutput& out, uint32_t mode) const override;

 private:
  void WriteFields(CBaseStreamOutput& out) const;

  std::string m_name;
  std::string m_text;
  std::string m_player;
};

class CScriptActionTimeStampSet : public CScriptAction {
 public:
  CScriptActionTimeStampSet(const std::string& name, const std::string& player);
  explicit CScriptActionTimeStampSet(CBaseStreamInput& in);

  void ToString(CBaseStreamTextOutput& out) const override;
  void Execute() override;
  void WriteCrc(CBaseStreamOutput& out) const override;
  void Save(CBaseStreamOutput& out, uint32_t mode) const override;

 private:
  std::string m_name;
  std::string m_player;
};

class CScriptActionTimeStampReset : public CScriptAction {
 public:
  static constexpr uint8_t kVersion = 1;

  CScriptActionTimeStampReset(const std::string& name, const std::string& player);
  // Version 0 records hold only the name.
  explicit CScriptActionTimeStampReset(CBaseStreamInput& in);

  void ToString(CBaseStreamTextOutput& out) const override;
  void Execute() override;
  void WriteCrc(CBaseStreamOutput& out) const override;
  void Save(CBaseStreamOutput& out, uint32_t mode) const override;

 private:
  std::string m_name;
  std::string m_player;
};

// The variables of a Player tag: the map's for an empty tag, else those of
// the player (category 7) the tag names; null when there is none.
CRPGScriptData* ScriptActionVariables(const std::string& player);
