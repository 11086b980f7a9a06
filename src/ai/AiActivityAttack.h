#pragma once
// Attack activities: lead a group to an attack position (a fixed one for
// type 16, else one their target choice finds) along a thinned path of
// waypoints; the members fight by themselves once enemies are near. The
// five subclasses differ in their target choice.

#include <cstdint>
#include <deque>
#include <vector>

#include "ai/AiActivity.h"

class CAiActivityAttackBase : public CAiActivity {
 public:
  static constexpr uint8_t kBlockVersion = 3;

  // Type 16: a fixed position.
  CAiActivityAttackBase(const SGdEntityRef& clan, float x, float y, uint32_t goHome);
  // Versions 1 to 3 of the attack block; another throws std::runtime_error.
  explicit CAiActivityAttackBase(CBaseStreamInput& in);

  void Save(CBaseStreamOutput& out) const override;
  int Update(uint32_t sector, const SGdEntityRef& group) override;
  void WriteCrc(CBaseStreamOutput& out) const override;
  void DumpDesync(CBaseStreamTextOutput& out) const override;
  virtual void ChooseTarget(uint32_t /*sector*/, const SGdEntityRef& /*group*/) {}
  // Keeps the first point, each point 40 m or more past the last kept one,
  // and the last point.
  void ThinPath(const std::vector<SAiPoint>& path);
  const std::deque<SAiPoint>& GetWaypoints() const { return m_waypoints; }
  uint32_t GetArrivalStep() const { return m_arrivalStep; }

  const SGdEntityRef& GetEnemy() const { return m_enemy; }
  const SAiPoint& GetAttackPosition() const { return m_attackPosition; }
  uint32_t GetGoHome() const { return m_goHome; }
  void SetGoHome(uint32_t goHome) { m_goHome = goHome; }

 protected:
  // The subclasses' form: an enemy reference and the go-home flag.
  CAiActivityAttackBase(const SGdEntityRef& clan, const SGdEntityRef& enemy, uint32_t goHome, uint32_t type);
  void WriteAttackCrc(CBaseStreamOutput& out) const;
  void DumpAttack(CBaseStreamTextOutput& out) const;
  // The clan's home, or its stored home position.
  SAiPoint ReferencePoint() const;
  void SetPosition(const SAiPoint& p) {
    m_attackPosition = p;
    m_positionFound = 1;
  }

  SGdEntityRef m_enemy;
  SAiPoint m_attackPosition;
  uint32_t m_positionFound = 0;
  uint32_t m_goHome = 0;
  uint32_t m_arrivalStep = 0;
  std::deque<SAiPoint> m_waypoints;
};

// Types 9, 5 and 4: a figure, a thing (building, object, area) or a player.
class CAiActivityAttackTarget : public CAiActivityAttackBase {
 public:
  CAiActivityAttackTarget(const SGdEntityRef& clan, const SGdEntityRef& enemy, uint32_t goHome, uint32_t type)
      : CAiActivityAttackBase(clan, enemy, goHome, type) {}
  // The attack block and one byte of whatever value.
  explicit CAiActivityAttackTarget(CBaseStreamInput& in);
  void Save(CBaseStreamOutput& out) const override;
};

class CAiActivityAttackUnit : public CAiActivityAttackTarget {
 public:
  CAiActivityAttackUnit(const SGdEntityRef& clan, const SGdEntityRef& enemy, uint32_t goHome)
      : CAiActivityAttackTarget(clan, enemy, goHome, kAiActivityAttackUnit) {}
  using CAiActivityAttackTarget::CAiActivityAttackTarget;
  void ChooseTarget(uint32_t sector, const SGdEntityRef& group) override;
};

class CAiActivityAttackThing : public CAiActivityAttackTarget {
 public:
  CAiActivityAttackThing(const SGdEntityRef& clan, const SGdEntityRef& enemy, uint32_t goHome)
      : CAiActivityAttackTarget(clan, enemy, goHome, kAiActivityAttackThing) {}
  using CAiActivityAttackTarget::CAiActivityAttackTarget;
  void ChooseTarget(uint32_t sector, const SGdEntityRef& group) override;
};

class CAiActivityAttackPlayer : public CAiActivityAttackTarget {
 public:
  CAiActivityAttackPlayer(const SGdEntityRef& clan, const SGdEntityRef& enemy, uint32_t goHome)
      : CAiActivityAttackTarget(clan, enemy, goHome, kAiActivityAttackPlayer) {}
  using CAiActivityAttackTarget::CAiActivityAttackTarget;
  void ChooseTarget(uint32_t sector, const SGdEntityRef& group) override;
};

class CAiActivityAttackAllIntruder : public CAiActivityAttackBase {
 public:
  CAiActivityAttackAllIntruder(const SGdEntityRef& clan, uint32_t goHome, uint32_t intruderType);
  explicit CAiActivityAttackAllIntruder(CBaseStreamInput& in);
  void Save(CBaseStreamOutput& out) const override;
  void WriteCrc(CBaseStreamOutput& out) const override;
  void DumpDesync(CBaseStreamTextOutput& out) const override;
  void ChooseTarget(uint32_t sector, const SGdEntityRef& group) override;
  uint32_t GetIntruderType() const { return m_intruderType; }

 private:
  uint32_t m_intruderType = 0;
};

class CAiActivityAttackAll : public CAiActivityAttackBase {
 public:
  CAiActivityAttackAll(const SGdEntityRef& clan, uint32_t goHome);
  explicit CAiActivityAttackAll(CBaseStreamInput& in);
  void Save(CBaseStreamOutput& out) const override;
  void WriteCrc(CBaseStreamOutput& out) const override;
  void DumpDesync(CBaseStreamTextOutput& out) const override;
  // One of the (up to six) nearest cells of hostile presence, at random.
  void ChooseTarget(uint32_t sector, const SGdEntityRef& group) override;
  uint32_t GetCreepsToo() const { return m_creepsToo; }

 private:
  uint32_t m_creepsToo = 0;
};
