#pragma once
// Figures of the current frame and live device objects. The visual main reads
// the per-frame counters before and after each pass for per-pass figures.

#include <cstdint>

struct SDspFrameStats {
  // Per frame (cleared by every frame begin).
  uint32_t drawCalls = 0;
  uint32_t primitives = 0;
  uint32_t vertices = 0;
  // Live counts.
  uint32_t textures = 0;
  uint32_t shaders = 0;  // vertex and pixel shaders, not texture-fill shaders
  uint32_t vertexDeclarations = 0;

  void BeginFrame() { drawCalls = primitives = vertices = 0; }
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
