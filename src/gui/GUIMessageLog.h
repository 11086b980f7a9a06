#pragma once
// The in-game message log: what was said and shown in a running game, oldest
// first, as plain text (markup removed). Kinds: 0 outcries, conversation
// lines and tutorial texts, 2 cut-scene subtitles, 3 chat lines (1 has no
// producer). It travels in every savegame as its own chunk.

#include <cstdint>
#include <deque>
#include <string>

class CBaseStreamInput;
class CBaseStreamOutput;
class CCnkFileInput;
class CCnkFileOutput;

inline constexpr uint16_t kLogChunkMessageLog = 9011;

struct SGUIMessageLogEntry {
  uint32_t m_kind = 0;
  std::u16string m_text;
  bool operator==(const SGUIMessageLogEntry&) const = default;
};

class CGUIMessageLog {
 public:
  static constexpr size_t kMessageLogMaxEntries = 500;
  static constexpr int32_t kNothingLoaded = -9999;

  CGUIMessageLog() = default;
  ~CGUIMessageLog() { Clear(); }
  CGUIMessageLog(const CGUIMessageLog&) = delete;
  CGUIMessageLog& operator=(const CGUIMessageLog&) = delete;

  // Appends the text without its markup; past the limit the oldest goes.
  // Right after a load (nothing added since), a text equal to the newest
  // loaded one is not added again: what a loaded game shows at once was
  // usually the last thing logged before the save.
  void AddMessage(uint32_t kind, const std::u16string& text);
  const std::deque<SGUIMessageLogEntry>& GetEntries() const { return m_entries; }
  int32_t GetLastLoadedIndex() const { return m_lastLoadedIndex; }
  void Clear();

  // Chunk 9011. Stream errors pass to the caller; a failed load leaves the
  // log empty, never half-filled.
  void Save(CCnkFileOutput& out) const;
  void Load(CCnkFileInput& in);
  // The chunk's content alone.
  void SaveChunk(CBaseStreamOutput& chunk) const;
  void LoadChunk(CBaseStreamInput& chunk);

  // Drops every "<...>"; a "<" without a closing ">" drops the rest.
  static std::u16string StripMarkup(const std::u16string& text);

 private:
  int32_t m_lastLoadedIndex = kNothingLoaded;
  std::deque<SGUIMessageLogEntry> m_entries;
};

// Erases every "<...>" range, first "<" to the first ">" after it, until no
// "<" is left or no ">" follows it (an unclosed "<" stays).
std::u16string GUIStripTags(std::u16string text);
