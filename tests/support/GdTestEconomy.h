#pragma once
// A small economy on a running test simulation: a human player of the test
// faction with a finished headquarters (its drop-off for every good, with
// two work places), workers of the player and a Stone deposit, and a
// listener that adds up every load delivered. Needs the test game data and a
// path grid that workers can walk on.

#include <cstdint>
#include <vector>

#include "gd/entity/GdBuildingListener.h"

class CGdBuilding;
class CGdObjectResource;
class CGdPlayerBase;
class CGdSimHarness;
class CTestFigure;

class CTestEconomy : public CGdBuildingListener {
 public:
  struct SOptions {
    float x = 12.0f;  // the headquarters; the deposit lies 14 m east of it
    float z = 20.0f;
    uint32_t workers = 3;
    uint16_t depositAmount = 400;
  };
  CTestEconomy(CGdSimHarness& sim, const SOptions& options);
  explicit CTestEconomy(CGdSimHarness& sim) : CTestEconomy(sim, SOptions()) {}
  ~CTestEconomy() override;
  CTestEconomy(const CTestEconomy&) = delete;
  CTestEconomy& operator=(const CTestEconomy&) = delete;

  // Every worker ordered to the deposit through the work command.
  void OrderGathering();
  // The CRC-32 of the checksums of the entities of the categories (bit 1 <<
  // category; all by default) in category and id order.
  static constexpr uint32_t kEconomyCategories = (1u << 2) | (1u << 5) | (1u << 7);
  static uint32_t StateChecksum(uint32_t categories = 0xFFFFFFFFu);

  void OnGoodsDelivered(CGdBuilding* building, uint32_t good, uint32_t amount, const CGeoVector3& position) override;

  CGdPlayerBase* player = nullptr;
  CGdBuilding* headquarters = nullptr;
  CGdObjectResource* deposit = nullptr;
  std::vector<CTestFigure*> workers;
  uint32_t delivered = 0;
  uint32_t loads = 0;
};

// The modelled house of no one, complete, of the team at (x, 0, z), facing
// north (a CTestHouseModel must live).
CGdBuilding* GdTestCreateHouse(float x, float z, uint8_t team);

// While it lives, the working folder holds the model file of the test
// game's modelled house and the mesh cache starts empty (at both ends, so no
// missing file stays cached for other tests).
class CTestHouseModel {
 public:
  CTestHouseModel();
  ~CTestHouseModel();
  CTestHouseModel(const CTestHouseModel&) = delete;
  CTestHouseModel& operator=(const CTestHouseModel&) = delete;

 private:
  struct SImpl;
  SImpl* m_impl;
};
