#pragma once
// PNG and JPG in and out of memory, as 8-bit RGBA rows from the top. Readers
// take outside data: the header's size is checked before anything is
// allocated, and a damaged file is refused with a named error, never half read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SDspRgbaImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;  // width x height x 4 bytes
};

// The largest image the readers accept: 16384 on a side and 2^26 pixels.
inline constexpr uint32_t kDspImageMaxExtent = 16384;
inline constexpr uint64_t kDspImageMaxPixels = uint64_t{1} << 26;

// False with the error ("PNG: ...", "JPG: ...") for a file that is not one,
// is damaged or truncated, or is too large; `out` is left empty then.
bool DspReadPng(const uint8_t* data, size_t size, SDspRgbaImage& out, std::string* error);
bool DspReadJpeg(const uint8_t* data, size_t size, SDspRgbaImage& out, std::string* error);
// True when the bytes start like a PNG or a JPG file.
bool DspIsPng(const uint8_t* data, size_t size);
bool DspIsJpeg(const uint8_t* data, size_t size);

// Writers: PNG keeps every byte; JPG drops alpha and loses by its quality (1-100).
bool DspWritePng(const SDspRgbaImage& image, std::vector<uint8_t>& out, std::string* error);
bool DspWriteJpeg(const SDspRgbaImage& image, int quality, std::vector<uint8_t>& out, std::string* error);

// Files: the same, through the file system's native paths.
bool DspWritePngFile(const std::string& path, const SDspRgbaImage& image, std::string* error);
