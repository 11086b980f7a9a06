#pragma once
// The actions that steer a computer clan named by its player's script tag:
// switching it off, its enemy list, its parameters and its tech tree. Each
// hands its fields unchanged to one clan command of the game data. One class
// serves the thirteen types; the type decides which fields the record holds.

#include <cstdint>
#include <string>

#include "script/actions/ScriptAction.h"

enum EScriptActionAiClanType : uint32_t {
  kScriptActionActivateClan = 18,
  kScriptActionAiClearEnemyList = 64,
  kScriptActionAiRemoveEnemy = 65,
  kScriptActionAiAddEnemy = 66,
  kScriptActionAiSetClanParameterGeneric = 67,
  // 68 to 72 set the parameters 0 to 4.
  kScriptActionAiSetClanParameterAttackFrequency = 68,
  kScriptActionAiSetClanParameterTroupsize = 69,
  kScriptActionAiSetClanParameterMilitaryOffensive = 70,
  kScriptActionAiSetClanParameterConstructionOffensive = 71,
  kScriptActionAiSetClanParameterLevel = 72,
  kScriptActionAiDeActivateClan = 96,
  kScriptActionAiFullTechtree = 97,
  kScriptActionAiAddToTechtree = 98,
};

class CScriptActionAiClan : public CScriptAction {
 public:
  // `enemy` for 65 and 66; `a`, `b`: Parametertype and Value (67), Value
  // (68 to 72), Type and Upgrade (98).
  CScriptActionAiClan(uint32_t type, const std::string& player, const std::string& enemy, uint32_t a, uint32_t b);
  CScriptActionAiClan(uint32_t type, CBaseStreamInput& in);

  static bool IsAiClanType(uint32_t type);

  void ToString(CBaseStreamTextOutput& out) const override;
  void Execute() override;
  void WriteCrc(CBaseStreamOutput& out) const override;
  void Save(CBaseStreamOutput& out, uint32_t mode) const override;

  const std::string& GetPlayer() const { return m_player; }
  const std::string& GetEnemy() const { return m_enemy; }

 private:
  bool HasEnemy() const;
  bool IsSpecialisedParameter() const;
  void WriteFields(CBaseStreamOutput& out) const;

  std::string m_player;
  std::string m_enemy;
  uint32_t m_a = 0;
  uint32_t m_b = 0;
};
