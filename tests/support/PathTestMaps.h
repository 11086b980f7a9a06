#pragma once
// Blocking maps for path tests, fuzzing and benchmarks: seeded generators
// (boxes, blobs, mazes) and a text reader, at the map's resolution of 1.4 m
// (each map cell is 2 by 2 path cells), plus flat footprint meshes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/GeoTransform.h"
#include "geo/GeoMesh.h"
#include "path/core/PathTypes.h"

enum class EPathTestMapKind : uint32_t { kBoxes = 0, kBlobs = 1, kMaze = 2 };

// A bit grid of map cells, rows of (width + 31) / 32 words.
struct SPathTestMap {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t stride = 0;
  std::vector<uint32_t> words;

  SPathTestMap() = default;
  SPathTestMap(uint32_t w, uint32_t h) : width(w), height(h), stride((w + 31) / 32), words(size_t{stride} * h, 0) {}
  bool IsBlocked(uint32_t x, uint32_t y) const {
    return x < width && y < height && ((words[size_t{y} * stride + x / 32] >> (x % 32)) & 1u);
  }
  void SetBlocked(uint32_t x, uint32_t y, bool blocked);
  uint32_t CountBlocked() const;
  SPathBlockingBitmap View() const { return {width, height, stride, words}; }
};

// About `density` of the cells blocked (0 to 0.9), the same map for the same
// arguments everywhere.
SPathTestMap PathTestMakeMap(EPathTestMapKind kind, uint32_t width, uint32_t height, float density, uint64_t seed);
const char* PathTestMapKindName(EPathTestMapKind kind);

// Rows of text, one character per map cell: '#', '@', 'O', 'T' and 'X' are
// blocked, anything else free. Lines up to one reading "map" are a header
// and skipped when such a line exists.
SPathTestMap PathTestReadMap(std::string_view text);

// A flat rectangle of two triangles, (-halfX, -halfZ) to (halfX, halfZ) in
// the ground plane, in metres.
CGeoMesh PathTestFlatMesh(float halfX, float halfZ);
// Yaw about the vertical axis, then the position (x, 0, z) in metres.
CGeoTransform PathTestPlacement(float x, float z, float yaw);

// A small seeded generator (splitmix64) for tests and tools.
class CPathTestRandom {
 public:
  explicit CPathTestRandom(uint64_t seed) : m_state(seed) {}
  uint64_t Next();
  // 0 .. bound - 1 (bound > 0).
  uint32_t Below(uint32_t bound) { return static_cast<uint32_t>(Next() % bound); }

 private:
  uint64_t m_state;
};
