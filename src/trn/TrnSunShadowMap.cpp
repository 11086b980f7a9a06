/*
 * Sweeps the terrain row by row along the sunlight, carrying two shadow lines per column, one for
 * each edge of the sun's disc, and turns the ground's place between them into a light fraction.
 * Begin swaps the two slots and lays out the frame, Run computes rows until its budget is spent,
 * and Sample reads through the matrix of the slot last set aside as complete. Rows must go in
 * order, since each starts from the lines the one before left. The driver uploads a finished map,
 * aims the next one ahead of the sun and sets the budget each frame.
 */
#include "trn/TrnSunShadowMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "geo/TrnHeightField.h"
#include "platform/PlatformCycles.h"

namespace {

// The matrices multiply row vectors, so rows 0 and 1 of a texel-to-world matrix are the world
// vectors that span the map in u and v, and their lengths are its two sides.
float RowLength(const CGeoMatrix44& m, uint32_t row) {
  const float* r = m.m[row];
  return std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3]);
}

}  // namespace

// A field without levels leaves both sides at 0: the arrays are empty, Begin never turns busy and
// Sample answers with constants.
CTrnSunShadowMap::CTrnSunShadowMap(const CTrnHeightField& heights) : m_heights(heights) {
  if (heights.GetLevelCount() > 0) {
    m_width = heights.GetColumns();
    m_height = heights.GetRows();
  }
  // The masks wrap an index with a bitwise and, which needs sides that are powers of two: 256
  // gives 255, and index 256 comes back to 0.
  m_widthMask = m_width > 0 ? m_width - 1 : 0;
  m_heightMask = m_height > 0 ? m_height - 1 : 0;
  const size_t texels = size_t(m_width) * m_height;
  for (auto& slot : m_shadowHeights) slot = std::make_unique<int16_t[]>(texels);
  m_lightPairs = std::make_unique<uint16_t[]>(texels);
  m_lower = std::make_unique<float[]>(m_width);
  m_upper = std::make_unique<float[]>(m_width);
  m_previous = std::make_unique<float[]>(m_width);
}

CTrnSunShadowMap::~CTrnSunShadowMap() = default;

// The running slot becomes the sampled one whether or not its rows are all done, so a caller that
// needs a whole table finishes the old computation first.
void CTrnSunShadowMap::Begin(const CGeoVector3& d, float angularSize) {
  m_completeSlot = m_runningSlot;
  m_runningSlot = 1 - m_runningSlot;
  m_direction = d;
  m_busy = m_width > 0 && m_height > 0;
  ++m_computations;
  m_sources[m_runningSlot] = {d, angularSize, m_heightsVersion, !m_busy};
  if (!m_busy) return;
  // The frame across and along the light's horizontal direction; a sun at
  // the zenith has none, and any horizontal axis serves (x).
  float hx = 1.0f;
  float hz = 0.0f;
  const float l = std::sqrt(d.x * d.x + d.z * d.z);
  if (l > 0.0f) {
    hx = d.x / l;
    hz = d.z / l;
  }
  CGeoMatrix44 basis;
  // Here u runs across the light, v along it, and the third axis is world y. For light along +x, u
  // is world -z and v is world +x.
  const float rows[4][4] = {{hz, 0, -hx, 0}, {hx, 0, hz, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}};
  std::memcpy(basis.m, rows, sizeof(rows));
  CGeoMatrix44 toUnit = basis.Inverse();
  const float sx = m_heights.GetExtendU();
  const float sz = m_heights.GetExtendV();
  float uMin = std::numeric_limits<float>::infinity();
  float uMax = -uMin;
  float vMin = uMin;
  float vMax = -uMin;
  // Height plays no part in u and v, so the four ground corners bound the field, and the fit below
  // maps that box to 0..1. With light along +x over a 100 by 100 field, u spans -100..0 and
  // becomes u / 100 + 1.
  for (const auto& [x, z] : {std::pair{0.0f, 0.0f}, {sx, 0.0f}, {0.0f, sz}, {sx, sz}}) {
    const float u = x * toUnit.m[0][0] + z * toUnit.m[2][0] + toUnit.m[3][0];
    const float v = x * toUnit.m[0][1] + z * toUnit.m[2][1] + toUnit.m[3][1];
    uMin = std::min(uMin, u);
    uMax = std::max(uMax, u);
    vMin = std::min(vMin, v);
    vMax = std::max(vMax, v);
  }
  CGeoMatrix44 fit;
  fit.m[0][0] = 1.0f / (uMax - uMin);
  fit.m[3][0] = -uMin / (uMax - uMin);
  fit.m[1][1] = 1.0f / (vMax - vMin);
  fit.m[3][1] = -vMin / (vMax - vMin);
  toUnit = toUnit * fit;
  const uint32_t slot = m_runningSlot;
  m_worldToUnit[slot] = toUnit;
  m_texelToWorld[slot] = toUnit.Inverse();
  m_worldToTexel[slot] = toUnit;
  for (uint32_t r = 0; r < 4; ++r) {
    m_worldToTexel[slot].m[r][0] *= float(m_width);
    m_worldToTexel[slot].m[r][1] *= float(m_height);
  }
  const float rowLength = RowLength(m_texelToWorld[slot], 1);
  const float s = rowLength / float(m_height);
  const float r = rowLength / RowLength(m_texelToWorld[slot], 0);
  m_smoothing = 1.0f - std::exp(-std::tan(angularSize) * r * s);
  m_minimumLight = 0.0f;
  m_row = 0;
  // Rounding can push the y of a unit vector just past 1, where asin would give NaN.
  const float e = std::asin(std::clamp(d.y, -1.0f, 1.0f));
  // The change of each line over one row, negative for light that falls. At 30 degrees down with
  // rows 2 apart and the disc of 0.071, the lower line drops about 1.25 a row and the upper about
  // 1.06, so the soft edge widens with distance.
  m_lowSlope = std::tan(e - angularSize / 2.0f) * s;
  m_highSlope = std::tan(e + angularSize / 2.0f) * s;
  std::fill_n(m_lower.get(), m_width, -std::numeric_limits<float>::infinity());
  std::fill_n(m_upper.get(), m_width, -std::numeric_limits<float>::infinity());
  std::fill_n(m_previous.get(), m_width, -std::numeric_limits<float>::infinity());
}

void CTrnSunShadowMap::Run(uint64_t budget) {
  if (!m_busy) return;
  const uint64_t now = plat::ReadCycles();
  // A sum smaller than now has wrapped round; the deadline is then the largest value, or the loop
  // would stop after one row.
  const uint64_t deadline = now + budget < now ? std::numeric_limits<uint64_t>::max() : now + budget;
  do {
    ComputeRow();
  } while (m_busy && plat::ReadCycles() < deadline);
}

void CTrnSunShadowMap::Finish() {
  while (m_busy) Run(1000000);
}

void CTrnSunShadowMap::ComputeRow() {
  const CGeoMatrix44& t = m_texelToWorld[m_runningSlot];
  const float v = (float(m_row) + 0.5f) / float(m_height);
  const float invX = m_heights.GetInvCellSizeX();
  const float invZ = m_heights.GetInvCellSizeY();
  int16_t* shadow = m_shadowHeights[m_runningSlot].get() + size_t(m_row) * m_width;
  uint16_t* pairs = m_lightPairs.get() + size_t(m_row) * m_width;
  for (uint32_t j = 0; j < m_width; ++j) {
    const float u = (float(j) + 0.5f) / float(m_width);
    const float w = u * t.m[0][3] + v * t.m[1][3] + t.m[3][3];
    const float x = (u * t.m[0][0] + v * t.m[1][0] + t.m[3][0]) / w;
    const float z = (u * t.m[0][2] + v * t.m[1][2] + t.m[3][2]) / w;
    const float cx = x * invX;
    const float cz = z * invZ;
    // The outer ring of cells is taken as flat ground at 0.
    const bool inner = cx >= 1.0f && cx < float(m_width - 1) && cz >= 1.0f && cz < float(m_height - 1);
    const float h = inner ? m_heights.GetHeight(cx, cz) : 0.0f;
    // Below f0 even the steepest ray of the disc is blocked; above e0 the shallowest one passes
    // too.
    const float f0 = m_lower[j] + m_lowSlope;
    const float e0 = m_upper[j] + m_highSlope;
    // The lines start at minus infinity (nothing casts a shadow yet): the
    // clamped fraction is then 1 rather than infinity over infinity.
    float fraction;
    if (h >= e0) {
      fraction = 1.0f;
    } else if (h <= f0) {
      fraction = 0.0f;
    } else {
      // With the lines at 10 and 14, ground at 11 gets 0.25, stored below as 63 because the cast
      // cuts 63.75.
      fraction = std::clamp((h - f0) / (e0 - f0), 0.0f, 1.0f);
    }
    const float light = m_minimumLight + fraction * (1.0f - m_minimumLight);
    float lower;
    float upper;
    // Ground above both lines casts the shadow from here on, with an edge of no width yet.
    if (h > e0) {
      lower = upper = h;
    } else if (h > f0 && h - m_previous[j] < m_lowSlope) {
      // Ground inside the soft edge that falls away faster than the steepest ray is a crest hiding
      // part of the sun, so only the lower line is lifted to it.
      lower = h;
      upper = e0;
    } else {
      lower = f0;
      upper = e0;
    }
    m_lower[j] = lower;
    m_upper[j] = upper;
    m_previous[j] = h;
    // The sum times 10 is the mean of the lines times 20: 10 and 14 give 240, which Sample turns
    // back into 12. The clamp keeps the cast within 16 bits.
    shadow[j] = static_cast<int16_t>(std::clamp((upper + lower) * 10.0f, -32765.0f, 32765.0f));
    // Both slots share the pairs: the former newest byte moves up and the new light takes its
    // place, so each row may be computed only once per computation.
    pairs[j] = static_cast<uint16_t>(((pairs[j] & 0xFFu) << 8) | static_cast<uint32_t>(light * 255.0f));
  }
  // Smooths the lines across the light for the next row, once this row's results are stored. What
  // one column loses its neighbour gains: 10 and 14 with a share of 0.25 become 11 and 13. The
  // first row has already replaced the infinities with ground heights, so no difference here is
  // infinity minus infinity.
  const float s = m_smoothing;
  for (uint32_t j = 1; j < m_width; ++j) {
    float g = (m_lower[j] - m_lower[j - 1]) * s;
    m_lower[j] -= g;
    m_lower[j - 1] += g;
    g = (m_upper[j] - m_upper[j - 1]) * s;
    m_upper[j] -= g;
    m_upper[j - 1] += g;
  }
  for (uint32_t j = m_width - 1; j >= 1; --j) {
    float g = (m_lower[j - 1] - m_lower[j]) * s;
    m_lower[j - 1] -= g;
    m_lower[j] += g;
    g = (m_upper[j - 1] - m_upper[j]) * s;
    m_upper[j - 1] -= g;
    m_upper[j] += g;
  }
  if (++m_row >= m_height) {
    m_busy = false;
    m_sources[m_runningSlot].complete = true;
  }
}

namespace {
// Compares bits, not values: 0.0 and -0.0 differ, while a NaN matches the same NaN and so cannot
// force endless recomputation.
bool ShadowSameBits(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }
}  // namespace

bool CTrnSunShadowMap::Holds(const CGeoVector3& d, float angularSize) const {
  if (m_busy) return false;
  for (const SSlotSource& s : m_sources) {
    if (!s.complete || s.heightsVersion != m_heightsVersion || !ShadowSameBits(s.angularSize, angularSize) ||
        !ShadowSameBits(s.direction.x, d.x) || !ShadowSameBits(s.direction.y, d.y) || !ShadowSameBits(s.direction.z, d.z))
      return false;
  }
  return true;
}

float CTrnSunShadowMap::Sample(const CGeoVector3& p, bool heights) const {
  if (m_width == 0 || m_height == 0) return heights ? 0.0f : 1.0f;
  const CGeoMatrix44& m = m_worldToTexel[m_completeSlot];
  float x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0] - 0.5f;
  float y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1] - 0.5f;
  // Far or non-finite points read some texel rather than overflow an index.
  x = std::isfinite(x) ? std::clamp(x, -1e6f, 1e6f) : 0.0f;
  y = std::isfinite(y) ? std::clamp(y, -1e6f, 1e6f) : 0.0f;
  // Floor, so that points just before the first texel weigh it and its
  // neighbour with positive weights.
  const float fx0 = std::floor(x);
  const float fy0 = std::floor(y);
  const float fx = x - fx0;
  const float fy = y - fy0;
  // A negative index wraps to the far side: a texel coordinate of 0.2 less the half is -0.3, its
  // floor -1 becomes the last column, and fx = 0.7 weighs column 0.
  const uint32_t i0 = uint32_t(int32_t(fx0)) & m_widthMask;
  const uint32_t j0 = uint32_t(int32_t(fy0)) & m_heightMask;
  const uint32_t i1 = (i0 + 1) & m_widthMask;
  const uint32_t j1 = (j0 + 1) & m_heightMask;
  auto at = [&](uint32_t i, uint32_t j) {
    const size_t k = size_t(j) * m_width + i;
    return heights ? float(m_shadowHeights[m_completeSlot][k]) * 0.05f
                   : float(m_lightPairs[k] >> 8) * (1.0f / 255.0f);
  };
  const float top = at(i0, j0) + (at(i1, j0) - at(i0, j0)) * fx;
  const float bottom = at(i0, j1) + (at(i1, j1) - at(i0, j1)) * fx;
  return top + (bottom - top) * fy;
}

float CTrnSunShadowMap::GetShadowHeight(const CGeoVector3& point) const { return Sample(point, true); }

float CTrnSunShadowMap::GetLight(const CGeoVector3& point) const { return Sample(point, false); }

// The minus before the w term turns the opposite way to the usual formula. HalfWayRotation takes
// its axis as d cross o to match, so the two signs must change together.
CGeoVector3 CTrnSunShadowDriver::Rotate(const CGeoQuaternion& q, const CGeoVector3& v) {
  const CGeoVector3 u{q.x, q.y, q.z};
  const CGeoVector3 uv = u.Cross(v);
  return v - uv * (2.0f * q.w) + u.Cross(uv) * 2.0f;
}

// For unit vectors the scalar part is the cosine of half the angle between them: 90 degrees apart
// gives 0.7071. A zero o or d also returns false.
bool CTrnSunShadowDriver::HalfWayRotation(const CGeoVector3& o, const CGeoVector3& d, CGeoQuaternion& out) {
  const float oo = o.Dot(o);
  if (!(oo > 0.0f)) return false;
  const CGeoVector3 c = d.Cross(o) * (1.0f / oo);
  const float w = o.Dot(d) / oo;
  const float vv = c.Dot(c);
  const float len = std::sqrt(w * w + vv);
  const float w2 = w + len;
  const float norm = vv + w2 * w2;
  // Opposite directions: no unique half-way axis (0 / 0).
  if (!(norm > 1e-12f * len * len)) return false;
  const float k = std::sqrt(len / norm);
  out = {w2 * k, c.x * k, c.y * k, c.z * k};
  return true;
}

void CTrnSunShadowDriver::Upload() {
  // One copy moves the whole array, so the locked rows must be packed at the map's width.
  if (uint16_t* texels = m_target.LockSunShadow()) {
    std::memcpy(texels, m_map.GetLightPairs(), size_t(m_map.GetWidth()) * m_map.GetHeight() * sizeof(uint16_t));
  }
  m_target.UnlockSunShadow();
}

void CTrnSunShadowDriver::UploadOnce() {
  const uint32_t losses = m_target.GetSunShadowLosses();
  // The count is of computations begun, so it names a finished one only while the map is idle,
  // which is when Update calls this.
  if (m_uploaded == m_map.GetComputations() && m_uploadedLosses == losses) return;
  Upload();
  m_uploaded = m_map.GetComputations();
  m_uploadedLosses = losses;
}

void CTrnSunShadowDriver::Reset(const CGeoVector3& towardsSun) {
  const CGeoVector3 d = -towardsSun;
  m_lastStarted = d;
  m_lastStep = CGeoQuaternion();
  ++m_resets;
  // Each Begin sets aside the slot just finished, so the last two matrices sent belong to the two
  // finished computations, the same two that fill the bytes of the pairs uploaded below. The third
  // is left for Update to run.
  for (int i = 0; i < 3; ++i) {
    m_map.Begin(d, CTrnSunShadowMap::kSunDisc);
    m_target.SetSunShadowMatrix(m_map.GetWorldToTexel(m_map.GetCompleteSlot()));
    if (i < 2) m_map.Finish();
  }
  Upload();
  m_target.SetSunShadowProgress(m_map.GetHeight() > 0 ? float(m_map.GetRow()) / float(m_map.GetHeight()) : 1.0f);
}

void CTrnSunShadowDriver::Update(const CGeoVector3& towardsSun) {
  const CGeoVector3 d = -towardsSun;
  if (!m_map.IsBusy()) {
    // Each completed computation once: a still sun completes none.
    UploadOnce();
    CGeoQuaternion half;
    // A move of 8 degrees gives cos 4 = 0.9976 and resets; 7 degrees gives 0.9981 and goes on.
    if (!HalfWayRotation(m_lastStarted, d, half) || half.w < kResetCosine) {
      Reset(towardsSun);
      return;
    }
    // Aims three times the last step beyond the present direction: after a move of 1 degree, 3
    // degrees ahead.
    const CGeoVector3 prediction = Rotate(CGeoQuaternion::Power(half, 3.0f), d);
    // A sun that has not moved (between steps, or with time stopped) would
    // compute the same map again and again: the display already has it.
    const bool repeat = m_map.Holds(prediction, CTrnSunShadowMap::kSunDisc);
    if (!repeat) m_map.Begin(prediction, CTrnSunShadowMap::kSunDisc);
    m_lastStarted = d;
    m_lastStep = half;
    // Sent only after Begin, which has just made the finished slot the complete one.
    if (!repeat) m_target.SetSunShadowMatrix(m_map.GetWorldToTexel(m_map.GetCompleteSlot()));
  }
  const float progress = m_map.GetHeight() > 0 ? float(m_map.GetRow()) / float(m_map.GetHeight()) : 1.0f;
  // Where the sun would be by now if it repeated its last step in pace with the rows; the distance
  // from there to its real direction sets the budget.
  const CGeoVector3 rotated = Rotate(CGeoQuaternion::Power(m_lastStep, progress), m_lastStarted);
  const CGeoVector3 c = rotated.Cross(d);
  const float distance = c.Length();
  // On the expected path the budget is 1000000 cycles; a distance of 0.1 gives about 5.17 million.
  // The cap is compared as a double, before the cast could overflow.
  const double budget = (double(distance) * 41.666668 + 1.0) * 1000000.0;
  m_lastBudget = budget >= double(kMaxBudget) ? kMaxBudget : uint64_t(budget);
  m_map.Run(m_lastBudget);
  m_target.SetSunShadowProgress(m_map.GetHeight() > 0 ? float(m_map.GetRow()) / float(m_map.GetHeight()) : 1.0f);
}
