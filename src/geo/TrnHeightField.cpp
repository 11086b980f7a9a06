/*
 * Keeps a periodic grid of heights with levels of maxima above it, and answers height, box and ray
 * queries from them. InitLevels lays the levels end to end in one array and must run before
 * SetExtent, which divides by the level sizes. After the heights change, UpdateMaxima or
 * UpdateLevels brings the minimum and, through BuildLevel, the maxima up to date. IntersectRay
 * depends on both: it tests the whole grid, then VisitNode descends level by level and TestCell
 * tests the triangles. Height lookups wrap around the grid, while a ray sees one period only.
 */
#include "geo/TrnHeightField.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "base/BaseStream.h"
#include "base/FastRandom.h"
#include "base/GeoRay.h"

namespace {

// Truncation towards zero. Out-of-range values (and NaN) give INT32_MIN
// instead of undefined behaviour; masking then keeps any index in the grid.
inline int32_t TruncToInt(float v) {
#if defined(__SSE__)
  // The instruction itself yields INT32_MIN for NaN and out-of-range values, which the other
  // branch has to test for.
  return _mm_cvtt_ss2si(_mm_set_ss(v));
#else
  if (!(v > -2147483648.0f && v < 2147483648.0f)) return INT32_MIN;
  return static_cast<int32_t>(v);
#endif
}

// Masks and the row shift work only for powers of two. 4096 is the largest side whose levels fit:
// two of full size plus 12 halvings make the 14 of kMaxLevels.
bool IsValidSide(uint32_t n) { return n >= 1 && n <= CTrnHeightField::kMaxSide && std::has_single_bit(n); }

// The sizes of the levels of a grid and their sample count: levels 0 and 1 of
// the full size, then halving (never below 1) down to a single sample.
uint32_t LevelTable(uint32_t width, uint32_t height, uint32_t* widths, uint32_t* heights, uint32_t& count) {
  count = 0;
  uint32_t samples = 0;
  auto add = [&](uint32_t w, uint32_t h) {
    widths[count] = w;
    heights[count] = h;
    samples += w * h;
    ++count;
  };
  // Level 1 has one value per cell, and a wrapping grid has as many cells as vertices, so the size
  // is added twice. A grid of 8 x 2 gets the levels 8 x 2, 8 x 2, 4 x 1, 2 x 1 and 1 x 1, 39
  // samples in all.
  add(width, height);
  add(width, height);
  while ((widths[count - 1] > 1 || heights[count - 1] > 1) && count < CTrnHeightField::kMaxLevels) {
    add(std::max(1u, widths[count - 1] / 2), std::max(1u, heights[count - 1] / 2));
  }
  return samples;
}

[[noreturn]] void ThrowRecord(const std::string& what) {
  // Code 2 stands for contents that break the format; an unknown version is thrown with code 3.
  throw CBaseStreamException(2, "CTrnHeightField: " + what);
}

constexpr uint32_t kFloatPiece = 16384;

// Reads through a buffer of at most 64 KiB and builds each float from its bytes, low byte first,
// so the result does not depend on the byte order of the machine.
void ReadFloats(CBaseStreamInput& in, float* out, uint32_t count) {
  std::vector<uint8_t> raw;
  for (uint32_t done = 0; done < count;) {
    const uint32_t n = std::min(count - done, kFloatPiece);
    raw.resize(size_t(n) * 4);
    in.Read(raw.data(), n * 4);
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t* b = &raw[size_t(i) * 4];
      out[done + i] = std::bit_cast<float>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    }
    done += n;
  }
}

void WriteFloats(CBaseStreamOutput& out, const float* in, uint32_t count) {
  // In memory a float array already is its little-endian bytes here: one
  // write (the per-step checksum feeds whole height fields).
  if constexpr (std::endian::native == std::endian::little && sizeof(float) == 4) {
    for (uint32_t done = 0; done < count;) {
      // 0x3FFFFFFF floats are 0xFFFFFFFC bytes; with one more, n * 4 would wrap to 0 in 32 bits.
      const uint32_t n = std::min(count - done, 0x3FFFFFFFu);
      out.Write(reinterpret_cast<const uint8_t*>(in + done), n * 4);
      done += n;
    }
    return;
  }
  std::vector<uint8_t> raw;
  for (uint32_t done = 0; done < count;) {
    const uint32_t n = std::min(count - done, kFloatPiece);
    raw.resize(size_t(n) * 4);
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t v = std::bit_cast<uint32_t>(in[done + i]);
      // Low byte first: 1.0f is 0x3F800000 and is written as 00 00 80 3F.
      for (int k = 0; k < 4; ++k) raw[size_t(i) * 4 + k] = static_cast<uint8_t>(v >> (8 * k));
    }
    out.Write(raw.data(), n * 4);
    done += n;
  }
}

// The parameter range in which the line's coordinate o + t d lies within
// [lo, hi]; false when it never does.
inline bool Slab(float o, float d, float inv, float lo, float hi, float& t0, float& t1) {
  // A line parallel to the slab is inside it for every t or for none. Its `inv` is infinite, and
  // with o on a bound the products below would be 0 times infinity, a NaN.
  if (d == 0.0f) {
    if (o < lo || o > hi) return false;
    t0 = -std::numeric_limits<float>::infinity();
    t1 = std::numeric_limits<float>::infinity();
    return true;
  }
  const float a = (lo - o) * inv;
  const float b = (hi - o) * inv;
  // The sign of d decides which bound is met first. With o = 2, d = -4 and the slab [0, 1], a =
  // 0.5 and b = 0.25, so the range is 0.25 to 0.5.
  t0 = d > 0.0f ? a : b;
  t1 = d > 0.0f ? b : a;
  return true;
}

}  // namespace

CTrnHeightField::CTrnHeightField(uint32_t width, uint32_t height) {
  if (!IsValidSide(width) || !IsValidSide(height)) {
    throw std::invalid_argument("CTrnHeightField: sides must be powers of two from 1 to 4096");
  }
  // The samples start at zero, so the maxima and the minimum already agree with them and no
  // UpdateMaxima is needed.
  InitLevels(width, height);
  SetExtent(static_cast<float>(width), static_cast<float>(height));
}

CTrnHeightField::CTrnHeightField(CBaseStreamInput& in) {
  const uint32_t first = StreamRead<uint32_t>(in);
  // An old record starts with its width. The magic is far above kMaxSide, so no valid width can be
  // taken for it.
  const bool old = first != kMagic;
  uint32_t width = first;
  uint32_t height = 0;
  float extentX = 0.0f;
  float extentY = 0.0f;
  uint32_t stored = 0;
  if (old) {
    height = StreamRead<uint32_t>(in);
    extentX = StreamRead<float>(in);
    StreamRead<float>(in);  // unused
    extentY = StreamRead<float>(in);
  } else {
    const uint32_t version = StreamRead<uint32_t>(in);
    if (version != 1 && version != 2) {
      throw CBaseStreamException(3, "CTrnHeightField: unknown version " + std::to_string(version));
    }
    // A version 1 record has no counter, and the field then starts at 0.
    if (version == 2) m_changeCounter = StreamRead<uint64_t>(in);
    width = StreamRead<uint32_t>(in);
    height = StreamRead<uint32_t>(in);
    extentX = StreamRead<float>(in);
    extentY = StreamRead<float>(in);
    stored = StreamRead<uint32_t>(in);
  }
  if (!IsValidSide(width) || !IsValidSide(height)) {
    ThrowRecord("size " + std::to_string(width) + " x " + std::to_string(height) + " is not supported");
  }
  // The negated comparisons also turn away NaN. SetExtent divides by both extents, so 0 must not
  // get through either.
  if (!(extentX > 0.0f) || !(extentY > 0.0f) || !std::isfinite(extentX) || !std::isfinite(extentY)) {
    ThrowRecord("extent is not positive");
  }
  uint32_t widths[kMaxLevels];
  uint32_t heights[kMaxLevels];
  uint32_t levels;
  const uint32_t samples = LevelTable(width, height, widths, heights, levels);
  if (!old && stored != samples) ThrowRecord("sample count does not match the size");
  // The checks on sizes come before InitLevels, which allocates by them. An old record holds level
  // 0 only, a newer one the whole pyramid.
  StreamCheckRemaining(in, uint64_t(old ? width * height : samples) * 4);

  InitLevels(width, height);
  SetExtent(extentX, extentY);
  if (old) {
    ReadFloats(in, m_samples.get(), width * height);
    // This also counts as a change, so a field from an old record starts with the counter at 1.
    UpdateMaxima();
  } else {
    // The maxima are used as stored and the counter keeps the value from the record.
    ReadFloats(in, m_samples.get(), samples);
    // The record does not carry the minimum; rays need it to reach ground
    // below 0.
    RecomputeMinimum();
  }
}

CTrnHeightField::~CTrnHeightField() = default;

void CTrnHeightField::InitLevels(uint32_t width, uint32_t height) {
  m_sampleCount = LevelTable(width, height, m_width, m_height, m_levelCount);
  uint32_t offset = 0;
  for (uint32_t k = 0; k < m_levelCount; ++k) {
    m_offset[k] = offset;
    offset += m_width[k] * m_height[k];
  }
  m_samples.reset(new float[m_sampleCount]());
  // With a width of 256 the mask is 255 and the shift 8, so column 3 of row 2 is sample 2 * 256 +
  // 3 = 515.
  m_maskX = width - 1;
  m_maskY = height - 1;
  m_shiftX = static_cast<uint32_t>(std::countr_zero(width));
  m_minHeight = 0.0f;
}

void CTrnHeightField::Save(CBaseStreamOutput& out) const {
  // The order of the fields is the record format and must match the reading constructor.
  StreamWrite<uint32_t>(out, kMagic);
  StreamWrite<uint32_t>(out, 2);
  StreamWrite<uint64_t>(out, m_changeCounter);
  StreamWrite<uint32_t>(out, m_width[0]);
  StreamWrite<uint32_t>(out, m_height[0]);
  StreamWrite<float>(out, m_extentX);
  StreamWrite<float>(out, m_extentY);
  StreamWrite<uint32_t>(out, m_sampleCount);
  // The upper levels go out as they stand and are not rebuilt on reading, so edited heights need
  // UpdateMaxima or UpdateLevels before a save.
  WriteFloats(out, m_samples.get(), m_sampleCount);
}

void CTrnHeightField::SetExtent(float extentX, float extentY) {
  m_extentX = extentX;
  m_extentY = extentY;
  m_cellSizeX = extentX / static_cast<float>(m_width[0]);
  m_cellSizeY = extentY / static_cast<float>(m_height[0]);
  m_invCellSizeX = static_cast<float>(m_width[0]) / extentX;
  m_invCellSizeY = static_cast<float>(m_height[0]) / extentY;
  // Levels 0 and 1 have the same node size, one cell; a side that has shrunk to 1 keeps a node as
  // long as the full extent.
  for (uint32_t k = 0; k < m_levelCount; ++k) {
    m_nodeSizeX[k] = extentX / static_cast<float>(m_width[k]);
    m_nodeSizeY[k] = extentY / static_cast<float>(m_height[k]);
  }
}

void CTrnHeightField::RecomputeMinimum() {
  const float* s = m_samples.get();
  float m = s[0];
  // Only level 0 is searched, since the levels above hold maxima.
  for (uint32_t i = 1, n = m_width[0] * m_height[0]; i < n; ++i) m = std::min(m, s[i]);
  m_minHeight = m;
}

// Samples of one level over the columns c0..c1 and rows r0..r1 of that level
// (wrapping; a span of the whole level or more takes it all).
void CTrnHeightField::BuildLevel(uint32_t level, uint32_t c0, uint32_t c1, uint32_t r0, uint32_t r1) {
  const uint32_t w = m_width[level];
  const uint32_t h = m_height[level];
  float* dst = m_samples.get() + m_offset[level];
  // Limits the work to one period, so that no sample is built twice when the span wraps.
  const uint32_t cols = c1 - c0 >= w ? w : c1 - c0 + 1;
  const uint32_t rows = r1 - r0 >= h ? h : r1 - r0 + 1;
  if (level == 1) {
    for (uint32_t j = 0; j < rows; ++j) {
      const uint32_t r = (r0 + j) & m_maskY;
      for (uint32_t i = 0; i < cols; ++i) {
        const uint32_t c = (c0 + i) & m_maskX;
        // GetSample wraps, so the cells of the last column and row take their far corners from
        // column 0 and row 0.
        dst[(r << m_shiftX) + c] = std::max(std::max(GetSample(c, r), GetSample(c + 1, r)),
                                            std::max(GetSample(c, r + 1), GetSample(c + 1, r + 1)));
      }
    }
    return;
  }
  const uint32_t pw = m_width[level - 1];
  const uint32_t ph = m_height[level - 1];
  const float* src = m_samples.get() + m_offset[level - 1];
  for (uint32_t j = 0; j < rows; ++j) {
    const uint32_t r = (r0 + j) & (h - 1);
    // The limit matters once a side is down to 1: with ph = 1, row 0 would otherwise read row 1 of
    // the level below, which does not exist.
    const uint32_t sr0 = std::min(2 * r, ph - 1);
    const uint32_t sr1 = std::min(2 * r + 1, ph - 1);
    for (uint32_t i = 0; i < cols; ++i) {
      const uint32_t c = (c0 + i) & (w - 1);
      const uint32_t sc0 = std::min(2 * c, pw - 1);
      const uint32_t sc1 = std::min(2 * c + 1, pw - 1);
      dst[r * w + c] = std::max(std::max(src[sr0 * pw + sc0], src[sr0 * pw + sc1]),
                                std::max(src[sr1 * pw + sc0], src[sr1 * pw + sc1]));
    }
  }
}

void CTrnHeightField::UpdateMaxima() {
  RecomputeMinimum();
  // The levels must be built in rising order, because each reads the one below it.
  for (uint32_t k = 1; k < m_levelCount; ++k) BuildLevel(k, 0, m_width[k] - 1, 0, m_height[k] - 1);
  ++m_changeCounter;
}

void CTrnHeightField::UpdateLevels(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  // 64 bits, because the difference of two int32_t values can overflow 32.
  const int64_t spanX = int64_t(x1) - x0;
  const int64_t spanY = int64_t(y1) - y0;
  for (int64_t j = 0; j <= std::min<int64_t>(spanY, m_maskY); ++j) {
    for (int64_t i = 0; i <= std::min<int64_t>(spanX, m_maskX); ++i) {
      // Raising the lowest vertex leaves the old minimum in place. It is still a lower bound,
      // which is what the ray cast needs, but the boxes may then reach lower than the ground.
      m_minHeight = std::min(m_minHeight, GetSample(static_cast<uint32_t>(x0 + i), static_cast<uint32_t>(y0 + j)));
    }
  }
  // Cells x0 - 1 .. x1 share the changed vertices; each level above halves.
  int64_t lo[2] = {int64_t(x0) - 1, int64_t(y0) - 1};
  // Changed columns 5 to 6 touch cells 4 to 6 on level 1, nodes 2 to 3 on level 2 and node 1 on
  // level 3.
  int64_t hi[2] = {x1, y1};
  for (uint32_t k = 1; k < m_levelCount; ++k) {
    if (k >= 2) {
      for (int a = 0; a < 2; ++a) {
        lo[a] >>= 1;  // floor division, also below 0
        hi[a] >>= 1;
      }
    }
    // A span as wide as the level makes BuildLevel take all of it, and the limit lets the value
    // fit 32 bits.
    const uint32_t spanC = static_cast<uint32_t>(std::min<int64_t>(hi[0] - lo[0], m_width[k]));
    const uint32_t spanR = static_cast<uint32_t>(std::min<int64_t>(hi[1] - lo[1], m_height[k]));
    // The mask turns a start of -1 into the last column. The end may then pass the width, which
    // BuildLevel wraps.
    const uint32_t c0 = static_cast<uint32_t>(lo[0]) & (m_width[k] - 1);
    const uint32_t r0 = static_cast<uint32_t>(lo[1]) & (m_height[k] - 1);
    BuildLevel(k, c0, c0 + spanC, r0, r0 + spanR);
  }
  ++m_changeCounter;
}

float CTrnHeightField::GetHeight(float x, float y) const {
  const int32_t c = TruncToInt(x);
  const int32_t r = TruncToInt(y);
  const float fx = x - static_cast<float>(c);
  const float fy = y - static_cast<float>(r);
  const uint32_t c0 = static_cast<uint32_t>(c) & m_maskX;
  const uint32_t c1 = static_cast<uint32_t>(c + 1) & m_maskX;
  const uint32_t r0 = (static_cast<uint32_t>(r) & m_maskY) << m_shiftX;
  const uint32_t r1 = (static_cast<uint32_t>(r + 1) & m_maskY) << m_shiftX;
  const float* s = m_samples.get();
  if ((c ^ r) & 1) {
    // Split along the diagonal from (1, 0) to (0, 1).
    if (fx + fy < 1.0f) {
      const float h00 = s[r0 + c0];
      return h00 + (s[r0 + c1] - h00) * fx + (s[r1 + c0] - h00) * fy;
    }
    const float h11 = s[r1 + c1];
    // The plane is measured back from h11. With h00 = 0, h10 = 2, h01 = 4, h11 = 10, fx = 0.75 and
    // fy = 0.5 the height is 10 - 6 * 0.25 - 8 * 0.5 = 4.5.
    return h11 + (s[r1 + c0] - h11) * (1.0f - fx) + (s[r0 + c1] - h11) * (1.0f - fy);
  }
  // Split along the diagonal from (0, 0) to (1, 1).
  const float h00 = s[r0 + c0];
  const float h11 = s[r1 + c1];
  if (fx >= fy) {
    const float h10 = s[r0 + c1];
    // The same corners and point give 0 + 2 * 0.75 + 8 * 0.5 = 5.5 here, so the choice of diagonal
    // must agree with the triangles in TestCell.
    return h00 + (h10 - h00) * fx + (h11 - h10) * fy;
  }
  const float h01 = s[r1 + c0];
  return h00 + (h11 - h01) * fx + (h01 - h00) * fy;
}

CGeoVector3 CTrnHeightField::GetNormal(uint32_t column, uint32_t row) const {
  if (m_levelCount == 0 || column >= m_width[0] || row >= m_height[0]) return {};
  const float a = GetSample(column, row);
  const float b = GetSample(column + 1, row);
  const float d = GetSample(column, row + 1);
  const float e = GetSample(column + 1, row + 1);
  // One normal for the whole cell, from the mean slope along each axis, scaled by twice the cell
  // area to avoid divisions. With cell size 1, a = d = 0 and b = e = 1 it is (-2, 2, 0) before
  // normalizing.
  return VectorNormalize({(a + d - b - e) * m_cellSizeY, 2.0f * m_cellSizeX * m_cellSizeY, (a + b - d - e) * m_cellSizeX});
}

void CTrnHeightField::GetMinMax(uint32_t c0, uint32_t c1, uint32_t r0, uint32_t r1, float& minimum, float& maximum) const {
  minimum = maximum = GetSample(c0, r0);
  for (uint32_t r = r0; r < r1; ++r) {
    for (uint32_t c = c0; c < c1; ++c) {
      const float v = GetSample(c, r);
      minimum = std::min(minimum, v);
      maximum = std::max(maximum, v);
    }
  }
}

CGeoBox CTrnHeightField::GetBox(uint32_t c0, uint32_t c1, uint32_t r0, uint32_t r1) const {
  float lo;
  float hi;
  // GetMinMax leaves out its upper bounds, hence the + 1. Heights wrap but the box does not: a c1
  // past the grid gives an x past the extent.
  GetMinMax(c0, c1 + 1, r0, r1 + 1, lo, hi);
  return {static_cast<float>(c0) * m_cellSizeX, lo, static_cast<float>(r0) * m_cellSizeY,
          static_cast<float>(c1) * m_cellSizeX, hi, static_cast<float>(r1) * m_cellSizeY};
}

CGeoBox CTrnHeightField::GetNodeBox(uint32_t column, uint32_t row, uint32_t level) const {
  // A level too high becomes the top one. Level 0 gives the height of a single vertex as the upper
  // bound, so the box of a whole cell needs level 1.
  level = std::min(level, m_levelCount - 1);
  column &= m_width[level] - 1;
  row &= m_height[level] - 1;
  const float sx = m_nodeSizeX[level];
  const float sy = m_nodeSizeY[level];
  return {static_cast<float>(column) * sx, m_minHeight, static_cast<float>(row) * sy,
          static_cast<float>(column + 1) * sx, GetLevel(level)[row * m_width[level] + column],
          static_cast<float>(row + 1) * sy};
}

CGeoBox CTrnHeightField::GetBoundingBox() const {
  // The top level is a single sample, the maximum of the whole grid.
  return {0.0f, m_minHeight, 0.0f, m_extentX, GetLevel(m_levelCount - 1)[0], m_extentY};
}

float CTrnHeightField::SampleMaxima(float x, float y, uint32_t level) const {
  // Even a 1 x 1 grid has two levels, so the upper limit is never below 1.
  level = std::clamp(level, 1u, m_levelCount - 1);
  const float scale = std::ldexp(1.0f, 1 - static_cast<int>(level));
  // A maximum counts as lying at the centre of its node. On level 3 the scale is 1/4, so x = 10
  // gives u = 2, exactly node 2, which covers cells 8 to 11.
  const float u = x * scale - 0.5f;
  const float v = y * scale - 0.5f;
  const int32_t iu = TruncToInt(u);
  const int32_t iv = TruncToInt(v);
  const float fu = u - static_cast<float>(iu);
  const float fv = v - static_cast<float>(iv);
  const uint32_t w = m_width[level];
  const uint32_t mw = w - 1;
  const uint32_t mh = m_height[level] - 1;
  const float* s = GetLevel(level);
  const uint32_t c0 = static_cast<uint32_t>(iu) & mw;
  const uint32_t c1 = static_cast<uint32_t>(iu + 1) & mw;
  const uint32_t r0 = (static_cast<uint32_t>(iv) & mh) * w;
  const uint32_t r1 = (static_cast<uint32_t>(iv + 1) & mh) * w;
  // As a blend of neighbouring nodes, the result can lie below the maximum of the node that
  // contains the point.
  return (1.0f - fu) * (1.0f - fv) * s[r0 + c0] + fu * (1.0f - fv) * s[r0 + c1] + (1.0f - fu) * fv * s[r1 + c0] +
         fu * fv * s[r1 + c1];
}

// What one cast shares through the recursion: fixed inputs worked out once by IntersectRay, and
// the result that the hit fills in.
struct CTrnHeightField::SRayState {
  CGeoRay ray;
  float inv[3];
  uint32_t stop;
  bool negX;
  bool negZ;
  STrnRayHit result;
};

// Tests the two triangles of one level-0 cell, one-sided so that only hits
// from above count.
bool CTrnHeightField::TestCell(SRayState& s, uint32_t column, uint32_t row) const {
  const float x0 = static_cast<float>(column) * m_cellSizeX;
  const float x1 = static_cast<float>(column + 1) * m_cellSizeX;
  const float z0 = static_cast<float>(row) * m_cellSizeY;
  const float z1 = static_cast<float>(row + 1) * m_cellSizeY;
  const float corners[12] = {x0, GetSample(column, row),     z0, x1, GetSample(column + 1, row),     z0,
                             x0, GetSample(column, row + 1), z1, x1, GetSample(column + 1, row + 1), z1};
  // Corner 1 is the next column, 2 the next row, 3 both. Even cells share the edge 0-3 and odd
  // ones the edge 1-2, the same split as in GetHeight.
  static constexpr uint16_t kEven[6] = {0, 2, 3, 3, 1, 0};
  static constexpr uint16_t kOdd[6] = {0, 2, 1, 3, 1, 2};
  const SGeoHit h = s.ray.IntersectTriangles(1.0f, corners, 12, ((column ^ row) & 1) ? kOdd : kEven, 2, false);
  if (!h.IsHit()) return false;
  s.result.hit = 1;
  s.result.column = column;
  s.result.row = row;
  s.result.point = s.ray.PointAt(h.numerator / h.denominator);
  return true;
}

// Visits a node whose column the segment enters: its children front to back.
bool CTrnHeightField::VisitNode(SRayState& s, uint32_t level, uint32_t column, uint32_t row) const {
  // Nodes of level 1 and cells match one to one, so column and row carry over unchanged.
  if (level == 1 && s.stop == 0) return TestCell(s, column, row);
  if (level == s.stop) {
    s.result.hit = 1;
    s.result.column = column;
    s.result.row = row;
    return true;
  }
  const uint32_t k = level - 1;
  const CGeoVector3& o = s.ray.origin;
  const CGeoVector3& d = s.ray.direction;
  const float* samples = GetLevel(k);
  for (uint32_t i = 0; i < 4; ++i) {
    // Starts with the child on the side the ray comes from: for negative x, node 3 visits column 7
    // before 6. The second and third child may come in either order, as a line cannot cross the
    // inside of both.
    const uint32_t c = 2 * column + ((i & 1) ^ (s.negX ? 1u : 0u));
    const uint32_t r = 2 * row + ((i >> 1) ^ (s.negZ ? 1u : 0u));
    // A side that is already 1 on the level below has no second child.
    if (c >= m_width[k] || r >= m_height[k]) continue;
    float x0, x1, z0, z1, y0, y1;
    if (!Slab(o.x, d.x, s.inv[0], static_cast<float>(c) * m_nodeSizeX[k], static_cast<float>(c + 1) * m_nodeSizeX[k], x0, x1) ||
        !Slab(o.z, d.z, s.inv[2], static_cast<float>(r) * m_nodeSizeY[k], static_cast<float>(r + 1) * m_nodeSizeY[k], z0, z1)) {
      continue;
    }
    const float entry = std::max(x0, z0);
    const float exit = std::min(x1, z1);
    // Skips a node that the line only touches at a corner, that starts at or past the end of the
    // segment, or that lies behind the origin. The negated tests also skip on NaN.
    if (!(entry < exit) || !(entry < 1.0f) || exit < 0.0f) continue;
    // Over this node the line must come between the lowest ground and the node's maximum, or
    // nothing below can be hit.
    if (!Slab(o.y, d.y, s.inv[1], m_minHeight, samples[r * m_width[k] + c], y0, y1) || y0 > exit || y1 < entry) continue;
    // Children come front to back, so the first hit ends the search.
    if (VisitNode(s, k, c, r)) return true;
  }
  return false;
}

STrnRayHit CTrnHeightField::IntersectRay(const CGeoRay& segment, uint32_t stopLevel) const {
  SRayState s;
  s.ray = segment;
  const CGeoVector3& o = segment.origin;
  const CGeoVector3& d = segment.direction;
  // A zero component gives an infinite inverse, which Slab does not use in that case.
  for (int a = 0; a < 3; ++a) s.inv[a] = 1.0f / d[a];
  const uint32_t top = m_levelCount - 1;
  s.stop = std::min(stopLevel, top);
  s.negX = d.x < 0.0f;
  s.negZ = d.z < 0.0f;
  float x0, x1, z0, z1, y0, y1;
  // VisitNode tests only the children of a node, so the root is tested here. The bounds are those
  // of one period; the ray does not wrap.
  if (Slab(o.x, d.x, s.inv[0], 0.0f, m_extentX, x0, x1) && Slab(o.z, d.z, s.inv[2], 0.0f, m_extentY, z0, z1)) {
    const float entry = std::max(x0, z0);
    const float exit = std::min(x1, z1);
    if (entry < exit && entry < 1.0f && exit >= 0.0f && Slab(o.y, d.y, s.inv[1], m_minHeight, GetLevel(top)[0], y0, y1) &&
        y0 <= exit && y1 >= entry) {
      VisitNode(s, top, 0, 0);
    }
  }
  const CGeoVector3 rel = s.result.point - o;
  // Projects the point back onto the segment. With the origin at height 10, direction (0, -20, 0)
  // and a hit at height 5, t is 100 / 400 = 0.25.
  s.result.t = rel.Dot(d) / d.Dot(d);
  return s.result;
}

void CTrnHeightField::Generate(float amplitude, float smoothing, int32_t passes, float exponent, int32_t seed) {
  // Without a pass `lowest` would stay infinite and the subtraction at the end would ruin every
  // height.
  if (passes < 1) throw std::invalid_argument("CTrnHeightField::Generate: passes must be at least 1");
  const uint32_t w = m_width[0];
  const uint32_t h = m_height[0];
  float* z = m_samples.get();
  CFastRandom rnd(static_cast<uint32_t>(seed), CFastRandom::kMultiplier);
  // Numbers are drawn row by row, so changing this order changes the terrain that a seed gives.
  for (uint32_t i = 0; i < w * h; ++i) z[i] = amplitude * std::pow(rnd.NextFloat(), exponent);

  // One-pole filter along a line of n samples `stride` apart, both ways, each
  // way warmed up over the wrap before it writes.
  float lowest = std::numeric_limits<float>::infinity();
  auto smooth = [&](float* line, uint32_t n, uint32_t stride, bool track) {
    float v = 0.0f;
    for (uint32_t i = 0; i < n; ++i) v += smoothing * (line[i * stride] - v);
    for (uint32_t i = 0; i < n; ++i) {
      v += smoothing * (line[i * stride] - v);
      line[i * stride] = v;
      if (track) lowest = std::min(lowest, v);
    }
    // The way back runs over the output of the way forth, which evens out the shift that a single
    // direction would cause.
    v = 0.0f;
    for (uint32_t i = n; i-- > 0;) v += smoothing * (line[i * stride] - v);
    for (uint32_t i = n; i-- > 0;) {
      v += smoothing * (line[i * stride] - v);
      line[i * stride] = v;
      if (track) lowest = std::min(lowest, v);
    }
  };
  for (int32_t p = 0; p < passes; ++p) {
    for (uint32_t r = 0; r < h; ++r) smooth(z + r * w, w, 1, false);
    // Only the column filter tracks the lowest value, because it rewrites every sample after the
    // rows.
    for (uint32_t c = 0; c < w; ++c) smooth(z + c, h, w, true);
  }
  // `lowest` includes the last values written, so no height ends up below 0.
  for (uint32_t i = 0; i < w * h; ++i) z[i] -= lowest;
  UpdateMaxima();
}
