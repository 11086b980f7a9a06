// DDS files: the header reader derives sizes without faulting on any header,
// and the image reader refuses or loads whole (levels then filter and drop).
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/BaseMemoryStream.h"
#include "dsp/DspDdsInfo.h"
#include "dsp/DspImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CBaseMemoryStreamInput in(data, static_cast<uint32_t>(size), false);
  SDspDdsInfo info;
  info.Read(in);
  volatile uint64_t sink = info.totalSize + info.levelOffset[SDspDdsInfo::kMaxLevels - 1];
  (void)sink;
  SDspImageData image;
  std::string error;
  if (DspCreateDdsCodec()->Load(data, size, image, error) && image.levels == 1) {
    DspBuildMipChain(image, false);
    DspDropTopLevels(image, 2);
  }
  return 0;
}
