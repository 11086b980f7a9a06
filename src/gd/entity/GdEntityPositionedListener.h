#pragma once
// Observer of an entity with a place in the world (visual twins, interface,
// scripts): its moves and turns and its end, beyond the events of every
// entity. Every operation is empty by default.

#include "base/GeoMatrix.h"
#include "base/GeoVector3.h"
#include "gd/entity/GdEntityListener.h"

class CGdEntityPositioned;

class CGdEntityPositionedListener : public virtual CGdEntityListener {
 public:
  ~CGdEntityPositionedListener() override = default;
  virtual void OnEntityPositionedDestroyed(CGdEntityPositioned* /*entity*/) {}
  virtual void OnDialogChanged(CGdEntityPositioned* /*entity*/) {}
  // The entity's loot aspect is gone.
  virtual void OnLootRemoved(CGdEntity* /*entity*/) {}
  virtual void OnWorldPositionChanged(CGdEntityPositioned* /*entity*/, const CGeoVector3& /*old*/) {}
  virtual void OnVisPositionChanged(CGdEntityPositioned* /*entity*/, const CGeoVector3& /*old*/) {}
  virtual void OnAngleChanged(CGdEntityPositioned* /*entity*/, const SGeoEulerAngles& /*angle*/) {}
};
