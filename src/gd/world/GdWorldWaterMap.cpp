/*
 * Hands out water body ids and streams the cell map with its counter; the entity table is not in
 * the stream, so loaded bodies have to be entered again through SetWater.
 */
#include "gd/world/GdWorldWaterMap.h"

#include "base/BaseStream.h"

uint16_t CGdWorldWaterMap::AddWater(CGdWater* water) {
  // 65536 steps take the 16-bit counter through every value once, so a free id is found if one
  // exists; after 65535 it wraps to 0, which is skipped.
  for (uint32_t tries = 0; tries <= 0xFFFF; ++tries) {
    ++m_counter;
    if (m_counter != 0 && !m_waters.count(m_counter)) {
      m_waters[m_counter] = water;
      return m_counter;
    }
  }
  return 0;
}

CGdWater* CGdWorldWaterMap::GetWater(uint16_t id) const {
  auto it = m_waters.find(id);
  return it == m_waters.end() ? nullptr : it->second;
}

void CGdWorldWaterMap::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint32_t>(out, m_width);
  StreamWrite<uint32_t>(out, m_height);
  std::vector<uint8_t> raw(m_ids.size() * 2);
  for (size_t i = 0; i < m_ids.size(); ++i) stream_detail::Encode<uint16_t>(m_ids[i], &raw[i * 2]);
  if (!raw.empty()) out.Write(raw.data(), static_cast<uint32_t>(raw.size()));
  StreamWrite<uint16_t>(out, m_counter);
}

void CGdWorldWaterMap::Load(CBaseStreamInput& in) {
  const uint32_t width = StreamRead<uint32_t>(in);
  const uint32_t height = StreamRead<uint32_t>(in);
  const uint64_t count = uint64_t(width) * height;
  StreamCheckRemaining(in, count * 2 + 2);
  std::vector<uint16_t> ids(count);
  for (auto& id : ids) id = StreamRead<uint16_t>(in);
  m_counter = StreamRead<uint16_t>(in);
  // Set only after the last read, so a throw leaves the old map in place.
  m_width = width;
  m_height = height;
  m_ids = std::move(ids);
}
