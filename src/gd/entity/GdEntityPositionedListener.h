#pragma once
// Observer of an entity with a place in the world (visual twins, interface,
// scripts): what such an entity tells beyond the events of every entity.
// Every operation is empty by default.

#include "gd/entity/GdEntity.h"
#include "gd/entity/GdEntityListener.h"

class CGdEntityPositionedListener : public CGdEntityListener {
 public:
  ~CGdEntityPositionedListener() override = default;
  // The entity's loot aspect is gone.
  virtual void OnLootRemoved(CGdEntity* /*entity*/) {}
};

// Tells those listeners of the entity that observe positioned entities, over
// a copy of the list.
template <class Fn>
void GdNotifyPositionedListeners(const CGdEntity& entity, Fn&& fn) {
  entity.GetListeners().Notify([&fn](CGdEntityListener& listener) {
    if (auto* positioned = dynamic_cast<CGdEntityPositionedListener*>(&listener)) fn(*positioned);
  });
}
