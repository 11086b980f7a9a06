#pragma once
// What the terrain main object needs of the terrain display: the display
// fills this interface, so the main object builds, drives and queries it
// without knowing how it draws. Made by a factory the creator hands the
// main object, with the texture set and the terrain data.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CDspTexture;
class CDspView;
class CTrnCombinationTable;
class CTrnData;
class CTrnLodCache;
class CTrnSector;
class CTrnShadowMap;
class CTrnTextureSet;
class ITrnCoverageTexture;
class ITrnSunShadowTarget;
struct STrnCellRect;
struct SVisSceneContext;
struct SVisWorldRecord;

// The nine draw settings handed to every draw: the texture-pass switch, four
// fields the display reads as it likes (1, 1, 3, 1), the pass mode (0 solid,
// 1 wireframe, 2 both), the texture anisotropy, the transition display flag
// and the terrain specular flag.
struct STrnDrawSettings {
  uint32_t texturePass = 1;
  uint32_t fields[4] = {1, 1, 3, 1};
  uint32_t passMode = 0;
  uint32_t anisotropy = 0;
  uint32_t showTransitions = 0;
  uint32_t specular = 0;
};

class CTrnDisplay;

class ITrnMainDisplay {
 public:
  static constexpr uint32_t kStatistics = 7;
  static constexpr uint32_t kAtmosphereFloats = 12;

  virtual ~ITrnMainDisplay() = default;

  // Build.
  virtual void SetCellSize(float x, float z) = 0;
  virtual void SetMapSize(float width, float height) = 0;
  virtual void SetTextureCount(uint32_t index, uint32_t cells) = 0;
  virtual void SortCombinations() = 0;
  virtual const CTrnCombinationTable& GetCombinations() const = 0;
  // Refreshes whatever the display derives from heights and textures inside
  // the rectangle (normals, occlusion, LOD images).
  virtual void UpdateRegion(const STrnCellRect& rect) = 0;
  virtual void SetNearSectorDistance(float metres) = 0;

  // The twelve atmosphere terms; the first eight are read back.
  virtual void SetAtmosphere(const float (&terms)[kAtmosphereFloats]) = 0;
  virtual const float* GetAtmosphere() const = 0;

  // Frame: the collected leaves and the draw distance, then the passes.
  virtual void Prepare(const std::vector<CTrnSector*>& sectors, float drawDistance) = 0;
  virtual void SetWireframe(bool on) = 0;
  virtual void DrawColor(CDspView& view, CDspTexture* target, const STrnDrawSettings& settings) = 0;
  virtual void DrawDepth(CDspView& view, CDspTexture* target, const STrnDrawSettings& settings) = 0;
  virtual const uint32_t* GetStatistics() const = 0;  // kStatistics counters
  virtual void SetCoverageFade(float fraction) = 0;
  virtual void DrawLightMap(const SVisSceneContext* context, const SVisWorldRecord* visualWorld) = 0;

  // Parts the display owns; null when it has none.
  virtual CTrnShadowMap* GetShadowMap() = 0;
  virtual CTrnLodCache* GetLodCache() = 0;
  virtual ITrnCoverageTexture* GetCoverageTexture() = 0;
  virtual ITrnSunShadowTarget* GetSunShadowTarget() = 0;
  // The display whose light map and sun shadow the static decals read; null
  // for a display without them.
  virtual const CTrnDisplay* GetTerrainDisplay() const { return nullptr; }
};

using TrnDisplayFactory = std::function<std::unique_ptr<ITrnMainDisplay>(CTrnTextureSet&, CTrnData&)>;
