/*
 * Pulls sound from a device on demand, keeps it as interleaved stereo samples and measures its
 * loudness, overall or at one frequency. Each render appends to one buffer and moves the start of
 * the current window, which the short forms of the measures read. The rig drives this by hand: it
 * advances a manual clock, updates the sound system and then renders, so a test decides how much
 * time passes and how much is heard.
 */
#include "support/SndTestCapture.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSoundFile.h"
#include "snd/SndMain.h"
#include "snd/SndMusicManager.h"
#include "content/TempFolder.h"

void CTestSoundCapture::Render(uint32_t ms) {
  // 100 ms give 2205 frames, or 4410 samples. The product needs 64 bits: in 32 it would overflow
  // past about 194 seconds.
  const uint64_t frames = uint64_t(kRate) * ms / 1000;
  // Taken before the resize, because the frame count is derived from the buffer's size.
  m_windowStart = GetFrames();
  m_samples.resize(m_samples.size() + frames * 2);
  m_device.Render(m_samples.data() + m_windowStart * 2, static_cast<uint32_t>(frames));
}

void CTestSoundCapture::Clear() {
  m_samples.clear();
  m_windowStart = 0;
}

// The frame is not checked here; Rms and Tone clamp their ranges first. In the average, equal
// signals of opposite sign cancel to 0.
double CTestSoundCapture::Sample(uint32_t channel, uint64_t frame) const {
  const double left = m_samples[frame * 2] / 32768.0;
  const double right = m_samples[frame * 2 + 1] / 32768.0;
  return channel == 0 ? left : channel == 1 ? right : (left + right) * 0.5;
}

double CTestSoundCapture::Rms(uint32_t channel, uint64_t first, uint64_t count) const {
  // The inner min keeps the unsigned subtraction from wrapping. With 2205 frames held, first 2000
  // and count 500 leave 205 frames; first 3000 leaves none.
  count = std::min(count, GetFrames() - std::min(first, GetFrames()));
  if (count == 0) return 0.0;
  double sum = 0.0;
  for (uint64_t f = first; f < first + count; ++f) sum += Sample(channel, f) * Sample(channel, f);
  return std::sqrt(sum / static_cast<double>(count));
}

namespace {

// Goertzel's filter at one frequency over `count` samples from `sample(i)`.
template <class Sample>
double GoertzelLevel(double hz, double rate, uint64_t count, Sample sample) {
  if (count == 0) return 0.0;
  const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * hz / rate);
  double s1 = 0.0;
  double s2 = 0.0;
  for (uint64_t i = 0; i < count; ++i) {
    const double s0 = sample(i) + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  // The squared magnitude at hz. A sine of amplitude A gives a magnitude near A * count / 2, hence
  // the factor 2 / count below: 0.5 over 2205 samples gives about 551, which reads as 0.5.
  // Rounding can push the power just under 0, so it is clamped before the root.
  const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
  return 2.0 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(count);
}

}  // namespace

double CTestSoundCapture::Tone(double hz, uint32_t channel, uint64_t first, uint64_t count) const {
  count = std::min(count, GetFrames() - std::min(first, GetFrames()));
  return GoertzelLevel(hz, kRate, count, [&](uint64_t i) { return Sample(channel, first + i); });
}

double TestToneLevel(const plat::SAudioPcm& pcm, double hz) {
  const uint32_t channels = std::max(pcm.channels, 1u);
  return GoertzelLevel(hz, pcm.rate, pcm.samples.size() / channels, [&](uint64_t f) {
    double sum = 0.0;
    for (uint32_t c = 0; c < channels; ++c) sum += pcm.samples[f * channels + c] / 32768.0;
    return sum / channels;
  });
}

double CTestSoundCapture::StrongestOf(const std::vector<double>& candidates, uint32_t channel) const {
  double best = 0.0;
  // Below any real level, so the first candidate wins even in silence. Ties keep the earlier one,
  // and an empty list answers 0.
  double bestLevel = -1.0;
  for (double hz : candidates) {
    const double level = Tone(hz, channel);
    if (level > bestLevel) {
      bestLevel = level;
      best = hz;
    }
  }
  return best;
}

// Half of full scale gives about -6.02; silence gets a finite floor instead of minus infinity.
double CTestSoundCapture::ToDbfs(double level) { return level > 0.0 ? 20.0 * std::log10(level) : -200.0; }

plat::SAudioPcm MakeTestTone(double hz, uint32_t ms, uint32_t rate, uint32_t channels, double amplitude) {
  return plat::AudioSineTone(hz, ms, rate, channels, amplitude);
}

void WriteTestTone(const std::string& path, double hz, uint32_t ms, uint32_t channels, double amplitude) {
  // The length test guards the subtraction for short names. The match is case-sensitive, so ".MP3"
  // is written as WAV.
  const bool mp3 = path.size() >= 4 && path.compare(path.size() - 4, 4, ".mp3") == 0;
  if (!plat::WriteSoundFile(path, MakeTestTone(hz, ms, 22050, channels, amplitude),
                            mp3 ? plat::EAudioFileKind::Mp3 : plat::EAudioFileKind::Wav)) {
    throw std::runtime_error("cannot write the test tone " + path);
  }
}

CTestSoundRig::CTestSoundRig(int32_t channels3d, uint32_t cacheLimit)
    : m_folder(std::make_unique<CTestTempFolder>()), m_clock(std::make_unique<CSndManualClock>(1000)) {
  SSndStartupSettings settings;
  settings.device = ESndDevice::Loopback;
  settings.feederThread = false;
  settings.clock = m_clock.get();
  settings.channels3d = channels3d;
  settings.cacheLimit = cacheLimit;
  m_sound = std::make_unique<CSndMain>(settings, SSndCrossFadeConfig());
  // Checked before the capture is made, since that binds a reference to the device.
  if (!m_sound->GetDevice()) throw std::runtime_error("the loopback sound device does not open");
  m_capture = std::make_unique<CTestSoundCapture>(*m_sound->GetDevice());
  // The first reading of the clock: from here on every step's delta counts.
  m_sound->Update();
}

// Members go in reverse order of declaration: the capture before the sound system whose device it
// refers to, and that before the clock it was given by pointer.
CTestSoundRig::~CTestSoundRig() = default;

void CTestSoundRig::Step(uint32_t ms, uint32_t renderMs) {
  m_clock->Advance(ms);
  m_sound->Update();
  // With renderMs 0 the previous window stays current.
  if (renderMs) m_capture->Render(renderMs);
}

std::string CTestSoundRig::Tone(const std::string& name, double hz, uint32_t ms, uint32_t channels,
                                double amplitude) const {
  const std::string path = Path(name);
  WriteTestTone(path, hz, ms, channels, amplitude);
  return path;
}

std::string CTestSoundRig::Path(const std::string& name) const { return *m_folder / name; }
