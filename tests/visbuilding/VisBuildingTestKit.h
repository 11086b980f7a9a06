#pragma once
// A running test game with its visual world and the modelled content in its
// working folder, on a visual clock the test sets: each Tick is one visual
// frame at the given time (10 steps a second, so step time = 10 x time).

#include <gtest/gtest.h>

#include <memory>

#include "base/GeoVector3.h"
#include "dsp/drw/DrwNode.h"
#include "fx/FxCache.h"
#include "fx/FxNodeMaster.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdPlayerBase.h"
#include "log/LogGameStart.h"
#include "log/LogPlayers.h"
#include "log/LogTypeBase.h"
#include "gd/GdMain.h"
#include "support/DspTestBuildingContent.h"
#include "content/GdTestBuildingModels.h"
#include "content/VisTestTables.h"
#include "support/VisTestWorld.h"
#include "vis/base/VisContent.h"
#include "vis/main/VisMain.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisTime.h"
#include "vis/scene/VisScene.h"

class VisBuildingTestBase : public ::testing::Test {
 protected:
  VisBuildingTestBase() {
    CFxNodeMaster::s_deleteExpired = 0;
    DspTestWriteBuildingContent(world.Folder());
    // Team colours, so that owned buildings get their colour data.
    VisTestWriteTable(world.Folder(), viscontent::kTeamColors,
                      VisTestTeamColorsXml("4", "", {{"0x336699", "0x996633"}, {"0x112233", "0x445566"},
                                                     {"0x778899", "0x998877"}, {"0x123456", "0x654321"}}));
    CVisManager::Instance()->LoadTeamColors(viscontent::kTeamColors);
    world.CreateVisMain();
    MakeCurrent();
  }
  ~VisBuildingTestBase() override {
    world.DestroyVisMain();
    CFxCache::Destroy();
    CFxNodeMaster::s_deleteExpired = 1;
  }
  void MakeCurrent() { world.Game().GetSession().GetGdMain()->MakeCurrent(); }
  // One visual frame at `seconds` of visual time (step time 10 x seconds),
  // updating the node's tree.
  void Tick(double seconds, CDrwNode* node = nullptr) {
    CVisTime::Instance()->Update(seconds, 1000000u, 0.0, 10.0f);
    if (node) node->UpdateTree(nullptr, ++frame);
  }
  // The human player of the test game (the local player).
  CGdPlayerBase* Human() { return LogGetPlayerByGlobalPlayer(100); }
  // A complete or unfinished building of the type, owned by `owner` (0:
  // none), entered into the game (and so into the visual world).
  CGdBuilding* Build(uint16_t type, bool complete, uint32_t owner, float x = 20.0f, float z = 20.0f) {
    MakeCurrent();
    return CGdBuilding::Create(CGeoVector3{x, 0.0f, z}, 0.0f, type, false, 1, owner, complete,
                               owner ? GdGetPlayerById(owner)->GetTeam() : 1);
  }
  template <class T>
  T* Twin(const CGdEntity* entity) {
    return dynamic_cast<T*>(CVisManager::Instance()->GetVisual(entity->GetRef()));
  }
  // Effect instances directly below a node.
  static int Effects(const CDrwNode& node) {
    int n = 0;
    for (uint32_t i = 0; i < node.GetChildren().GetCount(); ++i)
      if (dynamic_cast<const CFxNodeMaster*>(node.GetChildren()[i])) ++n;
    return n;
  }

  CTestVisWorld world;
  uint64_t frame = 0;
};
