#pragma once
// Builds collision box-tree blobs (magic 0x6E00B75E) for fixtures.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct STestOBBNode {
  std::array<std::array<float, 3>, 3> axis{};  // half axes
  std::array<float, 3> center{};
  // Links as stored: first child, second child, escape, depth. In versions 1
  // and 2 they only mark a node present (any non-zero value).
  std::array<uint16_t, 4> links{};
  uint32_t firstTriangle = 0;
  uint32_t triangleCount = 0;

  // An axis-aligned box.
  static STestOBBNode Box(float x0, float y0, float z0, float x1, float y1, float z1);
};

// Version 1: 64 nodes (missing ones zero), no triangles. Version 2: 64 nodes
// and triangles in 16-byte records whose padding is filled with junk.
// Version 3: the nodes and triangles as given.
std::string WriteTestOBBTree(uint32_t version, const std::vector<STestOBBNode>& nodes,
                             const std::vector<std::array<uint16_t, 3>>& triangles = {},
                             uint32_t magic = 0x6E00B75E);
