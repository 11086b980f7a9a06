/*
 * Finds a place for one gathering building and puts it up, in stages spread over repeated calls of
 * PlaceBuilding. While m_ranking is empty, a call scores the grid; while m_siteTarget is the zero
 * point, a call draws a site from the lowest scores; once a site is held, PlaceAtSite builds
 * there, waits or drops it. Ranking and drawing never place anything themselves, so each stage
 * needs a further call. The ranking and the site are members and part of the save block, so a
 * loaded activity goes on from the stage it had reached.
 */
#include "ai/AiActivityConstructResource.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "ai/AiBlackboard.h"
#include "ai/AiClan.h"
#include "ai/AiInfluenceMap.h"
#include "ai/AiInfluenceMapResource.h"
#include "ai/AiMain.h"
#include "ai/AiPersonality.h"
#include "ai/AiSeams.h"
#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdTeamManager.h"
#include "gd/entity/GdTerrain.h"
#include "gd/world/GdPathGrid.h"
#include "gd/world/GdSpatialQuery.h"
#include "gd/world/GdWorld.h"
#include "res/ResBuildingRTS.h"
#include "res/ResFactionTables.h"
#include "res/ResMain.h"

namespace {
constexpr uint32_t kCategoryMaskBuildings = 1u << 2;
constexpr uint32_t kCategoryMaskFiguresBuildings = (1u << 1) | (1u << 2);

// The faction of a building type's record; 0 without one.
uint32_t RecordFaction(uint16_t type) {
  if (!CResMain::HasInstance()) return 0;
  const auto& table = CResMain::Instance()->GetBuildingRTSTable();
  const auto it = table.find(type);
  return it == table.end() ? 0 : it->second.GetFraction();
}

// Ground distance from x and z alone; height plays no part in the scores.
float Distance(float ax, float az, float bx, float bz) {
  const float dx = ax - bx, dz = az - bz;
  return std::sqrt(dx * dx + dz * dz);
}
}  // namespace

CAiActivityConstructBuildingResource::CAiActivityConstructBuildingResource(const SGdEntityRef& clan, uint32_t planId,
                                                                           uint32_t goHome)
    : CAiActivityConstructBuilding(clan, planId, goHome) {
  m_type = kAiActivityConstructBuildingResource;
}

// The base block comes first, then this kind's own block with its own version number. The reads
// must keep the order in which Save writes.
CAiActivityConstructBuildingResource::CAiActivityConstructBuildingResource(CBaseStreamInput& in)
    : CAiActivityConstructBuilding(in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version < 1 || version > kResourceVersion) {
    throw std::runtime_error(
        "CAiActivityConstructBuildingResource::CAiActivityConstructBuildingResource: wrong file version! (Version: " +
        std::to_string(version) + ")");
  }
  // Version 1 has a 32-bit word here that is read and dropped to keep the following reads aligned;
  // m_max then stays 0.
  if (version == 1) {
    StreamRead<uint32_t>(in);
  } else {
    m_max = StreamRead<uint32_t>(in);
  }
  if (version == 3) {
    m_siteTarget.x = StreamRead<float>(in);
    m_siteTarget.z = StreamRead<float>(in);
    m_siteRotation = StreamRead<float>(in);
  }
  if (version >= 2) {
    m_extraValues.resize(StreamReadCount(in, 4));
    for (uint32_t& v : m_extraValues) v = StreamRead<uint32_t>(in);
  }
  // 12 is the stored size of one entry: a 4-byte score and two 4-byte indices.
  const uint32_t n = StreamReadCount(in, 12);
  for (uint32_t k = 0; k < n; ++k) {
    const float score = StreamRead<float>(in);
    // The ranking is ordered by its scores: one that is not a number would
    // break the order of every later entry.
    if (std::isnan(score)) {
      throw std::runtime_error(
          "CAiActivityConstructBuildingResource::CAiActivityConstructBuildingResource: ranking score is not a number");
    }
    SCell cell;
    cell.i = StreamRead<uint32_t>(in);
    cell.j = StreamRead<uint32_t>(in);
    m_ranking.emplace(score, cell);
  }
}

// Writes the newest layout whatever version was loaded. A change to the fields or their order
// needs a higher kResourceVersion and a matching branch in the reading constructor.
void CAiActivityConstructBuildingResource::Save(CBaseStreamOutput& out) const {
  CAiActivityConstructBuilding::Save(out);
  StreamWrite<uint8_t>(out, kResourceVersion);
  StreamWrite<uint32_t>(out, m_max);
  StreamWrite<float>(out, m_siteTarget.x);
  StreamWrite<float>(out, m_siteTarget.z);
  StreamWrite<float>(out, m_siteRotation);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_extraValues.size()));
  for (const uint32_t v : m_extraValues) StreamWrite<uint32_t>(out, v);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_ranking.size()));
  for (const auto& [score, cell] : m_ranking) {
    StreamWrite<float>(out, score);
    StreamWrite<uint32_t>(out, cell.i);
    StreamWrite<uint32_t>(out, cell.j);
  }
}

// The construct base's own fields stay out of this kind's checksum.
void CAiActivityConstructBuildingResource::WriteCrc(CBaseStreamOutput& out) const {
  // Calls CAiActivity directly, past the construct base. Of this kind's own fields only m_max and
  // the ranking are added; the site, its rotation and the extra values are saved but not summed.
  CAiActivity::WriteCrc(out);
  StreamWrite<uint32_t>(out, m_max);
  for (const auto& [score, cell] : m_ranking) {
    StreamWrite<float>(out, score);
    StreamWrite<uint32_t>(out, cell.i);
    StreamWrite<uint32_t>(out, cell.j);
  }
}

// The Crc line comes from running WriteCrc into a checksum object that serves as the output
// stream, so it always covers the same fields as the checksum itself. DumpBase is printed although
// its fields are not summed.
void CAiActivityConstructBuildingResource::DumpDesync(CBaseStreamTextOutput& out) const {
  CBaseChecksum32 crc;
  WriteCrc(crc);
  const auto u = [](uint32_t v) { return std::to_string(v); };
  out.Write("# CAiActivityConstructBuildingResource #\n");
  out.Write("Crc: " + u(crc.GetValue()) + "\n");
  DumpBase(out);
  out.Write("# CAiActivityConstructBuildingResource #\n");
  out.Write("m_uiMax: " + u(m_max) + "\n");
  out.Write("Size Ranking : " + u(static_cast<uint32_t>(m_ranking.size())) + "\n");
  for (const auto& [score, cell] : m_ranking) {
    out.Write("\t Rank: " + GdFormatFloat(score) + " i : " + u(cell.i) + " j : " + u(cell.j) + "\n");
  }
  out.Write("# \\CAiActivityConstructBuildingResource #\n");
}

// kPlaced comes only from PlaceAtSite. kGiveUp means a missing clan, main object, blackboard or
// hostile map, or a ranking that ran out during a draw. kTryLater asks for another call and is
// also the normal end of the ranking and drawing stages.
int CAiActivityConstructBuildingResource::PlaceBuilding(uint32_t sector) {
  const CAiClan* clan = AiGetClan(GetClan());
  CAiMain* main = AiGetMain();
  if (!clan || !main) return kGiveUp;
  const auto plan = static_cast<uint16_t>(m_planId);
  // The range test must come first: plan is the id cut to 16 bits, so an id of 65537 would pass as
  // type 1.
  if (m_planId > 0xFFFF || !CGdBuilding::HasCosts(*clan, plan)) return kTryLater;
  const uint32_t good = ClassifyFactionTypeId(plan, clan->GetFraction());
  const auto& counts = main->GetResourceMap().GetDepositCount();
  const auto count = counts.find(good);
  if (good == 0 || count == counts.end() || count->second == 0) return kNoGood;
  SAiPoint home;
  // The zero point counts as no home, so the clan's stored home coordinates step in. Home enters
  // both the scores and the defence zone test in PlaceAtSite.
  if (!clan->FindHomePosition(home) || AiIsZeroPoint(home)) home = {clan->GetHomeX(), clan->GetHomeY()};
  const bool shared = AiGameMode() == 2 || AiGameMode() == 3;
  const std::vector<SCell> existing = ExistingSites(good, shared);
  // This test stands before the one for a held site. If the draw used up the last cell, the next
  // call ranks anew, keeps the site, and the call after that goes on with it. If nothing can be
  // ranked, the scan is repeated on each call.
  if (m_ranking.empty()) {
    BuildRanking(good, existing, home, shared);
    return kTryLater;
  }
  if (AiIsZeroPoint(m_siteTarget)) {
    m_extraValues.clear();
    // At most five cells are tried per call. With three cells left that all fail, the fourth pass
    // finds the ranking empty and gives up; with exactly five, the loop ends first and the next
    // call ranks anew.
    for (int attempt = 0; attempt < 5; ++attempt) {
      if (m_ranking.empty()) return kGiveUp;
      CGtGameSettings* settings = GetGdGameSettings();
      // Both numbers are drawn before the cell is tested, in two statements, so their order is
      // fixed and each attempt uses the same number of draws.
      const float a = settings ? GdRandomDraw(*settings, 4) : 0.0f;
      const float b = settings ? GdRandomDraw(*settings, 4) : 0.0f;
      const SCell cell = m_ranking.begin()->second;
      // The draws move the point in quarter cells: cell.i 10 with a 2 gives 10.5, the middle of
      // the cell in x.
      const SAiPoint q = main->GetGridMap().CellToWorldF(static_cast<float>(cell.i) + 0.25f * a,
                                                         static_cast<float>(cell.j) + 0.25f * b);
      // Erased before the tests, so a refused cell is not drawn again from this ranking. cell is a
      // copy and outlives the entry.
      m_ranking.erase(m_ranking.begin());
      if (AiSectorAt(q.x, q.z) == sector &&
          CGdBuilding::CanPlaceBuilding(clan->GetId(), CGeoVector3(q.x, GdTerrainHeightAt(q.x, q.z), q.z), 0.0f, plan,
                                        false)) {
        m_siteTarget = q;
        m_siteRotation = 0.0f;
        break;
      }
    }
    return kTryLater;
  }
  return PlaceAtSite(home);
}

// Returns an empty list when clan, main object or registry is missing, which the caller cannot
// tell from having no such building. Ids without a living entity are skipped.
std::vector<CAiActivityConstructBuildingResource::SCell> CAiActivityConstructBuildingResource::ExistingSites(
    uint32_t good, bool shared) const {
  std::vector<SCell> cells;
  const CAiClan* clan = AiGetClan(GetClan());
  CAiMain* main = AiGetMain();
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!clan || !main || !registry) return cells;
  const uint16_t type = GetFactionTypeIdByKind(good, clan->GetFraction());
  const auto collect = [&](const CGdPlayerBase& player) {
    for (const uint32_t id : player.GetBuildingsOfType(type)) {
      const CGdEntityPositioned* e = dynamic_cast<const CGdEntityPositioned*>(registry->GetEntity(id));
      if (!e || !e->IsAlive()) continue;
      const SAiCell c = main->GetGridMap().WorldToCell(e->GetWorldPosition().x, e->GetWorldPosition().z);
      cells.push_back({c.i, c.j});
    }
  };
  collect(*clan);
  if (shared) {
    if (CAiBlackboard* board = clan->GetBlackboard()) {
      for (const SGdEntityRef& ref : board->GetFriends()) {
        if (const auto* player = dynamic_cast<const CGdPlayerBase*>(registry->GetEntity(ref.id))) collect(*player);
      }
    }
  }
  return cells;
}

// Lower scores are better, and the map's ascending order puts the best cell at begin(). The map
// layers are tested before the spatial query and the deposit sums, so most of the work is spent on
// cells that can still qualify. If a needed object is missing, the ranking stays as it was.
void CAiActivityConstructBuildingResource::BuildRanking(uint32_t good, const std::vector<SCell>& existing,
                                                        const SAiPoint& home, bool shared) {
  const CAiClan* clan = AiGetClan(GetClan());
  CAiMain* main = AiGetMain();
  CGdIdAdministration* registry = GetGdIdAdministration();
  const CAiInfluenceMapStrategic* hostile = clan ? clan->GetInfMapEnemy() : nullptr;
  const IAiWorldSeam* seam = main ? main->GetWorldSeam() : nullptr;
  if (!clan || !main || !registry || !hostile || !seam) return;
  const CGdWorld* world = registry->GetWorld();
  const float width = world ? world->GetWorldSizeXMeter() : 0.0f;
  const float depth = world ? world->GetWorldSizeYMeter() : 0.0f;
  const CGdTeamManager* teams = registry->GetTeamManager();
  const CAiGridMap& grid = main->GetGridMap();
  const CAiInfluenceMapResource& resources = main->GetResourceMap();
  const uint32_t layer = CAiInfluenceMapResource::SmoothedLayerOf(good);
  const float v = hostile->GetValueAt(m_siteTarget.x, m_siteTarget.z, 1);
  const uint32_t homeSector = clan->GetHomeSector();
  std::vector<SAiDeposit> deposits;
  for (const SAiDeposit& d : seam->GetDeposits()) {
    if (d.good == good && d.amount > 0) deposits.push_back(d);
  }
  for (uint32_t i = 0; i < grid.GetCountX(); ++i) {
    for (uint32_t j = 0; j < grid.GetCountZ(); ++j) {
      const SAiCell cell{i, j};
      if (hostile->TestBits(cell, 4, 1) || resources.GetValue(cell, CAiInfluenceMapResource::kLayerImpassable) != 0 ||
          resources.GetValue(cell, layer) == 0) {
        continue;
      }
      const SAiPoint p = grid.CellToWorldF(static_cast<float>(i) + 0.5f, static_cast<float>(j) + 0.5f);
      // A cell whose middle is less than 1 m from the world's edge counts only in the home sector.
      // Without a world both sizes are 0, so just the home sector is ranked.
      const bool inBand = p.x >= 1.0f && p.x <= width - 1.0f && p.z >= 1.0f && p.z <= depth - 1.0f;
      if (!inBand && AiSectorAt(p.x, p.z) != homeSector) continue;
      // A friendly gathering building of the good nearby (or, in shared
      // games, another player's headquarters) takes the cell.
      bool taken = false;
      CGdSpatialQuery query;
      // The 40 m circle of shared games serves the headquarters test; the cut at 400, 20 m
      // squared, brings the same-good test back to the radius of other games.
      query.QueryCircle({p.x, p.z}, shared ? 40.0f : 20.0f, {kCategoryMaskBuildings, 0});
      while (const CGdEntityPositioned* e = query.Next()) {
        const auto* b = dynamic_cast<const CGdBuilding*>(e);
        if (!b || !b->IsRTSBuilding()) continue;
        const uint32_t faction = RecordFaction(b->GetTypeId());
        // Shared games keep away from every other player's headquarters in 40 m.
        if (shared && b->GetOwner() != clan->GetId() && b->GetTypeId() == GetFactionTypeId09(faction)) {
          taken = true;
          break;
        }
        const float dx = b->GetWorldPosition().x - p.x, dz = b->GetWorldPosition().z - p.z;
        if (shared && dx * dx + dz * dz >= 400.0f) continue;
        if (teams && GdIsAlliedRelation(teams->GetRelation(clan->GetTeam(), b->GetTeam())) &&
            ClassifyFactionTypeId(b->GetTypeId(), faction) == good) {
          taken = true;
          break;
        }
      }
      if (taken) continue;
      float cx = 0.0f, cz = 0.0f;
      uint32_t near = 0;
      for (const SAiDeposit& d : deposits) {
        const float dx = d.x - p.x, dz = d.z - p.z;
        // 225 is 15 m squared. cx and cz sum up the deposits in reach and become their mean
        // position; a cell with none is skipped before the division.
        if (dx * dx + dz * dz > 225.0f) continue;
        cx += d.x;
        cz += d.z;
        ++near;
      }
      if (near == 0) continue;
      cx /= static_cast<float>(near);
      cz /= static_cast<float>(near);
      bool close = false;
      for (const SCell& e : existing) {
        // Widened to signed 64 bits because the indices are unsigned and 3 - 7 has to give -4. A
        // cell is too close when it is at most 4 cells away in both directions: 4 and 4 is
        // refused, 5 and 0 is not.
        const int64_t di = static_cast<int64_t>(e.i) - i, dj = static_cast<int64_t>(e.j) - j;
        if (di * di < 25 && dj * dj < 25) close = true;
      }
      if (close) continue;
      const float toHome = Distance(cx, cz, home.x, home.z);
      const float toSite = Distance(p.x, p.z, cx, cz);
      // With v 0, toHome 50 and toSite 4 the score is 20, or 10000 in shared games, where the
      // distance to home counts squared.
      float s = shared ? toSite * toHome * toHome * (v + 1.0f) : 0.1f * toHome * toSite * (v + 1.0f);
      if (shared && existing.empty() && hostile->GetValue(cell, 3) > 500) s = 0.0f;
      // A score of 0 keeps the cell out. Equal scores share one key, so the later cell replaces
      // the earlier one.
      if (s > 0.0f) m_ranking[s] = {i, j};
    }
  }
}

int CAiActivityConstructBuildingResource::PlaceAtSite(const SAiPoint& home) {
  CAiClan* clan = AiGetClan(GetClan());
  CAiBlackboard* board = clan ? clan->GetBlackboard() : nullptr;
  const CAiInfluenceMapStrategic* hostile = clan ? clan->GetInfMapEnemy() : nullptr;
  if (!board || !hostile) return kGiveUp;
  // A copy, because m_siteTarget is cleared before the attack request for this point is withdrawn.
  const SAiPoint site = m_siteTarget;
  const CGdIdAdministration* registry = GetGdIdAdministration();
  bool reported = false;
  // The exact comparison is meant for the very point this method reported earlier, so the site
  // must not be recomputed or rounded while it waits.
  for (const SAiPoint& p : board->GetAttackThere()) reported = reported || (p.x == site.x && p.z == site.z);
  // Both layers must be at 200 or less to build. If Place fails, the site is kept and the next
  // call tries it again.
  if (hostile->GetValueAt(site.x, site.z, 3) <= 200 && hostile->GetValueAt(site.x, site.z, 1) <= 200) {
    if (!Place(site.x, GdTerrainHeightAt(site.x, site.z), site.z, m_siteRotation)) return kTryLater;
    const CGdEntity* building = registry ? registry->GetEntity(m_building.id) : nullptr;
    if (building && clan->GetPersonality()) {
      const auto* positioned = dynamic_cast<const CGdEntityPositioned*>(building);
      const float dx = positioned ? positioned->GetWorldPosition().x - home.x : 0.0f;
      const float dz = positioned ? positioned->GetWorldPosition().z - home.z : 0.0f;
      // Only a building more than 50 m from home gets a defence zone of its own: offsets of 30 and
      // 45 give 2925, above 2500.
      if (dx * dx + dz * dz > 2500.0f) clan->GetPersonality()->GetDefenseZones().emplace(m_building, SAiDefenseZone{});
    }
    m_siteTarget = {};
    m_siteRotation = 0.0f;
    if (reported) board->RemoveAttackThere(site);
    return kPlaced;
  }
  if (reported) return kTryLater;
  bool enemy = false;
  const CGdTeamManager* teams = registry ? registry->GetTeamManager() : nullptr;
  CGdSpatialQuery query;
  query.QueryCircle({site.x, site.z}, 20.0f, {kCategoryMaskFiguresBuildings, 0});
  while (const CGdEntityPositioned* e = query.Next()) {
    if (teams && teams->IsHostile(clan->GetTeam(), e->GetTeam())) {
      enemy = true;
      break;
    }
  }
  // With an enemy within 20 m the site is kept and reported, so later calls wait for it. With none
  // to attack it is dropped, and the next call draws from the remaining ranks.
  if (enemy) {
    board->AddAttackThere(site);
  } else {
    m_siteTarget = {};
    m_siteRotation = 0.0f;
  }
  return kTryLater;
}
