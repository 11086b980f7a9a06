/*
 * Starts effect sounds and keeps a map from each handle to the channel that plays it. The three
 * play calls follow one path: check that the file exists, take its template from the owner, fill
 * in the parameters, play it and record the channel under the next counter value. The template
 * must be filled before PlaySample, which is given nothing else about the sound but a neutral
 * effect.
 */
#include "snd/SndSfxManager.h"

#include "base/FastRandom.h"
#include "base/FsFileSystem.h"
#include "snd/SndChannel.h"
#include "snd/SndMain.h"
#include "snd/SndSampleCache.h"
#include "snd/SndSampleData.h"
#include "snd/SndVolumeControl.h"

namespace {
constexpr int32_t kPriority2d = 4;
constexpr int32_t kPriority3d = 3;
constexpr int32_t kPriorityAmbience = 2;
}  // namespace

uint32_t CSndSfxManager::PlaySound2D(uint32_t tag, const std::string& fileName, int32_t loops) {
  if (!CFsFileSystem::Instance()->FileExists(fileName)) return 0;
  CSndSample* sample = m_owner.GetSample(fileName, kSndData2d);
  sample->loopCount = loops;
  sample->categoryMask = 1u << kSndVolumeFx2d;
  sample->priority = kPriority2d;
  sample->volume = m_owner.GetVolumeControl().GetTagVolume(tag);
  sample->playMode = kSndPlayRestart;
  CSndChannelEffectState* effect = m_owner.PlaySample(*sample, CSndChannelEffectNone(1.0f));
  if (!effect) return 0;
  // The counter moves only after a successful start, so a failed play returns 0 and uses up no
  // number.
  m_channels[++m_counter] = &effect->GetChannel();
  return m_counter;
}

uint32_t CSndSfxManager::PlaySound3D(uint32_t tag, const std::string& fileName, float x, float y, float z,
                                     float maxDistance, float minDistance, int32_t loops, float volume, float rate,
                                     int32_t playMode) {
  if (!CFsFileSystem::Instance()->FileExists(fileName)) return 0;
  CSndSample* sample = m_owner.GetSample(fileName, kSndData3d);
  sample->loopCount = loops;
  sample->categoryMask = 1u << kSndVolumeFx3d;
  sample->priority = kPriority3d;
  // The tag's factor scales the caller's volume: 0.5 and 0.8 give 0.4. A tag without a factor
  // counts as 1.
  sample->volume = m_owner.GetVolumeControl().GetTagVolume(tag) * volume;
  sample->playMode = playMode;
  sample->x = x;
  sample->y = y;
  sample->z = z;
  sample->maxDistance = maxDistance;
  sample->minDistance = minDistance;
  sample->rate = rate;
  CSndChannelEffectState* effect = m_owner.PlaySample(*sample, CSndChannelEffectNone(1.0f));
  if (!effect) return 0;
  m_channels[++m_counter] = &effect->GetChannel();
  return m_counter;
}

uint32_t CSndSfxManager::PlayAmbience(uint32_t tag, const std::string& fileName, int32_t loops, float volume) {
  if (!CFsFileSystem::Instance()->FileExists(fileName)) return 0;
  // A number is taken before playing: when nothing plays, it names no sound.
  ++m_counter;
  CSndSample* sample = m_owner.GetSample(fileName, kSndData2d);
  sample->loopCount = loops;
  sample->categoryMask = 1u << kSndVolumeFx2d;
  sample->priority = kPriorityAmbience;
  sample->volume = m_owner.GetVolumeControl().GetTagVolume(tag) * volume;
  sample->playMode = kSndPlayOnce;
  // Only a mono WAV gets a random pan, in steps of 0.01: a remainder of 37 gives 0.37. Other files
  // keep the template's pan.
  if (sample->GetData()->IsMonoWav()) sample->pan = static_cast<float>(m_owner.GetRandom().NextRaw() % 100) * 0.01f;
  if (CSndChannelEffectState* effect = m_owner.PlaySample(*sample, CSndChannelEffectNone(1.0f))) {
    // A started sound takes a second number. From a counter of 7 it returns 9 and 8 stays unused;
    // if nothing starts, 8 is returned and has no entry.
    m_channels[++m_counter] = &effect->GetChannel();
  }
  return m_counter;
}

void CSndSfxManager::StopSound(uint32_t handle, uint32_t fadeOutMs) {
  auto it = m_channels.find(handle);
  // The entry stays in the map during and after the fade, until Update finds that the channel no
  // longer plays.
  if (it != m_channels.end()) it->second->GetEffect().Apply(CSndChannelEffectFadeOut(fadeOutMs));
}

CSndChannel* CSndSfxManager::GetChannel(uint32_t handle) const {
  auto it = m_channels.find(handle);
  return it == m_channels.end() ? nullptr : it->second;
}

void CSndSfxManager::Update() {
  std::erase_if(m_channels, [](const auto& entry) { return !entry.second->IsPlaying(); });
}
