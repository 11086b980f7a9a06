/*
 * Plays sound through OpenAL in three ways: whole buffers on a voice, files streamed through a
 * voice, and samples pushed by the caller. CAudioDevice opens the device and context, creates the
 * voices and may run a feeder thread. Each CAudioStream registers itself with the device, and the
 * device's mutex guards the stream list and the streams' state; methods ending in "Locked" expect
 * it to be held. Push streams take no lock and are not touched by the feeder. Buffers, streams and
 * push streams have to be destroyed before the device, because their destructors still call OpenAL
 * or lock its mutex.
 */
#include "platform/audio/AudioDevice.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/audio/AudioSoundFile.h"

namespace plat {

namespace {

// Looping n times queues the buffer n times; more is not a sensible request.
constexpr int32_t kMaxQueuedLoops = 255;
// A stream buffer is refilled when played: the feeder looks more often than
// a buffer lasts.
constexpr auto kFeedInterval = std::chrono::milliseconds(50);
// 2D and stream volumes are passed on unclamped (a volume above 1 is louder).
constexpr float kMaxRelativeGain = 16.0f;

ALCdevice* Dev(void* device) { return static_cast<ALCdevice*>(device); }

ALenum FormatOf(uint32_t channels) { return channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16; }

}  // namespace

// OpenAL refuses to delete a buffer that is attached to a source, so voices playing it must be
// stopped or given another buffer first.
CAudioBuffer::~CAudioBuffer() {
  if (m_id) alDeleteBuffers(1, &m_id);
}

// Zero or negative `loops` plays endlessly by means of the looping flag; a positive count queues
// the same buffer that many times, so 3 plays it three times and 1000 is cut to 255.
void CAudioVoice::Play(const CAudioBuffer& buffer, int32_t loops) {
  alSourceStop(m_id);
  // Detaching empties the queue and lets the source change between a single buffer and a queue.
  // OpenAL allows this only on a source that is not playing, hence the stop before it.
  alSourcei(m_id, AL_BUFFER, 0);
  m_bufferFrames = static_cast<uint32_t>(buffer.GetFrames());
  m_bufferRate = buffer.GetRate();
  const ALuint id = buffer.GetId();
  if (loops <= 0) {
    alSourcei(m_id, AL_LOOPING, AL_TRUE);
    alSourcei(m_id, AL_BUFFER, static_cast<ALint>(id));
  } else {
    alSourcei(m_id, AL_LOOPING, AL_FALSE);
    for (int32_t i = 0; i < std::min(loops, kMaxQueuedLoops); ++i) alSourceQueueBuffers(m_id, 1, &id);
  }
  alSourcePlay(m_id);
}

void CAudioVoice::Stop() {
  alSourceStop(m_id);
  alSourcei(m_id, AL_BUFFER, 0);
  m_bufferFrames = 0;
}

void CAudioVoice::Pause() {
  ALint state = 0;
  alGetSourcei(m_id, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING) alSourcePause(m_id);
}

void CAudioVoice::Resume() {
  ALint state = 0;
  alGetSourcei(m_id, AL_SOURCE_STATE, &state);
  // Only a paused source is resumed; playing one that is stopped or already playing would start it
  // from the beginning.
  if (state == AL_PAUSED) alSourcePlay(m_id);
}

// A paused voice still counts as playing, so it is not mistaken for a finished one.
bool CAudioVoice::IsPlaying() const {
  ALint state = 0;
  alGetSourcei(m_id, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING || state == AL_PAUSED;
}

void CAudioVoice::SetGain(float gain) { alSourcef(m_id, AL_GAIN, std::max(gain, 0.0f)); }

void CAudioVoice::SetPitch(float pitch) { alSourcef(m_id, AL_PITCH, std::max(pitch, 0.01f)); }

// `pan` runs from 0 (left) to 1 (right): 0.5 gives x = 0 straight ahead, and 0.75 gives x = 0.5, z
// = -0.87. The distance stays 1, so panning moves the sound without changing how far away it is.
void CAudioVoice::SetPan(float pan) {
  // A point on the unit circle in front of the listener, relative to it.
  const float x = std::clamp(pan * 2.0f - 1.0f, -1.0f, 1.0f);
  alSourcei(m_id, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcef(m_id, AL_ROLLOFF_FACTOR, 0.0f);
  // A source's maximum gain is 1 by default, which would cut off louder volumes.
  alSourcef(m_id, AL_MAX_GAIN, kMaxRelativeGain);
  alSource3f(m_id, AL_POSITION, x, 0.0f, -std::sqrt(1.0f - x * x));
}

// Sets again the relative flag, rolloff and gain limit that SetPan changes, so a voice can switch
// between the two. z is negated here and in SetListener; the two must agree or sounds end up on
// the wrong side of the listener.
void CAudioVoice::SetPosition3d(float x, float y, float z, float minDistance, float maxDistance) {
  alSourcei(m_id, AL_SOURCE_RELATIVE, AL_FALSE);
  alSourcef(m_id, AL_ROLLOFF_FACTOR, 1.0f);
  alSourcef(m_id, AL_MAX_GAIN, 1.0f);
  alSourcef(m_id, AL_REFERENCE_DISTANCE, std::max(minDistance, 0.0f));
  alSourcef(m_id, AL_MAX_DISTANCE, std::max(maxDistance, 0.0f));
  alSource3f(m_id, AL_POSITION, x, y, -z);
}

uint32_t CAudioVoice::GetPositionMs() const {
  // No buffer has been played or the voice was stopped; this also keeps the modulo below from
  // dividing by zero.
  if (m_bufferFrames == 0) return 0;
  ALint offset = 0;
  alGetSourcei(m_id, AL_SAMPLE_OFFSET, &offset);
  // The offset counts through the whole queue, so the modulo brings it back into one pass: offset
  // 60000 in a 48000-frame buffer at 48000 Hz is frame 12000, or 250 ms.
  return static_cast<uint32_t>(static_cast<uint64_t>(std::max(offset, 0) % m_bufferFrames) * 1000 / m_bufferRate);
}

CAudioStream::CAudioStream(CAudioDevice& device, CAudioVoice& voice) : m_device(device), m_voice(voice) {
  alGenBuffers(kBufferCount, m_buffers);
  for (uint32_t id : m_buffers) {
    // An id of 0 means that no buffer was created. It stays off the free list, and Open then
    // refuses for want of a full set.
    if (id) m_free.push_back(id);
  }
  // Registering comes last, since the feeder may call FeedLocked on this stream as soon as the
  // lock is free.
  std::lock_guard<std::mutex> lock(m_device.m_mutex);
  m_device.m_streams.push_back(this);
}

CAudioStream::~CAudioStream() {
  {
    std::lock_guard<std::mutex> lock(m_device.m_mutex);
    // The queue has to be detached before the buffers are deleted below, and the stream must leave
    // the list under the same lock so that the feeder cannot reach a dying object.
    ClearQueueLocked();
    m_file.reset();
    std::erase(m_device.m_streams, this);
  }
  alDeleteBuffers(kBufferCount, m_buffers);
}

bool CAudioStream::Open(std::unique_ptr<CAudioSoundFile> file, int32_t loops) {
  std::lock_guard<std::mutex> lock(m_device.m_mutex);
  ClearQueueLocked();
  if (!file || m_free.size() < kBufferCount) return false;
  m_file = std::move(file);
  m_nextFrame = 0;
  // 0 stands for endless; a positive value counts the rounds still to play, including the current
  // one.
  m_loopsLeft = std::max(loops, 0);
  m_ended = false;
  m_paused = false;
  // The voice may have looped a buffer before. A looping source never reports its buffers as
  // processed, so the queue would never be refilled.
  alSourcei(m_voice.GetId(), AL_LOOPING, AL_FALSE);
  FeedLocked();
  return true;
}

void CAudioStream::Close() {
  std::lock_guard<std::mutex> lock(m_device.m_mutex);
  ClearQueueLocked();
  m_file.reset();
}

bool CAudioStream::IsOpen() const {
  std::lock_guard<std::mutex> lock(m_device.m_mutex);
  return m_file != nullptr;
}

bool CAudioStream::IsPlaying() const {
  std::lock_guard<std::mutex> lock(m_device.m_mutex);
  // The file may have been read to its end while buffers are still sounding, so both conditions
  // are needed.
  return m_file && (!m_ended || !m_queued.empty());
}

void CAudioStream::Pause(bool pause) {
  std::lock_guard<std::mutex> lock(m_device.m_mutex);
  m_paused = pause;
  if (pause) {
    m_voice.Pause();
  } else {
    // Feeding is also what resumes: FeedLocked starts a source that is not playing once m_paused
    // is false.
    FeedLocked();
  }
}

uint32_t CAudioStream::GetLengthMs() const {
  std::lock_guard<std::mutex> lock(m_device.m_mutex);
  return m_file ? static_cast<uint32_t>(m_file->GetFrames() * 1000 / m_file->GetRate()) : 0;
}

uint32_t CAudioStream::GetPositionMs() const {
  std::lock_guard<std::mutex> lock(m_device.m_mutex);
  return GetPositionLocked();
}

uint32_t CAudioStream::GetPositionLocked() const {
  if (!m_file) return 0;
  uint64_t frame = m_nextFrame;
  if (!m_queued.empty()) {
    ALint offset = 0;
    alGetSourcei(m_voice.GetId(), AL_SAMPLE_OFFSET, &offset);
    // The offset counts from the first buffer still queued, whose start frame is known. The modulo
    // handles queues that run past the loop point, and a start frame equal to the file's length,
    // which arises when the file ended exactly with the buffer before.
    frame = (m_queued.front().startFrame + static_cast<uint64_t>(std::max(offset, 0))) % m_file->GetFrames();
  }
  return static_cast<uint32_t>(frame * 1000 / m_file->GetRate());
}

bool CAudioStream::SeekMs(uint32_t ms) {
  std::lock_guard<std::mutex> lock(m_device.m_mutex);
  if (!m_file) return false;
  // At 44100 Hz, 1500 ms is frame 66150. A position at or beyond the end is refused before the
  // queue is touched, so playback carries on.
  const uint64_t frame = static_cast<uint64_t>(ms) * m_file->GetRate() / 1000;
  if (frame >= m_file->GetFrames() || !m_file->Seek(frame)) return false;
  ClearQueueLocked();
  m_nextFrame = frame;
  m_ended = false;
  // Feeding at once avoids a gap until the next feeder pass. When paused, the buffers are filled
  // but the source is not started.
  FeedLocked();
  return true;
}

// Returns every queued buffer to the free list without playing it. m_queued mirrors the source's
// own queue, so both are emptied together.
void CAudioStream::ClearQueueLocked() {
  const ALuint source = m_voice.GetId();
  alSourceStop(source);
  alSourcei(source, AL_BUFFER, 0);
  for (const SQueued& queued : m_queued) m_free.push_back(queued.buffer);
  m_queued.clear();
}

// One feeding pass in three steps: take back played buffers, refill free ones from the file, and
// start the source if it should be sounding. The caller holds the device mutex. A stream without a
// file is left alone.
void CAudioStream::FeedLocked() {
  if (!m_file) return;
  const ALuint source = m_voice.GetId();
  ALint processed = 0;
  alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
  // OpenAL unqueues in the order of queueing, so the front of m_queued is the buffer handed back.
  for (; processed > 0 && !m_queued.empty(); --processed) {
    ALuint id = m_queued.front().buffer;
    alSourceUnqueueBuffers(source, 1, &id);
    m_free.push_back(m_queued.front().buffer);
    m_queued.erase(m_queued.begin());
  }
  const uint32_t channels = m_file->GetChannels();
  const uint64_t blockFrames = std::max<uint64_t>(uint64_t(m_file->GetRate()) * kBufferMs / 1000, 1);
  m_scratch.resize(blockFrames * channels);
  while (!m_free.empty() && !m_ended) {
    uint64_t filled = 0;
    const uint64_t startFrame = m_nextFrame;
    while (filled < blockFrames) {
      const uint64_t got = m_file->Read(m_scratch.data() + filled * channels, blockFrames - filled);
      filled += got;
      m_nextFrame += got;
      if (got > 0) continue;
      // The end of the file: another round, or the stream runs out.
      if (m_loopsLeft == 1 || m_nextFrame == 0 || !m_file->Seek(0)) {
        m_ended = true;
        break;
      }
      if (m_loopsLeft > 1) --m_loopsLeft;
      m_nextFrame = 0;
      if (filled > 0) break;  // a buffer never spans the loop point, so positions stay exact
    }
    // Nothing was read before the stream ended, so the buffer stays on the free list.
    if (filled == 0) break;
    const ALuint id = m_free.back();
    m_free.pop_back();
    alBufferData(id, FormatOf(channels), m_scratch.data(), static_cast<ALsizei>(filled * channels * sizeof(int16_t)),
                 static_cast<ALsizei>(m_file->GetRate()));
    alSourceQueueBuffers(source, 1, &id);
    m_queued.push_back({id, startFrame});
  }
  ALint state = 0;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  // Starts a new stream and restarts one that ran dry before it was fed.
  if (!m_paused && !m_queued.empty() && state != AL_PLAYING) alSourcePlay(source);
}

// Takes over the source, which the destructor deletes.
CAudioPushStream::CAudioPushStream(uint32_t source) : m_source(source) {
  // Not placed in the world: mono at the centre, stereo straight to left and right.
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
  alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
  if (alIsExtensionPresent("AL_SOFT_direct_channels")) alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
}

CAudioPushStream::~CAudioPushStream() {
  // Stop moves the queued buffers to the free list, so the loop below deletes all of them, and
  // detaches them from the source, without which OpenAL would refuse.
  Stop();
  for (ALuint id : m_free) alDeleteBuffers(1, &id);
  alDeleteSources(1, &m_source);
}

// Takes back played buffers and lowers m_queuedFrames by their length, which keeps the limit and
// the lead in Write based on what is still queued.
void CAudioPushStream::Reclaim() {
  ALint processed = 0;
  alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
  for (; processed > 0 && !m_queued.empty(); --processed) {
    ALuint id = m_queued.front().buffer;
    alSourceUnqueueBuffers(m_source, 1, &id);
    m_queuedFrames -= m_queued.front().frames;
    m_free.push_back(m_queued.front().buffer);
    m_queued.erase(m_queued.begin());
  }
  // A stopped source counts every queued buffer as played: back to its
  // initial state, what is queued next waits to be played.
  ALint state = 0;
  alGetSourcei(m_source, AL_SOURCE_STATE, &state);
  if (state == AL_STOPPED) alSourceRewind(m_source);
}

// Queues one block and returns false when the input is unusable, the queue is full or no buffer
// can be made; on a full queue the caller can offer the same block again later. The samples are
// copied, so the caller may reuse its memory on return.
bool CAudioPushStream::Write(const int16_t* samples, uint32_t frames, uint32_t channels, uint32_t rate) {
  if (!samples || frames == 0 || channels < 1 || channels > 2 || rate == 0) return false;
  // Reclaiming comes first so that frames already played do not count against the limit.
  Reclaim();
  // The buffers in one queue must share a format, so a change of channels or rate drops whatever
  // has not been played yet.
  if (!m_queued.empty() && (channels != m_channels || rate != m_rate)) Stop();
  m_channels = channels;
  m_rate = rate;
  if (m_queuedFrames + frames > uint64_t(rate) * kMaxQueuedMs / 1000) return false;
  ALuint id = 0;
  if (!m_free.empty()) {
    id = m_free.back();
    m_free.pop_back();
  } else {
    alGetError();
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR) return false;
  }
  alBufferData(id, FormatOf(channels), samples, static_cast<ALsizei>(size_t(frames) * channels * sizeof(int16_t)),
               static_cast<ALsizei>(rate));
  alSourceQueueBuffers(m_source, 1, &id);
  m_queued.push_back({id, frames});
  m_queuedFrames += frames;
  // A source that ran dry starts again only with the lead queued.
  if (!IsPlaying() && m_queuedFrames >= uint64_t(rate) * kLeadMs / 1000) alSourcePlay(m_source);
  return true;
}

// Starts a remainder shorter than the lead, which Write would leave waiting for more data. It does
// not wait for the sound to end.
void CAudioPushStream::Drain() {
  Reclaim();
  if (!IsPlaying() && !m_queued.empty()) alSourcePlay(m_source);
}

void CAudioPushStream::Stop() {
  alSourceRewind(m_source);
  alSourcei(m_source, AL_BUFFER, 0);
  for (const SQueued& queued : m_queued) m_free.push_back(queued.buffer);
  m_queued.clear();
  m_queuedFrames = 0;
}

void CAudioPushStream::SetGain(float gain) { alSourcef(m_source, AL_GAIN, std::max(gain, 0.0f)); }

bool CAudioPushStream::IsPlaying() const {
  ALint state = 0;
  alGetSourcei(m_source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

std::unique_ptr<CAudioDevice> CAudioDevice::Open(const SAudioDeviceSettings& settings, std::string& error) {
  if (settings.kind == EAudioDeviceKind::None) {
    error = "sound output is switched off";
    return nullptr;
  }
  std::unique_ptr<CAudioDevice> device(new CAudioDevice());
  device->m_loopback = settings.kind == EAudioDeviceKind::Loopback;
  // One stereo source more than the voices: the push stream's.
  const ALCint stereo = static_cast<ALCint>(std::min<uint32_t>(settings.voices / 4, 16)) + 1;
  // The two counts add up to voices + 1: 32 voices ask for 9 stereo and 24 mono sources, and 128
  // ask for 17 and 112.
  const ALCint mono = static_cast<ALCint>(settings.voices) - stereo + 1;
  std::vector<ALCint> attributes = {ALC_FREQUENCY, static_cast<ALCint>(settings.frequency), ALC_MONO_SOURCES, mono,
                                    ALC_STEREO_SOURCES, stereo, ALC_HRTF_SOFT, ALC_FALSE};
  ALCdevice* al = nullptr;
  if (device->m_loopback) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
      error = "the OpenAL library has no loopback device";
      return nullptr;
    }
    al = alcLoopbackOpenDeviceSOFT(nullptr);
    attributes.insert(attributes.end(), {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT});
  } else {
    al = alcOpenDevice(nullptr);
  }
  if (!al) {
    error = "no sound device could be opened";
    return nullptr;
  }
  // Stored at once, so that the destructor closes the device on the early return below.
  device->m_device = al;
  // The zero ends the attribute list, so it has to follow the loopback entries.
  attributes.push_back(0);
  ALCcontext* context = alcCreateContext(al, attributes.data());
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    error = "the sound device refused a context";
    return nullptr;
  }
  device->m_context = context;
  ALCint frequency = 0;
  ALCint grantedMono = 0;
  ALCint grantedStereo = 0;
  alcGetIntegerv(al, ALC_FREQUENCY, 1, &frequency);
  alcGetIntegerv(al, ALC_MONO_SOURCES, 1, &grantedMono);
  alcGetIntegerv(al, ALC_STEREO_SOURCES, 1, &grantedStereo);
  device->m_frequency = static_cast<uint32_t>(frequency);
  alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
  // OpenAL Soft may grant more than asked; the voices are what was asked at most.
  const int32_t granted =
      std::min(std::max(grantedMono, 0) + std::max(grantedStereo, 0), static_cast<int32_t>(settings.voices));
  for (int32_t i = 0; i < granted; ++i) {
    ALuint id = 0;
    // Clears any older error, so that the check below speaks for alGenSources alone.
    alGetError();
    alGenSources(1, &id);
    // Running out of sources is not a failure: the device is returned with the voices created so
    // far.
    if (alGetError() != AL_NO_ERROR || id == 0) break;
    device->m_voices.push_back(std::make_unique<CAudioVoice>(id));
  }
  // Started last, when context and voices are ready. Without this thread the owner has to call
  // FeedStreams regularly or streams run dry.
  if (settings.feederThread) device->m_feeder = std::thread([dev = device.get()] { dev->FeederLoop(); });
  return device;
}

CAudioDevice::~CAudioDevice() {
  if (m_feeder.joinable()) {
    {
      // The flag is set under the mutex so that the feeder cannot miss it between its test and its
      // wait. The lock must be free again before join, as the feeder needs it to leave its wait.
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stopFeeder = true;
    }
    m_wake.notify_all();
    m_feeder.join();
  }
  // Sources are deleted while the context is still current; the context goes next and the device
  // last.
  for (const std::unique_ptr<CAudioVoice>& voice : m_voices) {
    ALuint id = voice->GetId();
    alSourceStop(id);
    alSourcei(id, AL_BUFFER, 0);
    alDeleteSources(1, &id);
  }
  if (m_context) {
    if (alcGetCurrentContext() == m_context) alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(m_context));
  }
  if (m_device) alcCloseDevice(Dev(m_device));
}

std::unique_ptr<CAudioPushStream> CAudioDevice::CreatePushStream() {
  ALuint id = 0;
  alGetError();
  alGenSources(1, &id);
  if (alGetError() != AL_NO_ERROR || id == 0) return nullptr;
  return std::unique_ptr<CAudioPushStream>(new CAudioPushStream(id));
}

std::unique_ptr<CAudioBuffer> CAudioDevice::CreateBuffer(const SAudioPcm& pcm) {
  if (pcm.samples.empty() || pcm.channels < 1 || pcm.channels > 2 || pcm.rate == 0) return nullptr;
  std::unique_ptr<CAudioBuffer> buffer(new CAudioBuffer());
  alGetError();
  alGenBuffers(1, &buffer->m_id);
  // On failure the buffer object's destructor deletes whatever id it holds, so an early return
  // leaks nothing.
  if (alGetError() != AL_NO_ERROR) return nullptr;
  alBufferData(buffer->m_id, FormatOf(pcm.channels), pcm.samples.data(),
               static_cast<ALsizei>(pcm.samples.size() * sizeof(int16_t)), static_cast<ALsizei>(pcm.rate));
  if (alGetError() != AL_NO_ERROR) return nullptr;
  buffer->m_frames = pcm.GetFrames();
  buffer->m_rate = pcm.rate;
  buffer->m_channels = pcm.channels;
  return buffer;
}

std::unique_ptr<CAudioStream> CAudioDevice::CreateStream(CAudioVoice& voice) {
  return std::unique_ptr<CAudioStream>(new CAudioStream(*this, voice));
}

void CAudioDevice::SetListener(const float position[3], const float forward[3], const float up[3]) {
  alListener3f(AL_POSITION, position[0], position[1], -position[2]);
  const ALfloat orientation[6] = {forward[0], forward[1], -forward[2], up[0], up[1], -up[2]};
  alListenerfv(AL_ORIENTATION, orientation);
}

void CAudioDevice::FeedStreams() {
  std::lock_guard<std::mutex> lock(m_mutex);
  for (CAudioStream* stream : m_streams) stream->FeedLocked();
}

// Pulls mixed sound from a loopback device as interleaved 16-bit stereo, so `out` needs room for 2
// * frames values. For other devices it does nothing and leaves `out` unchanged.
void CAudioDevice::Render(int16_t* out, uint32_t frames) {
  if (m_loopback && frames > 0) alcRenderSamplesSOFT(Dev(m_device), out, static_cast<ALCsizei>(frames));
}

void CAudioDevice::FeederLoop() {
  std::unique_lock<std::mutex> lock(m_mutex);
  while (!m_stopFeeder) {
    for (CAudioStream* stream : m_streams) stream->FeedLocked();
    // The wait releases the mutex, which gives other threads their chance to open, seek or close
    // streams between two passes.
    m_wake.wait_for(lock, kFeedInterval, [this] { return m_stopFeeder; });
  }
}

}  // namespace plat
