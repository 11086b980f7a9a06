/*
 * Stores 16-bit values per grid cell in several layers and, for the strategic maps, counts
 * entities in them and spreads the counts over neighbouring cells. CAiInfluenceMap gives clamped
 * access to single cells, while the data classes own the layers and decide which ones are counted,
 * spread and saved. An entity's category and task select its count layer through CountLayer, and
 * its ground position selects the cell. Spread rebuilds the derived layers from the counts, so
 * they show later changes only after it runs again.
 */
#include "ai/AiInfluenceMap.h"

#include <bit>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "ai/AiInfluenceMapResource.h"
#include "ai/AiMain.h"
#include "base/BaseStream.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdEntityCast.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdFigure.h"

namespace {
constexpr uint8_t kStoredFlag = 1;

// Holds at the top instead of wrapping: 65000 + 1000 gives 65535.
uint16_t Saturated(uint32_t sum) { return sum > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(sum); }

// Single precision, truncated toward zero, low 16 bits; no non-finite value
// reaches the integer conversion.
uint16_t TruncLow16(float value) {
  // NaN and infinity give 0 as well. Below 2^32 the upper bits are dropped, so 2.9 gives 2 and
  // 70000 gives 70000 - 65536 = 4464; from 2^32 on the conversion would be undefined, hence the
  // fixed 0xFFFF.
  if (!std::isfinite(value) || value <= 0.0f) return 0;
  if (value >= 4294967296.0f) return 0xFFFF;
  return static_cast<uint16_t>(static_cast<uint32_t>(value));
}

uint32_t TaskOf(const CGdEntity& entity) {
  const auto* figure = GdAsFigure(&entity);
  return figure ? figure->GetTask() : 0;
}

SAiPoint GroundOf(const CGdEntity& entity) {
  const auto* positioned = GdAsPositioned(&entity);
  if (!positioned) return {};
  return {positioned->GetWorldPosition().x, positioned->GetWorldPosition().z};
}
}  // namespace

// Each layer gets one zero per grid cell, and LoadLayer later compares stored data with this size.
CAiInfluenceMapData::CAiInfluenceMapData(const CAiGridMap& grid, uint32_t layers)
    : m_grid(grid), m_layers(layers, AiLayer(grid.GetCellCount(), 0)) {}

void CAiInfluenceMapData::WriteCrc(CBaseStreamOutput& out) const {
  m_sum.Write(out, [this](CBaseStreamOutput& sum) {
    for (const AiLayer& layer : m_layers) {
      // Both branches have to feed the same bytes in the same order, or machines of different byte
      // order would disagree on the checksum.
      if constexpr (std::endian::native == std::endian::little) {
        // The values' memory is their little-endian image.
        sum.Write(layer.data(), static_cast<uint32_t>(layer.size() * sizeof(uint16_t)));
      } else {
        for (const uint16_t value : layer) StreamWrite<uint16_t>(sum, value);
      }
    }
  });
}

// --- the map object ------------------------------------------------------------------

void CAiInfluenceMap::Save(CBaseStreamOutput& out, uint32_t mode) const {
  if (mode == kGdModeSavegame) StreamWrite<uint8_t>(out, kStoredFlag);
}

// Consumes the flag byte without checking it. The strategic map reads and checks that byte itself
// and therefore does not call this method.
void CAiInfluenceMap::Load(CBaseStreamInput& in, uint32_t mode) {
  if (mode == kGdModeSavegame) StreamRead<uint8_t>(in);
}

// Coordinates beyond the grid are clamped to it, so they reach an edge cell instead of failing.
// Null comes back only for a layer without cells, which the setters ignore and GetValue reads as
// 0.
uint16_t* CAiInfluenceMap::Cell(const SAiCell& c, uint32_t layer) {
  AiLayer& values = m_data->EditLayer(layer);
  if (values.empty()) return nullptr;
  return &values[GetGrid().GetCellIndex(GetGrid().Clamp(c.i, c.j))];
}

const uint16_t* CAiInfluenceMap::Cell(const SAiCell& c, uint32_t layer) const {
  const AiLayer& values = GetData().GetLayer(layer);
  if (values.empty()) return nullptr;
  return &values[GetGrid().GetCellIndex(GetGrid().Clamp(c.i, c.j))];
}

uint16_t CAiInfluenceMap::GetValue(uint32_t i, uint32_t j, uint32_t layer) const {
  const uint16_t* v = Cell({i, j}, layer);
  return v ? *v : 0;
}

uint16_t CAiInfluenceMap::GetValueAt(float x, float z, uint32_t layer) const {
  return GetValue(GetGrid().WorldToCell(x, z), layer);
}

void CAiInfluenceMap::SetValue(const SAiCell& c, uint32_t layer, uint16_t value) {
  if (uint16_t* v = Cell(c, layer)) *v = value;
}

void CAiInfluenceMap::AddValue(const SAiCell& c, uint32_t layer, uint32_t amount) {
  if (uint16_t* v = Cell(c, layer)) *v = Saturated(static_cast<uint32_t>(*v) + amount);
}

void CAiInfluenceMap::SubtractValue(const SAiCell& c, uint32_t layer, uint32_t amount) {
  if (uint16_t* v = Cell(c, layer)) *v = static_cast<uint16_t>(*v - amount);
}

// True only if all the given bits are set: a cell of 6 passes for 2, 4 or 6, but not for 3. With
// no bits given it is true.
bool CAiInfluenceMap::TestBits(const SAiCell& c, uint32_t layer, uint16_t bits) const {
  return (GetValue(c, layer) & bits) == bits;
}

void CAiInfluenceMap::SetBits(const SAiCell& c, uint32_t layer, uint16_t bits) {
  if (uint16_t* v = Cell(c, layer)) *v = static_cast<uint16_t>(*v | bits);
}

void CAiInfluenceMap::ClearBits(const SAiCell& c, uint32_t layer, uint16_t bits) {
  if (uint16_t* v = Cell(c, layer)) *v = static_cast<uint16_t>(*v & ~bits);
}

SAiPoint CAiInfluenceMap::FindMaxCell(uint32_t layer) const {
  const CAiGridMap& grid = GetGrid();
  const AiLayer& values = GetData().GetLayer(layer);
  uint16_t best = 0;
  SAiCell at;
  for (uint32_t i = 0; i < grid.GetCountX(); ++i) {
    for (uint32_t j = 0; j < grid.GetCountZ(); ++j) {
      const uint16_t v = values[grid.GetCellIndex(i, j)];
      // The strict comparison keeps the first cell found on a tie, in order of i and then j, so
      // the result is the same on each run.
      if (v > best) {
        best = v;
        at = {i, j};
      }
    }
  }
  // A layer of zeros has no maximum and gives a default point, which the caller cannot tell from a
  // real one by a separate flag.
  if (best == 0) return {};
  // The half steps aim at the middle of the cell: cell 3, 7 is converted as 3.5, 7.5.
  return grid.CellToWorldF(static_cast<float>(at.i) + 0.5f, static_cast<float>(at.j) + 0.5f);
}

// --- strategic data ----------------------------------------------------------------------

void CAiInfluenceMapDataStrategic::Propagate(float factor, uint32_t passes, uint32_t source, uint32_t destination,
                                             const AiLayer* impassable) {
  const AiLayer& src = GetLayer(source);
  AiLayer& dst = EditLayer(destination);
  // Starts from zero, so nothing remains of an earlier spread. Source and destination must be
  // different layers, or the counts would be wiped here.
  std::fill(dst.begin(), dst.end(), 0);
  // Without an impassable layer, or beyond its end, a cell counts as free.
  const auto blocked = [impassable](uint32_t index) -> uint16_t {
    return impassable && index < impassable->size() ? (*impassable)[index] : 0;
  };
  const auto visit = [&](uint32_t i, uint32_t j, uint32_t ni, uint32_t nj) {
    const uint32_t cell = m_grid.GetCellIndex(i, j);
    // A cell marked above 1 receives nothing. One marked exactly 1 still receives, but the test on
    // the neighbour below keeps it from passing anything on.
    if (blocked(cell) > 1) return;
    const uint32_t nb = m_grid.GetCellIndex(ni, nj);
    uint16_t contribution = 0;
    if (blocked(nb) == 0) {
      // Takes the neighbour's own count, weighted by 100, plus what it has gathered so far. With
      // factor 0.25, a count of 2 and 40 gathered, the cell gains 0.25 * (40 + 200) = 60. The
      // destination is updated in place, so later visits see this result and the visiting order
      // matters.
      contribution = TruncLow16(factor * (static_cast<float>(dst[nb]) + 100.0f * static_cast<float>(src[nb])));
    }
    dst[cell] = Saturated(static_cast<uint32_t>(dst[cell]) + contribution);
  };
  // Only the low byte of the pass count is used; 256 runs no pass and leaves the destination at
  // zero.
  for (uint32_t pass = 0; pass < (passes & 0xFF); ++pass) AiSweepPass(m_grid, false, visit);
}

// Null without the AI main object, in which case Propagate treats the whole grid as passable.
const AiLayer* CAiInfluenceMapDataStrategic::RunningImpassableLayer() {
  CAiMain* main = AiGetMain();
  if (!main) return nullptr;
  return &std::as_const(main->GetResourceMap()).GetData().GetLayer(CAiInfluenceMapResource::kLayerImpassable);
}

void CAiInfluenceMapDataStrategic::CountEntity(AiLayer& layer, bool add, float x, float z) {
  if (layer.empty()) return;
  uint16_t& v = layer[m_grid.GetCellIndex(m_grid.WorldToCell(x, z))];
  if (add) {
    // A full counter stays at 65535 instead of wrapping to 0.
    if (v != 0xFFFF) ++v;
  } else {
    --v;  // removes only what was entered at the same place
  }
}

void CAiInfluenceMapDataStrategic::UpdateEntity(uint32_t category, uint32_t task, bool add, float x, float z) {
  CountEntity(EditLayer(CountLayer(category, task)), add, x, z);
}

bool CAiInfluenceMapDataStrategic::IsMoveUnchanged(uint32_t category, uint32_t task, float oldX, float oldZ,
                                                   float x, float z) const {
  const AiLayer& layer = GetLayer(CountLayer(category, task));
  if (layer.empty()) return false;
  const uint32_t cell = m_grid.GetCellIndex(m_grid.WorldToCell(x, z));
  // Within one cell, removing and adding again cancel out, as in 5 to 4 to 5, so MoveEntity can
  // skip both. The count must be nonzero because only then does one step down and one up surely
  // restore it.
  return cell == m_grid.GetCellIndex(m_grid.WorldToCell(oldX, oldZ)) && layer[cell] != 0;
}

// Writes a flag byte, the cell count and then four bytes per value, although the values have 16
// bits: 100 cells take 1 + 4 + 400 bytes. LoadLayer depends on this layout.
void CAiInfluenceMapDataStrategic::SaveLayer(CBaseStreamOutput& out, uint32_t layer) const {
  StreamWrite<uint8_t>(out, kStoredFlag);
  const AiLayer& values = GetLayer(layer);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(values.size()));
  for (const uint16_t v : values) StreamWrite<uint32_t>(out, v);
}

void CAiInfluenceMapDataStrategic::LoadLayer(CBaseStreamInput& in, uint32_t layer, const char* who) {
  const uint8_t flag = StreamRead<uint8_t>(in);
  if (flag != kStoredFlag) {
    throw std::runtime_error(std::string(who) + "::Load: wrong file version! (Version: " + std::to_string(flag) + ")");
  }
  AiLayer& values = EditLayer(layer);
  const uint32_t n = StreamReadCount(in, 4);
  // Tested before any cell is overwritten, so a layer of the wrong size leaves the present values
  // untouched.
  if (n != values.size()) {
    throw std::runtime_error(std::string(who) + "::Load: stored cells do not fit the grid (Cells: " +
                             std::to_string(n) + ")");
  }
  // The narrowing loses nothing for data from SaveLayer, which writes values of at most 65535.
  for (uint16_t& v : values) v = static_cast<uint16_t>(StreamRead<uint32_t>(in));
}

void CAiInfluenceMapStrategicFriendly::Save(CBaseStreamOutput& out, uint32_t mode) const {
  // Only layer 3 is stored. The counts in layers 0 and 1 and the spread in layer 2 are not part of
  // the savegame.
  if (mode == kGdModeSavegame) SaveLayer(out, 3);
}

void CAiInfluenceMapStrategicFriendly::Load(CBaseStreamInput& in, uint32_t mode) {
  if (mode == kGdModeSavegame) LoadLayer(in, 3, "CAiInfluenceMapStrategicFriendly");
}

// Figures other than workers go to layer 0; workers and entities that are not figures share layer
// 1.
uint32_t CAiInfluenceMapStrategicFriendly::CountLayer(uint32_t category, uint32_t task) const {
  return (category == kGdCategoryFigure && task != CGdFigure::kTaskWorker) ? 0 : 1;
}

void CAiInfluenceMapStrategicFriendly::Spread(float factor, uint32_t passes) {
  if (GetLayer(0).empty()) return;
  // Only layer 1 is spread, into layer 2; the figures counted in layer 0 are left out.
  Propagate(factor, passes, 1, 2, RunningImpassableLayer());
}

void CAiInfluenceMapStrategicHostile::Save(CBaseStreamOutput& out, uint32_t mode) const {
  // Only layer 4 is stored, which neither the counting nor the spreading writes.
  if (mode == kGdModeSavegame) SaveLayer(out, 4);
}

void CAiInfluenceMapStrategicHostile::Load(CBaseStreamInput& in, uint32_t mode) {
  if (mode == kGdModeSavegame) LoadLayer(in, 4, "CAiInfluenceMapStrategicHostile");
}

// Same split as on the friendly side, but the second group is counted in layer 2, since layer 1
// holds the spread of layer 0.
uint32_t CAiInfluenceMapStrategicHostile::CountLayer(uint32_t category, uint32_t task) const {
  return (category == kGdCategoryFigure && task != CGdFigure::kTaskWorker) ? 0 : 2;
}

void CAiInfluenceMapStrategicHostile::Spread(float factor, uint32_t passes) {
  if (GetLayer(0).empty()) return;
  const AiLayer* impassable = RunningImpassableLayer();
  // The two spreads share no layer, so neither affects the other's result.
  Propagate(factor, passes, 2, 3, impassable);
  Propagate(factor, passes, 0, 1, impassable);
}

// --- strategic map ----------------------------------------------------------------------------

namespace {
// Any kind other than kFriendly gets the hostile data.
std::unique_ptr<CAiInfluenceMapData> StrategicData(const CAiGridMap& grid, uint32_t kind) {
  if (kind == CAiInfluenceMapStrategic::kFriendly) return std::make_unique<CAiInfluenceMapStrategicFriendly>(grid);
  return std::make_unique<CAiInfluenceMapStrategicHostile>(grid);
}
}  // namespace

CAiInfluenceMapStrategic::CAiInfluenceMapStrategic(const CAiGridMap& grid, uint32_t kind)
    : CAiInfluenceMap(StrategicData(grid, kind)), m_kind(kind) {}

void CAiInfluenceMapStrategic::Save(CBaseStreamOutput& out, uint32_t mode) const {
  // The map's flag byte comes first and the data's own flag follows, so a savegame holds two of
  // them in a row; Load checks both in that order.
  CAiInfluenceMap::Save(out, mode);
  m_data->Save(out, mode);
}

void CAiInfluenceMapStrategic::Load(CBaseStreamInput& in, uint32_t mode) {
  if (mode != kGdModeSavegame) return;
  const uint8_t flag = StreamRead<uint8_t>(in);
  if (flag != kStoredFlag) {
    throw std::runtime_error("CAiInfluenceMapStrategic::Load: wrong file version! (Version: " + std::to_string(flag) +
                             ")");
  }
  m_data->Load(in, mode);
}

// Layer and cell come from the entity's present task and position. An entity has to be removed
// with the task and place it was added with, or a different counter is reduced.
void CAiInfluenceMapStrategic::AddEntity(const CGdEntity& entity) {
  const SAiPoint p = GroundOf(entity);
  Update(entity.GetCategory(), TaskOf(entity), true, p.x, p.z);
}

void CAiInfluenceMapStrategic::RemoveEntity(const CGdEntity& entity) {
  const SAiPoint p = GroundOf(entity);
  Update(entity.GetCategory(), TaskOf(entity), false, p.x, p.z);
}

// For an entity that has already left the place where it was counted; the caller supplies the old
// position.
void CAiInfluenceMapStrategic::RemoveEntityAt(const CGdEntity& entity, float x, float z) {
  Update(entity.GetCategory(), TaskOf(entity), false, x, z);
}

void CAiInfluenceMapStrategic::MoveEntity(const CGdEntity& entity, float oldX, float oldZ) {
  const uint32_t category = entity.GetCategory();
  const uint32_t task = TaskOf(entity);
  const SAiPoint p = GroundOf(entity);
  if (m_data->IsMoveUnchanged(category, task, oldX, oldZ, p.x, p.z)) return;
  // Both updates use the present task, so this handles a change of place but not a change of task.
  Update(category, task, false, oldX, oldZ);
  Update(category, task, true, p.x, p.z);
}
