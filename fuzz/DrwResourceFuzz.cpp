// Display-resource files from outside data: the container's table is refused
// or every walk over it ends, and the entries' shapes read as the mesh cache
// reads them; the whole resource loads in both forms (from the chunk form's
// marker on, or from a container written to a scratch file) with its damage
// reported and never a crash.
#include <cstddef>
#include <cstdint>

#include <string>

#include "FuzzGoOn.h"
#include "FuzzQuietLogger.h"
#include "FuzzScratch.h"
#include "base/BaseMemoryStream.h"
#include "dsp/DrwResource.h"
#include "geo/GeoMesh.h"
#include "geo/GeoOBBTree.h"
#include "geo/GeoResourceFile.h"

namespace {

void LoadResource(const uint8_t* data, size_t size) {
  // Damage is reported as a failed assertion: go on past it. The report's
  // box offers Retry and Cancel only (Cancel ends the process), so a box of
  // the target's own answers Ignore.
  FuzzGoOnAfterAssertions();
  if (size >= 4 && data[0] == 's' && data[1] == 'r' && data[2] == 'r' && data[3] == 'd') {
    CBaseMemoryStreamInput chunks(data, static_cast<uint32_t>(size), false);
    chunks.Seek(4);
    for (uint32_t level : {1u, 2u}) CDrwResource resource(chunks, level);
    return;
  }
  static const CFuzzScratch scratch("DrwResourceFuzz");
  static const std::string path = (scratch.Path() / "resource.drs").string();
  FuzzWriteFile(path, data, size);
  try {
    for (uint32_t level : {1u, 2u}) CDrwResource resource(path, level);
  } catch (const std::exception&) {
    // A container of another version reaches the caller, as it should.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Damage is reported, and the reports logged: kept out of the logger's
  // history, whose growth would have libFuzzer check for leaks after most
  // inputs.
  FuzzQuietLogger("DrwResourceFuzz");
  LoadResource(data, size);
  CBaseMemoryStreamInput in(data, static_cast<uint32_t>(size), false);
  try {
    const CGeoResourceFile file(in);
    for (const char* path : {"CGeoMesh/collisionShape", "CGeoOBBTree/collisionShape", "CGeoMesh", "", "a//b"}) {
      for (uint32_t mode = 0; mode < 8; ++mode) {
        CGeoResourceIterator it(file, path, mode);
        // Every walk visits an entry at most once.
        for (uint32_t steps = 0; it.IsValid(); ++steps) {
          if (steps > file.GetEntryCount()) __builtin_trap();
          if (it.GetEntry().dataSize != 0) {
            try {
              auto s = it.OpenStream();
              if (mode == 4) CGeoMesh mesh(*s);
              if (mode == 5) CGeoOBBTree tree(*s);
            } catch (const CBaseStreamException&) {
            }
          }
          it.Next();
        }
      }
    }
  } catch (const CBaseStreamException&) {
  }
  return 0;
}
