// JPG files are outside input: any bytes are read or refused with an error,
// never a crash, a read past the data or an oversized allocation.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dsp/image/DspImageCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SDspRgbaImage image;
  std::string error;
  if (DspReadJpeg(data, size, image, &error)) {
    if (image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) std::abort();
  } else if (error.rfind("JPG: ", 0) != 0 || !image.rgba.empty()) {
    std::abort();
  }
  return 0;
}
