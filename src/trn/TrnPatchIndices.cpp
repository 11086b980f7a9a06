/*
 * Turns a square patch of cells into triangle lists at successively halved resolutions and,
 * separately, reads a reduced height level with bilinear filtering. Build checks the size, has
 * Triangulate compute a list per level and variant, and copies it into the buffer at level x 16 +
 * variant, where the getters look it up. In the sampler, Set must run before Evaluate: it leaves
 * the weights, columns and row pointers that Evaluate reads, and those rows point into the array
 * GetLevel returned.
 */
#include "trn/TrnPatchIndices.h"

#include <cmath>

#include "dsp/DspVertices.h"
#include "geo/TrnHeightField.h"

CTrnPatchIndices::CTrnPatchIndices(uint32_t levels)
    : m_levels(levels), m_buffers(levels * kVariants), m_counts(levels * kVariants, 0) {}

CTrnPatchIndices::~CTrnPatchIndices() = default;

// The inner cells do not depend on the variant; only the border ring does. a / g must be even,
// because a stitched side joins its steps in pairs. A patch of 8 cells at level 0 gives 128
// triangles for variant 0: 72 inside, 16 per y side and 12 per x side. Stitching y = 0 drops 4
// border vertices and with them 4 triangles.
std::vector<uint16_t> CTrnPatchIndices::Triangulate(uint32_t size, uint32_t level, uint32_t variant) {
  const int32_t a = int32_t(size);
  const int32_t g = 1 << level;
  std::vector<uint16_t> out;
  auto v = [a](int32_t x, int32_t y) { return static_cast<uint16_t>(y * (a + 1) + x); };
  auto tri = [&out](uint16_t p, uint16_t q, uint16_t r) {
    out.push_back(p);
    out.push_back(q);
    out.push_back(r);
  };
  const bool s1 = (variant & 1) != 0;  // y = 0
  const bool s2 = (variant & 2) != 0;  // x = a
  const bool s4 = (variant & 4) != 0;  // y = a
  const bool s8 = (variant & 8) != 0;  // x = 0
  // Inner cells, the diagonal alternating like the near terrain's.
  for (int32_t y = g; y < a - g; y += g) {
    for (int32_t x = g; x < a - g; x += g) {
      if (((x / g + y / g) & 1) == 0) {
        tri(v(x, y), v(x, y + g), v(x + g, y + g));
        tri(v(x, y), v(x + g, y + g), v(x + g, y));
      } else {
        tri(v(x, y), v(x, y + g), v(x + g, y));
        tri(v(x + g, y), v(x, y + g), v(x + g, y + g));
      }
    }
  }
  // Side y = 0.
  for (int32_t x = 0; x <= a - g; x += g) {
    const bool even = x % (2 * g) == 0;
    if (!s1) {
      // This corner cell is shared with side x = a, whose first stitched triangle is (a - g, g),
      // (a, 2g), (a, 0). The cell is therefore cut along the other diagonal and only its remaining
      // half is drawn here.
      if (x == a - g && s2) {
        tri(v(x, 0), v(x, g), v(x + g, 0));
        continue;
      }
      if (!(x == 0 && s8)) tri(v(x, 0), v(x, g), v(x + g, g));
      tri(v(x, 0), v(x + g, g), v(x + g, 0));
    } else if (even) {
      tri(v(x, 0), v(x + g, g), v(x + 2 * g, 0));
      if (!(x == 0 && s8)) tri(v(x, 0), v(x, g), v(x + g, g));
    } else if (!(x == a - g && s2)) {
      tri(v(x + g, 0), v(x, g), v(x + g, g));
    }
  }
  // Side y = a.
  for (int32_t x = 0; x <= a - g; x += g) {
    const bool even = x % (2 * g) == 0;
    if (!s4) {
      if (x == 0 && s8) {
        tri(v(g, a - g), v(0, a), v(g, a));
        continue;
      }
      tri(v(x, a - g), v(x, a), v(x + g, a));
      if (!(x == a - g && s2)) tri(v(x, a - g), v(x + g, a), v(x + g, a - g));
    } else if (even) {
      tri(v(x, a), v(x + 2 * g, a), v(x + g, a - g));
      if (!(x == 0 && s8)) tri(v(x, a - g), v(x, a), v(x + g, a - g));
    } else if (!(x == a - g && s2)) {
      tri(v(x, a - g), v(x + g, a), v(x + g, a - g));
    }
  }
  // Side x = a.
  for (int32_t y = g; y <= a - (s2 ? g : 2 * g); y += g) {
    // A stitched side also visits the row a - g, since that odd row's triangle reaches the corner
    // (a, a).
    if (!s2) {
      tri(v(a - g, y), v(a - g, y + g), v(a, y + g));
      tri(v(a - g, y), v(a, y + g), v(a, y));
    } else if ((y / g) & 1) {
      tri(v(a - g, y), v(a, y + g), v(a, y - g));
      if (y + g < a) tri(v(a - g, y), v(a - g, y + g), v(a, y + g));
    } else {
      tri(v(a - g, y), v(a - g, y + g), v(a, y));
    }
  }
  // Side x = 0.
  for (int32_t y = g; y <= a - (s8 ? g : 2 * g); y += g) {
    if (!s8) {
      tri(v(0, y), v(0, y + g), v(g, y + g));
      tri(v(0, y), v(g, y + g), v(g, y));
    } else if ((y / g) & 1) {
      tri(v(g, y), v(0, y - g), v(0, y + g));
      if (y + g < a) tri(v(g, y), v(0, y + g), v(g, y + g));
    } else {
      tri(v(0, y), v(g, y + g), v(g, y));
    }
  }
  return out;
}

bool CTrnPatchIndices::Build(uint32_t size) {
  // The coarsest step must leave at least two cells a side, and the vertex
  // numbers must fit 16 bits.
  if (m_levels == 0 || size == 0 || (size & (size - 1)) != 0 || size < (2u << (m_levels - 1)) || size > 255) {
    // With 4 levels the smallest accepted size is 2 << 3 = 16, and the largest power of two under
    // the limit is 128.
    return false;
  }
  const uint32_t vertices = (size + 1) * (size + 1);
  for (uint32_t level = 0; level < m_levels; ++level) {
    for (uint32_t variant = 0; variant < kVariants; ++variant) {
      const std::vector<uint16_t> list = Triangulate(size, level, variant);
      const uint32_t k = level * kVariants + variant;
      m_buffers[k] = std::make_unique<CDspStdIndices>(uint32_t(list.size()), 0);
      m_counts[k] = uint32_t(list.size());
      uint16_t* data = nullptr;
      if (m_buffers[k]->LockAll(data)) {
        std::copy(list.begin(), list.end(), data);
        m_buffers[k]->Unlock();
      }
      m_buffers[k]->OptimizeForVertexCache(vertices);
    }
  }
  return true;
}

void CTrnHeightSampler::Set(const CTrnHeightField& heights, float x, float y, uint32_t level) {
  const uint32_t w = heights.GetLevelWidth(level);
  const uint32_t h = heights.GetLevelHeight(level);
  m_scale = std::ldexp(1.0f, 1 - int32_t(level));
  // The -0.5 places samples at cell centres: at level 2 the scale is 0.5, so x = 8 gives u = 3.5,
  // which blends columns 3 and 4 equally.
  const float u = x * m_scale - 0.5f;
  const float v = y * m_scale - 0.5f;
  m_fx = std::fmod(u, 1.0f);
  m_fy = std::fmod(v, 1.0f);
  const int32_t iu = int32_t(u - m_fx);
  const int32_t iv = int32_t(v - m_fy);
  const float* samples = heights.GetLevel(level);
  // Masking wraps the last row round to row 0, which needs a width and height that are powers of
  // two.
  m_row0 = samples + size_t(uint32_t(iv) & (h - 1)) * w;
  m_row1 = samples + size_t(uint32_t(iv + 1) & (h - 1)) * w;
  m_columnMask = w - 1;
  m_i0 = uint32_t(iu) & m_columnMask;
  m_i1 = uint32_t(iu + 1) & m_columnMask;
}

// a and b are the two columns' heights at the same y. Their difference is the rise over one cell
// of the level, and the scale turns it into rise per unit of x: at level 3, 10 and 12 give 2 x
// 0.25 = 0.5.
void CTrnHeightSampler::Evaluate() {
  const float a = (1.0f - m_fy) * m_row0[m_i0] + m_fy * m_row1[m_i0];
  const float b = (1.0f - m_fy) * m_row0[m_i1] + m_fy * m_row1[m_i1];
  m_value = (1.0f - m_fx) * a + m_fx * b;
  m_slope = (b - a) * m_scale;
}
