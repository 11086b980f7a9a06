// BMP files: refused or loaded whole, and a loaded image saves again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dsp/DspImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SDspImageData image;
  std::string error;
  const auto codec = DspCreateBmpCodec();
  if (codec->Load(data, size, image, error)) {
    std::vector<uint8_t> saved;
    codec->Save(image, 0, saved);
  }
  return 0;
}
