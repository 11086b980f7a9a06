#pragma once
// Sound files (WAV and MP3) decoded to 16-bit PCM. The bytes come through a
// source of the caller's (the game's file system, a pak entry, memory); only
// "RIFF....WAVE" and MP3 (a frame or an ID3 header) reach the decoder, so its
// other formats stay out of reach of game data.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

// What the decoder reads through. Never throws: a read past the end returns
// the bytes that were left, a failed seek returns -1.
class IAudioFileSource {
 public:
  virtual ~IAudioFileSource() = default;
  virtual int64_t GetSize() = 0;
  // whence: 0 from the start, 1 from the current position, 2 from the end.
  // Returns the new position or -1.
  virtual int64_t Seek(int64_t offset, int whence) = 0;
  virtual int64_t Read(void* buffer, int64_t bytes) = 0;
  virtual int64_t Tell() = 0;
};

// A source over bytes in memory (fuzzing, tests, files read whole).
class CAudioMemorySource final : public IAudioFileSource {
 public:
  explicit CAudioMemorySource(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
  CAudioMemorySource(const uint8_t* data, size_t size) : m_bytes(data, data + size) {}
  int64_t GetSize() override { return static_cast<int64_t>(m_bytes.size()); }
  int64_t Seek(int64_t offset, int whence) override;
  int64_t Read(void* buffer, int64_t bytes) override;
  int64_t Tell() override { return m_position; }

 private:
  std::vector<uint8_t> m_bytes;
  int64_t m_position = 0;
};

enum class EAudioFileKind { Wav, Mp3 };

// Decoded sound: interleaved 16-bit samples.
struct SAudioPcm {
  std::vector<int16_t> samples;
  uint32_t rate = 0;
  uint32_t channels = 0;
  uint64_t GetFrames() const { return channels ? samples.size() / channels : 0; }
};

class CAudioSoundFile {
 public:
  // Longest file accepted, in frames (an hour at 48 kHz): a header that
  // claims more is not trusted with an allocation.
  static constexpr uint64_t kMaxFrames = 48000ull * 3600;

  ~CAudioSoundFile();
  CAudioSoundFile(const CAudioSoundFile&) = delete;
  CAudioSoundFile& operator=(const CAudioSoundFile&) = delete;

  // The kind the first bytes announce, or false: "RIFF" size "WAVE", "ID3",
  // or an MPEG audio frame header of layer III.
  static bool DetectKind(const uint8_t* bytes, size_t size, EAudioFileKind& kind);
  // Null when the header is not one of the two kinds or the decoder refuses
  // the file (truncated, empty, corrupt, no channels or rate out of range);
  // then `error`, when given, says why.
  static std::unique_ptr<CAudioSoundFile> Open(std::unique_ptr<IAudioFileSource> source,
                                               std::string* error = nullptr);
  // The whole file from the start; mono mixes every channel down. False
  // (and empty output, and the reason in `error`) when decoding fails or
  // yields nothing.
  static bool DecodeAll(std::unique_ptr<IAudioFileSource> source, bool mono, SAudioPcm& out,
                        EAudioFileKind* kind = nullptr, uint32_t* fileChannels = nullptr,
                        std::string* error = nullptr);

  EAudioFileKind GetKind() const { return m_kind; }
  uint32_t GetRate() const { return m_rate; }
  uint32_t GetChannels() const { return m_channels; }
  uint64_t GetFrames() const { return m_frames; }
  // Reads up to `frames` frames of interleaved samples; fewer at the end.
  uint64_t Read(int16_t* out, uint64_t frames);
  // Exact to the frame; false when out of range or the decoder fails.
  bool Seek(uint64_t frame);

 private:
  struct SImpl;
  CAudioSoundFile() = default;
  std::unique_ptr<IAudioFileSource> m_source;
  void* m_file = nullptr;  // SNDFILE
  EAudioFileKind m_kind = EAudioFileKind::Wav;
  uint32_t m_rate = 0;
  uint32_t m_channels = 0;
  uint64_t m_frames = 0;
};

// A sine tone, the same on every channel (test sounds and the development
// game folder's placeholders); amplitude a fraction of full scale.
SAudioPcm AudioSineTone(double hz, uint32_t ms, uint32_t rate, uint32_t channels, double amplitude);

// Writes 16-bit PCM as a WAV file or (through the LAME encoder) an MP3 file
// at the best quality. False when the file cannot be written.
bool WriteSoundFile(const std::string& path, const SAudioPcm& pcm, EAudioFileKind kind);

}  // namespace plat
