#pragma once
// Volumes of the sound categories (1 2D effects, 2 3D effects, 3 speech,
// 4 music), the master volume, and the per-tag factors read from the sound
// configuration.

#include <array>
#include <cstdint>
#include <map>
#include <string>

struct CSndVolumeEntry {
  // Current and target both the value: no fade.
  CSndVolumeEntry() = default;
  explicit CSndVolumeEntry(float volume) : current(volume), target(volume) {}
  float current = 1.0f;
  float target = 1.0f;
};

class CSndVolumeControl {
 public:
  static constexpr uint32_t kCategoryCount = 5;

  // An index outside the categories is ignored.
  void SetVolume(uint32_t category, const CSndVolumeEntry& volume);
  CSndVolumeEntry GetVolume(uint32_t category) const;
  void SetMasterVolume(const CSndVolumeEntry& volume) { m_master = volume; }
  const CSndVolumeEntry& GetMasterVolume() const { return m_master; }

  // Reads every element of that name ("tag", four letters, and "volume") below
  // the file's root. A missing or unreadable file leaves the factors as they
  // were: sound then plays at the category volumes alone.
  void Load(const std::string& path, const std::string& elementName);
  // 1 for a tag the file did not name.
  float GetTagVolume(const std::string& tag) const;
  const std::map<std::string, float>& GetTagVolumes() const { return m_tags; }

  // Silences the effect categories (2D and 3D) while set; nothing plays yet,
  // so the flag is all there is.
  void MuteEffects(bool mute) { m_effectsMuted = mute; }
  bool AreEffectsMuted() const { return m_effectsMuted; }

 private:
  std::array<CSndVolumeEntry, kCategoryCount> m_categories{};
  CSndVolumeEntry m_master;
  std::map<std::string, float> m_tags;
  bool m_effectsMuted = false;
};
