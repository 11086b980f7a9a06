#pragma once
// The one object through which a running game's visual layer owns and drives
// the terrain: the sector tree, the display (behind `ITrnMainDisplay`), the
// texture set, the sectors visible from the current camera, the sun-shadow
// map and the coverage map of the fog of war.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/GeoVector3.h"
#include "trn/TrnCoverageMap.h"
#include "trn/TrnMainDisplay.h"
#include "trn/TrnSector.h"

class CDrwNode;
class CDspBaseMain;
class CTrnData;
class CTrnHeightField;
class CTrnSunShadowDriver;
class CTrnSunShadowMap;
class CTrnTextureSet;
class IDrwRenderScene;
struct STrnShadowViewer;
struct STrnTextureIndexMap;

class CTrnMain {
 public:
  static constexpr float kDefaultDrawDistance = 800.0f;
  static constexpr uint32_t kVisibleCapacity = 1500;
  static constexpr float kMinimumNear = 0.5f;
  static constexpr float kShadowDepthPerNear = 256.0f;
  static constexpr float kSunDiscSize = 0.071f;

  // `factory` makes the display at every Build (none: the terrain is built
  // but drawn by nothing); `main` clears the shadow map (may be null).
  explicit CTrnMain(TrnDisplayFactory factory = {}, CDspBaseMain* main = nullptr);
  virtual ~CTrnMain();
  CTrnMain(const CTrnMain&) = delete;
  CTrnMain& operator=(const CTrnMain&) = delete;

  // The height field and map stay the world's and must outlive this object.
  void Build(const CTrnHeightField& heights, const STrnTextureIndexMap& map);

  void SetDrawDistance(float metres) { m_drawDistance = metres; }
  void SetNearSectorDistance(float metres);
  void OnTexturesChanged(const STrnCellRect& rect);
  void OnHeightsChanged(const STrnCellRect& rect);
  void ResetLodCache();

  void SetAtmosphere(const float (&terms)[ITrnMainDisplay::kAtmosphereFloats]);
  // The display's first eight atmosphere floats; null without a display.
  const float* GetAtmosphere() const;
  void ResetSunShadow(const CGeoVector3& towardsSun);
  void UpdateSunShadow(const CGeoVector3& towardsSun);

  // Near and far of the visible terrain and objects into `out`; hands the
  // shadow range to the shadow camera when it is longer than near.
  void ComputeDepthRange(float (&out)[2], const STrnShadowViewer& viewer, const CGeoVector3& towardsLight,
                         float objectNear, float objectFar, float maxShadowDepth);
  CDspTexture* GetShadowTexture() const;
  // The shadow map's texture matrix; null without a shadow map.
  const float* GetShadowMatrix() const;
  // Draws the nodes whose world boxes meet the caster volume into the shadow
  // map (nothing without a shadow view).
  void RenderShadowMap(IDrwRenderScene* scene, const std::vector<CDrwNode*>& nodes);

  void CollectVisibleSectors(const CGeoCamera& camera);
  void DrawColorPass(CDspView& view, CDspTexture* target);
  void DrawDepthPass(CDspView& view, CDspTexture* target);
  void DrawLightMap(const SVisSceneContext* context, const SVisWorldRecord* visualWorld);

  // Mean texture colour at a cell position, bilinear over four cells (the
  // map wraps at its edges).
  void GetGroundColor(float x, float y, float (&out)[3]) const;

  CTrnCoverageMap& GetCoverageMap() { return m_coverage; }
  const CTrnCoverageMap& GetCoverageMap() const { return m_coverage; }
  CTrnData* GetData() const { return m_data.get(); }
  ITrnMainDisplay* GetDisplay() const { return m_display.get(); }
  CTrnTextureSet& GetTextureSet() const { return *m_textures; }
  CTrnSunShadowMap* GetSunShadowMap() const { return m_sunShadow.get(); }
  const std::vector<CTrnSector*>& GetVisibleSectors() const { return m_visible; }
  const uint32_t (&GetStatistics() const)[ITrnMainDisplay::kStatistics] { return m_statistics; }
  float GetDrawDistance() const { return m_drawDistance; }
  STrnDrawSettings& DrawSettings() { return m_settings; }
  // The shadow range of the last depth-range computation.
  float GetShadowDepth() const { return m_shadowDepth; }

 private:
  CTrnCoverageMap m_coverage;
  std::unique_ptr<CTrnData> m_data;
  std::unique_ptr<ITrnMainDisplay> m_display;
  std::unique_ptr<CTrnTextureSet> m_textures;
  std::vector<CTrnSector*> m_visible;
  uint32_t m_statistics[ITrnMainDisplay::kStatistics] = {};
  std::unique_ptr<CTrnSunShadowMap> m_sunShadow;
  std::unique_ptr<CTrnSunShadowDriver> m_sunDriver;
  float m_drawDistance = kDefaultDrawDistance;
  STrnDrawSettings m_settings;
  float m_shadowDepth = 0.0f;
  TrnDisplayFactory m_factory;
  CDspBaseMain* m_main;
};
