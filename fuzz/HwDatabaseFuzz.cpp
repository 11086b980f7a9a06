// The hardware database "base/data/hwdb.xml" comes with the game data: any
// file must parse into a database (or be refused by the XML reader) and rate
// an adapter without crashing, whatever its versions and patterns say.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "base/BaseStream.h"
#include "base/HwDatabase.h"
#include "base/XmlDomDocument.h"

namespace {

struct STempFile {
  std::string path = "/tmp/mb2fuzzhwdb." + std::to_string(::getpid()) + ".xml";
  ~STempFile() { ::unlink(path.c_str()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static STempFile file;
  std::ofstream(file.path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                    static_cast<std::streamsize>(size));
  try {
    CXmlDomDocument doc;
    doc.Load(file.path);
    CHwDatabase db;
    ParseHardwareDatabase(doc.GetRootElement(), db);
    SHwAdapterInfo adapter;
    adapter.description = "ATI Radeon 9600 Series";
    adapter.driverVersion = SBaseVersion::FromU64(0x0006000E000A1770ull);
    SHwRating rating;
    RateHardware(db, SBaseCpuInfo{}, adapter, rating);
  } catch (const CBaseStreamException&) {
  }
  return 0;
}
