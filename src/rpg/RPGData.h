#pragma once
// The campaign state of one player's party that outlives a map: the avatar,
// up to seven heroes, the inventory with building plans and unit upgrades,
// quests, campaign script variables, the travel stones the party knows,
// coins and a few switches. Game commands, script commands and the player
// object change it inside simulation steps, and every change is told to the
// registered observers.
//
// Everything a game command, a script or a savegame can name (figure index,
// hero position, container, slot, game-data id) is checked: an operation on
// something that does not exist changes nothing.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/BaseTaggedListenerList.h"
#include "gd/core/GtRandom.h"
#include "gd/entity/GdRPGInteraction.h"
#include "gd/entity/GdRPGParty.h"
#include "gd/entity/GdRPGRecord.h"
#include "gd/entity/GdRPGScript.h"
#include "rpg/RPGDataListener.h"
#include "rpg/RPGFigureBase.h"
#include "rpg/RPGInventory.h"
#include "rpg/RPGQuest.h"
#include "rpg/RPGScriptData.h"

struct STravelStoneEntry {
  std::string Text1;  // the map the stone stands on
  std::string Text2;
  std::string Text3;
  std::string Text4;
  uint32_t Value = 0;
};
// Ordered by Text1, then Text2, bytewise; equal Text1 and Text2 are one entry.
struct STravelStoneOrder {
  bool operator()(const STravelStoneEntry& a, const STravelStoneEntry& b) const {
    return a.Text1 != b.Text1 ? a.Text1 < b.Text1 : a.Text2 < b.Text2;
  }
};

// Carries the changes of a record to an observer of the simulation, which
// knows the record only as IGdRPGRecord.
class CRPGRecordListenerLink : public CRPGDataListener {
 public:
  explicit CRPGRecordListenerLink(IGdRPGRecordListener* target) : m_target(target) {}
  IGdRPGRecordListener* GetTarget() const { return m_target; }

  void OnAvatarLevelUp(uint16_t level) override { m_target->OnAvatarLevelUp(level); }
  void OnAvatarEquipmentChanged(uint16_t /*slot*/, CRPGData& /*data*/) override { m_target->OnAvatarChanged(); }
  void OnEquipmentChanged(uint16_t heroPosition, uint16_t /*slot*/, CRPGData& /*data*/) override {
    m_target->OnEquipmentChanged(static_cast<uint8_t>(heroPosition));
  }
  void OnCombatModeChanged(uint8_t figureIndex) override { m_target->OnCombatModeChanged(figureIndex); }
  void OnPartyFollowChanged(uint32_t on) override { m_target->OnPartyFollowChanged(on); }
  void OnSpellMemoryChanged(uint8_t figureIndex, uint32_t removed, uint32_t added) override {
    m_target->OnSpellMemoryChanged(figureIndex, removed, added);
  }
  void OnSkillsChanged(uint8_t figureIndex, uint32_t /*skillId*/) override { m_target->OnSkillsChanged(figureIndex); }

 private:
  IGdRPGRecordListener* m_target;
};

class CRPGData : public IGdRPGRecord, public IGdRPGInteraction, public IGdRPGParty, public IGdRPGScript {
 public:
  using Heroes = std::map<uint16_t, CRPGHero>;
  using TravelStones = std::set<STravelStoneEntry, STravelStoneOrder>;
  static constexpr uint16_t kNoPosition = 0xFFFF;
  static constexpr uint8_t kMaxFigureIndex = 7;

  // Flags 1, generator and quest generator at their default seeds.
  CRPGData();
  // A new party from the game data's player template; both generators take
  // the seed. An unknown template is a failed assertion, then a default record.
  CRPGData(uint32_t playerTemplateId, uint32_t seed);
  // Versions 1 to 7. A wrong version, a damaged member or the end of the
  // stream throws; no half-built record is left.
  explicit CRPGData(CBaseStreamInput& in);
  // Copies start without observers: those of the source may be gone by the
  // time the copy notifies. Assignment keeps the target's own observers.
  CRPGData(const CRPGData& other);
  CRPGData& operator=(const CRPGData& other);
  ~CRPGData() override = default;

  // --- storage, checksum, dump (version 7) ---------------------------------------
  void Save(CBaseStreamOutput& out) const override;
  void WriteCrc(CBaseChecksum32& crc) const;
  // The same values into a player's checksum stream.
  void WriteCrc(CBaseStreamOutput& out) const override;
  void Dump(CBaseStreamTextOutput& out) const override;
  std::unique_ptr<IGdRPGRecord> Clone() const override { return std::make_unique<CRPGData>(*this); }

  // --- plain accessors -----------------------------------------------------------
  uint8_t GetFlags() const override { return m_flags; }
  int32_t FindEquipmentSlot(uint8_t figure, uint32_t id) const override;
  uint16_t GetAvatarLevel() const override { return m_avatar.GetLevel(); }
  uint16_t GetHeroMinimumLevel() const override { return GetMinHeroLevel(m_avatar.GetLevel()); }
  uint16_t GetUnitLevel() const override { return static_cast<uint16_t>(GetThreeFifthsLevel(m_avatar.GetLevel())); }
  void SetFlags(uint8_t bits) { m_flags |= bits; }
  void ClearFlags(uint8_t bits) { m_flags &= static_cast<uint8_t>(~bits); }
  CRPGAvatar& GetAvatar() { return m_avatar; }
  const CRPGAvatar& GetAvatar() const { return m_avatar; }
  const Heroes& GetHeroes() const { return m_heroes; }
  CRPGInventory& GetInventory() { return m_inventory; }
  const CRPGInventory& GetInventory() const { return m_inventory; }
  CRPGQuest& GetQuests() { return m_quests; }
  const CRPGQuest& GetQuests() const { return m_quests; }
  CRPGScriptData& GetScriptData() { return m_scriptData; }
  const CRPGScriptData& GetScriptData() const { return m_scriptData; }
  const TravelStones& GetTravelStones() const { return m_travelStones; }
  // An entry with the same Text1 and Text2 stays as it is.
  void AddTravelStone(const std::string& text1, const std::string& text2, const std::string& text3,
                      const std::string& text4, uint32_t value) override;
  bool HasTravelStone(const std::string& map, const std::string& stone) const override;
  uint32_t GetCoins() const override { return m_coins; }
  uint32_t AddCoins(uint32_t n) override {
    m_coins += n;
    return n;
  }
  // Never below 0.
  void SubCoins(uint32_t n) { m_coins = n < m_coins ? m_coins - n : 0; }
  void TakeCoins(uint32_t n) override { SubCoins(n); }
  void Dismount() override {
    if (m_mounted) SetMount(0);
  }
  uint32_t GetCP() const override { return m_cp; }
  uint32_t AddCP(uint32_t n) override {
    m_cp += n;
    return n;
  }
  // A record made from a template or an avatar file names its avatar's unit;
  // the empty record of a player that came without a party names none.
  bool HasAvatar() const override { return m_avatar.GetTemplate() != 0; }
  // Whether the companion travels with the avatar: a flag the map scripts set
  // and ask.
  uint32_t IsSurianWithAvatar() const { return m_surianWithAvatar; }
  void SetSurianWithAvatar(uint32_t v) override { m_surianWithAvatar = v; }
  void SetAvatar3rdPersonAttackMode(uint32_t mode) { m_avatar.Set3rdPersonAttackMode(mode); }
  void SetAvatarBehaviour(uint8_t option) override { SetAvatar3rdPersonAttackMode(option); }
  // The avatar's script tag, the kit name the game set-up hands back.
  std::string GetPlayerKitName() const override { return GetAvatarScriptTag(); }
  uint32_t GetPartyFollow() const { return m_partyFollow; }
  void SetPartyFollow(uint32_t v);
  // Toggles: mounts with a non-zero id when not mounted, otherwise dismounts.
  void SetMount(uint32_t mountId);
  uint32_t IsMounted() const { return m_mounted; }
  uint32_t GetMount() const { return m_mounted ? m_mountId : 0; }
  // Both generators, when a game is set up for a map.
  void ReseedRandom(uint32_t seed);
  const CGtRandom& GetRandom() const { return m_random; }

  void AddListener(CRPGDataListener* listener, const char* tag) { m_listeners.AddListener(listener, tag); }
  void RemoveListener(const CRPGDataListener* listener) { m_listeners.RemoveListener(listener); }
  const CBaseTaggedListenerList<CRPGDataListener>& GetListeners() const { return m_listeners; }

  // --- what the simulation asks of the record -----------------------------------
  // Observers of the simulation, each told through a link in the listener list.
  void AddRecordListener(IGdRPGRecordListener* listener, const char* tag) override;
  void RemoveRecordListener(IGdRPGRecordListener* listener) override;
  // The figure's level and its values (GetFigureValues).
  bool GetFigureStats(uint8_t figureIndex, SGdRPGFigureStats& stats) const override;
  bool HasCombatModeFlag(uint8_t figureIndex) const override { return KeepsDistance(figureIndex); }
  // In the figure's spell memory (SetRecastStep).
  void SetRecast(uint8_t figureIndex, uint32_t spellId, uint32_t step) override;
  uint32_t GetAvatarThirdPersonAttackMode() const override { return m_avatar.Get3rdPersonAttackMode(); }
  // What spawning the party reads.
  bool HasPartyFigure(uint8_t figureIndex) const override { return FindFigure(figureIndex) != nullptr; }
  uint32_t GetPartyTemplate(uint8_t figureIndex) const override;
  bool IsPartyFigureFemale(uint8_t figureIndex) const override;
  SpellMemory GetPartySpellMemory(uint8_t figureIndex) const override;
  std::vector<uint32_t> GetAvatarSkills() const override;
  std::string GetHeroNPCTag(uint16_t position) const override;

  // --- party, experience and levels --------------------------------------------
  static uint16_t GetMinHeroLevel(uint16_t avatarLevel);
  static int32_t GetThreeFifthsLevel(uint16_t avatarLevel);
  static uint16_t GetLevelAsIs(uint16_t avatarLevel) { return avatarLevel; }

  bool HasHero(uint16_t position) const { return m_heroes.count(position) != 0; }
  // The position must be occupied (failed assertion otherwise).
  CRPGHero& GetHero(uint16_t position);
  // Null for an unoccupied position.
  CRPGHero* FindHero(uint16_t position);
  const CRPGHero* FindHero(uint16_t position) const;
  // Tags compare in upper case.
  bool HasHeroWithTag(const std::string& tag) const;
  // The first match by position; null when none.
  CRPGHero* FindHeroByTag(const std::string& tag);
  uint16_t GetHeroPositionByTag(const std::string& tag) const override;
  uint16_t FindHeroByName(const std::string& name) const override;
  bool HasHeroWithTemplate(uint32_t heroUnitId) const override;
  // Position kNoPosition: the first free one of the hero's group (5 and 6
  // for special heroes, else 0 to 4). An occupied or invalid position, or no
  // free one, changes nothing.
  void AddHero(uint16_t position, uint32_t heroUnitId) override;
  void RemoveHero(uint16_t position) override;
  void SetAvatarFromRecord(uint32_t avatarUnitId);
  // "gd_" and the avatar's name.
  std::string GetAvatarScriptTag() const;

  void AddXP(uint32_t amount) override;
  void AutoLearnHeroSkills(uint16_t position);
  void SetHeroAutoSkill(uint8_t figureIndex, uint32_t value);
  void SetDefensiveMode(uint8_t figureIndex, uint32_t value);
  void SetOffensiveMode(uint8_t figureIndex, uint32_t value);
  uint32_t GetFigureDefensiveMode(uint8_t figureIndex) const;
  uint32_t GetFigureOffensiveMode(uint8_t figureIndex) const;
  bool HasRangedWeapon(uint8_t figureIndex) const;
  bool HasRod(uint8_t figureIndex) const;
  bool HasMeleeWeapon(uint8_t figureIndex) const;
  // Whether the figure fights from a distance (its entity's flag 0x80).
  bool KeepsDistance(uint8_t figureIndex) const;

  // --- what game commands name ---------------------------------------------------
  // The avatar (0) or a hero that exists (position + 1).
  bool IsFigureIndexValid(uint8_t figureIndex) const;
  // Containers 1, 2, 11 and those of existing heroes (12 to 18).
  bool IsItemContainerValid(uint32_t container) const;
  // Spell books 3 to 8 and memories 19 to 24 of existing figures.
  bool IsSpellContainerValid(uint32_t container) const { return GetSpellContainer(container) != nullptr; }
  // The mouse has slot 0, equipment slots 1 to 8; inventory and spell slots
  // take any number.
  bool IsContainerSlotValid(uint32_t container, uint16_t slot) const;

  // --- items, equipment and the mouse ------------------------------------------
  // The mouse for 1, the inventory items otherwise.
  CRPGInventoryBase& GetItemContainer(uint32_t container);
  // A copy of the slot of container 1, 2, 11 or 12 to 18; empty otherwise.
  CResItemSlot GetItemSlot(uint32_t container, uint16_t slot) const override;
  // 11 to 16, the hero existing; otherwise a failed assertion and the avatar's.
  CRPGEquipment& GetCharEquipment(uint32_t container);
  // 11 to 18; null for other numbers and absent heroes.
  CRPGEquipment* FindEquipment(uint32_t container);
  const CRPGEquipment* FindEquipment(uint32_t container) const;

  // Types 1 to 3 only.
  bool AddItem(const CResItemSlot& item) override;
  void RemoveItems(uint32_t container, uint16_t slot, uint16_t count) override;
  void SetItem(uint32_t container, uint16_t slot, const CResItemSlot& item) override;
  // A held item back where it came from (a held spell stays).
  void ReturnHeldItem() override;
  void ClearMouseOrigin() override { m_inventory.GetMouseInventory().SetSource(0, 0); }
  void ClearMouseInventory() override;
  void SortInventory();
  void NotifyItemReceived(uint32_t type, uint32_t itemId, uint32_t count, const CResGenericItemID& generic);
  void AddBuildingPlan(uint16_t buildingId, uint32_t upgradeId) override;
  void AddUnitUpgrade(uint32_t upgradeId) override;
  bool CanUseItem(uint8_t figureIndex, const CResItemSlot& item) const;
  // With `anyOf` one of the required skills suffices, otherwise all are needed.
  static bool HasRequiredSkills(const CRPGSkillManager& skills, const std::vector<uint32_t>& required, bool anyOf);
  bool MayChangeEquipSlot(uint16_t equipmentSlot, uint8_t figureIndex, const CResItemSlot& item) const;
  // One click on a slot (game command 4025).
  void ClickContainerSlot(uint32_t container, uint16_t slot, uint16_t count, uint32_t split);
  // Puts back what the mouse holds and empties it.
  void ReturnMouseContent();
  // Equips one item of a mouse or inventory slot.
  void EquipItem(uint8_t figureIndex, uint16_t equipmentSlot, uint32_t sourceContainer, uint16_t sourceSlot);
  // The one miscellaneous item that a right click uses rather than equips.
  static constexpr uint32_t kUsableMiscItem = 422;
  // When the mouse or inventory slot holds it, its whole stack goes (the
  // caller releases what it does); false, changing nothing, otherwise.
  bool TakeUsableItem(uint32_t container, uint16_t slot);

  // --- skills, spell books and quick slots -------------------------------------
  // Book for 3 to 8, memory for 19 to 24; null otherwise and for absent heroes.
  CRPGSpellBase* GetSpellContainer(uint32_t container);
  const CRPGSpellBase* GetSpellContainer(uint32_t container) const;
  // Only 3 to 8, and only 19 to 24.
  CRPGSpellBook* GetSpellBookContainer(uint32_t container);
  CRPGSpellMemory* GetSpellMemoryContainer(uint32_t container);
  void LearnSkill(uint8_t figureIndex, uint32_t skillId);
  void AddAvatarSpell(uint32_t spellId) override;
  void ClearSpellMemorySlot(uint32_t container, uint16_t slot);
  void FillHeroSpellMemory(uint16_t position);
  void SetHeroAutoSpellMemory(uint8_t figureIndex, uint32_t value);
  void ResetSpellMemories();

  // --- quests ----------------------------------------------------------------------
  void SetQuestState(uint32_t questId, uint32_t state, uint8_t productBits);
  void IncrementKillCount(const CResUnitID& unit) override;

  // --- what the mission scripts' commands ask (RPGDataScript.cpp) --------------
  void SetQuest(uint32_t questId, uint32_t state) override { SetQuestState(questId, state, m_flags); }
  void GiveItem(uint32_t kind, uint32_t item, const CResGenericItemID& generic, uint16_t count) override;
  void TakeItems(uint32_t kind, uint32_t item, uint32_t count) override;
  bool HasItems(uint32_t kind, uint32_t item, uint32_t count, bool alsoEquipment, bool alsoHeroes) const override;
  bool HasItemEquipped(const std::string& heroTag, uint32_t item) const override;

 private:
  template <class Fn>
  void Notify(Fn&& fn) {
    m_listeners.Notify(fn);
  }
  void NotifySlot(uint32_t container, uint16_t slot);
  // The avatar's or a hero's equipment notice for container 11 to 18.
  void NotifyEquipment(uint32_t container, uint16_t slot);
  // The avatar (0) or the hero at index - 1; null for absent heroes.
  CRPGFigureBase* FindFigure(uint8_t figureIndex);
  const CRPGFigureBase* FindFigure(uint8_t figureIndex) const;
  void EquipStartingItem(uint8_t figureIndex, uint16_t slot, uint32_t itemId, const CResGenericItemID& generic);
  // Moves worn items that must come off into the inventory; stops at the
  // first that finds no room.
  void TakeOff(uint32_t container, const CRPGEquipment::Displaced& displaced);
  void ClickInventorySlot(uint16_t slot, uint16_t count, uint32_t split);
  void ClickEquipmentSlot(uint32_t container, uint16_t slot);
  void ClickSpellBookSlot(uint32_t container, uint16_t slot);
  void ClickSpellMemorySlot(uint32_t container, uint16_t slot);
  void ReturnMouseItem();
  void ReturnMouseSpell();
  void LoadTravelStones(CBaseStreamInput& in);
  void SaveTravelStones(CBaseStreamOutput& out) const;

  uint8_t m_flags = 1;  // first: the loot roll reads it as the record's leading byte
  uint32_t m_coins = 0;
  uint32_t m_cp = 0;
  uint32_t m_partyFollow = 0;
  uint32_t m_mounted = 0;
  uint32_t m_surianWithAvatar = 0;
  uint32_t m_mountId = 0;
  CRPGAvatar m_avatar;
  Heroes m_heroes;
  CRPGInventory m_inventory;
  CRPGQuest m_quests;
  CRPGScriptData m_scriptData;
  TravelStones m_travelStones;
  CGtRandom m_random;
  CBaseTaggedListenerList<CRPGDataListener> m_listeners;
  // The links of AddRecordListener; never copied.
  std::vector<std::unique_ptr<CRPGRecordListenerLink>> m_recordLinks;
};
