#include "vis/render/VisRenderState.h"

#include <algorithm>

#include "base/BaseTimer.h"
#include "dsp/DspBaseMain.h"
#include "dsp/DspView.h"
#include "gd/GdMain.h"
#include "gd/core/GdWeatherManager.h"
#include "gd/core/GtGameSettings.h"
#include "gd/world/GdWorld.h"
#include "log/LogCmdSender.h"
#include "log/LogTypeBase.h"
#include "pln/PlnMain.h"
#include "trn/TrnAtmosphere.h"
#include "trn/TrnMain.h"
#include "trn/TrnSkyDome.h"
#include "vis/camera/VisCameraController.h"
#include "vis/base/VisDisplaySettings.h"
#include "vis/base/VisRoomScene.h"
#include "vis/base/VisWorld.h"
#include "vis/base/VisTime.h"
#include "vis/render/VisAtmosphereSky.h"
#include "vis/render/VisClouds.h"
#include "vis/render/VisEnvironmentMaps.h"
#include "vis/render/VisFOW.h"
#include "vis/render/VisFrameLighting.h"
#include "vis/render/VisRenderGameOps.h"
#include "vis/render/VisRenderPasses.h"
#include "vis/scene/VisScene.h"
#include "vis/view/VisGrass.h"
#include "vis/view/VisOcean.h"
#include "vis/view/VisTerrain.h"

namespace {

CGdMain* GameOf(IVisWorld& main) { return main.GetGdMain(); }

}  // namespace

CVisRenderState::CVisRenderState(IVisWorld& main)
    : m_main(main),
      m_vegetation(std::make_unique<CPlnMainST>(&main.GetRandom())),
      m_wind(m_vegetation->CreateWind(m_windParameters, main.GetRandom())),
      m_atmosphere(std::make_unique<CTrnAtmosphere>()),
      m_sky(std::make_unique<CVisAtmosphereSky>(*m_atmosphere)),
      m_lighting(std::make_unique<CVisFrameLighting>(m_sky.get(), *this)) {
  CVisScene* scene = main.GetScene();
  CDspBaseMain* display = GetDisplayDriver();
  if (scene) m_maps = std::make_unique<CVisEnvironmentMaps>(scene->GetSettings(), display, &scene->GetContext());
  if (scene) {
    // The render lists light every entry by the frame's environment.
    scene->SetAtmosphere(m_atmosphere.get());
    // The ops and passes take raw pointers and references to the maps, atmosphere, wind and each
    // other, so these owners have to outlive them; the destructor's order follows from this.
    m_ops = std::make_unique<CVisRenderGameOps>(*scene, m_maps.get(), display);
    m_ops->SetSky(m_atmosphere.get());
    m_ops->SetWind(m_wind.get());
    m_passes = std::make_unique<CVisRenderPasses>(*m_ops, m_maps.get());
  }
  // The lambda looks at m_maps at each call and not once here, so a measurement without maps
  // yields 0.
  m_lighting->SetMeasurement([this] { return m_maps ? m_maps->MeasureLogLuminance() : 0.0f; });
  // These steps depend on the light just applied: the terrain gets the new terms, the sun shadow
  // is reset, and the fog of war is updated at once instead of waiting for its interval. The
  // player passed to it is null while there is no session or command sender.
  m_lighting->SetAfterApply([this] {
    HandTerrainTerms();
    if (m_ops) m_ops->ResetSunShadow();
    if (m_fow) {
      CLogTypeBase* session = m_main.GetLogType();
      m_fow->UpdateNow(session && session->GetCmdSender() ? session->GetCmdSender()->GetLocalPlayer() : nullptr);
    }
  });
}

CVisRenderState::~CVisRenderState() {
  // The scene holds a plain pointer to the atmosphere. It is cleared only if it still points to
  // this object's, so that an atmosphere set by someone else is left in place.
  if (CVisScene* scene = m_main.GetScene(); scene && scene->GetAtmosphere() == m_atmosphere.get())
    scene->SetAtmosphere(nullptr);
  m_fow.reset();
  // The passes refer to both the ops and the maps, so they go before either.
  m_passes.reset();
  // The ops were given a plain pointer to the clouds; it is taken back before the clouds are
  // deleted.
  if (m_ops) m_ops->SetClouds(nullptr);
  m_clouds.reset();
  // The views go before the depth targets they may draw into.
  m_maps.reset();
  m_ops.reset();
  // The wind goes back to the vegetation main before that is deleted.
  m_wind.reset();
  m_vegetation.reset();
}

void CVisRenderState::HandTerrainTerms() {
  CTrnMain* terrain = GetTerrainMain();
  if (!terrain) return;
  // The array starts all zero and only its first eight floats are filled, so any terms beyond them
  // reach the terrain as zero.
  float terms[ITrnMainDisplay::kAtmosphereFloats] = {};
  float eight[8];
  m_atmosphere->GetTerrainTerms(eight);
  std::copy(eight, eight + 8, terms);
  terrain->SetAtmosphere(terms);
}

CTrnMain* CVisRenderState::GetTerrainMain() const { return m_ops ? m_ops->GetTerrain() : nullptr; }

void CVisRenderState::ReloadLightingConfiguration() {
  SyncTerrain();
  // A reload starts the sky's clouds afresh, their textures with them.
  if (m_ops) m_ops->SetClouds(nullptr);
  // The clouds stay null until MakeClouds is called again; until then PrepareFrame skips them.
  m_clouds.reset();
  CGdMain* game = GameOf(m_main);
  const std::string weather = game ? game->GetWeatherManager().GetCurrentWeather() : std::string();
  const CVisTime* clock = VisTimeOf(m_main.GetScene());
  // Without a game the weather name is empty, and without a clock the day time is 0.5, the same
  // fallback PrepareFrame uses.
  m_lighting->LoadConfiguration(weather, clock ? clock->GetDayTime() : 0.5f);
  if (m_maps) {
    const SVisLightingValues& v = m_lighting->Values();
    // A bound missing from the configuration takes its default when the other is given: a minimum
    // of 0.02 alone sets 0.02 and 8. With neither given, the maps keep the bounds they have.
    if (v.hasMinResponse || v.hasMaxResponse)
      m_maps->SetResponseBounds(v.hasMinResponse ? v.minResponse : 0.005f, v.hasMaxResponse ? v.maxResponse : 8.0f);
  }
  if (m_passes) {
    m_passes->SetPostGlow(m_lighting->Values().postGlow);
    m_passes->SetOceanReflects(m_lighting->Values().oceanReflects != 0);
  }
}

void CVisRenderState::SetTerrainMain(CTrnMain* terrain) {
  // Noted before the early return, so that it holds even without ops. Passing null clears it,
  // which lets SyncTerrain take the terrain view's main again.
  m_terrainSet = terrain != nullptr;
  if (!m_ops || terrain == GetTerrainMain()) return;
  // The fog of war was built on the old terrain's coverage grid, so it goes before the terrain is
  // exchanged.
  m_fow.reset();
  m_ops->SetTerrain(terrain);
  if (!terrain) return;
  CTrnCoverageMap& grid = terrain->GetCoverageMap();
  CGdMain* game = GameOf(m_main);
  const CGdWorld* world = game ? game->GetWorld() : nullptr;
  // Scale from metres to grid cells, by default one cell per kCellMetres. With a known world size
  // it is taken per axis: 256 cells across 512 metres give 0.5 cells per metre. The size check
  // also keeps the division from a zero divisor.
  float sx = 1.0f / CGdWorld::kCellMetres, sz = sx;
  if (world && world->GetWorldSizeXMeter() > 0.0f && world->GetWorldSizeYMeter() > 0.0f) {
    sx = float(grid.GetWidth()) / world->GetWorldSizeXMeter();
    sz = float(grid.GetHeight()) / world->GetWorldSizeYMeter();
  }
  m_fow = std::make_unique<CVisFOW>(game, grid, sx, sz, m_main.GetScene());
  m_fow->SetInterval(0.5f);
  // A new fog view starts with the remembered choice, so changing the terrain does not bring back
  // a fog that was switched off.
  m_fow->SetShown(m_fowShown != 0, true);
}

// With remember set, the choice is stored and outlives the fog view. Without it the change is
// temporary and is refused with false, whether on or off, while the stored choice is off. True is
// returned even if there is no fog view yet, since SetTerrainMain applies the stored choice later.
bool CVisRenderState::SetFOWShown(bool on, bool remember) {
  if (remember) {
    m_fowShown = on ? 1 : 0;
  } else if (m_fowShown == 0) {
    return false;
  }
  if (m_fow) m_fow->SetShown(on, remember);
  return true;
}

void CVisRenderState::ResizeScreenTargets(uint32_t width, uint32_t height) {
  if (m_maps) m_maps->ResizeDepthTarget(width, height);
  if (m_ops) m_ops->ResizeDepthTargets(width, height);
}

void CVisRenderState::SyncTerrain() {
  // The terrain view's terrain main, once the world is built (replaceable
  // for tests that bring their own).
  if (GetTerrainMain() || m_terrainSet) return;
  if (CVisTerrain* view = m_main.GetTerrainView())
    if (CTrnMain* terrain = view->GetTerrainMain()) SetTerrainMain(terrain);
}

// Call once per frame before Render. Wind, fog, lighting and terrain terms advance even without a
// camera; only the clouds, plants and grass need a view. The lighting has to be prepared before
// the exposure frame and the terrain terms are read from its results.
void CVisRenderState::PrepareFrame(CVisCameraController* camera) {
  SyncTerrain();
  // 2. The wind, by the application's frame time.
  if (m_wind) {
    const float frameTime = CBaseTimer::HasInstance() ? CBaseTimer::Instance()->GetFrameTime() : 0.0f;
    m_wind->Advance(frameTime, m_windStrength, m_windDirection);
  }
  CGdMain* game = GameOf(m_main);
  CLogTypeBase* session = m_main.GetLogType();
  CGdEntity* player = session && session->GetCmdSender() ? session->GetCmdSender()->GetLocalPlayer() : nullptr;
  if (m_fow && m_main.IsFOWEnabled() && m_main.IsFogUpdateOn()) m_fow->Update(player);
  SVisLightingFrame frame;
  frame.autoLighting = m_main.GetAutoLighting();
  if (game) {
    frame.weatherFile = game->GetWeatherManager().GetCurrentWeather();
    frame.weatherBlend = game->GetWeatherManager().GetTransitionProgress();
  }
  const CVisTime* clock = VisTimeOf(m_main.GetScene());
  frame.dayTime = clock ? clock->GetDayTime() : 0.5f;
  frame.flags = CVisDisplaySettings::Get()->GetRenderSettings().flags;
  m_lighting->PrepareFrame(frame);
  // The passes measure luminance only in a frame where this number is 0 and automatic exposure is
  // on.
  if (m_passes) m_passes->SetExposureFrame(m_lighting->GetExposureFrame());
  // 9. The terrain's atmosphere terms of the frame.
  HandTerrainTerms();
  // 11. Vegetation for the camera: the plants, then with the grass flag the
  // grass windows and the terrain maps their draws read.
  CDspView* view = camera ? camera->GetView() : nullptr;
  if (!view) return;
  const CGeoTransform& eye = view->GetSetup().camera;
  // 12. The clouds drift by the visual clock's frame and light the sky.
  if (m_clouds && (frame.flags & kVisFlagSkyDome)) {
    const float position[3] = {eye.translation.x, eye.translation.y, eye.translation.z};
    // The clouds use the visual clock's delta, while the wind above uses the application's frame
    // time; without a clock the delta is 0.
    m_clouds->Composite(clock ? clock->GetFrameDelta() : 0.0f, position, m_main.GetRandom());
    m_clouds->Prepare();
  }
  m_vegetation->BeginFrame(eye.translation);
  CVisTerrain* terrainView = m_main.GetTerrainView();
  CVisGrass* grass = terrainView ? terrainView->GetGrass() : nullptr;
  if (grass && (frame.flags & kVisFlagGrass)) {
    grass->UpdateCamera(eye);
    grass->UpdateTerrainMaps();
  }
}

void CVisRenderState::Render(CVisCameraController* camera) {
  if (!m_passes || !camera || !camera->GetView()) return;
  SyncTerrain();
  const CTrnAtmosphere& a = *m_atmosphere;
  // The order is fixed by the passes' light record: direction, direct colour, ambient colour. The
  // passes fill the record's remaining three floats with zero.
  const float sky[9] = {a.lightDirection.x, a.lightDirection.y, a.lightDirection.z, a.directLight.x,
                        a.directLight.y,    a.directLight.z,    a.ambientLight.x,   a.ambientLight.y,
                        a.ambientLight.z};
  m_passes->SetSkyLight(sky);
  const SVisRenderSettings settings = CVisDisplaySettings::Get()->GetRenderSettings();
  SVisFrameInput in;
  in.view = camera->GetView();
  in.cameraKind = camera->GetKind();
  in.flags = settings.flags;
  // A map script can switch the sun's and the objects' shadows off for its
  // scenes; the options keep their own setting for when it switches back.
  if (CGdMain* game = GameOf(m_main); game && game->GetGameSettings().GetShadowRenderByScript() == 0)
    in.flags &= ~uint32_t(kVisFlagShadowMap | kVisFlagShadowObjects);
  in.waterQuality = settings.waterQuality;
  in.cull[0] = m_main.GetMaxDistance();
  in.cull[1] = m_main.GetMinScreenArea();
  in.cull[2] = m_main.GetMinScreenAreaMinDistance();
  in.flatShades = m_main.GetFlatShades();
  in.frame = VisSettingsOf(m_main.GetScene()).frame;
  // The sea mirrors the scene only while some of it is in view: a map whose
  // sea lies below its ground and beyond the picture costs no reflection.
  if (const CVisOcean* ocean = Ocean()) {
    static constexpr float kNoPlane[4] = {0, 0, 0, 0};
    // A zero plane does not switch the reflection off: the passes then fall back to the reflection
    // plane of the main list, so a lake can still mirror.
    m_passes->SetOceanPlane(ocean->IsInView(in.view->GetCamera()) ? ocean->GetWaterPlane() : kNoPlane);
  }
  m_passes->Render(in);
}

CVisOcean* CVisRenderState::Ocean() const {
  CVisScene* scene = m_main.GetScene();
  // Default water of another type gives null here, just as a missing scene does, so the ocean
  // setters below then do nothing.
  return scene ? dynamic_cast<CVisOcean*>(scene->GetDefaultWater()) : nullptr;
}

void CVisRenderState::SetOceanColorParameters(const std::string& name) {
  if (CVisOcean* ocean = Ocean()) ocean->SetColorParameters(name);
}

void CVisRenderState::SetOceanWaveParameters(const std::string& name) {
  if (CVisOcean* ocean = Ocean()) ocean->SetWaveParameters(name);
}

void CVisRenderState::SetOceanWaterLevel(float level) {
  if (CVisOcean* ocean = Ocean()) ocean->SetWaterLevel(level);
}

CVisDebugDrawList* CVisRenderState::GetDebugDrawList() const { return m_ops ? &m_ops->GetDebugDrawList() : nullptr; }

void CVisRenderState::SetDebugOverlay(std::function<void(CDspView&)> draw) {
  if (!m_ops || !m_passes) return;
  // The flag is read from the function before it is moved away. An empty function switches the
  // overlay off.
  m_passes->SetDebugOverlay(static_cast<bool>(draw));
  m_ops->SetDebugOverlay(std::move(draw));
}

bool CVisRenderState::HasDebugOverlay() const { return m_passes && m_passes->GetDebugOverlay() != 0; }

void CVisRenderState::DrawDebugOverlay(CVisCameraController* camera) {
  if (m_passes && camera) m_passes->DrawDebugOverlay(camera->GetView());
}

CDspTexture* CVisRenderState::GetEffectTexture(const std::string& parameter) const {
  return m_ops ? m_ops->GetEffectTexture(parameter) : nullptr;
}

void CVisRenderState::ApplyLighting() { m_lighting->ApplyLighting(); }

void CVisRenderState::ResetTerrainAndLighting() {
  if (CVisTerrain* view = m_main.GetTerrainView()) view->ResetSectors();
  ApplyLighting();
}

void CVisRenderState::SaveFOW(CBaseStreamOutput& out) const {
  // Without a fog-of-war view (no terrain) an empty block keeps the state
  // readable.
  if (m_fow) m_fow->SaveReveals(out);
  else CVisFOW::WriteRevealBlock(out, {});
}

void CVisRenderState::LoadFOW(CBaseStreamInput& in, uint8_t stateVersion) {
  if (m_fow) {
    m_fow->LoadReveals(in, stateVersion);
    return;
  }
  // The block is read into a throwaway map so that the stream stands behind it and whatever
  // follows is read from the right place.
  CVisFOW::RevealMap skipped;
  CVisFOW::ReadRevealBlock(in, stateVersion, skipped);
}

void CVisRenderState::SetCelestialBodies(const SVisCelestialBody& sun, const SVisCelestialBody& moon,
                                         const SVisCelestialBody& stars) {
  CTrnSkyDome& dome = m_atmosphere->GetDome();
  dome.SetBody(CTrnSkyDome::kSun, sun.diameter, sun.modifier, sun.texture);
  dome.SetBody(CTrnSkyDome::kMoon, moon.diameter, moon.modifier, moon.texture);
  dome.SetStars(stars.radiance, stars.azimuthOffset, stars.elevationOffset, stars.texture);
}

void CVisRenderState::SetTerrainSpecular(bool on) {
  // The setting is written straight to the current terrain and not kept here, so a call without a
  // terrain has no later effect.
  if (CTrnMain* terrain = GetTerrainMain()) terrain->DrawSettings().specular = on ? 1 : 0;
}

bool CVisRenderState::CloudsAllowed() const {
  // The sky dome alone: the editor's registry state, which would allow them
  // without it, is never entered (and the frame draws none without it).
  return (CVisDisplaySettings::Get()->GetRenderSettings().flags & kVisFlagSkyDome) != 0;
}

// The first call creates the clouds and hands them to the ops; later calls begin a new
// configuration on the same object. The pointer returned is owned here and ends with the next
// ReloadLightingConfiguration.
CVisClouds* CVisRenderState::MakeClouds() {
  if (m_clouds) m_clouds->BeginConfiguration();
  if (!m_clouds) {
    m_clouds = std::make_unique<CVisClouds>(m_atmosphere.get());
    const CGdMain* game = GameOf(m_main);
    const CGdWorld* world = game ? game->GetWorld() : nullptr;
    // The centre is the middle of the map on the ground plane: a world of 512 by 256 metres gives
    // 256, 0, 128.
    if (world) m_clouds->SetCentre(world->GetWorldSizeXMeter() / 2, 0.0f, world->GetWorldSizeYMeter() / 2);
    if (m_ops) m_ops->SetClouds(m_clouds.get());
  }
  return m_clouds.get();
}

CFastRandom* CVisRenderState::GetCloudRandom() { return &m_main.GetRandom(); }

void CVisRenderState::SaveCoverage(CBaseStreamOutput& out) const {
  if (CTrnMain* terrain = GetTerrainMain()) terrain->GetCoverageMap().Save(out);
  else CTrnCoverageMap().Save(out);
}

void CVisRenderState::LoadCoverage(CBaseStreamInput& in) {
  if (CTrnMain* terrain = GetTerrainMain()) {
    terrain->GetCoverageMap().Load(in);
    return;
  }
  CTrnCoverageMap skipped;
  skipped.Load(in);
}
