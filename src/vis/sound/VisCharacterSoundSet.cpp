/*
 * Reads the keyframe sounds of animations from XML and plays them as the animation time passes
 * them. A set takes its parsed file from the sound layer, SelectAnimation looks up the entry and
 * rewinds, and each Update walks m_nextKeyframe forward from there. Position i in keyframeTimes
 * and key i in keyframeSounds mean the same keyframe.
 */
#include "vis/sound/VisCharacterSoundSet.h"

#include <stdexcept>

#include "base/DbgLogger.h"
#include "base/XmlFile.h"
#include "base/XmlHandle.h"
#include "snd/SndMain.h"
#include "snd/SndSfxManager.h"
#include "snd/SndVolumeControl.h"
#include "vis/sound/VisSound.h"

namespace {

// The default goes in as the output variable, so it stays where the read writes nothing.
float VisCharacterAttribute(const CXmlHandle& handle, const char* name, float value) {
  handle.GetAttribute(name, value);
  return value;
}

}  // namespace

void CVisCharacterSoundFile::Load(const std::string& path) {
  try {
    CXmlFile file(path);
    if (!file.IsLoaded()) return;
    CXmlHandle root(file);
    if (!root.ToElement("characterSoundSet")) return;
    int32_t version = 0;
    if (!root.GetAttribute("version", version) || version != 2) return;
    CXmlHandle animation(root);
    if (!animation.ToFirstChild()) return;
    bool skipped = false;
    do {
      // In a do-while loop, continue still evaluates the condition, so the walk moves on to the
      // next element.
      if (animation.IsComment() || animation.GetName() != "animation") continue;
      std::string name;
      animation.GetAttribute("fn", name);
      SVisAnimationSounds sounds;
      sounds.volume = VisCharacterAttribute(animation, "volume", sounds.volume);
      sounds.pitch = VisCharacterAttribute(animation, "pitch", sounds.pitch);
      sounds.minFalloff = VisCharacterAttribute(animation, "minFalloff", sounds.minFalloff);
      sounds.maxFalloff = VisCharacterAttribute(animation, "maxFalloff", sounds.maxFalloff);
      // The search by name runs on past this animation: one without keyframes
      // takes the next animation's (as the file format has always done).
      CXmlHandle keyframe(animation);
      if (keyframe.ToChild("keyframe")) {
        uint32_t index = 0;
        do {
          if (keyframe.GetName() != "keyframe") continue;
          // Indices end at 254, so the 8-bit m_nextKeyframe can reach a size of 255 and end the
          // loop in Update; with 256 keyframes it would wrap to 0 and the loop would not end.
          if (index >= CVisCharacterSoundFile::kMaxKeyframes) {
            skipped = true;
            break;
          }
          float time = 0.0f;
          keyframe.GetAttribute("time", time);
          // A keyframe without variants still takes a time and an index, which keeps both
          // containers in step.
          sounds.keyframeTimes.push_back(time);
          CXmlHandle variant(keyframe);
          if (variant.ToChild("variant"))
            VisReadWeightedFileList(variant, sounds.keyframeSounds, static_cast<uint8_t>(index));
          ++index;
        } while (keyframe.ToNext());
      }
      // A name met twice keeps its first entry.
      m_animations.emplace(name, std::move(sounds));
    } while (animation.ToNext());
    if (skipped)
      CDbgLogger::Instance()->LogFormatted(kLogWarn, "SOUND", "%s: keyframes past %u skipped.", path.c_str(),
                                           CVisCharacterSoundFile::kMaxKeyframes);
  } catch (const std::exception&) {
    // What was read so far stays.
  }
}

const SVisAnimationSounds* CVisCharacterSoundFile::Find(const std::string& animation) const {
  auto it = m_animations.find(animation);
  return it == m_animations.end() ? nullptr : &it->second;
}

CVisCharacterSoundSet::CVisCharacterSoundSet(const std::string& path) {
  if (CVisSound* sound = GetVisSound()) m_shared = sound->ShareCharacterSoundFile(path);
  m_file = m_shared.get();
}

void CVisCharacterSoundSet::SelectAnimation(const std::string& animation) {
  m_nextKeyframe = 0;
  m_lastTime = 0.0f;
  m_animationName = animation;
  m_animation = m_file ? m_file->Find(animation) : nullptr;
}

void CVisCharacterSoundSet::Update(float t, const CGeoVector3& position) {
  // The time is kept even without sounds (SelectAnimation starts it over).
  if (!m_file || !m_animation) {
    m_lastTime = t;
    return;
  }
  const size_t n = m_animation->keyframeTimes.size();
  while (m_nextKeyframe < n) {
    const float x = m_animation->keyframeTimes[m_nextKeyframe];
    // The walk stops at the first keyframe not yet passed, so the file has to list times in
    // ascending order. A keyframe at 0 plays once t is above 0.
    if (!(t > x)) break;
    // A keyframe passed by 0.5 or more is skipped in silence: for one at 1.0, t = 1.3 plays it and
    // t = 1.6 does not.
    if (t - x < 0.5f) {
      auto list = m_animation->keyframeSounds.find(m_nextKeyframe);
      CVisSound* sound = GetVisSound();
      if (list != m_animation->keyframeSounds.end() && sound) {
        if (const SVisWeightedFile* file = VisPickWeightedFile(list->second, sound->GetRandom()))
          if (ISndSfxManager* sfx = sound->GetSfx())
            sfx->PlaySound3D(SndPackTag("anim"), file->file, position.x, position.y, position.z,
                             m_animation->maxFalloff, m_animation->minFalloff, 1, m_animation->volume,
                             m_animation->pitch, 2);
      }
    }
    ++m_nextKeyframe;
  }
  // A smaller time counts as a new round of the animation; its keyframes are walked from the next
  // Update on.
  if (t < m_lastTime) m_nextKeyframe = 0;
  m_lastTime = t;
}
