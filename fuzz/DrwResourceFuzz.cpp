// Display-resource containers from outside data: the table is refused or every
// walk over it ends, and the entries' shapes read as the mesh cache reads them.
#include <cstddef>
#include <cstdint>

#include "base/BaseMemoryStream.h"
#include "trn/geo/DrwResourceFile.h"
#include "trn/geo/GeoMesh.h"
#include "trn/geo/GeoOBBTree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CBaseMemoryStreamInput in(data, static_cast<uint32_t>(size), false);
  try {
    const CDrwResourceFile file(in);
    for (const char* path : {"CGeoMesh/collisionShape", "CGeoOBBTree/collisionShape", "CGeoMesh", "", "a//b"}) {
      for (uint32_t mode = 0; mode < 8; ++mode) {
        CDrwResourceIterator it(file, path, mode);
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
