#pragma once
// Influence maps: layers of one u16 per cell of the game's grid, and the
// map object the AI holds. The friendly and hostile strategic maps of a clan
// count its own and hostile figures and buildings and spread them into the
// surroundings, blocked by impassable terrain.
//
// Every cell access clamps the cell into the grid and never throws: a
// position just past the map's border reads and writes its border cell.

#include <cstdint>
#include <memory>
#include <vector>

#include "ai/AiGridMap.h"
#include "base/BaseChecksum32.h"

class CBaseStreamInput;
class CGdEntity;

using AiLayer = std::vector<uint16_t>;

class CAiInfluenceMapData {
 public:
  CAiInfluenceMapData(const CAiGridMap& grid, uint32_t layers);
  virtual ~CAiInfluenceMapData() = default;
  CAiInfluenceMapData(const CAiInfluenceMapData&) = delete;
  CAiInfluenceMapData& operator=(const CAiInfluenceMapData&) = delete;

  virtual void Save(CBaseStreamOutput& /*out*/, uint32_t /*mode*/) const {}
  virtual void Load(CBaseStreamInput& /*in*/, uint32_t /*mode*/) {}
  // Every layer, every value in cell order, 2 bytes each. The sum is kept
  // between changes: every write to a layer goes through EditLayer.
  virtual void WriteCrc(CBaseStreamOutput& out) const;
  // Counts a figure (with its task) or a building in or out at (x, z).
  virtual void UpdateEntity(uint32_t /*category*/, uint32_t /*task*/, bool /*add*/, float /*x*/, float /*z*/) {}
  // True when counting the entity out at the old place and in at the new one
  // would leave every value as it is; false when unsure.
  virtual bool IsMoveUnchanged(uint32_t /*category*/, uint32_t /*task*/, float /*oldX*/, float /*oldZ*/,
                               float /*x*/, float /*z*/) const {
    return false;
  }
  virtual void Spread(float factor, uint32_t passes) = 0;

  // A layer of the map; an index past the last layer is a programming error.
  const AiLayer& GetLayer(uint32_t index) const { return m_layers.at(index); }
  // The same for writing, which counts as a change of the map's checksum:
  // write through the reference right away, never through one kept from
  // before a checksum.
  AiLayer& EditLayer(uint32_t index) {
    m_sum.Invalidate();
    return m_layers.at(index);
  }
  const CAiGridMap& GetGrid() const { return m_grid; }

 protected:
  const CAiGridMap& m_grid;

 private:
  std::vector<AiLayer> m_layers;
  mutable CBaseChecksumCache m_sum;
};

class CAiInfluenceMap {
 public:
  explicit CAiInfluenceMap(std::unique_ptr<CAiInfluenceMapData> data) : m_data(std::move(data)) {}
  virtual ~CAiInfluenceMap() = default;
  CAiInfluenceMap(const CAiInfluenceMap&) = delete;
  CAiInfluenceMap& operator=(const CAiInfluenceMap&) = delete;

  // In savegames the byte 1; nothing in map files.
  virtual void Save(CBaseStreamOutput& out, uint32_t mode) const;
  virtual void Load(CBaseStreamInput& in, uint32_t mode);
  virtual void WriteCrc(CBaseStreamOutput& out) const { m_data->WriteCrc(out); }

  CAiInfluenceMapData& GetData() { return *m_data; }
  const CAiInfluenceMapData& GetData() const { return *m_data; }
  const CAiGridMap& GetGrid() const { return m_data->GetGrid(); }

  uint16_t GetValue(uint32_t i, uint32_t j, uint32_t layer) const;
  uint16_t GetValue(const SAiCell& c, uint32_t layer) const { return GetValue(c.i, c.j, layer); }
  uint16_t GetValueAt(float x, float z, uint32_t layer) const;
  void SetValue(const SAiCell& c, uint32_t layer, uint16_t value);
  // Saturates at 0xFFFF.
  void AddValue(const SAiCell& c, uint32_t layer, uint32_t amount);
  // Wraps below 0 in 16 bits.
  void SubtractValue(const SAiCell& c, uint32_t layer, uint32_t amount);
  bool TestBits(const SAiCell& c, uint32_t layer, uint16_t bits) const;
  void SetBits(const SAiCell& c, uint32_t layer, uint16_t bits);
  void ClearBits(const SAiCell& c, uint32_t layer, uint16_t bits);
  // The centre of the first highest cell in scan order; (0, 0) when all are 0.
  SAiPoint FindMaxCell(uint32_t layer) const;

 protected:
  // Null on a grid without cells.
  uint16_t* Cell(const SAiCell& c, uint32_t layer);
  const uint16_t* Cell(const SAiCell& c, uint32_t layer) const;

  std::unique_ptr<CAiInfluenceMapData> m_data;
};

// --- strategic maps -------------------------------------------------------------------

class CAiInfluenceMapDataStrategic : public CAiInfluenceMapData {
 public:
  using CAiInfluenceMapData::CAiInfluenceMapData;
  // Spreads the source layer into the destination layer (zeroed first) in
  // four sweeps per pass; cells whose impassable value is 2 or more never
  // change, and impassable neighbours pass nothing on. Without an
  // impassable layer every cell is passable.
  void Propagate(float factor, uint32_t passes, uint32_t source, uint32_t destination, const AiLayer* impassable);
  // The resource map's impassable flags of the running game, or null.
  static const AiLayer* RunningImpassableLayer();

 protected:
  // The stored layer of a savegame (marks of the clan): byte 1, u32 count,
  // the values as u32. A count other than the number of cells throws.
  void SaveLayer(CBaseStreamOutput& out, uint32_t layer) const;
  void LoadLayer(CBaseStreamInput& in, uint32_t layer, const char* who);
  // One more or one less in the cell of (x, z); adding stops at 0xFFFF.
  void CountEntity(AiLayer& layer, bool add, float x, float z);
  // The layer that counts a figure with this task, or a building.
  virtual uint32_t CountLayer(uint32_t category, uint32_t task) const = 0;

 public:
  void UpdateEntity(uint32_t category, uint32_t task, bool add, float x, float z) final;
  // Out and in within one cell is no change, unless the cell holds 0 (taking
  // one away wraps, and adding it back stops at 0xFFFF).
  bool IsMoveUnchanged(uint32_t category, uint32_t task, float oldX, float oldZ, float x, float z) const final;
};

class CAiInfluenceMapStrategicFriendly : public CAiInfluenceMapDataStrategic {
 public:
  // 0 own non-workers, 1 own workers and buildings, 2 spread of 1, 3 the
  // clan's marks of lost workers (stored).
  explicit CAiInfluenceMapStrategicFriendly(const CAiGridMap& grid) : CAiInfluenceMapDataStrategic(grid, 4) {}
  void Save(CBaseStreamOutput& out, uint32_t mode) const override;
  void Load(CBaseStreamInput& in, uint32_t mode) override;
  void Spread(float factor, uint32_t passes) override;

 protected:
  uint32_t CountLayer(uint32_t category, uint32_t task) const override;
};

class CAiInfluenceMapStrategicHostile : public CAiInfluenceMapDataStrategic {
 public:
  // 0 hostile non-workers, 1 spread of 0, 2 hostile workers and buildings,
  // 3 spread of 2, 4 flag bits (2: scouted; stored).
  explicit CAiInfluenceMapStrategicHostile(const CAiGridMap& grid) : CAiInfluenceMapDataStrategic(grid, 5) {}
  void Save(CBaseStreamOutput& out, uint32_t mode) const override;
  void Load(CBaseStreamInput& in, uint32_t mode) override;
  void Spread(float factor, uint32_t passes) override;

 protected:
  uint32_t CountLayer(uint32_t category, uint32_t task) const override;
};

class CAiInfluenceMapStrategic : public CAiInfluenceMap {
 public:
  static constexpr uint32_t kHostile = 0;
  static constexpr uint32_t kFriendly = 1;

  CAiInfluenceMapStrategic(const CAiGridMap& grid, uint32_t kind);
  uint32_t GetKind() const { return m_kind; }

  void Save(CBaseStreamOutput& out, uint32_t mode) const override;
  void Load(CBaseStreamInput& in, uint32_t mode) override;
  virtual void Spread(float factor, uint32_t passes) { m_data->Spread(factor, passes); }

  // At the entity's current position, or at an old one after it moved.
  void AddEntity(const CGdEntity& entity);
  void RemoveEntity(const CGdEntity& entity);
  void RemoveEntityAt(const CGdEntity& entity, float x, float z);
  // Out at the old place and in at the current one; a move that changes no
  // value leaves the map (and its kept checksum) untouched.
  void MoveEntity(const CGdEntity& entity, float oldX, float oldZ);
  // The same without an entity: a figure (category 1) with its task, or a
  // building (category 2).
  void Update(uint32_t category, uint32_t task, bool add, float x, float z) {
    m_data->UpdateEntity(category, task, add, x, z);
  }

 private:
  uint32_t m_kind;
};
