/*
 * Sends a group's members from one randomly drawn map tile to the next. A zero m_targetpoint means
 * "no target": Update then asks ChooseEnemyCell for a first one and gathers the group if there is
 * none. As soon as a member is idle or near the target, ChooseScoutTile draws a new tile, and
 * orders go out only after that. Chosen tiles are marked in the clan's enemy influence map, which
 * later draws test. CAiActivityScoutAerial is separate and here only loads and saves its fields.
 */
#include "ai/AiActivityScout.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "ai/AiClan.h"
#include "ai/AiGroup.h"
#include "ai/AiInfluenceMap.h"
#include "ai/AiInfluenceMapResource.h"
#include "ai/AiMain.h"
#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "gd/command/GdCommands.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GtRandom.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/job/GdJob.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobManager.h"
#include "gd/job/GdPathFollower.h"
#include "gd/world/GdFreeSpot.h"
#include "gd/world/GdPathGrid.h"
#include "gd/world/GdSpatialIndex.h"
#include "gd/world/GdSpatialQuery.h"
#include "gd/world/GdWorld.h"
#include "gd/GdMain.h"

namespace {
// Without a path grid the whole map counts as sector 1.
uint32_t SectorAt(float x, float z) {
  const IGdPathGrid* paths = GetGdPathGrid();
  return paths ? paths->GetSector(CGeoVector3(x, 0.0f, z)) : 1;
}

// The cap keeps the bound within 16 bits; a plain cast would wrap, turning 65537 into 1.
uint16_t Draw(uint32_t bound) {
  return GdRequireRandom("CAiActivityScout").Next(static_cast<uint16_t>(std::min<uint32_t>(bound, 0xFFFE)));
}

const CGdWorld* World() {
  const CGdMain* game = CGdMain::GetCurrent();
  return game ? game->GetWorld() : nullptr;
}
}  // namespace

CAiActivityScout::CAiActivityScout(const SGdEntityRef& clan, uint32_t arial) : CAiActivity(clan), m_arial(arial) {
  m_type = kAiActivityScout;
}

CAiActivityScout::CAiActivityScout(CBaseStreamInput& in) : CAiActivity(in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version < 1 || version > kBlockVersion) {
    throw std::runtime_error("CAiActivityScout::CAiActivityScout: wrong file version! (Version: " +
                             std::to_string(version) + ")");
  }
  m_targetpoint.x = StreamRead<float>(in);
  m_targetpoint.z = StreamRead<float>(in);
  // Older layouts hold words that are no longer kept, three in version 1 and one in versions 2 and
  // 3. They must still be read, or the grid indices after them would come from the wrong place.
  if (version <= 3) {
    for (int n = version == 1 ? 3 : 1; n > 0; --n) StreamRead<uint32_t>(in);
  }
  m_targetGrid.i = StreamRead<uint32_t>(in);
  m_targetGrid.j = StreamRead<uint32_t>(in);
  if (version >= 3) m_noTileFound = StreamRead<uint32_t>(in);
  if (version >= 4) m_arial = StreamRead<uint32_t>(in);
}

// Writes the layout the reader expects from version 4 on, without the skipped words.
void CAiActivityScout::Save(CBaseStreamOutput& out) const {
  CAiActivity::Save(out);
  StreamWrite<uint8_t>(out, kBlockVersion);
  StreamWrite<float>(out, m_targetpoint.x);
  StreamWrite<float>(out, m_targetpoint.z);
  StreamWrite<uint32_t>(out, m_targetGrid.i);
  StreamWrite<uint32_t>(out, m_targetGrid.j);
  StreamWrite<uint32_t>(out, m_noTileFound);
  StreamWrite<uint32_t>(out, m_arial);
}

// The grid goes in before the point, the reverse of Save, so the two field lists are not
// interchangeable.
void CAiActivityScout::WriteCrc(CBaseStreamOutput& out) const {
  CAiActivity::WriteCrc(out);
  StreamWrite<uint32_t>(out, m_targetGrid.i);
  StreamWrite<uint32_t>(out, m_targetGrid.j);
  StreamWrite<float>(out, m_targetpoint.x);
  StreamWrite<float>(out, m_targetpoint.z);
  StreamWrite<uint32_t>(out, m_noTileFound);
  StreamWrite<uint32_t>(out, m_arial);
}

void CAiActivityScout::DumpDesync(CBaseStreamTextOutput& out) const {
  CBaseChecksum32 crc;
  // WriteCrc also feeds in the base class's fields, so the printed value covers both parts of the
  // dump.
  WriteCrc(crc);
  out.Write("# CAiActivityScout #\n");
  out.Write("Crc: " + std::to_string(crc.GetValue()) + "\n");
  CAiActivity::DumpDesync(out);
  out.Write("# CAiActivityScout #\n");
  out.Write("TargetGrid X: " + std::to_string(m_targetGrid.i) + " Z: " + std::to_string(m_targetGrid.j) + "\n");
  out.Write("Targetpoint x: " + GdFormatFloat(m_targetpoint.x) + "y: " + GdFormatFloat(m_targetpoint.z) + "\n");
  out.Write("No tile found counter: " + std::to_string(m_noTileFound) + "\n");
  out.Write("Arial: " + std::to_string(m_arial) + "\n");
  out.Write("# \\CAiActivityScout #\n");
}

int CAiActivityScout::Update(uint32_t sector, const SGdEntityRef& groupRef) {
  CAiGroup* group = AiGetGroup(groupRef);
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!group || !registry) return kFinished;
  if (AiIsZeroPoint(m_targetpoint)) ChooseEnemyCell(sector);
  if (AiIsZeroPoint(m_targetpoint)) return GatherAtTarget(groupRef);
  std::vector<uint32_t> ready;
  for (const uint32_t id : group->GetFigures()) {
    auto* figure = dynamic_cast<CGdFigure*>(registry->GetEntity(id));
    if (!figure || !figure->IsAlive()) continue;
    const SAiPoint at{figure->GetWorldPosition().x, figure->GetWorldPosition().z};
    // While no goto target is set, the first living member's position becomes it.
    if (AiIsZeroPoint(GetGotoTarget())) SetGotoTarget(at);
    const float dx = at.x - m_targetpoint.x, dz = at.z - m_targetpoint.z;
    const CGdJobChain* chain = figure->GetJobManager().GetCurrentJobChain();
    const CGdJob* job = chain ? chain->GetCurrentJob() : nullptr;
    // Ready means within 4 m of the target, whatever the job, or idle anywhere. An offset of 3 m
    // and 2 m gives 13 < 16 and counts.
    if (dx * dx + dz * dz < 16.0f || (job && job->IsIdle())) ready.push_back(id);
  }
  // One ready member is enough to change the target for the group, but only the ready ones are
  // ordered to it. The others keep their jobs until they are idle or near the new point. If no
  // tile was found the target stays zero, no order goes out, and the next Update starts from
  // ChooseEnemyCell.
  if (!ready.empty()) {
    ChooseScoutTile(sector);
    if (!AiIsZeroPoint(m_targetpoint)) {
      for (const uint32_t id : ready) {
        CGdCommands::DoCmdFigureGotoPoint(GetClan().id, id, {m_targetpoint.x, m_targetpoint.z}, 3, 1, 0,
                                          SGdRange{0.0f, 0.0f}, 0);
      }
    }
  }
  return kRunning;
}

// Scores each cell whose layers 2 and 0 do not add up to zero, and keeps the best one that has a
// reachable spot. If none has, m_targetpoint stays as it was.
void CAiActivityScout::ChooseEnemyCell(uint32_t sector) {
  CAiClan* clan = AiGetClan(GetClan());
  CAiMain* main = AiGetMain();
  if (!clan || !main || !clan->GetInfMapEnemy()) return;
  const CAiInfluenceMapStrategic& enemy = *clan->GetInfMapEnemy();
  const CAiGridMap& grid = enemy.GetGrid();
  // The clan's reference point: its home, else its stored home position.
  SAiPoint ref;
  if (!clan->FindHomePosition(ref) || AiIsZeroPoint(ref)) ref = {clan->GetHomeX(), clan->GetHomeY()};
  SAiPoint best;
  double bestScore = 0.0;
  for (uint32_t i = 0; i < grid.GetCountX(); ++i) {
    for (uint32_t j = 0; j < grid.GetCountZ(); ++j) {
      if (enemy.GetValue(i, j, 2) + enemy.GetValue(i, j, 0) == 0) continue;
      const SAiPoint c = grid.CellToWorldF(static_cast<float>(i) + 0.5f, static_cast<float>(j) + 0.5f);
      const double dx = c.x - ref.x, dz = c.z - ref.z;
      const double d2 = dx * dx + dz * dz;
      // The score falls with the fourth power of the distance; at distance 0 it is set to 1 to
      // avoid dividing by zero.
      double score = d2 > 0.0 ? 1.0 / (d2 * d2) : 1.0;
      CGdSpatialQuery query;
      query.QueryCircle({c.x, c.z}, 10.0f, SGdCategoryMask{32, 0});  // deposits
      // A deposit outweighs about 14 times the distance: at 100 m it lifts 1e-8 to 4e-4, more than
      // the 1e-4 of a bare cell at 10 m.
      if (query.Count() > 0) score *= 40000.0;
      if (!(score > bestScore)) continue;
      // The spot must take the group's largest member, fliers too.
      SAiPoint spot;
      // Tested last, so only cells that beat the best so far need the search. A cell without a
      // spot leaves bestScore alone, so a weaker one can still win.
      if (!ReachableSpot(c, 5.0f, sector, sector, m_arial == 0, spot)) continue;
      bestScore = score;
      best = spot;
    }
  }
  if (!AiIsZeroPoint(best)) m_targetpoint = best;
}

void CAiActivityScout::ChooseScoutTile(uint32_t sector) {
  // Cleared first, so every failure below leaves "no target" for Update to see.
  m_targetpoint = {};
  CAiClan* clan = AiGetClan(GetClan());
  CAiMain* main = AiGetMain();
  if (!clan || !main || !clan->GetInfMapEnemy()) return;
  CAiInfluenceMapStrategic& enemy = *clan->GetInfMapEnemy();
  const CAiGridMap& grid = enemy.GetGrid();
  // Below three cells the unsigned count - 3 in the draws would wrap to a huge number.
  if (grid.GetCountX() < 3 || grid.GetCountZ() < 3) {
    ++m_noTileFound;
    return;
  }
  const CAiInfluenceMapResource& resources = main->GetResourceMap();
  for (int attempt = 0; attempt < 5; ++attempt) {
    // The + 1 keeps draws off row and column 0, so tile (0,0) can stand for "none chosen yet".
    const uint32_t gx = Draw(grid.GetCountX() - 3) + 1u;
    const uint32_t gz = Draw(grid.GetCountZ() - 3) + 1u;
    if (enemy.TestBits({gx, gz}, 4, 2)) continue;
    if (!m_arial && resources.GetValue(gx, gz, CAiInfluenceMapResource::kLayerImpassable) == 1) continue;
    // Counts the tile's corners outside the group's sector. Two of four may lie outside, so a tile
    // on a sector's edge still passes; three rule it out. This holds for m_arial groups too.
    uint32_t bad = 0;
    for (uint32_t a = 0; a <= 1; ++a) {
      for (uint32_t b = 0; b <= 1; ++b) {
        const SAiPoint corner = grid.CellToWorld(gx + a, gz + b);
        const uint32_t s = SectorAt(corner.x, corner.z);
        if (s == 0 || s != sector) ++bad;
      }
    }
    if (bad <= 2) {
      m_targetGrid = {gx, gz};
      break;
    }
  }
  // If all five draws failed, m_targetGrid still holds the tile of an earlier call, and the spot
  // is searched there.
  if (m_targetGrid.i != 0 || m_targetGrid.j != 0) {
    const CGdWorld* world = World();
    const float width = world ? world->GetWorldSizeXMeter() : 0.0f;
    const float height = world ? world->GetWorldSizeYMeter() : 0.0f;
    // The inverse is the cell's size in whole metres, rounded down: 0.25 cells per metre gives 4.
    const uint32_t kx = static_cast<uint32_t>(1.0f / grid.GetCellsPerMetreX());
    const uint32_t kz = static_cast<uint32_t>(1.0f / grid.GetCellsPerMetreZ());
    for (int attempt = 0; attempt < 5; ++attempt) {
      const uint32_t ox = Draw(kx);
      const uint32_t oz = Draw(kz);
      SAiPoint q = grid.CellToWorld(m_targetGrid.i, m_targetGrid.j);
      q.x += static_cast<float>(ox);
      q.z += static_cast<float>(oz);
      // Without a world both sizes are 0, so this rejects every point and no target is set.
      if (q.x < 2.0f || q.x > width - 2.0f || q.z < 2.0f || q.z > height - 2.0f) continue;
      if (!m_arial && SectorAt(q.x, q.z) != sector) continue;
      SGdPoint2 spot{0.0f, 0.0f};
      FindFreeSpotForUnitType({q.x, q.z}, sector, {0.0f, 2.0f}, GetBiggestRadiusType(), 0.0f, false, spot, false);
      // The spot was preset to zero, so a zero here means that the search found nothing.
      if (!AiIsZeroPoint({spot.x, spot.y})) {
        m_targetpoint = {spot.x, spot.y};
        // The tile is marked only once it has given a spot; a tile without one can be drawn again.
        enemy.SetBits(m_targetGrid, 4, 2);
        break;
      }
    }
  }
  if (AiIsZeroPoint(m_targetpoint)) ++m_noTileFound;
}

CAiActivityScoutAerial::CAiActivityScoutAerial(CBaseStreamInput& in) : CAiActivity(in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 1) {
    throw std::runtime_error("CAiActivityScoutAerial::CAiActivityScoutAerial: wrong file version! (Version: " +
                             std::to_string(version) + ")");
  }
  m_x = StreamRead<float>(in);
  m_y = StreamRead<float>(in);
  // No count is stored: the length of m_values is part of the layout, so changing it needs a new
  // version here and in Save.
  for (uint32_t& v : m_values) v = StreamRead<uint32_t>(in);
}

void CAiActivityScoutAerial::Save(CBaseStreamOutput& out) const {
  CAiActivity::Save(out);
  StreamWrite<uint8_t>(out, 1);
  StreamWrite<float>(out, m_x);
  StreamWrite<float>(out, m_y);
  for (const uint32_t v : m_values) StreamWrite<uint32_t>(out, v);
}
