#pragma once
// What the loopback sound device plays, rendered on demand (22050 Hz, stereo,
// 16-bit) and measured per window: RMS level and the level of one frequency
// (Goertzel), both as a fraction of full scale, so a full-scale sine reads
// 1.0 at its frequency and 0.707 RMS.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {
class CAudioDevice;
struct SAudioPcm;
}  // namespace plat

class CTestSoundCapture {
 public:
  static constexpr uint32_t kRate = 22050;

  explicit CTestSoundCapture(plat::CAudioDevice& device) : m_device(device) {}

  // Renders the next ms of output; it becomes the current window.
  void Render(uint32_t ms);
  void Clear();
  uint64_t GetFrames() const { return m_samples.size() / 2; }
  // Channel 0 left, 1 right, 2 both averaged; the current window.
  double Rms(uint32_t channel = 2) const { return Rms(channel, m_windowStart, GetFrames() - m_windowStart); }
  double Tone(double hz, uint32_t channel = 2) const { return Tone(hz, channel, m_windowStart, GetFrames() - m_windowStart); }
  double Rms(uint32_t channel, uint64_t first, uint64_t count) const;
  double Tone(double hz, uint32_t channel, uint64_t first, uint64_t count) const;
  // The strongest of the candidate frequencies in the current window.
  double StrongestOf(const std::vector<double>& candidates, uint32_t channel = 2) const;
  static double ToDbfs(double level);

 private:
  double Sample(uint32_t channel, uint64_t frame) const;
  plat::CAudioDevice& m_device;
  std::vector<int16_t> m_samples;
  uint64_t m_windowStart = 0;
};

// A sine tone of the given frequency, length and amplitude (fraction of full
// scale), the same on every channel.
plat::SAudioPcm MakeTestTone(double hz, uint32_t ms, uint32_t rate = 22050, uint32_t channels = 1,
                             double amplitude = 0.5);
// The level of one frequency in decoded sound (every channel averaged).
double TestToneLevel(const plat::SAudioPcm& pcm, double hz);
// Writes a tone as a WAV (or MP3 for a name ending in ".mp3"); throws on failure.
void WriteTestTone(const std::string& path, double hz, uint32_t ms, uint32_t channels = 1, double amplitude = 0.5);

// A started sound system on the loopback device with a manual clock and
// streams fed in its update, its capture, and a folder for test sounds.
class CSndMain;
class CSndManualClock;
class CTestTempFolder;
class CTestSoundRig {
 public:
  explicit CTestSoundRig(int32_t channels3d = 16, uint32_t cacheLimit = 4000000);
  ~CTestSoundRig();
  CSndMain& Sound() { return *m_sound; }
  CTestSoundCapture& Capture() { return *m_capture; }
  CSndManualClock& Clock() { return *m_clock; }
  // Advances the clock by ms, updates the sound system, then renders
  // `renderMs` of output (the window the measures read).
  void Step(uint32_t ms, uint32_t renderMs = 100);
  // Writes a tone (WAV, or MP3 for ".mp3") below the folder; returns its path.
  std::string Tone(const std::string& name, double hz, uint32_t ms, uint32_t channels = 1, double amplitude = 0.5) const;
  std::string Path(const std::string& name) const;

 private:
  std::unique_ptr<CTestTempFolder> m_folder;
  std::unique_ptr<CSndManualClock> m_clock;
  std::unique_ptr<CSndMain> m_sound;
  std::unique_ptr<CTestSoundCapture> m_capture;
};
