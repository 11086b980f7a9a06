#pragma once
// The scene one visual world draws from: every visual node gets it as its
// owner context and registers its world box in the node quadtree (list 0
// drawables, list 1 lights, list 2 sound emitters), so that each pass only
// updates and draws the nodes its camera sees. The scene owns no node: the
// visual manager (twins) and the parents (children) delete them.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/GeoBox.h"
#include "dsp/DspSceneContext.h"
#include "dsp/drw/DrwRenderScene.h"
#include "vis/base/VisRoomScene.h"

class CDrwRenderList;
class CGeoMatrix44;
class CGeoRay;
class CTrnMain;
template <class TItem>
class CTrnQuadTreeT;
using CTrnQuadTree = CTrnQuadTreeT<CDrwNode>;

struct SVisSceneSettings {
  float bounds[6] = {0, 0, 0, 0, 0, 0};
  uint8_t environmentMaps = 0;
  uint8_t fogEnvironmentMap = 0;
  uint8_t depthMap = 0;
  uint32_t cubeSize = 256;
  uint32_t reflectionSize = 512;
  uint32_t exposureSourceSize = 512;
  uint32_t luminanceSize = 64;
};

// The culling parameters of one pass: far distance (<= 0 keeps the camera's
// far plane), minimum screen coverage (<= 0: no size culling), and the depth
// below which size culling does not apply.
struct SVisCullParams {
  float farDistance = 0.0f;
  float minCoverage = 0.0f;
  float nearDistance = 0.0f;
};

// The node flag that allows size culling.
inline constexpr uint32_t kVisNodeSizeCull = 0x4;

class CVisScene : public IVisRoomScene {
 public:
  static constexpr uint32_t kTreeLevels = 6;

  explicit CVisScene(const SVisSceneSettings& settings);
  ~CVisScene() override;
  CVisScene(const CVisScene&) = delete;
  CVisScene& operator=(const CVisScene&) = delete;

  // Collects the nodes the list's view sees, updates them once a frame and
  // hands them to the list (begun with the pass flags, finished with the
  // far distance).
  void Render(CDrwRenderList& list, uint32_t passFlags, const SVisCullParams& cull);
  // Area numerator, area denominator, nearest depth numerator and
  // denominator of a box projected by a row-vector view-projection matrix.
  static void GetScreenCoverage(const CGeoBox& box, const CGeoMatrix44& m, float out[4]);
  // Nodes of the selected lists whose boxes the ray meets within the
  // distance (ray parameter times direction length).
  void CollectOnRay(const CGeoRay& ray, float maxDistance, uint32_t listMask, std::vector<CDrwNode*>& out) const;

  CTrnQuadTree& GetTree() { return *m_tree; }
  const SVisSceneSettings& GetSettings() const { return m_settings; }
  const std::vector<CDrwNode*>& GetVisible() const { return m_visible; }
  SVisSceneContext& GetContext() { return m_context; }

  // IDrwRenderScene: the object index is the quadtree.
  void AddIndexItem(CDrwNode* node, uint32_t selector, const CGeoBox& box) override;
  void RemoveIndexItem(CDrwNode* node, uint32_t selector) override;
  void MoveIndexItem(CDrwNode* node, uint32_t selector, const CGeoBox& box) override;
  void CollectInBox(const CGeoBox& box, uint32_t mask, std::vector<CDrwNode*>& out) const override;
  const float* GetDirectionalLights() const override { return m_hasLights ? m_lights : nullptr; }
  const SVisSceneContext* GetSceneContext() const override { return &m_context; }
  // The directional light block (direction and three colour triples).
  void SetDirectionalLights(const float lights[12]);
  // The context the rooms built on this scene read (the visual main sets
  // it when it makes the scene and clears it when it goes).
  void SetRoomContext(CVisManager* services, IVisWorld* world) {
    m_services = services;
    m_world = world;
  }
  CVisManager* GetServices() const override { return m_services; }
  IVisWorld* GetWorld() const override { return m_world; }
  // The world's default water (the ocean view; not owned, null: none).
  void SetDefaultWater(CDrwNode* water) { m_defaultWater = water; }
  CDrwNode* GetDefaultWater() const override { return m_defaultWater; }

 private:
  SVisSceneSettings m_settings;
  std::unique_ptr<CTrnQuadTree> m_tree;
  std::vector<CDrwNode*> m_visible;
  SVisSceneContext m_context;
  float m_lights[12] = {};
  bool m_hasLights = false;
  CVisManager* m_services = nullptr;
  IVisWorld* m_world = nullptr;
  CDrwNode* m_defaultWater = nullptr;
};
