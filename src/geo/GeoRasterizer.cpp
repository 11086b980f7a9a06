#include "geo/GeoRasterizer.h"

#include <algorithm>
#include <cmath>

#include "geo/GeoMesh.h"

namespace {

// The clip volume -w <= x, y, z <= w; a point is inside a plane when
// a x + b y + c z + d w > 0.
constexpr float kClipPlanes[6][4] = {{0, 0, 1, 1},  {0, 0, -1, 1}, {1, 0, 0, 1},
                                     {-1, 0, 0, 1}, {0, 1, 0, 1},  {0, -1, 0, 1}};

// Floor of a screen coordinate as a cell index. Projected polygons lie in the
// viewport, so the clamp only matters for values clipping could not tame.
int32_t FloorToInt(float v) {
  const float f = std::floor(v);
  if (!(f > -1e9f)) return -1000000000;
  if (!(f < 1e9f)) return 1000000000;
  return static_cast<int32_t>(f);
}

int32_t CeilToInt(float v) { return -FloorToInt(-v); }

}  // namespace

CGeoRasterizer::CGeoRasterizer() = default;

void CGeoRasterizer::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
  m_halfWidth = static_cast<float>(width) / 2.0f;
  m_halfHeight = static_cast<float>(height) / 2.0f;
  m_centreX = static_cast<float>(x) + m_halfWidth;
  m_centreY = static_cast<float>(y) + m_halfHeight;
  m_left = static_cast<float>(x);
  m_right = static_cast<float>(x + width);
  m_firstRow = y;
  m_endRow = y + height;
}

void CGeoRasterizer::UpdateCombined() { m_combined = m_model * m_projection; }

void CGeoRasterizer::SetTransform(uint32_t slot, const CGeoMatrix44& m) {
  if (slot > 1) {
    SetError(kInvalidEnum);
    return;
  }
  (slot == 0 ? m_model : m_projection) = m;
  (slot == 0 ? m_modelIdentity : m_projectionIdentity) = false;
  UpdateCombined();
}

void CGeoRasterizer::LoadIdentity(uint32_t slot) {
  if (slot > 1) {
    SetError(kInvalidEnum);
    return;
  }
  (slot == 0 ? m_model : m_projection) = CGeoMatrix44::Identity();
  (slot == 0 ? m_modelIdentity : m_projectionIdentity) = true;
  UpdateCombined();
}

void CGeoRasterizer::Begin(uint32_t mode) {
  if (m_mode != 0) {
    SetError(kInvalidOperation);
    return;
  }
  m_mode = mode;
  m_count = 0;
}

void CGeoRasterizer::Vertex(float x, float y, float z, float w) {
  if (m_mode == kLines) {
    SetError(kInvalidEnum);
    return;
  }
  if (m_mode != kQuads && m_mode != kPolygon && m_mode != kTriangles) {
    SetError(kInvalidOperation);
    return;
  }
  m_input[m_count++] = {x, y, z, w};
  if (m_mode == kTriangles && m_count == 3) {
    Draw(m_input, 3);
    m_count = 0;
  } else if (m_mode == kQuads && m_count == 4) {
    Draw(m_input, 4);
    m_count = 0;
  } else if (m_mode == kPolygon && m_count == kPolygonChunk) {
    // The polygon goes on as a fan from its first vertex.
    Draw(m_input, kPolygonChunk);
    m_input[1] = m_input[kPolygonChunk - 1];
    m_count = 2;
  }
}

void CGeoRasterizer::End() {
  if (m_mode == 0) {
    SetError(kInvalidOperation);
    return;
  }
  if (m_mode == kPolygon) Draw(m_input, m_count);
  m_mode = 0;
  m_count = 0;
}

void CGeoRasterizer::DrawMesh(const CGeoMesh& mesh) {
  if (m_mode != 0) SetError(kInvalidOperation);
  m_mode = kTriangles;
  const auto& idx = mesh.GetIndices();
  const auto& verts = mesh.GetVertices();
  const uint32_t vertexCount = verts.GetCount();
  for (uint32_t t = 0; t + 3 <= idx.GetCount(); t += 3) {
    SVertex tri[3];
    bool valid = true;
    for (uint32_t k = 0; k < 3; ++k) {
      const uint16_t i = idx[t + k];
      valid = valid && i < vertexCount;
      if (valid) tri[k] = {verts[i].x, verts[i].y, verts[i].z, 1.0f};
    }
    // A mesh filled in code may name a vertex it lacks: that triangle is skipped.
    if (valid) Draw(tri, 3);
  }
  m_mode = 0;
  m_count = 0;
}

void CGeoRasterizer::Draw(const SVertex* vertices, uint32_t count) {
  if (count < 3) return;
  SVertex* cur = m_work;
  SVertex* other = m_clipped;
  if (m_modelIdentity && m_projectionIdentity) {
    std::copy(vertices, vertices + count, cur);
  } else {
    const float(&m)[4][4] = m_combined.m;
    for (uint32_t i = 0; i < count; ++i) {
      const SVertex& v = vertices[i];
      cur[i] = {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0] + v.w * m[3][0],
                v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1] + v.w * m[3][1],
                v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2] + v.w * m[3][2],
                v.x * m[0][3] + v.y * m[1][3] + v.z * m[2][3] + v.w * m[3][3]};
    }
  }
  uint32_t n = count;
  for (const auto& plane : kClipPlanes) {
    n = ClipPlane(plane, cur, n, other);
    std::swap(cur, other);
    if (n == 0) return;
  }
  for (uint32_t i = 0; i < n; ++i) {
    SVertex& v = cur[i];
    const float a = 1.0f / v.w;
    v = {m_centreX + m_halfWidth * (a * v.x), m_centreY + m_halfHeight * (a * v.y), a * v.z, 1.0f};
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return;
  }
  if (coverageMode == kConservative) {
    ScanCover(cur, n);
  } else {
    ScanCentre(cur, n);
  }
}

// Sutherland-Hodgman against one plane; fewer than three vertices left means
// nothing is left.
uint32_t CGeoRasterizer::ClipPlane(const float (&p)[4], const SVertex* in, uint32_t n, SVertex* out) const {
  auto dist = [&](const SVertex& v) { return p[0] * v.x + p[1] * v.y + p[2] * v.z + p[3] * v.w; };
  uint32_t m = 0;
  const SVertex* prev = &in[n - 1];
  float dPrev = dist(*prev);
  for (uint32_t i = 0; i < n && m + 2 <= kMaxVertices; ++i) {
    const SVertex& cur = in[i];
    const float dCur = dist(cur);
    const bool inPrev = dPrev > 0.0f;
    const bool inCur = dCur > 0.0f;
    if (inPrev != inCur) {
      // From the inside vertex A towards the outside one B.
      const SVertex& a = inCur ? cur : *prev;
      const SVertex& b = inCur ? *prev : cur;
      const float da = inCur ? dCur : dPrev;
      const float ex = a.x * b.w - a.w * b.x;
      const float ey = a.y * b.w - a.w * b.y;
      const float ez = a.z * b.w - a.w * b.z;
      const float k = p[0] * ex + p[1] * ey + p[2] * ez;
      if (k != 0.0f) {
        const float s = da / k;
        out[m++] = {a.x - ex * s, a.y - ey * s, a.z - ez * s, a.w};
      }
    }
    if (inCur) out[m++] = cur;
    prev = &cur;
    dPrev = dCur;
  }
  return m < 3 ? 0 : m;
}

void CGeoRasterizer::AddSpan(int32_t row, int32_t first, int32_t length) { m_spans.Add({row, first, length}); }

namespace {

// One side of a convex polygon walked from its top vertex downwards, edge by
// edge, until the next edge would run upwards or every edge has been used.
struct SChain {
  uint32_t n;
  uint32_t cur;
  int32_t step;
  uint32_t used = 0;
  float ax = 0, ay = 0, bx = 0, by = 0;  // the current edge

  template <class V>
  bool Advance(const V* v) {
    if (used + 1 >= n) return false;
    const uint32_t next = (cur + n + static_cast<uint32_t>(step)) % n;
    if (v[next].y < v[cur].y) return false;
    ax = v[cur].x;
    ay = v[cur].y;
    bx = v[next].x;
    by = v[next].y;
    cur = next;
    ++used;
    return true;
  }
  float XAt(float y) const { return by == ay ? ax : ax + (y - ay) * ((bx - ax) / (by - ay)); }
};

template <class V>
uint32_t TopVertex(const V* v, uint32_t n) {
  uint32_t top = 0;
  for (uint32_t i = 1; i < n; ++i) {
    if (v[i].y < v[top].y) top = i;
  }
  return top;
}

}  // namespace

// Cells whose centre lies in the polygon: rows whose centre lies in
// (top, bottom], columns whose centre lies in (left edge, right edge] at the
// row's centre.
void CGeoRasterizer::ScanCentre(const SVertex* v, uint32_t n) {
  const uint32_t top = TopVertex(v, n);
  SChain chain[2] = {{n, top, 1}, {n, top, -1}};
  float x[2] = {0, 0};
  float slope[2] = {0, 0};
  int32_t end[2] = {0, 0};
  int32_t row = FloorToInt(v[top].y + 0.5f);
  // Moves a chain to its next edge that covers a row.
  auto next = [&](int c) {
    while (chain[c].Advance(v)) {
      const SChain& e = chain[c];
      const int32_t r0 = FloorToInt(e.ay + 0.5f);
      const int32_t r1 = FloorToInt(e.by + 0.5f);
      if (r1 <= r0) continue;
      slope[c] = (e.bx - e.ax) / (e.by - e.ay);
      x[c] = (static_cast<float>(r0) + 1.0f - (e.ay + 0.5f)) * slope[c] + e.ax + 0.5f;
      end[c] = r1;
      return true;
    }
    return false;
  };
  if (!next(0) || !next(1)) return;
  for (;;) {
    for (int c = 0; c < 2; ++c) {
      while (end[c] <= row) {
        if (!next(c)) return;
      }
    }
    // Rows past the viewport add nothing; far above it (what clipping left
    // of extreme coordinates) the walk jumps instead of stepping billions of
    // rows. Near it, it steps as always, so ordinary spans stay exact.
    if (row >= m_endRow) return;
    if (m_firstRow - row > (1 << 16)) {
      const int32_t skip = std::min({m_firstRow, end[0], end[1]}) - row - 1;
      if (skip > 0) {
        row += skip;
        x[0] += slope[0] * static_cast<float>(skip);
        x[1] += slope[1] * static_cast<float>(skip);
        continue;
      }
    }
    const int32_t a = FloorToInt(std::min(x[0], x[1]));
    const int32_t b = FloorToInt(std::max(x[0], x[1]));
    // The polygon lies in the viewport; the bounds only guard the callers'
    // grids against what rounding could not keep inside.
    if (row >= m_firstRow && row < m_endRow) {
      const int32_t first = std::max(a, FloorToInt(m_left));
      const int32_t last = std::min(b, FloorToInt(m_right));
      AddSpan(row, first, std::max(0, last - first));
    }
    ++row;
    x[0] += slope[0];
    x[1] += slope[1];
  }
}

// Every cell the polygon touches: whole bands [j, j + 1), each spanning the
// polygon's x range within the band (the chains' x at both borders and every
// vertex inside the band).
void CGeoRasterizer::ScanCover(const SVertex* v, uint32_t n) {
  const uint32_t top = TopVertex(v, n);
  SChain chain[2] = {{n, top, 1}, {n, top, -1}};
  if (!chain[0].Advance(v) || !chain[1].Advance(v)) return;
  bool ended = false;
  for (int32_t band = FloorToInt(v[top].y); !ended; ++band) {
    // Bands past the viewport add nothing. Bands above it are passed by
    // moving the chains to their first edge that reaches the viewport: each
    // band is computed from the chains alone, so the spans stay the same, and
    // what clipping left of extreme coordinates takes no billions of steps.
    if (band >= m_endRow) return;
    if (band < m_firstRow) {
      for (SChain& c : chain) {
        while (c.by < static_cast<float>(m_firstRow)) {
          if (!c.Advance(v)) return;
        }
      }
      band = m_firstRow;
    }
    const float lower = static_cast<float>(band);
    const float upper = lower + 1.0f;
    float lo = v[top].x;
    float hi = lo;
    bool first = true;
    auto add = [&](float x) {
      if (first) {
        lo = hi = x;
        first = false;
      } else {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
    };
    for (SChain& c : chain) {
      add(c.XAt(std::clamp(lower, c.ay, c.by)));
      for (;;) {
        if (c.by < upper) {
          add(c.bx);  // the edge ends in the band: its end and the next edge count
          if (!c.Advance(v)) {
            ended = true;
            break;
          }
          add(c.XAt(std::clamp(upper, c.ay, c.by)));
          continue;
        }
        add(c.XAt(upper));
        break;
      }
    }
    if (band >= m_firstRow && band < m_endRow) {
      const int32_t col = FloorToInt(std::max(lo, m_left));
      const int32_t length = CeilToInt(std::min(hi, m_right)) - col;
      if (length >= 0) AddSpan(band, col, length);
    }
  }
}
