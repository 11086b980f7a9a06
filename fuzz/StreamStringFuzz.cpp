// Stored strings and counts from outside data: never a crash, never a huge allocation.
#include <cstddef>
#include <cstdint>

#include "base/BaseMemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CBaseMemoryStreamInput in(data, static_cast<uint32_t>(size), false);
  try {
    while (!in.IsEof()) {
      std::string s;
      std::u16string w;
      StreamReadString(in, s);
      StreamReadWString(in, w);
      StreamReadCount(in, 4);
    }
  } catch (const CBaseStreamException&) {
  }
  return 0;
}
