/*
 * Serves one pak entry as a stream by turning a position counted from the entry's start into an
 * archive offset and asking the registry for the bytes. The constructor looks the name up once;
 * reads then use the copied archive number and range. Sub-streams keep that range and narrow only
 * the view.
 */
#include "base/FsFileInputPak.h"

#include <algorithm>

#include "base/FsPakFiles.h"

CFsFileInputPak::CFsFileInputPak(const std::string& path) : m_path(path) {
  const SFsPakEntry entry = CFsPakFiles::Instance()->GetEntry(path);
  m_archive = entry.archive;
  m_start = entry.start;
  m_end = entry.end;
  m_viewSize = m_end - m_start;
}

void CFsFileInputPak::Read(void* buffer, uint32_t size) {
  const uint64_t end = ViewEnd();  // views lie inside the entry
  const uint32_t count = m_position < end ? static_cast<uint32_t>(std::min<uint64_t>(size, end - m_position)) : 0;
  if (count) CFsPakFiles::Instance()->ReadData(m_archive, static_cast<uint32_t>(m_start + m_position), buffer, count);
  // Position and m_lastReadSize are updated before the throw: asking for 10 bytes with 4 left
  // delivers 4, then fails.
  m_position += count;
  m_lastReadSize = count;
  if (count < size) throw CFsException(1, "Could not read all data.", m_path);
}

std::unique_ptr<CBaseStreamInputSeekable> CFsFileInputPak::CreateSubStream(uint32_t offset, uint32_t size) {
  std::unique_ptr<CFsFileInputPak> sub(new CFsFileInputPak());
  const uint32_t entrySize = m_end - m_start;
  sub->m_path = m_path;
  sub->m_archive = m_archive;
  sub->m_start = m_start;
  sub->m_end = m_end;
  sub->m_viewStart = std::min(offset, entrySize);
  // In a 100-byte entry, offset 80 and size 50 give a 20-byte view.
  sub->m_viewSize = std::min(size, entrySize - sub->m_viewStart);
  sub->m_position = sub->m_viewStart;
  sub->m_lastReadSize = m_lastReadSize;
  return sub;
}

void CFsFileInputPak::SeekRelative(int32_t delta) {
  // Signed 64-bit arithmetic lets a step back past the entry's start clamp to 0 instead of
  // wrapping.
  m_position = static_cast<uint64_t>(std::max<int64_t>(0, static_cast<int64_t>(m_position) + delta));
}

uint32_t CFsFileInputPak::Tell() {
  return m_position > m_viewStart ? static_cast<uint32_t>(std::min<uint64_t>(m_position - m_viewStart, UINT32_MAX)) : 0;
}
