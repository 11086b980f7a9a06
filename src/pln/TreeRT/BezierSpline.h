#pragma once
// Curves over [0, 1] that shape branches, fronds and levels of a tree: a chain
// of cubic Bezier segments read from one line of text, sampled once into a
// 500-entry table and evaluated by lookup, mapped onto a range, plus a
// uniform random offset.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CTreeRandom;

class CFloatTuple {
 public:
  CFloatTuple() = default;
  explicit CFloatTuple(int dimension) : m_dimension(dimension < 5 ? (dimension < 0 ? 0 : dimension) : 5) {}
  CFloatTuple(float x, float y) : m_dimension(2) {
    m_v[0] = x;
    m_v[1] = y;
  }
  CFloatTuple(float a, float b, float c, float d, float e) : m_v{a, b, c, d, e}, m_dimension(5) {}

  float& operator[](int i) { return m_v[i]; }
  float operator[](int i) const { return m_v[i]; }
  int Dimension() const { return m_dimension; }

  CFloatTuple operator+(const CFloatTuple& o) const;
  CFloatTuple operator-(const CFloatTuple& o) const;
  CFloatTuple operator*(float s) const;
  float Length() const;
  void Normalize();

 private:
  float m_v[5] = {0, 0, 0, 0, 0};
  int m_dimension = 3;
};

class CBezierSplineCache;

class CBezierSpline {
 public:
  static constexpr int kTableSize = 500;

  // Through the cache: one parse and table build per distinct text. `complete`
  // (optional) tells whether the text held every announced number and at
  // least two control points; the file reader refuses anything less.
  static CBezierSpline CreateFromText(CBezierSplineCache& cache, const std::string& text, bool* complete = nullptr);

  // Returns whether the text was complete (see above).
  bool Parse(std::string_view text);
  void AddControlPoint(const CFloatTuple& point, const CFloatTuple& tangent, float length);
  void BuildTable(int count);
  CFloatTuple EvaluateCurve(float t) const;
  static CFloatTuple EvaluateSegment(const CFloatTuple& p0, const CFloatTuple& p1, const CFloatTuple& p2,
                                     const CFloatTuple& p3, float t);
  // min + y(x) (max - min) + a draw in [-variance, variance]; one draw per call,
  // none (and 0) without a table.
  float Evaluate(float x, CTreeRandom& random) const;
  // A draw in [-v, v] with v = y(nearest entry) x variance.
  float EvaluateVariance(float x, CTreeRandom& random) const;

  float min = 0.0f;
  float max = 1.0f;
  float variance = 0.0f;
  std::vector<CFloatTuple> points;
  std::vector<CFloatTuple> tangents;
  std::vector<float> lengths;
  std::vector<CFloatTuple> table;
  std::vector<CFloatTuple> controlPolygon;
};

// Parsed splines by their full text, owned by one tree-runtime context and
// cleared when its last tree goes.
class CBezierSplineCache {
 public:
  void Clear() { m_entries.clear(); }
  size_t Size() const { return m_entries.size(); }

 private:
  friend class CBezierSpline;
  struct SEntry {
    std::unique_ptr<CBezierSpline> spline;
    bool complete = false;
  };
  std::map<std::string, SEntry, std::less<>> m_entries;
};
