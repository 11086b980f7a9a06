/*
 * Builds tree images in memory, loads them, and compares links, escapes and picks with hand-traced
 * or brute-force answers. Present and Linked shape a node's link values, the first for images
 * whose children follow from the node's position, the second for version 3, which names them.
 * MakeSoup supplies a mesh and a matching tree for the pick tests, where the reference answer
 * comes from testing the triangles or leaf boxes one after another. Link value 0 means "none"
 * throughout, since the root is nobody's child.
 */
#include "geo/GeoOBBTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "base/BaseMemoryStream.h"
#include "base/FastRandom.h"
#include "base/GeoRay.h"
#include "base/GeoTransform.h"
#include "geo/GeoMesh.h"
#include "content/OBBTreeWriter.h"

namespace {

// The stream is gone once this returns and callers pass temporary blobs, so the tests rely on the
// tree needing neither afterwards.
CGeoOBBTree Load(const std::string& blob) {
  CBaseMemoryStreamInput in(blob.data(), static_cast<uint32_t>(blob.size()), false);
  return CGeoOBBTree(in);
}

std::vector<uint16_t> Escapes(const CGeoOBBTree& t) {
  std::vector<uint16_t> e;
  for (const SGeoOBBNode& n : t.GetNodes()) e.push_back(n.escape);
  return e;
}

// The fourth value is the stored depth; non-zero marks the node as present. The loader works out
// the children itself, so the first three stay 0.
STestOBBNode Present(STestOBBNode n) {
  n.links = {0, 0, 0, 1};
  return n;
}

STestOBBNode Linked(STestOBBNode n, uint16_t first, uint16_t second, uint16_t escape = 0) {
  n.links = {first, second, escape, 0};
  return n;
}

// A random triangle soup and a tree over it: median splits along the longest
// axis, four triangles per leaf, nodes in pre-order, boxes slightly padded.
struct SSoup {
  CGeoMesh mesh;
  std::vector<STestOBBNode> nodes;
  // Leaves point into this list through firstTriangle and triangleCount, so its order has to
  // follow the order in which leaves are made.
  std::vector<std::array<uint16_t, 3>> triangles;
};

// Needs a count of at least 1, because the root box starts from the first triangle, and at most
// 21845, because each triangle adds three vertices that 16-bit indices must reach.
SSoup MakeSoup(uint32_t seed, int count) {
  SSoup s;
  CFastRandom rnd(seed);
  auto& verts = s.mesh.GetVertices();
  std::vector<std::array<uint16_t, 3>> tris;
  for (int i = 0; i < count; ++i) {
    // Braced initialisation evaluates its draws from left to right, so a seed gives the same soup
    // with every compiler.
    const CGeoVector3 c{rnd.NextSignedFloat() * 20, rnd.NextSignedFloat() * 20, rnd.NextSignedFloat() * 20};
    std::array<uint16_t, 3> t;
    for (uint16_t& v : t) {
      v = static_cast<uint16_t>(verts.GetCount());
      verts.Add({c.x + rnd.NextSignedFloat() * 4, c.y + rnd.NextSignedFloat() * 4, c.z + rnd.NextSignedFloat() * 4, 1});
    }
    tris.push_back(t);
  }
  auto point = [&](uint16_t i) { return CGeoVector3(verts[i].x, verts[i].y, verts[i].z); };
  // Handles the half-open range [from, to), which must not be empty. Only ranges of five or more
  // are halved, so neither half can be. With 8 triangles the root splits into [0, 4) and [4, 8),
  // giving nodes 0, 1 and 2 and leaves that start at triangles 0 and 4.
  std::function<void(size_t, size_t)> build = [&](size_t from, size_t to) {
    CGeoBox box(point(tris[from][0]), point(tris[from][0]));
    for (size_t i = from; i < to; ++i) {
      for (uint16_t v : tris[i]) BoundingBoxAddPoint(box, point(v));
    }
    // An index, not a reference: the recursive calls append to s.nodes and may move its storage.
    const size_t self = s.nodes.size();
    s.nodes.push_back(STestOBBNode::Box(box.min.x - 0.01f, box.min.y - 0.01f, box.min.z - 0.01f, box.max.x + 0.01f,
                                        box.max.y + 0.01f, box.max.z + 0.01f));
    if (to - from <= 4) {
      s.nodes[self].firstTriangle = static_cast<uint32_t>(s.triangles.size());
      s.nodes[self].triangleCount = static_cast<uint32_t>(to - from);
      s.triangles.insert(s.triangles.end(), tris.begin() + from, tris.begin() + to);
      return;
    }
    const CGeoVector3 size = box.GetSize();
    const int axis = size.x > size.y ? (size.x > size.z ? 0 : 2) : (size.y > size.z ? 1 : 2);
    // The sum is three times the centroid coordinate, which sorts the same without the division.
    auto centre = [&](const std::array<uint16_t, 3>& t) { return point(t[0])[axis] + point(t[1])[axis] + point(t[2])[axis]; };
    std::sort(tris.begin() + from, tris.begin() + to, [&](const auto& a, const auto& b) { return centre(a) < centre(b); });
    const size_t mid = (from + to) / 2;
    s.nodes[self].links[0] = static_cast<uint16_t>(s.nodes.size());
    build(from, mid);
    // Known only now, because the whole first subtree has been appended in between; the first
    // child is simply self + 1.
    s.nodes[self].links[1] = static_cast<uint16_t>(s.nodes.size());
    build(mid, to);
  };
  build(0, tris.size());
  // Written after the recursion, when tris has its final sorted order, which is also the order of
  // s.triangles.
  auto& idx = s.mesh.GetIndices();
  for (const auto& t : tris) {
    for (uint16_t v : t) idx.Add(v);
  }
  return s;
}

}  // namespace

TEST(CGeoOBBTree, HeapFilesLinkPresentNodes) {
  // Nodes 1 and 2 absent: a single root.
  const CGeoOBBTree single = Load(WriteTestOBBTree(1, {STestOBBNode::Box(0, 0, 0, 1, 1, 1)}));
  // One node was given, yet the tree reports 64 slots.
  ASSERT_EQ(single.GetNodes().GetCount(), 64u);
  EXPECT_EQ(single.GetNodes()[0].firstChild, 0u);
  EXPECT_EQ(single.GetNodes()[0].secondChild, 0u);
  EXPECT_EQ(single.GetNodes()[0].escape, 0u);
  EXPECT_EQ(single.GetTriangles().GetCount(), 0u);

  // Seven present nodes: two full levels below the root. Node 4 is absent in
  // its link bytes but node 9, its child, is present and stays unreachable.
  std::vector<STestOBBNode> heap(10, STestOBBNode::Box(0, 0, 0, 1, 1, 1));
  // Children of node i sit at 2i + 1 and 2i + 2, so node 9 belongs to node 4, and leaving out 4
  // cuts it off.
  for (int i : {1, 2, 3, 5, 6, 9}) heap[i] = Present(heap[i]);
  heap[0].links = {0, 0, 0, 3};  // the root's depth is taken as stored
  const CGeoOBBTree t = Load(WriteTestOBBTree(1, heap));
  const auto& n = t.GetNodes();
  EXPECT_EQ(n[0].firstChild, 1u);
  EXPECT_EQ(n[0].secondChild, 2u);
  EXPECT_EQ(n[1].firstChild, 3u);
  EXPECT_EQ(n[1].secondChild, 0u);
  EXPECT_EQ(n[2].firstChild, 5u);
  EXPECT_EQ(n[2].secondChild, 6u);
  // Depth counts on from the root's stored 3, giving 4 and then 5; the 1 written by Present is
  // replaced.
  EXPECT_EQ(n[1].depth, 4u);
  EXPECT_EQ(n[5].depth, 5u);
  const std::vector<uint16_t> e = Escapes(t);
  // An escape names the node to go on with when a subtree is skipped. Node 1 goes to its sibling
  // 2, and node 3, whose sibling is absent, inherits that 2. Node 5 goes to 6; 0 ends the walk.
  EXPECT_EQ(std::vector<uint16_t>(e.begin(), e.begin() + 7), (std::vector<uint16_t>{0, 2, 0, 2, 0, 6, 0}));

  // Version 2: triangle records of 16 bytes whose padding means nothing.
  const CGeoOBBTree v2 = Load(WriteTestOBBTree(2, heap, {{1, 2, 3}, {4, 5, 6}}));
  ASSERT_EQ(v2.GetTriangles().GetCount(), 2u);
  EXPECT_EQ(v2.GetTriangles()[1].v[0], 4u);
  EXPECT_EQ(v2.GetTriangles()[1].v[2], 6u);
  EXPECT_EQ(Escapes(v2), Escapes(t));
  EXPECT_EQ(Load(WriteTestOBBTree(2, heap, {})).GetTriangles().GetCount(), 0u);
}

TEST(CGeoOBBTree, Version3RebuildsEscapeLinks) {
  const STestOBBNode b = STestOBBNode::Box(0, 0, 0, 1, 1, 1);
  // Root 0 -> 1, 2; node 1 -> 3, 4; node 2 -> 5 (first child only). Stored
  // escapes are junk and get replaced.
  std::vector<STestOBBNode> nodes{Linked(b, 1, 2, 77), Linked(b, 3, 4, 77), Linked(b, 5, 0, 77),
                                  Linked(b, 0, 0, 77), Linked(b, 0, 0, 77), Linked(b, 0, 0, 77)};
  nodes[3].triangleCount = 1;
  const CGeoOBBTree t = Load(WriteTestOBBTree(3, nodes, {{0, 1, 2}}));
  // Node 3 goes to its sibling 4, and 4 inherits 2 from its parent. Nodes 2 and 5 have nothing
  // after them, hence 0.
  EXPECT_EQ(Escapes(t), (std::vector<uint16_t>{0, 2, 0, 4, 2, 0}));
  EXPECT_EQ(t.GetTriangles().GetCount(), 1u);

  const CGeoOBBTree empty = Load(WriteTestOBBTree(3, {}));
  EXPECT_EQ(empty.GetNodes().GetCount(), 0u);
  SGeoOBBTreeHit r;
  // With no nodes there is no root to test, and without the triangle flag the mesh may be null.
  EXPECT_EQ(empty.IntersectSegment(r, {0, 0, 0}, {1, 1, 1}, 0, nullptr), 0u);
  EXPECT_EQ(r.nodesVisited, 0u);
}

TEST(CGeoOBBTree, BrokenFilesAreRefused) {
  const STestOBBNode b = STestOBBNode::Box(0, 0, 0, 1, 1, 1);
  const std::vector<STestOBBNode> good{Linked(b, 1, 2), Linked(b, 0, 0), Linked(b, 0, 0)};
  const std::vector<std::array<uint16_t, 3>> tri{{0, 1, 2}};
  EXPECT_NO_THROW(Load(WriteTestOBBTree(3, good, tri)));

  try {
    // The same nodes and triangles loaded just above; only the fourth argument differs. The try
    // block is there to check code and message as well as the type.
    Load(WriteTestOBBTree(3, good, tri, 0x6E00B75F));
    ADD_FAILURE();
  } catch (const CBaseStreamException& e) {
    EXPECT_EQ(e.GetCode(), 2);
    EXPECT_EQ(e.GetMessage(), "Invalid obb tree file");
  }
  // Another version reads nothing more and gives an empty tree.
  for (uint32_t version : {0u, 4u}) {
    const CGeoOBBTree other = Load(WriteTestOBBTree(version, good, tri));
    EXPECT_TRUE(other.GetNodes().IsEmpty());
    EXPECT_TRUE(other.GetTriangles().IsEmpty());
  }

  auto withLinks = [&](int node, uint16_t first, uint16_t second) {
    std::vector<STestOBBNode> n = good;
    n[node].links[0] = first;
    n[node].links[1] = second;
    return WriteTestOBBTree(3, n, tri);
  };
  EXPECT_THROW(Load(withLinks(1, 1, 0)), CBaseStreamException);  // its own child
  // Node 1 is already the root's first child.
  EXPECT_THROW(Load(withLinks(2, 1, 0)), CBaseStreamException);  // two parents
  EXPECT_THROW(Load(withLinks(1, 0, 3)), CBaseStreamException);  // beyond the nodes
  std::vector<STestOBBNode> range = good;
  range[2].firstTriangle = 1;
  // First 1 plus count 1 ends at 2, but only one triangle is stored. Node 2 is reachable, so its
  // range is checked.
  range[2].triangleCount = 1;
  EXPECT_THROW(Load(WriteTestOBBTree(3, range, tri)), CBaseStreamException);
  // An unreachable node's range is never read, so it may hold anything.
  range = good;
  range.push_back(Linked(b, 0, 0));
  range[3].firstTriangle = 70000;
  EXPECT_NO_THROW(Load(WriteTestOBBTree(3, range, tri)));

  const std::string whole = WriteTestOBBTree(3, good, tri);
  for (size_t cut : {size_t(6), size_t(12), size_t(100), whole.size() - 1}) {
    EXPECT_THROW(Load(whole.substr(0, cut)), CBaseStreamException) << cut;
  }
  EXPECT_THROW(Load(WriteTestOBBTree(1, good).substr(0, 4000)), CBaseStreamException);
}

TEST(CGeoOBBTree, SegmentPickAgreesWithEveryTriangle) {
  const SSoup soup = MakeSoup(99, 300);
  const CGeoOBBTree tree = Load(WriteTestOBBTree(3, soup.nodes, soup.triangles));
  const auto& mesh = soup.mesh;
  CFastRandom rnd(7);
  int hits = 0;
  uint32_t visited = 0;
  for (int i = 0; i < 400; ++i) {
    // From anywhere around the soup towards a point inside it, some ending short.
    const CGeoVector3 o{rnd.NextSignedFloat() * 60, rnd.NextSignedFloat() * 60, rnd.NextSignedFloat() * 60};
    const CGeoVector3 target{rnd.NextSignedFloat() * 20, rnd.NextSignedFloat() * 20, rnd.NextSignedFloat() * 20};
    // A factor below 1 stops the segment before the target, a larger one carries it past.
    const CGeoVector3 d = (target - o) * (0.5f + rnd.NextFloat());
    for (uint32_t sided : {0u, CGeoOBBTree::kTwoSided}) {
      const SGeoHit brute = CGeoRay(o, d).IntersectTriangles(1.0f, mesh.GetVertices().GetData(), 16,
                                                             mesh.GetIndices().GetData(), mesh.GetTriangleCount(), sided != 0);
      SGeoOBBTreeHit r;
      tree.IntersectSegment(r, o, d, CGeoOBBTree::kTestTriangles | sided, &mesh);
      ASSERT_EQ(r.hit, brute.hit) << i;
      visited += r.nodesVisited;
      if (brute.IsHit()) {
        ++hits;
        EXPECT_FLOAT_EQ(r.numerator / r.denominator, brute.GetT()) << i;
        // A hit must name a leaf, and a node without a first child is one.
        EXPECT_EQ(tree.GetNodes()[r.node].firstChild, 0u);
      }
    }
  }
  // Guards against a run in which nearly all segments miss and the comparison proves little.
  EXPECT_GT(hits, 200);
  // 400 segments, each picked one-sided and two-sided, make 800 walks; together they may visit at
  // most a quarter of what full scans would.
  EXPECT_LT(visited, 800u * tree.GetNodes().GetCount() / 4);  // boxes do prune

  // Box mode: the nearest entry into a leaf box.
  const CGeoVector3 o{-100, 0.5f, 0.5f};
  SGeoOBBTreeHit boxes;
  ASSERT_EQ(tree.IntersectSegment(boxes, o, {200, 0, 0}, 0, &mesh), 1u);
  // Lies beyond the segment's end at 1, so the first leaf box hit replaces it, and it fails the
  // comparison if none is.
  float nearest = 2.0f;
  for (const SGeoOBBNode& n : tree.GetNodes()) {
    if (n.firstChild != 0) continue;
    const SGeoSegmentBoxHit h = n.GetBox().IntersectSegment(o, {200, 0, 0});
    if (h.hit) nearest = std::min(nearest, h.entry / h.denominator);
  }
  EXPECT_FLOAT_EQ(boxes.numerator / boxes.denominator, nearest);
  EXPECT_EQ(boxes.trianglesTested, 0u);

  // A missed root ends the walk at once.
  SGeoOBBTreeHit miss;
  EXPECT_EQ(tree.IntersectSegment(miss, {500, 500, 500}, {1, 0, 0}, CGeoOBBTree::kTestTriangles, &mesh), 0u);
  EXPECT_EQ(miss.nodesVisited, 1u);
  // A miss leaves the fraction at 1 / 0, so callers have to look at the hit before dividing.
  EXPECT_EQ(miss.numerator, 1.0f);
  EXPECT_EQ(miss.denominator, 0.0f);

  // The same pick through a placed tree.
  const CGeoTransform place(MatrixRotationAxis(1, 0.7f), {30, 2, -5});
  // The start is moved as a point and the direction only rotated. A rigid placement keeps lengths,
  // so the fraction along the segment equals the unplaced one up to rounding.
  const CGeoSegmentHit placed = CGeoSegmentHit::FromTree(place.TransformPoint(o), place.TransformVector({200, 0, 0}), tree, &place);
  EXPECT_EQ(placed.hit, 1u);
  EXPECT_NEAR(placed.numerator / placed.denominator, nearest, 1e-5f);
}

TEST(CGeoOBBTree, TrianglesOutsideTheMeshAreNotRead) {
  const SSoup soup = MakeSoup(5, 8);
  const CGeoOBBTree tree = Load(WriteTestOBBTree(3, soup.nodes, soup.triangles));
  // Holds vertex 0 alone, while each soup triangle uses three consecutive vertices, so all eight
  // name at least two that do not exist here.
  CGeoMesh small;
  small.GetVertices().Add({0, 0, 0, 1});
  SGeoOBBTreeHit r;
  EXPECT_EQ(tree.IntersectSegment(r, {-100, 0, 0}, {200, 0, 0}, CGeoOBBTree::kTestTriangles, &small), 0u);
}
