// A received chat line (messages 710 and 711): the record reads whole or is
// refused, never allocates past the payload, and what reads writes back to
// the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzSeeds.h"
#include "base/BaseMemoryStream.h"
#include "net/NetChatMessage.h"
#include "net/NetMsg.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  const auto bytes = [](const SChatMessage& line) {
    CBaseMemoryStreamOutput out;
    line.Write(out);
    return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  };
  FuzzWriteSeeds(*argc, *argv,
                 {{"hi", bytes(SChatMessage(u"Hi", 1))},
                  {"team", bytes(SChatMessage(u"<b>&", 0))},
                  {"empty", bytes(SChatMessage(u"", 1))}});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > CNetMsg::kMaxPayload) return 0;
  for (const uint32_t maxLength : {255u, 0xFFFFFFFFu}) {
    SChatMessage line;
    if (line.Read(data, static_cast<uint32_t>(size), maxLength)) continue;
    if (line.Text.size() > maxLength) __builtin_trap();
    CBaseMemoryStreamOutput out;
    line.Write(out);
    if (out.GetSize() != size || std::memcmp(out.GetData(), data, size) != 0) __builtin_trap();
  }
  return 0;
}
