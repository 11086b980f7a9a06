#include "vis/view/VisTerrain.h"

#include <algorithm>

#include "base/DbgLogger.h"
#include "base/FsFileSystem.h"
#include "base/GeoRay.h"
#include "base/GeoVector3.h"
#include "dsp/DspBaseMain.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/drw/DrwLightSource.h"
#include "gd/world/GdWorld.h"
#include "geo/TrnHeightField.h"
#include "geo/TrnQuadTree.h"
#include "platform/MessageBox.h"
#include "trn/TrnData.h"
#include "trn/TrnDisplay.h"
#include "trn/TrnDisplayAdapter.h"
#include "trn/TrnMain.h"
#include "trn/TrnTextureSet.h"
#include "vis/scene/VisScene.h"
#include "vis/view/VisGrass.h"

namespace {

constexpr uint32_t kFormatArgb = 1;
constexpr uint64_t kLightListMask = uint64_t(1) << kDrwIndexLights;
constexpr size_t kMaxLightMapLights = 390;
constexpr float kStandInSkyColor[3] = {0.55f, 0.7f, 0.9f};

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::string VisFindTerrainTexture(const std::string& path, std::vector<std::string>* tried) {
  std::string folder, file;
  return CTrnTextureSet::FindWorldTexture("", path, folder, file, tried) ? folder + file : std::string();
}

void VisCollectTerrainLights(CVisScene& scene, const CGeoCamera& camera, std::vector<STrnPointLight>& out) {
  out.clear();
  std::vector<CDrwNode*> found;
  scene.GetTree().CollectVisible(camera, 1, 0, 0, kLightListMask, found);
  if (found.size() > kMaxLightMapLights) found.resize(kMaxLightMapLights);
  for (CDrwNode* node : found) {
    const auto* light = dynamic_cast<const CDrwLightSourcePoint*>(node);
    if (!light || light->GetKind() != kDrwLightPoint) continue;
    const SDspPointLight& record = light->GetLight();
    STrnPointLight entry;
    entry.centre = light->GetLightBox().GetCenter();
    entry.range = record.range;
    std::copy(record.color, record.color + 3, entry.color);
    entry.intensity = record.intensity;
    entry.exponent = light->GetTag();
    out.push_back(entry);
  }
}

CVisTerrain::CVisTerrain(CGdWorld* world, CVisScene* scene, bool grass) : m_world(world), m_scene(scene) {
  m_grass = grass ? 1 : 0;
  CConfig::Instance()->AddListener(this, "CVisTerrain::CVisTerrain (config)");
  if (!m_world) return;
  m_world->AddWorldListener(this, "CVisTerrain::CVisTerrain");
  // Drawn through the display main when there is one; headless the terrain
  // is still built, so picking, ground colours and coverage work alike.
  CDspBaseMain* display = GetDisplayDriver();
  m_terrain = std::make_unique<CTrnMain>(display ? TrnDisplayFactoryFor(*display) : TrnDisplayFactory(), display);
  CTrnTextureSet& textures = m_terrain->GetTextureSet();
  textures.SetAnisotropy(m_anisotropy);
  // The transition texture lives beside the base terrain textures.
  if (CDspBaseTextures* manager = CDspBaseTextures::Get()) manager->SetSearchPath("base/gfx/terrain/", 1);
  textures.SetTransitionTexture(0, kTransitionTexture);
  for (uint32_t slot = 0; slot < kSlots; ++slot) ResolveSlot(slot);
  // The world's grids: types are validated below 32 at load and never change
  // size, so the terrain may keep pointing into them.
  const CGdByteGrid& types = m_world->GetTypeGrid();
  m_terrain->Build(m_world->GetHeightField(), {types.GetData(), types.GetWidth(), types.GetHeight()});
  if (m_scene) m_scene->SetTerrain(m_terrain.get());
  m_terrain->SetDrawDistance(kFarDistance);
  m_nearSectorDistance = CConfig::Instance()->GetFloat("VisTerrain", "OptionNearSectorDistance2", 120.0f);
  m_terrain->SetNearSectorDistance(m_nearSectorDistance);
  m_terrain->DrawSettings().anisotropy = m_anisotropy;
  if (grass) SetGrassFlag(true);
}

void CVisTerrain::SetGrassFlag(bool on) {
  m_grass = on ? 1 : 0;
  // Grass only where it can be drawn: a world without a display gets none.
  if (on && !m_grassView && m_world && m_terrain && m_terrain->GetDisplay())
    m_grassView = std::make_unique<CVisGrass>(m_scene, *m_world, *m_terrain);
  if (m_grassView) m_grassView->SetEnabled(on);
}

CVisTerrain::~CVisTerrain() {
  if (CConfig::HasInstance()) CConfig::Instance()->RemoveListener(this);
  if (m_world) m_world->RemoveWorldListener(this);
  m_grassView.reset();
  if (m_scene && m_scene->GetTerrain() == m_terrain.get()) m_scene->SetTerrain(nullptr);
  // The display's lighting may still name the one-colour sky: the terrain
  // goes before it.
  m_terrain.reset();
}

CTrnDisplayAdapter* CVisTerrain::GetDisplayAdapter() const {
  return m_terrain ? dynamic_cast<CTrnDisplayAdapter*>(m_terrain->GetDisplay()) : nullptr;
}

void CVisTerrain::ResolveSlot(uint32_t slot) {
  const std::string& name = m_world->GetTerrainTexture(slot).Name;
  std::string found = VisFindTerrainTexture(name);
  if (found.empty()) {
    // The box once per slot (answered at once headless), and the slot shows
    // the one before it (slot 1 for slot 0). The world's own entry stays:
    // the visual side writes no simulation state.
    if (!m_reported[slot]) {
      m_reported[slot] = 1;
      CDbgLogger::Instance()->LogFormatted(kLogWarn, "VIS", "Texture not found: %s (slot %u)", name.c_str(), slot);
      plat::ShowMessageBox(name, "Texture not found", plat::EMessageBoxButtons::Ok, plat::EMessageBoxIcon::Warning);
    }
    const uint32_t other = slot == 0 ? 1 : slot - 1;
    found = other < slot ? m_slots[other] : VisFindTerrainTexture(m_world->GetTerrainTexture(other).Name);
  }
  m_slots[slot] = found;
  if (!m_terrain) return;
  // Textures the file names (a detail map, say) are looked up beside it.
  if (CDspBaseTextures* manager = CDspBaseTextures::Get(); manager && !found.empty())
    manager->SetSearchPath(FolderOf(found), 1);
  m_terrain->GetTextureSet().SetTexture(slot, found);
}

STrnRayHit CVisTerrain::IntersectRay(const CGeoRay& ray) const {
  if (!m_world) return {};
  return m_world->GetHeightField().IntersectRay(ray);
}

void CVisTerrain::ResetSectors() {
  if (m_terrain) m_terrain->ResetLodCache();
}

CDspTexture* CVisTerrain::StandInSky() {
  if (m_standInSky) return m_standInSky.get();
  CDspBaseMain* display = GetDisplayDriver();
  if (!display) return nullptr;
  m_standInSky = std::make_unique<CDspRendertargetCubeTexture>(4, 4, kFormatArgb, false);
  for (uint32_t face = 0; face < 6; ++face) {
    CDspView* faceView = display->CreateView("Terrain stand-in sky", m_standInSky.get(), face);
    if (!faceView) continue;
    if (faceView->BeginScene(kDspPassColor)) {
      display->ClearColor(kStandInSkyColor, 1.0f);
      faceView->EndScene();
    }
    faceView->Release();
  }
  return m_standInSky.get();
}

void CVisTerrain::DrawFrame(CDspView& view) {
  if (!m_terrain || !m_terrain->GetDisplay()) return;
  // Until the frame's lighting brings a sky, a fixed afternoon sun over a
  // one-colour sky, and the sun shadow computed once for it.
  if (CTrnDisplayAdapter* adapter = GetDisplayAdapter(); adapter && !adapter->GetFrameLighting().sky) {
    STrnFrameLighting lighting;
    lighting.lightDirection = VectorNormalize(CGeoVector3(0.4f, 0.8f, 0.3f));
    const float direct[3] = {0.9f, 0.85f, 0.75f}, ambient[3] = {0.25f, 0.3f, 0.4f};
    std::copy(direct, direct + 3, lighting.direct);
    std::copy(ambient, ambient + 3, lighting.ambient);
    lighting.sky = StandInSky();
    adapter->SetFrameLighting(lighting);
    m_terrain->ResetSunShadow(lighting.lightDirection);
  }
  m_terrain->CollectVisibleSectors(view.GetCamera());
  if (CTrnDisplayAdapter* adapter = GetDisplayAdapter(); adapter && m_scene) {
    std::vector<STrnPointLight> lights;
    VisCollectTerrainLights(*m_scene, view.GetCamera(), lights);
    adapter->SetPointLights(std::move(lights), adapter->GetLightEnvironment(), &m_terrain->GetCoverageMap());
  }
  m_terrain->DrawLightMap(m_scene ? m_scene->GetSceneContext() : nullptr, nullptr);
  if (!view.BeginScene(kDspPassColor)) return;
  m_terrain->DrawColorPass(view, nullptr);
  view.EndScene();
}

void CVisTerrain::OnTextureChanged(CGdWorld* /*world*/, uint32_t index) {
  if (!m_world || index >= kSlots) return;
  ResolveSlot(index);
  // The far patches baked the old texture's colours.
  if (m_terrain) m_terrain->ResetLodCache();
}

void CVisTerrain::OnRegionChanged(CGdWorld* /*world*/, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                  uint32_t typesChanged) {
  if (!m_terrain) return;
  // Types unchanged means the heights changed.
  if (typesChanged == 0)
    m_terrain->OnHeightsChanged({x0, y0, x1, y1});
  else
    m_terrain->OnTexturesChanged({x0 - 1, y0 - 1, x1 + 1, y1 + 1});
  // Every layer, wherever its grass grows: blades stand on the ground and
  // take its colour.
  if (m_grassView) m_grassView->RefreshAll();
}

void CVisTerrain::OnConfigChanged(const std::string& section, const std::string& key, const SConfigValue& value) {
  if (section != "VisTerrain" || key != "OptionNearSectorDistance2") return;
  m_nearSectorDistance = value.floatValue;
  if (m_terrain) m_terrain->SetNearSectorDistance(m_nearSectorDistance);
}

void CVisTerrain::SetDisplayMode(uint32_t mode) {
  m_displayMode = mode;
  if (m_terrain) m_terrain->DrawSettings().passMode = mode;
}

void CVisTerrain::SetAnisotropy(uint32_t value) {
  m_anisotropy = value;
  if (!m_terrain) return;
  m_terrain->DrawSettings().anisotropy = value;
  m_terrain->GetTextureSet().SetAnisotropy(value);
  m_terrain->GetTextureSet().ApplySamplerSettings();
}

void CVisTerrain::SetTransition(bool on) {
  m_transition = on ? 1 : 0;
  if (m_terrain) m_terrain->DrawSettings().showTransitions = m_transition;
}
