#pragma once
// A figure (category 1): a unit, hero or creature standing in the world.

#include <cstdint>

#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdFigureAttackManager.h"
#include "gd/job/GdJobManager.h"

class CGdAspectHealth;
class CResUnitBase;

class CGdFigure : public CGdEntityPositioned {
 public:
  static constexpr uint32_t kFlagFlying = 0x1;
  static constexpr uint32_t kFlagHoldPosition = 0x2;
  static constexpr uint32_t kFlagDead = 0x4;
  // Figures with this flag are left out of their player's counters.
  static constexpr uint32_t kFlagUncounted = 0x8;
  static constexpr uint32_t kFlagFemale = 0x40;
  static constexpr uint32_t kFlagShadow = 0x400;
  // Its attack time is changed (fight-speed abilities, frenzy, rapid fire).
  static constexpr uint32_t kFlagFightSpeed = 0x800;
  static constexpr uint32_t kTaskWorker = 1;
  static constexpr uint32_t kTaskHero = 2;
  static constexpr uint32_t kTaskAvatar = 3;
  static constexpr uint32_t kTaskUnit = 4;
  static constexpr uint32_t kTaskPet = 5;
  static constexpr uint32_t kUnitKindRTS = 2;

  CGdFigure(const CGeoVector3& position, float yaw)
      : CGdEntityPositioned(kGdCategoryFigure, 0, position, yaw), m_attacks(*this) {}
  CGdFigure(const CGeoVector3& position, float yaw, const CGeoBox& box)
      : CGdEntityPositioned(kGdCategoryFigure, 0, position, yaw, box), m_attacks(*this) {}
  CGdFigure(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
      : CGdEntityPositioned(kGdCategoryFigure, 0, in, mode, load), m_attacks(*this) {}

  // Not once its dead flag is set.
  bool IsAlive() const override { return (m_flags & kFlagDead) == 0; }

  uint32_t GetFlags() const { return m_flags; }
  void SetFlags(uint32_t flags) { m_flags = flags; }
  void ClearFlags(uint32_t bits) { m_flags &= ~bits; }
  bool IsFlying() const { return (m_flags & kFlagFlying) != 0; }
  uint8_t GetRace() const { return m_race; }
  void SetRace(uint8_t race) { m_race = race; }
  float GetWalkSpeedRun() const { return m_walkSpeedRun; }
  float GetWalkSpeedWalk() const { return m_walkSpeedWalk; }
  void SetWalkSpeedRun(float speed) { m_walkSpeedRun = speed; }
  void SetWalkSpeedWalk(float speed) { m_walkSpeedWalk = speed; }
  // Metres per second this step; 0 while the figure stands.
  float GetWalkSpeedCurrent() const { return m_walkSpeedCurrent; }
  void SetWalkSpeedCurrent(float speed) { m_walkSpeedCurrent = speed; }
  // 1.0 unless the fight-speed flag is set; then the factor of the last
  // fight-speed ability (61: 2.0, 62: 1.33, 63: 0.8, 64: 0.66; 1.0 without
  // one), less a live frenzy's value in percent.
  float GetFightSpeedFactor() const;
  uint32_t GetTask() const { return m_task; }
  void SetTask(uint32_t task) { m_task = task; }
  uint32_t GetUnitId() const { return m_unitId; }
  uint32_t GetUnitKind() const { return m_unitKind; }
  void SetUnit(uint32_t id, uint32_t kind) {
    m_unitId = id;
    m_unitKind = kind;
  }
  // The player entity that owns the figure, 0 for none.
  uint32_t GetOwner() const override { return m_owner; }
  void SetOwnerId(uint32_t owner) { m_owner = owner; }
  // Hands the figure to another player and, unless team is 0, its team. The
  // full figure also tells its listeners and the registry and leaves the
  // hate lists; here only owner and team change.
  virtual void SetOwner(uint32_t owner, uint8_t team) {
    m_owner = owner;
    if (team != 0) SetTeam(team);
  }
  // Set when a charm takes the figure over for good: it is no longer counted.
  uint32_t GetTakeOverMark() const { return m_takeOverMark; }
  void SetTakeOverMark(uint32_t mark) { m_takeOverMark = mark; }
  // The titans: unit types 80, 95, 107, 177 and 194.
  bool IsSpecialUnitType() const;
  uint8_t GetTeam() const override { return m_team; }
  void SetTeam(uint8_t team) override { m_team = team; }
  uint16_t GetLevel() const override { return m_level; }
  virtual void SetLevel(uint16_t level) { m_level = level; }
  // Re-reads the unit record: attacks and attribute values follow the level.
  virtual void ApplyUnitRecord() {}
  // The Health aspect, or null.
  CGdAspectHealth* GetAspectHealth() const;

  uint8_t GetSizeClass() const { return m_sizeClass; }
  void SetSizeClass(uint8_t sizeClass) { m_sizeClass = sizeClass; }
  uint8_t GetRadiusClass() const { return m_radiusClass; }
  void SetRadiusClass(uint8_t radiusClass) { m_radiusClass = radiusClass; }
  // Metres by radius class: 1 -> 0.6, 2 -> 1.2, 3 -> 1.6, 4 -> 2.4, 5 -> 4.0, else 1.0.
  float GetCylinderRadius() const;

  CGdJobManager& GetJobManager() { return m_jobs; }
  CGdFigureAttackManager& GetAttackManager() { return m_attacks; }

 private:
  uint32_t m_flags = 0;
  uint32_t m_task = 0;
  uint32_t m_unitId = 0;
  uint32_t m_unitKind = 0;
  uint32_t m_owner = 0;
  uint32_t m_takeOverMark = 0;
  uint8_t m_team = 255;
  uint16_t m_level = 0;
  uint8_t m_sizeClass = 1;
  uint8_t m_radiusClass = 1;
  uint8_t m_race = 0;
  float m_walkSpeedRun = 1.0f;
  float m_walkSpeedWalk = 1.0f;
  float m_walkSpeedCurrent = 0.0f;
  CGdFigureAttackManager m_attacks;
  CGdJobManager m_jobs;
};

// What a new figure is made of. y is replaced by the terrain height.
struct SGdFigureCreateInfo {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  uint32_t owner = 0;
  const CResUnitBase* unit = nullptr;
  uint32_t task = 0;
  uint8_t team = 255;
  uint16_t heroPosition = 0;  // Task 2 only
};

// A new registered figure made by the figure class of the plug-in record, or
// null when none is plugged in.
CGdFigure* CreateGdFigure(const SGdFigureCreateInfo& info);
