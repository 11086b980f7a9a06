#pragma once
// The in-game message log: what was said and shown in a running game, oldest
// first, as plain text (markup removed). Kinds: 0 outcries, conversation
// lines and tutorial texts, 2 cut-scene subtitles, 3 chat lines.

#include <cstdint>
#include <deque>
#include <string>

struct SGUIMessageLogEntry {
  uint32_t kind = 0;
  std::u16string text;
  bool operator==(const SGUIMessageLogEntry&) const = default;
};

class CGUIMessageLog {
 public:
  static constexpr size_t kMaxEntries = 500;

  // Without its markup; a text equal to the newest entry's is dropped, and
  // the oldest goes past the limit.
  void AddEntry(uint32_t kind, const std::u16string& text);
  const std::deque<SGUIMessageLogEntry>& GetEntries() const { return m_entries; }
  void Clear() { m_entries.clear(); }

 private:
  std::deque<SGUIMessageLogEntry> m_entries;
};

// Erases every "<...>" range, first "<" to the first ">" after it, until no
// "<" is left or no ">" follows it.
std::u16string GUIStripTags(std::u16string text);
