#pragma once
// An interpolating cubic spline through key points (natural ends: zero
// curvature at both), stored as a uniform cubic B-spline whose control points
// are solved from the keys. A table maps a key value (the distance along the
// curve, or the curve point's x) to the curve parameter, so that callers move
// along the curve at a constant speed or drive it by a time axis.

#include <cstdint>
#include <map>
#include <vector>

#include "base/GeoVector3.h"

// A dense matrix stored column by column: element (r, c) at c * rows + r.
struct SGeoDenseMatrix {
  SGeoDenseMatrix(uint32_t rowCount, uint32_t columnCount, float fill)
      : rows(rowCount), columns(columnCount), values(size_t(rowCount) * columnCount, fill) {}
  float& At(uint32_t r, uint32_t c) { return values[size_t(c) * rows + r]; }
  float At(uint32_t r, uint32_t c) const { return values[size_t(c) * rows + r]; }

  uint32_t rows;
  uint32_t columns;
  std::vector<float> values;
};

// Gaussian elimination with partial pivoting of the n x n matrix (changed in
// place) against n right-hand positions (also changed), solved per
// coordinate; `out` gets the n solutions.
void SolveLinearSystem(SGeoDenseMatrix& a, std::vector<CGeoVector3>& rhs, std::vector<CGeoVector3>& out);

class CGeoSpline {
 public:
  // What the parameter table is keyed by.
  enum ETableMode : uint32_t { kTableNone = 0, kTableByLength = 1, kTableByX = 2 };

  explicit CGeoSpline(uint32_t tableMode);

  // Appends a key (key value 0); from two keys on, the control points and the
  // table follow. Returns the key count.
  uint32_t AddKey(const CGeoVector3& position);
  // Out-of-range indices change nothing.
  void SetKey(uint32_t index, const CGeoVector3& position);
  void SetSamplesPerSegment(uint32_t count);
  void SetControlPoint(uint32_t index, const CGeoVector3& position);
  void AddControlPoint(const CGeoVector3& position);

  // By index, t in [0, key count - 1] (a whole t above 0 is the end of the
  // segment before it); by key, the key value (distance or x). Values out of
  // range are held at the ends; fewer than two keys give the first key (or
  // the origin).
  CGeoVector3 Evaluate(float t, bool byKey);
  // The segment a key value falls in; the key count when it lies past them all.
  uint32_t FindSegment(float value) const;

  uint32_t GetKeyCount() const { return static_cast<uint32_t>(m_keys.size()); }
  const CGeoVector3& GetKey(uint32_t index) const { return m_keys[index].position; }
  float GetKeyValue(uint32_t index) const { return m_keys[index].value; }
  const std::vector<CGeoVector3>& GetControlPoints() const { return m_controls; }
  // The last key's value: the curve's length in distance mode.
  float GetLength() const { return m_keys.empty() ? 0.0f : m_keys.back().value; }
  const std::map<float, float>& GetTable() const { return m_table; }

 private:
  struct SKey {
    CGeoVector3 position;
    float value = 0.0f;
  };
  void ComputeControlPoints();
  void BuildTable();
  CGeoVector3 EvaluateSegment(uint32_t segment, float u);

  float m_segment[4][4] = {};
  std::vector<SKey> m_keys;
  std::vector<CGeoVector3> m_controls;
  std::map<float, float> m_table;
  float m_runningKey = 0.0f;
  uint32_t m_samples = 10;
  uint32_t m_mode;
};
