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
  // All draws of the frame by the pass code of their view (1 colour, 2
  // shadow map, 4 environment cube face, 8 reflection, 32 flat shade, 64
  // depth, 96 normals), in first-drawn order; kept under the same switch.
  std::vector<std::pair<uint32_t, uint32_t>> drawsByPass;

  void BeginFrame() {
    drawCalls = primitives = vertices = 0;
    drawsByMaterial.clear();
    drawsByPass.clear();
  }
  void CountMaterialDraw(uint16_t type) { Tally(drawsByMaterial, type); }
  void CountPassDraw(uint32_t pass) {
    if (tallyMaterials) Tally(drawsByPass, pass);
  }
  uint32_t MaterialDraws(uint16_t type) const { return Count(drawsByMaterial, type); }
  uint32_t PassDraws(uint32_t pass) const { return Count(drawsByPass, pass); }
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

 private:
  template <typename Key>
  static void Tally(std::vector<std::pair<Key, uint32_t>>& tally, Key key) {
    for (auto& [k, n] : tally)
      if (k == key) {
        ++n;
        return;
      }
    tally.emplace_back(key, 1);
  }
  template <typename Key>
  static uint32_t Count(const std::vector<std::pair<Key, uint32_t>>& tally, Key key) {
    for (const auto& [k, n] : tally)
      if (k == key) return n;
    return 0;
  }
};
