#pragma once
// Index buffers of one square terrain patch (a x a cells, (a + 1)^2 vertices
// numbered row by row) at several resolutions, each in 16 variants: bit 1
// stitches the side y = 0 to a coarser neighbour, 2 the side x = a, 4 the
// side y = a, 8 the side x = 0. A stitched side uses only every second
// vertex of its level, so that it meets the neighbour without cracks.

#include <cstdint>
#include <memory>
#include <vector>

class CDspStdIndices;
class CTrnHeightField;

class CTrnPatchIndices {
 public:
  static constexpr uint32_t kVariants = 16;

  // `levels` levels (steps 1, 2, 4, ...), no buffers yet.
  explicit CTrnPatchIndices(uint32_t levels);
  ~CTrnPatchIndices();
  CTrnPatchIndices(const CTrnPatchIndices&) = delete;
  CTrnPatchIndices& operator=(const CTrnPatchIndices&) = delete;

  // Every level and variant for a patch of `size` cells (a power of two that
  // the coarsest step divides twice over); false otherwise.
  bool Build(uint32_t size);

  // The triangle list of one level and variant (three indices a triangle).
  static std::vector<uint16_t> Triangulate(uint32_t size, uint32_t level, uint32_t variant);

  uint32_t GetLevelCount() const { return m_levels; }
  CDspStdIndices* GetIndices(uint32_t level, uint32_t variant) const {
    return m_buffers[level * kVariants + variant].get();
  }
  uint32_t GetIndexCount(uint32_t level, uint32_t variant) const { return m_counts[level * kVariants + variant]; }

 private:
  uint32_t m_levels;
  std::vector<std::unique_ptr<CDspStdIndices>> m_buffers;
  std::vector<uint32_t> m_counts;
};

// Bilinear height and slope along x on a reduced level of the height field
// (level L has cells of 2^(L - 1) level-0 cells; level 1 holds cell maxima).
class CTrnHeightSampler {
 public:
  void Set(const CTrnHeightField& heights, float x, float y, uint32_t level);
  void Evaluate();

  float GetValue() const { return m_value; }
  float GetSlope() const { return m_slope; }

 private:
  float m_scale = 0.0f;
  float m_fx = 0.0f;
  float m_fy = 0.0f;
  const float* m_row0 = nullptr;
  const float* m_row1 = nullptr;
  uint32_t m_i0 = 0;
  uint32_t m_i1 = 0;
  float m_value = 0.0f;
  float m_slope = 0.0f;
  uint32_t m_columnMask = 0;
};
