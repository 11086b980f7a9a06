// Stored strings and counts from outside data: never a crash, never a huge allocation.
#include <cstddef>
#include <cstdint>

#include "FuzzSeeds.h"
#include "base/BaseMemoryStream.h"

// Feeds arbitrary bytes to the string, wide string and count readers, over and over until the
// stream ends or throws; the start-up seeds hold the same three fields in that order.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  FuzzSeedList seeds;
  auto add = [&seeds](const std::string& name, const std::string& text, const std::u16string& wide, uint32_t count) {
    CBaseMemoryStreamOutput out;
    StreamWriteString(out, text);
    StreamWriteWString(out, wide);
    StreamWrite<uint32_t>(out, count);
    // The explicit size keeps zero bytes, such as the four of a count of 0, that would otherwise
    // end the seed early.
    seeds.emplace_back(name, std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize()));
  };
  add("names", "pl_Human", u"Gr\u00FC\u00DFe", 0);
  add("empty", "", u"", 3);
  add("long", std::string(300, 'x'), std::u16string(200, u'y'), 1);
  FuzzWriteSeeds(*argc, *argv, seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CBaseMemoryStreamInput in(data, static_cast<uint32_t>(size), false);
  // Only stream errors count as a refusal; anything else thrown, such as std::bad_alloc, escapes
  // and fails the run.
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
