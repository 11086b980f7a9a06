#pragma once
// Video files through FFmpeg, read only through the caller's byte source: the
// library opens no file, protocol or further stream of its own, and only the
// container formats the game ships are probed (Matroska, AVI, Bink, ASF, MP4).
// Video frames come out as top-down BGRA, sound as interleaved 16-bit PCM
// (mono or stereo: more channels are mixed down).
// Decoding runs on the caller's thread with one codec thread, so that a frame
// holds the same bytes on every run.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace plat {

// The bytes of one video file. Read returns the bytes read (0 at the end, -1
// on an error); Seek goes to an absolute offset (false when it cannot).
class IVideoSource {
 public:
  virtual ~IVideoSource() = default;
  virtual int32_t Read(uint8_t* buffer, int32_t size) = 0;
  virtual bool Seek(int64_t offset) = 0;
  virtual int64_t GetSize() = 0;
};

// A source over bytes held in memory (tests, fuzzing, the clip writer).
class CVideoMemorySource final : public IVideoSource {
 public:
  CVideoMemorySource(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  int32_t Read(uint8_t* buffer, int32_t size) override;
  bool Seek(int64_t offset) override;
  int64_t GetSize() override { return static_cast<int64_t>(m_size); }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_position = 0;
};

struct SVideoStreamInfo {
  uint32_t width = 0;  // 0 without a video stream
  uint32_t height = 0;
  uint32_t frameCount = 0;
  double framesPerSecond = 25;
  int64_t duration = 0;  // 100 ns units
  bool hasVideo = false;
  bool hasAudio = false;
  uint32_t audioRate = 0;
  uint32_t audioChannels = 0;
};

// Where decoded sound goes: interleaved 16-bit samples, `frames` per channel.
using VideoAudioSink = std::function<void(const int16_t* samples, uint32_t frames, uint32_t channels, uint32_t rate)>;

class CVideoDecoder {
 public:
  // Frames larger than this on a side are refused.
  static constexpr uint32_t kMaxEdge = 4096;

  CVideoDecoder();
  ~CVideoDecoder();
  CVideoDecoder(const CVideoDecoder&) = delete;
  CVideoDecoder& operator=(const CVideoDecoder&) = delete;

  // False (with GetError) for bytes no allowed demuxer takes, streams it
  // cannot decode, or frames over the size limit.
  bool Open(std::unique_ptr<IVideoSource> source);
  void Close();
  bool IsOpen() const;
  const SVideoStreamInfo& GetInfo() const { return m_info; }
  const std::string& GetError() const { return m_error; }

  // Decodes the next video frame (sound met on the way goes to the sink);
  // false at the end or on broken bytes, after which nothing more decodes.
  bool DecodeNextFrame();
  // Index of the frame DecodeNextFrame last produced, -1 before the first.
  int64_t GetFrameIndex() const { return m_frameIndex; }
  // Writes the current frame as BGRA, top row first, into `rows` rows of
  // `pitch` bytes, no more than `width` pixels a row (a larger frame is cut).
  bool CopyFrame(uint8_t* bits, uint32_t pitch, uint32_t width, uint32_t rows);
  // Decodes sound (to the sink) until its time passes `seconds`: audio-only
  // files. False at the end.
  bool DecodeAudioUntil(double seconds);
  // Back to the start: reopens the source from its first byte.
  bool Restart();

  void SetAudioSink(VideoAudioSink sink) { m_sink = std::move(sink); }

 private:
  struct SState;
  bool OpenState();
  bool Fail(const std::string& what, int code);
  // Reads and decodes packets until a video frame comes out (video true) or a
  // packet of sound passes the time.
  bool Pump(bool video, double untilSeconds);
  bool DeliverAudio();

  std::unique_ptr<IVideoSource> m_source;
  std::unique_ptr<SState> m_state;
  SVideoStreamInfo m_info;
  VideoAudioSink m_sink;
  std::string m_error;
  int64_t m_frameIndex = -1;
  bool m_ended = false;
};

}  // namespace plat
