/*
 * Plays one sample at a time through a voice or a file stream and shapes its loudness with a fade.
 * Play takes over the sample's data and parameters, and StartEffect sets the first gain before the
 * output starts. After that a regular Update advances the fade, recomputes the volume, stops a
 * channel that has faded out and gives back the data of a sound that has ended. The data comes
 * from the owner's sample data manager, so what is acquired there has to be released there.
 */
#include "snd/SndChannel.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "base/FsFileSystem.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSoundFile.h"
#include "snd/SndMain.h"
#include "snd/SndSampleCache.h"
#include "snd/SndSampleData.h"
#include "snd/SndVolumeControl.h"

// A start time of 0 means the fade has not begun. The next Update fills it in, so the length
// counts from that update and not from Play. A fade kind is kept only with a nonzero duration,
// which lets Update divide by it.
void CSndChannelEffectState::Apply(const CSndChannelEffect& effect) {
  switch (effect.kind) {
    case kSndEffectFadeIn:
      if (effect.duration != 0) {
        m_kind = kSndEffectFadeIn;
        m_duration = effect.duration;
        m_startTime = 0;
        // From silence: a fade-in must not open with a blip at the old factor.
        m_factor = 0.0f;
      } else {
        m_kind = kSndEffectNone;
        m_factor = 1.0f;
      }
      break;
    case kSndEffectFadeOut:
      if (effect.duration != 0) {
        m_kind = kSndEffectFadeOut;
        m_duration = effect.duration;
        m_startTime = 0;
      } else {
        // Silent at once; the sound keeps playing.
        m_kind = kSndEffectNone;
        m_factor = 0.0f;
      }
      break;
    default:
      m_kind = kSndEffectNone;
      m_factor = effect.value > -1.0f ? effect.value : 0.0f;
      break;
  }
  m_runState = kRunning;
}

void CSndChannelEffectState::Update(uint32_t nowMs) {
  if (m_runState == kFadedOut || m_runState == kIdle) return;
  if (!m_channel.IsPlaying()) {
    m_runState = kIdle;
    return;
  }
  if (m_kind != kSndEffectFadeIn && m_kind != kSndEffectFadeOut) return;
  if (m_startTime == 0) {
    m_startTime = nowMs;
    return;
  }
  // Unsigned subtraction stays right when the millisecond clock wraps. For a 500 ms fade first
  // seen at 1000, time 1125 gives part 0.25: factor 0.25 fading in, 0.75 fading out.
  uint32_t elapsed = nowMs - m_startTime;
  // Past the end elapsed is capped, so the factor lands exactly on 1 or 0. kFadedOut makes
  // CSndChannel::Update stop the sound; kIdle lets it play on at full factor.
  if (elapsed > m_duration) {
    elapsed = m_duration;
    m_runState = m_kind == kSndEffectFadeIn ? kIdle : kFadedOut;
  }
  const float part = static_cast<float>(elapsed) / static_cast<float>(m_duration);
  m_factor = m_kind == kSndEffectFadeIn ? part : 1.0f - part;
}

const char* SndPriorityName(int32_t priority) {
  static const char* const kNames[] = {"Highest", "High", "Normal", "Low", "Lowest"};
  return priority >= 0 && priority < 5 ? kNames[priority] : "";
}

CSndChannel::CSndChannel(CSndMain& owner) : m_effect(*this), m_owner(owner) {}

CSndChannel::~CSndChannel() = default;

void CSndChannel::TakeData(const CSndSample& sample) {
  ReleaseData();
  m_data = m_owner.GetSampleDataManager().Acquire(sample.GetData()->GetFileName(), sample.GetData()->GetKind());
}

void CSndChannel::ReleaseData() { m_owner.GetSampleDataManager().Release(m_data); }

// Volume and category mask must be set before this call, because VolumeStep multiplies them in.
// The -1 makes the comparison with the last volume fail, so the gain is sent even when the new
// sound is as loud as the previous one.
void CSndChannel::StartEffect(const CSndChannelEffect& effect) {
  m_effect.Apply(effect);
  m_lastVolume = -1.0f;
  VolumeStep();
}

float CSndChannel::ComputeVolume() const {
  return m_effect.GetFactor() * m_owner.GetVolumeControl().GetMaskVolume(m_categoryMask) * m_volume;
}

void CSndChannel::Update() {
  if (!IsValid()) return;
  if (IsPlaying()) {
    m_effect.Update(m_owner.GetTime().Now());
    if (m_effect.GetRunState() == CSndChannelEffectState::kFadedOut) {
      Stop();
    } else {
      // Runs without a fade too, so a changed category volume reaches a sound that is already
      // playing.
      VolumeStep();
    }
  } else {
    // A sound that ran out by itself never went through Stop, so its data is given back here.
    ReleaseData();
  }
}

CSndChannelMemory::CSndChannelMemory(CSndMain& owner, plat::CAudioVoice* voice) : CSndChannel(owner), m_voice(voice) {}

CSndChannelMemory::~CSndChannelMemory() {
  if (m_voice) m_voice->Stop();
  ReleaseData();
}

bool CSndChannelMemory::IsPlaying() const { return m_voice && m_voice->IsPlaying(); }

void CSndChannelMemory::Stop() {
  if (!m_voice) return;
  m_voice->Stop();
  ReleaseData();
}

void CSndChannelMemory::Pause() {
  if (m_voice && m_data) m_voice->Pause();
}

void CSndChannelMemory::Resume() {
  if (m_voice && m_data) m_voice->Resume();
}

bool CSndChannelMemory::TakeSample(const CSndSample& sample) {
  // A refused sample leaves the current sound untouched. Past this check the voice stops before
  // TakeData releases the buffer it was reading.
  if (!m_voice || !sample.GetData() || !sample.GetData()->HasBytes()) return false;
  m_voice->Stop();
  TakeData(sample);
  m_volume = sample.volume;
  m_rate = sample.rate;
  m_priority = sample.priority;
  m_categoryMask = sample.categoryMask;
  return true;
}

bool CSndChannel2d::Play(const CSndSample& sample, const CSndChannelEffect& effect) {
  if (!TakeSample(sample)) return false;
  m_pan = sample.pan;
  m_voice->SetPan(m_pan);
  StartEffect(effect);
  m_voice->SetPitch(m_rate);
  m_voice->Play(*m_data->GetBuffer(), sample.loopCount);
  return true;
}

void CSndChannel2d::VolumeStep() {
  const float volume = ComputeVolume();
  if (volume == m_lastVolume) return;
  m_lastVolume = volume;
  m_voice->SetGain(volume);
}

std::string CSndChannel2d::Describe() const {
  if (!IsValid() || !IsPlaying() || !m_data) return "";
  return m_data->GetFileName() + "\n";
}

uint32_t CSndChannel2d::GetLength() const { return IsValid() && m_data ? m_data->GetBuffer()->GetLengthMs() : 0; }

uint32_t CSndChannel2d::GetPosition() const { return IsValid() && m_data ? m_voice->GetPositionMs() : 0; }

bool CSndChannel3d::Play(const CSndSample& sample, const CSndChannelEffect& effect) {
  if (!TakeSample(sample)) return false;
  m_x = sample.x;
  m_y = sample.y;
  m_z = sample.z;
  m_maxDistance = sample.maxDistance;
  m_minDistance = sample.minDistance;
  // The position must be stored by now, since StartEffect passes it to the voice through
  // VolumeStep.
  StartEffect(effect);
  m_voice->SetPitch(m_rate);
  m_voice->Play(*m_data->GetBuffer(), sample.loopCount);
  return true;
}

void CSndChannel3d::SetPosition(float x, float y, float z) {
  m_x = x;
  m_y = y;
  m_z = z;
}

// Unlike Stop, this leaves the release to a later Update that finds the voice stopped.
void CSndChannel3d::End() {
  if (m_voice && m_data) m_voice->Stop();
}

void CSndChannel3d::VolumeStep() {
  // Sent before the early return below, so a moving sound is followed even while its volume stays
  // the same.
  m_voice->SetPosition3d(m_x, m_y, m_z, m_minDistance, m_maxDistance);
  const float volume = std::clamp(ComputeVolume(), 0.0f, 1.0f);
  if (volume == m_lastVolume) return;
  m_lastVolume = volume;
  m_voice->SetGain(volume);
}

std::string CSndChannel3d::Describe() const {
  if (!IsValid()) return "<INVALID>\n";
  if (!IsPlaying() || !m_data) return "<empty>\n";
  // Without a listener the distance is measured from the origin: a sound at (3, 4, 0) reports 5.
  // The vol figure is the sample's own volume, before fade and category.
  const float* listener = m_owner.GetListener() ? m_owner.GetListener()->GetPosition() : nullptr;
  const float dx = m_x - (listener ? listener[0] : 0.0f);
  const float dy = m_y - (listener ? listener[1] : 0.0f);
  const float dz = m_z - (listener ? listener[2] : 0.0f);
  std::ostringstream out;
  out << m_data->GetFileName() << " dist = " << std::sqrt(dx * dx + dy * dy + dz * dz) << " min = " << m_minDistance
      << " max = " << m_maxDistance << " vol = " << m_volume << "\n";
  return out.str();
}

CSndChannelStream::CSndChannelStream(CSndMain& owner, std::unique_ptr<plat::CAudioStream> stream)
    : CSndChannel(owner), m_stream(std::move(stream)) {}

CSndChannelStream::~CSndChannelStream() {
  if (IsValid()) m_stream->Close();
  ReleaseData();
}

bool CSndChannelStream::IsValid() const { return m_stream && m_stream->IsOpen(); }

bool CSndChannelStream::IsPlaying() const { return IsValid() && m_stream->IsPlaying(); }

bool CSndChannelStream::Play(const CSndSample& sample, const CSndChannelEffect& effect) {
  if (!m_stream || !sample.GetData()) return false;
  const std::string& fileName = sample.GetData()->GetFileName();
  // A missing file returns here and leaves the current stream playing. A file that exists but
  // can't be opened is reported, and the current stream is closed all the same.
  if (!CFsFileSystem::Instance()->FileExists(fileName)) return false;
  std::string error;
  std::unique_ptr<plat::CAudioSoundFile> file = plat::CAudioSoundFile::Open(SndOpenFileSource(fileName), &error);
  if (!file) sample.GetData()->ReportUnreadable(error);
  if (IsValid()) m_stream->Close();
  ReleaseData();
  if (!file) return false;
  TakeData(sample);
  m_volume = sample.volume;
  m_categoryMask = sample.categoryMask;
  m_pan = sample.pan;
  m_priority = sample.priority;
  m_stream->GetVoice().SetPan(m_pan);
  m_stream->GetVoice().SetPitch(1.0f);
  StartEffect(effect);
  // Update skips a channel whose stream is not open, so it would not release data left behind
  // here.
  if (!m_stream->Open(std::move(file), sample.loopCount)) {
    ReleaseData();
    return false;
  }
  return true;
}

void CSndChannelStream::Stop() {
  if (!IsValid()) return;
  m_stream->Close();
  ReleaseData();
}

void CSndChannelStream::Pause() {
  if (IsValid()) m_stream->Pause(true);
}

void CSndChannelStream::Resume() {
  if (IsValid()) m_stream->Pause(false);
}

void CSndChannelStream::VolumeStep() {
  const float volume = ComputeVolume();
  if (volume == m_lastVolume) return;
  m_lastVolume = volume;
  m_stream->GetVoice().SetGain(volume);
}

std::string CSndChannelStream::Describe() const {
  if (!IsValid() || !m_data) return "<empty>\n";
  return (IsPlaying() ? m_data->GetFileName() : std::string("<not playing>")) + "\n";
}

uint32_t CSndChannelStream::GetLength() const { return IsValid() ? m_stream->GetLengthMs() : 0; }

uint32_t CSndChannelStream::GetPosition() const { return IsValid() ? m_stream->GetPositionMs() : 0; }

void CSndChannelStream::Seek(uint32_t ms) {
  if (IsValid()) m_stream->SeekMs(ms);
}
