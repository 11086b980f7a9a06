#include "base/Mp3Info.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/FsFile.h"
#include "base/FsFileSystem.h"

namespace {
constexpr uint32_t kScanLimit = 204800;  // last offset tried

// [table][index], kbit/s: MPEG-1 Layer I, II, III; MPEG-2/2.5 Layer I; Layer II and III.
constexpr uint16_t kBitrates[5][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
};

uint32_t BigEndian(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Bytes per frame per (kbit/s / kHz): samples per frame / 8, in slots.
double FrameFactor(const SMp3Info& info) {
  if (info.GetLayer() == 3) return 48.0;  // 384 samples in 4-byte slots
  if (info.GetLayer() == 1 && info.GetVersion() != 3) return 72.0;  // 576 samples
  return 144.0;
}
}  // namespace

bool Mp3IsValidHeader(uint32_t h) {
  if ((h >> 21) != 0x7FF) return false;
  if (((h >> 19) & 3) == 1) return false;
  if (((h >> 17) & 3) == 0) return false;
  const uint32_t bitrate = (h >> 12) & 0xF;
  if (bitrate == 0 || bitrate == 15) return false;
  if (((h >> 10) & 3) == 3) return false;
  return (h & 3) != 2;
}

uint32_t SMp3Info::GetBitrateFromHeader() const {
  const uint32_t index = (header >> 12) & 0xF;
  const uint32_t layer = GetLayer();
  if (layer == 0) return 0;
  size_t table;
  if (GetVersion() == 3) {
    table = 3 - layer;  // Layer I 0, II 1, III 2
  } else {
    table = layer == 3 ? 3 : 4;
  }
  return kBitrates[table][index];
}

uint32_t SMp3Info::GetSampleRate() const {
  static constexpr uint32_t kRates[4][3] = {
      {11025, 12000, 8000},   // MPEG 2.5
      {0, 0, 0},              // reserved version
      {22050, 24000, 16000},  // MPEG-2
      {44100, 48000, 32000},  // MPEG-1
  };
  const uint32_t index = (header >> 10) & 3;
  return index < 3 ? kRates[GetVersion()][index] : 0;
}

int32_t SMp3Info::GetFrameCount() const {
  // A tag that counts no frames says nothing: estimate as without one.
  if (tagPresent && frameCount > 0) return frameCount;
  const uint32_t rate = GetSampleRate();
  const uint32_t bitrate = GetBitrateFromHeader();
  if (rate == 0 || bitrate == 0) return 0;
  const double frameBytes = double(bitrate) * 1000.0 / double(rate) * FrameFactor(*this);
  return static_cast<int32_t>(double(fileSize) / frameBytes);
}

uint32_t SMp3Info::GetAverageBitrate() const {
  if (!tagPresent || frameCount <= 0) return GetBitrateFromHeader();
  const double average =
      double(fileSize) / double(frameCount) * double(GetSampleRate()) / (FrameFactor(*this) * 1000.0);
  const uint32_t result = static_cast<uint32_t>(average);
  return result ? result : GetBitrateFromHeader();
}

float Mp3GetDuration(const SMp3Info& info) {
  const uint32_t bitrate = info.GetAverageBitrate();
  if (bitrate == 0) return 0.0f;
  const int64_t kilobits = int64_t(info.fileSize) * 8 / 1000;
  return static_cast<float>(kilobits) / static_cast<float>(bitrate);
}

int32_t Mp3ReadInfo(const std::string& path, SMp3Info& info) {
  info = SMp3Info{};
  if (!CFsFileSystem::Instance()->FileExists(path)) return kMp3FileMissing;
  CFsFileInput in(path);
  const uint32_t size = in.GetSize();
  info.path = path;
  info.fileSize = static_cast<int32_t>(std::min<uint32_t>(size, INT32_MAX));
  if (size == 0) return kMp3NoHeader;

  // Every candidate offset needs four bytes: read them all at once.
  std::vector<uint8_t> head(std::min<uint32_t>(size, kScanLimit + 4));
  if (head.size() < 4) head.resize(4);  // too short: the read fails as it should
  in.Read(head.data(), static_cast<uint32_t>(head.size()));
  for (uint32_t offset = 0; offset + 4 <= head.size() && offset <= kScanLimit; ++offset) {
    const uint32_t header = BigEndian(&head[offset]);
    if (!Mp3IsValidHeader(header)) continue;
    info.header = header;
    info.headerOffset = offset;
    // The tag follows the side information, whose size depends on the kind.
    uint32_t skip;
    if (info.GetVersion() == 3) {
      skip = info.IsMono() ? 21 : 36;
    } else {
      skip = info.IsMono() ? 13 : 21;
    }
    uint8_t tag[12];
    in.Seek(offset + skip);
    in.Read(tag, sizeof tag);
    if (std::memcmp(tag, "Xing", 4) == 0) {
      info.tagPresent = true;
      info.frameCount = (BigEndian(tag + 4) & 1) ? static_cast<int32_t>(BigEndian(tag + 8)) : -1;
    }
    return kMp3Ok;
  }
  return kMp3NoHeader;
}
