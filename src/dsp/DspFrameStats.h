#pragma once
// Figures of the current frame and live device objects. The visual main reads
// the per-frame counters before and after each pass for per-pass figures.

#include <cstdint>
#include <utility>
#include <vector>

struct SDspFrameStats {
  // Per frame (cleared by every frame begin).
  uint32_t drawCalls = 0;
  uint32_t primitives = 0;
  uint32_t vertices = 0;
  // Live counts.
  uint32_t textures = 0;
  uint32_t shaders = 0;  // vertex and pixel shaders, not texture-fill shaders
  uint32_t vertexDeclarations = 0;

  // Mesh draws of the frame by material type code, in first-drawn order;
  // kept only while `tallyMaterials` is set (tests and tools that ask what a
  // frame drew).
  bool tallyMaterials = false;
  std::vector<std::pair<uint16_t, uint32_t>> drawsByMaterial;

  void BeginFrame() {
    drawCalls = primitives = vertices = 0;
    drawsByMaterial.clear();
  }
  void CountMaterialDraw(uint16_t type) {
    for (auto& [t, n] : drawsByMaterial)
      if (t == type) {
        ++n;
        return;
      }
    drawsByMaterial.emplace_back(type, 1);
  }
  uint32_t MaterialDraws(uint16_t type) const {
    for (const auto& [t, n] : drawsByMaterial)
      if (t == type) return n;
    return 0;
  }
  // One indexed draw (vertex count 0: three per primitive).
  void CountIndexedDraw(uint32_t primitiveCount, uint32_t vertexCount) {
    ++drawCalls;
    primitives += primitiveCount;
    vertices += vertexCount != 0 ? vertexCount : 3 * primitiveCount;
  }
  void CountDraw(uint32_t primitiveCount) { CountIndexedDraw(primitiveCount, 0); }

  // The record of the display main while one exists, else null.
  static SDspFrameStats* Get();
  static void Create();
  static void Destroy();
};
