#pragma once
// Bounding-volume hierarchy of oriented boxes over the triangles of a
// collision mesh, read from the box-tree blobs of display resources. Segment
// picks walk it without recursion: each node knows the node that follows its
// subtree (its escape link), so a missed box skips the whole subtree.

#include <cstdint>
#include <vector>

#include "base/BaseArray.h"
#include "base/GeoOBB.h"
#include "base/GeoVector3.h"

class CBaseStreamInput;
class CGeoMesh;
class CGeoTransform;

// 64 bytes in files and in memory.
struct SGeoOBBNode {
  CGeoVector3 axis[3];  // unit axis times the half extent
  CGeoVector3 center;
  uint16_t firstChild = 0;   // 0 = none (node 0 is the root, never a child)
  uint16_t secondChild = 0;
  uint16_t escape = 0;       // next node after this subtree; 0 ends the walk
  uint16_t depth = 0;
  uint32_t firstTriangle = 0;
  uint32_t triangleCount = 0;

  CGeoOBB GetBox() const { return {{axis[0], axis[1], axis[2]}, center}; }
};

// Three vertex indices into the companion mesh.
struct SGeoOBBTriangle {
  uint16_t v[3] = {0, 0, 0};
};
static_assert(sizeof(SGeoOBBTriangle) == 6);

// What a segment pick found, and how much work it took.
struct SGeoOBBTreeHit {
  uint32_t hit = 0;
  uint32_t node = 0;         // node of the best hit
  uint32_t nodesVisited = 0;
  uint32_t trianglesTested = 0;
  float numerator = 1.0f;    // best fraction along the segment
  float denominator = 0.0f;
};

class CGeoOBBTree {
 public:
  static constexpr uint32_t kMagic = 0x6E00B75E;
  // Flags of IntersectSegment.
  static constexpr uint32_t kTestTriangles = 1;
  static constexpr uint32_t kTwoSided = 2;

  CGeoOBBTree() = default;
  // Reads a box-tree blob of version 1, 2 or 3. Throws CBaseStreamException:
  // code 2 "Invalid obb tree file" for a wrong magic or a tree whose links,
  // triangle ranges or counts are broken, code 3 for an unknown version, and
  // the stream's own error for a short blob. Nothing survives a failed read.
  explicit CGeoOBBTree(CBaseStreamInput& in);

  const CBaseArray<SGeoOBBNode>& GetNodes() const { return m_nodes; }
  const CBaseArray<SGeoOBBTriangle>& GetTriangles() const { return m_triangles; }

  // The first hit of the segment origin + s delta (s in [0, 1]). With
  // kTestTriangles and a mesh, leaves test their triangles (one-sided unless
  // kTwoSided); otherwise the entry into the nearest leaf box counts.
  uint32_t IntersectSegment(SGeoOBBTreeHit& result, const CGeoVector3& origin, const CGeoVector3& delta,
                            uint32_t flags, const CGeoMesh* mesh) const;

 private:
  void ReadHeapNodes(CBaseStreamInput& in);
  std::vector<bool> RebuildEscapes();
  void ValidateTriangleRanges(const std::vector<bool>& reached) const;

  CBaseArray<SGeoOBBNode> m_nodes;
  CBaseArray<SGeoOBBTriangle> m_triangles;
};

// A segment pick against a tree, optionally placed in the world by a
// transform (rotation with uniform scale), kept as a hit flag and fraction.
struct CGeoSegmentHit {
  uint32_t hit = 0;
  float numerator = 1.0f;
  float denominator = 0.0f;

  static CGeoSegmentHit FromTree(const CGeoVector3& origin, const CGeoVector3& delta, const CGeoOBBTree& tree,
                                 const CGeoTransform* treeToWorld);
};
