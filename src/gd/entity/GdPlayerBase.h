#pragma once
// Base of the player entities: one party of a game, a human player
// (CGdPlayer, category 7) or a computer clan (category 11). It keeps what
// belongs to the party rather than to a figure: its goods, its avatar and
// hero slots with their death bookkeeping, population counts and limits,
// its buildings by type, building and unit upgrades, team, colour and
// faction, its end-of-game state and its campaign role-playing record. It
// tells its observers (CGdPlayerBaseListener) of all of this.
//
// Computer clans derive from it and replace the operations marked virtual.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "gd/entity/GdEntity.h"
#include "gd/entity/GdEntityListener.h"

class CGdBuilding;
class CGdFigure;
class CGdPlayerBase;
class CGdRPGData;
class IGdRPGRecord;
struct SGdPoint2;
struct SResRequirements;

// The entity listener is a virtual base, so that an object listening to a
// human player through both of its lists is one entity listener, which a
// restored link finds again. Such an object stands twice in the player's
// entity list, which a savegame cannot record: saved objects listen to a
// player through one of its lists.
class CGdPlayerBaseListener : public virtual CGdEntityListener {
 public:
  ~CGdPlayerBaseListener() override = default;
  virtual void OnAvatarSpawned(CGdPlayerBase* /*player*/, CGdFigure* /*figure*/, uint32_t /*bySpell*/) {}
  virtual void OnAvatarDied(CGdPlayerBase* /*player*/, CGdFigure* /*figure*/) {}
  virtual void OnFigureTeleported(CGdPlayerBase* /*player*/, CGdFigure* /*figure*/) {}
  virtual void OnPlayerDestroyed(CGdPlayerBase* /*player*/) {}
  virtual void OnCollectResourceFailed(CGdPlayerBase* /*player*/, CGdFigure* /*figure*/) {}
  virtual void OnGameOver(CGdPlayerBase* /*player*/, const std::string& /*text1*/, const std::string& /*text2*/) {}
  virtual void OnGameWon(CGdPlayerBase* /*player*/) {}
  virtual void OnHeroSpawned(CGdPlayerBase* /*player*/, CGdFigure* /*figure*/, uint32_t /*bySpell*/) {}
  virtual void OnHeroDied(CGdPlayerBase* /*player*/, CGdFigure* /*figure*/) {}
  virtual void OnUnitLevelRaised(CGdPlayerBase* /*player*/) {}
  virtual void OnMerchantReached(CGdPlayerBase* /*player*/, uint32_t /*merchantId*/) {}
  virtual void OnMerchantStockChanged(CGdPlayerBase* /*player*/, uint32_t /*merchantId*/) {}
  virtual void OnPortalReached(CGdPlayerBase* /*player*/, uint32_t /*portalId*/) {}
  virtual void OnPlayerQuit(CGdPlayerBase* /*player*/) {}
  virtual void OnSwitchPlatform(CGdPlayerBase* /*player*/, const std::string& /*text1*/, const std::string& /*text2*/) {
  }
};

class CGdPlayerBase : public CGdEntity {
 public:
  static constexpr uint32_t kTypeComputer = 2;
  static constexpr uint32_t kStateInGame = 1;
  static constexpr uint32_t kStateLeft = 2;
  // The goods every player holds from its creation.
  static constexpr uint32_t kGoodStone = 1;
  static constexpr uint32_t kGoodSilver = 4;
  static constexpr uint32_t kGoodVerdin = 5;
  // Status bit of a good whose deliveries earn a fifth more.
  static constexpr uint8_t kGoodStatusBonus = 2;
  static constexpr uint16_t kHeroCount = 7;
  static constexpr uint16_t kWorkerLimit = 60;
  static constexpr uint16_t kComputerWarriorLimit = 100;
  static constexpr uint16_t kLimitedUnitMaximum = 3;
  // The end-of-game check and its period in steps.
  static constexpr uint32_t kTriggerGameOverCheck = 25;
  static constexpr uint32_t kGameOverCheckPeriod = 20;
  // The savegame block; older versions 7 (no unit upgrades) and 8 (no
  // limited unit count) are read too.
  static constexpr uint8_t kSaveVersion = 9;

  struct SGood {
    uint32_t amount = 0;
    uint8_t status = 0;
    bool operator==(const SGood&) const = default;
  };
  // The avatar or a hero: its living figure (0: none), the step at which it
  // died (0: not dead), the value that had before, and the step at which it
  // was last spawned.
  struct SPartyFigure {
    uint32_t figure = 0;
    uint32_t deathStep = 0;
    uint32_t deathStepPrevious = 0;
    uint32_t resurrectStep = 0;
    bool operator==(const SPartyFigure&) const = default;
  };
  using Goods = std::map<uint32_t, SGood>;
  using BuildingMap = std::map<uint16_t, std::set<uint32_t>>;

  // A new player: State 1, goods 5, 4 and 1 at 0, WorkerLimit 60, Flags 1, a
  // copy of the role-playing record, and the end-of-game check due in 20
  // steps.
  CGdPlayerBase(uint32_t category, uint32_t globalPlayer, uint32_t type, uint32_t fraction, uint8_t team, uint8_t color,
                const IGdRPGRecord& source);
  // A player record after its category and sub-category. A map record holds
  // only the entity block: the player is set up as a new one (all numbers 0)
  // with an empty role-playing record. A savegame record adds the player
  // block (versions 7 to 9), the role-playing record and the listener
  // links; another version, a count that does not fit in the bytes left or
  // an unknown unit upgrade throws std::runtime_error.
  CGdPlayerBase(uint32_t category, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);
  // Tells the listeners that the player goes.
  ~CGdPlayerBase() override;

  // Trigger 25 runs the end-of-game check and schedules the next one unless
  // the game is over or won.
  int Trigger(uint32_t id) override;
  void DumpDesync(CBaseStreamTextOutput& out) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
  uint8_t GetTeam() const override { return m_team; }
  // Tells the registry of the change.
  void SetTeam(uint8_t team) override;
  // Category 7, this id, at (0, 0).
  CGdTarget GetTarget() const override;

  // --- what computer clans replace ------------------------------------------
  virtual void AddBuildingUpgrade(uint32_t id) { m_buildingUpgrades.insert(id); }
  virtual void ClearFlags(uint8_t bits) { m_flags = static_cast<uint8_t>(m_flags & ~bits); }
  // All the party's building ids, of every type.
  virtual std::set<uint32_t> GetAllBuildings() const;
  virtual std::set<uint32_t> GetBuildingsOfType(uint16_t type) const;
  virtual uint32_t GetBuildingTypeCount() const { return static_cast<uint32_t>(m_buildings.size()); }
  virtual uint32_t GetFraction() const { return m_fraction; }
  void SetFraction(uint32_t fraction) { m_fraction = fraction; }
  virtual uint32_t GetGlobalPlayer() const { return m_globalPlayer; }
  // 0 for positions past the last hero.
  virtual uint32_t GetHeroFigure(uint16_t position) const;
  virtual uint8_t GetTeamPosition() const { return m_teamPosition; }
  virtual uint32_t GetType() const { return m_type; }
  // From the avatar's level L: (9 L + 2) / 10.
  virtual uint16_t GetHeroMinimumLevel() const;
  // The level of the party's units and buildings: 3 (L + 1) / 5.
  virtual uint16_t GetUnitLevel() const;
  virtual uint16_t GetAvatarLevel() const;
  // Computer players at most 100, others at most their population cap.
  virtual uint16_t GetWarriorLimitEffective() const;
  // Lowers the stock, to 0 when it is not above the amount; answers the new
  // stock. A good without entry changes nothing and answers 0. The last two
  // arguments are the computer clans'.
  virtual uint32_t TakeGood(uint32_t good, uint32_t amount, uint32_t arg3, uint32_t arg4);
  // Raises the stock (wrapping like a u32); 0 and nothing for a good without entry.
  virtual uint32_t AddGood(uint32_t good, uint32_t amount);
  virtual bool IsComputerPlayer() const { return GetType() == kTypeComputer; }
  virtual bool HasFlags(uint8_t bits) const { return (m_flags & bits) == bits; }
  virtual void SetAvatarFigure(uint32_t id) { m_avatar.figure = id; }
  virtual void SetFlags(uint8_t bits) { m_flags = static_cast<uint8_t>(m_flags | bits); }
  // Nothing for positions past the last hero.
  virtual void SetHeroFigure(uint16_t position, uint32_t id);
  virtual void SetType(uint32_t type) { m_type = type; }
  // Marks the spawn started and starts it at every headquarters of the party.
  virtual void StartInitialWorkerSpawn();
  // Sets the stock; a missing entry is created with Status 0.
  virtual void AddGoodEntry(uint32_t good, uint32_t amount);
  // The end-of-game check of trigger 25. Campaign: a human party whose
  // avatar or a hero stays dead more than 1800 steps loses. Versus games
  // and computer players: a party without a complete building, avatar,
  // hero or living titan loses (co-op humans never do). Versus: the last
  // team left wins.
  virtual void CheckGameOver();

  // --- lookups ----------------------------------------------------------------
  // The player with that id, or null.
  static CGdPlayerBase* GetPlayerById(uint32_t id);
  // The first human player (category 7) of that number in the game setup.
  static CGdPlayerBase* GetPlayerByGlobalPlayer(uint32_t number);
  // How much longer workers of a big workforce take: 1.0 below 20 workers
  // (living and queued), 1.5 below 40, 2.0 below 50, else 2.5; 1.0 for none.
  static float GetWorkerCountFactor(const CGdPlayerBase* player);

  // --- plain fields -------------------------------------------------------------
  // Never null.
  IGdRPGRecord* GetRPGData() const { return m_rpgData.get(); }
  // The observer carrying record changes onto the party's figures; never null.
  CGdRPGData* GetRPGDataLink() const { return m_rpgLink.get(); }
  uint32_t GetInitialWorkersStarted() const { return m_initialWorkersStarted; }
  uint32_t GetState() const { return m_state; }
  void SetState(uint32_t state) { m_state = state; }
  uint8_t GetColor() const { return m_color; }
  uint8_t GetFlags() const { return m_flags; }
  void SetTeamPosition(uint8_t position) { m_teamPosition = position; }
  uint32_t GetTitanActive() const { return m_titanActive; }
  void SetTitanActive(uint32_t value) { m_titanActive = value; }
  uint32_t GetCurrentLootTarget() const { return m_currentLootTarget; }
  void SetCurrentLootTarget(uint32_t id) { m_currentLootTarget = id; }
  uint32_t GetGameOver() const { return m_gameOver; }
  uint32_t GetGameWon() const { return m_gameWon; }
  uint32_t GetPartyFollow() const { return m_partyFollow; }
  // Whether the heroes follow the avatar; every living hero falls in step at
  // once (ApplyPartyFollow).
  void SetPartyFollow(uint32_t on);
  // With an avatar and the figure: party follow on, the figure follows the
  // avatar closely (unless it chases it already); off, a party follower
  // aspect that chases the avatar goes.
  void ApplyPartyFollow(uint32_t figureId);
  uint32_t GetManaCheat() const { return m_manaCheat; }
  void SetManaCheat(uint32_t value) { m_manaCheat = value; }
  // Casts of the party cost no mana: the state the cheat command sets.
  uint32_t GetNoManaUsage() const { return m_manaCheat; }

  // --- avatar and heroes ----------------------------------------------------------
  // Makes the party's avatar anew from its role-playing data on a free spot
  // near the point ((0, 0): anywhere within 200 m of (60, 60)), replacing the
  // old one. `bySpell` is 1 when a resurrection spell raises it; `value` goes
  // to the figure's listeners. Null, with nothing changed, when no spot is
  // free or the figure cannot be made.
  CGdFigure* SpawnAvatar(const SGdPoint2& at, uint32_t bySpell, uint32_t value);
  // The same for the hero at a party position. Null when the position holds
  // a living hero; past the search, a failure leaves the position empty.
  CGdFigure* SpawnHero(const SGdPoint2& at, uint16_t position, uint32_t bySpell, uint32_t value);
  // Positions past the last hero read 0 and change nothing.
  const SPartyFigure& GetAvatar() const { return m_avatar; }
  SPartyFigure GetHero(uint16_t position) const;
  uint32_t GetAvatarFigure() const { return m_avatar.figure; }
  // The previous death step moves on.
  void SetAvatarDeathStep(uint32_t step);
  void SetAvatarDeathStepPrevious(uint32_t step) { m_avatar.deathStepPrevious = step; }
  void SetAvatarResurrectStep(uint32_t step) { m_avatar.resurrectStep = step; }
  void SetHeroDeathStep(uint16_t position, uint32_t step);
  void SetHeroDeathStepPrevious(uint16_t position, uint32_t step);
  void SetHeroResurrectStep(uint16_t position, uint32_t step);

  // --- counters (16 bits; raising wraps, lowering stops at 0) -----------------
  uint16_t GetWarriorCount() const { return m_warriorCount; }
  uint16_t GetWorkerCount() const { return m_workerCount; }
  uint16_t GetWarriorCountQueue() const { return m_warriorCountQueue; }
  uint16_t GetWorkerCountQueue() const { return m_workerCountQueue; }
  uint16_t GetWarriorLimit() const { return m_warriorLimit; }
  uint16_t GetWorkerLimit() const { return m_workerLimit; }
  void AddWarriorCount(int16_t n) { Add(m_warriorCount, n); }
  // Whether a unit of so many slots still fits under the warrior limit,
  // counting the units in production.
  bool HasWarriorRoom(uint8_t slots) const {
    return uint32_t{m_warriorCountQueue} + m_warriorCount + slots <= GetWarriorLimitEffective();
  }
  void AddWorkerCount(int16_t n) { Add(m_workerCount, n); }
  void AddWarriorCountQueue(int16_t n) { Add(m_warriorCountQueue, n); }
  void AddWorkerCountQueue(int16_t n) { Add(m_workerCountQueue, n); }
  // Nothing for 0.
  void AddWarriorLimit(int16_t n) {
    if (n != 0) Add(m_warriorLimit, n);
  }
  void AddWorkerLimit(int16_t n) { Add(m_workerLimit, n); }
  // Never below 0; nothing for 0.
  void RemoveWarriorLimit(uint16_t n) { Lower(m_warriorLimit, n); }
  // A lowered counter stops at 0: a count that a figure left uncounted (or a
  // take-over of a figure the count no longer holds) must not wrap to 65535
  // and lock the player out of production.
  void DecreaseWarriorCount(uint16_t n) { Lower(m_warriorCount, n); }
  void DecreaseWorkerCount(uint16_t n) { Lower(m_workerCount, n); }
  void DecreaseWarriorCountQueue(uint16_t n) { Lower(m_warriorCountQueue, n); }
  void DecreaseWorkerCountQueue(uint16_t n) { Lower(m_workerCountQueue, n); }
  // The party's figures of the limited unit type (193); production allows
  // three. Removing never goes below 0.
  uint16_t GetLimitedUnitCount() const { return m_limitedUnitCount; }
  void AddLimitedUnitCount(uint16_t n) { m_limitedUnitCount = static_cast<uint16_t>(m_limitedUnitCount + n); }
  void RemoveLimitedUnitCount(uint16_t n) { Lower(m_limitedUnitCount, n); }
  bool IsLimitedUnitCountReached() const { return m_limitedUnitCount >= kLimitedUnitMaximum; }
  // The population cap of a human party: 30 without its faction's
  // headquarters, else 30, 50, 70 or 80 by how many of its faction's three
  // limit upgrades it holds.
  uint16_t ComputeWarriorLimitCap() const;

  // --- goods ----------------------------------------------------------------------
  const Goods& GetGoods() const { return m_goods; }
  // 0 for a good without entry.
  uint32_t GetGoodAmount(uint32_t good) const;
  uint8_t GetGoodStatus(uint32_t good) const;
  // The amount and a fifth more (rounded down) when the good has its bonus.
  uint32_t GetGoodAmountWithBonus(uint32_t good, uint32_t amount) const;
  // The good the building type's drop-off takes gets its bonus while one of
  // the party's buildings of the type stands complete.
  void UpdateGoodBonus(uint16_t type);

  // --- buildings ------------------------------------------------------------------
  void AddBuilding(uint32_t id, uint16_t type);
  // A type whose last building goes keeps its empty entry.
  void RemoveBuilding(uint32_t id, uint16_t type);
  bool HasBuilding(uint32_t id, uint16_t type) const;
  bool HasBuildingType(uint16_t type) const { return m_buildings.count(type) != 0; }
  // Null when the type has no entry.
  const std::set<uint32_t>* FindBuildingsOfType(uint16_t type) const;
  // When the building was the party's last complete strategy building of its
  // type, production that needs the type is cancelled.
  void CheckBuildingTypeLost(uint32_t buildingId);
  // The population slots the party's buildings provide (shown, not used).
  uint16_t ComputeProvidedUnitSlots() const;

  // --- upgrades -------------------------------------------------------------------
  bool HasBuildingUpgrade(uint32_t id) const { return m_buildingUpgrades.count(id) != 0; }
  // Unless another building still provides it: cancels production needing
  // the upgrade, then forgets it.
  void RemoveBuildingUpgrade(uint32_t upgradeId, uint32_t buildingId);
  const std::map<uint32_t, uint32_t>& GetUnitUpgrades() const { return m_unitUpgrades; }
  // Research has begun (Done 0); an upgrade already there stays as it is.
  void AddUnitUpgrade(uint32_t id);
  // Done; the partner upgrade it replaces goes, and its unit type maps to
  // the upgraded one. An upgrade never begun is not added.
  void CompleteUnitUpgrade(uint32_t id);
  void RemoveUnitUpgrade(uint32_t id);
  bool HasUnitUpgrade(uint32_t id) const { return m_unitUpgrades.count(id) != 0; }
  // Done, 0 when absent.
  uint32_t GetUnitUpgradeState(uint32_t id) const;
  // The unit type a done upgrade turns the type into, else the type.
  uint32_t GetUpgradedUnitType(uint32_t unitType) const;
  // Whether the party has a complete building of one of the building types
  // of the first list and every building upgrade of the second.
  bool CheckRequirements(const SResRequirements& requirements) const;

  // --- player kits ------------------------------------------------------------------
  // Takes over the kit of that name (found in any letter case): its living
  // buildings and figures (whose kit aspects name it exactly) and its goods;
  // the kit goes. With `refresh` the members take on the party's levels.
  void TransferPlayerKit(const std::string& name, uint32_t refresh);

  // --- end of game ------------------------------------------------------------------
  // Tells the listeners, then GameOver = 1.
  void SetGameOverWithTexts(const std::string& text1, const std::string& text2);
  // Tells the listeners, then GameWon = 1.
  void SetGameWon();
  // Without telling anyone.
  void SetGameOver(uint32_t value) { m_gameOver = value; }

  // --- listeners ----------------------------------------------------------------------
  using CGdEntity::AddListener;
  using CGdEntity::RemoveListener;
  // Also enters the entity's list.
  void AddListener(CGdPlayerBaseListener* listener, const char* tag);
  void RemoveListener(CGdPlayerBaseListener* listener);
  const CGdListenerList<CGdPlayerBaseListener>& GetPlayerBaseListeners() const { return m_listeners; }

  void NotifyAvatarSpawned(CGdFigure* figure, uint32_t bySpell);
  void NotifyAvatarDied(CGdFigure* figure);
  void NotifyFigureTeleported(CGdFigure* figure);
  void NotifyCollectResourceFailed(CGdFigure* figure);
  void NotifyGameOver(const std::string& text1, const std::string& text2);
  void NotifyGameWon();
  void NotifyHeroSpawned(CGdFigure* figure, uint32_t bySpell);
  void NotifyHeroDied(CGdFigure* figure);
  void NotifyUnitLevelRaised();
  void NotifyMerchantReached(uint32_t merchantId);
  void NotifyMerchantStockChanged(uint32_t merchantId);
  void NotifyPortalReached(uint32_t portalId);
  void NotifyPlayerQuit();
  void NotifySwitchPlatform(const std::string& text1, const std::string& text2);

 protected:
  void SetInitialWorkersStarted(uint32_t value) { m_initialWorkersStarted = value; }
  // The player block's checksum values after the entity's.
  void ComputePlayerChecksum(CBaseStreamOutput& out);

 private:
  // A new player's fields after the base constructor.
  void InitNew();
  void RebuildUpgradedUnitTypes();
  // The party's building of that id, if it still exists.
  CGdBuilding* FindOwnBuilding(uint32_t id) const;
  bool HasLiveCompleteBuildingOfType(uint16_t type) const;
  // A complete building, the avatar, a hero or a living titan: what keeps a
  // party in a versus game.
  bool HasForces() const;
  // Every existing building of the party that lives, is complete and produces units.
  template <class Fn>
  void ForEachProducingBuilding(Fn&& fn) const;
  template <class Fn>
  void Notify(Fn&& fn) {
    m_listeners.Notify(fn);
  }
  static void Lower(uint16_t& field, uint16_t n) { field = field < n ? 0 : static_cast<uint16_t>(field - n); }
  // A negative n lowers, never below 0.
  static void Add(uint16_t& field, int16_t n) {
    if (n < 0) {
      Lower(field, static_cast<uint16_t>(-static_cast<int32_t>(n)));
    } else {
      field = static_cast<uint16_t>(field + n);
    }
  }

  uint32_t m_initialWorkersStarted = 0;
  uint32_t m_globalPlayer = 0;
  uint32_t m_type = 0;
  uint32_t m_state = kStateInGame;
  Goods m_goods;
  SPartyFigure m_avatar;
  std::array<SPartyFigure, kHeroCount> m_heroes{};
  uint16_t m_warriorCount = 0;
  uint16_t m_workerCount = 0;
  uint16_t m_warriorCountQueue = 0;
  uint16_t m_workerCountQueue = 0;
  uint16_t m_warriorLimit = 0;
  uint16_t m_workerLimit = kWorkerLimit;
  uint8_t m_flags = 0;
  uint8_t m_team = 0;
  uint8_t m_teamPosition = 0;
  uint8_t m_color = 0;
  uint32_t m_fraction = 0;
  uint32_t m_titanActive = 0;
  uint32_t m_currentLootTarget = 0;
  uint32_t m_gameOver = 0;
  uint32_t m_gameWon = 0;
  uint32_t m_partyFollow = 0;
  uint32_t m_manaCheat = 0;
  BuildingMap m_buildings;
  std::set<uint32_t> m_buildingUpgrades;
  std::map<uint32_t, uint32_t> m_unitUpgrades;
  std::map<uint32_t, uint32_t> m_upgradedUnitTypes;  // derived, never stored
  std::unique_ptr<IGdRPGRecord> m_rpgData;
  std::unique_ptr<CGdRPGData> m_rpgLink;
  uint16_t m_limitedUnitCount = 0;
  CGdListenerList<CGdPlayerBaseListener> m_listeners;
};

// The player with that id, or null (CGdPlayerBase::GetPlayerById).
inline CGdPlayerBase* GdGetPlayerById(uint32_t id) { return CGdPlayerBase::GetPlayerById(id); }
