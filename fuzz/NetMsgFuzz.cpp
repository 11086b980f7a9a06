// The receive path of a message: zlib, then the message read against the
// bytes it decompressed to. Never a crash, never more than the limits allow.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "base/BaseMemoryStream.h"
#include "net/NetMsg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  try {
    const CNetMsg msg = NetMsgDecompress(data, uint32_t(size));
    if (msg.GetSize() > CNetMsg::kMaxPayload) __builtin_trap();
  } catch (const std::runtime_error&) {
  }
  // The same bytes as an uncompressed message.
  CBaseMemoryStreamInput in(data, uint32_t(size), false);
  try {
    const CNetMsg msg(in);
    if (msg.GetSize() > CNetMsg::kMaxPayload) __builtin_trap();
  } catch (const std::runtime_error&) {
  }
  return 0;
}
