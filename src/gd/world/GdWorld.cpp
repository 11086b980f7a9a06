/*
 * Holds the terrain of a game world as grids and height fields of one shared size, loads and saves
 * them, and keeps the data derived from them in step. Cell flags and terrain types combine into
 * merged block bits, whose changes go on to the path grid; ground and water heights combine into
 * the flight altitude field. Edits gathered in a region take effect through ApplyRegion, which
 * updates the derived data before it tells the listeners. Two checksum sums cover the fields and
 * the grids and must be invalidated when their data changes.
 */
#include "gd/world/GdWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "base/GeoTransform.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/world/GdPathGrid.h"
#include "gd/world/GdSpatialIndex.h"
#include "gd/world/GdSpatialQuery.h"
#include "geo/GeoMesh.h"
#include "geo/TrnHeightField.h"

namespace {
[[noreturn]] void Refuse(const std::string& what) { throw std::runtime_error("CGdWorld::CGdWorld: " + what); }

// How much of a surface `d` cells away (the larger axis distance) lifts the
// flight altitude.
float AviaticWeight(float d) { return std::min(std::max(1.25f - d * 0.20408162f * 0.5f, 0.0f), 1.0f); }

// The field has one column per cell but its extent is in metres: 100 columns span 140 m.
std::unique_ptr<CTrnHeightField> MakeField(uint16_t x, uint16_t y) {
  auto field = std::make_unique<CTrnHeightField>(x, y);
  field->SetExtent(static_cast<float>(x) * CGdWorld::kCellMetres, static_cast<float>(y) * CGdWorld::kCellMetres);
  return field;
}

// ReadTextures reads the same two values in this order, and ComputeChecksum writes them as well,
// so a change here alters the file records and the checksum together.
void WriteTexture(CBaseStreamOutput& out, const SGdTerrainTexture& t) {
  StreamWriteString(out, t.Name);
  StreamWrite<uint32_t>(out, t.Blocked);
}
}  // namespace

// ---------------------------------------------------------------------------
// Construction

CGdWorld::CGdWorld(uint16_t sizeX, uint16_t sizeY) : CGdEntity(kGdCategoryWorld, 0), m_sizeX(sizeX), m_sizeY(sizeY) {
  SetMetreExtents();
  m_blockMerged = CGdBitGrid(sizeX, sizeY);
  m_worldFlags = CGdByteGrid(sizeX, sizeY);
  // Slots count from 0 and the names from 01, so slot 0 gets the name ending in 01.
  for (uint32_t i = 0; i < kTextureSlots; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "base/gfx/terrain/westguards/terrain_westguards_%02u", i + 1);
    m_textures[i].Name = name;
  }
  m_heightField = MakeField(sizeX, sizeY);
  m_aviaticField = MakeField(sizeX, sizeY);
  m_waterLevel = MakeField(sizeX, sizeY);
  m_types = CGdByteGrid(sizeX, sizeY);
  SetupRasterizer();
  CreateGdSpatialIndex(sizeX, sizeY);
  // The path grid is handed the merged block bits, so they must have their final size by now.
  GdCreatePathGrid(sizeX, sizeY, m_blockMerged);
  m_grass = std::make_unique<CGdGrass>(sizeX, sizeY);
  m_waterMap = CGdWorldWaterMap(sizeX, sizeY);
}

// Reads one of two record layouts. A savegame holds the map file name and the extents in metres; a
// map record holds neither and gets its extents from the cell counts. What the record does not
// hold is built at the end by FinishConstruction.
CGdWorld::CGdWorld(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
    : CGdEntity(kGdCategoryWorld, 0, in, mode, load) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (mode == kGdModeSavegame) {
    if (version != 4 && version != 5) throw std::runtime_error("CGdWorld::CGdWorld:: cant handle savegame-version");
    m_mapFile.clear();
    StreamReadString(in, m_mapFile);
    m_sizeX = StreamRead<uint16_t>(in);
    m_sizeY = StreamRead<uint16_t>(in);
    m_sizeXMeter = StreamRead<float>(in);
    m_sizeYMeter = StreamRead<float>(in);
    // The extents bound every free-spot and border test.
    if (!std::isfinite(m_sizeXMeter) || !std::isfinite(m_sizeYMeter) || m_sizeXMeter <= 0.0f ||
        m_sizeYMeter <= 0.0f) {
      throw std::runtime_error("CGdWorld::CGdWorld: savegame, invalid world extents");
    }
    StreamReadString(in, m_musicLoop);
    StreamReadString(in, m_musicOpener);
    m_musicWaitForCutScene = StreamRead<int32_t>(in);
    ReadTextures(in);
    // Version 4 savegames end before the water map; version 5 has it.
    ReadGridsAndFields(in, version == 5);
  } else {
    // The map layout grew in steps: 12 added the music, 13 the atmosphere names and 14 the water
    // map. Version 11 goes straight from the sizes to the textures.
    if (version < 11 || version > 14) throw std::runtime_error("CGdWorld::CGdWorld:: cant handle map-version");
    m_sizeX = StreamRead<uint16_t>(in);
    m_sizeY = StreamRead<uint16_t>(in);
    if (version >= 12) {
      StreamReadString(in, m_musicLoop);
      StreamReadString(in, m_musicOpener);
      m_musicWaitForCutScene = StreamRead<int32_t>(in);
      if (version >= 13) {
        for (auto& name : m_atmosphereNames) StreamReadString(in, name);
      }
    }
    ReadTextures(in);
    ReadGridsAndFields(in, version == 14);
    SetMetreExtents();
  }
  // Must come before FinishConstruction, which divides by the sizes and builds the rasterizer, the
  // spatial index and the path grid from them.
  Validate();
  // The world's own listener list comes back with the links after loading.
  if (load && mode == kGdModeSavegame) load->ReadSourcePointer(&m_listeners, "CGdWorld::Constructor");
  FinishConstruction();
}

void CGdWorld::SetupRasterizer() {
  // x' = x * 2 / (X * 1.4) - 1, y' = z * 2 / (Y * 1.4) - 1; the height is dropped.
  CGeoMatrix44 projection;
  projection.m[0][0] = 2.0f / (static_cast<float>(m_sizeX) * kCellMetres);
  projection.m[1][1] = 0.0f;
  projection.m[2][2] = 0.0f;
  // The first index is the input axis and the second the output axis, so this entry sends the
  // world's z to the raster's y. In a world 100 cells deep, z = 70 m gives 70 * 2 / 140 - 1 = 0,
  // the middle.
  projection.m[2][1] = 2.0f / (static_cast<float>(m_sizeY) * kCellMetres);
  projection.m[3][0] = -1.0f;
  projection.m[3][1] = -1.0f;
  m_rasterizer.SetTransform(1, projection);
  // With a viewport of the world's size, one raster cell is one world cell, so the spans drawn can
  // be used as cell coordinates.
  m_rasterizer.SetViewport(0, 0, m_sizeX, m_sizeY);
}

void CGdWorld::SetMetreExtents() {
  m_sizeXMeter = static_cast<float>(m_sizeX) * kCellMetres;
  m_sizeYMeter = static_cast<float>(m_sizeY) * kCellMetres;
}

void CGdWorld::ReadTextures(CBaseStreamInputSeekable& in) {
  const uint8_t count = StreamRead<uint8_t>(in);
  // Checked before the loop, which would otherwise write past the slots. With a smaller count the
  // remaining slots keep the values they had.
  if (count > kTextureSlots) Refuse("texture slot count " + std::to_string(count) + " above 32");
  for (uint32_t i = 0; i < count; ++i) {
    StreamReadString(in, m_textures[i].Name);
    m_textures[i].Blocked = StreamRead<uint32_t>(in);
  }
}

// The parts follow each other in the order WriteGridsAndFields writes them. The sizes must have
// been read before, because a record without a water map gets a new one of the world's size.
void CGdWorld::ReadGridsAndFields(CBaseStreamInputSeekable& in, bool withWaterMap) {
  m_fieldsSum.Invalidate();
  m_gridsSum.Invalidate();
  m_blockMerged.Load(in);
  m_types.Load(in);
  m_worldFlags.Load(in);
  m_heightField = std::make_unique<CTrnHeightField>(in);
  m_aviaticField = std::make_unique<CTrnHeightField>(in);
  m_grass = std::make_unique<CGdGrass>(in);
  if (withWaterMap) {
    m_waterMap.Load(in);
  } else {
    m_waterMap = CGdWorldWaterMap(m_sizeX, m_sizeY);
  }
}

void CGdWorld::Validate() const {
  // Every grid is indexed by world cell, and types index the 32 slots: a
  // record that disagrees with its own size would be read out of bounds.
  const uint32_t x = m_sizeX, y = m_sizeY;
  auto check = [&](const char* what, uint32_t w, uint32_t h, uint32_t ew, uint32_t eh) {
    if (w != ew || h != eh) {
      Refuse(std::string(what) + " of " + std::to_string(w) + " x " + std::to_string(h) + " in a world of " +
             std::to_string(x) + " x " + std::to_string(y));
    }
  };
  // Grids of 0 x 0 would match a world of 0 x 0 and pass the checks below, yet SetupRasterizer
  // divides by both sizes.
  if (x == 0 || y == 0) Refuse("empty world");
  check("BlockMerged", m_blockMerged.GetWidth(), m_blockMerged.GetHeight(), x, y);
  check("Types", m_types.GetWidth(), m_types.GetHeight(), x, y);
  check("WorldFlags", m_worldFlags.GetWidth(), m_worldFlags.GetHeight(), x, y);
  check("HeightField", m_heightField->GetColumns(), m_heightField->GetRows(), x, y);
  check("AviaticHeightField", m_aviaticField->GetColumns(), m_aviaticField->GetRows(), x, y);
  check("grass stencil", m_grass->GetStencil().GetWidth(), m_grass->GetStencil().GetHeight(), x, y);
  for (uint32_t i = 0; i < CGdGrass::kLayerCount; ++i) {
    const CGdByteGrid& d = m_grass->GetDensityGrid(i);
    // Density grids are coarser than the world: the expected size is a whole-number division, and
    // a remainder at the edge has no density cell.
    check("grass density", d.GetWidth(), d.GetHeight(), x / CGdGrass::kDensityCell, y / CGdGrass::kDensityCell);
  }
  check("water map", m_waterMap.GetWidth(), m_waterMap.GetHeight(), x, y);
  const uint8_t* types = m_types.GetData();
  // Relies on the size check of the types above, which proves that the data holds x * y entries.
  for (size_t i = 0; i < size_t(x) * y; ++i) {
    if (types[i] >= kTextureSlots) Refuse("terrain type " + std::to_string(types[i]) + " of 32 or more");
  }
}

// Completes both loading paths. The water level field is not part of either record and is created
// here at the world's size.
void CGdWorld::FinishConstruction() {
  m_fieldsSum.Invalidate();
  m_gridsSum.Invalidate();
  SetupRasterizer();
  m_waterLevel = MakeField(m_sizeX, m_sizeY);
  CreateGdSpatialIndex(m_sizeX, m_sizeY);
  GdCreatePathGrid(m_sizeX, m_sizeY, m_blockMerged);
}

// The destructor body runs before the members are destroyed, so the path grid goes while the block
// bits it was created with still exist.
CGdWorld::~CGdWorld() { GdDestroyPathGrid(); }

// ---------------------------------------------------------------------------
// Persistence

void CGdWorld::WriteGridsAndFields(CBaseStreamOutput& out) const {
  // Order and content are the file format. The water map comes last because older records simply
  // end before it.
  m_blockMerged.Save(out);
  m_types.Save(out);
  m_worldFlags.Save(out);
  m_heightField->Save(out);
  m_aviaticField->Save(out);
  m_grass->Save(out);
  m_waterMap.Save(out);
}

// The savegame record and the checksum both start with these fields.
void CGdWorld::WriteHead(CBaseStreamOutput& out) const {
  StreamWriteString(out, m_mapFile);
  StreamWrite<uint16_t>(out, m_sizeX);
  StreamWrite<uint16_t>(out, m_sizeY);
  StreamWrite<float>(out, m_sizeXMeter);
  StreamWrite<float>(out, m_sizeYMeter);
  StreamWriteString(out, m_musicLoop);
  StreamWriteString(out, m_musicOpener);
  StreamWrite<int32_t>(out, m_musicWaitForCutScene);
}

// Both branches always write the texture slots in full and the water map, so the version constants
// must be ones for which the loading constructor expects a water map.
void CGdWorld::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdEntity::Save(out, mode, save);
  if (mode == kGdModeSavegame) {
    StreamWrite<uint8_t>(out, kSaveVersion);
    WriteHead(out);
    StreamWrite<uint8_t>(out, kTextureSlots);
    for (const auto& t : m_textures) WriteTexture(out, t);
    WriteGridsAndFields(out);
    // The listener links are written only if a save listener is given. The loading constructor
    // registers the same list under the same conditions, savegame mode and a load listener.
    if (save) {
      save->SaveSourceInfo(&m_listeners, "CGdWorld::Save");
      for (const auto& e : m_listeners.GetEntries()) save->SaveLinkInfo(&m_listeners, e.listener, "CGdWorld::Save");
    }
    return;
  }
  StreamWrite<uint8_t>(out, kMapVersion);
  StreamWrite<uint16_t>(out, m_sizeX);
  StreamWrite<uint16_t>(out, m_sizeY);
  StreamWriteString(out, m_musicLoop);
  StreamWriteString(out, m_musicOpener);
  StreamWrite<int32_t>(out, m_musicWaitForCutScene);
  // Only the map record holds the atmosphere names; a savegame does not bring them back.
  for (const auto& name : m_atmosphereNames) StreamWriteString(out, name);
  StreamWrite<uint8_t>(out, kTextureSlots);
  for (const auto& t : m_textures) WriteTexture(out, t);
  WriteGridsAndFields(out);
}

void CGdWorld::ComputeChecksum(CBaseStreamOutput& out) {
  WriteHead(out);
  // The heights and the grids go through sums that the changing methods invalidate. New code that
  // writes to one of these fields must do the same, or the checksum can miss the change.
  m_fieldsSum.Write(out, [this](CBaseStreamOutput& fields) {
    m_heightField->Save(fields);
    m_aviaticField->Save(fields);
    m_waterLevel->Save(fields);
  });
  m_gridsSum.Write(out, [this](CBaseStreamOutput& grids) {
    m_types.Save(grids);
    m_blockMerged.Save(grids);
    m_worldFlags.Save(grids);
  });
  m_grass->ComputeChecksum(out);
  // The textures are written directly on each call, so SetTerrainTexture and SetTextureBlocked
  // have no sum to invalidate.
  for (const auto& t : m_textures) WriteTexture(out, t);
}

void CGdWorld::DumpDesync(CBaseStreamTextOutput& out) {
  CBaseChecksum32 crc;
  ComputeChecksum(crc);
  out.Write("# CGdWorld #\n");
  GdDumpLine(out, "Crc", crc.GetValue());
  GdDumpLine(out, "MapFile", m_mapFile);
  GdDumpLine(out, "WorldSizeX", uint32_t(m_sizeX));
  GdDumpLine(out, "WorldSizeY", uint32_t(m_sizeY));
  GdDumpLine(out, "WorldSizeXMeter", m_sizeXMeter);
  GdDumpLine(out, "WorldSizeYMeter", m_sizeYMeter);
  GdDumpLine(out, "MusicLoop", m_musicLoop);
  GdDumpLine(out, "MusicOpener", m_musicOpener);
  GdDumpLine(out, "MusicWaitForCutScene", m_musicWaitForCutScene);
  out.Write("# CGdWorld::HeightField #\n");
  // The ground heights get a checksum of their own, so two dumps can be compared on them even if
  // the checksum of the whole world differs.
  CBaseChecksum32 heights;
  m_heightField->Save(heights);
  GdDumpLine(out, "Crc", heights.GetValue());
  GdDumpLine(out, "ExtendU", m_heightField->GetExtendU());
  GdDumpLine(out, "ExtendV", m_heightField->GetExtendV());
  out.Write("# \\CGdWorld::HeightField #\n");
  // Running values of the first checksum.
  m_aviaticField->Save(crc);
  GdDumpLine(out, "AviaticHeightFieldCRC", crc.GetValue());
  m_waterLevel->Save(crc);
  GdDumpLine(out, "WaterLevelCRC", crc.GetValue());
  m_types.Save(crc);
  GdDumpLine(out, "TypesCRC", crc.GetValue());
  m_blockMerged.Save(crc);
  GdDumpLine(out, "BlockMergedCRC", crc.GetValue());
  m_worldFlags.Save(crc);
  GdDumpLine(out, "WorldFlagsCRC", crc.GetValue());
  m_grass->Dump(out);
  for (uint32_t i = 0; i < kTextureSlots; ++i) {
    out.Write("Texture: " + std::to_string(i) + " / " + m_textures[i].Name + " / " +
              std::to_string(m_textures[i].Blocked) + "\n");
  }
  out.Write("# \\CGdWorld #\n");
}

CGdTarget CGdWorld::GetTarget() const {
  CGdTarget target;
  target.ref = GetRef();
  return target;
}

// ---------------------------------------------------------------------------
// Queries and changes

CGeoBox CGdWorld::GetWorldBox() const {
  // The sides follow the extent of the height field; the height range is fixed at 0 to 1000 and
  // does not depend on the ground.
  return CGeoBox(0, 0, 0, m_heightField->GetExtendU(), 1000.0f, m_heightField->GetExtendV());
}

// Takes metres and converts them to sample units, which is what the height field expects.
float CGdWorld::GetHeightAt(float x, float z) const {
  return m_heightField->GetHeight(x * kSamplesPerMetre, z * kSamplesPerMetre);
}

float CGdWorld::GetHeightSample(int32_t i, int32_t j) const {
  // The indices become unsigned, so a negative one turns into a huge number; callers must rule it
  // out first.
  return m_heightField->GetSample(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
}

// An index outside the slots is ignored and no listener is told. The merged block bits are not
// touched, so a changed Blocked value reaches them only when the cells are evaluated again, as
// RecomputeBlockMerged does.
void CGdWorld::SetTerrainTexture(uint32_t index, const SGdTerrainTexture& slot) {
  if (index >= kTextureSlots) return;
  m_textures[index] = slot;
  m_listeners.Notify([&](CGdWorldListener& l) { l.OnTextureChanged(this, index); });
}

void CGdWorld::SetTextureBlocked(uint8_t type, uint32_t value) {
  if (type < kTextureSlots) m_textures[type].Blocked = value;
}

bool CGdWorld::IsCellBlocking(uint32_t x, uint32_t y) const {
  const uint8_t flags = m_worldFlags.Get(x, y);
  // Shallow water alone does not block; a cell blocks through deep water, its own blocked flag or
  // the terrain type below.
  if (flags & (kGdWorldFlagDeepWater | kGdWorldFlagBlocked)) return true;
  const uint8_t type = m_types.Get(x, y);
  return type < kTextureSlots && m_textures[type].Blocked != 0;
}

// Brings one merged bit in line with its sources and returns whether it changed. The path grid is
// not told here, so that callers can report many cells as one area.
bool CGdWorld::UpdateMergedBit(uint32_t x, uint32_t y) {
  const bool blocking = IsCellBlocking(x, y);
  if (m_blockMerged.Get(x, y) == blocking) return false;
  m_blockMerged.Set(x, y, blocking);
  m_gridsSum.Invalidate();
  return true;
}

void CGdWorld::TellPathGrid(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool blocked) const {
  if (IGdPathGrid* grid = GetGdPathGrid()) grid->UpdateWorldArea(x0, y0, x1, y1, blocked);
}

bool CGdWorld::SetWaterCell(const SGdPoint2& point, float level, bool shallow, uint16_t waterId, bool tellPathGrid) {
  const int32_t x = static_cast<int32_t>(point.x), y = static_cast<int32_t>(point.y);
  // The sign is tested on the point itself, because -0.5 is cut to cell 0 and would pass the test
  // on the cell alone.
  if (!(point.x >= 0.0f && point.y >= 0.0f) || !m_worldFlags.Contains(x, y)) return false;
  // Bits are only added: a cell that is already deep stays deep when shallow water is set on it.
  const uint8_t flags = m_worldFlags.Get(x, y) | (shallow ? kGdWorldFlagWater : kGdWorldFlagWater | kGdWorldFlagDeepWater);
  m_worldFlags.Set(x, y, flags);
  m_fieldsSum.Invalidate();
  m_gridsSum.Invalidate();
  // The level goes to the four corners of the cell. Neighbouring cells share these samples, so the
  // cell written last decides a shared corner.
  m_waterLevel->Sample(x, y) = level;
  m_waterLevel->Sample(x + 1, y) = level;
  m_waterLevel->Sample(x, y + 1) = level;
  m_waterLevel->Sample(x + 1, y + 1) = level;
  m_waterMap.SetId(x, y, waterId);
  // This method never lowers the merged bit: shallow water on a cell that already blocks leaves it
  // blocking.
  if (m_blockMerged.Get(x, y) != ((flags & kGdWorldFlagDeepWater) != 0)) {
    m_blockMerged.Set(x, y, true);
    if (tellPathGrid) TellPathGrid(x, y, x + 1, y + 1, true);
    return true;
  }
  return false;
}

void CGdWorld::SetWorldFlags(const SGdPoint2& point, uint8_t bits) {
  const int32_t x = static_cast<int32_t>(point.x), y = static_cast<int32_t>(point.y);
  if (!(point.x >= 0.0f && point.y >= 0.0f) || !m_worldFlags.Contains(x, y)) return;
  m_worldFlags.Set(x, y, m_worldFlags.Get(x, y) | bits);
  m_gridsSum.Invalidate();
  bool changed = false;
  if (m_blockMerged.Get(x, y) != IsCellBlocking(x, y)) {
    m_blockMerged.Set(x, y, true);
    changed = true;
  }
  // Listeners hear only of the blocked and no-flood bits; setting a water bit alone does not reach
  // them. The 1 stands for set, and ClearWorldFlags passes 0.
  if (bits & (kGdWorldFlagBlocked | kGdWorldFlagNoFlood)) {
    m_listeners.Notify([&](CGdWorldListener& l) { l.OnWorldFlagsChanged(this, x, y, 1, bits); });
  }
  if (changed) TellPathGrid(x, y, x, y, true);
}

void CGdWorld::ClearWorldFlags(const SGdPoint2& point, uint8_t bits) {
  const int32_t x = static_cast<int32_t>(point.x), y = static_cast<int32_t>(point.y);
  if (!(point.x >= 0.0f && point.y >= 0.0f) || !m_worldFlags.Contains(x, y)) return;
  m_worldFlags.Set(x, y, m_worldFlags.Get(x, y) & static_cast<uint8_t>(~bits));
  m_gridsSum.Invalidate();
  // The cell is evaluated afresh because another source may still block it: removing deep water
  // from a cell with a blocked terrain type changes nothing, and the path grid is not told.
  const bool changed = UpdateMergedBit(x, y);
  if (bits & (kGdWorldFlagBlocked | kGdWorldFlagNoFlood)) {
    m_listeners.Notify([&](CGdWorldListener& l) { l.OnWorldFlagsChanged(this, x, y, 0, bits); });
  }
  if (changed) TellPathGrid(x, y, x, y, false);
  // Id 0 means no water, so a cell without the water flag does not keep the id of its former body.
  if (bits & kGdWorldFlagWater) m_waterMap.SetId(x, y, 0);
}

// Needed after a change that affects cells all over the map, such as another Blocked value for a
// terrain type. The path grid hears of the whole map once, even if no bit changed.
void CGdWorld::RecomputeBlockMerged() {
  for (uint32_t y = 0; y < m_sizeY; ++y) {
    for (uint32_t x = 0; x < m_sizeX; ++x) UpdateMergedBit(x, y);
  }
  TellPathGrid(0, 0, m_sizeX - 1, m_sizeY - 1, false);
}

// Takes sample units, not metres. Each surface within 10 cells lifts the result by its weighted
// height above the ground here, and the highest wins. Over ground at 10, a surface at 30 that is 5
// cells away has weight 0.74 and gives 24.8; 10 cells away its weight is 0.23 and it gives 14.6.
float CGdWorld::GetAviaticHeight(const SGdPoint2& p) const {
  const float base = m_heightField->GetHeight(p.x, p.y);
  float result = base;
  const float lastColumn = static_cast<float>(m_heightField->GetColumns() - 1);
  const float lastRow = static_cast<float>(m_heightField->GetRows() - 1);
  const float yEnd = std::min(p.y + 10.0f, lastRow);
  const float xEnd = std::min(p.x + 10.0f, lastColumn);
  for (float y = std::max(p.y - 10.0f, 0.0f); y <= yEnd; y += 1.0f) {
    for (float x = std::max(p.x - 10.0f, 0.0f); x <= xEnd; x += 1.0f) {
      const bool water = (m_worldFlags.Get(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) & kGdWorldFlagWater) != 0;
      const float h = water ? m_waterLevel->GetHeight(x, y) : m_heightField->GetHeight(x, y);
      const float d = std::max(std::fabs(x - p.x), std::fabs(y - p.y));
      // The result starts at the ground height and only grows, so lower surroundings never pull it
      // down.
      result = std::max(result, base + AviaticWeight(d) * (h - base));
    }
  }
  return result;
}

// Writes the field without invalidating the fields sum; both callers have done that before they
// get here.
void CGdWorld::WriteAviaticHeights(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (x0 > x1 || y0 > y1) return;
  // The same window, weights and order of maxima as GetAviaticHeight: each
  // surface height comes from the same call on the same whole coordinates,
  // each weight from the same expression on the same distance (0 to 10).
  const int32_t lastColumn = static_cast<int32_t>(m_heightField->GetColumns()) - 1;
  const int32_t lastRow = static_cast<int32_t>(m_heightField->GetRows()) - 1;
  // The area is widened by the reach of 10 cells and cut at the map edge. Each surface height in
  // it is then looked up once, although the windows of neighbouring points overlap: a single point
  // needs up to 21 x 21 = 441 of them.
  const int32_t cx0 = std::max(x0 - 10, 0), cx1 = std::min(x1 + 10, lastColumn);
  const int32_t cy0 = std::max(y0 - 10, 0), cy1 = std::min(y1 + 10, lastRow);
  const int32_t width = cx1 - cx0 + 1;
  std::vector<float> surface;
  if (cx0 <= cx1 && cy0 <= cy1) {
    surface.resize(static_cast<size_t>(width) * static_cast<size_t>(cy1 - cy0 + 1));
    for (int32_t y = cy0; y <= cy1; ++y) {
      for (int32_t x = cx0; x <= cx1; ++x) {
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        const bool water = (m_worldFlags.Get(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) & kGdWorldFlagWater) != 0;
        surface[static_cast<size_t>((y - cy0) * width + (x - cx0))] =
            water ? m_waterLevel->GetHeight(fx, fy) : m_heightField->GetHeight(fx, fy);
      }
    }
  }
  float weights[11];
  // The distances are whole numbers from 0 to 10 here, so eleven weights cover them all.
  for (int32_t k = 0; k <= 10; ++k) weights[k] = AviaticWeight(static_cast<float>(k));
  // A surface height that is not above the point's own height changes
  // nothing (its weighted height is not above it either, and a value that
  // is not a number never wins a std::max); so the highest surface height of
  // each window, not a number left out, spares the walk of a window that
  // holds none above the point. First across, for each row and point column.
  const int32_t columnsOut = x1 - x0 + 1;
  std::vector<float> across;
  if (!surface.empty()) {
    across.assign(static_cast<size_t>(cy1 - cy0 + 1) * static_cast<size_t>(columnsOut),
                  -std::numeric_limits<float>::infinity());
    for (int32_t y = cy0; y <= cy1; ++y) {
      // The pointer is moved back by the first column, so that the row can be indexed by the world
      // column x; the output row below is shifted the same way.
      const float* row = surface.data() + static_cast<ptrdiff_t>(y - cy0) * width - cx0;
      float* out = across.data() + static_cast<ptrdiff_t>(y - cy0) * columnsOut - x0;
      for (int32_t px = x0; px <= x1; ++px) {
        float highest = -std::numeric_limits<float>::infinity();
        for (int32_t x = std::max(px - 10, 0); x <= std::min(px + 10, lastColumn); ++x) {
          if (row[x] > highest) highest = row[x];
        }
        out[px] = highest;
      }
    }
  }
  for (int32_t py = y0; py <= y1; ++py) {
    for (int32_t px = x0; px <= x1; ++px) {
      const float base = m_heightField->GetHeight(static_cast<float>(px), static_cast<float>(py));
      float highest = -std::numeric_limits<float>::infinity();
      // Second step, down the rows: the highest of at most 21 row maxima is the highest surface of
      // the whole window, at 21 comparisons instead of 441.
      for (int32_t y = std::max(py - 10, 0); !across.empty() && y <= std::min(py + 10, lastRow); ++y) {
        const float h = across[static_cast<size_t>((y - cy0) * columnsOut + (px - x0))];
        if (h > highest) highest = h;
      }
      // Written as a negation so that ground that is not a number also ends here. So does an empty
      // window, whose maximum is still minus infinity; the point then gets its ground height.
      if (!(highest > base)) {
        m_aviaticField->Sample(static_cast<uint32_t>(px), static_cast<uint32_t>(py)) = base;
        continue;
      }
      float result = base;
      for (int32_t y = std::max(py - 10, 0); y <= std::min(py + 10, lastRow); ++y) {
        const float* row = surface.data() + static_cast<ptrdiff_t>(y - cy0) * width - cx0;
        const int32_t dy = std::abs(y - py);
        for (int32_t x = std::max(px - 10, 0); x <= std::min(px + 10, lastColumn); ++x) {
          // The larger of the two axis distances selects the weight, so cells on a square ring
          // around the point count alike.
          const float weight = weights[std::max(std::abs(x - px), dy)];
          result = std::max(result, base + weight * (row[x] - base));
        }
      }
      m_aviaticField->Sample(static_cast<uint32_t>(px), static_cast<uint32_t>(py)) = result;
    }
  }
}

void CGdWorld::RebuildAviaticHeightField() {
  m_fieldsSum.Invalidate();
  const int32_t columns = static_cast<int32_t>(m_aviaticField->GetColumns());
  const int32_t rows = static_cast<int32_t>(m_aviaticField->GetRows());
  WriteAviaticHeights(0, 0, columns - 2, rows - 2);
  // Has to follow the write, so that it works on the new heights.
  m_aviaticField->UpdateMaxima();
}

// Turns footprint spans into world cells and calls fn for those on the map. With footprint cells
// half a world cell wide, k is 0.5: a span at row 5, first 3, length 3 gives row 3 and columns 2
// and 3. Two footprint rows can fall on the same world row, so fn may get a cell twice. If fn
// returns false the whole walk ends, later spans included.
template <class Fn>
void CGdWorld::ForEachFootprintCell(const SGeoSpan* spans, uint32_t count, int32_t offsetColumn,
                                    int32_t offsetRow, float cellSize, Fn&& fn) const {
  const float k = cellSize * kSamplesPerMetre;
  for (uint32_t i = 0; i < count; ++i) {
    const SGeoSpan& s = spans[i];
    const int32_t row = static_cast<int32_t>(std::ceil(k * static_cast<float>(offsetRow + s.row)));
    const int32_t first = static_cast<int32_t>(std::ceil(k * static_cast<float>(offsetColumn + s.first)));
    const int32_t cells = static_cast<int32_t>(std::ceil(k * static_cast<float>(s.length)));
    for (int32_t x = first; x < first + cells; ++x) {
      // Footprints reaching past the map edge cover nothing there.
      if (m_worldFlags.Contains(x, row) && !fn(x, row)) return;
    }
  }
}

bool CGdWorld::IsFootprintDry(const SGeoSpan* spans, uint32_t count, int32_t offsetColumn,
                              int32_t offsetRow, float cellSize) const {
  // A footprint without a cell on the map counts as dry.
  bool dry = true;
  ForEachFootprintCell(spans, count, offsetColumn, offsetRow, cellSize, [&](int32_t x, int32_t y) {
    // The walk stops at the first wet cell, so the last value assigned is the answer for the whole
    // footprint.
    dry = (m_worldFlags.Get(x, y) & kGdWorldFlagWater) == 0;
    return dry;
  });
  return dry;
}

void CGdWorld::ClearGrassUnderFootprint(const SGeoSpan* spans, uint32_t count, int32_t offsetColumn,
                                        int32_t offsetRow, float cellSize) {
  // The region collects the cells that were touched, so that ApplyRegion runs once for all of
  // them.
  CGdWorldRegion region = MakeRegion();
  CGdBitGrid& stencil = m_grass->GetStencil();
  ForEachFootprintCell(spans, count, offsetColumn, offsetRow, cellSize, [&](int32_t x, int32_t y) {
    stencil.Set(x, y, false);
    region.Include(x, y);
    return true;
  });
  ApplyRegion(region);
}

void CGdWorld::RasterizeMesh(const CGeoMesh& mesh, const CGeoTransform& transform) {
  // The rasterizer is shared by all footprint tests, so the spans of the last mesh are dropped
  // first. Slot 0 takes the placement of the mesh; slot 1 still holds the map projection from
  // SetupRasterizer.
  m_rasterizer.ClearSpans();
  m_rasterizer.SetTransform(0, MatrixFrom4x3(transform));
  m_rasterizer.DrawMesh(mesh);
}

bool CGdWorld::IsMeshFootprintDry(const CGeoMesh& mesh, const CGeoTransform& transform) {
  RasterizeMesh(mesh, transform);
  const auto& spans = m_rasterizer.GetSpans();
  // The spans are already in world cells, hence no offset and the world's own cell size.
  return IsFootprintDry(spans.GetData(), spans.GetCount(), 0, 0, kCellMetres);
}

void CGdWorld::ClearGrassUnderMesh(const CGeoMesh& mesh, const CGeoTransform& transform) {
  RasterizeMesh(mesh, transform);
  const auto& spans = m_rasterizer.GetSpans();
  ClearGrassUnderFootprint(spans.GetData(), spans.GetCount(), 0, 0, kCellMetres);
}

// Goes together with ApplyRegion: cells are changed and included in the region first, and
// ApplyRegion then updates what depends on them.
CGdWorldRegion CGdWorld::MakeRegion() {
  return CGdWorldRegion(*m_heightField, *m_aviaticField, m_types, *m_grass, m_fieldsSum, m_gridsSum);
}

// Takes one of two paths. Changed terrain types can alter what blocks, so the merged bits and the
// path grid follow; otherwise the height levels, the entities on the ground and the flight
// altitudes are brought up to date.
void CGdWorld::ApplyRegion(const CGdWorldRegion& region) {
  m_fieldsSum.Invalidate();
  const int32_t x0 = region.GetX0(), y0 = region.GetY0(), x1 = region.GetX1(), y1 = region.GetY1();
  if (region.GetTypesChanged()) {
    bool changed = false;
    for (int32_t y = std::max(y0, 0); y < std::min<int32_t>(y1, m_sizeY); ++y) {
      // The |= evaluates its right side each time; a short-circuiting || would stop updating cells
      // after the first change.
      for (int32_t x = std::max(x0, 0); x < std::min<int32_t>(x1, m_sizeX); ++x) changed |= UpdateMergedBit(x, y);
    }
    if (changed) TellPathGrid(x0, y0, x1, y1, false);
  } else {
    m_heightField->UpdateLevels(x0, y0, x1, y1);
    // Entities on the changed ground follow it.
    CGdSpatialQuery query;
    // The region is in cells and the query in metres, reaching one cell past the end: x0 = 10 and
    // x1 = 12 give 14.0 to 18.2 m. The entities are then given their own position again, which
    // lets SetPosition adapt the height, as CGdWater does.
    query.QueryRect({static_cast<float>(x0) * kCellMetres, static_cast<float>(y0) * kCellMetres},
                    {static_cast<float>(x1 + 1) * kCellMetres, static_cast<float>(y1 + 1) * kCellMetres},
                    SGdCategoryMask::All());
    while (CGdEntityPositioned* e = query.Next()) e->SetPosition(e->GetTransform().translation);
    const CGdIdAdministration* ids = GetGdIdAdministration();
    // Not in the map editor's registry state (8), which no session of the
    // game enters: a game always recomputes the flight heights.
    if (region.GetHeightsChanged() && !(ids && ids->GetState() == kGdStateMapEditor)) {
      // A changed height affects flight altitudes up to 10 cells away, so the area grows by that
      // much: cells 40 to 42, with x1 = 43, rewrite 30 to 52.
      WriteAviaticHeights(std::max(x0 - 10, 0), std::max(y0 - 10, 0), std::min<int32_t>(x1 + 10, m_sizeX) - 1,
                          std::min<int32_t>(y1 + 10, m_sizeY) - 1);
    }
  }
  // Comes last, so that listeners find the derived data already updated.
  m_listeners.Notify(
      [&](CGdWorldListener& l) { l.OnRegionChanged(this, x0, y0, x1, y1, region.GetTypesChanged()); });
}

// Enters the listener in the entity's general list and in the world's own; RemoveWorldListener
// takes it out of both. Save writes the links of the world's own list.
void CGdWorld::AddWorldListener(CGdWorldListener* listener, const char* tag) {
  AddListener(listener, tag);
  m_listeners.Add(listener, tag);
}

void CGdWorld::RemoveWorldListener(CGdWorldListener* listener) {
  RemoveListener(listener);
  m_listeners.Remove(listener);
}

namespace {
// Null without a registry or a world; the tests below then count a point as outside.
const CGdWorld* RunningWorld() {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  return registry ? registry->GetWorld() : nullptr;
}
}  // namespace

bool GdIsInsideWorld(const SGdPoint2& p) {
  const CGdWorld* world = RunningWorld();
  return world && world->IsInside(p);
}

bool GdIsInsideWorldMargin(const SGdPoint2& p) {
  const CGdWorld* world = RunningWorld();
  return world && world->IsInsideMargin(p);
}
