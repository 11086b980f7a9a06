#pragma once
// A light attack (type 2): works out a position at its target once and then
// waits, without ordering its group, until the target is gone. Nothing makes
// a new one; it comes from stored group records.

#include <cstdint>

#include "ai/AiActivity.h"

class CAiActivityAttackSimple : public CAiActivity {
 public:
  static constexpr uint8_t kBlockVersion = 1;

  CAiActivityAttackSimple(const SGdEntityRef& clan, const SGdEntityRef& target);
  // Version 1 only; another throws std::runtime_error naming it (the rest
  // of the group record would be misread).
  explicit CAiActivityAttackSimple(CBaseStreamInput& in);

  void Save(CBaseStreamOutput& out) const override;
  // 1 once the target is gone, else 0.
  int Update(uint32_t sector, const SGdEntityRef& group) override;
  // The target is not part of it.
  void WriteCrc(CBaseStreamOutput& out) const override;

  const SGdEntityRef& GetTarget() const { return m_target; }
  const SAiPoint& GetAttackPosition() const { return m_attackPosition; }
  uint32_t GetPositionFound() const { return m_positionFound; }

 private:
  void FindPosition(uint32_t sector);
  void Store(const SAiPoint& p) {
    m_attackPosition = p;
    m_positionFound = 1;
  }

  SGdEntityRef m_target;
  SAiPoint m_attackPosition;
  uint32_t m_positionFound = 0;
};
