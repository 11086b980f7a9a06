#pragma once
// The sound output over OpenAL Soft: one device and context, a fixed set of
// voices (sources) created at start, buffers of decoded sound, and streams
// that a feeder keeps a second ahead. Headless runs and tests use the null
// back end (ALSOFT_DRIVERS=null) or the loopback device, which renders only
// when asked, so tests can measure what was played.
//
// Positions are in the game's frame (left-handed: right = up x forward); the
// layer negates z on the way to OpenAL's right-handed frame.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace plat {

class CAudioSoundFile;
struct SAudioPcm;
class CAudioDevice;

enum class EAudioDeviceKind { Default, None, Loopback };

struct SAudioDeviceSettings {
  EAudioDeviceKind kind = EAudioDeviceKind::Default;
  // The mixing rate; the loopback device renders stereo 16-bit at this rate.
  uint32_t frequency = 22050;
  // Voices asked of the context (mono and stereo together); the context may
  // grant fewer.
  uint32_t voices = 64;
  // False: no feeder thread; the owner calls CAudioDevice::FeedStreams (tests,
  // so that what a stream has queued follows the updates exactly).
  bool feederThread = true;
};

// Decoded sound in the device's memory.
class CAudioBuffer {
 public:
  ~CAudioBuffer();
  CAudioBuffer(const CAudioBuffer&) = delete;
  CAudioBuffer& operator=(const CAudioBuffer&) = delete;
  uint32_t GetId() const { return m_id; }
  uint64_t GetFrames() const { return m_frames; }
  uint32_t GetRate() const { return m_rate; }
  uint32_t GetChannels() const { return m_channels; }
  uint32_t GetLengthMs() const { return static_cast<uint32_t>(m_frames * 1000 / m_rate); }

 private:
  friend class CAudioDevice;
  CAudioBuffer() = default;
  uint32_t m_id = 0;
  uint64_t m_frames = 0;
  uint32_t m_rate = 1;
  uint32_t m_channels = 1;
};

// One source. A voice plays a buffer (2D: placed by pan around the listener
// without distance; 3D: placed in the world with linear distance
// attenuation) or carries a stream.
class CAudioVoice {
 public:
  explicit CAudioVoice(uint32_t id) : m_id(id) {}
  uint32_t GetId() const { return m_id; }

  // Loop count 0 repeats for ever, n plays n times.
  void Play(const CAudioBuffer& buffer, int32_t loops);
  void Stop();
  void Pause();
  void Resume();
  // Playing or paused.
  bool IsPlaying() const;
  void SetGain(float gain);
  void SetPitch(float pitch);
  // 0 left, 0.5 centre, 1 right; no distance attenuation.
  void SetPan(float pan);
  // Full level within the minimum distance, silent at the maximum.
  void SetPosition3d(float x, float y, float z, float minDistance, float maxDistance);
  // Within the buffer being played (ms), 0 when none.
  uint32_t GetPositionMs() const;

 private:
  uint32_t m_id;
  uint32_t m_bufferFrames = 0;
  uint32_t m_bufferRate = 1;
};

// A voice fed from a sound file, four buffers of a quarter second each.
class CAudioStream {
 public:
  static constexpr uint32_t kBufferCount = 4;
  static constexpr uint32_t kBufferMs = 250;

  ~CAudioStream();
  CAudioStream(const CAudioStream&) = delete;
  CAudioStream& operator=(const CAudioStream&) = delete;

  // Starts the file at once (the first buffers are filled before it
  // returns). Loop count 0 repeats for ever.
  bool Open(std::unique_ptr<CAudioSoundFile> file, int32_t loops);
  void Close();
  bool IsOpen() const;
  // Open and not yet run out (paused counts as playing).
  bool IsPlaying() const;
  void Pause(bool pause);
  uint32_t GetLengthMs() const;
  uint32_t GetPositionMs() const;
  bool SeekMs(uint32_t ms);
  CAudioVoice& GetVoice() { return m_voice; }

 private:
  friend class CAudioDevice;
  CAudioStream(CAudioDevice& device, CAudioVoice& voice);
  // With the device's lock held.
  void FeedLocked();
  void ClearQueueLocked();
  uint32_t GetPositionLocked() const;

  struct SQueued {
    uint32_t buffer;
    uint64_t startFrame;
  };
  CAudioDevice& m_device;
  CAudioVoice& m_voice;
  uint32_t m_buffers[kBufferCount] = {};
  std::vector<uint32_t> m_free;
  std::vector<SQueued> m_queued;  // oldest first
  std::vector<int16_t> m_scratch;
  std::unique_ptr<CAudioSoundFile> m_file;
  uint64_t m_nextFrame = 0;  // file frame the next buffer starts at
  int32_t m_loopsLeft = 1;   // 0 endless
  bool m_ended = false;
  bool m_paused = false;
};

// A source of its own, beside the voices, fed by its owner with sound as it
// comes (a video's sound, decoded along with its frames). What is written
// plays in order; the source starts only once a lead is queued, so that
// writes in bursts do not run it dry, and plays straight to the speakers.
class CAudioPushStream {
 public:
  static constexpr uint32_t kLeadMs = 100;
  // More than this waiting to be played is not taken (a writer far ahead).
  static constexpr uint32_t kMaxQueuedMs = 3000;

  ~CAudioPushStream();
  CAudioPushStream(const CAudioPushStream&) = delete;
  CAudioPushStream& operator=(const CAudioPushStream&) = delete;

  // Interleaved 16-bit samples, mono or stereo. Sound of another rate or
  // channel count than what is queued replaces it. False when not taken.
  bool Write(const int16_t* samples, uint32_t frames, uint32_t channels, uint32_t rate);
  // Starts what is queued even below the lead: nothing more will come.
  void Drain();
  // Drops everything queued, silent at once.
  void Stop();
  void SetGain(float gain);
  bool IsPlaying() const;

 private:
  friend class CAudioDevice;
  explicit CAudioPushStream(uint32_t source);
  // Takes back the buffers the source has played.
  void Reclaim();

  struct SQueued {
    uint32_t buffer;
    uint32_t frames;
  };
  uint32_t m_source;
  std::vector<uint32_t> m_free;
  std::vector<SQueued> m_queued;  // oldest first
  uint64_t m_queuedFrames = 0;
  uint32_t m_channels = 0;
  uint32_t m_rate = 0;
};

class CAudioDevice {
 public:
  // Null and an error text when no device opens (kind None always).
  static std::unique_ptr<CAudioDevice> Open(const SAudioDeviceSettings& settings, std::string& error);
  ~CAudioDevice();
  CAudioDevice(const CAudioDevice&) = delete;
  CAudioDevice& operator=(const CAudioDevice&) = delete;

  uint32_t GetFrequency() const { return m_frequency; }
  // The voices the context granted, created once.
  uint32_t GetVoiceCount() const { return static_cast<uint32_t>(m_voices.size()); }
  CAudioVoice& GetVoice(uint32_t index) { return *m_voices[index]; }

  // Null when the device cannot hold it.
  std::unique_ptr<CAudioBuffer> CreateBuffer(const SAudioPcm& pcm);
  // A stream on one of the voices (which then serves the stream alone).
  std::unique_ptr<CAudioStream> CreateStream(CAudioVoice& voice);
  // A push stream on the one source the device keeps beside its voices; null
  // while another holds it or when the context granted no source for it.
  std::unique_ptr<CAudioPushStream> CreatePushStream();

  // Position, facing and up in the game's frame.
  void SetListener(const float position[3], const float forward[3], const float up[3]);
  // Refills every stream's played buffers (the feeder thread does it when
  // there is one).
  void FeedStreams();
  // Loopback only: renders interleaved stereo 16-bit frames.
  void Render(int16_t* out, uint32_t frames);

 private:
  friend class CAudioStream;
  CAudioDevice() = default;
  void FeederLoop();

  void* m_device = nullptr;   // ALCdevice
  void* m_context = nullptr;  // ALCcontext
  bool m_loopback = false;
  uint32_t m_frequency = 0;
  std::vector<std::unique_ptr<CAudioVoice>> m_voices;
  std::mutex m_mutex;  // the stream list and every stream's queue
  std::vector<CAudioStream*> m_streams;
  std::thread m_feeder;
  std::condition_variable m_wake;
  bool m_stopFeeder = false;
};

}  // namespace plat
