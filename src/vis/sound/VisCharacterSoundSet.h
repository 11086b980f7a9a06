#pragma once
// Figure sounds in step with their animations (footsteps, swings, grunts):
// a character sound file lists keyframe times per animation file and a
// weighted list of sounds per keyframe. Files are parsed once per game and
// shared (the world sound layer caches them); every animated figure owns a
// set that follows its current animation.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/GeoVector3.h"
#include "vis/sound/VisSoundWeighted.h"

struct SVisAnimationSounds {
  std::vector<float> keyframeTimes;
  std::map<uint8_t, TVisWeightedFiles> keyframeSounds;
  float minFalloff = 2.0f;
  float maxFalloff = 80.0f;
  float pitch = 1.0f;
  float volume = 1.0f;
};

class CVisCharacterSoundFile {
 public:
  // The index of a keyframe is 8 bits wide: later keyframes are skipped.
  static constexpr uint32_t kMaxKeyframes = 255;

  // Version 2 only; a reading error keeps the animations read so far.
  void Load(const std::string& path);
  const SVisAnimationSounds* Find(const std::string& animation) const;
  const std::map<std::string, SVisAnimationSounds>& GetAnimations() const { return m_animations; }

 private:
  std::map<std::string, SVisAnimationSounds> m_animations;
};

class CVisCharacterSoundSet {
 public:
  // The file of the process-wide world sound layer (empty: the default
  // file); without the layer the set stays silent.
  explicit CVisCharacterSoundSet(const std::string& path);
  // A file given directly (tests, tools).
  explicit CVisCharacterSoundSet(const CVisCharacterSoundFile* file) : m_file(file) {}
  virtual ~CVisCharacterSoundSet() = default;

  // Whenever an animation starts: back to its first keyframe.
  void SelectAnimation(const std::string& animation);
  // After each animation step with the animation time t.
  void Update(float t, const CGeoVector3& position);

  const std::string& GetAnimationName() const { return m_animationName; }
  const SVisAnimationSounds* GetAnimation() const { return m_animation; }
  float GetLastTime() const { return m_lastTime; }
  uint8_t GetNextKeyframe() const { return m_nextKeyframe; }

 private:
  // Keeps the world sound layer's file alive while the set lives.
  std::shared_ptr<const CVisCharacterSoundFile> m_shared;
  const CVisCharacterSoundFile* m_file = nullptr;
  const SVisAnimationSounds* m_animation = nullptr;
  std::string m_animationName;
  float m_lastTime = 0.0f;
  uint8_t m_nextKeyframe = 0;
};
