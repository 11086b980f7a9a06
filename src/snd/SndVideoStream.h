#pragma once
// The sound of the playing video: a stream of its own beside the channel
// pools, fed with the decoder's samples as they come. A video's sound has an
// output of its own, so neither the sound system's pause (which a game sets
// while its video plays) nor the volume categories or the master volume
// apply: only the player's volume.

#include <cstdint>
#include <memory>

namespace plat {
class CAudioDevice;
class CAudioPushStream;
}  // namespace plat

class CSndVideoStream {
 public:
  // Silent without a device.
  explicit CSndVideoStream(plat::CAudioDevice* device);
  ~CSndVideoStream();
  CSndVideoStream(const CSndVideoStream&) = delete;
  CSndVideoStream& operator=(const CSndVideoStream&) = delete;

  // Interleaved 16-bit samples (mono or stereo) at the player's volume, 0 silent to 1 full.
  void Write(const int16_t* samples, uint32_t frames, uint32_t channels, uint32_t rate, float volume);
  // The video's sound ends: with `drain` what is queued plays out (the video
  // reached its end), otherwise it stops at once (closed early, restarted).
  void End(bool drain);

 private:
  std::unique_ptr<plat::CAudioPushStream> m_stream;
};
