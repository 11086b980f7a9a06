// "projectileStartPositions.xml" (read with a folder's game data) from
// outside input. The seeds are the table's shapes: keys in full, coordinates
// left out (they carry over), a race past 8 bits, a second table element.
#include <cstddef>
#include <cstdint>

#include "FuzzQuietLogger.h"
#include "FuzzSeeds.h"
#include "ResXmlFuzzKit.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  FuzzWriteSeeds(*argc, *argv,
                 {{"table",
                   "<projectileStartPositionsTable>\n"
                   "  <position race=\"1\" isFemale=\"0\" type=\"2\" x=\"0.5\" y=\"1.5\" z=\"2.5\"/>\n"
                   "  <position race=\"1\" isFemale=\"1\" type=\"2\" y=\"9\"/>\n"
                   "  <!-- a comment between positions -->\n"
                   "  <position race=\"258\" isFemale=\"0\" type=\"3\" x=\"1\" y=\"1\" z=\"1\"/>\n"
                   "  <position race=\"3\" type=\"1\" x=\"4\"/>\n"
                   "</projectileStartPositionsTable>"},
                  {"nested",
                   "<root><projectileStartPositionsTable><position race=\"2\" isFemale=\"0\" type=\"1\" x=\"-1e3\" "
                   "y=\"nan\" z=\"1e40\"/></projectileStartPositionsTable></root>"}});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLogger("ResProjectileStartXmlFuzz");
  ResXmlFuzzLoad("ResProjectileStartXmlFuzz", "base/data/projectileStartPositions.xml", data, size,
                 [](const CResMain& db) {
                   volatile float y = db.ProjectileStartPositionGet(1, 1, 2).y + db.ProjectileStartPositionGet(2, 0, 3).x;
                   (void)y;
                 });
  return 0;
}
