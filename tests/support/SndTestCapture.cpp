#include "support/SndTestCapture.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSoundFile.h"

void CTestSoundCapture::Render(uint32_t ms) {
  const uint64_t frames = uint64_t(kRate) * ms / 1000;
  m_windowStart = GetFrames();
  m_samples.resize(m_samples.size() + frames * 2);
  m_device.Render(m_samples.data() + m_windowStart * 2, static_cast<uint32_t>(frames));
}

void CTestSoundCapture::Clear() {
  m_samples.clear();
  m_windowStart = 0;
}

double CTestSoundCapture::Sample(uint32_t channel, uint64_t frame) const {
  const double left = m_samples[frame * 2] / 32768.0;
  const double right = m_samples[frame * 2 + 1] / 32768.0;
  return channel == 0 ? left : channel == 1 ? right : (left + right) * 0.5;
}

double CTestSoundCapture::Rms(uint32_t channel, uint64_t first, uint64_t count) const {
  count = std::min(count, GetFrames() - std::min(first, GetFrames()));
  if (count == 0) return 0.0;
  double sum = 0.0;
  for (uint64_t f = first; f < first + count; ++f) sum += Sample(channel, f) * Sample(channel, f);
  return std::sqrt(sum / static_cast<double>(count));
}

double CTestSoundCapture::Tone(double hz, uint32_t channel, uint64_t first, uint64_t count) const {
  count = std::min(count, GetFrames() - std::min(first, GetFrames()));
  if (count == 0) return 0.0;
  const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * hz / kRate);
  double s1 = 0.0;
  double s2 = 0.0;
  for (uint64_t f = first; f < first + count; ++f) {
    const double s0 = Sample(channel, f) + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
  return 2.0 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(count);
}

double CTestSoundCapture::StrongestOf(const std::vector<double>& candidates, uint32_t channel) const {
  double best = 0.0;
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

double CTestSoundCapture::ToDbfs(double level) { return level > 0.0 ? 20.0 * std::log10(level) : -200.0; }

plat::SAudioPcm MakeTestTone(double hz, uint32_t ms, uint32_t rate, uint32_t channels, double amplitude) {
  plat::SAudioPcm pcm;
  pcm.rate = rate;
  pcm.channels = channels;
  const uint64_t frames = uint64_t(rate) * ms / 1000;
  pcm.samples.resize(frames * channels);
  for (uint64_t f = 0; f < frames; ++f) {
    const double value = amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(f) / rate);
    for (uint32_t c = 0; c < channels; ++c) pcm.samples[f * channels + c] = static_cast<int16_t>(std::lround(value * 32767.0));
  }
  return pcm;
}

void WriteTestTone(const std::string& path, double hz, uint32_t ms, uint32_t channels, double amplitude) {
  const bool mp3 = path.size() >= 4 && path.compare(path.size() - 4, 4, ".mp3") == 0;
  if (!plat::WriteSoundFile(path, MakeTestTone(hz, ms, 22050, channels, amplitude),
                            mp3 ? plat::EAudioFileKind::Mp3 : plat::EAudioFileKind::Wav)) {
    throw std::runtime_error("cannot write the test tone " + path);
  }
}
