#pragma once
// Helper shapes that carry their own colour, for selection decals and
// editor and debug views: the flattened ring of the selection markers.

#include <cstdint>

#include "dsp/DspMesh.h"

// A ring of `around` segments around and `across` segments across, flattened
// to a height of 0.1 * width^2 across; a triangle list.
class CDonutMesh : public CDspStdMesh {
 public:
  CDonutMesh(float radius, float width, uint32_t around, uint32_t across, bool bits32);

  // Vertex (i, j) and the triangles, as the constructor writes them.
  static void MakeVertex(float radius, float width, uint32_t i, uint32_t j, uint32_t around, uint32_t across,
                         SVertex& out);
  static void MakeIndices(uint32_t around, uint32_t across, uint32_t* out);

  uint32_t GetAround() const { return m_around; }
  uint32_t GetAcross() const { return m_across; }

 private:
  uint32_t m_around;
  uint32_t m_across;
};
