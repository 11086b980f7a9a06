// The hardware database "base/data/hwdb.xml" comes with the game data: any
// file must parse into a database (or be refused by the XML reader) and rate
// an adapter without crashing, whatever its versions and patterns say.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzScratch.h"
#include "base/BaseStream.h"
#include "base/HwDatabase.h"
#include "base/XmlDomDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const CFuzzScratch scratch("HwDatabaseFuzz");
  const std::string path = (scratch.Path() / "hwdb.xml").string();
  FuzzWriteFile(path, data, size);
  try {
    CXmlDomDocument doc;
    doc.Load(path);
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
