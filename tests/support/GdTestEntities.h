#pragma once
// Small entity classes for simulation tests, standing in for the game's own
// entity classes: each is a plain instance of a simulation base class with
// the operations every concrete class must supply.

#include <utility>

#include "gd/core/GdServices.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdRPGRecord.h"
#include "gd/spell/GdSpellBase.h"

// The target every test entity gives: its reference and ground position.
inline CGdTarget GdTestTarget(const CGdEntity& e, float x = 0.0f, float y = 0.0f) {
  CGdTarget t;
  t.ref = e.GetRef();
  t.x = x;
  t.y = y;
  return t;
}

// An entity of any category (a new one takes the next id).
class CTestEntity : public CGdEntity {
 public:
  explicit CTestEntity(uint32_t category, uint32_t subCategory = 0) : CGdEntity(category, subCategory) {}
  int Trigger(uint32_t /*reason*/) override { return 1; }
  CGdTarget GetTarget() const override { return GdTestTarget(*this); }
};

// A role-playing record with settable product flags.
class CTestRPGRecord : public IGdRPGRecord {
 public:
  uint8_t GetFlags() const override { return flags; }
  uint8_t flags = 1;
};

class CTestPlayer : public CGdPlayerBase {
 public:
  CTestPlayer(uint32_t type, IGdRPGRecord* rpgData) : CGdPlayerBase(type, rpgData) {}
  int Trigger(uint32_t /*reason*/) override { return 1; }
  CGdTarget GetTarget() const override { return GdTestTarget(*this); }
};

class CTestSpell : public CGdSpellBase {
 public:
  int Trigger(uint32_t reason) override {
    if (reason == kEndReason) End();
    return 1;
  }
  CGdTarget GetTarget() const override { return GdTestTarget(*this); }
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

#include <functional>
#include <vector>

#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/world/GdPathGrid.h"

// A figure with a settable life; its box is a column of the given radius and
// height around its position.
class CTestFigure : public CGdFigure {
 public:
  explicit CTestFigure(const CGeoVector3& position, float radius = 0.5f, float height = 2.0f)
      : CGdFigure(CGeoBox(-radius, 0.0f, -radius, radius, height, radius), CGeoTransform(CGeoMatrix33(), position)) {}
  int Trigger(uint32_t /*reason*/) override { return 1; }
  CGdTarget GetTarget() const override { return GdTestTarget(*this, GetPosition().x, GetPosition().z); }
  bool IsAlive() const override { return alive; }
  bool alive = true;
};

// A positioned entity of any category with a given local box.
class CTestPositioned : public CGdEntityPositioned {
 public:
  CTestPositioned(uint32_t category, const CGeoBox& localBox, const CGeoVector3& position)
      : CGdEntityPositioned(category, 0, localBox, CGeoTransform(CGeoMatrix33(), position)) {}
  int Trigger(uint32_t /*reason*/) override { return 1; }
  CGdTarget GetTarget() const override { return GdTestTarget(*this); }
};

class CTestBuilding : public CGdBuilding {
 public:
  explicit CTestBuilding(const CGeoVector3& position)
      : CGdBuilding(CGeoBox(-2, 0, -2, 2, 5, 2), CGeoTransform(CGeoMatrix33(), position)) {}
  int Trigger(uint32_t /*reason*/) override { return 1; }
  CGdTarget GetTarget() const override { return GdTestTarget(*this); }
  bool ValidatePoints() override {
    ++validated;
    return true;
  }
  int validated = 0;
};

// A path grid that records the blocking changes it is told and answers
// sectors and clearances from settable functions (one sector, full clearance
// by default).
class CTestPathGrid : public IGdPathGrid {
 public:
  struct SUpdate {
    int32_t x0, y0, x1, y1;
    uint32_t blocked;
    bool operator==(const SUpdate&) const = default;
  };

  CTestPathGrid(uint32_t x, uint32_t y, const CGdBitGrid* blockMerged) : sizeX(x), sizeY(y), grid(blockMerged) {}
  void ProcessQueuedChanges(uint32_t flag) override { processed.push_back(flag); }
  void UpdateBlocking(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t blocked) override {
    updates.push_back({x0, y0, x1, y1, blocked});
  }
  uint32_t GetSector(const CGeoVector3& p) const override { return sector ? sector(p) : 1; }
  uint8_t GetClearance(const CGeoVector3& p) const override { return clearance ? clearance(p) : 255; }

  // The factory of the world's path grid, for the plug-in record.
  static std::unique_ptr<IGdPathGrid> Create(uint32_t x, uint32_t y, const CGdBitGrid& grid) {
    return std::make_unique<CTestPathGrid>(x, y, &grid);
  }

  uint32_t sizeX, sizeY;
  const CGdBitGrid* grid;
  std::vector<SUpdate> updates;
  std::vector<uint32_t> processed;
  std::function<uint32_t(const CGeoVector3&)> sector;
  std::function<uint8_t(const CGeoVector3&)> clearance;
};
