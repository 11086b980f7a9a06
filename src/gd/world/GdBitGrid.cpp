/*
 * Builds, writes and reads back the bit grid; Save and Load must keep the same field order.
 */
#include "gd/world/GdBitGrid.h"

#include "base/BaseStream.h"

// GetWordsPerRow reads m_width, which must therefore stay declared before m_words.
CGdBitGrid::CGdBitGrid(uint32_t width, uint32_t height, bool fill)
    : m_width(width), m_height(height), m_words(size_t(GetWordsPerRow()) * height, fill ? 0xFFFFFFFFu : 0u) {}

void CGdBitGrid::Save(CBaseStreamOutput& out) const {
  StreamWriteRun<uint32_t, uint32_t>(out, m_width, m_height);
  // The words in one go: grids are fed whole to the per-step checksum.
  StreamWriteArray(out, m_words.data(), m_words.size());
}

void CGdBitGrid::Load(CBaseStreamInput& in) {
  const uint32_t width = StreamRead<uint32_t>(in);
  const uint32_t height = StreamRead<uint32_t>(in);
  const uint64_t words = uint64_t((uint64_t(width) + 31) / 32) * height;
  // Checked in 64 bits before allocating. Width 33 and height 2 need 4 words, 16 bytes.
  if (words * 4 > 0xFFFFFFFFu) throw CBaseStreamException(1, "CGdBitGrid: grid too large");
  StreamCheckRemaining(in, words * 4);
  std::vector<uint32_t> data(words);
  for (auto& w : data) w = StreamRead<uint32_t>(in);
  // Assigned last, so a throw above leaves the old grid intact.
  m_width = width;
  m_height = height;
  m_words = std::move(data);
}
