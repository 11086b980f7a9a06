#include "vis/view/VisTerrain.h"

#include "base/DbgLogger.h"
#include "base/FsFileSystem.h"
#include "base/GeoRay.h"
#include "gd/world/GdWorld.h"
#include "platform/MessageBox.h"
#include "trn/geo/TrnHeightField.h"

namespace {

VisTerrainMainFactory g_factory = nullptr;

constexpr const char* kRoots[] = {"base", "addon1", "addon2", "mod"};
constexpr const char* kExtensions[] = {".tga", ".dds", ".jpg"};

}  // namespace

void VisSetTerrainMainFactory(VisTerrainMainFactory factory) { g_factory = factory; }

std::string VisFindTerrainTexture(const std::string& path, std::vector<std::string>* tried) {
  const CFsFileSystem* fs = CFsFileSystem::Instance();
  auto test = [&](const std::string& candidate) {
    if (tried) tried->push_back(candidate);
    return fs->FileExists(candidate);
  };
  // A path naming its "gfx" folder is tried as written; the roots would add
  // nothing to it.
  if (path.find("gfx") != std::string::npos) {
    for (const char* ext : kExtensions)
      if (test(path + ext)) return path + ext;
    return {};
  }
  for (const char* root : kRoots) {
    for (const char* ext : kExtensions) {
      const std::string candidate = std::string(root) + "/gfx/terrain/" + path + ext;
      if (test(candidate)) return candidate;
    }
  }
  return {};
}

CVisTerrain::CVisTerrain(CGdWorld* world, CVisScene* scene, bool grass) : m_world(world), m_scene(scene) {
  m_grass = grass ? 1 : 0;
  CConfig::Instance()->AddListener(this, "CVisTerrain::CVisTerrain (config)");
  if (!m_world) return;
  m_world->AddWorldListener(this, "CVisTerrain::CVisTerrain");
  if (g_factory) m_main = g_factory(m_world, m_scene);
  for (uint32_t slot = 0; slot < kSlots; ++slot) ResolveSlot(slot);
  if (m_main) m_main->SetFarDistance(800.0f);
  m_nearSectorDistance = CConfig::Instance()->GetFloat("VisTerrain", "OptionNearSectorDistance2", 120.0f);
  if (m_main) m_main->SetNearSectorDistance(m_nearSectorDistance);
}

CVisTerrain::~CVisTerrain() {
  if (CConfig::HasInstance()) CConfig::Instance()->RemoveListener(this);
  if (m_world) m_world->RemoveWorldListener(this);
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
  if (m_main) m_main->LoadTexture(slot, found);
}

STrnRayHit CVisTerrain::IntersectRay(const CGeoRay& ray) const {
  if (!m_world) return {};
  return m_world->GetHeightField().IntersectRay(ray);
}

void CVisTerrain::ResetSectors() {
  if (m_main) m_main->ResetSectors();
}

void CVisTerrain::OnTextureChanged(CGdWorld* /*world*/, uint32_t index) {
  if (m_world && index < kSlots) ResolveSlot(index);
}

void CVisTerrain::OnRegionChanged(CGdWorld* /*world*/, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                  uint32_t typesChanged) {
  if (!m_main) return;
  // Types unchanged means the heights changed.
  if (typesChanged == 0)
    m_main->RebuildRegion(x0, y0, x1, y1);
  else
    m_main->RefreshRegion(x0 - 1, y0 - 1, x1 + 1, y1 + 1);
}

void CVisTerrain::OnConfigChanged(const std::string& section, const std::string& key, const SConfigValue& value) {
  if (section != "VisTerrain" || key != "OptionNearSectorDistance2") return;
  m_nearSectorDistance = value.floatValue;
  if (m_main) m_main->SetNearSectorDistance(m_nearSectorDistance);
}

void CVisTerrain::SetDisplayMode(uint32_t mode) {
  m_displayMode = mode;
  if (m_main) m_main->SetDisplayMode(mode);
}

void CVisTerrain::SetAnisotropy(uint32_t value) {
  m_anisotropy = value;
  if (m_main) m_main->SetAnisotropy(value);
}
