/*
 * Builds a small gathering economy inside a running simulation and lets a test set it going, count
 * what arrives and compare states. The constructor spawns player, headquarters, deposit and
 * workers in that order, because building and workers take the player's id. OrderGathering then
 * sends the workers out, and the building reports each load back through the listener entered at
 * construction. A separate helper puts a house model on disk for as long as it lives.
 */
#include "support/GdTestEconomy.h"

#include <memory>
#include <string>

#include "base/BaseChecksum32.h"
#include "gd/command/GdCommands.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdEntityPositionList.h"
#include "gd/entity/GdObjectResource.h"
#include "gd/entity/GdPlayer.h"
#include "gd/job/GdJobManager.h"
#include "content/GdSimHarness.h"
#include "res/ResMeshCache.h"
#include "content/GdTestGameData.h"
#include "content/GdTestGameRecords.h"
#include "content/TempFolder.h"

namespace {
CResBuildingBase::Transform EconomyPlace(float x, float z) { return {1, 0, 0, 0, 1, 0, 0, 0, 1, x, 0, z}; }
}  // namespace

CTestEconomy::CTestEconomy(CGdSimHarness& sim, const SOptions& options) {
  player = sim.Spawn<CGdPlayer>(1u, 1u, gdtest::kFaction, uint8_t{1}, uint8_t{1}, CTestRPGRecord());
  headquarters = CGdBuilding::Create(CGeoVector3{options.x, 0.0f, options.z}, 0.0f, gdtest::kHeadquarters, false, 1,
                                     player->GetId(), true, 1);
  // The test record has no model: its work places are given here.
  headquarters->GetPositionList().InitFromLocators({EconomyPlace(2.5f, 0.0f), EconomyPlace(0.0f, 2.5f)});
  headquarters->GetPositionList().ValidatePositions(true);
  headquarters->AddListener(this, "economy");
  deposit = sim.Spawn<CGdObjectResource>(gdtest::kDepositType, CGeoVector3{options.x + 14.0f, 0.0f, options.z}, 0.0f,
                                         options.depositAmount, options.depositAmount, 1u);
  for (uint32_t i = 0; i < options.workers; ++i) {
    // The workers stand in a row between headquarters and deposit, 2 m apart: with the default
    // place (12, 20) they start at x = 16 and z = 17, 19 and 21, and the deposit is at x = 26.
    auto* w = sim.Spawn<CTestFigure>(CGeoVector3{options.x + 4.0f, 0.0f, options.z - 3.0f + 2.0f * i});
    w->SetWalkSpeedWalk(3.0f);
    w->SetWalkSpeedRun(3.0f);
    w->SetAcceleration(10.0f);
    w->SetRotationSpeed(20.0f);
    w->SetTeam(1);
    w->SetTask(CGdFigure::kTaskWorker);
    w->SetOwnerId(player->GetId());
    w->GetJobManager().EnsureChain();
    workers.push_back(w);
  }
}

CTestEconomy::~CTestEconomy() {
  // Nothing here clears the pointer when the building goes, so the economy must be destroyed
  // before the headquarters is.
  if (headquarters && headquarters->HasListener(this)) headquarters->RemoveListener(this);
}

void CTestEconomy::OrderGathering() {
  for (CTestFigure* w : workers) {
    CGdCommands::DoCmdFigureCollectResource(player->GetId(), w->GetId(), deposit->GetId());
  }
}

uint32_t CTestEconomy::StateChecksum(uint32_t categories) {
  CBaseChecksum32 sum;
  // Category 0 is left out even with the default mask; kEconomyCategories visits 2, 5 and 7. One
  // running sum takes in every entity, so the visiting order affects the result.
  for (uint32_t category = 1; category < kGdCategoryCount; ++category) {
    if ((categories & (1u << category)) == 0) continue;
    CGdEntityIterator it(category);
    while (CGdEntity* e = it.Next()) e->ComputeChecksum(sum);
  }
  return sum.GetValue();
}

void CTestEconomy::OnGoodsDelivered(CGdBuilding*, uint32_t, uint32_t amount, const CGeoVector3&) {
  // Adds up all goods together, whatever their kind.
  delivered += amount;
  ++loads;
}

struct CTestHouseModel::SImpl {
  // Declared before cwd so that it is destroyed after it: the folder outlives the object that
  // works in it.
  CTestTempFolder folder{true};
  std::unique_ptr<CTestWorkingFolder> cwd;
};

CTestHouseModel::CTestHouseModel() : m_impl(new SImpl) {
  CResMeshCache::Destroy();
  // A 4 m square, work places 3 m east and west, a place to shoot from 8 m north.
  m_impl->folder.WriteFile(std::string(gdtest::kModelledHouseModel) + ".drs", GdTestBuildingModel(2, 3, 8));
  m_impl->cwd = std::make_unique<CTestWorkingFolder>(m_impl->folder.Path());
}

CTestHouseModel::~CTestHouseModel() {
  CResMeshCache::Destroy();
  delete m_impl;
}

CGdBuilding* GdTestCreateHouse(float x, float z, uint8_t team) {
  return CGdBuilding::Create(CGeoVector3{x, 0.0f, z}, 0.0f, gdtest::kModelledHouse, false, 1, 0, true, team);
}
