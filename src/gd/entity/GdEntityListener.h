#pragma once
// Observer of an entity. Derived listener interfaces keep these operations first.

#include "gd/core/GdListenerList.h"

class CGdEntity;

class CGdEntityListener : public virtual CGdListener {
 public:
  ~CGdEntityListener() override = default;
  virtual void OnCombatAspectAdded(CGdEntity* /*entity*/) {}
  virtual void OnEntityDestroyed(CGdEntity* /*entity*/) {}
};
