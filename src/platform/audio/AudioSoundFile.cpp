/*
 * Reads and writes sound files through libsndfile, with every byte of input pulled from an
 * IAudioFileSource by way of a table of C callbacks. Open sniffs the first bytes, rewinds, hands
 * the source to the decoder and checks what the decoder found before a file object is returned.
 * DecodeAll runs on top of Open and Read and gathers a whole file into one SAudioPcm, while Read
 * and Seek serve callers that take it piece by piece from a shared decoder position. The tone
 * generator and the writer stand apart and meet the rest only in SAudioPcm.
 */
#include "platform/audio/AudioSoundFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstring>
#include <string>

namespace plat {

// The end itself is a valid position, and a refused seek leaves the old one in place. With 100
// bytes, offset -10 from the end gives 90, and offset 1 from the end gives -1.
int64_t CAudioMemorySource::Seek(int64_t offset, int whence) {
  const int64_t base = whence == 0 ? 0 : whence == 1 ? m_position : static_cast<int64_t>(m_bytes.size());
  const int64_t target = base + offset;
  if (target < 0 || target > static_cast<int64_t>(m_bytes.size())) return -1;
  m_position = target;
  return m_position;
}

int64_t CAudioMemorySource::Read(void* buffer, int64_t bytes) {
  // At position 95 of 100, a request for 12 bytes copies 5; a negative request copies none.
  const int64_t count = std::clamp<int64_t>(static_cast<int64_t>(m_bytes.size()) - m_position, 0, std::max<int64_t>(bytes, 0));
  if (count > 0) std::memcpy(buffer, m_bytes.data() + m_position, static_cast<size_t>(count));
  m_position += count;
  return count;
}

namespace {

constexpr uint32_t kMinRate = 1000;
constexpr uint32_t kMaxRate = 192000;
constexpr uint32_t kMaxChannels = 8;

sf_count_t SourceLength(void* user) { return static_cast<IAudioFileSource*>(user)->GetSize(); }
sf_count_t SourceSeek(sf_count_t offset, int whence, void* user) {
  return static_cast<IAudioFileSource*>(user)->Seek(offset, whence == SEEK_SET ? 0 : whence == SEEK_CUR ? 1 : 2);
}
sf_count_t SourceRead(void* buffer, sf_count_t bytes, void* user) {
  // A source's negative result becomes 0, which the decoder takes as the end of the data.
  return std::max<int64_t>(static_cast<IAudioFileSource*>(user)->Read(buffer, bytes), 0);
}
sf_count_t SourceWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t SourceTell(void* user) { return static_cast<IAudioFileSource*>(user)->Tell(); }

SF_VIRTUAL_IO g_sourceIo = {SourceLength, SourceSeek, SourceRead, SourceWrite, SourceTell};

}  // namespace

// Leaves kind untouched when it returns false. Each size test comes first, so short input is never
// read past its end. The bytes FF FB 90 pass the last test: layer bits 1, bit rate index 9, sample
// rate index 0.
bool CAudioSoundFile::DetectKind(const uint8_t* b, size_t size, EAudioFileKind& kind) {
  if (size >= 12 && std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "WAVE", 4) == 0) {
    kind = EAudioFileKind::Wav;
    return true;
  }
  if (size >= 10 && std::memcmp(b, "ID3", 3) == 0) {
    kind = EAudioFileKind::Mp3;
    return true;
  }
  // Frame sync (11 bits), a known MPEG version, layer III, a bit rate that is
  // neither free nor invalid and a known sample rate.
  if (size >= 4 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && ((b[1] >> 3) & 3) != 1 && ((b[1] >> 1) & 3) == 1 &&
      (b[2] >> 4) != 0 && (b[2] >> 4) != 15 && ((b[2] >> 2) & 3) != 3) {
    kind = EAudioFileKind::Mp3;
    return true;
  }
  return false;
}

CAudioSoundFile::~CAudioSoundFile() {
  // Runs before the members are destroyed, so m_source still exists while the decoder closes.
  if (m_file) sf_close(static_cast<SNDFILE*>(m_file));
}

std::unique_ptr<CAudioSoundFile> CAudioSoundFile::Open(std::unique_ptr<IAudioFileSource> source, std::string* error) {
  const auto refuse = [error](const std::string& why) {
    if (error) *error = why;
    return nullptr;
  };
  if (!source) return refuse("it cannot be opened");
  uint8_t header[12] = {};
  if (source->Seek(0, 0) != 0) return refuse("it cannot be read");
  const int64_t got = source->Read(header, sizeof(header));
  EAudioFileKind kind;
  if (got <= 0) return refuse("it is empty");
  if (!DetectKind(header, static_cast<size_t>(got), kind)) return refuse("it is neither WAV nor MP3");
  // The sniffing moved the position, and the decoder must start at the first byte.
  if (source->Seek(0, 0) != 0) return refuse("it cannot be read");
  std::unique_ptr<CAudioSoundFile> file(new CAudioSoundFile());
  // The file owns the source before the decoder opens, because the decoder keeps the raw pointer
  // for later reads and seeks.
  file->m_source = std::move(source);
  file->m_kind = kind;
  SF_INFO info{};
  SNDFILE* handle = sf_open_virtual(&g_sourceIo, SFM_READ, &info, file->m_source.get());
  if (!handle) return refuse(std::string("the decoder refuses it (") + sf_strerror(nullptr) + ")");
  // Stored before the checks below, so that a refusal closes the handle through the destructor.
  file->m_file = handle;
  const int major = info.format & SF_FORMAT_TYPEMASK;
  const bool formatMatches = kind == EAudioFileKind::Wav ? major == SF_FORMAT_WAV : major == SF_FORMAT_MPEG;
  if (!formatMatches) return refuse("its header names another format than its contents");
  if (info.channels < 1 || static_cast<uint32_t>(info.channels) > kMaxChannels ||
      info.samplerate < static_cast<int>(kMinRate) || info.samplerate > static_cast<int>(kMaxRate) || info.frames <= 0 ||
      static_cast<uint64_t>(info.frames) > kMaxFrames) {
    return refuse(std::to_string(info.channels) + " channels at " + std::to_string(info.samplerate) + " Hz, " +
                  std::to_string(info.frames) + " frames are out of range");
  }
  file->m_rate = static_cast<uint32_t>(info.samplerate);
  file->m_channels = static_cast<uint32_t>(info.channels);
  file->m_frames = static_cast<uint64_t>(info.frames);
  return file;
}

// Counts are in frames, so out needs room for frames times channels samples. A decoder error reads
// as 0, the same as the end.
uint64_t CAudioSoundFile::Read(int16_t* out, uint64_t frames) {
  const sf_count_t got = sf_readf_short(static_cast<SNDFILE*>(m_file), out, static_cast<sf_count_t>(frames));
  return got > 0 ? static_cast<uint64_t>(got) : 0;
}

bool CAudioSoundFile::Seek(uint64_t frame) {
  // A frame equal to the length is let through: it is the end position.
  if (frame > m_frames) return false;
  return sf_seek(static_cast<SNDFILE*>(m_file), static_cast<sf_count_t>(frame), SEEK_SET) == static_cast<sf_count_t>(frame);
}

bool CAudioSoundFile::DecodeAll(std::unique_ptr<IAudioFileSource> source, bool mono, SAudioPcm& out,
                                EAudioFileKind* kind, uint32_t* fileChannels, std::string* error) {
  // Cleared first, so every failure leaves the output empty.
  out = SAudioPcm{};
  std::unique_ptr<CAudioSoundFile> file = Open(std::move(source), error);
  if (!file) return false;
  const uint32_t channels = file->m_channels;
  // The header's frame count is a claim: read in blocks and keep what comes.
  constexpr uint64_t kBlock = 4096;
  std::vector<int16_t> block(kBlock * channels);
  std::vector<int16_t> samples;
  // Reserves at most 4194304 frames up front, whatever the header claims; a longer file grows the
  // vector as it decodes.
  samples.reserve(static_cast<size_t>(std::min<uint64_t>(file->m_frames, 1u << 22)) * (mono ? 1 : channels));
  while (true) {
    const uint64_t got = file->Read(block.data(), kBlock);
    if (got == 0) break;
    if (mono && channels > 1) {
      for (uint64_t f = 0; f < got; ++f) {
        int32_t sum = 0;
        for (uint32_t c = 0; c < channels; ++c) sum += block[f * channels + c];
        // Eight channels of 16-bit samples cannot overflow the 32-bit sum. The division is signed
        // and rounds toward zero: -3 over two channels gives -1.
        samples.push_back(static_cast<int16_t>(sum / static_cast<int32_t>(channels)));
      }
    } else {
      samples.insert(samples.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got * channels));
    }
    // Tested once per block, so the result can exceed kMaxFrames by less than one block.
    if (samples.size() / (mono ? 1 : channels) >= kMaxFrames) break;
  }
  if (samples.empty()) {
    if (error) *error = "it holds no sound";
    return false;
  }
  out.samples = std::move(samples);
  out.rate = file->m_rate;
  out.channels = mono ? 1 : channels;
  if (kind) *kind = file->m_kind;
  if (fileChannels) *fileChannels = channels;
  return true;
}

SAudioPcm AudioSineTone(double hz, uint32_t ms, uint32_t rate, uint32_t channels, double amplitude) {
  SAudioPcm pcm;
  pcm.rate = rate;
  pcm.channels = channels;
  // The product is taken in 64 bits and part frames are dropped: 250 ms at 22050 Hz gives 5512
  // frames.
  const uint64_t frames = uint64_t(rate) * ms / 1000;
  pcm.samples.resize(frames * channels);
  for (uint64_t f = 0; f < frames; ++f) {
    const double value = amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(f) / rate);
    const auto sample = static_cast<int16_t>(std::lround(value * 32767.0));
    for (uint32_t c = 0; c < channels; ++c) pcm.samples[f * channels + c] = sample;
  }
  return pcm;
}

bool WriteSoundFile(const std::string& path, const SAudioPcm& pcm, EAudioFileKind kind) {
  if (pcm.channels == 0 || pcm.rate == 0 || pcm.samples.size() % pcm.channels != 0) return false;
  SF_INFO info{};
  info.samplerate = static_cast<int>(pcm.rate);
  info.channels = static_cast<int>(pcm.channels);
  info.format = kind == EAudioFileKind::Wav ? (SF_FORMAT_WAV | SF_FORMAT_PCM_16) : (SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  if (kind == EAudioFileKind::Mp3) {
    double level = 0.0;  // the least compression: tests measure the levels of what comes back
    sf_command(file, SFC_SET_COMPRESSION_LEVEL, &level, sizeof(level));
  }
  const sf_count_t frames = static_cast<sf_count_t>(pcm.GetFrames());
  const bool written = sf_writef_short(file, pcm.samples.data(), frames) == frames;
  // The close comes first in the expression, so the file is closed even after a short write, and a
  // failed close also counts as failure.
  return sf_close(file) == 0 && written;
}

}  // namespace plat
