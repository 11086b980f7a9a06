// The message log's savegame chunk (9011) and outcry records, read from
// arbitrary bytes (first byte: even the log, odd one outcry record): bad
// bytes must end in the stream's exception, with the log left empty, never a
// crash; what was taken is written again and must read back the same.
// Seeds: written by the log and the record themselves (an empty log, three
// entries of kinds 0, 2 and 3 as the tests' byte golden, a record with every
// field).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "FuzzQuietLogger.h"
#include "FuzzSeeds.h"
#include "base/BaseMemoryStream.h"
#include "gui/GUIMessageLog.h"
#include "gui/GUIOutcryEntry.h"

namespace {

std::string Bytes(const CBaseMemoryStreamOutput& out) {
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

std::string MessageLogSeed(const CGUIMessageLog& log) {
  CBaseMemoryStreamOutput out;
  log.SaveChunk(out);
  return std::string(1, char(0)) + Bytes(out);
}

void OutcryRecord(CBaseMemoryStreamInput& in) {
  SOutcryEntry entry;
  try {
    entry.Load(in);
  } catch (const std::exception&) {
    return;
  }
  CBaseMemoryStreamOutput again;
  entry.Save(again);
  CBaseMemoryStreamInput back(again.GetData(), again.GetSize(), false);
  if (SOutcryEntry(back) != entry) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  CGUIMessageLog empty, three;
  three.AddMessage(0, u"<b>Hi</b>");
  three.AddMessage(2, u"A");
  three.AddMessage(3, u"\u00e9T");
  const SOutcryEntry full(8, 0x42, 3, "spk", u"Sp", 1, "tt", "x", 0x112233, 5, u"Q", u"R", u"U", 7, 9, u"I", 3, u"S",
                          "m");
  CBaseMemoryStreamOutput record;
  full.Save(record);
  FuzzWriteSeeds(*argc, *argv,
                 {{"empty", MessageLogSeed(empty)},
                  {"three", MessageLogSeed(three)},
                  {"outcry", std::string(1, char(1)) + Bytes(record)}});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  FuzzQuietLogger("GuiMessageLogFuzz");
  CBaseMemoryStreamInput in(data + 1, static_cast<uint32_t>(size - 1), false);
  if (data[0] & 1) {
    OutcryRecord(in);
    return 0;
  }
  CGUIMessageLog log;
  log.AddMessage(0, u"before");
  try {
    log.LoadChunk(in);
  } catch (const std::exception&) {
    if (!log.GetEntries().empty()) std::abort();  // half-loaded
    return 0;
  }
  CBaseMemoryStreamOutput again;
  log.SaveChunk(again);
  CGUIMessageLog reread;
  CBaseMemoryStreamInput back(again.GetData(), again.GetSize(), false);
  reread.LoadChunk(back);
  if (reread.GetEntries() != log.GetEntries()) std::abort();
  return 0;
}
