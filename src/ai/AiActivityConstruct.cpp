/*
 * Places one building for a clan and then keeps a group working at it until it is complete. Update
 * drives both phases: while no building is placed it calls the subclass's PlaceBuilding, whose
 * result decides between failing and trying again, and afterwards it sends the group to the site.
 * The normal form walks a spiral of grid cells around the clan's home, the defense form picks a
 * free defense zone; both end in Place, which sets m_building and so switches the phase. The
 * spiral and the last site found are saved and enter the checksum, because later searches continue
 * from them.
 */
#include "ai/AiActivityConstruct.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "ai/AiActivityRepair.h"
#include "ai/AiBlackboard.h"
#include "ai/AiClan.h"
#include "ai/AiGridMap.h"
#include "ai/AiGroup.h"
#include "ai/AiInfluenceMap.h"
#include "ai/AiMain.h"
#include "ai/AiPersonality.h"
#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "base/DbgProfiler.h"
#include "base/GeoVector3.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdBuildingSiteSearch.h"
#include "gd/entity/GdEntityArea.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdTerrain.h"
#include "gd/world/GdPathGrid.h"
#include "gd/world/GdWorld.h"
#include "res/ResFactionTables.h"

namespace {
// The exact zero vector is how a site search reports that it found nothing.
bool IsZeroSite(const CGeoVector3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// Fills m_lastBuild while no site is remembered, so an empty memory differs from any real position
// on the map.
constexpr float kNoSite = std::numeric_limits<float>::max();
constexpr uint32_t kGameRunning = 7;

}  // namespace

CAiActivityConstructBuilding::CAiActivityConstructBuilding(const SGdEntityRef& clan, uint32_t planId, uint32_t goHome)
    : CAiActivity(clan), m_lastBuild{kNoSite, kNoSite, kNoSite}, m_planId(planId), m_goHome(goHome) {}

CAiActivityConstructBuilding::CAiActivityConstructBuilding(CBaseStreamInput& in)
    : CAiActivity(in), m_lastBuild{kNoSite, kNoSite, kNoSite} {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version < 1 || version > kBlockVersion) {
    throw std::runtime_error("CAiActivityConstructBuilding::CAiActivityConstructBuilding: wrong file version! (Version: " +
                             std::to_string(version) + ")");
  }
  m_planId = StreamRead<uint32_t>(in);
  m_goHome = StreamRead<uint32_t>(in);
  m_building.Read(in);
  // A version 1 block ends after the building reference; its m_lastBuild keeps the kNoSite values
  // set above.
  if (version >= 2) {
    for (float& v : m_lastBuild) v = StreamRead<float>(in);
  }
}

// An activity that ends without a building overwrites its plan's entry on the clan's blackboard;
// one that has placed its building leaves the entry alone. The state test keeps this from touching
// clans when the game is not running.
CAiActivityConstructBuilding::~CAiActivityConstructBuilding() {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  if (IsPlaced() || !registry || registry->GetState() != kGameRunning) return;
  CAiClan* clan = AiGetClan(GetClan());
  CAiBlackboard* blackboard = clan ? clan->GetBlackboard() : nullptr;
  if (blackboard) blackboard->GetOrderedBuildings()[m_planId] = 0xFFFFFFFF;
}

// Writes the current version whatever version was loaded, so a version 1 record gains the
// remembered site when saved again.
void CAiActivityConstructBuilding::Save(CBaseStreamOutput& out) const {
  CAiActivity::Save(out);
  StreamWrite<uint8_t>(out, kBlockVersion);
  StreamWrite<uint32_t>(out, m_planId);
  StreamWrite<uint32_t>(out, m_goHome);
  m_building.Write(out);
  for (const float v : m_lastBuild) StreamWrite<float>(out, v);
}

void CAiActivityConstructBuilding::WriteCrc(CBaseStreamOutput& out) const {
  CAiActivity::WriteCrc(out);
  StreamWrite<uint32_t>(out, m_planId);
  StreamWrite<uint32_t>(out, m_goHome);
  m_building.Write(out);
  for (const float v : m_lastBuild) StreamWrite<float>(out, v);
}

void CAiActivityConstructBuilding::DumpBase(CBaseStreamTextOutput& out) const {
  CBaseChecksum32 crc;
  // The qualified call bypasses the virtual one, so this checksum covers the base fields alone
  // even when a subclass is being dumped.
  CAiActivityConstructBuilding::WriteCrc(crc);
  out.Write("# CAiActivityConstructBuilding #\n");
  out.Write("Crc: " + std::to_string(crc.GetValue()) + "\n");
  CAiActivity::DumpDesync(out);
  out.Write("# CAiActivityConstructBuilding #\n");
  out.Write("PlanID: " + std::to_string(m_planId) + "\n");
  out.Write("GoHome: " + std::to_string(m_goHome) + "\n");
  out.Write("LastBuild: x " + GdFormatFloat(m_lastBuild[0]) + ", y " + GdFormatFloat(m_lastBuild[1]) + ", z " +
            GdFormatFloat(m_lastBuild[2]) + "\n");
  out.Write("# \\CAiActivityConstructBuilding #\n");
}

void CAiActivityConstructBuilding::DumpDesync(CBaseStreamTextOutput& out) const { DumpBase(out); }

int CAiActivityConstructBuilding::Update(uint32_t sector, const SGdEntityRef& group) {
  CDbgProfileScope sample(kDbgProfAiConstructDecideGroup);
  if (!AiGetGroup(group)) return kFinished;
  if (!IsPlaced()) {
    // The limit applies only until the building stands. An activity started at step 1000 fails
    // from step 6001 in mode 3 and from step 4001 in the others.
    const uint32_t limit = AiGameMode() == 3 ? 5000 : 3000;
    if (AiCurrentStep() - GetStarttime() > limit) return kFailed;
    const int placed = PlaceBuilding(sector);
    if (placed >= 2) return kFailed;
    // A result below 2 without a building means another try at the next Update; with one, the
    // group gets its work order in this same call.
    if (!IsPlaced()) return kRunning;
  }
  const CGdIdAdministration* registry = GetGdIdAdministration();
  const auto* building =
      registry && registry->IsRefValid(m_building) ? dynamic_cast<const CGdBuilding*>(registry->GetEntity(m_building.id))
                                                   : nullptr;
  // A building that no longer exists ends the activity as finished, not failed, just like a
  // completed one.
  if (!building || (building->GetBuildingFlags() & CGdBuilding::kFlagComplete) != 0) return kFinished;
  // Sent again on each Update until the building is complete.
  AiSendGroupToWorkAt(GetClan(), group, m_building.id);
  return kRunning;
}

// On refusal m_building stays as it was, so IsPlaced remains false and the caller can try again.
// The plan id is passed on as 16 bits and must therefore not exceed 65535.
bool CAiActivityConstructBuilding::Place(float x, float y, float z, float yaw) {
  CDbgProfileScope sample(kDbgProfAiPlaceBuilding);
  const CAiClan* clan = AiGetClan(GetClan());
  if (!clan) return false;
  CGdBuilding* building = CGdBuilding::PlaceBuilding(clan->GetId(), CGeoVector3(x, y, z), yaw,
                                                     static_cast<uint16_t>(m_planId), false, clan->GetTeam(), false,
                                                     true);
  if (!building) return false;
  m_building = building->GetRef();
  return true;
}

CAiActivityConstructBuildingNormal::CAiActivityConstructBuildingNormal(const SGdEntityRef& clan, uint32_t planId,
                                                                       uint32_t goHome)
    : CAiActivityConstructBuilding(clan, planId, goHome) {
  m_type = kAiActivityConstructBuildingNormal;
}

CAiActivityConstructBuildingNormal::CAiActivityConstructBuildingNormal(CBaseStreamInput& in)
    : CAiActivityConstructBuilding(in) {
  // The subclass has its own version byte behind the base block, independent of kBlockVersion.
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 1) {
    throw std::runtime_error(
        "CAiActivityConstructBuildingNormal::CAiActivityConstructBuildingNormal: wrong file version! (Version: " +
        std::to_string(version) + ")");
  }
  // With the spiral restored, a loaded game goes on at the next cell instead of starting again at
  // the home.
  m_spiral.round = StreamRead<int32_t>(in);
  m_spiral.x = StreamRead<int32_t>(in);
  m_spiral.y = StreamRead<int32_t>(in);
  m_spiral.counter = StreamRead<int32_t>(in);
}

void CAiActivityConstructBuildingNormal::Save(CBaseStreamOutput& out) const {
  CAiActivityConstructBuilding::Save(out);
  StreamWrite<uint8_t>(out, 1);
  WriteSpiral(out);
}

void CAiActivityConstructBuildingNormal::WriteCrc(CBaseStreamOutput& out) const {
  CAiActivityConstructBuilding::WriteCrc(out);
  WriteSpiral(out);
}

// Shared by Save and WriteCrc; the order must match the reads in the stream constructor.
void CAiActivityConstructBuildingNormal::WriteSpiral(CBaseStreamOutput& out) const {
  StreamWrite<int32_t>(out, m_spiral.round);
  StreamWrite<int32_t>(out, m_spiral.x);
  StreamWrite<int32_t>(out, m_spiral.y);
  StreamWrite<int32_t>(out, m_spiral.counter);
}

void CAiActivityConstructBuildingNormal::DumpDesync(CBaseStreamTextOutput& out) const {
  CBaseChecksum32 crc;
  // Covers base and spiral together, while DumpBase adds a checksum of the base alone; comparing
  // both shows which part differs.
  WriteCrc(crc);
  out.Write("# CAiActivityConstructBuildingNormal #\n");
  out.Write("Crc: " + std::to_string(crc.GetValue()) + "\n");
  DumpBase(out);
  out.Write("# CAiActivityConstructBuildingNormal #\n");
  out.Write("Round: " + std::to_string(m_spiral.round) + "\n");
  out.Write("x: " + std::to_string(m_spiral.x) + "\n");
  out.Write("y: " + std::to_string(m_spiral.y) + "\n");
  out.Write("Counter: " + std::to_string(m_spiral.counter) + "\n");
  out.Write("# \\CAiActivityConstructBuildingNormal #\n");
}

// Each call moves the spiral on to one cell within the map and makes at most one placement attempt
// there, so the search is spread over many Updates.
int CAiActivityConstructBuildingNormal::PlaceBuilding(uint32_t /*sector*/) {
  const CAiClan* clan = AiGetClan(GetClan());
  CAiMain* main = AiGetMain();
  CGtGameSettings* settings = GetGdGameSettings();
  if (!clan || !main || !settings) return kGiveUp;
  SAiPoint centre;
  // Without a usable home the stored home position serves as centre. A GetFactionTypeId09 building
  // is then placed right on it, with no spiral and no sector test; other plans search around it.
  if (!clan->FindHomePosition(centre) || AiIsZeroPoint(centre)) {
    centre = {clan->GetHomeX(), clan->GetHomeY()};
    if (m_planId == GetFactionTypeId09(clan->GetFraction())) {
      return Place(centre.x, GdTerrainHeightAt(centre.x, centre.z), centre.z, 0.0f) ? kPlaced : kTryLater;
    }
  }
  const CAiGridMap& grid = main->GetGridMap();
  const SAiCell home = grid.WorldToCell(centre.x, centre.z);
  // Signed 64-bit values let a cell left of the map go negative and be rejected: home.i 2 with
  // m_spiral.x -3 gives -1, where unsigned arithmetic would wrap to a huge index.
  int64_t ci = 0, cj = 0;
  bool inside = false;
  // Skips cells off the map or on its border; with 64 columns, ci must be 1 to 62. The steps are
  // used up even when all 20 miss, and the activity then gives up.
  for (int n = 0; n < 20 && !inside; ++n) {
    m_spiral.Step();
    ci = static_cast<int64_t>(home.i) + m_spiral.x;
    cj = static_cast<int64_t>(home.j) + m_spiral.y;
    inside = ci > 0 && cj > 0 && ci < static_cast<int64_t>(grid.GetCountX()) - 1 &&
             cj < static_cast<int64_t>(grid.GetCountZ()) - 1;
  }
  if (!inside) return kGiveUp;
  const SAiCell cell{static_cast<uint32_t>(ci), static_cast<uint32_t>(cj)};
  const CAiInfluenceMapStrategic* hostile = clan->GetInfMapEnemy();
  // The cell is dropped, not waited for: the next call steps the spiral on before it looks again.
  if (hostile && hostile->GetValue(cell, 3) > 0) return kTryLater;
  const IGdPathGrid* paths = GetGdPathGrid();
  const bool shared = AiGameMode() == 2 || AiGameMode() == 3;
  for (int n = 0; n < 5; ++n) {
    // Separate declarators fix the order of the draws as a, b, c, which function arguments would
    // not. All three are drawn in each pass, even where c goes unused. With a = 2 and b = 1, cell
    // 10, 7 gives the point at 10.5, 7.25.
    const float a = GdRandomDraw(*settings, 4), b = GdRandomDraw(*settings, 4), c = GdRandomDraw(*settings, 62);
    const SAiPoint p = grid.CellToWorldF(static_cast<float>(ci) + 0.25f * a, static_cast<float>(cj) + 0.25f * b);
    const float y = GdTerrainHeightAt(p.x, p.z);
    if (shared) {
      // Shared games fit the building to the nearest free site.
      const CGeoVector3 site =
          FindBuildingSite(clan->GetId(), CGeoVector3(p.x, y, p.z), 0.0f, static_cast<uint16_t>(m_planId), false, true);
      // The sector is tested on the fitted site, not on the drawn point, because the fit may have
      // moved it out of the home sector. A miss draws a new point.
      if (IsZeroSite(site) || (paths ? paths->GetSector(site) : 0) != clan->GetHomeSector()) continue;
      return Place(site.x, site.y, site.z, 0.0f) ? kPlaced : kTryLater;
    }
    // No fit is made here; the drawn point must lie in the home sector itself, and Place alone
    // decides whether the ground is free. A draw of c = 30 gives a yaw of 3.0.
    const uint32_t sector = paths ? paths->GetSector(CGeoVector3(p.x, y, p.z)) : 0;
    if (sector != clan->GetHomeSector()) continue;
    // Single player turns the building at random.
    return Place(p.x, y, p.z, 0.1f * c) ? kPlaced : kTryLater;
  }
  // All five points missed the home sector, so the next call tries the following cell.
  return kTryLater;
}

// Runs the shared site search with this activity's memory: m_lastBuild is copied in before and
// back out after, so the last site carries over to the next call and into the save.
CGeoVector3 CAiActivityConstructBuilding::FindBuildingSite(uint32_t clanId, const CGeoVector3& p, float rotation,
                                                          uint16_t type, bool npc, bool snap) {
  CDbgProfileScope sample(kDbgProfCalcBestBuildPos);
  const CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdWorld* world = registry ? registry->GetWorld() : nullptr;
  // Without a world both sizes are 0 and the test below refuses each position.
  const float width = world ? world->GetWorldSizeXMeter() : 0.0f;
  const float depth = world ? world->GetWorldSizeYMeter() : 0.0f;
  // Writes site only on success, with the height taken at the tested point rather than at the
  // start point.
  const auto test = [&](float x, float z, CGeoVector3& site) {
    if (x < 0.0f || x >= width || z < 0.0f || z >= depth) return false;
    const CGeoVector3 at(x, GdTerrainHeightAt(x, z), z);
    if (!CGdBuilding::CanPlaceBuilding(clanId, at, rotation, type, npc)) return false;
    site = at;
    return true;
  };
  SGdSiteMemory memory;
  for (int i = 0; i < 3; ++i) memory.site[i] = m_lastBuild[i];
  // A remembered site is not tested again: the placement that follows
  // refuses a taken one, and the computer player tries again later.
  const CGeoVector3 site = GdFindBuildingSite(p, snap, memory, test, [](const CGeoVector3&) { return true; });
  for (int i = 0; i < 3; ++i) m_lastBuild[i] = memory.site[i];
  return site;
}

CAiActivityConstructBuildingDefense::CAiActivityConstructBuildingDefense(const SGdEntityRef& clan, uint32_t planId,
                                                                         uint32_t goHome)
    : CAiActivityConstructBuilding(clan, planId, goHome) {
  m_type = kAiActivityConstructBuildingDefense;
}

// Reads nothing past the base block; the zone is chosen anew on each placement try and is not
// stored.
CAiActivityConstructBuildingDefense::CAiActivityConstructBuildingDefense(CBaseStreamInput& in)
    : CAiActivityConstructBuilding(in) {}

void CAiActivityConstructBuildingDefense::DumpDesync(CBaseStreamTextOutput& out) const {
  CBaseChecksum32 crc;
  WriteCrc(crc);
  out.Write("# CAiActivityConstructBuildingDefense #\n");
  out.Write("Crc: " + std::to_string(crc.GetValue()) + "\n");
  DumpBase(out);
  out.Write("# CAiActivityConstructBuildingDefense #\n");
  out.Write("No members\n");
  out.Write("# \\CAiActivityConstructBuildingDefense #\n");
}

int CAiActivityConstructBuildingDefense::PlaceBuilding(uint32_t sector) {
  // A group without a sector makes the activity wait rather than fail.
  if (sector == 0) return kTryLater;
  CAiClan* clan = AiGetClan(GetClan());
  CAiPersonality* personality = clan ? clan->GetPersonality() : nullptr;
  CGdIdAdministration* registry = GetGdIdAdministration();
  CGtGameSettings* settings = GetGdGameSettings();
  if (!personality || !registry || !settings) return kGiveUp;
  // Points at the personality's own entry, not a copy, so that the tower written at the end
  // reaches the stored zone.
  SAiDefenseZone* zone = nullptr;
  const CGdEntityAreaDefense* area = nullptr;
  // Compared as a signed value. The test for a missing zone admits the first candidate even with a
  // negative priority, which the starting 0 would otherwise keep out.
  int64_t priority = 0;
  for (auto& [ref, candidate] : personality->GetDefenseZones()) {
    // A zone counts as taken only when both category and id of its tower are nonzero.
    if (ref.category != kGdCategoryAreaDefense || (candidate.Tower.category != 0 && candidate.Tower.id != 0)) continue;
    const auto* a = dynamic_cast<const CGdEntityAreaDefense*>(registry->GetEntity(ref.id));
    if (!a || a->GetTower() == 0) continue;
    // A later zone wins a tie.
    if (!zone || static_cast<int32_t>(a->GetPriority()) >= priority) {
      zone = &candidate;
      area = a;
      priority = static_cast<int32_t>(a->GetPriority());
    }
  }
  if (!zone) return kGiveUp;
  const CGdWorld* world = registry->GetWorld();
  const float width = world ? world->GetWorldSizeXMeter() : 0.0f;
  const float depth = world ? world->GetWorldSizeYMeter() : 0.0f;
  const IGdPathGrid* paths = GetGdPathGrid();
  const float radius = area->GetRadius();
  // The diameter in whole units, clamped because converting a float outside the 16-bit range is
  // undefined. A radius of 12.6 gives a span of 25.
  const auto span = static_cast<uint16_t>(std::clamp(std::trunc(2.0f * radius), 0.0f, 65535.0f));
  CGeoVector3 p = area->GetWorldPosition();
  bool inside = false;
  for (int n = 0; n < 5 && !inside; ++n) {
    p.x += static_cast<float>(GdRandomDraw(*settings, span)) - radius;
    p.z += static_cast<float>(GdRandomDraw(*settings, span)) - radius;
    // The point must keep 10 m from the map's edges and lie in the group's sector. Without a path
    // grid no point passes and the activity gives up.
    inside = p.x >= 10.0f && p.x <= width - 10.0f && p.z >= 10.0f && p.z <= depth - 10.0f && paths &&
             paths->GetSector(p) == sector;
  }
  if (!inside) return kGiveUp;
  // Uses the area's own height, not the terrain height at the drawn point. After a refusal the
  // next call chooses zone and point again.
  if (!Place(p.x, area->GetWorldPosition().y, p.z, 0.0f)) return kTryLater;
  // Set only after a successful placement; from then on the loop above passes over this zone.
  zone->Tower = m_building;
  return kPlaced;
}
