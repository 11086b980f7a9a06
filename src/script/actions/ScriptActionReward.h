#pragma once
// The actions that reward or charge players: coins, CP, goods, the avatar's
// experience and spells, inventory items and the kill counters of quests.
// One class serves the family's types; its table (ScriptActionReward.cpp)
// holds each type's fields, text and command.

#include <cstdint>
#include <memory>

#include "script/actions/ScriptActionRecord.h"

class CLuaBindings;

enum EScriptActionRewardType : uint32_t {
  kScriptActionGiveAvatarXP = 17,
  kScriptActionPlayerAddMoney = 29,
  kScriptActionPlayerSubMoney = 30,
  kScriptActionPlayerAddCP = 31,
  kScriptActionPlayerTransferGood = 32,
  kScriptActionPlayerGiveItem = 34,
  kScriptActionPlayerTakeItem = 35,
  kScriptActionPlayerKillCountInc = 109,
  kScriptActionPlayerGiveItemGeneric = 123,
  kScriptActionPlayerGiveVariableItemGeneric = 136,
  kScriptActionAddSpellAvatar = 151,
  kScriptActionTeamTransferGood = 162,
};

class CScriptActionReward : public CScriptActionRecord {
 public:
  // Goods and item types scripts name by constant.
  static constexpr uint32_t kGoodStone = 1;
  static constexpr uint32_t kGoodSilver = 4;
  static constexpr uint32_t kGoodVerdin = 5;
  static constexpr uint32_t kItemEquipment = 1;
  static constexpr uint32_t kItemGeneric = 2;
  static constexpr uint32_t kItemMisc = 3;

  // Fields zero; the type must be one of the family's.
  explicit CScriptActionReward(uint32_t type);
  CScriptActionReward(uint32_t type, CBaseStreamInput& in);

  static bool IsRewardType(uint32_t type);

  void ToString(CBaseStreamTextOutput& out) const override;
  void Execute() override;
};

// The record of a reward type, or null for another type.
std::unique_ptr<CScriptAction> CreateScriptActionReward(uint32_t type, CBaseStreamInput& in);
// The family's Lua classes, constructors and constants.
void ScriptBindRewardActions(CLuaBindings& b);
