// The guardian hall on two hub peers, one of them drawing its game through
// a visual main: warriors ordered by commands bring the hall down, and both
// peers give its owner the one guardian at the same step and place, with
// equal checksums all along.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gd/GdMain.h"
#include "gd/aspect/GdAspectBuildingUpgrade.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdEntityPositionList.h"
#include "res/ResBuildingBase.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdTeamManager.h"
#include "log/LogCmdSender.h"
#include "log/LogGameStart.h"
#include "log/LogTypeBase.h"
#include "support/GdTestCombat.h"
#include "content/GdTestGameData.h"
#include "support/LogTestHubLockstep.h"
#include "support/VisTestWorld.h"
#include "vis/building/VisBuilding.h"
#include "vis/main/VisMain.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisTime.h"

namespace {

// What a peer's registry holds of the hall and the guardians.
struct SHallState {
  bool hall = false;
  std::vector<uint32_t> guardians;  // ids
  std::vector<float> places;        // x, z of each
  std::vector<uint32_t> owners;
  bool operator==(const SHallState&) const = default;
};

SHallState Look(uint32_t hallId) {
  SHallState s;
  for (const auto& [id, entity] : GetGdIdAdministration()->GetIdMap()) {
    if (id == hallId) s.hall = true;
    const auto* figure = dynamic_cast<const CGdFigure*>(entity);
    if (figure && figure->IsAlive() && figure->GetUnitId() == gdtest::kUnitGuardian) {
      s.guardians.push_back(id);
      s.places.push_back(figure->GetPosition().x);
      s.places.push_back(figure->GetPosition().z);
      s.owners.push_back(figure->GetOwner());
    }
  }
  return s;
}

TEST(VisBuildingHubTest, AHallBroughtDownByOrderedWarriorsGivesOneGuardianAlikeOnBothPeers) {
  CTestQuietGroundTextures quiet;
  CTestHubLockstep net;
  CTestLockstep& lockstep = net.lockstep;
  CVisManager::CreateInstance();
  CVisTime::CreateInstance(0);
  net.MakeCurrent(0);
  auto vis = std::make_unique<CVisMain>(lockstep.Peer(0).game.get(), nullptr, nullptr, nullptr);
  const uint32_t attacker = lockstep.Peer(0).game->GetSession().GetCmdSender()->GetLocalPlayer()->GetId();
  const uint32_t owner = lockstep.Peer(1).game->GetSession().GetCmdSender()->GetLocalPlayer()->GetId();

  // The same world on both peers: peer 1's hall, of a team peer 0's
  // warriors are hostile to, its upgrade done and stone for a guardian.
  uint32_t hallId = 0;
  std::vector<uint32_t> warriors;
  for (size_t i = 0; i < 2; ++i) {
    net.MakeCurrent(i);
    auto* player = dynamic_cast<CGdPlayerBase*>(GetGdIdAdministration()->GetEntity(owner));
    auto* own = dynamic_cast<CGdPlayerBase*>(GetGdIdAdministration()->GetEntity(attacker));
    ASSERT_NE(player, nullptr);
    ASSERT_NE(own, nullptr);
    const CGdTeamManager* teams = GetGdIdAdministration()->GetTeamManager();
    uint8_t enemy = 255;
    for (uint32_t t = 0; t < 32 && enemy == 255; ++t)
      if (teams->IsHostile(own->GetTeam(), static_cast<uint8_t>(t))) enemy = static_cast<uint8_t>(t);
    ASSERT_NE(enemy, 255);
    player->AddGood(CGdPlayerBase::kGoodStone, 100);
    CGdBuilding* hall =
        CGdBuilding::Create(CGeoVector3{30.0f, 0.0f, 30.0f}, 0.0f, gdtest::kGuardianHall, false, 1, owner, true, enemy);
    auto* upgrades = static_cast<CGdAspectBuildingUpgrade*>(hall->GetAspect(kGdAspectTypeBuildingUpgrade));
    ASSERT_NE(upgrades, nullptr);
    upgrades->AddFinishedUpgrade(gdtest::kGuardianUpgrade, hall);
    // Melee places on its four sides (the test record has no locators).
    std::vector<CResBuildingBase::Transform> places;
    for (const auto& [x, z] : {std::pair{-4.0f, 0.0f}, {4.0f, 0.0f}, {0.0f, -4.0f}, {0.0f, 4.0f}})
      places.push_back({1, 0, 0, 0, 1, 0, 0, 0, 1, x, 0, z});
    hall->GetPositionList().InitFromLocators(places);
    hall->GetPositionList().ValidatePositions(true);
    // Worn down already: the first blow brings it down.
    hall->GetAspectHealth()->SetCurrent(2.0f);
    hallId = hall->GetId();
    warriors.clear();
    for (float z : {24.0f, 36.0f}) warriors.push_back(GdTestCreateFighter(own->GetTeam(), 24.0f, z, gdtest::kUnitWolf,
                                                                          attacker)->GetId());
  }
  net.MakeCurrent(0);
  ASSERT_NE(dynamic_cast<CVisBuilding*>(CVisManager::Instance()->GetVisual(hallId)), nullptr);

  lockstep.SetCommands([&](size_t peer, uint32_t frame, CLogCmdSender& sender) {
    if (peer != 0) return;
    if (frame == 5) sender.SendCmdGroupAddEntities(1, warriors);
    if (frame == 6) {
      auto* hall = GetGdIdAdministration()->GetEntity(hallId);
      ASSERT_NE(hall, nullptr);
      sender.SendCmdGroupAttack(1, hall->GetTarget(), 0);
    }
  });
  const CTestLockstep::Update update = net.Update();
  uint32_t goneAt[2] = {0, 0};
  SHallState last[2];
  for (int f = 0; f < 600; ++f) {
    lockstep.Frame(update);
    net.MakeCurrent(0);
    for (const auto& [ref, node] : CVisManager::Instance()->GetVisuals()) node->Update(nullptr);
    for (size_t i = 0; i < 2; ++i) {
      net.MakeCurrent(i);
      last[i] = Look(hallId);
      if (!last[i].hall && !goneAt[i]) goneAt[i] = lockstep.GetStep(i);
    }
    if (goneAt[0] && goneAt[1] && lockstep.GetStep(0) > goneAt[0] + 20 && lockstep.GetStep(1) > goneAt[1] + 20) break;
  }
  ASSERT_NE(goneAt[0], 0u) << "the warriors did not bring the hall down";
  EXPECT_GT(goneAt[0], 6u) << "it stood until the order";
  EXPECT_EQ(goneAt[0], goneAt[1]);
  ASSERT_EQ(last[0].guardians.size(), 1u);
  EXPECT_EQ(last[0].owners[0], owner);
  EXPECT_EQ(last[0], last[1]);
  // The drawing peer shows the guardian through its twin, and no second one.
  net.MakeCurrent(0);
  EXPECT_NE(CVisManager::Instance()->GetVisual(last[0].guardians[0]), nullptr);
  EXPECT_TRUE(lockstep.Differences().empty());
  net.MakeCurrent(0);
  vis.reset();
  CVisTime::DestroyInstance();
  CVisManager::DestroyInstance();
}

}  // namespace
