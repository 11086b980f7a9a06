#pragma once
// The world entity (category 8): the map's ground. Its size in 1.4 m cells,
// the terrain, flight-altitude and water-surface height fields, the per-cell
// terrain types, flags and merged blocking, the 32 terrain texture slots, the
// water bodies, the grass, and the map's music and atmosphere names. Creating
// a world creates the spatial index and the path grid for its size; every
// change of blocking is passed on to the path grid.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "base/BaseChecksum32.h"
#include "base/GeoBox.h"
#include "gd/core/GdListenerList.h"
#include "gd/core/GdPoint2.h"
#include "gd/entity/GdEntity.h"
#include "gd/world/GdBitGrid.h"
#include "gd/world/GdByteGrid.h"
#include "gd/world/GdGrass.h"
#include "gd/world/GdWorldListener.h"
#include "gd/world/GdWorldRegion.h"
#include "gd/world/GdWorldWaterMap.h"
#include "geo/GeoRasterizer.h"

class CGeoMesh;
class CGeoTransform;
class CTrnHeightField;

struct SGdTerrainTexture {
  std::string Name;
  uint32_t Blocked = 0;  // non-zero: every cell of this type blocks walking

  bool operator==(const SGdTerrainTexture&) const = default;
};

enum EGdWorldFlag : uint8_t {
  kGdWorldFlagWater = 1,      // water covers the cell
  kGdWorldFlagDeepWater = 2,  // blocks walking
  kGdWorldFlagBlocked = 4,    // blocked for another reason
  kGdWorldFlagNoFlood = 8,    // water must not flood the cell
};

class CGdWorld : public CGdEntity {
 public:
  static constexpr uint32_t kTextureSlots = 32;
  static constexpr float kCellMetres = 1.4f;
  static constexpr float kSamplesPerMetre = 0.71428573f;
  static constexpr uint8_t kMapVersion = 14;
  static constexpr uint8_t kSaveVersion = 5;

  // A new, flat world of sizeX × sizeY cells (powers of two).
  CGdWorld(uint16_t sizeX, uint16_t sizeY);
  // A world record (after the category and sub-category), mode 1 map or 2 savegame.
  CGdWorld(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);
  ~CGdWorld() override;

  int Trigger(uint32_t /*reason*/) override { return 1; }
  void DumpDesync(CBaseStreamTextOutput& out) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
  CGdTarget GetTarget() const override;

  const std::string& GetMapName() const { return m_mapFile; }
  void SetMapName(const std::string& name) { m_mapFile = name; }
  const std::string& GetMusicLoop() const { return m_musicLoop; }
  void SetMusicLoop(const std::string& name) { m_musicLoop = name; }
  const std::string& GetMusicOpener() const { return m_musicOpener; }
  void SetMusicOpener(const std::string& name) { m_musicOpener = name; }
  int32_t GetMusicWaitForCutScene() const { return m_musicWaitForCutScene; }
  void SetMusicWaitForCutScene(int32_t value) { m_musicWaitForCutScene = value; }
  const std::array<std::string, 4>& GetAtmosphereNames() const { return m_atmosphereNames; }
  void SetAtmosphereNames(const std::array<std::string, 4>& names) { m_atmosphereNames = names; }

  uint16_t GetWorldSizeX() const { return m_sizeX; }
  uint16_t GetWorldSizeY() const { return m_sizeY; }
  float GetWorldSizeXMeter() const { return m_sizeXMeter; }
  float GetWorldSizeYMeter() const { return m_sizeYMeter; }
  // (0, 0, 0) to (x extent, 1000, y extent) in metres.
  CGeoBox GetWorldBox() const;
  // The point (x, z) lies in [0, width) x [0, height); not-a-number does not.
  bool IsInside(const SGdPoint2& p) const {
    return p.x >= 0.0f && p.x < m_sizeXMeter && p.y >= 0.0f && p.y < m_sizeYMeter;
  }
  // At least 1.4 m inside every border.
  bool IsInsideMargin(const SGdPoint2& p) const {
    return p.x >= kMargin && p.x < m_sizeXMeter - kMargin && p.y >= kMargin && p.y < m_sizeYMeter - kMargin;
  }
  static constexpr float kMargin = 1.4f;

  // The three height fields. Their checksum is kept between changes, so
  // writing goes through the Edit accessors, which count as a change: edit
  // through the reference right away, never through one kept from before a
  // checksum.
  const CTrnHeightField& GetHeightField() const { return *m_heightField; }
  const CTrnHeightField& GetAviaticHeightField() const { return *m_aviaticField; }
  const CTrnHeightField& GetWaterLevel() const { return *m_waterLevel; }
  CTrnHeightField& EditHeightField() {
    m_fieldsSum.Invalidate();
    return *m_heightField;
  }
  CTrnHeightField& EditAviaticHeightField() {
    m_fieldsSum.Invalidate();
    return *m_aviaticField;
  }
  CTrnHeightField& EditWaterLevel() {
    m_fieldsSum.Invalidate();
    return *m_waterLevel;
  }
  // Terrain height under a position in metres.
  float GetHeightAt(float x, float z) const;
  // Edit accessors: the grids' kept checksum is dropped on each call.
  CGdByteGrid& GetTypes() {
    m_gridsSum.Invalidate();
    return m_types;
  }
  // Reading only: the texture type of every cell (below 32).
  const CGdByteGrid& GetTypeGrid() const { return m_types; }
  const CGdBitGrid& GetBlockMerged() const { return m_blockMerged; }
  CGdByteGrid& GetWorldFlags() {
    m_gridsSum.Invalidate();
    return m_worldFlags;
  }
  // Reading only; cells outside the grid answer 0.
  uint8_t GetWorldFlag(int32_t x, int32_t y) const {
    return m_worldFlags.Contains(x, y) ? m_worldFlags.Get(x, y) : 0;
  }
  // True when the cell's flag byte shares a bit with the mask (the water
  // view asks it); cells outside share none.
  bool TestCellBits(int32_t x, int32_t y, uint8_t mask) const { return (GetWorldFlag(x, y) & mask) != 0; }
  CGdWorldWaterMap& GetWaterMap() { return m_waterMap; }
  CGdGrass& GetGrass() { return *m_grass; }

  const SGdTerrainTexture& GetTerrainTexture(uint32_t index) const { return m_textures.at(index); }
  // Copies the slot and tells the listeners; blocking is recomputed only by
  // RecomputeBlockMerged or an applied region with type changes.
  void SetTerrainTexture(uint32_t index, const SGdTerrainTexture& slot);
  void SetTextureBlocked(uint8_t type, uint32_t value);

  // Cell operations; points in world cells.
  // With `tellPathGrid` false a cell that turns blocking is not passed on to
  // the path grid: the caller passes the area of all its cells at once
  // (TellPathGridBlocked), where a running game rebuilds its path sectors
  // once instead of for every cell. Returns whether the cell turned blocking.
  bool SetWaterCell(const SGdPoint2& point, float level, bool shallow, uint16_t waterId, bool tellPathGrid = true);
  // Cells from (x0, y0) to (x1, y1), both included, turned blocking.
  void TellPathGridBlocked(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    TellPathGrid(x0, y0, x1, y1, true);
  }
  void SetWorldFlags(const SGdPoint2& point, uint8_t bits);
  void ClearWorldFlags(const SGdPoint2& point, uint8_t bits);
  // Takes the water bits off a cell (and its body id with bit 0).
  void ClearWaterCell(const SGdPoint2& point, uint8_t bits) { ClearWorldFlags(point, bits); }
  // The height field's sample at the corner, wrapping around the field.
  float GetHeightSample(int32_t i, int32_t j) const;
  // Whether a cell blocks walking by its flags and its texture slot.
  bool IsCellBlocking(uint32_t x, uint32_t y) const;
  void RecomputeBlockMerged();

  float GetAviaticHeight(const SGdPoint2& point) const;
  void RebuildAviaticHeightField();

  // Spans in cells of `cellSize` metres, offset by (column, row).
  bool IsFootprintDry(const SGeoSpan* spans, uint32_t count, int32_t offsetColumn, int32_t offsetRow,
                      float cellSize) const;
  void ClearGrassUnderFootprint(const SGeoSpan* spans, uint32_t count, int32_t offsetColumn,
                                int32_t offsetRow, float cellSize);

  // The mesh under the transform, rasterised onto the world cells.
  bool IsMeshFootprintDry(const CGeoMesh& mesh, const CGeoTransform& transform);
  void ClearGrassUnderMesh(const CGeoMesh& mesh, const CGeoTransform& transform);
  CGeoRasterizer& GetRasterizer() { return m_rasterizer; }

  CGdWorldRegion MakeRegion();
  void ApplyRegion(const CGdWorldRegion& region);

  void AddWorldListener(CGdWorldListener* listener, const char* tag);
  void RemoveWorldListener(CGdWorldListener* listener);
  const CGdListenerList<CGdWorldListener>& GetWorldListeners() const { return m_listeners; }

 private:
  void InitNew();
  void ReadMapRecord(CBaseStreamInputSeekable& in, uint8_t version);
  void ReadSaveRecord(CBaseStreamInputSeekable& in, uint8_t version);
  void ReadTextures(CBaseStreamInputSeekable& in);
  void ReadGridsAndFields(CBaseStreamInputSeekable& in, bool withWaterMap);
  void Validate() const;
  void FinishConstruction();
  void SetMetreExtents();
  // Projects metres (x, z) onto the cell grid, seen from above.
  void SetupRasterizer();
  void RasterizeMesh(const CGeoMesh& mesh, const CGeoTransform& transform);
  void WriteHead(CBaseStreamOutput& out) const;
  void WriteGridsAndFields(CBaseStreamOutput& out) const;
  bool UpdateMergedBit(uint32_t x, uint32_t y);
  // Writes GetAviaticHeight of every whole point from (x0, y0) to (x1, y1),
  // both included, into the aviatic field: the surface heights around them
  // are read once for all, as neighbouring points share most of them.
  void WriteAviaticHeights(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  template <class Fn>
  void ForEachFootprintCell(const SGeoSpan* spans, uint32_t count, int32_t offsetColumn, int32_t offsetRow,
                            float cellSize, Fn&& fn) const;
  void TellPathGrid(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool blocked) const;

  std::string m_mapFile;
  uint16_t m_sizeX = 0;
  uint16_t m_sizeY = 0;
  float m_sizeXMeter = 0.0f;
  float m_sizeYMeter = 0.0f;
  std::string m_musicLoop;
  std::string m_musicOpener;
  int32_t m_musicWaitForCutScene = 0;
  std::array<std::string, 4> m_atmosphereNames;
  std::unique_ptr<CTrnHeightField> m_heightField;
  std::unique_ptr<CTrnHeightField> m_aviaticField;
  std::unique_ptr<CTrnHeightField> m_waterLevel;
  // The checksum of the three fields; every writer invalidates it.
  CBaseChecksumCache m_fieldsSum;
  CGdWorldWaterMap m_waterMap;
  CGdByteGrid m_types;
  CGdBitGrid m_blockMerged;
  CGdByteGrid m_worldFlags;
  // The checksum of the three grids above; every writer invalidates it.
  CBaseChecksumCache m_gridsSum;
  CGeoRasterizer m_rasterizer;
  std::array<SGdTerrainTexture, kTextureSlots> m_textures;
  std::unique_ptr<CGdGrass> m_grass;
  CGdListenerList<CGdWorldListener> m_listeners;
};

// Of the running game's world; false without one.
bool GdIsInsideWorld(const SGdPoint2& p);
bool GdIsInsideWorldMargin(const SGdPoint2& p);
