#include "geo/GeoOBBTree.h"

#include <utility>
#include <vector>

#include "base/BaseStream.h"
#include "base/GeoRay.h"
#include "base/GeoTransform.h"
#include "geo/GeoMesh.h"

namespace {

[[noreturn]] void ThrowInvalid() { throw CBaseStreamException(2, "Invalid obb tree file"); }

constexpr uint32_t kHeapNodes = 64;

CGeoVector3 ReadVector(CBaseStreamInput& in) {
  const float x = StreamRead<float>(in);
  const float y = StreamRead<float>(in);
  const float z = StreamRead<float>(in);
  return {x, y, z};
}

// One node record; `present` reports whether its link bytes were not all zero.
SGeoOBBNode ReadNode(CBaseStreamInput& in, bool& present) {
  SGeoOBBNode n;
  for (CGeoVector3& a : n.axis) a = ReadVector(in);
  n.center = ReadVector(in);
  n.firstChild = StreamRead<uint16_t>(in);
  n.secondChild = StreamRead<uint16_t>(in);
  n.escape = StreamRead<uint16_t>(in);
  n.depth = StreamRead<uint16_t>(in);
  n.firstTriangle = StreamRead<uint32_t>(in);
  n.triangleCount = StreamRead<uint32_t>(in);
  present = (n.firstChild | n.secondChild | n.escape | n.depth) != 0;
  return n;
}

}  // namespace

CGeoOBBTree::CGeoOBBTree(CBaseStreamInput& in) {
  if (StreamRead<uint32_t>(in) != kMagic) ThrowInvalid();
  const uint32_t version = StreamRead<uint32_t>(in);
  if (version == 1 || version == 2) {
    ReadHeapNodes(in);
    if (version == 2) {
      const uint32_t n = StreamReadCount(in, 16);
      m_triangles.Resize(n);
      for (SGeoOBBTriangle& t : m_triangles) {
        uint8_t skipped[8];
        in.Read(skipped, sizeof(skipped));
        for (uint16_t& v : t.v) v = StreamRead<uint16_t>(in);
        in.Read(skipped, 2);
      }
    }
  } else if (version == 3) {
    const uint32_t m = StreamReadCount(in, 64);
    m_nodes.Resize(m);
    bool present;
    for (SGeoOBBNode& node : m_nodes) node = ReadNode(in, present);
    const uint32_t n = StreamReadCount(in, 6);
    m_triangles.Resize(n);
    for (SGeoOBBTriangle& t : m_triangles) {
      for (uint16_t& v : t.v) v = StreamRead<uint16_t>(in);
    }
  }
  // Any other version reads nothing and leaves the tree empty: each tree is
  // an entry of its own, so nothing after it is misread, and an empty tree
  // keeps its model's collision mesh and box in the game (picks through the
  // tree just find nothing), where a refused one took both away.
  if (!m_nodes.IsEmpty()) {
    m_nodes[0].escape = 0;
    ValidateTriangleRanges(RebuildEscapes());
  }
}

// Versions 1 and 2 store a complete binary tree of 64 records in heap order
// (children 2i+1 and 2i+2); non-zero link bytes mark a present node.
void CGeoOBBTree::ReadHeapNodes(CBaseStreamInput& in) {
  StreamCheckRemaining(in, kHeapNodes * 64);
  m_nodes.Resize(kHeapNodes);
  bool present[kHeapNodes];
  for (uint32_t i = 0; i < kHeapNodes; ++i) m_nodes[i] = ReadNode(in, present[i]);
  for (uint32_t i = 0; i <= 30; ++i) {
    SGeoOBBNode& parent = m_nodes[i];
    uint16_t* links[2] = {&parent.firstChild, &parent.secondChild};
    for (uint32_t k = 0; k < 2; ++k) {
      const uint32_t c = 2 * i + 1 + k;
      *links[k] = present[c] ? static_cast<uint16_t>(c) : 0;
      if (present[c]) {
        m_nodes[c].escape = static_cast<uint16_t>(i);
        m_nodes[c].depth = static_cast<uint16_t>(parent.depth + 1);
      }
    }
  }
  for (uint32_t i = 31; i <= 62; ++i) m_nodes[i].firstChild = m_nodes[i].secondChild = 0;
}

// Each node escapes to its next sibling, or to its parent's escape. The walk
// also proves the links a tree: every child exists and has one parent.
// Returns which nodes the tree reaches.
std::vector<bool> CGeoOBBTree::RebuildEscapes() {
  const uint32_t count = m_nodes.GetCount();
  std::vector<bool> seen(count, false);
  seen[0] = true;
  std::vector<std::pair<uint32_t, uint16_t>> work{{0u, uint16_t(0)}};
  auto claim = [&](uint32_t child) {
    if (child >= count || seen[child]) ThrowInvalid();
    seen[child] = true;
  };
  while (!work.empty()) {
    const auto [a, b] = work.back();
    work.pop_back();
    const uint16_t f = m_nodes[a].firstChild;
    const uint16_t s = m_nodes[a].secondChild;
    if (f != 0) {
      claim(f);
      m_nodes[f].escape = s != 0 ? s : b;
      work.emplace_back(f, m_nodes[f].escape);
    }
    if (s != 0) {
      claim(s);
      m_nodes[s].escape = b;
      work.emplace_back(s, b);
    }
  }
  return seen;
}

// A reachable leaf's triangles must lie in the triangle array; without
// triangles the tree answers box picks only and the ranges are never read.
void CGeoOBBTree::ValidateTriangleRanges(const std::vector<bool>& reached) const {
  if (m_triangles.IsEmpty()) return;
  for (uint32_t i = 0; i < m_nodes.GetCount(); ++i) {
    const SGeoOBBNode& n = m_nodes[i];
    if (reached[i] && n.firstChild == 0 && uint64_t(n.firstTriangle) + n.triangleCount > m_triangles.GetCount()) {
      ThrowInvalid();
    }
  }
}

uint32_t CGeoOBBTree::IntersectSegment(SGeoOBBTreeHit& r, const CGeoVector3& origin, const CGeoVector3& delta,
                                       uint32_t flags, const CGeoMesh* mesh) const {
  const bool triangles = (flags & kTestTriangles) && mesh && !m_triangles.IsEmpty();
  const bool twoSided = (flags & kTwoSided) != 0;
  r = SGeoOBBTreeHit();
  if (m_nodes.IsEmpty()) return 0;
  const CGeoRay ray(origin, delta);
  const uint32_t vertexCount = triangles ? mesh->GetVertices().GetCount() : 0;
  uint32_t index = 0;
  do {
    const SGeoOBBNode& node = m_nodes[index];
    ++r.nodesVisited;
    const SGeoSegmentBoxHit box = node.GetBox().IntersectSegment(origin, delta);
    if (!box.hit || !(box.entry * r.denominator < r.numerator * box.denominator)) {
      index = node.escape;
      continue;
    }
    if (node.firstChild != 0) {
      index = node.firstChild;
      continue;
    }
    if (triangles) {
      r.trianglesTested += node.triangleCount;
      const SGeoOBBTriangle* tris = m_triangles.GetData() + node.firstTriangle;
      bool inMesh = true;
      for (uint32_t i = 0; i < node.triangleCount && inMesh; ++i) {
        inMesh = tris[i].v[0] < vertexCount && tris[i].v[1] < vertexCount && tris[i].v[2] < vertexCount;
      }
      // A tree stored beside another mesh than its own is not trusted.
      const SGeoHit h = inMesh ? ray.IntersectTriangles(1.0f, mesh->GetVertices().GetData(), 16,
                                                        reinterpret_cast<const uint16_t*>(tris),
                                                        node.triangleCount, twoSided)
                               : SGeoHit{0, 1.0f, 0.0f};
      if (h.IsHit()) {
        r.hit = 1;
        if (h.numerator * r.denominator < r.numerator * h.denominator) {
          r.numerator = h.numerator;
          r.denominator = h.denominator;
          r.node = index;
        }
      }
    } else {
      r.numerator = box.entry;
      r.denominator = box.denominator;
      r.node = index;
      r.hit = 1;
    }
    index = node.escape;
  } while (index != 0);
  return r.hit;
}

CGeoSegmentHit CGeoSegmentHit::FromTree(const CGeoVector3& origin, const CGeoVector3& delta, const CGeoOBBTree& tree,
                                        const CGeoTransform* treeToWorld) {
  SGeoOBBTreeHit r;
  if (treeToWorld) {
    const CGeoTransform toTree = treeToWorld->InverseRigid();
    tree.IntersectSegment(r, toTree.TransformPoint(origin), toTree.TransformVector(delta), 0, nullptr);
  } else {
    tree.IntersectSegment(r, origin, delta, 0, nullptr);
  }
  return {r.hit, r.numerator, r.denominator};
}
