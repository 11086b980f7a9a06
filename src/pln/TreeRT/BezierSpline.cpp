/*
 * Turns spline text into a lookup table and evaluates it with a random offset. Parse feeds
 * AddControlPoint, which grows the control polygon; BuildTable samples that polygon through
 * EvaluateCurve and resamples it by x, and Evaluate and EvaluateVariance read only the table. The
 * table is not updated when points change, so BuildTable must run again after any AddControlPoint.
 * CreateFromText performs these steps once per text and hands out copies.
 */
#include "pln/TreeRT/BezierSpline.h"

#include <charconv>
#include <cmath>

#include "pln/TreeRT/TreeRandom.h"

// Operands of different dimension give a result of the smaller one; its remaining components stay
// 0.
CFloatTuple CFloatTuple::operator+(const CFloatTuple& o) const {
  CFloatTuple r(m_dimension < o.m_dimension ? m_dimension : o.m_dimension);
  for (int i = 0; i < r.m_dimension; ++i) r.m_v[i] = m_v[i] + o.m_v[i];
  return r;
}

CFloatTuple CFloatTuple::operator-(const CFloatTuple& o) const {
  CFloatTuple r(m_dimension < o.m_dimension ? m_dimension : o.m_dimension);
  for (int i = 0; i < r.m_dimension; ++i) r.m_v[i] = m_v[i] - o.m_v[i];
  return r;
}

CFloatTuple CFloatTuple::operator*(float s) const {
  CFloatTuple r(*this);
  for (int i = 0; i < m_dimension; ++i) r.m_v[i] *= s;
  return r;
}

float CFloatTuple::Length() const {
  float sum = 0.0f;
  for (int i = 0; i < m_dimension; ++i) sum += m_v[i] * m_v[i];
  return std::sqrt(sum);
}

void CFloatTuple::Normalize() {
  const float length = Length();
  // A zero tuple stays zero instead of becoming NaN, which AddControlPoint relies on for control
  // points without a tangent.
  if (length == 0.0f) return;
  for (int i = 0; i < m_dimension; ++i) m_v[i] /= length;
}

namespace {
// One white-space separated token; false at the end of the text or for a
// token longer than the 243 characters a spline token may have.
bool SplineNextToken(std::string_view text, size_t& at, std::string_view& token) {
  auto white = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (at < text.size() && white(text[at])) ++at;
  const size_t start = at;
  while (at < text.size() && !white(text[at])) ++at;
  token = text.substr(start, at - start);
  return !token.empty() && token.size() <= 243;
}

// The C library's string-to-double on the token: the longest numeric prefix, 0 without one.
double SplineToDouble(std::string_view token) {
  const char* begin = token.data();
  const char* end = begin + token.size();
  // from_chars does not accept a leading plus sign, so it is skipped here.
  if (begin != end && *begin == '+') ++begin;
  double value = 0.0;
  const auto result = std::from_chars(begin, end, value);
  // A number outside the range of double gives 0 as well, not infinity.
  return result.ec == std::errc() ? value : 0.0;
}

int SplineToInt(std::string_view token) {
  const char* begin = token.data();
  const char* end = begin + token.size();
  if (begin != end && *begin == '+') ++begin;
  long long value = 0;
  const auto result = std::from_chars(begin, end, value);
  // Too large for long long, so only the sign decides; values that fit there but not in 32 bits
  // are clamped below. 3000000000 becomes INT32_MAX.
  if (result.ec == std::errc::result_out_of_range) return begin != end && *begin == '-' ? INT32_MIN : INT32_MAX;
  if (result.ec != std::errc()) return 0;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int>(value);
}
}  // namespace

// Expects the word BezierSpline, then min, max and variance, an opening brace, a count, and five
// numbers per point: x, y, tangent x, tangent y, handle length. Text after the last point is not
// looked at. Points are appended to those already held, and a failure keeps whatever was read
// before it, so use a fresh object.
bool CBezierSpline::Parse(std::string_view text) {
  size_t at = 0;
  std::string_view token;
  if (!SplineNextToken(text, at, token) || token != "BezierSpline") return false;
  float values[3];
  for (float& v : values) {
    if (!SplineNextToken(text, at, token)) return false;
    v = static_cast<float>(SplineToDouble(token));
  }
  min = values[0];
  max = values[1];
  variance = values[2];
  // Only the first character is checked and the whole token is consumed, so the count must be
  // separated from the brace by white space.
  if (!SplineNextToken(text, at, token) || token[0] != '{') return false;
  if (!SplineNextToken(text, at, token)) return false;
  const int n = SplineToInt(token);
  if (n <= 0) return false;
  for (int i = 0; i < n; ++i) {
    float g[5];
    for (float& v : g) {
      // A text that ends early is refused, never read past.
      if (!SplineNextToken(text, at, token)) return false;
      v = static_cast<float>(SplineToDouble(token));
    }
    AddControlPoint(CFloatTuple(g[0], g[1]), CFloatTuple(g[2], g[3]), g[4]);
  }
  // A single point parses without error but spans no segment, so it counts as incomplete.
  return points.size() >= 2;
}

// The tangent is normalized, so length alone sets how far the handles lie from the point. Each
// point after the first adds the previous point's outgoing handle, its own incoming handle and
// itself, giving 3n - 2 polygon entries for n points. From (0,0) with tangent (1,0) to (1,1) with
// tangent (0,1), both of length 0.3, the handles are (0.3,0) and (1,0.7).
void CBezierSpline::AddControlPoint(const CFloatTuple& point, const CFloatTuple& tangent, float length) {
  CFloatTuple t = tangent;
  t.Normalize();
  if (!points.empty()) {
    controlPolygon.push_back(points.back() + tangents.back() * lengths.back());
    controlPolygon.push_back(point - t * length);
  }
  points.push_back(point);
  controlPolygon.push_back(point);
  tangents.push_back(t);
  lengths.push_back(length);
}

// Repeated linear interpolation between the four control points (de Casteljau), for the first two
// components only.
CFloatTuple CBezierSpline::EvaluateSegment(const CFloatTuple& p0, const CFloatTuple& p1, const CFloatTuple& p2,
                                           const CFloatTuple& p3, float t) {
  CFloatTuple r(0.0f, 0.0f);
  for (int k = 0; k < 2; ++k) {
    const float a = p0[k] + (p1[k] - p0[k]) * t;
    const float b = p1[k] + (p2[k] - p1[k]) * t;
    const float c = p2[k] + (p3[k] - p2[k]) * t;
    const float d = a + (b - a) * t;
    const float e = b + (c - b) * t;
    r[k] = d + (e - d) * t;
  }
  return r;
}

// t runs along the chain with an equal share for each segment; it is not x. With three points, t =
// 0.75 gives b = 1.5: segment 1, polygon entries 3 to 6, halfway through.
CFloatTuple CBezierSpline::EvaluateCurve(float t) const {
  const size_t n = points.size();
  if (n < 2) return CFloatTuple(0.0f, 0.0f);
  // Written as a negation so that NaN also becomes 0.
  if (!(t >= 0.0f)) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  const float b = static_cast<float>(t * static_cast<float>(n - 1));
  const float f = b - std::trunc(b);
  // At t = 1 there is no further segment; indexing on would read past the end of the polygon.
  if (b >= static_cast<float>(n - 1)) return points[n - 1];
  const size_t i = static_cast<size_t>(b);
  return EvaluateSegment(controlPolygon[3 * i], controlPolygon[3 * i + 1], controlPolygon[3 * i + 2],
                         controlPolygon[3 * i + 3], f);
}

void CBezierSpline::BuildTable(int count) {
  table.clear();
  // One point or none has no x interval to interpolate in: no table, and the
  // spline evaluates to 0 like a default one.
  if (points.size() < 2 || count < 3) return;
  // First the curve is sampled evenly in t, then those samples are inverted so that table entries
  // are evenly spaced in x.
  std::vector<CFloatTuple> s(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) s[static_cast<size_t>(i)] = EvaluateCurve(static_cast<float>(i) / count);
  table.resize(static_cast<size_t>(count));
  table[0] = points[0];
  int k = 0;
  for (int i = 1; i <= count - 2; ++i) {
    const float c = static_cast<float>(i) / count;
    // The search resumes at the last interval found, because c only grows; this expects x to
    // increase along the curve. If no interval contains c, the previous one is kept and its line
    // extended.
    for (int j = k; j <= count - 2; ++j) {
      if (s[j][0] <= c && c < s[j + 1][0]) {
        k = j;
        break;
      }
    }
    // For c = 0.5 between samples (0.498, 0.2) and (0.502, 0.4), y is 0.3. Where both samples
    // share one x there is no slope, and the first y is taken.
    const float dx = s[k + 1][0] - s[k][0];
    const float y = dx != 0.0f ? s[k][1] + (c - s[k][0]) / dx * (s[k + 1][1] - s[k][1]) : s[k][1];
    table[static_cast<size_t>(i)] = CFloatTuple(c, y, 0.0f, 0.0f, 0.0f);
  }
  table[static_cast<size_t>(count - 1)] = points.back();
}

namespace {
// Table index of x, clamped: callers pass [0, 1], stored data may not.
int SplineIndex(float value) {
  // The negated test sends NaN to entry 0 too, before the cast to int, which would be undefined
  // for it.
  if (!(value > 0.0f)) return 0;
  if (value >= 499.0f) return 499;
  return static_cast<int>(value);
}
}  // namespace

float CBezierSpline::Evaluate(float x, CTreeRandom& random) const {
  // A table built with another count is refused too, since the index arithmetic below is fixed to
  // 500 entries.
  if (table.size() != kTableSize) return 0.0f;
  random.EnsureSeeded();
  const int k = SplineIndex(x * 499.0f);
  float y;
  if (k == 499) {
    y = table[499][1];
  } else {
    // 0.002004008 is 1/499, the spacing of the entries in x. For x = 0.5, k is 249 and the result
    // lies halfway between entries 249 and 250.
    y = table[k][1] + (x - k * 0.002004008f) * 499.0f * (table[k + 1][1] - table[k][1]);
  }
  // The draw is made even when variance is 0, so the random sequence does not depend on the
  // curve's settings. With min 2, max 6 and y 0.25 the centre is 3.
  return random.Range(-variance, variance) + static_cast<float>(min + y * (max - min));
}

float CBezierSpline::EvaluateVariance(float x, CTreeRandom& random) const {
  if (table.size() != kTableSize) return 0.0f;
  random.EnsureSeeded();
  // Adding 0.5 before truncation picks the nearest entry; there is no interpolation here. min and
  // max play no part: y 0.5 with variance 0.2 draws from -0.1 to 0.1.
  const float y = table[SplineIndex(x * 499.0f + 0.5f)][1];
  const float v = static_cast<float>(y * variance);
  return random.Range(-v, v);
}

CBezierSpline CBezierSpline::CreateFromText(CBezierSplineCache& cache, const std::string& text, bool* complete) {
  auto it = cache.m_entries.find(text);
  if (it == cache.m_entries.end()) {
    CBezierSpline spline;
    const bool ok = spline.Parse(text);
    // Runs even after a failed parse: with two or more points read, the spline can still be
    // evaluated, otherwise the table stays empty. The entry is cached with its flag, so a bad text
    // is not parsed again.
    spline.BuildTable(kTableSize);
    it = cache.m_entries.emplace(text, CBezierSplineCache::SEntry{std::make_unique<CBezierSpline>(spline), ok}).first;
  }
  if (complete) *complete = it->second.complete;
  // Returns a copy, table included, so a caller's changes never reach the cached spline and the
  // copy outlives a Clear.
  return *it->second.spline;
}
