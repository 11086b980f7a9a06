/*
 * Holds the volumes that scale sounds and moves their fades along. Update advances the master,
 * user and mix entries by the same delta, and GetMaskVolume multiplies their current values. The
 * tag factors read by Load stay out of that product: callers fetch them through GetTagVolume.
 */
#include "snd/SndVolumeControl.h"

#include <cstdlib>
#include <exception>

#include <tinyxml.h>

#include "base/XmlFile.h"
#include "base/XmlHandle.h"

void CSndVolumeEntry::Update(uint32_t deltaMs) {
  if (rate <= 0.0f) return;
  // At a rate of 0.5, 20 ms make a step of 0.01, so a fade from 1 to 0 takes two seconds. The last
  // step lands exactly on the target and sets the rate to -1, which ends the fade.
  const float step = static_cast<float>(deltaMs) * 0.001f * rate;
  if (current < target) {
    current += step;
    if (current >= target) {
      current = target;
      rate = -1.0f;
    }
  } else if (current > target) {
    current -= step;
    if (current <= target) {
      current = target;
      rate = -1.0f;
    }
  }
}

void CSndVolumeControl::SetVolume(uint32_t category, const CSndVolumeEntry& volume) {
  if (category < kCategoryCount) m_user[category] = volume;
}

CSndVolumeEntry CSndVolumeControl::GetVolume(uint32_t category) const {
  return category < kCategoryCount ? m_user[category] : CSndVolumeEntry{};
}

void CSndVolumeControl::FadeCategory(uint32_t category, float target, float ratePerSecond) {
  if (category >= kCategoryCount) return;
  m_mix[category].target = target;
  m_mix[category].rate = ratePerSecond;
}

CSndVolumeEntry CSndVolumeControl::GetMixVolume(uint32_t category) const {
  return category < kCategoryCount ? m_mix[category] : CSndVolumeEntry{};
}

void CSndVolumeControl::MuteEffects(bool mute) {
  // The new entries replace the old ones whole, so a fade running on these mix volumes ends here.
  // User volumes keep their values.
  m_mix[kSndVolumeFx2d] = CSndVolumeEntry(mute ? 0.0f : 1.0f);
  m_mix[kSndVolumeFx3d] = CSndVolumeEntry(mute ? 0.0f : 1.0f);
}

float CSndVolumeControl::GetMaskVolume(uint32_t mask) const {
  float volume = m_master.current;
  for (uint32_t i = 0; i < kCategoryCount; ++i) {
    // A mask with several bits is scaled by each of its categories. Master 0.5, user 0.8 and mix
    // 0.5 give 0.2; a mask of 0 gives the master alone.
    if (mask & (1u << i)) volume *= m_user[i].current * m_mix[i].current;
  }
  return volume;
}

float CSndVolumeControl::GetTagVolume(uint32_t tag) const {
  auto it = m_tags.find(tag);
  return it == m_tags.end() ? 1.0f : it->second;
}

void CSndVolumeControl::Update(uint32_t deltaMs) {
  m_master.Update(deltaMs);
  for (CSndVolumeEntry& entry : m_user) entry.Update(deltaMs);
  for (CSndVolumeEntry& entry : m_mix) entry.Update(deltaMs);
}

void CSndVolumeControl::Load(const std::string& path, const std::string& elementName) {
  try {
    CXmlFile file(path);
    if (!file.IsLoaded()) return;
    CXmlHandle root(file);
    if (!root.ToElement(elementName)) return;
    const TiXmlElement* element = root.GetNode()->ToElement();
    for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
      // The first factor for a tag wins, since emplace leaves an existing key alone; this holds
      // across repeated loads too. Text that is no number gives 0, which silences the tag.
      m_tags.emplace(SndPackTag(a->Name()), static_cast<float>(std::strtod(a->Value(), nullptr)));
    }
  } catch (const std::exception&) {
    // An unreadable file keeps the factors read so far.
  }
}
