/*
 * Divides the output's voices among three pools of channels and finds a channel for each new
 * sound. A request first applies the sample's play mode, then takes an idle channel, and only in a
 * full pool stops a busy one. The caller gets a channel to start with Play, or null. Channels use
 * the owner's sample data manager even while they are destroyed, so it must outlive this object.
 */
#include "snd/SndChannelManager.h"

#include <algorithm>

#include "platform/audio/AudioDevice.h"
#include "snd/SndChannel.h"
#include "snd/SndMain.h"
#include "snd/SndSampleCache.h"
#include "snd/SndSampleData.h"

// The stream pool has 4 channels whatever the voice count. With 32 voices and no request, 3D gets
// 32 / 2 - 4 = 12 and 2D the other 16; a request of 6 gives 6 and 22. With 6 voices 3D comes out
// at -1 and is raised to 0, leaving 2 for 2D.
void CSndChannelPoolSizes::Compute(int32_t voices, int32_t requested3d) {
  stream = 4;
  channels3d = voices / 2 - 4;
  if (requested3d != -1 && requested3d < channels3d) channels3d = requested3d;
  channels3d = std::max(channels3d, 0);
  channels2d = std::max(voices - channels3d - 4, 0);
}

CSndChannelManager::CSndChannelManager(CSndMain& owner, int32_t requested3d) : m_owner(owner) {
  plat::CAudioDevice* device = owner.GetDevice();
  const int32_t voices = device ? static_cast<int32_t>(device->GetVoiceCount()) : 0;
  m_sizes.Compute(voices, requested3d);
  int32_t next = 0;
  // Gives null once the voices run out, so fewer than 4 voices leave some stream channels without
  // a stream. With no device the count is 0 and device is not dereferenced.
  auto voice = [&]() -> plat::CAudioVoice* { return next < voices ? &device->GetVoice(static_cast<uint32_t>(next++)) : nullptr; };
  for (int32_t i = 0; i < m_sizes.channels2d; ++i) m_2d.push_back(std::make_unique<CSndChannel2d>(owner, voice()));
  for (int32_t i = 0; i < m_sizes.channels3d; ++i) m_3d.push_back(std::make_unique<CSndChannel3d>(owner, voice()));
  for (int32_t i = 0; i < m_sizes.stream; ++i) {
    plat::CAudioVoice* streamVoice = voice();
    m_streams.push_back(
        std::make_unique<CSndChannelStream>(owner, streamVoice ? device->CreateStream(*streamVoice) : nullptr));
  }
}

CSndChannelManager::~CSndChannelManager() {
  for (auto& channel : m_2d) {
    if (channel->IsPlaying()) channel->Stop();
  }
  for (auto& channel : m_3d) {
    if (channel->IsPlaying()) channel->Stop();
  }
}

template <class Fn>
void CSndChannelManager::ForEach(Fn fn) const {
  for (const auto& channel : m_2d) fn(*channel);
  for (const auto& channel : m_3d) fn(*channel);
  for (const auto& channel : m_streams) fn(*channel);
}

bool SndConsiderSteal(const CSndSample& sample, CSndChannel& channel, CSndChannel*& candidate) {
  if (sample.priority > channel.GetPriority()) {
    candidate = &channel;
    return true;
  }
  // Among equal priorities the later channel wins a tie: for a new volume of 0.6, channels at 0.8,
  // 0.5 and 0.5 give the last one. GetVolume is the sample's own volume, so fades and category
  // volume don't count.
  if (sample.priority == channel.GetPriority() && channel.GetVolume() <= sample.volume &&
      (!candidate || channel.GetVolume() <= candidate->GetVolume())) {
    candidate = &channel;
  }
  return false;
}

template <class Pool>
CSndChannel* CSndChannelManager::Acquire(const Pool& pool, const CSndSample& sample) {
  // Restart stops the first channel playing the same file, yet the new sound takes the first idle
  // channel of the pool, which may be another one.
  if (sample.playMode == kSndPlayRestart) {
    if (CSndChannel* playing = FindPlaying(sample)) playing->Stop();
  } else if (sample.playMode == kSndPlayOnce && FindPlaying(sample)) {
    return nullptr;
  }
  for (const auto& channel : pool) {
    // A channel without an output also counts as idle; Play on it then returns false.
    if (!channel->IsPlaying()) return channel.get();
  }
  CSndChannel* candidate = nullptr;
  for (const auto& channel : pool) {
    if (SndConsiderSteal(sample, *channel, candidate)) break;
  }
  if (candidate) candidate->Stop();
  return candidate;
}

CSndChannel* CSndChannelManager::Acquire2d(const CSndSample& sample) { return Acquire(m_2d, sample); }
CSndChannel* CSndChannelManager::Acquire3d(const CSndSample& sample) { return Acquire(m_3d, sample); }
CSndChannel* CSndChannelManager::AcquireStream(const CSndSample& sample) { return Acquire(m_streams, sample); }

namespace {
template <class Pool>
CSndChannel* FirstFreeOf(const Pool& pool) {
  for (const auto& channel : pool) {
    if (!channel->IsPlaying()) return channel.get();
  }
  return nullptr;
}

template <class Pool>
CSndChannel* FirstPlayingOf(const Pool& pool, const std::string& fileName) {
  for (const auto& channel : pool) {
    if (channel->IsPlaying() && channel->GetData() && channel->GetData()->GetFileName() == fileName) return channel.get();
  }
  return nullptr;
}
}  // namespace

CSndChannel* CSndChannelManager::FindFree2d() const { return FirstFreeOf(m_2d); }
CSndChannel* CSndChannelManager::FindFree3d() const { return FirstFreeOf(m_3d); }
CSndChannel* CSndChannelManager::FindFreeStream() const { return FirstFreeOf(m_streams); }

CSndChannel* CSndChannelManager::FindPlaying(const CSndSample& sample) const {
  const CSndSampleData* data = sample.GetData();
  if (!data) return nullptr;
  // The pool follows the data's kind, so the same file playing in another pool is not found.
  switch (data->GetKind()) {
    case kSndData2d: return FirstPlayingOf(m_2d, data->GetFileName());
    case kSndData3d: return FirstPlayingOf(m_3d, data->GetFileName());
    default: return FirstPlayingOf(m_streams, data->GetFileName());
  }
}

void CSndChannelManager::UpdateAll() {
  ForEach([](CSndChannel& channel) { channel.Update(); });
}

void CSndChannelManager::PauseAll() {
  ForEach([](CSndChannel& channel) { channel.Pause(); });
}

void CSndChannelManager::ResumeAll() {
  ForEach([](CSndChannel& channel) { channel.Resume(); });
}

void CSndChannelManager::StopAll() {
  ForEach([](CSndChannel& channel) {
    if (channel.IsPlaying()) channel.Stop();
  });
}

void CSndChannelManager::EndAll3d() {
  // The channels keep their data until a following UpdateAll finds them stopped.
  for (auto& channel : m_3d) channel->End();
}

void CSndChannelManager::Report(std::ostream& header, std::ostream& out2d, std::ostream& out3d,
                                std::ostream& outStream) const {
  header << "Number Of 2d Channels: " << m_2d.size() << "\n";
  header << "Number Of 3d Channels: " << m_3d.size() << "\n";
  header << "Number Of Stream Channels: " << m_streams.size() << "\n";
  for (const auto& channel : m_streams) outStream << channel->Describe();
  for (const auto& channel : m_3d) out3d << channel->Describe();
  // An idle 2D channel adds no line, while idle 3D and stream channels print a placeholder.
  for (const auto& channel : m_2d) out2d << channel->Describe();
}
