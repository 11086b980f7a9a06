#pragma once
// The sound system: the output device, the channel pools, the sample cache,
// the volumes, the music and effect players, the 3D listener and the world
// sound plug-ins, all driven once per frame by CSndMain::Update, and the
// video sound stream, which its writer drives. Created by the pre-game main
// object; without a device it stays usable and silent.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/FastRandom.h"
#include "snd/SndDevice.h"
#include "snd/SndTime.h"

namespace plat {
class CAudioDevice;
enum class EAudioDeviceKind;
}  // namespace plat

class CSndChannelEffect;
class CSndChannelEffectState;
class CSndChannelManager;
class CSndMusicManager;
class CSndSample;
class CSndSampleCache;
class CSndSampleDataManager;
class CSndSfxManager;
class CSndVideoStream;
class CSndVolumeControl;
class CSndMain;
struct SSndCrossFadeConfig;

struct SSndStartupSettings {
  uint32_t cacheLimit = 2000000;  // bytes of decoded sound the cache keeps
  int32_t channels3d = 8;         // requested 3D channels, -1 for none
  std::string redistFolder = "miles";
  int32_t frequency = 22050;
  int32_t bits = 16;
  int32_t channels = 2;
  std::string provider;
  ESndDevice device = ESndDevice::Default;
  // False: streams are fed in CSndMain::Update instead of on a thread of
  // their own (tests, so what plays follows the updates exactly).
  bool feederThread = true;
  // Null: the system's millisecond clock.
  ISndClock* clock = nullptr;
};

class CSndListener {
 public:
  explicit CSndListener(CSndMain& owner) : m_owner(owner) {}
  // Right, up, facing (each x, y, z) and position, in the game's frame.
  void Set(const float values[12]);
  const float* GetUp() const { return m_values + 3; }
  const float* GetFacing() const { return m_values + 6; }
  const float* GetPosition() const { return m_values + 9; }

 private:
  float m_values[12] = {};
  CSndMain& m_owner;
};

// A world sound plug-in, updated once per sound update.
class CSndPlugin {
 public:
  virtual ~CSndPlugin() = default;
  virtual void Update() = 0;
};

class CSndMain {
 public:
  enum EState : int32_t { kStateNoSystem = 1, kStateNoDevice = 2, kStateRunning = 4 };

  CSndMain(const SSndStartupSettings& settings, const SSndCrossFadeConfig& fades);
  ~CSndMain();
  CSndMain(const CSndMain&) = delete;
  CSndMain& operator=(const CSndMain&) = delete;

  bool IsStarted() const { return m_state == kStateRunning; }
  const SSndStartupSettings& GetSettings() const { return m_settings; }
  int32_t GetState() const { return m_state; }
  CSndVolumeControl& GetVolumeControl() { return *m_volumes; }
  CSndSampleCache& GetSampleCache() { return *m_cache; }
  CSndSampleDataManager& GetSampleDataManager() { return *m_data; }
  CSndMusicManager& GetMusicManager() { return *m_music; }
  CSndSfxManager& GetSfxManager() { return *m_sfx; }
  CSndListener* GetListener() { return m_listener.get(); }
  CSndChannelManager* GetChannelManager() { return m_channels.get(); }
  // The sound of the playing video (silent unless running).
  CSndVideoStream& GetVideoStream() { return *m_video; }
  plat::CAudioDevice* GetDevice() { return m_device.get(); }
  CSndTime& GetTime() { return m_time; }
  // Sound's own generator (pans, playlist picks, skip-in points): never the game's.
  CFastRandom& GetRandom() { return m_random; }

  // The cached template of a file (data kind 0 2D, 1 3D, 2 stream).
  CSndSample* GetSample(const std::string& fileName, int32_t kind);
  // The effect runner of the channel that plays it, or null.
  CSndChannelEffectState* PlaySample(const CSndSample& sample, const CSndChannelEffect& effect);
  void Update();
  // Bits: 1 the game's pause, 2 the inactive window. Paused while any is set.
  void Pause(uint32_t bits);
  void Resume(uint32_t bits);
  uint32_t GetPauseBits() const { return m_pauseBits; }
  void AddPlugin(CSndPlugin* plugin) { m_plugins.push_back(plugin); }
  void RemovePlugin(CSndPlugin* plugin);
  const std::vector<CSndPlugin*>& GetPlugins() const { return m_plugins; }
  // Ends every positioned sound (a map closing).
  void EndAll3d();

 private:
  SSndStartupSettings m_settings;
  std::vector<CSndPlugin*> m_plugins;
  int32_t m_state = kStateNoSystem;
  std::unique_ptr<plat::CAudioDevice> m_device;
  std::unique_ptr<CSndSampleDataManager> m_data;
  std::unique_ptr<CSndChannelManager> m_channels;
  std::unique_ptr<CSndListener> m_listener;
  std::unique_ptr<CSndVolumeControl> m_volumes;
  std::unique_ptr<CSndSampleCache> m_cache;
  std::unique_ptr<CSndMusicManager> m_music;
  std::unique_ptr<CSndSfxManager> m_sfx;
  std::unique_ptr<CSndVideoStream> m_video;
  uint32_t m_pauseBits = 0;
  bool m_feedInUpdate = false;
  CSndTime m_time;
  CFastRandom m_random{1};
};
