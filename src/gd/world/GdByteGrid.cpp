/*
 * Stores one byte per cell and saves it as width, height and the raw cells, which Load reads in
 * that order.
 */
#include "gd/world/GdByteGrid.h"

#include "base/BaseStream.h"

CGdByteGrid::CGdByteGrid(uint32_t width, uint32_t height, uint8_t fill)
    : m_width(width), m_height(height), m_cells(size_t(width) * height, fill) {}

void CGdByteGrid::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint32_t>(out, m_width);
  StreamWrite<uint32_t>(out, m_height);
  if (!m_cells.empty()) out.Write(m_cells.data(), static_cast<uint32_t>(m_cells.size()));
}

void CGdByteGrid::Load(CBaseStreamInput& in) {
  const uint32_t width = StreamRead<uint32_t>(in);
  const uint32_t height = StreamRead<uint32_t>(in);
  const uint64_t bytes = uint64_t(width) * height;
  // The 64-bit product cannot wrap, and this limit lets the size fit the 32-bit count of Read.
  if (bytes > 0xFFFFFFFFu) throw CBaseStreamException(1, "CGdByteGrid: grid too large");
  StreamCheckRemaining(in, bytes);
  std::vector<uint8_t> cells(bytes);
  if (bytes) in.Read(cells.data(), static_cast<uint32_t>(bytes));
  // Members change only after reading succeeded.
  m_width = width;
  m_height = height;
  m_cells = std::move(cells);
}
