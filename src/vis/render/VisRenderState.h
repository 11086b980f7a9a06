#pragma once
// The render side of one visual main: the atmosphere and its lighting
// configuration, the frame lighting, the environment targets, the fog-of-war
// view and the frame's passes. The visual main owns one and calls it at the
// places of its construction, frame and savegame steps.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/GeoVector3.h"
#include "pln/PlnWind.h"
#include "vis/render/VisLightingFile.h"

class CBaseStreamInput;
class CBaseStreamOutput;
class CDspBaseMain;
class CDspTexture;
class CDspView;
class CVisDebugDrawList;
class CPlnMain;
class CTrnAtmosphere;
class CTrnMain;
class CVisCameraController;
class CVisClouds;
class CVisEnvironmentMaps;
class CVisFOW;
class CVisFrameLighting;
class CVisOcean;
class IVisWorld;
class CVisRenderGameOps;
class CVisRenderPasses;
class IVisSky;

class CVisRenderState final : public IVisLightingTarget {
 public:
  // Targets and views through the display main when one exists.
  explicit CVisRenderState(IVisWorld& main);
  ~CVisRenderState() override;
  CVisRenderState(const CVisRenderState&) = delete;
  CVisRenderState& operator=(const CVisRenderState&) = delete;

  // The weather's lighting file onto the base file, applied.
  void ReloadLightingConfiguration();
  // The terrain the passes draw and whose coverage map the fog of war fills
  // (null: none); the fog-of-war view comes and goes with it.
  void SetTerrainMain(CTrnMain* terrain);
  CTrnMain* GetTerrainMain() const;

  void PrepareFrame(CVisCameraController* camera);
  void Render(CVisCameraController* camera);
  void ApplyLighting();
  void ResetTerrainAndLighting();
  // False when nothing changes: an unremembered call while the remembered
  // state is off.
  bool SetFOWShown(bool on, bool remember);
  // The screen-sized targets made so far, made anew at a new back-buffer size.
  void ResizeScreenTargets(uint32_t width, uint32_t height);

  void SaveFOW(CBaseStreamOutput& out) const;
  void LoadFOW(CBaseStreamInput& in, uint8_t stateVersion);
  // The terrain's explored state (a map not set up without terrain).
  void SaveCoverage(CBaseStreamOutput& out) const;
  void LoadCoverage(CBaseStreamInput& in);

  CTrnAtmosphere& GetAtmosphere() { return *m_atmosphere; }
  CVisFrameLighting& GetLighting() { return *m_lighting; }
  CVisRenderPasses& GetPasses() { return *m_passes; }
  CVisEnvironmentMaps* GetEnvironmentMaps() const { return m_maps.get(); }
  CVisFOW* GetFOW() const { return m_fow.get(); }
  // The debug draw list of the background step (null without a scene) and
  // the debug overlay, drawn into the controller's view by DrawDebugOverlay
  // while set (the visual main calls it once the frame's picture is done).
  CVisDebugDrawList* GetDebugDrawList() const;
  void SetDebugOverlay(std::function<void(CDspView&)> draw);
  bool HasDebugOverlay() const;
  void DrawDebugOverlay(CVisCameraController* camera);
  // The depth and normal textures handed to the post effects by parameter
  // name, or null.
  CDspTexture* GetEffectTexture(const std::string& parameter) const;
  CVisRenderGameOps* GetOps() const { return m_ops.get(); }
  // The vegetation main of this world: tree resources, billboard batches.
  CPlnMain* GetVegetation() const { return m_vegetation.get(); }
  // The world's wind (the vegetation main's) and what drives it each frame.
  CPlnWind* GetWind() const { return m_wind.get(); }
  float GetWindStrength() const { return m_windStrength; }
  const CGeoVector3& GetWindDirection() const { return m_windDirection; }

  // IVisLightingTarget.
  void SetCelestialBodies(const SVisCelestialBody& sun, const SVisCelestialBody& moon,
                          const SVisCelestialBody& stars) override;
  void SetTerrainSpecular(bool on) override;
  bool CloudsAllowed() const override;
  // The sky's clouds, made by the first lighting file with a "clouds"
  // element, centred over the map; they draw from the visual main's
  // generator.
  CVisClouds* MakeClouds() override;
  CFastRandom* GetCloudRandom() override;
  CVisClouds* GetClouds() const { return m_clouds.get(); }
  // The scene's ocean takes the lighting file's sets and level.
  void SetOceanColorParameters(const std::string& name) override;
  void SetOceanWaveParameters(const std::string& name) override;
  void SetOceanWaterLevel(float level) override;

 private:
  // The atmosphere's terms (extinction, fog polynomial) to the terrain.
  void HandTerrainTerms();
  void SyncTerrain();
  CVisOcean* Ocean() const;

  IVisWorld& m_main;
  // The vegetation main and its wind come before the operations that point
  // at the wind, and go after them.
  std::unique_ptr<CPlnMain> m_vegetation;
  SPlnWindParameters m_windParameters;
  std::unique_ptr<CPlnWind> m_wind;
  float m_windStrength = 0.4f;
  CGeoVector3 m_windDirection{1.0f, 0.0f, 0.0f};
  std::unique_ptr<CTrnAtmosphere> m_atmosphere;
  std::unique_ptr<IVisSky> m_sky;
  std::unique_ptr<CVisFrameLighting> m_lighting;
  std::unique_ptr<CVisEnvironmentMaps> m_maps;
  std::unique_ptr<CVisClouds> m_clouds;
  std::unique_ptr<CVisRenderGameOps> m_ops;
  std::unique_ptr<CVisRenderPasses> m_passes;
  std::unique_ptr<CVisFOW> m_fow;
  uint32_t m_fowShown = 0;
  bool m_terrainSet = false;
};
