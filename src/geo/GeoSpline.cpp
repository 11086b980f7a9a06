/*
 * Builds a cubic spline from keys and evaluates it by curve parameter, by distance or by x. Adding
 * or moving a key runs ComputeControlPoints and then BuildTable; the order matters, because the
 * table is sampled from the curve that the control points define. A lookup by key finds the
 * segment from the key values, takes the parameter from the table and hands both to
 * EvaluateSegment. For n keys ComputeControlPoints leaves n + 2 control points, and segment i uses
 * those from i to i + 3.
 */
#include "geo/GeoSpline.h"

#include <cmath>
#include <iterator>

void SolveLinearSystem(SGeoDenseMatrix& a, std::vector<CGeoVector3>& rhs, std::vector<CGeoVector3>& out) {
  const uint32_t n = a.rows;
  out.assign(n, CGeoVector3());
  // `out` already holds n zero vectors here, so a system whose sizes do not fit gives n origins.
  if (n == 0 || a.columns < n || rhs.size() < n) return;
  for (uint32_t b = 0; b + 1 < n; ++b) {
    uint32_t pivot = b;
    for (uint32_t r = b + 1; r < n; ++r) {
      if (std::fabs(a.At(r, b)) > std::fabs(a.At(pivot, b))) pivot = r;
    }
    if (std::fabs(a.At(pivot, b)) > 0.0f && pivot != b) {
      for (uint32_t c = b; c < n; ++c) std::swap(a.At(b, c), a.At(pivot, c));
      std::swap(rhs[b], rhs[pivot]);
    }
    for (uint32_t i = b + 1; i < n; ++i) {
      const float w = a.At(i, b) / a.At(b, b);
      // The entry at (i, b) keeps its old value instead of 0: back substitution reads only the
      // diagonal and what lies to its right.
      for (uint32_t c = b + 1; c < n; ++c) a.At(i, c) -= w * a.At(b, c);
      rhs[i] -= rhs[b] * w;
    }
  }
  for (uint32_t k = n; k-- > 0;) {
    CGeoVector3 sum = rhs[k];
    for (uint32_t j = k + 1; j < n; ++j) sum -= out[j] * a.At(k, j);
    out[k] = sum * (1.0f / a.At(k, k));
  }
}

CGeoSpline::CGeoSpline(uint32_t tableMode) : m_mode(tableMode) { m_table[0.0f] = 0.0f; }

uint32_t CGeoSpline::AddKey(const CGeoVector3& position) {
  m_keys.push_back({position, 0.0f});
  if (m_keys.size() >= 2) {
    ComputeControlPoints();
    BuildTable();
  }
  return GetKeyCount();
}

void CGeoSpline::SetKey(uint32_t index, const CGeoVector3& position) {
  if (index >= m_keys.size()) return;
  m_keys[index].position = position;
  if (m_keys.size() >= 2) {
    // Solves every control point anew, so those set by hand are lost.
    ComputeControlPoints();
    BuildTable();
  }
}

void CGeoSpline::SetSamplesPerSegment(uint32_t count) {
  m_samples = count;
  // The control points do not depend on the sample count, so those set by hand survive.
  if (m_keys.size() >= 2) BuildTable();
}

void CGeoSpline::SetControlPoint(uint32_t index, const CGeoVector3& position) {
  if (index >= m_controls.size()) return;
  m_controls[index] = position;
  BuildTable();
}

void CGeoSpline::AddControlPoint(const CGeoVector3& position) { m_controls.push_back(position); }

void CGeoSpline::ComputeControlPoints() {
  m_controls.clear();
  const size_t n = m_keys.size();
  auto p = [&](size_t i) { return m_keys[i].position; };
  if (n < 2) return;
  if (n == 2) {
    // Evenly spaced control points give a straight line at constant speed. Keys at x = 0 and 6
    // give -6, 0, 6, 12, and the curve starts at (-6 + 4 * 0 + 6) / 6 = 0.
    m_controls = {p(0) * 2.0f - p(1), p(0), p(1), p(1) * 2.0f - p(0)};
    return;
  }
  if (n == 3) {
    // The curve meets the middle key when p(0) + 4 x1 + p(2) = 6 p(1). Keys at 0, 6, 0 give x1 =
    // 9, and (0 + 4 * 9 + 0) / 6 = 6.
    const CGeoVector3 x1 = (p(1) * 6.0f - p(0) - p(2)) * 0.25f;
    m_controls = {p(0) * 2.0f - x1, p(0), x1, p(2), p(2) * 2.0f - x1};
    return;
  }
  const uint32_t count = static_cast<uint32_t>(n);
  SGeoDenseMatrix a(count, count, 0.0f);
  std::vector<CGeoVector3> rhs(n);
  // x[0] and x[n - 1] are the outermost control points, the other x the inner ones. The second
  // control point is the key p(0) itself, so zero curvature there means x[0] + x[1] = 2 p(0).
  a.At(0, 0) = 1.0f;
  a.At(0, 1) = 1.0f;
  rhs[0] = p(0) * 2.0f;
  a.At(1, 1) = 4.0f;
  a.At(1, 2) = 1.0f;
  rhs[1] = p(1) * 6.0f - p(0);
  for (uint32_t j = 2; j + 3 <= count; ++j) {
    a.At(j, j - 1) = 1.0f;
    a.At(j, j) = 4.0f;
    a.At(j, j + 1) = 1.0f;
    rhs[j] = p(j) * 6.0f;
  }
  a.At(count - 2, count - 3) = 1.0f;
  a.At(count - 2, count - 2) = 4.0f;
  rhs[n - 2] = p(n - 2) * 6.0f - p(n - 1);
  a.At(count - 1, count - 2) = 1.0f;
  a.At(count - 1, count - 1) = 1.0f;
  rhs[n - 1] = p(n - 1) * 2.0f;
  std::vector<CGeoVector3> x;
  SolveLinearSystem(a, rhs, x);
  m_controls.push_back(x[0]);
  m_controls.push_back(p(0));
  for (size_t k = 1; k + 1 < n; ++k) m_controls.push_back(x[k]);
  m_controls.push_back(p(n - 1));
  m_controls.push_back(x[n - 1]);
}

void CGeoSpline::BuildTable() {
  m_table.clear();
  m_runningKey = 0.0f;
  if (m_keys.size() < 2) {
    m_table[0.0f] = 0.0f;
    return;
  }
  CGeoVector3 previous = Evaluate(0.0f, false);
  m_table[0.0f] = 0.0f;
  const uint32_t segments = GetKeyCount() - 1;
  const float s = static_cast<float>(m_samples);
  for (uint32_t i = 0; i < segments; ++i) {
    for (uint32_t j = 1; j <= m_samples; ++j) {
      // Dividing a whole count keeps rounding from adding up: with 10 samples, i = 2 and j = 5
      // give 25 / 10 = 2.5.
      const float parameter = static_cast<float>(i * m_samples + j) / s;
      const CGeoVector3 sample = Evaluate(parameter, false);
      if (m_mode == kTableByLength) {
        m_runningKey += (sample - previous).Length();
      } else if (m_mode == kTableByX) {
        m_runningKey = sample.x;
      }
      // Where the key repeats, the later parameter replaces the earlier one.
      if (m_mode == kTableByLength || m_mode == kTableByX) m_table[m_runningKey] = parameter;
      previous = sample;
    }
    m_keys[i + 1].value = m_runningKey;
  }
}

uint32_t CGeoSpline::FindSegment(float value) const {
  for (uint32_t i = 0; i < m_keys.size(); ++i) {
    // With key values 0, 10, 25, a value of 12 gives segment 1, and 10 gives 1 as well, since a
    // key starts its own segment.
    if (value < m_keys[i].value) return i == 0 ? 0 : i - 1;
    if (value == m_keys[i].value) return i;
  }
  return GetKeyCount();
}

CGeoVector3 CGeoSpline::EvaluateSegment(uint32_t segment, float u) {
  // Control points changed by hand may leave a segment without its four.
  if (size_t(segment) + 4 > m_controls.size()) return {};
  // m_segment is scratch space shared by all evaluations, so concurrent calls on one spline need a
  // lock outside.
  for (uint32_t r = 0; r < 4; ++r) {
    const CGeoVector3& c = m_controls[segment + r];
    m_segment[r][0] = c.x;
    m_segment[r][1] = c.y;
    m_segment[r][2] = c.z;
    m_segment[r][3] = 1.0f;
  }
  const float v = 1.0f - u;
  const float u2 = u * u;
  const float u3 = u2 * u;
  const float w[4] = {v * v * v / 6.0f, (3.0f * u3 - 6.0f * u2 + 4.0f) / 6.0f,
                      (-3.0f * u3 + 3.0f * u2 + 3.0f * u + 1.0f) / 6.0f, u3 / 6.0f};
  CGeoVector3 point;
  for (uint32_t r = 0; r < 4; ++r) {
    point.x += w[r] * m_segment[r][0];
    point.y += w[r] * m_segment[r][1];
    point.z += w[r] * m_segment[r][2];
  }
  return point;
}

CGeoVector3 CGeoSpline::Evaluate(float t, bool byKey) {
  if (m_keys.size() < 2) return m_keys.empty() ? CGeoVector3() : m_keys.front().position;
  // Values from outside (take files) may be out of range or not numbers:
  // they are held at the ends instead of indexing past the control points.
  if (!(t > 0.0f)) t = 0.0f;
  const uint32_t segments = GetKeyCount() - 1;
  if (!byKey) {
    if (t > static_cast<float>(segments)) t = static_cast<float>(segments);
    float h = std::floor(t);
    // A whole t ends the segment before it: with 4 keys, t = 3 becomes segment 2 at u = 1, as
    // there is no segment 3.
    if (h == t && t > 0.0f) h = t - 1.0f;
    return EvaluateSegment(static_cast<uint32_t>(h), t - h);
  }
  if (t == 0.0f) return m_keys.front().position;
  if (t >= m_keys.back().value) return m_keys.back().position;
  const uint32_t h = FindSegment(t);
  if (h >= segments) return {};
  auto upper = m_table.upper_bound(t);
  if (m_table.size() < 2) return EvaluateSegment(h, 0.0f);
  if (upper == m_table.begin()) ++upper;
  if (upper == m_table.end()) --upper;
  const auto lower = std::prev(upper);
  const float k1 = lower->first, k2 = upper->first;
  const float p1 = lower->second, p2 = upper->second;
  const float hf = static_cast<float>(h);
  // Interpolates the parameter between the two table entries, relative to the segment start.
  // Entries 4 -> 2.3 and 6 -> 2.4 with t = 5 and h = 2 give u = 0.35.
  const float u = (t - k1) / (k2 - k1) * (p2 - hf) + (k2 - t) / (k2 - k1) * (p1 - hf);
  return EvaluateSegment(h, u);
}
