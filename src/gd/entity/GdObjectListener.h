#pragma once
// Observer of a map object (visual twins, the chains that walk to it): beyond
// the events of every positioned entity, its end, its lever, its portal and
// its scale; and of a resource deposit, its amount and its end. Every
// operation is empty by default.

#include <cstdint>

#include "gd/entity/GdEntityPositionedListener.h"

class CGdObject;
class CGdObjectResource;

class CGdObjectListener : public virtual CGdEntityPositionedListener {
 public:
  ~CGdObjectListener() override = default;
  virtual void OnObjectDestroyed(CGdObject* /*object*/) {}
  virtual void OnLeverEnabled(CGdObject* /*object*/) {}
  virtual void OnLeverDisabled(CGdObject* /*object*/) {}
  virtual void OnLeverSwitched(CGdObject* /*object*/) {}
  virtual void OnPortalEnabled(CGdObject* /*object*/) {}
  virtual void OnPortalDisabled(CGdObject* /*object*/) {}
  virtual void OnScaleChanged(CGdObject* /*object*/) {}
};

class CGdObjectResourceListener : public virtual CGdObjectListener {
 public:
  ~CGdObjectResourceListener() override = default;
  virtual void OnResourceAmountChanged(CGdObjectResource* /*deposit*/, uint16_t /*oldAmount*/,
                                       uint16_t /*newAmount*/) {}
  virtual void OnObjectResourceDestroyed(CGdObjectResource* /*deposit*/) {}
};
