#pragma once
// What one AI group does: stay idle, gather, attack, scout, construct. Every
// group owns one activity and runs its Update every 10 steps: 0 running,
// 1 finished, 2 failed. Activities act through the game-data command
// functions and the clan's shared records, always on the group's current
// members.

#include <cstdint>
#include <memory>

#include "ai/AiGridMap.h"
#include "gd/entity/GdEntityRef.h"

class CBaseStreamInput;
class CBaseStreamOutput;
class CBaseStreamTextOutput;
class CGdBuilding;
class IGdPathGrid;

enum EAiActivityType : uint32_t {
  kAiActivityNone = 1,
  kAiActivityAttackSimple = 2,
  kAiActivityGatherRessource = 3,
  kAiActivityAttackPlayer = 4,
  kAiActivityAttackThing = 5,
  kAiActivityConstructBuildingResource = 6,
  kAiActivityConstructBuildingDefense = 7,
  kAiActivityConstructBuildingNormal = 8,
  kAiActivityAttackUnit = 9,
  kAiActivityRepairBuilding = 10,
  kAiActivityAttackAll = 11,
  kAiActivityScout = 12,
  kAiActivityScoutAerial = 13,
  kAiActivityAttackAllIntruder = 14,
  kAiActivityPatrol = 15,
  kAiActivityAttackBase = 16,
};

class CAiActivity {
 public:
  static constexpr uint8_t kVersion = 1;
  // Results of Update.
  static constexpr int kRunning = 0;
  static constexpr int kFinished = 1;
  static constexpr int kFailed = 2;

  explicit CAiActivity(const SGdEntityRef& clan);
  // The base block; another version throws std::runtime_error naming it (the
  // rest of the group record would be misread).
  explicit CAiActivity(CBaseStreamInput& in);
  virtual ~CAiActivity() = default;
  CAiActivity(const CAiActivity&) = delete;
  CAiActivity& operator=(const CAiActivity&) = delete;

  virtual void Save(CBaseStreamOutput& out) const;
  virtual int Update(uint32_t sector, const SGdEntityRef& group) = 0;
  virtual void WriteCrc(CBaseStreamOutput& out) const;
  virtual void DumpDesync(CBaseStreamTextOutput& out) const;
  virtual uint32_t GetObjectType() const { return 0; }
  virtual void OnBuildingAdded(CGdBuilding& /*building*/, uint32_t /*sector*/) {}
  virtual void OnBuildingRemoved(CGdBuilding& /*building*/, uint32_t /*sector*/) {}

  uint32_t GetType() const { return m_type; }
  const SGdEntityRef& GetClan() const { return m_clan; }
  uint32_t GetStarttime() const { return m_starttime; }
  const SAiPoint& GetGotoTarget() const { return m_gotoTarget; }
  void SetGotoTarget(const SAiPoint& p) { m_gotoTarget = p; }
  // The group's largest member size class, set by the group.
  void SetGroupLink(const uint8_t* biggestRadiusType) { m_groupLink = biggestRadiusType; }
  uint8_t GetBiggestRadiusType() const { return m_groupLink ? *m_groupLink : 1; }

  // Sends the group's idle members to the rally point (the clan's home when
  // none is set): 0 while they walk or any member fights, 1 when they are
  // there (or cannot get closer, or the group is gone), 2 without a target.
  int GatherAtTarget(const SGdEntityRef& group);

 protected:
  // A free spot for the group near q within `range` m (in the sector, or
  // any with 0) that fits the group's size, lies inside the world and, with
  // `inSector`, in the sector; false otherwise.
  bool ReachableSpot(const SAiPoint& q, float range, uint32_t searchSector, uint32_t sector, bool inSector,
                     SAiPoint& spot) const;
  bool Fits(const SAiPoint& p) const;
  static bool Inside(const SAiPoint& p);
  // A building's entrance: its first position record wide enough for the
  // group's largest member, inside the world and in the sector.
  bool Entrance(uint32_t buildingId, uint32_t sector, SAiPoint& entrance) const;

  uint32_t m_type = 0;

 private:
  const uint8_t* m_groupLink = nullptr;
  SGdEntityRef m_clan;
  SAiPoint m_gotoTarget;
  uint32_t m_starttime = 0;
};

// Idle: never ends by itself; the pool group of every chief holds one.
class CAiActivityNone : public CAiActivity {
 public:
  explicit CAiActivityNone(const SGdEntityRef& clan) : CAiActivity(clan) { m_type = kAiActivityNone; }
  explicit CAiActivityNone(CBaseStreamInput& in) : CAiActivity(in) {}
  int Update(uint32_t /*sector*/, const SGdEntityRef& /*group*/) override { return kRunning; }
};

// Rebuilds an activity of the stored type from its record. A type outside
// 1 to 16 throws std::runtime_error naming it, so that the group record that
// holds it is refused rather than misread.
std::unique_ptr<CAiActivity> AiCreateActivityFromStream(uint32_t type, CBaseStreamInput& in);

// A new gathering activity for the good.
std::unique_ptr<CAiActivity> AiCreateGatherActivity(const SGdEntityRef& clan, uint32_t good);

// The path-grid sector under a ground point; 0 without a grid.
uint32_t AiSectorAt(float x, float z);
// The running game's mode (1 without settings) and step (0 before it runs).
uint32_t AiGameMode();
uint32_t AiCurrentStep();

// Whether a ground point counts as not set.
bool AiIsZeroPoint(const SAiPoint& p);
// The computer player's reachability test between two ground points: both
// lie in one region of the path grid. No line is traced: the groups path
// around what stands between (buildings, the obstacle), and a traced line
// would leave a group behind its own houses for good.
bool AiIsLineWalkable(const IGdPathGrid& paths, const SAiPoint& a, const SAiPoint& b);
