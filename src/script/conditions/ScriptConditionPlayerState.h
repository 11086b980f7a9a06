#pragma once
// Conditions on the state of a player (a player or computer clan named by
// its script tag): how many buildings, figures or units it has, its quests,
// coins, goods and items, its avatar, and two flags of the game (the
// on-screen timer, the loading screen). None is delayed; each recomputes its
// result at every update. Counts stop at 255.

#include <cstdint>
#include <memory>
#include <string>

#include "script/conditions/ScriptConditionFields.h"

class CBaseStreamInput;
class CLuaBindings;

enum EScriptConditionPlayerStateType : uint32_t {
  kScriptConditionPlayerBuildingCount = 16,
  kScriptConditionPlayerFigureCount = 17,
  kScriptConditionPlayerUnitExists = 18,
  kScriptConditionQuestState = 20,
  kScriptConditionPlayerHasMoney = 23,
  kScriptConditionPlayerHasGood = 24,
  kScriptConditionPlayerBuildingExists = 25,
  kScriptConditionVisualTimerActive = 27,
  kScriptConditionPlayerHasItem = 28,
  kScriptConditionAvatarIsFemale = 49,
  kScriptConditionHeroHasItemEquipped = 61,
  kScriptConditionIsSurianWithAvatar = 65,
  kScriptConditionIsGameUnblocked = 66,
};

using CScriptPlayerConditionBase = CScriptConditionFields<CScriptCondition>;

class CScriptConditionPlayerBuildingCount : public CScriptPlayerConditionBase {
 public:
  CScriptConditionPlayerBuildingCount(const std::string& tag, uint8_t amount, uint32_t onlyCompleted);
  explicit CScriptConditionPlayerBuildingCount(CBaseStreamInput& in);
  void ToString(CBaseStreamTextOutput& out) const override;
  void Update() override;

 protected:
  void WriteFields(CBaseStreamOutput& out) const override;

 private:
  std::string m_tag;
  uint8_t m_amount = 0;
  uint32_t m_onlyCompleted = 0;
};

class CScriptConditionPlayerFigureCount : public CScriptPlayerConditionBase {
 public:
  static constexpr uint8_t kVersion = 2;
  CScriptConditionPlayerFigureCount(const std::string& tag, uint8_t amount, uint32_t countWorker = 1,
                                    uint32_t countAvatar = 1);
  // Version 0 lacks CountWorker, version 1 CountAvatar: both then count.
  explicit CScriptConditionPlayerFigureCount(CBaseStreamInput& in);
  void ToString(CBaseStreamTextOutput& out) const override;
  void Update() override;

  uint8_t GetAmount() const { return m_amount; }
  uint32_t GetCountWorker() const { return m_countWorker; }
  uint32_t GetCountAvatar() const { return m_countAvatar; }

 protected:
  uint8_t RecordVersion() const override { return kVersion; }
  void WriteFields(CBaseStreamOutput& out) const override;

 private:
  uint32_t m_countWorker = 1;
  uint32_t m_countAvatar = 1;
  uint8_t m_amount = 0;
  std::string m_tag;
};

class CScriptConditionPlayerUnitExists : public CScriptPlayerConditionBase {
 public:
  CScriptConditionPlayerUnitExists(const std::string& tag, uint32_t unitId, uint8_t amount);
  explicit CScriptConditionPlayerUnitExists(CBaseStreamInput& in);
  void ToString(CBaseStreamTextOutput& out) const override;
  // A tag naming nobody holds.
  void Update() override;

 protected:
  void WriteFields(CBaseStreamOutput& out) const override;

 private:
  std::string m_tag;
  uint32_t m_unitId = 0;
  uint8_t m_amount = 0;
};

class CScriptConditionQuestState : public CScriptPlayerConditionBase {
 public:
  enum EState : uint8_t { kNone = 0, kInProgress = 1, kStateSolved = 2, kSolveInActive = 3, kKnown = 99 };
  CScriptConditionQuestState(const std::string& player, const std::string& quest, uint8_t state);
  explicit CScriptConditionQuestState(CBaseStreamInput& in);
  void ToString(CBaseStreamTextOutput& out) const override;
  void Update() override;

 protected:
  void WriteFields(CBaseStreamOutput& out) const override;

 private:
  std::string m_player;
  std::string m_quest;
  uint8_t m_state = 0;
};

// Coins (Silver) or a good of the player's stock: kept while the tag names
// nobody, 0 for an entity that is no player.
class CScriptConditionPlayerHasMoney : public CScriptPlayerConditionBase {
 public:
  CScriptConditionPlayerHasMoney(const std::string& player, uint32_t silver);
  explicit CScriptConditionPlayerHasMoney(CBaseStreamInput& in);
  void ToString(CBaseStreamTextOutput& out) const override;
  void Update() override;

 protected:
  void WriteFields(CBaseStreamOutput& out) const override;

 private:
  std::string m_player;
  uint32_t m_silver = 0;
};

class CScriptConditionPlayerHasGood : public CScriptPlayerConditionBase {
 public:
  CScriptConditionPlayerHasGood(const std::string& player, uint32_t good, uint32_t amount);
  explicit CScriptConditionPlayerHasGood(CBaseStreamInput& in);
  void ToString(CBaseStreamTextOutput& out) const override;
  void Update() override;

 protected:
  void WriteFields(CBaseStreamOutput& out) const override;

 private:
  std::string m_player;
  uint32_t m_good = 0;
  uint32_t m_amount = 0;
};

class CScriptConditionPlayerBuildingExists : public CScriptPlayerConditionBase {
 public:
  CScriptConditionPlayerBuildingExists(const std::string& player, uint32_t type, uint32_t buildingId,
                                       uint32_t upgrade, uint8_t amount, uint32_t onlyCompleted);
  explicit CScriptConditionPlayerBuildingExists(CBaseStreamInput& in);
  void ToString(CBaseStreamTextOutput& out) const override;
  // With an upgrade only buildings whose upgrade has status 1 count.
  void Update() override;

 protected:
  void WriteFields(CBaseStreamOutput& out) const override;

 private:
  std::string m_player;
  uint32_t m_type = 0;
  uint32_t m_buildingId = 0;
  uint8_t m_amount = 0;
  uint32_t m_onlyCompleted = 0;
  uint32_t m_upgrade = 0;
};

class CScriptConditionPlayerHasItem : public CScriptPlayerConditionBase {
 public:
  CScriptConditionPlayerHasItem(const std::string& player, uint32_t type, uint32_t itemId, uint16_t amount,
                                uint32_t searchEquip, uint32_t searchHero);
  explicit CScriptConditionPlayerHasItem(CBaseStreamInput& in);
  void ToString(CBaseStreamTextOutput& out) const override;
  void Update() override;

 protected:
  void WriteFields(CBaseStreamOutput& out) const override;

 private:
  std::string m_player;
  uint32_t m_type = 0;
  uint32_t m_itemId = 0;
  uint16_t m_amount = 0;
  uint32_t m_searchEquip = 0;
  uint32_t m_searchHero = 0;
};

class CScriptConditionHeroHasItemEquipped : public CScriptPlayerConditionBase {
 public:
  CScriptConditionHeroHasItemEquipped(const std::string& player, const std::string& hero, uint32_t itemId);
  explicit CScriptConditionHeroHasItemEquipped(CBaseStreamInput& in);
  void ToString(CBaseStreamTextOutput& out) const override;
  void Update() override;

 protected:
  void WriteFields(CBaseStreamOutput& out) const override;

 private:
  std::string m_player;
  std::string m_hero;
  uint32_t m_itemId = 0;
};

// Flags: the avatar is female (Player), Surian travels with the avatar of
// "pl_Human"; Fulfilled follows Value.
class CScriptConditionAvatarFlag : public CScriptPlayerConditionBase {
 public:
  CScriptConditionAvatarFlag(uint32_t type, const std::string& player, uint32_t value);
  CScriptConditionAvatarFlag(uint32_t type, CBaseStreamInput& in);
  // The type name alone.
  void ToString(CBaseStreamTextOutput& out) const override;
  void Update() override;

  uint32_t GetValue() const { return m_value; }

 protected:
  void WriteFields(CBaseStreamOutput& out) const override;

 private:
  std::string m_player;  // AvatarIsFemale only
  uint32_t m_value = 0;
};

// The visual timer runs; the loading screen let the game go. Records of the
// version byte alone.
class CScriptConditionGameFlag : public CScriptPlayerConditionBase {
 public:
  explicit CScriptConditionGameFlag(uint32_t type) : CScriptPlayerConditionBase(type) {}
  CScriptConditionGameFlag(uint32_t type, CBaseStreamInput& in);
  void ToString(CBaseStreamTextOutput& out) const override;
  void Update() override;

 protected:
  void WriteFields(CBaseStreamOutput&) const override {}
};

std::unique_ptr<CScriptCondition> CreateScriptConditionPlayerState(uint32_t id, CBaseStreamInput& in);
void ScriptBindPlayerStateConditions(CLuaBindings& b);
