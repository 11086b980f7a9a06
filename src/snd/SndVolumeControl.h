#pragma once
// Every volume but a sound's own: the master volume, a user volume (the
// player's settings) and a mix volume (the game's own fades and mutes) for
// each category, and the factors of category tags read from the sound
// configuration. A channel plays at the product for its category mask.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// Categories: index 0 none, 1 Fx2d, 2 Fx3d, 3 Speech, 4 Music; bit i of a
// mask selects index i.
enum ESndVolumeCategory : uint32_t {
  kSndVolumeNone = 0,
  kSndVolumeFx2d = 1,
  kSndVolumeFx3d = 2,
  kSndVolumeSpeech = 3,
  kSndVolumeMusic = 4,
};

// Four letters packed with the first in the highest byte ("uiui" is
// 0x75697569); a shorter name is padded with zero bytes.
constexpr uint32_t SndPackTag(std::string_view tag) {
  uint32_t packed = 0;
  for (size_t i = 0; i < 4; ++i) packed = (packed << 8) | (i < tag.size() ? static_cast<uint8_t>(tag[i]) : 0u);
  return packed;
}

struct CSndVolumeEntry {
  CSndVolumeEntry() = default;
  // Current and target the value, no fade.
  explicit CSndVolumeEntry(float volume) : current(volume), target(volume) {}
  // Moves current toward target at the rate (per second) over the delta.
  void Update(uint32_t deltaMs);
  float current = 1.0f;
  float target = 1.0f;
  float rate = -1.0f;  // change per second; -1 when no fade runs
};

class CSndVolumeControl {
 public:
  static constexpr uint32_t kCategoryCount = 5;

  // The user volume of a category; an index outside them is ignored.
  void SetVolume(uint32_t category, const CSndVolumeEntry& volume);
  CSndVolumeEntry GetVolume(uint32_t category) const;
  void SetMasterVolume(const CSndVolumeEntry& volume) { m_master = volume; }
  const CSndVolumeEntry& GetMasterVolume() const { return m_master; }
  // Fades the category's mix volume toward the target.
  void FadeCategory(uint32_t category, float target, float ratePerSecond);
  CSndVolumeEntry GetMixVolume(uint32_t category) const;
  // Sets the mix volumes of Fx2d and Fx3d to 0 (mute) or 1 at once.
  void MuteEffects(bool mute);
  // Master x, for every category in the mask, user x mix.
  float GetMaskVolume(uint32_t mask) const;
  float GetTagVolume(uint32_t tag) const;
  void Update(uint32_t deltaMs);

  // Reads the first element of that name below the root: every attribute is
  // a tag (its first four letters) and its factor. A missing or unreadable
  // file keeps what was read so far.
  void Load(const std::string& path, const std::string& elementName);
  const std::map<uint32_t, float>& GetTagVolumes() const { return m_tags; }

 private:
  CSndVolumeEntry m_master;
  std::array<CSndVolumeEntry, kCategoryCount> m_user{};
  std::array<CSndVolumeEntry, kCategoryCount> m_mix{};
  std::map<uint32_t, float> m_tags;
};
