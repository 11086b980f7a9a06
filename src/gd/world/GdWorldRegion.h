#pragma once
// A terrain edit in progress: cell writes into the world's fields and grids
// that grow a dirty rectangle (x1 and y1 exclusive; all 0 while empty), then
// one CGdWorld::ApplyRegion that brings blocking, entities, the flight
// altitude and the listeners up to date. Points are in world cells (floats,
// truncated); points outside the map are ignored.

#include <cstdint>

class CBaseChecksumCache;
class CGdByteGrid;
class CGdGrass;
class CTrnHeightField;

class CGdWorldRegion {
 public:
  // `fieldsSum` and `gridsSum` are the world's kept checksums of the height
  // fields and of the grids, invalidated by every height and type write.
  CGdWorldRegion(CTrnHeightField& heights, CTrnHeightField& aviatic, CGdByteGrid& types, CGdGrass& grass,
                 CBaseChecksumCache& fieldsSum, CBaseChecksumCache& gridsSum)
      : m_heights(&heights),
        m_aviatic(&aviatic),
        m_types(&types),
        m_grass(&grass),
        m_fieldsSum(&fieldsSum),
        m_gridsSum(&gridsSum) {}

  void SetHeight(float x, float y, float height);
  void SetType(float x, float y, uint8_t type);
  void SetGrassDensity(float x, float y, uint32_t layer, uint8_t density);
  void SetGrassMask(float x, float y, bool grows);
  // Adds delta to every height sample (only the non-zero ones when asked),
  // clamped to [min, max], into the height and flight-altitude fields.
  void OffsetHeights(float delta, float min, float max, bool onlyNonZero);
  // Grows the rectangle over one cell.
  void Include(int32_t x, int32_t y);

  bool IsEmpty() const { return m_x0 == 0 && m_y0 == 0 && m_x1 == 0 && m_y1 == 0; }
  int32_t GetX0() const { return m_x0; }
  int32_t GetY0() const { return m_y0; }
  int32_t GetX1() const { return m_x1; }
  int32_t GetY1() const { return m_y1; }
  uint32_t GetTypesChanged() const { return m_typesChanged; }
  uint32_t GetHeightsChanged() const { return m_heightsChanged; }

 private:
  bool Cell(float x, float y, int32_t& cx, int32_t& cy) const;
  void HeightsWritten();

  int32_t m_x0 = 0, m_y0 = 0, m_x1 = 0, m_y1 = 0;
  CTrnHeightField* m_heights;
  CTrnHeightField* m_aviatic;
  CGdByteGrid* m_types;
  CGdGrass* m_grass;
  CBaseChecksumCache* m_fieldsSum;
  CBaseChecksumCache* m_gridsSum;
  uint32_t m_typesChanged = 0;
  uint32_t m_heightsChanged = 0;
};
