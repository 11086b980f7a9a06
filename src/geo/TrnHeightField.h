#pragma once
// The terrain's height grid and the one source of ground height for the whole
// game. The grid is periodic (both sides are powers of two; indices wrap by
// masking) and carries a pyramid of maxima: level 0 holds the heights at the
// vertices, level 1 the highest corner of every cell, and each further level
// the maximum of 2 x 2 samples below it, up to a single sample. Ray casts
// descend the pyramid and test at most two triangles per cell they reach.

#include <cstdint>
#include <memory>

#include "base/GeoBox.h"
#include "base/GeoVector3.h"

class CBaseStreamInput;
class CBaseStreamOutput;
class CGeoRay;

// The result of a ray cast.
struct STrnRayHit {
  uint32_t column = 0;  // the level-0 cell hit, or the node of the stop level
  uint32_t row = 0;
  float t = 0.0f;       // ray parameter of the point
  CGeoVector3 point;
  uint32_t hit = 0;
};

class CTrnHeightField {
 public:
  static constexpr uint32_t kMagic = 0x0046451D;
  static constexpr uint32_t kMaxLevels = 14;
  static constexpr uint32_t kMaxSide = 4096;

  // A flat field of zero heights, extents width x height (cell size 1). Both
  // sides must be powers of two from 1 to 4096 (std::invalid_argument).
  CTrnHeightField(uint32_t width, uint32_t height);
  // Reads a height field record (version 1, 2 or the old form without magic).
  // Throws CBaseStreamException for a wrong version, a size that is not a
  // power of two up to 4096, a sample count that does not match the size, an
  // extent that is not positive, or a short record.
  explicit CTrnHeightField(CBaseStreamInput& in);
  CTrnHeightField(const CTrnHeightField&) = delete;
  CTrnHeightField& operator=(const CTrnHeightField&) = delete;
  ~CTrnHeightField();

  // Writes the version 2 record.
  void Save(CBaseStreamOutput& out) const;

  // World size covered along x and along z; the cell sizes follow.
  void SetExtent(float extentX, float extentY);

  uint32_t GetColumns() const { return m_width[0]; }
  uint32_t GetRows() const { return m_height[0]; }
  uint32_t GetLevelCount() const { return m_levelCount; }
  uint32_t GetLevelWidth(uint32_t level) const { return m_width[level]; }
  uint32_t GetLevelHeight(uint32_t level) const { return m_height[level]; }
  const float* GetLevel(uint32_t level) const { return m_samples.get() + m_offset[level]; }
  uint32_t GetSampleCount() const { return m_sampleCount; }
  uint64_t GetChangeCounter() const { return m_changeCounter; }
  float GetMinHeight() const { return m_minHeight; }
  float GetExtendU() const { return m_extentX; }
  float GetExtendV() const { return m_extentY; }
  float GetCellSizeX() const { return m_cellSizeX; }
  float GetCellSizeY() const { return m_cellSizeY; }
  float GetInvCellSizeX() const { return m_invCellSizeX; }
  float GetInvCellSizeY() const { return m_invCellSizeY; }

  // Level-0 heights, row by row. Owners edit them in place and then call
  // UpdateMaxima (or UpdateLevels for a rectangle).
  float* GetSamples() { return m_samples.get(); }
  const float* GetSamples() const { return m_samples.get(); }
  float GetSample(uint32_t column, uint32_t row) const {
    return m_samples[((row & m_maskY) << m_shiftX) + (column & m_maskX)];
  }
  float& Sample(uint32_t column, uint32_t row) { return m_samples[((row & m_maskY) << m_shiftX) + (column & m_maskX)]; }

  // Rebuilds the minimum and every level above 0, and counts the change.
  void UpdateMaxima();
  // The same after changes to the vertices in columns x0..x1 and rows y0..y1
  // (wrapping); only the pyramid above them is rebuilt, and the minimum can
  // only go down.
  void UpdateLevels(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

  // Height at a point in grid units (cells): x along the columns, y along the
  // rows. Each cell is split into two triangles by its parity.
  float GetHeight(float x, float y) const;
  // Height below a world point (metres); its y is ignored.
  float GetHeightAtWorld(const CGeoVector3& p) const { return GetHeight(p.x * m_invCellSizeX, p.z * m_invCellSizeY); }
  // Unit normal of a level-0 cell; (0, 0, 0) outside the grid.
  CGeoVector3 GetNormal(uint32_t column, uint32_t row) const;
  // Lowest and highest height over the vertices [c0, c1) x [r0, r1), wrapping;
  // an empty rectangle gives the sample at (c0, r0) twice.
  void GetMinMax(uint32_t c0, uint32_t c1, uint32_t r0, uint32_t r1, float& minimum, float& maximum) const;
  // The box of the vertices in the closed rectangle [c0, c1] x [r0, r1].
  CGeoBox GetBox(uint32_t c0, uint32_t c1, uint32_t r0, uint32_t r1) const;
  // The box of one node of a level: its ground square, from the minimum
  // height to the node's maximum.
  CGeoBox GetNodeBox(uint32_t column, uint32_t row, uint32_t level) const;
  CGeoBox GetBoundingBox() const;
  // Bilinear interpolation in a level of maxima (levels 1 and up).
  float SampleMaxima(float x, float y, uint32_t level) const;

  // The first point where the segment origin .. origin + direction meets the
  // surface from above. Stop level 0 tests the triangles; a stop level k >= 1
  // reports the first node of level k whose maxima column the segment enters.
  STrnRayHit IntersectRay(const CGeoRay& segment, uint32_t stopLevel = 0) const;

  // Fills level 0 with smoothed random terrain (a CFastRandom of the seed),
  // lowest point at 0, and rebuilds the maxima. `passes` must be at least 1.
  void Generate(float amplitude, float smoothing, int32_t passes, float exponent, int32_t seed);

 private:
  void InitLevels(uint32_t width, uint32_t height);
  void BuildLevel(uint32_t level, uint32_t c0, uint32_t c1, uint32_t r0, uint32_t r1);
  void RecomputeMinimum();

  struct SRayState;
  bool VisitNode(SRayState& s, uint32_t level, uint32_t column, uint32_t row) const;
  bool TestCell(SRayState& s, uint32_t column, uint32_t row) const;

  uint64_t m_changeCounter = 0;
  std::unique_ptr<float[]> m_samples;
  uint32_t m_levelCount = 0;
  uint32_t m_offset[kMaxLevels] = {};
  uint32_t m_width[kMaxLevels] = {};
  uint32_t m_height[kMaxLevels] = {};
  uint32_t m_sampleCount = 0;
  float m_minHeight = 0.0f;
  float m_extentX = 0.0f;
  float m_extentY = 0.0f;
  float m_cellSizeX = 0.0f;
  float m_cellSizeY = 0.0f;
  float m_invCellSizeX = 0.0f;
  float m_invCellSizeY = 0.0f;
  // World size of one node of each level, for the ray cast.
  float m_nodeSizeX[kMaxLevels] = {};
  float m_nodeSizeY[kMaxLevels] = {};
  // Level-0 addressing: masks and the row shift (log2 of the width).
  uint32_t m_maskX = 0;
  uint32_t m_maskY = 0;
  uint32_t m_shiftX = 0;
};
