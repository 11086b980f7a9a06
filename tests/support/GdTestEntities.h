#pragma once
// Small entity classes for simulation tests, standing in for the game's own
// entity classes: each is a plain instance of a simulation base class with
// the operations every concrete class must supply.

#include <map>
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
  CTestEntity(uint32_t category, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
      : CGdEntity(category, 0, in, mode, load) {}
  int Trigger(uint32_t /*reason*/) override { return 1; }
  CGdTarget GetTarget() const override { return GdTestTarget(*this); }
};

// A role-playing record with settable product flags and equipment: the ids
// each campaign figure (0 avatar, 1 + position a hero) has equipped, by slot.
class CTestRPGRecord : public IGdRPGRecord {
 public:
  uint8_t GetFlags() const override { return flags; }
  int32_t FindEquipmentSlot(uint8_t figure, uint32_t id) const override {
    const auto it = equipment.find(figure);
    if (it == equipment.end()) return -1;
    for (const auto& [slot, listed] : it->second) {
      if (listed == id) return slot;
    }
    return -1;
  }
  uint8_t flags = 1;
  std::map<uint8_t, std::map<int32_t, uint32_t>> equipment;
};

class CTestPlayer : public CGdPlayerBase {
 public:
  CTestPlayer(uint32_t type, IGdRPGRecord* rpgData) : CGdPlayerBase(type, rpgData) {}
  int Trigger(uint32_t /*reason*/) override { return 1; }
  CGdTarget GetTarget() const override { return GdTestTarget(*this); }
};

class CTestSpell : public CGdSpellBase {
 public:
  using CGdSpellBase::CGdSpellBase;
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

#include <cmath>
#include <functional>
#include <vector>

#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/world/GdPathGrid.h"

// A figure with a settable life (besides its dead flag); its box is a column
// of the given radius and height around its position.
class CTestFigure : public CGdFigure {
 public:
  explicit CTestFigure(const CGeoVector3& position, float radius = 0.5f, float height = 2.0f)
      : CGdFigure(position, 0.0f, CGeoBox(-radius, 0.0f, -radius, radius, height, radius)) {}
  int Trigger(uint32_t /*reason*/) override { return 1; }
  CGdTarget GetTarget() const override { return GdTestTarget(*this, GetPosition().x, GetPosition().z); }
  bool IsAlive() const override { return alive && CGdFigure::IsAlive(); }
  bool alive = true;
};

// A positioned entity of any category with a given local box.
class CTestPositioned : public CGdEntityPositioned {
 public:
  CTestPositioned(uint32_t category, const CGeoBox& localBox, const CGeoVector3& position)
      : CGdEntityPositioned(category, 0, position, 0.0f, localBox) {}
  CTestPositioned(uint32_t category, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
      : CGdEntityPositioned(category, 0, in, mode, load) {}
  int Trigger(uint32_t /*reason*/) override { return 1; }
  CGdTarget GetTarget() const override { return GdTestTarget(*this); }
};

class CTestBuilding : public CGdBuilding {
 public:
  explicit CTestBuilding(const CGeoVector3& position) : CGdBuilding(position, 0.0f, CGeoBox(-2, 0, -2, 2, 5, 2)) {}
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
  // The settable function's length, else twice the straight distance (a
  // path is never shorter); the ranges asked for are recorded.
  float GetRangePathLength(float fromX, float fromZ, float toX, float toZ, float minimum, float maximum) override {
    ranges.push_back({minimum, maximum});
    if (pathLength) return pathLength(fromX, fromZ, toX, toZ);
    const float dx = toX - fromX;
    const float dz = toZ - fromZ;
    return 2.0f * std::sqrt(dx * dx + dz * dz);
  }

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
  std::function<float(float, float, float, float)> pathLength;
  std::vector<std::pair<float, float>> ranges;
};
