// A channel topic from the chat server: decoded into key/value texts and a
// channel record; what decodes encodes back to the same texts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzQuietLogger.h"
#include "mtm/MtMDefines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLogger("MtMLobbyDataFuzz");
  const std::string_view topic(reinterpret_cast<const char*>(data), size);
  MtMLobbyData pairs;
  std::string error;
  if (!MtMDecodeTopic(topic, pairs, error)) return 0;
  // Escapes may grow the topic past its limit; within it, it reads back.
  const std::string written = MtMEncodeTopic(pairs);
  MtMLobbyData again;
  if (written.size() <= kMtMMaxTopicBytes && (!MtMDecodeTopic(written, again, error) || again != pairs)) std::abort();
  SMtMChannel channel;
  if (channel.Decode(pairs)) {
    MtMLobbyData record;
    channel.Encode(record);
    SMtMChannel back;
    if (!back.Decode(record)) std::abort();
  }
  return 0;
}
