/*
 * Keeps a bounded list of plain-text messages and stores it as one chunk of a savegame. AddMessage
 * strips the markup before comparing and storing, so the entries it adds hold no tags. Load finds
 * and closes the chunk around LoadChunk, which sets the index that lets AddMessage recognise a
 * repeated text after a load.
 */
#include "gui/GUIMessageLog.h"

#include "base/BaseStream.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"

namespace {
constexpr uint16_t kChunkSubId = 0;
constexpr uint16_t kChunkType = 1;
constexpr uint32_t kChunkInitialBuffer = 0x40000;
}  // namespace

std::u16string GUIStripTags(std::u16string text) {
  // Each pass starts at the front again: "<a<b>c>" loses "<a<b>" and ends as "c>".
  for (;;) {
    const size_t open = text.find(u'<');
    if (open == std::u16string::npos) break;
    const size_t close = text.find(u'>', open);
    if (close == std::u16string::npos) break;
    text.erase(open, close - open + 1);
  }
  return text;
}

// Differs from GUIStripTags on an unclosed tag: "a<b" becomes "a" here and stays "a<b" there.
std::u16string CGUIMessageLog::StripMarkup(const std::u16string& text) {
  std::u16string plain;
  plain.reserve(100);
  bool skipping = false;
  for (const char16_t c : text) {
    if (skipping) {
      if (c == u'>') skipping = false;
    } else if (c == u'<') {
      skipping = true;
    } else {
      plain.push_back(c);
    }
  }
  return plain;
}

void CGUIMessageLog::AddMessage(uint32_t kind, const std::u16string& text) {
  std::u16string plain = StripMarkup(text);
  // After loading 3 entries the index is 2, and 3 == 2 + 1 holds. With nothing loaded, -9999 + 1
  // matches no size.
  if (!m_entries.empty() && static_cast<int64_t>(m_entries.size()) == int64_t(m_lastLoadedIndex) + 1 &&
      m_entries.back().m_text == plain) {
    return;
  }
  m_entries.push_back({kind, std::move(plain)});
  if (m_entries.size() > kMessageLogMaxEntries) m_entries.pop_front();
}

void CGUIMessageLog::Clear() {
  m_entries.clear();
  m_lastLoadedIndex = kNothingLoaded;
}

void CGUIMessageLog::Save(CCnkFileOutput& out) const {
  CBaseMemoryStreamOutput* chunk = out.BeginChunk(kLogChunkMessageLog, kChunkSubId, kChunkType, kChunkInitialBuffer);
  if (!chunk) return;  // the writer keeps the error
  SaveChunk(*chunk);
  out.EndChunk();
}

void CGUIMessageLog::SaveChunk(CBaseStreamOutput& chunk) const {
  StreamWrite<uint32_t>(chunk, static_cast<uint32_t>(m_entries.size()));
  for (const SGUIMessageLogEntry& entry : m_entries) {
    StreamWrite<uint32_t>(chunk, entry.m_kind);
    StreamWriteWString(chunk, entry.m_text);
  }
}

void CGUIMessageLog::Load(CCnkFileInput& in) {
  Clear();
  if (!in.FindChunk(kLogChunkMessageLog, kChunkSubId, kChunkType)) return;
  try {
    LoadChunk(*in.GetChunk(kLogChunkMessageLog, kChunkSubId, kChunkType));
  } catch (...) {
    // The chunk is closed on the error path too, before the error goes on to the caller.
    in.CloseChunk();
    throw;
  }
  in.CloseChunk();
}

void CGUIMessageLog::LoadChunk(CBaseStreamInput& chunk) {
  Clear();
  // Read into a local list first, so an error midway leaves the log as cleared above.
  std::deque<SGUIMessageLogEntry> entries;
  // Each entry takes at least its kind and its length.
  const uint32_t count = StreamReadCount(chunk, 8);
  for (uint32_t k = 0; k < count; ++k) {
    SGUIMessageLogEntry entry;
    entry.m_kind = StreamRead<uint32_t>(chunk);
    StreamReadWString(chunk, entry.m_text);
    entries.push_back(std::move(entry));
  }
  m_entries = std::move(entries);
  if (!m_entries.empty()) m_lastLoadedIndex = static_cast<int32_t>(m_entries.size()) - 1;
}
