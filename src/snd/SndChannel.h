#pragma once
// Channels: the voices of the sound system, each playing one template at a
// time. 2D channels play from memory without position, 3D channels from
// memory at a place in the world, stream channels stream a file. Every
// channel runs an effect (none, fade in, fade out) on its volume.

#include <cstdint>
#include <memory>
#include <string>

namespace plat {
class CAudioStream;
class CAudioVoice;
}  // namespace plat

class CSndChannel;
class CSndMain;
class CSndSample;
class CSndSampleData;

enum ESndEffectKind : int32_t { kSndEffectNone = 0, kSndEffectFadeIn = 1, kSndEffectFadeOut = 2 };

class CSndChannelEffect {
 public:
  virtual ~CSndChannelEffect() = default;
  int32_t kind = kSndEffectNone;
  float value = 1.0f;
  uint32_t duration = 0;

 protected:
  CSndChannelEffect(int32_t effectKind, float effectValue, uint32_t ms)
      : kind(effectKind), value(effectValue), duration(ms) {}
};

// The value is the volume factor to use.
class CSndChannelEffectNone final : public CSndChannelEffect {
 public:
  explicit CSndChannelEffectNone(float factor = 1.0f) : CSndChannelEffect(kSndEffectNone, factor, 0) {}
};

class CSndChannelEffectFadeIn final : public CSndChannelEffect {
 public:
  explicit CSndChannelEffectFadeIn(uint32_t ms, float effectValue = 0.0f)
      : CSndChannelEffect(kSndEffectFadeIn, effectValue, ms) {}
};

class CSndChannelEffectFadeOut final : public CSndChannelEffect {
 public:
  explicit CSndChannelEffectFadeOut(uint32_t ms, float effectValue = 0.0f)
      : CSndChannelEffect(kSndEffectFadeOut, effectValue, ms) {}
};

// The effect runner inside every channel.
class CSndChannelEffectState {
 public:
  enum ERunState : int32_t { kRunning = 0, kFadedOut = 1, kIdle = 2 };

  explicit CSndChannelEffectState(CSndChannel& channel) : m_channel(channel) {}
  void Apply(const CSndChannelEffect& effect);
  // Advances a fade on the sound time.
  void Update(uint32_t nowMs);
  float GetFactor() const { return m_factor; }
  int32_t GetRunState() const { return m_runState; }
  int32_t GetKind() const { return m_kind; }
  CSndChannel& GetChannel() const { return m_channel; }

 private:
  int32_t m_kind = kSndEffectNone;
  int32_t m_runState = kIdle;
  CSndChannel& m_channel;
  uint32_t m_duration = 2000;
  uint32_t m_startTime = 0;
  float m_factor = 1.0f;
};

// Report names of priorities 0 to 4 ("Highest" ... "Lowest").
const char* SndPriorityName(int32_t priority);

class CSndChannel {
 public:
  CSndChannel(CSndMain& owner);
  virtual ~CSndChannel();
  CSndChannel(const CSndChannel&) = delete;
  CSndChannel& operator=(const CSndChannel&) = delete;

  virtual bool Play(const CSndSample& sample, const CSndChannelEffect& effect) = 0;
  void Update();
  virtual bool IsPlaying() const = 0;
  virtual void Stop() = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  virtual bool IsValid() const = 0;
  // One report line (with its line break).
  virtual std::string Describe() const = 0;
  virtual uint32_t GetLength() const = 0;
  virtual uint32_t GetPosition() const = 0;

  CSndChannelEffectState& GetEffect() { return m_effect; }
  const CSndChannelEffectState& GetEffect() const { return m_effect; }
  float GetVolume() const { return m_volume; }
  // The volume last handed to the output, -1 when none.
  float GetLastVolume() const { return m_lastVolume; }
  float GetRate() const { return m_rate; }
  int32_t GetPriority() const { return m_priority; }
  const CSndSampleData* GetData() const { return m_data; }

 protected:
  // Takes the template's data as the current data (one more user of it).
  void TakeData(const CSndSample& sample);
  void ReleaseData();
  void StartEffect(const CSndChannelEffect& effect);
  // Effect factor x category volume x own volume to the output.
  virtual void VolumeStep() = 0;
  float ComputeVolume() const;

  CSndChannelEffectState m_effect;
  float m_lastVolume = -1.0f;
  float m_volume = 1.0f;
  float m_rate = 1.0f;
  int32_t m_priority = 2;
  uint32_t m_categoryMask = 0;
  CSndMain& m_owner;
  CSndSampleData* m_data = nullptr;
};

// Shared by the 2D and 3D channels: a voice playing decoded sound.
class CSndChannelMemory : public CSndChannel {
 public:
  CSndChannelMemory(CSndMain& owner, plat::CAudioVoice* voice);
  ~CSndChannelMemory() override;
  bool IsPlaying() const override;
  void Stop() override;
  void Pause() override;
  void Resume() override;
  bool IsValid() const override { return m_voice != nullptr; }

 protected:
  // The template's data and parameters, when it holds decoded sound.
  bool TakeSample(const CSndSample& sample);
  plat::CAudioVoice* m_voice;
};

class CSndChannel2d final : public CSndChannelMemory {
 public:
  using CSndChannelMemory::CSndChannelMemory;
  bool Play(const CSndSample& sample, const CSndChannelEffect& effect) override;
  std::string Describe() const override;
  uint32_t GetLength() const override;
  uint32_t GetPosition() const override;

 private:
  void VolumeStep() override;
  float m_pan = 0.5f;
};

class CSndChannel3d final : public CSndChannelMemory {
 public:
  using CSndChannelMemory::CSndChannelMemory;
  bool Play(const CSndSample& sample, const CSndChannelEffect& effect) override;
  std::string Describe() const override;
  uint32_t GetLength() const override { return 0; }
  uint32_t GetPosition() const override { return 0; }
  // Passed on with the next volume step.
  void SetPosition(float x, float y, float z);
  // Ends the sound and keeps the data (a map closing).
  void End();

 private:
  void VolumeStep() override;
  float m_x = 0.0f;
  float m_y = 0.0f;
  float m_z = 0.0f;
  float m_maxDistance = 5.0f;
  float m_minDistance = 0.0f;
};

class CSndChannelStream final : public CSndChannel {
 public:
  CSndChannelStream(CSndMain& owner, std::unique_ptr<plat::CAudioStream> stream);
  ~CSndChannelStream() override;
  bool Play(const CSndSample& sample, const CSndChannelEffect& effect) override;
  bool IsPlaying() const override;
  void Stop() override;
  void Pause() override;
  void Resume() override;
  bool IsValid() const override;
  std::string Describe() const override;
  uint32_t GetLength() const override;
  uint32_t GetPosition() const override;
  void Seek(uint32_t ms);

 private:
  void VolumeStep() override;
  std::unique_ptr<plat::CAudioStream> m_stream;
  float m_pan = 0.5f;
};
