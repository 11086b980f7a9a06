/*
 * Turns the local player's units, buildings and revealed areas into viewers in grid units and has
 * the coverage map work them off in a task. Update finishes the running task, stores the player
 * and starts the next one; OnStart then refills the viewer list if the grid's last cycle is
 * complete, and Execute spends a fixed budget on the grid. One cycle can therefore span several
 * updates. Revealed areas live in a map by key and can be written to and read from a stream.
 */
#include "vis/render/VisFOW.h"

#include "base/BaseStream.h"
#include "base/GeoVector3.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectCollision.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdTeamManager.h"
#include "gd/world/GdSpatialQuery.h"
#include "trn/TrnCoverageMap.h"
#include "vis/base/VisDisplaySettings.h"
#include "vis/base/VisRoomScene.h"
#include "vis/base/VisWorld.h"
#include "vis/base/VisTime.h"

namespace {

constexpr uint32_t kModeSinglePlayer = 1;
constexpr uint32_t kModePvP = 3;
constexpr uint32_t kTaskHero = 2;
constexpr uint32_t kTaskAvatar = 3;

float EyeHeight(const CGdEntity& e) {
  const auto* collision = static_cast<const CGdAspectCollisionBase*>(e.GetAspect(kGdAspectTypeCollision));
  // An entity without a collision aspect still gets a height of 1.
  return (collision ? collision->GetEyeHeight().y : 0.0f) + 1.0f;
}

// Radius and height of an entity as a vision source, or false when it is none.
bool SourceOf(const CGdEntityPositioned& e, bool ownOrAllied, float& radius, float& height, bool& avatar) {
  avatar = false;
  if (e.GetCategory() == kGdCategoryFigure) {
    const auto& f = static_cast<const CGdFigure&>(e);
    height = EyeHeight(f);
    // The tests run from strongest to weakest sight: a living own or allied avatar sees 60, other
    // living figures of that side 16.
    if (ownOrAllied && f.IsAlive()) {
      avatar = f.GetTask() == kTaskAvatar;
      radius = avatar ? 60.0f : 16.0f;
      return true;
    }
    // Only figures that are not alive get here from the own or allied side: a fallen hero or
    // avatar keeps a small circle of 3.
    if (ownOrAllied && (f.GetTask() == kTaskHero || f.GetTask() == kTaskAvatar)) {
      radius = 3.0f;
      return true;
    }
    // No test of the side here: a dead figure with loot is a source whoever owned it.
    if ((f.GetFlags() & CGdFigure::kFlagDead) && f.HasAspect(kGdAspectTypeLoot)) {
      radius = 3.0f;
      return true;
    }
    return false;
  }
  if (e.GetCategory() == kGdCategoryBuilding && ownOrAllied) {
    // A building under construction sees 2, a finished one 20.
    radius = static_cast<const CGdBuilding&>(e).IsComplete() ? 20.0f : 2.0f;
    height = 15.0f;
    return true;
  }
  return false;
}

}  // namespace

CVisFOW::CVisFOW(CGdMain* game, CTrnCoverageMap& grid, float scaleX, float scaleZ, const IDrwRenderScene* scene)
    : m_game(game), m_scene(scene), m_grid(grid), m_scale{scaleX, scaleZ} {
  if (GameMode() == kModePvP) m_grid.ExploreAll();
}

float CVisFOW::VisualNow() const {
  const CVisTime* clock = VisTimeOf(m_scene);
  return clock ? clock->GetTime() : 0.0f;
}

CVisFOW::~CVisFOW() {
  // The task works on this object's members, so it must end before they are destroyed.
  if (m_started) Finish();
}

uint32_t CVisFOW::GameMode() const { return m_game ? m_game->GetGameSettings().GetGameMode() : 0; }

void CVisFOW::Update(CGdEntity* player) {
  // Done even while hidden, so a task started before hiding is still waited for, and the player
  // pointer never changes under a running task.
  if (m_started) Finish();
  m_started = false;
  m_player = player;
  if (!m_shown) return;
  Start();
  m_started = true;
}

void CVisFOW::UpdateNow(CGdEntity* player) {
  if (m_started) Finish();
  m_started = false;
  m_player = player;
  // Called directly, without the scheduler: the work is over on return and m_started stays false,
  // so the next update has nothing to wait for.
  OnStart();
  m_grid.ProcessAll(VisualNow());
}

void CVisFOW::SetShown(bool on, bool remember) {
  // Without remember, m_shown keeps its value, so a temporary hide can be undone: after
  // SetShown(false, false), a SetShown(true, false) sets the display bit again because m_shown is
  // still 1.
  if (remember) m_shown = on ? 1 : 0;
  else if (!m_shown) return;
  IVisDisplaySettings* display = CVisDisplaySettings::Get();
  SVisRenderSettings s = display->GetRenderSettings();
  s.flags = on ? (s.flags | kVisFlagFOWDisplay) : (s.flags & ~kVisFlagFOWDisplay);
  display->ApplyRenderSettings(s);
}

void CVisFOW::AddReveal(uint32_t key, const CGeoVector3& world, float radius, float height) {
  // Only the position is scaled; radius and height are stored as given. A repeated key adds
  // another area to its list, and RemoveReveal drops them all together.
  m_reveals[key].push_back({world.x * m_scale[0], world.z * m_scale[1], radius, height, 1});
}

void CVisFOW::RemoveReveal(uint32_t key) { m_reveals.erase(key); }

void CVisFOW::CollectSources(std::vector<STrnViewer>& out) const {
  out.clear();
  bool flag = GameMode() == kModeSinglePlayer;
  for (const auto& [key, records] : m_reveals)
    for (const SSource& r : records) out.push_back({r.x, r.z, r.radius, r.height, flag});
  if (!m_game) return;
  const uint32_t localOwner = m_player ? m_player->GetId() : 0;
  const uint8_t localTeam = m_player ? m_player->GetTeam() : 255;
  const CGdTeamManager& teams = *m_game->GetIdAdministration().GetTeamManager();
  CGdSpatialQuery query;
  query.QueryAll({(1u << kGdCategoryFigure) | (1u << kGdCategoryBuilding), 0});
  while (CGdEntityPositioned* e = query.Next()) {
    const bool own = m_player && e->GetOwner() == localOwner;
    // Allies count only while their team has common sight; own entities are kept out, as they
    // already qualify.
    const bool allied = m_player && !own && e->GetTeam() == localTeam && teams.GetCommonSight(localTeam) != 0;
    float radius = 0.0f, height = 0.0f;
    bool avatar = false;
    if (!SourceOf(*e, own || allied, radius, height, avatar)) continue;
    if (avatar) flag = true;
    const CGeoVector3& p = e->GetPosition();
    out.push_back({p.x * m_scale[0], p.z * m_scale[1], radius, height, flag});
  }
}

void CVisFOW::OnStart() {
  // Every pass hands the worker the clock of this frame: a running cycle's
  // fade moves on with it (held at its upload time, it never ended).
  m_now = VisualNow();
  // CollectSources clears and refills the grid's own viewer list, which must not happen while a
  // cycle still works on it.
  if (m_grid.GetState() != CTrnCoverageMap::kCycleComplete) return;
  CollectSources(m_grid.GetViewers());
  m_grid.Upload(m_now, m_interval);
}

// Uses the time stored by OnStart, so the worker does not read the scene's clock itself. What the
// budget leaves over waits for the next pass.
void CVisFOW::Execute() { m_grid.Process(kCycleBudget, m_now); }

// Layout: version byte, u32 key count, then for each key the key, a u32 record count and four
// floats per record. One key with two records takes 1 + 4 + 4 + 4 + 32 = 45 bytes. The flag is not
// written; reading sets it to 1.
void CVisFOW::WriteRevealBlock(CBaseStreamOutput& out, const RevealMap& reveals) {
  StreamWrite<uint8_t>(out, kRevealVersion);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(reveals.size()));
  for (const auto& [key, records] : reveals) {
    StreamWrite<uint32_t>(out, key);
    StreamWrite<uint32_t>(out, static_cast<uint32_t>(records.size()));
    for (const SSource& r : records) StreamWriteRun(out, r.x, r.z, r.radius, r.height);
  }
}

void CVisFOW::LoadReveals(CBaseStreamInput& in, uint8_t stateVersion) {
  // Read into a map of its own first, so an exception partway leaves m_reveals untouched.
  RevealMap loaded;
  ReadRevealBlock(in, stateVersion, loaded);
  for (auto& [key, records] : loaded) {
    std::vector<SSource>& into = m_reveals[key];
    // Appends to areas already under the key, so loading the same block twice doubles them.
    into.insert(into.end(), records.begin(), records.end());
  }
}

void CVisFOW::ReadRevealBlock(CBaseStreamInput& in, uint8_t stateVersion, RevealMap& loaded) {
  constexpr uint32_t kRecordBytes = 16;
  loaded.clear();
  auto readRecord = [&in]() {
    SSource r;
    r.x = StreamRead<float>(in);
    r.z = StreamRead<float>(in);
    r.radius = StreamRead<float>(in);
    r.height = StreamRead<float>(in);
    r.flag = 1;
    return r;
  };
  // This oldest form has no block version and no keys: a count byte of 3 yields keys 0, 1 and 2
  // with one record each.
  if (stateVersion == 0) {
    const uint8_t count = StreamRead<uint8_t>(in);
    for (uint32_t i = 0; i < count; ++i) loaded[i].push_back(readRecord());
  } else {
    const uint8_t version = StreamRead<uint8_t>(in);
    if (version > kRevealVersion)
      throw CBaseStreamException(0, "CVisFOW::LoadReveals: unknown block version " + std::to_string(version));
    // Versions 0 and 1 stored the key count in a byte; 2 in a u32, bounded
    // by the smallest key entry.
    const uint32_t keys = version == 2 ? StreamReadCount(in, 8) : StreamRead<uint8_t>(in);
    for (uint32_t k = 0; k < keys; ++k) {
      const uint32_t key = StreamRead<uint32_t>(in);
      // A key that occurs twice in the block gathers its records in one list, hence the current
      // size in the reserve below.
      std::vector<SSource>& records = loaded[key];
      if (version == 0) {
        records.push_back(readRecord());
        continue;
      }
      // The count is checked against the record size before the reserve, so a corrupt number
      // cannot ask for a huge allocation.
      const uint32_t count = StreamReadCount(in, kRecordBytes);
      records.reserve(records.size() + count);
      for (uint32_t i = 0; i < count; ++i) records.push_back(readRecord());
    }
  }
}
