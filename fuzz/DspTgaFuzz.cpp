// TGA files of every depth, packing and origin: refused or loaded whole.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dsp/DspImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SDspImageData image;
  std::string error;
  const auto codec = DspCreateTgaCodec();
  if (codec->Recognises(data, size) && codec->Load(data, size, image, error)) {
    std::vector<uint8_t> saved;
    codec->Save(image, 2, saved);
  }
  return 0;
}
