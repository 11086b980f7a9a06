/*
 * Fits the light's projection to what the viewer can see and derives from it the values that
 * drawing and lookup share. SetupCamera repeats Fit, shortening the far distance after a refusal,
 * then takes the texture matrix, shader constants, view camera and caster volume from the last
 * result. Points are row vectors here, so a matrix multiplied on the right acts later. Target,
 * view and list are optional: without them the matrices and the caster volume are still computed.
 */
#include "trn/TrnShadowMap.h"

#include <algorithm>
#include <cmath>

#include "dsp/DspBaseMain.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/drw/DrwRenderList.h"

namespace {

constexpr float kEpsilon = 1.1920929e-7f;
constexpr float kSteepDown = -0.707f;
constexpr float kMinimumNearWidth = 0.25f;
constexpr float kShorten = 0.95f;
// The range shrinks towards the near rectangle, where the test passes; the
// bound only guards against degenerate input.
constexpr uint32_t kMaxShortenings = 1000;
constexpr uint32_t kFiltersPoint = 0x602;
constexpr uint32_t kAddressClamp = 0x502;

struct SHomogeneous {
  float x, y, z, w;
};

// Multiplies (x, y, z, 1) by the matrix and leaves w undivided; a caller with a perspective matrix
// must divide by w itself.
SHomogeneous Apply(const CGeoMatrix44& m, const CGeoVector3& p) {
  SHomogeneous r{};
  float* out[4] = {&r.x, &r.y, &r.z, &r.w};
  for (int c = 0; c < 4; ++c) *out[c] = p.x * m.m[0][c] + p.y * m.m[1][c] + p.z * m.m[2][c] + m.m[3][c];
  return r;
}

// Maps [lo, hi] to [-1, 1] on each axis (the identity on a flat axis).
void ScaleOffsetAxis(CGeoMatrix44& s, int axis, float lo, float hi) {
  const float extent = hi - lo;
  // The negated test also catches NaN and an empty range. A flat axis keeps scale 1 and is only
  // centred: lo = hi = 3 gives offset -3, so the points land on 0 instead of being divided by
  // zero.
  if (!(extent > kEpsilon)) {
    s.m[axis][axis] = 1.0f;
    s.m[3][axis] = std::isfinite(lo) ? -0.5f * (lo + hi) : 0.0f;
    return;
  }
  // For lo = 2 and hi = 6 the scale is 0.5 and the offset -2, which takes 2 to -1 and 6 to 1.
  s.m[axis][axis] = 2.0f / extent;
  s.m[3][axis] = -(hi + lo) / extent;
}

// Light view: rows side, up, L of a rotation at the origin, inverted (its
// transpose). A light along the vertical takes x as its side.
CGeoMatrix44 LightView(const CGeoVector3& travel) {
  CGeoVector3 side = CGeoVector3(0.0f, 1.0f, 0.0f).Cross(travel);
  side = side.LengthSquared() > kEpsilon * kEpsilon ? VectorNormalize(side) : CGeoVector3(1.0f, 0.0f, 0.0f);
  const CGeoVector3 up = travel.Cross(side);
  CGeoMatrix44 m;
  for (int i = 0; i < 3; ++i) {
    // The axes fill columns, so a transformed point holds its distances along side, up and travel,
    // and z grows away from the light.
    m.m[i][0] = side[i];
    m.m[i][1] = up[i];
    m.m[i][2] = travel[i];
  }
  return m;
}

}  // namespace

CTrnShadowMap::CTrnShadowMap() = default;

CTrnShadowMap::~CTrnShadowMap() { ReleaseResources(); }

void CTrnShadowMap::CreateResources(CDspBaseMain& main) {
  m_casters = CGeoConvexBody();
  if (main.GetShaderModel() < 2) return;
  m_target = std::make_unique<CDspRendertargetTexture>(kSize, kSize, kFormat, 0);
  if (CDspBaseTextures* manager = CDspBaseTextures::Get(); manager && m_target->IsValid()) {
    manager->SetUseOwnSamplerStates(m_target->GetHandle(), true);
    // Point sampling returns one stored depth; a filtered mean of two depths could belong to no
    // surface and would spoil the comparison.
    manager->SetSamplerState(m_target->GetHandle(), kDspSamplerFilters, kFiltersPoint);
    manager->SetSamplerState(m_target->GetHandle(), kDspSamplerAddress, kAddressClamp);
  }
  m_view = main.CreateView("Shadowmap", m_target.get(), 0);
  if (m_view) m_list = std::make_unique<CDrwRenderList>(m_view);
}

void CTrnShadowMap::ReleaseResources() {
  // The list was built on the view and the view on the target, so they go in that order. The view
  // is given back through Release, as no smart pointer owns it.
  m_list.reset();
  if (m_view) m_view->Release();
  m_view = nullptr;
  m_target.reset();
  m_casters = CGeoConvexBody();
}

uint32_t CTrnShadowMap::FitProjectionToPoints(CGeoMatrix44& m, const CGeoVector3 (&points)[kPointCount]) {
  float lo[3] = {INFINITY, INFINITY, INFINITY};
  float hi[3] = {-INFINITY, -INFINITY, -INFINITY};
  uint32_t smallestX = 0;
  for (uint32_t i = 0; i < kPointCount; ++i) {
    const SHomogeneous q = Apply(m, points[i]);
    const float v[3] = {q.x, q.y, q.z};
    // Tested before lo is updated; on a tie the first index stays.
    if (i == 0 || v[0] < lo[0]) smallestX = i;
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], v[a]);
      hi[a] = std::max(hi[a], v[a]);
    }
  }
  CGeoMatrix44 s;
  for (int a = 0; a < 3; ++a) ScaleOffsetAxis(s, a, lo[a], hi[a]);
  m = m * s;
  return smallestX;
}

void CTrnShadowMap::SetupCamera(const STrnShadowViewer& viewer, const CGeoVector3& towardsLight, float nearDepth,
                                float farDepth, float lowestHeight, float /*firstRowMinimum*/) {
  m_viewer = &viewer;
  m_near = nearDepth;
  m_far = farDepth;
  m_shortenings = 0;
  float adjustedFar = farDepth;
  while (!Fit(viewer, towardsLight, lowestHeight, adjustedFar) && m_shortenings < kMaxShortenings) {
    // Fit reads m_far, so the next pass sees the shorter range: 1000 becomes 950, then 902.5.
    // GetFar reports the shortened value.
    m_far *= kShorten;
    ++m_shortenings;
  }

  CGeoMatrix44& p = m_projection;
  // Negating the y column flips the determinant's sign and undoes a mirrored projection. It must
  // come before the matrices below are derived, so that drawing and lookup use the same
  // orientation.
  if (p.Determinant() < 0.0f) {
    for (auto& row : p.m) row[1] = -row[1];
  }
  constexpr float kInner = 1022.0f / 1024.0f;
  float depthScale = 0.0f;
  for (int i = 0; i < 4; ++i) {
    // At x / w = -1 this gives u = (1 - 1022/1024) / 2 = 1/1024, one texel in from the edge, and
    // at +1 it gives 1023/1024.
    m_textureMatrix[i] = (p.m[i][0] * kInner + p.m[i][3]) * 0.5f;
    m_textureMatrix[4 + i] = (p.m[i][1] * kInner + p.m[i][3]) * 0.5f;
    // This row is used without division by w: fitted depths from -1 to 1 become 2/32 to 4/32, and
    // casters nearer the light get smaller values.
    m_textureMatrix[8 + i] = p.m[i][2] / 32.0f + (i == 3 ? 3.0f / 32.0f : 0.0f);
    m_textureMatrix[12 + i] = p.m[i][3];
    if (i < 3) depthScale += m_textureMatrix[8 + i] * m_textureMatrix[8 + i];
  }
  std::copy(std::begin(m_textureMatrix), std::end(m_textureMatrix), m_constants);
  // The root is the change of stored depth per world unit along the light, so the bias equals an
  // eighth of a unit at any fit. A box 64 units deep has a row length of 2/64/32 = 1/1024 and a
  // bias of 1/8192.
  m_constants[16] = m_constants[17] = 0.125f * std::sqrt(depthScale);
  m_constants[18] = m_constants[19] = 0.0f;

  if (m_view) {
    // The casters write the same depth row the lookups compare with.
    for (int i = 0; i < 4; ++i) {
      m_view->shadowCamera.depthPlane[i] = m_textureMatrix[8 + i];
      m_view->shadowCamera.depthBias[i] = m_constants[16 + i];
    }
    CGeoMatrix44 packed = p;
    for (auto& row : packed.m) {
      // After division, z = -31w lands on 0 and z = w on 1. The wide range towards the light keeps
      // casters standing well in front of the fitted box from being clipped.
      row[2] = (row[2] + 31.0f * row[3]) / 32.0f;
      // Direct3D draws clip y = +1 at the top, where v is 0, while the v row above grows with y;
      // drawing mirrored makes the two agree.
      row[1] = -row[1];
    }
    m_view->SetCamera(CGeoTransform(), packed);
  }

  // Works on a copy, so the viewer's own camera keeps its depth. The far distance is the one the
  // last Fit settled on, which can be nearer than m_far.
  CGeoCamera casterCamera = viewer.camera;
  casterCamera.ScaleDepth(adjustedFar);
  m_casters.SetFromCamera(casterCamera);
  const float reach = towardsLight.Length();
  const CGeoVector3 toLight = reach > kEpsilon ? towardsLight * (1.0f / reach) : CGeoVector3(0.0f, 1.0f, 0.0f);
  m_casters.IncludePoint(viewer.transform.translation + toLight * kCasterReach);
}

bool CTrnShadowMap::Fit(const STrnShadowViewer& viewer, const CGeoVector3& towardsLight, float lowestHeight,
                        float& adjustedFar) {
  const float reach = towardsLight.Length();
  const CGeoVector3 travel = reach > kEpsilon ? towardsLight * (-1.0f / reach) : CGeoVector3(0.0f, -1.0f, 0.0f);
  CGeoMatrix44 projection = LightView(travel);

  const CGeoVector3 right = viewer.transform.rotation.Row(0);
  const CGeoVector3 up = viewer.transform.rotation.Row(1);
  const CGeoVector3 forward = viewer.transform.rotation.Row(2);
  const CGeoVector3& pos = viewer.transform.translation;
  // Slopes of the frustum's sides per unit of depth, from solving sx * slope + ox = -1 or +1; with
  // sx = 2 and ox = 0 they are -0.5 and 0.5.
  const float left = (-1.0f - viewer.ox) / viewer.sx;
  const float rightSlope = (1.0f - viewer.ox) / viewer.sx;
  const float bottom = (-1.0f - viewer.oy) / viewer.sy;
  const float top = (1.0f - viewer.oy) / viewer.sy;

  // Where the lower and upper frustum edges meet the lowest visible height.
  const float t1 = (lowestHeight - pos.y) / (up.y * bottom + forward.y);
  const float t2 = (lowestHeight - pos.y) / (up.y * top + forward.y);
  const float n = m_near;
  const float f = m_far;
  // An edge that misses that height within the range keeps the plain distance; infinity and NaN
  // from a level edge fail the comparisons too. With a level view 10 above the lowest height and
  // bottom = -0.5, t1 is 20, so the lower points move out to depth 20.
  const float n2 = (n < t1 && t1 < f) ? t1 : n;
  const float f2 = (n < t2 && t2 < f) ? t2 : f;
  adjustedFar = f2;
  // The view-space height at depth f2 where the world height is 0, held inside the frustum. A
  // camera whose up vector is level divides by zero and takes the bottom edge.
  float ground = (-pos.y - forward.y * f2) / up.y;
  ground = std::isfinite(ground) ? std::clamp(ground, bottom * f2, top * f2) : bottom * f2;

  // The order matters: 0 to 3 are the near rectangle, 4 and 5 the lower edge at n2, 6 to 9 the far
  // end. The centres and width ranges below pick points by index.
  const float view[kPointCount][3] = {
      {left * n, bottom * n, n},         {rightSlope * n, bottom * n, n},   {left * n, top * n, n},
      {rightSlope * n, top * n, n},      {left * n2, bottom * n2, n2},      {rightSlope * n2, bottom * n2, n2},
      {left * f2, top * f2, f2},         {rightSlope * f2, top * f2, f2},   {left * f2, ground, f2},
      {rightSlope * f2, ground, f2},
  };
  for (uint32_t i = 0; i < kPointCount; ++i) m_points[i] = pos + right * view[i][0] + up * view[i][1] + forward * view[i][2];

  m_warp = 1.0f;
  // Looking down by about 45 degrees or more, the fit stays uniform and is accepted at once, so
  // the range is not shortened.
  if (forward.y <= kSteepDown) {
    FitProjectionToPoints(projection, m_points);
    m_projection = projection;
    return true;
  }

  // Turn the light view about its axis so that the view direction, as seen
  // from the light, runs along +x (the warp axis, near side towards -x).
  const CGeoVector3 nearCentre = (m_points[0] + m_points[1] + m_points[2] + m_points[3]) * 0.25f;
  const CGeoVector3 farCentre = (m_points[6] + m_points[7] + m_points[8] + m_points[9]) * 0.25f;
  // The light view has no translation: the direction maps as a point.
  const SHomogeneous d = Apply(projection, farCentre - nearCentre);
  const float dx = d.x;
  const float dy = d.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  if (length > kEpsilon) {
    CGeoMatrix44 turn;
    // For d = (3, 4) the length is 5, and the turn gives x = (9 + 16) / 5 = 5 and y = 0. A view
    // direction along the light has no length here and skips the turn.
    turn.m[0][0] = dx / length;
    turn.m[0][1] = -dy / length;
    turn.m[1][0] = dy / length;
    turn.m[1][1] = dx / length;
    projection = projection * turn;
  }
  FitProjectionToPoints(projection, m_points);

  // Warp strength from the widths of the near and far ends across the axis.
  SHomogeneous q[kPointCount];
  for (uint32_t i = 0; i < kPointCount; ++i) q[i] = Apply(projection, m_points[i]);
  auto extremes = [&](uint32_t first, uint32_t last, float& width, float& xSum) {
    uint32_t lo = first;
    uint32_t hi = first;
    for (uint32_t i = first + 1; i <= last; ++i) {
      if (q[i].y < q[lo].y) lo = i;
      if (q[i].y > q[hi].y) hi = i;
    }
    width = q[hi].y - q[lo].y;
    xSum = q[lo].x + q[hi].x;
  };
  float wNear = 0.0f, xNear = 0.0f, wFar = 0.0f, xFar = 0.0f;
  // Points 4 and 5 count towards both ends.
  extremes(0, 5, wNear, xNear);
  extremes(4, 9, wFar, xFar);
  // The difference of the two mean x positions as a share of the axis, whose full length is 2.
  // With e = 0.5 and widths 0.5 and 2 the warp is 4^0.5 = 2.
  const float e = (xFar - xNear) / 4.0f;
  float warp = wNear > 0.0f ? std::pow(wFar / wNear, e) : kMaxWarp;
  if (!(warp >= 1.0f)) warp = 1.0f;  // also a NaN
  warp = std::min(warp, kMaxWarp);
  // Estimates the near end's width after warping, where 2 is the whole map. With e = 1 and warp 4
  // the factor is 2.5, so a near width of 0.08 gives 0.2 and is refused. A refusal leaves
  // m_projection untouched.
  if (((1.0f - e / 2.0f) * warp + e / 2.0f) * wNear < kMinimumNearWidth) return false;
  m_warp = warp;

  // These keep x = -1 and x = 1 in place after division while w runs from 1/warp to 1, enlarging
  // the near end. For warp 4 they are 0.625, 0.375, 0.6 and 0.4: x = -1 becomes -0.25 with w =
  // 0.25.
  const float a = (1.0f + 1.0f / warp) / 2.0f;
  const float b = (1.0f - 1.0f / warp) / 2.0f;
  const float c = (warp - 1.0f) / (warp + 1.0f);
  const float dd = 2.0f / (warp + 1.0f);
  CGeoMatrix44 squeeze;
  squeeze.m[0][0] = a;
  squeeze.m[3][0] = b;
  CGeoMatrix44 perspective;
  perspective.m[0][3] = c;
  perspective.m[3][3] = dd;
  projection = projection * squeeze * perspective;

  float lo[2] = {INFINITY, INFINITY};
  float hi[2] = {-INFINITY, -INFINITY};
  for (const CGeoVector3& point : m_points) {
    const SHomogeneous h = Apply(projection, point);
    const float v[2] = {h.x / h.w, h.y / h.w};
    for (int k = 0; k < 2; ++k) {
      lo[k] = std::min(lo[k], v[k]);
      hi[k] = std::max(hi[k], v[k]);
    }
  }
  CGeoMatrix44 refit;
  // Only x and y are refitted, since the warp changed their box. The offset multiplies w and so
  // acts on the divided coordinates; z keeps its linear fit, which the depth row relies on.
  for (int k = 0; k < 2; ++k) ScaleOffsetAxis(refit, k, lo[k], hi[k]);
  m_projection = projection * refit;
  return true;
}
