#pragma once
// Small entity classes for simulation tests, standing in for the game's own
// entity classes: each is a plain instance of a simulation base class with
// the operations every concrete class must supply.

#include <utility>

#include "gd/GdEntity.h"
#include "gd/GdIdAdministration.h"
#include "gd/GdPlayerBase.h"
#include "gd/GdServices.h"
#include "gd/GdSpellBase.h"

// An entity of any category (a new one takes the next id).
class CTestEntity : public CGdEntity {
 public:
  explicit CTestEntity(uint32_t category, uint32_t subCategory = 0) : CGdEntity(category, subCategory) {}
  int Trigger(uint32_t /*reason*/) override { return 1; }
  CGdTarget GetTarget() const override {
    CGdTarget t;
    t.ref = GetRef();
    return t;
  }
};

class CTestPlayer : public CGdPlayerBase {
 public:
  CTestPlayer(uint32_t type, CRPGData* rpgData) : CGdPlayerBase(type, rpgData) {}
  int Trigger(uint32_t /*reason*/) override { return 1; }
  CGdTarget GetTarget() const override {
    CGdTarget t;
    t.ref = GetRef();
    return t;
  }
};

class CTestSpell : public CGdSpellBase {
 public:
  int Trigger(uint32_t reason) override {
    if (reason == kEndReason) End();
    return 1;
  }
  CGdTarget GetTarget() const override {
    CGdTarget t;
    t.ref = GetRef();
    return t;
  }
  static constexpr uint32_t kEndReason = 1;
};

// Creates an entity and registers it with the running game's registry, as
// the game's creators do.
template <class T, class... Args>
T* GdTestSpawn(Args&&... args) {
  T* entity = new T(std::forward<Args>(args)...);
  GetGdIdAdministration()->RegisterEntity(entity);
  return entity;
}
