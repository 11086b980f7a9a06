/*
 * Spreads a body of water over the world's cells and takes it away again, both by breadth-first
 * floods from the body's point. The constructors settle the water id first and then cover, because
 * the id is written into the covered cells; the destructor clears the cells and then gives up the
 * id. The flood's state lives in the world's cell flags, so without a world nothing is covered or
 * cleared. The placement test walks a similar flood on a scratch array and leaves the world
 * unchanged.
 */
#include "gd/world/GdWater.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include "base/BaseStream.h"
#include "base/DbgLogger.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdTerrain.h"
#include "gd/world/GdSpatialQuery.h"
#include "gd/world/GdWorld.h"

namespace {
constexpr float kWaterCell = CGdWorld::kCellMetres;
constexpr float kPerMetre = CGdWorld::kSamplesPerMetre;

CGdWorld* WaterWorld() {
  CGdIdAdministration* registry = GetGdIdAdministration();
  return registry ? registry->GetWorld() : nullptr;
}

bool InsideX(const CGdWorld& world, float x) { return x >= 0.0f && x < world.GetWorldSizeXMeter(); }
bool InsideZ(const CGdWorld& world, float z) { return z >= 0.0f && z < world.GetWorldSizeYMeter(); }

float LowestCorner(const CGdWorld& world, int32_t i, int32_t j) {
  return std::min(std::min(world.GetHeightSample(i, j), world.GetHeightSample(i + 1, j)),
                  std::min(world.GetHeightSample(i, j + 1), world.GetHeightSample(i + 1, j + 1)));
}

using Cell = std::pair<int32_t, int32_t>;

// Floor, not truncation: a point at -0.5 m must give cell -1, which the floods reject, and not
// cell 0, which lies on the map.
Cell StartCell(float x, float z) {
  return {static_cast<int32_t>(std::floor(x * kPerMetre)), static_cast<int32_t>(std::floor(z * kPerMetre))};
}

// Cells connect by their edges only, so water does not pass diagonally. Nothing is checked here;
// the floods test a cell when they take it from the queue.
void PushNeighbours(std::deque<Cell>& queue, const Cell& c) {
  queue.push_back({c.first - 1, c.second});
  queue.push_back({c.first + 1, c.second});
  queue.push_back({c.first, c.second - 1});
  queue.push_back({c.first, c.second + 1});
}

template <class... Args>
void Warn(const char* format, Args... args) {
  // The current step goes in as the first argument, so a format has to start with an integer field
  // for it.
  CDbgLogger::Instance()->LogFormatted(kLogWarn, "GD", format, static_cast<int>(GdCurrentStep()), args...);
}

// Version 1 stored only a kind, which named the colour set.
const char* Version1ColorSet(uint32_t kind) {
  // Kind 3 gives "Lake3"; a kind of 5 or more falls back to "default".
  static const char* const kNames[] = {"default", "Lake1", "Lake2", "Lake3", "Lake4"};
  return kind < 5 ? kNames[kind] : "default";
}
}  // namespace

CGdWater::CGdWater(const CGeoVector3& position, const SGdWaterDescription& description, uint32_t formatVersion)
    : CGdEntityPositioned(kGdCategoryWater, 0, position, 0.0f),
      m_formatVersion(formatVersion),
      m_description(description) {
  if (CGdWorld* world = WaterWorld()) m_waterId = world->GetWaterMap().AddWater(this);
  // Puts the point on the terrain; the height passed to the constructor is not kept.
  SetPosition(position);
  CoverFill();
}

CGdWater::CGdWater(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
    : CGdEntityPositioned(kGdCategoryWater, 0, in, mode, load) {
  m_formatVersion = StreamRead<uint8_t>(in);
  // The low seven bits select the layout and bit 7 marks a legacy body: 0x85 is layout 5 with the
  // legacy rule. The whole byte stays in m_formatVersion, since IsLegacy needs both parts.
  const uint32_t layout = m_formatVersion & 0x7F;
  if (layout < 1 || layout > kVersion) throw std::runtime_error("CGdWater::CGdWater: mapfile: wrong version!");
  m_description.WaterLevel = StreamRead<float>(in);
  m_description.Kind = StreamRead<uint8_t>(in);
  if (layout == 1) {
    m_description.ColorParameterSet = Version1ColorSet(m_description.Kind);
    m_description.WaveParameterSet = "default";
  } else {
    StreamReadString(in, m_description.ColorParameterSet);
    // The lava name sits between the two older names, so the reading order matters. Layouts 2 and
    // 3 lack it and leave the name empty.
    if (layout >= 4) StreamReadString(in, m_description.LavaParameterSet);
    StreamReadString(in, m_description.WaveParameterSet);
    if (layout == 5) m_waterId = StreamRead<uint16_t>(in);
  }
  // Layouts before 5 carry no id: such a body keeps id 0, does not enter the water map, and covers
  // its cells with id 0.
  if (CGdWorld* world = WaterWorld(); world && m_waterId != 0) world->GetWaterMap().SetWater(m_waterId, this);
  CoverFill();
}

CGdWater::~CGdWater() {
  ClearFill();
  if (CGdWorld* world = WaterWorld(); world && m_waterId != 0) world->GetWaterMap().RemoveWater(m_waterId);
}

// Writes the newest layout whatever version was loaded, so a body from version 1 is saved with the
// names that were derived from its kind. The order of the fields must match the layout 5 path of
// the loading constructor.
void CGdWater::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdEntityPositioned::Save(out, mode, save);
  // A legacy body stays legacy: its fills keep the one-corner rule.
  StreamWrite<uint8_t>(out, IsLegacy() ? uint8_t(kVersion | kLegacyBit) : kVersion);
  StreamWrite<float>(out, m_description.WaterLevel);
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(m_description.Kind));
  StreamWriteString(out, m_description.ColorParameterSet);
  StreamWriteString(out, m_description.LavaParameterSet);
  StreamWriteString(out, m_description.WaveParameterSet);
  StreamWrite<uint16_t>(out, m_waterId);
}

void CGdWater::ComputeChecksum(CBaseStreamOutput& out) {
  CGdEntityPositioned::ComputeChecksum(out);
  // Of this class's own data only the level and the kind count; parameter set names and the water
  // id can differ without changing the checksum.
  StreamWrite<float>(out, m_description.WaterLevel);
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(m_description.Kind));
}

// Replaces the given height by the terrain height at x and z. The covered cells are not touched,
// and ClearFill later starts from the position held then, so that point has to stay within the
// covered water.
void CGdWater::SetPosition(const CGeoVector3& position) {
  CGdEntityPositioned::SetPosition({position.x, GdTerrainHeightAt(position.x, position.z), position.z});
}

// Takes an entity id of the registry, not the 16-bit water id that the cells carry.
CGdEntity* CGdWater::GetWaterById(uint32_t entityId) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  return registry ? registry->GetEntity(entityId) : nullptr;
}

// The water flag doubles as the visited mark: a covered cell is refused when a neighbour queues it
// again, which ends the flood. Dry cells are not marked and may be measured more than once.
void CGdWater::CoverFill() {
  CGdWorld* world = WaterWorld();
  if (!world) return;
  const bool legacy = IsLegacy();
  const float level = m_description.WaterLevel;
  std::deque<Cell> queue{StartCell(GetWorldPosition().x, GetWorldPosition().z)};
  // The cells that turn blocking go to the path grid as one area at the end:
  // cell by cell, a running game would rebuild its sectors for each.
  int32_t x0 = std::numeric_limits<int32_t>::max(), y0 = x0, x1 = -1, y1 = -1;
  while (!queue.empty()) {
    const Cell c = queue.front();
    queue.pop_front();
    const auto [i, j] = c;
    // Tests the centre of the cell, half a cell away from the border, so rounding at the map edge
    // cannot decide whether the last cell counts.
    if (i < 0 || j < 0 || !InsideX(*world, (float(i) + 0.5f) * kWaterCell) || !InsideZ(*world, (float(j) + 0.5f) * kWaterCell))
      continue;
    if (world->GetWorldFlag(i, j) & (kGdWorldFlagWater | kGdWorldFlagNoFlood)) continue;
    // With corners at 2.0, 1.2, 1.8 and 2.2 and a level of 1.5, a legacy body reads only the first
    // corner and stays out, while a modern one takes 1.2 and floods the cell.
    const float ground = legacy ? world->GetHeightSample(i, j) : LowestCorner(*world, i, j);
    if (ground > level) continue;
    // At level 3.0, ground at 2.5 is exactly 0.5 deep and still shallow; ground at 2.0 makes the
    // cell deep. The last argument holds back the report to the path grid for each cell.
    if (world->SetWaterCell(SGdPoint2{float(i), float(j)}, level, level - ground <= kShallowDepth, m_waterId, false)) {
      x0 = std::min(x0, i);
      y0 = std::min(y0, j);
      x1 = std::max(x1, i + 1);
      y1 = std::max(y1, j + 1);
    }
    PushNeighbours(queue, c);
  }
  // x1 is still -1 if no cell was collected, and then there is no area to report.
  if (x1 >= 0) world->TellPathGridBlocked(x0, y0, x1, y1);
}

void CGdWater::ClearFill() {
  CGdWorld* world = WaterWorld();
  if (!world) return;
  std::deque<Cell> queue{StartCell(GetWorldPosition().x, GetWorldPosition().z)};
  while (!queue.empty()) {
    const Cell c = queue.front();
    queue.pop_front();
    const auto [i, j] = c;
    if (i < 0 || j < 0 || !InsideX(*world, float(i) * kWaterCell) || !InsideZ(*world, float(j) * kWaterCell)) continue;
    // Follows the water flag alone and compares neither level nor id. Clearing the flag also marks
    // the cell as done, so it is refused when queued again.
    if (!(world->GetWorldFlag(i, j) & kGdWorldFlagWater)) continue;
    world->ClearWaterCell(SGdPoint2{float(i), float(j)}, kGdWorldFlagWater | kGdWorldFlagDeepWater);
    PushNeighbours(queue, c);
  }
}

bool CGdWater::IsPlacable(float x, float z, float level, uint32_t formatVersion) {
  CGdWorld* world = WaterWorld();
  if (!world) return false;
  const uint32_t width = world->GetWorldSizeX(), height = world->GetWorldSizeY();
  // One mark per cell, kept apart from the world flags because a mere test must not change the
  // world.
  std::vector<uint8_t> visited(size_t(width) * height);
  auto visit = [&](int32_t i, int32_t j) -> uint8_t& { return visited[size_t(j) * width + size_t(i)]; };
  uint32_t tested = 0;

  if (!IsLegacyVersion(formatVersion)) {
    std::deque<Cell> queue{StartCell(x, z)};
    while (!queue.empty()) {
      const Cell c = queue.front();
      queue.pop_front();
      const auto [i, j] = c;
      // Comes before the flags and marks are read, as both are indexed by the cell. Reaching the
      // outside refuses the whole body, where CoverFill would just stop at the edge.
      if (i < 0 || j < 0 || !InsideX(*world, float(i) * kWaterCell) || !InsideZ(*world, float(j) * kWaterCell) ||
          uint32_t(i) >= width || uint32_t(j) >= height) {
        Warn("[%i] CGdWater::IsPlacable: position out of bounds (Coord: %d, %d)", i, j);
        return false;
      }
      ++tested;
      const uint8_t flags = world->GetWorldFlag(i, j);
      if (visit(i, j) || (flags & kGdWorldFlagNoFlood)) continue;
      // Tested before the ground height, so water that only borders the flooded area on a higher
      // cell refuses the body too.
      if (flags & kGdWorldFlagWater) {
        Warn("[%i] CGdWater::IsPlacable: entity hit other water entity during check (Coord: %d, %d)", i, j);
        return false;
      }
      visit(i, j) = 1;
      if (LowestCorner(*world, i, j) > level) continue;
      PushNeighbours(queue, c);
    }
    return tested > 0;
  }

  // The legacy test walks positions in metres, one cell size apart, and keeps the start point's
  // offset within its cell; the entity query below is centred on these positions.
  std::deque<std::pair<float, float>> queue{{x, z}};
  CGdSpatialQuery query;
  const SGdCategoryMask mask{(1u << kGdCategoryFigure) | (1u << kGdCategoryBuilding), 0};
  while (!queue.empty()) {
    const auto [px, pz] = queue.front();
    queue.pop_front();
    const double dx = px, dz = pz;
    if (!InsideX(*world, px) || !InsideZ(*world, pz)) {
      Warn("[%i] CGdWater::IsPlacable: position out of bounds (Coord: %.2f, %.2f)", dx, dz);
      return false;
    }
    const int32_t i = static_cast<int32_t>(px * kPerMetre), j = static_cast<int32_t>(pz * kPerMetre);
    const uint8_t flags = world->GetWorldFlag(i, j);
    if (flags & kGdWorldFlagWater) {
      Warn("[%i] CGdWater::IsPlacable: entity hit other water entity during check (Coord: %.2f, %.2f)", dx, dz);
      return false;
    }
    ++tested;
    if (uint32_t(i) >= width || uint32_t(j) >= height || visit(i, j) || (flags & kGdWorldFlagNoFlood)) continue;
    visit(i, j) = 1;
    if (world->GetHeightSample(i, j) > level) continue;
    // The query object serves the whole walk and taking a new mask does not empty it, so the last
    // position's results are dropped here.
    query.Clear();
    query.QueryCircle(SGdPoint2{px, pz}, 1.0f, mask);
    if (query.Count() == 0) {
      queue.push_back({px - kWaterCell, pz});
      queue.push_back({px + kWaterCell, pz});
      queue.push_back({px, pz - kWaterCell});
      queue.push_back({px, pz + kWaterCell});
      continue;
    }
    while (CGdEntityPositioned* e = query.Next()) {
      Warn("[%i] CGdWater::IsPlacable: entity hit during check (Entity: %u / Category: %u / Coord: %.2f, %.2f)",
           e->GetId(), e->GetCategory(), double(e->GetWorldPosition().x), double(e->GetWorldPosition().z));
    }
    return false;
  }
  // A start point that floods queues four neighbours and brings the count above 1. A count of 1
  // means that the start cell itself was too high or barred from flooding, which refuses the body.
  return tested > 1;
}
