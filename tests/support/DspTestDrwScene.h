#pragma once
// Render-list fixtures: a scene (owner context) whose object index is a
// plain list in registration order and whose fog of war, terrain and sky
// answer what the test sets; a node that adds fixed draws; a material that
// records its draws instead of issuing them.
//   CTestDrwScene scene;
//   scene.fogOfWar = true;
//   scene.visibility = [](const CGeoVector3&) { return 20u; };
//   CTestDrwDrawNode node(&scene);
//   node.draws.push_back({&mesh, &material});

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/GeoBox.h"
#include "base/GeoVector3.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspMaterial.h"
#include "dsp/DspSceneContext.h"
#include "dsp/drw/DrwNode.h"
#include "dsp/drw/DrwRenderScene.h"
#include "support/DspTestRecordDisplay.h"

class CDspMesh;
class CDspView;

class CTestDrwScene : public IDrwRenderScene {
 public:
  struct SIndexEntry {
    CDrwNode* node = nullptr;
    uint32_t selector = 0;
    CGeoBox box;
  };
  CTestDrwScene();

  void AddIndexItem(CDrwNode* node, uint32_t selector, const CGeoBox& box) override;
  void RemoveIndexItem(CDrwNode* node, uint32_t selector) override;
  void MoveIndexItem(CDrwNode* node, uint32_t selector, const CGeoBox& box) override;
  void CollectInBox(const CGeoBox& box, uint32_t mask, std::vector<CDrwNode*>& out) const override;
  const float* GetDirectionalLights() const override { return directional; }
  const SVisSceneContext* GetSceneContext() const override { return &context; }
  bool HasFogOfWar() const override { return fogOfWar; }
  uint32_t GetFogOfWarVisibility(const CGeoVector3& point) const override;
  bool HasTerrain() const override { return terrain; }
  float GetTerrainOcclusion(const CGeoBox&) const override { return occlusion; }
  float GetTerrainShadow(const CGeoVector3&) const override { return shadow; }
  void GetTerrainLightValues(float (&out)[2][4]) const override;
  bool HasSky() const override { return sky; }
  SDrwSkyLightSet GetSkyLightSet() const override { return lightSet; }
  void GetSkyLightColours(const CGeoVector3& relative, float (&tint)[3], float (&second)[3]) const override;

  // The registration of a node under a selector, or null.
  const SIndexEntry* Find(const CDrwNode* node, uint32_t selector) const;

  std::vector<SIndexEntry> index;
  // "add", "move" and "remove" in call order.
  std::vector<std::string> indexCalls;
  float directional[12];
  SVisSceneContext context;
  bool fogOfWar = false;
  std::function<uint32_t(const CGeoVector3&)> visibility;  // unset: 255
  std::vector<CGeoVector3> fogProbes;                      // points asked, in order
  bool terrain = false;
  float occlusion = 1.0f, shadow = 1.0f;
  float terrainValues[2][4] = {};
  bool sky = false;
  SDrwSkyLightSet lightSet;
  float skyTint[3] = {1, 1, 1}, skySecond[3] = {0, 0, 0};
};

// One recorded draw of a `CTestDrwMaterial`.
struct STestDrwDraw {
  std::string material;
  uint32_t pass = 0;       // the pass index, or 96 for the normals pass
  const SDspDrawParams* params = nullptr;
  float opacity = 0.0f;
  uint32_t skinned = 0;
};

class CTestDrwMaterial final : public CDspMaterial {
 public:
  // Passes and their priorities; the type code is the key's material order.
  CTestDrwMaterial(std::string name, std::vector<uint32_t> priorities, std::vector<STestDrwDraw>* log,
                   uint16_t type = 0);
  uint32_t Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                  uint32_t passIndex) override;
  uint32_t RenderNormals(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data) override;
  uint16_t GetTypeId() const override { return m_type; }

  const std::string name;

 private:
  uint32_t Note(const SDspDrawParams* params, uint32_t pass);
  std::vector<STestDrwDraw>* m_log;
  uint16_t m_type;
};

// A drawable node (flags 0x10E2 added) whose Render adds its listed draws.
class CTestDrwDrawNode : public CDrwNode {
 public:
  struct SDraw {
    CDspMesh* mesh = nullptr;
    CDspMaterial* material = nullptr;
    const SDspBonePalette* palette = nullptr;
    CDspMaterialDynamicData* data = nullptr;
  };
  explicit CTestDrwDrawNode(IDrwRenderScene* context, CDrwNodeLink* link = nullptr, const CGeoBox& box = {});
  // The local box around the node's position, as kinds 0 and 3.
  void UpdateBoundingBox() override;
  void Render(CDrwRenderList& list, float farDepth) override;

  std::vector<SDraw> draws;
  CGeoBox localBox;
};

// A recording display in a frame with one colour view, its camera at the
// origin looking along +z.
class CTestDrwFrame {
 public:
  explicit CTestDrwFrame(uint32_t maxShader = 0);
  ~CTestDrwFrame();
  CTestDrwFrame(const CTestDrwFrame&) = delete;
  CTestDrwFrame& operator=(const CTestDrwFrame&) = delete;
  // Replaces the enabled feature bits.
  void SetFeatures(uint32_t features);

  CTestRecordDisplay display;
  CDspView* view = nullptr;
};
