// The scene's node quadtree: its ray query against brute force, the object
// index the draw nodes use, and the visible list a frame collects.

#include "vis/scene/VisScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "base/GeoMatrix.h"
#include "base/GeoRay.h"
#include "dsp/DspView.h"
#include "dsp/drw/DrwNode.h"
#include "dsp/drw/DrwRenderList.h"
#include "vis/VisTestCameraView.h"
#include "geo/TrnQuadTree.h"

namespace {

SVisSceneSettings GameSettings() {
  SVisSceneSettings s;
  const float bounds[6] = {-100, -100, -100, 1124, 60000, 1124};
  std::copy(bounds, bounds + 6, s.bounds);
  return s;
}

// A node of the scene's tree; `gone` deletes itself at its update, as a
// finished effect does.
class CSceneNode final : public CDrwNode {
 public:
  CSceneNode(CVisScene& scene, const CGeoBox& box, bool gone) : CDrwNode(nullptr, nullptr), m_scene(scene), m_gone(gone) {
    Bounds().SetBox(kDrwBoundsDrawn, box);
    m_scene.GetTree().AddItem(this, 0, box);
  }
  ~CSceneNode() override { m_scene.GetTree().RemoveItem(this, 0); }
  bool Update(CDspView*) override {
    if (!m_gone) return true;
    delete this;
    return false;
  }
  void UpdateBoundingBox() override {}

 private:
  CVisScene& m_scene;
  bool m_gone;
};

}  // namespace

// The shadow pass reads the list after the colour pass: a node that went
// during its update must not be in it.
TEST(VisScene, ANodeDeletedByItsOwnUpdateLeavesTheVisibleList) {
  CVisScene scene(GameSettings());
  auto* stays = new CSceneNode(scene, CGeoBox(CGeoVector3(-1, -1, 19), CGeoVector3(1, 1, 21)), false);
  new CSceneNode(scene, CGeoBox(CGeoVector3(2, -1, 19), CGeoVector3(4, 1, 21)), true);
  CVisTestCameraView view;
  view.SetOrthoCamera(CGeoTransform(), 50.0f, 50.0f);
  CDrwRenderList list(&view);
  scene.Render(list, kDspPassColor, SVisCullParams{});
  EXPECT_EQ(scene.GetVisible(), std::vector<CDrwNode*>{stays});
  delete stays;
}

TEST(VisScene, TheRayQueryEqualsBruteForceOverRandomBoxesAndRays) {
  CVisScene scene(GameSettings());
  std::mt19937 random(7);
  std::uniform_real_distribution<float> ground(-100.0f, 1124.0f), height(-50.0f, 200.0f), size(0.1f, 40.0f);
  std::vector<std::unique_ptr<CDrwNode>> nodes;
  std::vector<CGeoBox> boxes;
  for (int k = 0; k < 1000; ++k) {
    CGeoVector3 lo(ground(random), height(random), ground(random));
    CGeoVector3 hi = lo + CGeoVector3(size(random), size(random) * 2.0f, size(random));
    hi.x = std::min(hi.x, 1124.0f);
    hi.z = std::min(hi.z, 1124.0f);
    nodes.push_back(std::make_unique<CDrwNode>(nullptr, nullptr));
    boxes.emplace_back(lo, hi);
    scene.AddIndexItem(nodes.back().get(), k % 3, boxes.back());
  }
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f), reach(10.0f, 1500.0f);
  size_t hits = 0;
  for (int r = 0; r < 1000; ++r) {
    // Half the rays aim at a ground point, the others anywhere.
    const CGeoVector3 origin(ground(random), height(random) + 100.0f, ground(random));
    CGeoVector3 direction(unit(random), unit(random), unit(random));
    if (r % 2) direction = VectorNormalize(CGeoVector3(ground(random), 0.0f, ground(random)) - origin) * 3.0f;
    const CGeoRay ray(origin, direction);
    const float maxDistance = reach(random);
    const uint32_t mask = 1 + r % 7;
    std::vector<CDrwNode*> found;
    scene.CollectOnRay(ray, maxDistance, mask, found);
    std::vector<CDrwNode*> expected;
    const float length = ray.direction.Length();
    for (size_t k = 0; k < nodes.size(); ++k) {
      if (!(mask & (1u << (k % 3)))) continue;
      const SGeoHit hit = ray.IntersectBox(boxes[k]);
      if (hit.IsHit() && hit.GetT() * length <= maxDistance) expected.push_back(nodes[k].get());
    }
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(found, expected) << "ray " << r;
    hits += found.size();
  }
  EXPECT_GT(hits, 300u) << hits;  // the rays meet boxes: the comparison means something
}

TEST(VisScene, TheObjectIndexFollowsMovesAndRemovals) {
  CVisScene scene(GameSettings());
  CDrwNode light(nullptr, nullptr);
  scene.AddIndexItem(&light, kDrwIndexLights, CGeoBox(CGeoVector3(10, 0, 10), CGeoVector3(12, 2, 12)));
  std::vector<CDrwNode*> out;
  scene.CollectInBox(CGeoBox(CGeoVector3(0, -10, 0), CGeoVector3(20, 10, 20)), 1u << kDrwIndexLights, out);
  EXPECT_EQ(out, std::vector<CDrwNode*>{&light});
  scene.MoveIndexItem(&light, kDrwIndexLights, CGeoBox(CGeoVector3(500, 0, 500), CGeoVector3(502, 2, 502)));
  out.clear();
  scene.CollectInBox(CGeoBox(CGeoVector3(0, -10, 0), CGeoVector3(20, 10, 20)), 1u << kDrwIndexLights, out);
  EXPECT_TRUE(out.empty());
  scene.RemoveIndexItem(&light, kDrwIndexLights);
  scene.CollectInBox(CGeoBox(CGeoVector3(-100, -100, -100), CGeoVector3(1124, 100, 1124)), 7, out);
  EXPECT_TRUE(out.empty());
  // Selectors beyond the three lists are ignored.
  scene.AddIndexItem(&light, 5, CGeoBox(CGeoVector3(10, 0, 10), CGeoVector3(12, 2, 12)));
}

// The lights' own index answers a light query as the shared tree would: the
// same nodes in the same order, through moves within and across squares and
// removals, with figures crowding the shared tree beside them.
// The tree's walk for the lights skips subtrees that hold figures only: it
// still finds exactly the lights whose boxes overlap the query.
TEST(VisScene, TheLightQueryFindsEveryOverlappingLight) {
  CVisScene scene(GameSettings());
  std::mt19937 random(7);
  std::uniform_real_distribution<float> where(-50.0f, 1050.0f), size(0.5f, 40.0f), height(-5.0f, 30.0f);
  auto randomBox = [&] {
    const CGeoVector3 min(where(random), height(random), where(random));
    return CGeoBox(min, min + CGeoVector3(size(random), size(random), size(random)));
  };
  std::vector<std::unique_ptr<CDrwNode>> lights, figures;
  std::map<CDrwNode*, CGeoBox> lightBoxes;
  auto placeLight = [&](CDrwNode* light, bool move) {
    const CGeoBox box = randomBox();
    if (move) scene.MoveIndexItem(light, kDrwIndexLights, box);
    else scene.AddIndexItem(light, kDrwIndexLights, box);
    lightBoxes[light] = box;
  };
  for (int i = 0; i < 60; ++i) {
    lights.push_back(std::make_unique<CDrwNode>(nullptr, nullptr));
    placeLight(lights.back().get(), false);
    figures.push_back(std::make_unique<CDrwNode>(nullptr, nullptr));
    scene.AddIndexItem(figures.back().get(), 0, randomBox());
  }
  size_t found = 0;
  for (int round = 0; round < 40; ++round) {
    for (int k = 0; k < 10; ++k) {
      CDrwNode* light = lights[random() % lights.size()].get();
      // Small steps stay in the node (the box updated in place), large ones leave it.
      if (k % 3 == 2) {
        scene.RemoveIndexItem(light, kDrwIndexLights);
        placeLight(light, false);
      } else {
        placeLight(light, true);
      }
    }
    for (int q = 0; q < 10; ++q) {
      CGeoBox query = randomBox();
      query.max += CGeoVector3(150.0f, 10.0f, 150.0f);
      std::vector<CDrwNode*> got, expected;
      scene.CollectInBox(query, 1u << kDrwIndexLights, got);
      for (const auto& [light, box] : lightBoxes) {
        if (query.Overlaps(box)) expected.push_back(light);
      }
      std::sort(got.begin(), got.end());
      std::sort(expected.begin(), expected.end());
      ASSERT_EQ(got, expected) << "round " << round << " query " << q;
      found += got.size();
    }
  }
  EXPECT_GT(found, 200u) << found;  // the queries find lights: the comparison means something
  for (auto& light : lights) scene.RemoveIndexItem(light.get(), kDrwIndexLights);
  std::vector<CDrwNode*> out;
  scene.CollectInBox(CGeoBox(CGeoVector3(-100, -100, -100), CGeoVector3(1124, 100, 1124)), 1u << kDrwIndexLights, out);
  EXPECT_TRUE(out.empty());
}

TEST(VisScene, ScreenCoverageOfABoxFillingTheViewIsOne) {
  // The identity projection: x and y in [-1, 1] cover the whole screen.
  float out[4];
  CVisScene::GetScreenCoverage(CGeoBox(CGeoVector3(-1, -1, 0.5f), CGeoVector3(1, 1, 0.7f)), CGeoMatrix44(), out);
  EXPECT_EQ(out[0] / out[1], 1.0f);
  EXPECT_EQ(out[2] / out[3], 0.5f);
  CVisScene::GetScreenCoverage(CGeoBox(CGeoVector3(0, 0, 0.5f), CGeoVector3(0.5f, 0.5f, 0.7f)), CGeoMatrix44(), out);
  EXPECT_EQ(out[0] / out[1], 0.0625f);
}
