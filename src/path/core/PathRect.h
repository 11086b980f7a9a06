#pragma once
// A rect of the rect world: cells x0 <= x < x1, y0 <= y < y1 of one
// clearance value, its sector and its neighbours (every rect touching it at
// an edge or a corner, in the order they were linked). Rects are numbered by
// a serial of their world, which orders and hashes them, so that nothing
// depends on where they lie in memory.

#include <cstdint>
#include <vector>

class CPathSector;

class CPathRect {
 public:
  CPathRect(uint32_t serial, uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1, uint8_t clearance)
      : x0(x0), y0(y0), x1(x1), y1(y1), clearance(clearance), m_serial(serial) {}
  // Leaves the neighbour list of every neighbour and its sector.
  ~CPathRect();
  CPathRect(const CPathRect&) = delete;
  CPathRect& operator=(const CPathRect&) = delete;

  uint16_t x0, y0, x1, y1;
  uint8_t clearance;

  uint32_t GetSerial() const { return m_serial; }
  CPathSector* GetSector() const { return m_sector; }
  const std::vector<CPathRect*>& GetNeighbours() const { return m_neighbours; }
  // Appends unless present.
  void AddNeighbour(CPathRect* r);
  bool Contains(uint32_t x, uint32_t y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
  // Integer centre, as the searches measure it.
  float GetCentreX() const { return static_cast<float>((x0 + x1) / 2); }
  float GetCentreY() const { return static_cast<float>((y0 + y1) / 2); }

 private:
  friend class CPathSector;
  friend class CPathSectorSet;
  friend class CPathRectWorld;

  uint32_t m_serial;
  CPathSector* m_sector = nullptr;
  std::vector<CPathRect*> m_neighbours;
  // Where it lies in its world's list and whether the sector set's pending
  // list holds it.
  uint32_t m_worldIndex = 0;
  bool m_pending = false;
};

// Orders rects by serial.
struct SPathRectLess {
  bool operator()(const CPathRect* a, const CPathRect* b) const { return a->GetSerial() < b->GetSerial(); }
};
