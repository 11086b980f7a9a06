// A party's role-playing record as players, savegames and avatar files store
// it, in any version. Bad data must end in an exception, never a crash or a
// huge allocation; what is read must store, checksum and dump, and read back
// to the same bytes and checksum.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "FuzzQuietLogger.h"
#include "base/BaseChecksum32.h"
#include "base/BaseMemoryStream.h"
#include "rpg/RPGData.h"

namespace {

class CDiscardTextOutput : public CBaseStreamTextOutput {
 public:
  void Write(const std::string& text) override { size += text.size(); }
  void WriteWide(const std::u16string& text) override { size += text.size(); }
  size_t size = 0;
};

std::string Save(const CRPGData& record) {
  CBaseMemoryStreamOutput out;
  record.Save(out);
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

uint32_t Crc(const CRPGData& record) {
  CBaseChecksum32 crc;
  record.WriteCrc(crc);
  return crc.GetValue();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLogger("RPGDataFuzz");
  CBaseMemoryStreamInput in(data, static_cast<uint32_t>(size), false);
  std::string stored;
  uint32_t crc = 0;
  try {
    const CRPGData record(in);
    stored = Save(record);
    crc = Crc(record);
    CDiscardTextOutput dump;
    record.Dump(dump);
  } catch (const std::exception&) {
    return 0;
  }
  CBaseMemoryStreamInput again(stored.data(), static_cast<uint32_t>(stored.size()), false);
  const CRPGData copy(again);
  if (!again.IsEof() || Save(copy) != stored || Crc(copy) != crc) __builtin_trap();
  return 0;
}
