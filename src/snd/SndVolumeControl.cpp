#include "snd/SndVolumeControl.h"

#include <exception>

#include "base/XmlFile.h"
#include "base/XmlHandle.h"

void CSndVolumeControl::SetVolume(uint32_t category, const CSndVolumeEntry& volume) {
  if (category < kCategoryCount) m_categories[category] = volume;
}

CSndVolumeEntry CSndVolumeControl::GetVolume(uint32_t category) const {
  return category < kCategoryCount ? m_categories[category] : CSndVolumeEntry{};
}

void CSndVolumeControl::Load(const std::string& path, const std::string& elementName) {
  try {
    CXmlFile file(path);
    if (!file.IsLoaded()) return;
    CXmlHandle root(file);
    if (!root.ToElement(elementName)) return;
    do {
      if (root.IsComment() || root.GetName() != elementName) continue;
      std::string tag;
      float volume = 1.0f;
      if (!root.GetAttribute("tag", tag) || tag.size() != 4 || !root.GetAttribute("volume", volume)) continue;
      m_tags[tag] = volume;
    } while (root.ToNext());
  } catch (const std::exception&) {
    // An unreadable file keeps the factors read so far.
  }
}

float CSndVolumeControl::GetTagVolume(const std::string& tag) const {
  auto it = m_tags.find(tag);
  return it == m_tags.end() ? 1.0f : it->second;
}
