#pragma once
// Play length of an MP3 file from its first frame header and "Xing" tag, for
// showing a spoken line as long as it plays. Decodes no audio.

#include <cstdint>
#include <string>

struct SMp3Info {
  uint32_t header = 0;       // first valid frame header, big-endian value
  int32_t frameCount = -1;   // from the tag, -1 when it has none
  bool tagPresent = false;
  std::string path;
  int32_t fileSize = 0;
  uint32_t headerOffset = 0;  // where the header was found

  // Header fields.
  uint32_t GetVersion() const { return (header >> 19) & 3; }  // 3 MPEG-1, 2 MPEG-2, 0 MPEG 2.5
  uint32_t GetLayer() const { return (header >> 17) & 3; }    // 3 Layer I, 2 Layer II, 1 Layer III
  bool IsMono() const { return ((header >> 6) & 3) == 3; }

  // Kilobits per second.
  uint32_t GetBitrateFromHeader() const;
  uint32_t GetSampleRate() const;
  // From the tag, else estimated from the file size.
  int32_t GetFrameCount() const;
  // Kilobits per second over the whole file.
  uint32_t GetAverageBitrate() const;
};

enum EMp3Result : int32_t {
  kMp3Ok = 0,
  kMp3FileMissing = 2,
  kMp3NoHeader = 4,  // none in the first 204,800 bytes
};

// Files too short for a header, or whose tag lies past their end, throw the
// file stream's read error (CFsException).
int32_t Mp3ReadInfo(const std::string& path, SMp3Info& info);
// Seconds.
float Mp3GetDuration(const SMp3Info& info);

// Whether a big-endian header value is a usable frame header.
bool Mp3IsValidHeader(uint32_t header);
