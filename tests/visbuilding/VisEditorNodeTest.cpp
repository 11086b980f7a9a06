// The editor views of map rules (areas, script zones, portal points) and the
// sound zones' debug shapes: which twin each gets with an editor source,
// their shapes, what a ray picks, following the entity, and the debug switch.

#include <algorithm>
#include <memory>
#include <vector>

#include "base/GeoRay.h"
#include "content/GdTestEntities.h"
#include "dsp/DspHelperMeshes.h"
#include "dsp/DspQuadMesh.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/drw/DrwRenderList.h"
#include "gd/entity/GdEntityArea.h"
#include "gd/world/GdEntityZone.h"
#include "gd/world/GdPortalPoint.h"
#include "support/DspTestRecordDisplay.h"
#include "vis/main/VisWorldBuild.h"
#include "vis/object/VisEditorNodes.h"
#include "vis/sound/VisSound.h"
#include "VisBuildingTestKit.h"

namespace {

// Stands in for the map editor's data, which no game supplies yet.
int g_editorSource = 0;

class VisEditorNodeTest : public VisBuildingTestBase {
 protected:
  // The wire shapes write their vertices into device buffers.
  VisEditorNodeTest() {
    EXPECT_TRUE(display.CreateDevice(640, 480));
    view = display.Main().CreateView("editor", nullptr, 0);
    world.Vis().EditorModeSet(&g_editorSource);
  }
  ~VisEditorNodeTest() override {
    if (CVisSound* sound = GetVisSound()) sound->SetDebugShapes(false);
    // The shapes' buffers go before the device.
    world.DestroyVisMain();
  }
  template <class T, class... Args>
  T* Spawn(Args&&... args) {
    MakeCurrent();
    return GdTestSpawn<T>(std::forward<Args>(args)...);
  }
  bool Listed(const CDrwNode* node, float x, float z) {
    std::vector<CDrwNode*> nodes;
    world.Vis().GetScene()->CollectInBox(CGeoBox(x - 0.25f, -10, z - 0.25f, x + 0.25f, 10, z + 0.25f), 1u, nodes);
    return std::find(nodes.begin(), nodes.end(), node) != nodes.end();
  }
  static std::vector<float> MeshBox(const CDspMesh* mesh) { return {mesh->box, mesh->box + 6}; }
  // The draw items a colour-pass list collects of the node.
  uint32_t Listed(CDrwNode* node) {
    CDrwRenderList list(view);
    list.Begin(nullptr, kDspPassColor);
    list.AddNode(node);
    list.Finish(100.0f);
    return list.GetItems().GetCount();
  }
  CTestRecordDisplay display;
  CDspView* view = nullptr;
};

}  // namespace

TEST_F(VisEditorNodeTest, EachMapRuleGetsItsEditorTwinOnlyWithAnEditorSource) {
  auto* defense = Spawn<CGdEntityAreaDefense>(CGeoVector3{10, 0, 10}, 4.0f, "keep");
  auto* noBuild = Spawn<CGdEntityAreaNoBuild>(CGeoVector3{14, 0, 10}, 3.0f);
  auto* circle = Spawn<CGdEntityScriptZone>(CGeoVector3{18, 0, 10}, SGdZoneSphere{2.5f});
  auto* portal = Spawn<CGdPortalPoint>(CGeoVector3{22, 0, 10});
  auto* atmo = Spawn<CGdEntityAtmoZone>(CGeoVector3{10, 0, 20}, SGdZoneSphere{5.0f}, "forest");
  auto* music =
      Spawn<CGdEntityMusicZone>(CGeoVector3{20, 0, 20}, CGeoBox{-2, 0, -3, 2, 4, 3}, "open.ogg", "loop.ogg");
  EXPECT_NE(Twin<CVisEditorDefenseArea>(defense), nullptr);
  EXPECT_NE(Twin<CVisEditorNoBuildArea>(noBuild), nullptr);
  EXPECT_NE(Twin<CVisEditorScriptZone>(circle), nullptr);
  EXPECT_NE(Twin<CVisEditorPortalPoint>(portal), nullptr);
  EXPECT_NE(Twin<CVisSoundDebugNode>(atmo), nullptr);
  EXPECT_NE(Twin<CVisSoundDebugNode>(music), nullptr);
  for (const CGdEntity* e : {static_cast<CGdEntity*>(defense), static_cast<CGdEntity*>(atmo)})
    EXPECT_EQ(VisTwinClassOf(*e, false), EVisTwinClass::kNone) << "no editor source: no twin";

  // The areas and the circular zone are white balls of their radius with
  // the red half-transparent marker one unit above.
  const struct {
    CVisEditorVisualisationNode* node;
    float radius;
  } balls[] = {{Twin<CVisEditorDefenseArea>(defense), 4.0f},
               {Twin<CVisEditorNoBuildArea>(noBuild), 3.0f},
               {Twin<CVisEditorScriptZone>(circle), 2.5f}};
  for (const auto& b : balls) {
    ASSERT_NE(b.node, nullptr);
    ASSERT_TRUE(b.node->IsSphere());
    ASSERT_NE(b.node->GetSphereMesh(), nullptr);
    EXPECT_EQ(b.node->GetRectangleMesh(), nullptr);
    EXPECT_FLOAT_EQ(b.node->GetSphereMesh()->box[3], b.radius);
    EXPECT_FLOAT_EQ(b.node->GetShapeMaterial()->block.diffuse[0], 0.8f) << "white";
    const CDspSingleColorMaterial& marker = b.node->GetMarkerMaterial();
    EXPECT_EQ((std::vector<float>{marker.block.diffuse[0], marker.block.diffuse[1], marker.block.second[0]}),
              (std::vector<float>{0.7f, 0.0f, 0.3f}));
    EXPECT_EQ(marker.block.alpha, 0.5f);
    EXPECT_EQ(marker.priorities[0], CVisEditorVisualisationNode::kMarkerPriority);
    EXPECT_FLOAT_EQ(b.node->GetMarker()->GetLocalTransform().translation.y, 1.0f);
  }
}

TEST_F(VisEditorNodeTest, ARectangularZoneIsAFlatRectangleCentredOnTheZone) {
  // Corners given in absolute map coordinates: the rectangle still lies
  // around the zone's own place.
  auto* zone = Spawn<CGdEntityScriptZone>(CGeoVector3{30, 0, 24}, CGeoBox{100, 0, 200, 106, 0, 204});
  auto* node = Twin<CVisEditorScriptZone>(zone);
  ASSERT_NE(node, nullptr);
  EXPECT_FALSE(node->IsSphere());
  ASSERT_NE(node->GetRectangleMesh(), nullptr);
  EXPECT_EQ(MeshBox(node->GetRectangleMesh()), (std::vector<float>{-3, 0, -2, 3, 0, 2}));
  const CGeoVector3& at = node->GetWorldTransform().translation;
  EXPECT_EQ(std::vector<float>({at.x, at.z}), std::vector<float>({30.0f, 24.0f}));
  EXPECT_TRUE(Listed(node, 30, 24));
  // A new rectangle shows after the next update.
  zone->SetBox(CGeoVector3{-1, 0, -5}, CGeoVector3{1, 0, 5});
  Tick(0.1, node);
  EXPECT_EQ(MeshBox(node->GetRectangleMesh()), (std::vector<float>{-1, 0, -5, 1, 0, 5}));
}

TEST_F(VisEditorNodeTest, OnlyTheMarkerBallPicksAndTheNodeFollowsItsArea) {
  auto* area = Spawn<CGdEntityAreaNoBuild>(CGeoVector3{16, 0, 16}, 6.0f);
  auto* node = Twin<CVisEditorNoBuildArea>(area);
  ASSERT_NE(node, nullptr);
  const float y = node->GetWorldTransform().translation.y;
  SGeoHit hit;
  // Across the ball of radius 6, four units beside the marker.
  EXPECT_FALSE(node->IntersectRay(hit, CGeoRay({20, y + 50, 16}, {0, -100, 0}), 1.0f));
  EXPECT_TRUE(node->IntersectRay(hit, CGeoRay({16, y + 50, 16}, {0, -100, 0}), 1.0f));
  EXPECT_NEAR(hit.GetT(), 0.48f, 1e-4f) << "the ball's top, two units above the area";

  // A new radius shows in the next frame.
  area->SetRadius(9.0f);
  Tick(0.1, node);
  EXPECT_FLOAT_EQ(node->GetSphereMesh()->box[3], 9.0f);

  // It moves in the quadtree with its pick ball and editor box.
  MakeCurrent();
  area->SetPosition(CGeoVector3{40, 0, 44});
  node->OnVisPositionChanged(area, CGeoVector3{16, 0, 16});
  EXPECT_TRUE(Listed(node, 40, 44));
  EXPECT_FALSE(Listed(node, 16, 16));
  EXPECT_FLOAT_EQ(node->GetPickSphere().center.x, 40.0f);
  EXPECT_FLOAT_EQ(node->GetEditorBox().GetCenter().z, 44.0f);

  // The area gone takes its twin with it.
  const SGdEntityRef ref = area->GetRef();
  delete area;
  EXPECT_EQ(CVisManager::Instance()->GetVisual(ref), nullptr);
}

TEST_F(VisEditorNodeTest, APortalPointWithoutItsMeshStandsInTheTreeAndDrawsNothing) {
  auto* point = Spawn<CGdPortalPoint>(CGeoVector3{12, 0, 30});
  auto* node = Twin<CVisEditorPortalPoint>(point);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->GetMainNode(), nullptr) << "the dev folder has no portal dummy";
  EXPECT_FALSE(node->IsListening());
  EXPECT_TRUE(Listed(node, 12, 30));
}

TEST_F(VisEditorNodeTest, SoundZoneShapesDrawOnlyWithTheDebugSwitchButAlwaysPick) {
  auto* atmo = Spawn<CGdEntityAtmoZone>(CGeoVector3{10, 0, 20}, SGdZoneSphere{5.0f}, "forest");
  auto* music =
      Spawn<CGdEntityMusicZone>(CGeoVector3{24, 0, 20}, CGeoBox{-2, 0, -3, 2, 4, 3}, "open.ogg", "loop.ogg");
  auto* atmoNode = Twin<CVisSoundDebugNode>(atmo);
  auto* musicNode = Twin<CVisSoundDebugNode>(music);
  ASSERT_NE(atmoNode, nullptr);
  ASSERT_NE(musicNode, nullptr);
  // Atmosphere: an opaque green ball; music: a half-transparent magenta box
  // drawn with the translucent objects.
  ASSERT_NE(atmoNode->GetSphereMesh(), nullptr);
  EXPECT_EQ(atmoNode->GetMaterial().block.alpha, 1.0f);
  EXPECT_EQ(atmoNode->GetMaterial().priorities[0], 1024u);
  EXPECT_FLOAT_EQ(atmoNode->GetMaterial().block.diffuse[1], 0.8f);
  ASSERT_NE(musicNode->GetRectangleMesh(), nullptr);
  EXPECT_EQ(musicNode->GetMaterial().block.alpha, 0.5f);
  EXPECT_EQ(musicNode->GetMaterial().priorities[0], 5120u);
  EXPECT_EQ(MeshBox(musicNode->GetRectangleMesh()), (std::vector<float>{-2, 0, -3, 2, 4, 3}));

  CVisSound* sound = GetVisSound();
  ASSERT_NE(sound, nullptr);
  EXPECT_FALSE(sound->IsDebugShapesOn()) << "off at the start";
  for (CVisSoundDebugNode* node : {atmoNode, musicNode}) {
    EXPECT_EQ(Listed(node), 0u);
    const CGeoVector3 c = node->GetPickBox().GetCenter();
    SGeoHit hit;
    EXPECT_TRUE(node->IntersectRay(hit, CGeoRay({c.x, c.y + 50, c.z}, {0, -100, 0}), 1.0f));
  }
  sound->SetDebugShapes(true);
  EXPECT_EQ(Listed(atmoNode), 1u);
  EXPECT_EQ(Listed(musicNode), 1u);

  // A circle's new radius shows after the next update, its pick box too.
  atmo->SetRadius(8.0f);
  Tick(0.1, atmoNode);
  EXPECT_FLOAT_EQ(atmoNode->GetSphereMesh()->box[3], 8.0f);
  EXPECT_NEAR(atmoNode->GetPickBox().GetSize().x, 16.0f, 1e-3f);
}
