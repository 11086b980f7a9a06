// Collision box trees from outside data: refused or loaded, never a crash or a
// walk without end; a loaded tree answers segment picks safely.
#include <cstddef>
#include <cstdint>

#include "base/BaseMemoryStream.h"
#include "geo/GeoMesh.h"
#include "geo/GeoOBBTree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CBaseMemoryStreamInput in(data, static_cast<uint32_t>(size), false);
  try {
    const CGeoOBBTree tree(in);
    CGeoMesh mesh;
    for (int i = 0; i < 40; ++i) mesh.GetVertices().Add({float(i % 7), float(i % 5), float(i % 3), 1.0f});
    SGeoOBBTreeHit r;
    tree.IntersectSegment(r, {-10, -10, -10}, {20, 21, 22}, CGeoOBBTree::kTestTriangles, &mesh);
    tree.IntersectSegment(r, {0, 0, 0}, {1, 0, 0}, 0, nullptr);
  } catch (const CBaseStreamException&) {
  }
  return 0;
}
