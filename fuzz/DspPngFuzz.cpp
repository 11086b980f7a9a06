// PNG files are outside input (textures, screenshots a player drops in): any
// bytes are read or refused with an error, never a crash or an oversized
// allocation, and an image read is exactly as large as it says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dsp/image/DspImageCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SDspRgbaImage image;
  std::string error;
  if (DspReadPng(data, size, image, &error)) {
    if (image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) std::abort();
  } else if (error.rfind("PNG: ", 0) != 0 || !image.rgba.empty()) {
    std::abort();
  }
  return 0;
}
