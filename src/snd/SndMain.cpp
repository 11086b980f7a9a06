/*
 * Starts the sound system, plays samples on channels and runs the per-frame update. The
 * constructor always builds the volumes, sample data, cache, players and video stream, but the
 * channel manager and listener exist only once a device has opened, so code that uses those two
 * checks for null or for the running state. PlaySample picks a channel by data kind and hands back
 * its effect runner, which the music slots later use to fade and seek. Update takes the time step
 * first, because the later stages consume it.
 */
#include "snd/SndMain.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/DbgLogger.h"
#include "platform/audio/AudioDevice.h"
#include "snd/SndChannel.h"
#include "snd/SndChannelManager.h"
#include "snd/SndMusicManager.h"
#include "snd/SndSampleCache.h"
#include "snd/SndSampleData.h"
#include "snd/SndSfxManager.h"
#include "snd/SndVideoStream.h"
#include "snd/SndVolumeControl.h"

// Only the exact text "none" turns output off; an unset variable or any other value selects the
// default device.
ESndDevice SndDeviceFromEnvironment() {
  const char* device = std::getenv("MB2_SOUND_DEVICE");
  return device && std::strcmp(device, "none") == 0 ? ESndDevice::None : ESndDevice::Default;
}

void CSndListener::Set(const float values[12]) {
  // Set every frame: the listener follows the camera whatever the channels do.
  std::copy(values, values + 12, m_values);
  if (plat::CAudioDevice* device = m_owner.GetDevice()) device->SetListener(GetPosition(), GetFacing(), GetUp());
}

CSndMain::CSndMain(const SSndStartupSettings& settings, const SSndCrossFadeConfig& fades)
    : m_settings(settings), m_volumes(std::make_unique<CSndVolumeControl>()), m_time(settings.clock) {
  plat::SAudioDeviceSettings output;
  output.kind = settings.device == ESndDevice::None       ? plat::EAudioDeviceKind::None
                : settings.device == ESndDevice::Loopback ? plat::EAudioDeviceKind::Loopback
                                                          : plat::EAudioDeviceKind::Default;
  // Clamped while still signed, so a negative setting becomes 8000 instead of wrapping to a huge
  // rate.
  output.frequency = static_cast<uint32_t>(std::clamp(settings.frequency, 8000, 192000));
  output.feederThread = settings.feederThread;
  std::string error;
  m_device = plat::CAudioDevice::Open(output, error);
  m_data = std::make_unique<CSndSampleDataManager>(m_device.get());
  m_cache = std::make_unique<CSndSampleCache>(*m_data, settings.cacheLimit);
  m_music = std::make_unique<CSndMusicManager>(*this, fades);
  m_sfx = std::make_unique<CSndSfxManager>(*this);
  m_video = std::make_unique<CSndVideoStream>(m_device.get());
  // Leaving here keeps m_channels and m_listener null, while the other getters can still
  // dereference their objects.
  if (!m_device) {
    m_state = kStateNoDevice;
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "SOUND", "Sound could not start (%s); the game runs silent.",
                                         error.c_str());
    return;
  }
  m_state = kStateRunning;
  m_feedInUpdate = !settings.feederThread;
  m_channels = std::make_unique<CSndChannelManager>(*this, settings.channels3d);
  m_listener = std::make_unique<CSndListener>(*this);
}

CSndMain::~CSndMain() {
  // Plug-ins left registered belong to the sound system now.
  std::vector<CSndPlugin*> plugins = m_plugins;
  // AddPlugin accepts duplicates, so the copy is reduced to distinct pointers and each plug-in is
  // deleted once. m_plugins is emptied first, so a destructor that calls RemovePlugin finds
  // nothing to erase.
  std::sort(plugins.begin(), plugins.end());
  plugins.erase(std::unique(plugins.begin(), plugins.end()), plugins.end());
  m_plugins.clear();
  for (CSndPlugin* plugin : plugins) delete plugin;
  m_listener.reset();
  m_video.reset();
  m_sfx.reset();
  // Music goes before the channels because stopping speech asks the channel manager; the cache
  // goes before the data manager because its samples release their data there.
  m_music.reset();
  m_channels.reset();
  m_cache.reset();
  m_data.reset();
  m_device.reset();
}

CSndSample* CSndMain::GetSample(const std::string& fileName, int32_t kind) { return m_cache->Get(fileName, kind); }

CSndChannelEffectState* CSndMain::PlaySample(const CSndSample& sample, const CSndChannelEffect& effect) {
  if (!IsStarted() || !sample.GetData()) return nullptr;
  const CSndSampleData& data = *sample.GetData();
  // Streams are exempt from the check for loaded bytes.
  if (data.GetKind() != kSndDataStream && !data.HasBytes()) return nullptr;
  CSndChannel* channel = data.GetKind() == kSndData2d   ? m_channels->Acquire2d(sample)
                         : data.GetKind() == kSndData3d ? m_channels->Acquire3d(sample)
                                                        : m_channels->AcquireStream(sample);
  if (!channel || !channel->Play(sample, effect)) return nullptr;
  return &channel->GetEffect();
}

void CSndMain::Update() {
  // A pause also freezes cache aging and the opening music timer.
  if (!IsStarted() || m_pauseBits != 0) return;
  m_time.Update();
  m_channels->UpdateAll();
  m_volumes->Update(m_time.Delta());
  m_cache->Age(m_time.Delta());
  m_music->Update(m_time.Delta());
  m_sfx->Update();
  // By index: a plug-in may add or remove plug-ins while it updates.
  for (size_t i = 0; i < m_plugins.size(); ++i) m_plugins[i]->Update();
  if (m_feedInUpdate) m_device->FeedStreams();
}

void CSndMain::Pause(uint32_t bits) {
  // Channels are paused only on the change from no bits to some. After Pause(1) and Pause(2),
  // Resume(1) leaves bit 2 set and the sound paused; Resume(2) then restarts it.
  if (m_channels && m_pauseBits == 0 && bits != 0) m_channels->PauseAll();
  m_pauseBits |= bits;
}

void CSndMain::Resume(uint32_t bits) {
  const uint32_t before = m_pauseBits;
  m_pauseBits &= ~bits;
  if (m_channels && before != 0 && m_pauseBits == 0) m_channels->ResumeAll();
}

// Erases one registration and deletes nothing, so the caller owns the plug-in again once no
// registration is left.
void CSndMain::RemovePlugin(CSndPlugin* plugin) {
  auto it = std::find(m_plugins.begin(), m_plugins.end(), plugin);
  if (it != m_plugins.end()) m_plugins.erase(it);
}

void CSndMain::EndAll3d() {
  if (m_channels) m_channels->EndAll3d();
}
