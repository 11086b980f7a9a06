#include "gui/GUIMessageLog.h"

std::u16string GUIStripTags(std::u16string text) {
  for (;;) {
    const size_t open = text.find(u'<');
    if (open == std::u16string::npos) break;
    const size_t close = text.find(u'>', open);
    if (close == std::u16string::npos) break;
    text.erase(open, close - open + 1);
  }
  return text;
}

void CGUIMessageLog::AddEntry(uint32_t kind, const std::u16string& text) {
  std::u16string plain = GUIStripTags(text);
  if (!m_entries.empty() && m_entries.back().text == plain) return;
  m_entries.push_back({kind, std::move(plain)});
  while (m_entries.size() > kMaxEntries) m_entries.pop_front();
}
