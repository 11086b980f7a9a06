#pragma once
// Observer of an entity. Every listener interface derives from its parent
// interface virtually: an object that listens through several of them (a clan
// hears both figures and buildings) then has one entity-listener part, which
// the relinking after a load finds by an unambiguous cast from the root.

#include "gd/core/GdListenerList.h"

class CGdEntity;

class CGdEntityListener : public virtual CGdListener {
 public:
  ~CGdEntityListener() override = default;
  virtual void OnCombatAspectAdded(CGdEntity* /*entity*/) {}
  virtual void OnEntityDestroyed(CGdEntity* /*entity*/) {}
};
