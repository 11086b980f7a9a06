/*
 * Serialises a box tree field by field, so the layout of the structs in memory never reaches the
 * blob.
 */
#include "content/OBBTreeWriter.h"

#include "content/TestBytes.h"

// Half axes are half the extent: x from 2 to 6 gives a half axis of 2 and a centre of 4. The links
// stay zero, so the caller must set them.
STestOBBNode STestOBBNode::Box(float x0, float y0, float z0, float x1, float y1, float z1) {
  STestOBBNode n;
  n.axis[0] = {(x1 - x0) / 2, 0, 0};
  n.axis[1] = {0, (y1 - y0) / 2, 0};
  n.axis[2] = {0, 0, (z1 - z0) / 2};
  n.center = {(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2};
  return n;
}

std::string WriteTestOBBTree(uint32_t version, const std::vector<STestOBBNode>& nodes,
                             const std::vector<std::array<uint16_t, 3>>& triangles, uint32_t magic) {
  CTestBytes out;
  out.U32(magic).U32(version);
  const bool heap = version == 1 || version == 2;
  const size_t count = heap ? 64 : nodes.size();
  if (!heap) out.U32(static_cast<uint32_t>(count));
  for (size_t i = 0; i < count; ++i) {
    // With 64 fixed slots, missing nodes are written as zeros and nodes beyond the 64th are
    // dropped.
    const STestOBBNode n = i < nodes.size() ? nodes[i] : STestOBBNode();
    for (const auto& a : n.axis) {
      for (float f : a) out.F32(f);
    }
    for (float f : n.center) out.F32(f);
    for (uint16_t l : n.links) out.U16(l);
    out.U32(n.firstTriangle).U32(n.triangleCount);
  }
  if (version == 1) return out.Bytes();
  out.U32(static_cast<uint32_t>(triangles.size()));
  for (const auto& t : triangles) {
    // 8 bytes of padding, 6 of indices and 2 more make the 16-byte record.
    if (version == 2) out.Fill(8, 0xA5);
    out.U16(t[0]).U16(t[1]).U16(t[2]);
    if (version == 2) out.Fill(2, 0x5A);
  }
  return out.Bytes();
}
