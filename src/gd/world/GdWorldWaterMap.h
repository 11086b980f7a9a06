#pragma once
// Which water body covers each world cell (0 = none), and the water entities
// by body id. New bodies take ids 1..65535 from a counter kept with the map.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class CBaseStreamInput;
class CBaseStreamOutput;
class CGdWater;

class CGdWorldWaterMap {
 public:
  CGdWorldWaterMap() = default;
  CGdWorldWaterMap(uint32_t width, uint32_t height) : m_width(width), m_height(height), m_ids(size_t(width) * height) {}

  uint32_t GetWidth() const { return m_width; }
  uint32_t GetHeight() const { return m_height; }
  uint16_t GetId(uint32_t x, uint32_t y) const { return m_ids[size_t(y) * m_width + x]; }
  void SetId(uint32_t x, uint32_t y, uint16_t id) { m_ids[size_t(y) * m_width + x] = id; }

  // The next free body id (skipping 0 and ids in use), entered for the water;
  // 0 when every id is taken.
  uint16_t AddWater(CGdWater* water);
  // A loaded body under its stored id.
  void SetWater(uint16_t id, CGdWater* water) { m_waters[id] = water; }
  void RemoveWater(uint16_t id) { m_waters.erase(id); }
  CGdWater* GetWater(uint16_t id) const;
  uint16_t GetCounter() const { return m_counter; }

  // u32 width, u32 height, the ids, then the u16 counter.
  void Save(CBaseStreamOutput& out) const;
  // Throws when the size does not fit the bytes left.
  void Load(CBaseStreamInput& in);

 private:
  uint32_t m_width = 0;
  uint32_t m_height = 0;
  std::vector<uint16_t> m_ids;
  std::map<uint16_t, CGdWater*> m_waters;
  uint16_t m_counter = 0;
};
