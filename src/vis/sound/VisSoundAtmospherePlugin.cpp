/*
 * Reads ambience set files and, on each update, turns the focus point and the hour into a running
 * stereo bed and occasional positioned sounds. Update asks ChooseSetFile for a file name and hands
 * it to GetAtmosphereSet, which reads and caches the file and draws a variant; the results then
 * feed the one-shot and the bed. Random draws come from the owner's generator. SetPoints has to
 * supply the focus beforehand, as zones and sound positions are both measured from it.
 */
#include "vis/sound/VisSoundAtmospherePlugin.h"

#include <cmath>

#include "base/FsFileSystem.h"
#include "base/XmlFile.h"
#include "base/XmlHandle.h"
#include "gd/GdMain.h"
#include "gd/world/GdEntityZone.h"
#include "gd/world/GdSpatialQuery.h"
#include "gd/world/GdWorld.h"
#include "snd/SndSfxManager.h"
#include "snd/SndVolumeControl.h"
#include "vis/base/VisTime.h"
#include "vis/sound/VisSound.h"
#include "vis/sound/VisSoundLocationPlugin.h"
#include "vis/sound/VisSoundWeighted.h"

namespace {

bool ReadAtmosphereSet(const std::string& path, SVisAtmosphereSet& set) {
  if (!CFsFileSystem::Instance()->FileExists(path)) return false;
  CXmlFile file(path);
  if (!file.IsLoaded()) return false;
  CXmlHandle root(file);
  if (!root.GetNode()) return false;
  float volume = 1.0f;
  root.GetAttribute("volume", volume);
  root.GetAttribute("stereoVolume", set.stereoVolume);
  root.GetAttribute("stereo", set.stereoFile);
  CXmlHandle variant(root);
  if (!variant.ToFirstChild()) return true;
  do {
    if (variant.IsComment() || variant.GetName() != "variant") continue;
    SVisAtmosphereVariant entry;
    variant.GetAttribute("volume", entry.volume);
    // The root's volume scales each variant but not the stereo bed: a root volume of 0.5 and a
    // variant volume of 0.8 store 0.4.
    entry.volume *= volume;
    variant.GetAttribute("falloffMin", entry.falloffMin);
    variant.GetAttribute("falloffMax", entry.falloffMax);
    int32_t weight = 0;
    variant.GetAttribute("weight", weight);
    entry.weight = static_cast<uint32_t>(weight);
    variant.GetText(entry.file);
    set.variants.push_back(std::move(entry));
  } while (variant.ToNext());
  return true;
}

}  // namespace

CVisSoundAtmospherePlugin::CVisSoundAtmospherePlugin(CSndMain& sound, CVisSound& owner) : m_sound(sound), m_owner(owner) {
  if (CConfig* config = CConfig::Instance())
    config->AddListener(this, "CVisSoundAtmospherePlugin::CVisSoundAtmospherePlugin");
}

// The bed is stopped through m_sound, so the sound system must outlive the plug-in; the
// configuration may already be gone, hence the HasInstance test.
CVisSoundAtmospherePlugin::~CVisSoundAtmospherePlugin() {
  if (m_stereoHandle) m_sound.GetSfxManager().StopSound(m_stereoHandle, kBedFadeMs);
  if (CConfig::HasInstance()) CConfig::Instance()->RemoveListener(this);
}

// Takes set.name as input and fills in only the stereo file and volume; the variants stay in the
// cache. The stereo fields are written before the draw, so a set without variants returns false
// yet still supplies a bed.
bool CVisSoundAtmospherePlugin::GetAtmosphereSet(SVisAtmosphereSet& set, SVisAtmosphereVariant& variant) {
  if (set.name.empty()) return false;
  auto it = m_cache.find(set.name);
  if (it == m_cache.end()) {
    SVisAtmosphereSet read;
    read.name = set.name;
    try {
      // A missing file is cached empty: it is not looked for every frame.
      ReadAtmosphereSet(set.name, read);
    } catch (const std::exception&) {
      return false;
    }
    it = m_cache.emplace(set.name, std::move(read)).first;
  }
  set.stereoFile = it->second.stereoFile;
  set.stereoVolume = it->second.stereoVolume;
  TVisWeightedFiles weights;
  for (const SVisAtmosphereVariant& v : it->second.variants) weights.push_back({v.weight, v.file});
  const SVisWeightedFile* picked = VisPickWeightedFile(weights, m_owner.GetRandom());
  if (!picked) return false;
  // picked points into the local weights list, which is built in the order of the variants, so its
  // offset is also the index of the full variant.
  variant = it->second.variants[static_cast<size_t>(picked - weights.data())];
  return true;
}

std::string CVisSoundAtmospherePlugin::ChooseSetFile(float hour, const CGdEntityAtmoZone** found, uint32_t* hits) {
  struct SCandidate {
    std::string file;
    uint32_t weight;
  };
  std::vector<SCandidate> candidates;
  const CGdEntityAtmoZone* nearest = nullptr;
  float nearestDistance = 0.0f;
  CGdSpatialQuery query;
  query.QueryAll(SGdCategoryMask::Of(kGdCategoryAtmoZone));
  while (CGdEntityPositioned* entity = query.Next()) {
    if (entity->GetCategory() != kGdCategoryAtmoZone) continue;
    const auto* zone = static_cast<const CGdEntityAtmoZone*>(entity);
    if (!SoundZoneContains(*zone, m_focus.x, m_focus.z, 0.0f)) continue;
    const CGeoVector3& at = zone->GetWorldPosition();
    const float d = std::sqrt((at.x - m_focus.x) * (at.x - m_focus.x) + (at.z - m_focus.z) * (at.z - m_focus.z));
    if (!nearest || d < nearestDistance) {
      nearest = zone;
      nearestDistance = d;
    }
    const bool inWindow = zone->GetHourStart() <= hour && hour <= zone->GetHourEnd();
    candidates.push_back({inWindow ? zone->GetAtmoType() : zone->GetAtmoTypeAlternative(), static_cast<uint32_t>(d)});
  }
  // The nearest zone is reported even when the file drawn below belongs to another hit zone; it is
  // null when no zone contains the focus.
  if (found) *found = nearest;
  if (hits) *hits = static_cast<uint32_t>(candidates.size());
  if (candidates.size() == 1) return candidates[0].file;
  if (candidates.size() > 1) {
    uint64_t sum = 0;
    for (const SCandidate& c : candidates) sum += c.weight;
    // All within a metre of their centres: the first.
    if (sum == 0) return candidates[0].file;
    // Distances 10.7 and 30.2 give weights 10 and 30 and r from 0 to 39: 0 to 10 takes the first
    // zone, 11 to 39 the second. The subtraction cannot wrap, because it is reached only when the
    // weight is below r.
    uint64_t r = m_owner.GetRandom().NextRaw() % sum;
    for (const SCandidate& c : candidates) {
      if (c.weight >= r) return c.file;
      r -= c.weight;
    }
    return candidates.back().file;
  }
  const CGdMain* game = m_owner.GetGdMain();
  const CGdWorld* world = game ? game->GetWorld() : nullptr;
  if (!world) return {};
  const auto& sets = world->GetAtmosphereNames();
  return hour >= 7.0f && hour <= 21.0f ? sets[0] : sets[2];
}

void CVisSoundAtmospherePlugin::Update() {
  if (!m_enabled || !m_owner.GetGdMain()) return;
  const CVisTime* clock = m_owner.GetClock();
  // The day time is a fraction of the day: 0.75 gives hour 18, and without a clock it is noon.
  const float hour = (clock ? clock->GetDayTime() : 0.5f) * 24.0f;
  const CGdEntityAtmoZone* found = nullptr;
  uint32_t hits = 0;
  SVisAtmosphereSet set;
  set.name = ChooseSetFile(hour, &found, &hits);
  SVisAtmosphereVariant variant;
  const bool drawn = GetAtmosphereSet(set, variant);
  CSndSfxManager& sfx = m_sound.GetSfxManager();
  // Requiring at least 1 keeps the modulo below from dividing by zero, as a smaller falloffMax
  // truncates to 0. With 80 the distance is 0 to 79.
  if (m_owner.GetRandom().NextInt(0, 99) == 0 && !set.name.empty() && drawn && variant.falloffMax >= 1.0f) {
    const float dist = static_cast<float>(m_owner.GetRandom().NextRaw() % static_cast<uint32_t>(variant.falloffMax));
    const float angle = static_cast<float>(m_owner.GetRandom().NextInt(0, 359)) * 0.017453292f;
    const float dx = std::cos(angle) * dist, dz = std::sin(angle) * dist;
    // The ground under the one-shot itself (the focus's offset point).
    const CGdMain* game = m_owner.GetGdMain();
    const CGdWorld* world = game ? game->GetWorld() : nullptr;
    const float y = world ? world->GetHeightAt(m_focus.x + dx, m_focus.z + dz) : m_focus.y;
    sfx.PlaySound3D(SndPackTag("atmo"), variant.file, m_focus.x + dx, y, m_focus.z + dz, variant.falloffMax,
                    variant.falloffMin, 1, variant.volume, 1.0f, 2);
  }
  // With overlapping zones the drawn file can change between updates; while the nearest zone is
  // the one that started the bed, the bed is left alone. An empty stereo name also leaves the
  // running bed playing.
  if (!set.stereoFile.empty() && set.stereoFile != m_stereoFile && (!m_zone || m_zone != found)) {
    if (m_stereoHandle) sfx.StopSound(m_stereoHandle, kBedFadeMs);
    m_stereoHandle = sfx.PlayAmbience(SndPackTag("atmo"), set.stereoFile, 0, set.stereoVolume);
    m_stereoFile = set.stereoFile;
    m_zone = found;
  }
  m_status = "atmoZones hit: " + std::to_string(hits);
}
