// A received chat line (messages 710 and 711): the record reads whole or is
// refused, never allocates past the payload, and what it shows is what was
// sent less exactly the characters a peer's text may not carry (controls and
// direction marks). What reads writes a line that reads again to itself, and
// a line that lost nothing writes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzSeeds.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "base/StringConversion.h"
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
                  {"empty", bytes(SChatMessage(u"", 1))},
                  {"marks", bytes(SChatMessage(u"a\u202Eb\tc\u2066", 1))}});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > CNetMsg::kMaxPayload) return 0;
  for (const uint32_t maxLength : {255u, 0xFFFFFFFFu}) {
    SChatMessage line;
    if (line.Read(data, static_cast<uint32_t>(size), maxLength)) continue;
    // Read whole: a count, that many code units, the flag.
    const uint32_t count = stream_detail::Decode<uint32_t>(data);
    if (count > maxLength || size != 8 + size_t(count) * 2) __builtin_trap();
    std::u16string kept;
    for (uint32_t i = 0; i < count; ++i) {
      const auto unit = static_cast<char16_t>(stream_detail::Decode<uint16_t>(data + 4 + 2 * size_t(i)));
      if (!WideIsDisplayControl(unit)) kept += unit;
    }
    if (line.Text != kept || line.ToAll != stream_detail::Decode<uint32_t>(data + 4 + 2 * size_t(count))) {
      __builtin_trap();
    }
    CBaseMemoryStreamOutput out;
    line.Write(out);
    if (kept.size() == count && (out.GetSize() != size || std::memcmp(out.GetData(), data, size) != 0)) {
      __builtin_trap();
    }
    SChatMessage again;
    if (again.Read(out.GetData(), out.GetSize(), maxLength) || again.Text != line.Text || again.ToAll != line.ToAll) {
      __builtin_trap();
    }
  }
  return 0;
}
