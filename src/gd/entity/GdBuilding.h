#pragma once
// A building (category 2): the strategy buildings players build, own and
// lose (their data from the RTS building table), and the fixed buildings of
// maps and campaigns (the NPC building table). It is built from its record:
// race, hit points and armour per level, abilities, spells, the model whose
// collision shape blocks the path grid, and the locators of its two position
// lists. It makes its own aspects (health, armour, attackable, hate; for
// strategy buildings production, rally point, upgrades and construction),
// keeps its owner's population slots and upgrades up to date, takes damage,
// calls workers to repair it and tells its listeners of every change.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "gd/entity/GdBuildingListener.h"
#include "gd/entity/GdEntityPositioned.h"

class CGdAspectCombat;
class CGdAspectHealth;
class CGdBuildingFootprint;
class CGdEntityPositionList;
class CGdEntityPositionListRanged;
class CGdPlayerBase;
class CGdSpatialQuery;
class CGeoMesh;
class CResBuildingBase;
class CResBuildingRTS;

class CGdBuilding : public CGdEntityPositioned {
 public:
  // Flags.
  static constexpr uint8_t kFlagComplete = 1;
  // Made from an RTS building record (clear: an NPC building record).
  static constexpr uint8_t kFlagRTSRecord = 2;
  // Its footprint is applied without the one-cell margin.
  static constexpr uint8_t kFlagExactFootprint = 4;
  // Set in every new building; the map reader tells the listeners when it sets it.
  static constexpr uint8_t kFlagNew = 8;
  static constexpr uint8_t kMapVersion = 7;
  static constexpr uint8_t kSaveVersion = 1;
  // Trigger 21 deletes a killed building, 20 steps after the kill; trigger
  // 31 calls repair workers every 20 steps from the end of construction.
  static constexpr uint32_t kTriggerRemove = 21;
  static constexpr uint32_t kTriggerRepair = 31;
  static constexpr uint32_t kDyingSteps = 20;
  static constexpr uint32_t kRepairPeriod = 20;
  static constexpr float kRepairRadius = 20.0f;
  // Health of a construction site.
  static constexpr float kSiteHealth = 0.1f;
  // What an unfinished building's owner gets back of each cost, in percent.
  static constexpr uint32_t kRefundPercent = 90;
  // When a building of this type is removed with its upgrade finished and
  // no RTS figure of the unit alive, its owner gets that unit (as his
  // upgrades make it) for free, provided his stock covers its costs.
  static constexpr uint16_t kGuardianBuildingType = 210;
  static constexpr uint32_t kGuardianUnit = 196;
  static constexpr uint32_t kGuardianUpgrade = 62;

  // A new building of the type's record; not yet registered. A strategy
  // building (not `npc`) that is not `complete` is a construction site.
  CGdBuilding(const CGeoVector3& position, float yaw, uint16_t type, bool npc, uint16_t level, uint32_t owner,
              bool complete, uint8_t team);
  // A building record after its category and sub-category: map block
  // versions 4 to 7 (rebuilt from the record, always complete), savegame
  // block version 1 (as saved). Another version, or a type the game data
  // lacks, throws std::runtime_error; upgrade ids of a map block that the
  // record lacks are skipped with a warning.
  CGdBuilding(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);
  // Tells the listeners, frees the footprint and leaves the owner's books.
  ~CGdBuilding() override;

  // A new building (as the constructor), registered; null when the game
  // data lacks the type or the building cannot be registered.
  static CGdBuilding* Create(const CGeoVector3& position, float yaw, uint16_t type, bool npc, uint16_t level,
                             uint32_t owner, bool complete, uint8_t team);

 protected:
  // A bare building for stand-ins in tests: no record, no aspects, no lists
  // filled.
  CGdBuilding(const CGeoVector3& position, float yaw, const CGeoBox& box);
  // The entity and positioned blocks only, for stand-ins that store their
  // own fields after them.
  struct SBare {};
  CGdBuilding(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, SBare);
  // The owner as it is, without bookkeeping (stand-ins).
  void SetOwnerField(uint32_t owner) { m_owner = owner; }

 public:
  // 21 deletes the building, 31 calls repair workers.
  int Trigger(uint32_t id) override;
  void DumpDesync(CBaseStreamTextOutput& out) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
  uint8_t GetTeam() const override { return m_team; }
  uint32_t GetOwner() const override { return m_owner; }
  // Tells the registry the old team.
  void SetTeam(uint8_t team) override;
  // While its health aspect is above 0.
  bool IsAlive() const override;
  CGdTarget GetTarget() const override;
  // The level times the spell memory's factor of the line (0 without one).
  float GetSpellPower(uint32_t spellLine) const override;
  // Damage of every type but 2 and 7, hate, death; the health left.
  float TakeDamage(uint32_t attackerId, uint32_t attackKind, SGdDamageList& damage) override;
  uint16_t GetLevel() const override { return m_level; }
  // On the terrain; the footprint moves along (running games).
  void SetPosition(const CGeoVector3& position) override;

  uint16_t GetTypeId() const { return m_typeId; }
  uint8_t GetRace() const { return m_race; }
  uint8_t GetBuildingFlags() const { return m_buildingFlags; }
  bool IsComplete() const { return (m_buildingFlags & kFlagComplete) != 0; }
  bool IsRTSBuilding() const { return (m_buildingFlags & kFlagRTSRecord) != 0; }
  // Type and flags as they are, without the record's set-up (stand-ins and
  // tools).
  void SetType(uint16_t typeId, bool rtsRecord) {
    m_typeId = typeId;
    m_buildingFlags =
        static_cast<uint8_t>(rtsRecord ? m_buildingFlags | kFlagRTSRecord : m_buildingFlags & ~kFlagRTSRecord);
  }
  void SetBuildingFlags(uint8_t flags) { m_buildingFlags = flags; }
  // The level only; UpdateAttributes applies it.
  void SetLevel(uint16_t level) { m_level = level; }
  CGdEntityPositionList& GetPositionList() { return *m_positions; }
  const CGdEntityPositionList& GetPositionList() const { return *m_positions; }
  CGdEntityPositionListRanged& GetPositionListRanged() { return *m_positionsRanged; }
  const CGdEntityPositionListRanged& GetPositionListRanged() const { return *m_positionsRanged; }
  // The record of the building's table (RTS by its flag, else NPC); null
  // when the game data lacks it.
  const CResBuildingBase* GetRecord() const;
  // The RTS record of a strategy building, else null.
  const CResBuildingRTS* GetRecordRTS() const;
  const CGeoMesh* GetCollisionMesh() const { return m_collisionMesh; }
  CGdAspectHealth* GetAspectHealth() const;
  CGdAspectCombat* GetAspectCombat() const;

  // The main building types 131, 147, 163, 168, 177, 184, 191 and 205.
  bool IsSpecialBuildingType() const { return IsSpecialBuildingType(m_typeId); }
  static bool IsSpecialBuildingType(uint16_t type);
  // The good workers deliver to (and gather after building) the type: 1
  // Stone, 4 Silver, 5 Verdin, 0 none.
  uint32_t GetAcceptedGood() const { return GetAcceptedGood(m_typeId); }
  static uint32_t GetAcceptedGood(uint16_t type);
  // Its health is not full; false without a health aspect.
  bool IsDamaged() const;
  // Rounded percentage of its health; 0 without a health aspect.
  uint8_t GetHealthPercent() const;

  // The position list's places (and the rally point) checked against the
  // path grid; true when all were good.
  virtual bool ValidatePositions();

  // What players reach through the building's aspects (nothing without the
  // aspect): the initial worker spawn starts (type 14); the player of the
  // building upgrades, a finished one, the current one (type 18); the player
  // of the unit upgrades (type 27); production cancels, with refund, the
  // queued units that need the building type or the building upgrade (type 4).
  virtual void StartInitialWorkerSpawn();
  virtual void SetBuildingUpgradePlayer(uint32_t player);
  virtual bool HasBuildingUpgrade(uint32_t upgrade) const;
  virtual uint16_t GetCurrentBuildingUpgrade() const;
  virtual void SetUnitUpgradePlayer(uint32_t player);
  virtual void CancelProductionRequiringBuildingType(uint16_t type);
  virtual void CancelProductionRequiringUpgrade(uint16_t upgrade);

  using CGdEntityPositioned::AddListener;
  using CGdEntityPositioned::RemoveListener;
  // Also enters the positioned lists.
  void AddListener(CGdBuildingListener* listener, const char* tag);
  void RemoveListener(CGdBuildingListener* listener);
  bool HasListener(const CGdBuildingListener* listener) const { return m_listeners.Contains(listener); }
  const CGdListenerList<CGdBuildingListener>& GetBuildingListeners() const { return m_listeners; }
  void NotifyDamaged(uint32_t attackerId, uint32_t attackKind, const SGdDamageList& damage, uint32_t flag);
  void NotifyRepaired();
  void NotifyGoodsDelivered(uint32_t good, uint32_t amount, const CGeoVector3& position);

  // Hands the building to another player (0: none): population slots,
  // building upgrades and the upgrade aspects move with it; the listeners
  // and the registry are told.
  virtual void SetOwner(uint32_t owner);
  // Health and armour from the record, the finished upgrades and the
  // owner's unit level (and co-operative scaling of computer players).
  virtual void UpdateAttributes();
  // Construction is over: production, spells and combat as the record has
  // them, the repair calls, then the given upgrades as finished ones.
  void FinishConstruction(const std::vector<uint32_t>& upgrades);
  // Enters the collision shape into the path grid and gives a collision
  // aspect for a shape with a box tree.
  void RegisterFootprint();
  // The owner's population slots of a finished strategy building (main
  // buildings count once per party).
  void AddUnitSlots();
  void RemoveUnitSlots();
  // Health and combat go, the listeners hear of it; an unfinished
  // building's owner gets back 90 % of the costs less the share built. The
  // building goes now or 20 steps later.
  int Kill(bool deleteNow);
  // Two idle workers of a human owner within 20 m come to repair it.
  void CallRepairWorkers();

  // --- placement -------------------------------------------------------------------
  // The site test for the type at the position; the player must exist.
  static bool CanPlaceBuilding(uint32_t player, const CGeoVector3& position, float yaw, uint16_t type, bool npc);
  // The path grid, the water and the entities in the way (the query holds
  // the footprint's bounds).
  static bool CheckSite(uint32_t player, CGdBuildingFootprint& footprint, CGdSpatialQuery& query);
  // The player holds every cost of the type's RTS record.
  static bool HasCosts(const CGdPlayerBase& player, uint16_t type);
  // Tests the site, clears it, creates a construction site and (with
  // `payCosts`) takes the costs; null when refused.
  static CGdBuilding* PlaceBuilding(uint32_t player, const CGeoVector3& position, float yaw, uint16_t type, bool npc,
                                    uint8_t team, bool flattenExact, bool payCosts);
  // Levels the terrain and clears the grass under an existing building.
  static void ApplyFootprint(CGdBuilding* building);

 private:
  void InitLists();
  // Race, lists, abilities and aspects of a new building or a map record.
  void SetupFromRecord(const CResBuildingBase& record, bool strategy);
  void ReadMapBlock(CBaseStreamInputSeekable& in, uint8_t version);
  void ReadSaveBlock(CBaseStreamInputSeekable& in);
  void WriteFields(CBaseStreamOutput& out) const;
  CGdPlayerBase* GetOwnerPlayer() const;
  const CResBuildingRTS* SlotRecord(CGdPlayerBase*& player) const;
  // The guardian rule above; called just before the building is deleted
  // by its removal trigger or by Kill(true).
  void SpawnGuardianOnRemoval();
  // The record's costs refunded at (100 - progress) % of 90 %.
  void RefundConstruction();
  template <class Fn>
  void Notify(Fn&& fn) {
    m_listeners.Notify(std::forward<Fn>(fn));
  }

  uint32_t m_owner = 0;
  uint16_t m_typeId = 0;
  uint8_t m_team = 1;
  uint8_t m_race = 0;
  uint8_t m_buildingFlags = 0;
  uint16_t m_level = 0;
  std::unique_ptr<CGdEntityPositionList> m_positions;
  std::unique_ptr<CGdEntityPositionListRanged> m_positionsRanged;
  const CGeoMesh* m_collisionMesh = nullptr;
  CGdListenerList<CGdBuildingListener> m_listeners;
};

// The owner's building that takes the good nearest to the point by path
// length (5 x the straight distance from 100 m on), within the maximum
// distance: the faction's drop-off for the good or its headquarters; null
// for none.
CGdBuilding* FindNearestDropOff(float x, float z, uint8_t good, uint32_t player, float maximumDistance);
// Buildings that defend: for strategy buildings the types 120, 138, 154,
// 167, 176 and 198; for others 83, 84, 88, 96, 99 to 102 and 106 to 108.
bool GdIsAttackingBuildingType(const CGdBuilding& building);
// The health factor of a computer player's building in a co-operative game
// with several human players (1 otherwise).
float GdCoopBuildingFactor(const CGdBuilding& building);
