#pragma once
// Observer of a building (visual twin, interface, computer players, the job
// chains working at it): beyond the events of every positioned entity, its
// owner, its death and end, damage and repairs, deliveries, the end of its
// construction and its flags. Every operation is empty by default.

#include <cstdint>

#include "base/GeoVector3.h"
#include "gd/entity/GdEntityPositionedListener.h"

class CGdBuilding;
struct SGdDamageList;

class CGdBuildingListener : public virtual CGdEntityPositionedListener {
 public:
  ~CGdBuildingListener() override = default;
  virtual void OnOwnerChanged(CGdBuilding* /*building*/, uint32_t /*oldOwner*/) {}
  // Killed: it goes after this many steps.
  virtual void OnBuildingDying(CGdBuilding* /*building*/, uint32_t /*steps*/) {}
  virtual void OnBuildingDestroyed(CGdBuilding* /*building*/) {}
  // Flag 0 for damage taken; callers of NotifyDamaged give their own.
  virtual void OnBuildingDamaged(CGdBuilding* /*building*/, uint32_t /*attackerId*/, uint32_t /*attackKind*/,
                                 const SGdDamageList& /*damage*/, uint32_t /*flag*/) {}
  virtual void OnBuildingRepaired(CGdBuilding* /*building*/) {}
  // A worker standing at `position` delivered the goods.
  virtual void OnGoodsDelivered(CGdBuilding* /*building*/, uint32_t /*good*/, uint32_t /*amount*/,
                                const CGeoVector3& /*position*/) {}
  virtual void OnBuildingDone(CGdBuilding* /*building*/) {}
  virtual void OnBuildingFlagsChanged(CGdBuilding* /*building*/) {}
};
