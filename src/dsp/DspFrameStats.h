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
  // frame drew); `drawsByPass` holds the same draws by the pass code of
  // their view.
  bool tallyMaterials = false;
  std::vector<std::pair<uint16_t, uint32_t>> drawsByMaterial;
  std::vector<std::pair<uint32_t, uint32_t>> drawsByPass;

  void BeginFrame() {
    drawCalls = primitives = vertices = 0;
    drawsByMaterial.clear();
    drawsByPass.clear();
  }
  void CountMaterialDraw(uint16_t type, uint32_t pass) {
    Tally(drawsByMaterial, type);
    Tally(drawsByPass, pass);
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
