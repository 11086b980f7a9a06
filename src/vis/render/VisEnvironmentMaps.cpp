/*
 * Creates the render targets and views of the environment passes, publishes them in the scene
 * context and aims their cameras. The constructor builds what the settings ask for, and later
 * calls skip whatever is null. For the exposure, data runs from the exposure source through
 * CopyExposureSource into a luminance target, through CopyLuminance into system memory, and from
 * there into MeasureLogLuminance, so the three belong in that order. The context holds bare
 * pointers to these objects and must outlive the set, whose destructor clears them.
 */
#include "vis/render/VisEnvironmentMaps.h"

#include <cmath>
#include <cstring>
#include <string>

#include "base/GeoMatrix.h"
#include "base/GeoTransform.h"
#include "dsp/DspBaseMain.h"
#include "dsp/DspSceneContext.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "vis/scene/VisScene.h"

namespace {

// The display's 32-bit colour format and its single-channel float format.
constexpr uint32_t kFormatColor = 1;
constexpr uint32_t kFormatDepth = 29;
constexpr uint32_t kLockForRead = 3077;

void OwnSamplers(CDspTexture* texture, std::initializer_list<std::pair<uint32_t, uint32_t>> states) {
  CDspBaseTextures* m = CDspBaseTextures::Get();
  // The states are filed under the texture's handle, so a texture that failed to create is passed
  // over.
  if (!m || !texture || !texture->IsValid()) return;
  m->SetUseOwnSamplerStates(texture->GetHandle(), true);
  for (const auto& [code, value] : states) m->SetSamplerState(texture->GetHandle(), code, value);
}

// 4x4 of a 3x4 transform (rows right, up, forward, translation).
CGeoMatrix44 ToMatrix(const CGeoTransform& t) {
  // The fourth column stays as CGeoMatrix44 constructs it. The product in SetReflectionCamera
  // relies on it being 0, 0, 0, 1, or the mirror's translation would be weighted wrongly.
  CGeoMatrix44 m;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m.m[r][c] = t.rotation.m[r][c];
  m.m[3][0] = t.translation.x;
  m.m[3][1] = t.translation.y;
  m.m[3][2] = t.translation.z;
  return m;
}

// Drops the fourth column, so it suits only affine matrices, such as a camera times a mirror
// matrix.
CGeoTransform ToTransform(const CGeoMatrix44& m) {
  CGeoTransform t;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) t.rotation.m[r][c] = m.m[r][c];
  t.translation = {m.m[3][0], m.m[3][1], m.m[3][2]};
  return t;
}

}  // namespace

CVisEnvironmentMaps::CVisEnvironmentMaps(const SVisSceneSettings& settings, CDspBaseMain* display,
                                         SVisSceneContext* context)
    : m_context(context) {
  // Without a display the members keep their null defaults and the context is not written here.
  if (!display) return;
  if (settings.environmentMaps) {
    // The sky is drawn into the cubes with sRGB writes: reads decode, so the
    // terrain fogs towards the sky's own colour and encodes it once.
    m_cube = new CDspRendertargetCubeTexture(settings.cubeSize, settings.cubeSize, kFormatColor, true);
    OwnSamplers(m_cube, {{kDspSamplerFilters, 1539}, {kDspSamplerSrgb, 1}});
    if (settings.fogEnvironmentMap) {
      m_fogCube = new CDspRendertargetCubeTexture(settings.cubeSize, settings.cubeSize, kFormatColor, true);
      OwnSamplers(m_fogCube, {{kDspSamplerFilters, 1539}, {kDspSamplerSrgb, 1}});
    }
    m_reflection = new CDspRendertargetTexture(settings.reflectionSize, settings.reflectionSize, kFormatColor, 64);
    OwnSamplers(m_reflection, {{kDspSamplerFilters, 1539}, {kDspSamplerMipFilter, 1537}, {kDspSamplerAddress, 1284}});
    m_exposureSource =
        new CDspRendertargetTexture(settings.exposureSourceSize, settings.exposureSourceSize, kFormatColor, 64);
    OwnSamplers(m_exposureSource,
                {{kDspSamplerFilters, 1539}, {kDspSamplerAddress, 1284}, {kDspSamplerProjected, 1}});
    m_luminance[0] = new CDspRendertargetTexture(settings.luminanceSize, settings.luminanceSize, kFormatColor, 0);
    m_luminanceCopy[0] = new CDspStdSysMemTexture(settings.luminanceSize, settings.luminanceSize, kFormatColor);
  }
  if (settings.depthMap) {
    uint32_t width = 0, height = 0;
    display->GetBackBufferSize(width, height);
    m_depth = new CDspRendertargetTexture(width, height, kFormatDepth, 0);
    // Marks the depth target as ours: the destructor deletes it and ResizeDepthTarget may replace
    // it only while this is set.
    m_ownsDepth = 1;
  }
  // The views are requested even when a setting left their target null; CreateView is passed null
  // then.
  for (uint32_t f = 0; f < kFaces; ++f)
    m_faceViews[0][f] = display->CreateView("Envmap " + std::to_string(f), m_cube, f);
  for (uint32_t f = 0; f < kFaces; ++f)
    m_faceViews[1][f] = display->CreateView("FogEnvmap " + std::to_string(f), m_fogCube, f);
  m_reflectionView = display->CreateView("Reflectionmap", m_reflection, 0);
  m_depthView = display->CreateView("Depthmap", m_depth, 0);
  if (m_context) {
    m_context->reflection = m_reflection;
    m_context->environmentCube = m_cube;
    // GetFogCube falls back to the sky cube, so materials get the sky when no separate fog cube
    // was made.
    m_context->fogCube = GetFogCube();
    m_context->sceneDepth = m_depth;
    m_context->depthView = m_depthView;
    // The colour copy of the frame (refraction) is the exposure source.
    m_context->screen = m_exposureSource;
  }
}

CVisEnvironmentMaps::~CVisEnvironmentMaps() {
  // The views go first, as they refer to the targets deleted below.
  for (auto& cube : m_faceViews)
    for (CDspView*& view : cube)
      if (view) view->Release();
  if (m_reflectionView) m_reflectionView->Release();
  if (m_depthView) m_depthView->Release();
  // A texture handed in through SetDepthTarget is left to its owner.
  if (m_ownsDepth) delete m_depth;
  for (uint32_t k = 0; k < 4; ++k) {
    delete m_luminance[k];
    delete m_luminanceCopy[k];
  }
  delete m_exposureSource;
  delete m_reflection;
  delete m_fogCube;
  delete m_cube;
  // The context lives on after this object, so it must not keep pointers to the deleted targets.
  if (m_context) {
    m_context->reflection = m_context->environmentCube = m_context->fogCube = m_context->sceneDepth = nullptr;
    m_context->screen = nullptr;
    m_context->depthView = nullptr;
  }
}

// Each face maps two world axes to X and Y and a signed third to W. With entries of 1 or -1 a face
// spans exactly 90 degrees, so the six meet without gaps. For face 0 the point (10, 0, 5) gives X
// = -5, Z = 9.9 and W = 10, which lands at x = -0.5 with depth 0.99.
CGeoMatrix44 CVisEnvironmentMaps::FaceProjection(uint32_t face) {
  // Columns X, Y, Z, W over rows x, y, z, 1: Z = depth axis - 0.1, W = depth
  // axis (near 0.1, no far limit).
  CGeoMatrix44 m;
  for (auto& row : m.m)
    for (float& v : row) v = 0.0f;
  int xAxis = 0, yAxis = 1, depth = 2;
  float xSign = 1.0f, ySign = 1.0f, dSign = 1.0f;
  switch (face) {
    case 0: xAxis = 2; xSign = -1.0f; depth = 0; break;
    case 1: xAxis = 2; depth = 0; dSign = -1.0f; break;
    case 2: yAxis = 2; ySign = -1.0f; depth = 1; break;
    case 3: yAxis = 2; depth = 1; dSign = -1.0f; break;
    case 4: break;
    // Face 5 looks along negative z; any higher number gets the same matrix.
    default: xSign = -1.0f; dSign = -1.0f; break;
  }
  m.m[xAxis][0] = xSign;
  m.m[yAxis][1] = ySign;
  m.m[depth][2] = dSign;
  m.m[3][2] = -0.1f;
  m.m[depth][3] = dSign;
  return m;
}

void CVisEnvironmentMaps::ShareSkyCube(bool share) {
  // Swaps only the pointer the materials read. The fog cube and its views stay as they are, and
  // the choice holds until the next call.
  if (m_context) m_context->fogCube = share ? m_cube : GetFogCube();
}

void CVisEnvironmentMaps::SetCubeCameras(const CGeoTransform& at) {
  // Only the position of the given transform counts. The face directions are in the projections,
  // so the cubes stay aligned with the world axes however the camera turns.
  const CGeoTransform camera(CGeoMatrix33::Identity(), at.translation);
  for (auto& cube : m_faceViews)
    for (uint32_t f = 0; f < kFaces; ++f)
      if (cube[f]) cube[f]->SetCamera(camera, FaceProjection(f));
}

// Builds the mirror for row vectors. Dividing by the squared length means the plane need not be
// normalised. Example: the plane (0, 1, 0, -2), that is y = 2, has k = 2, a y scale of 1 - 2 = -1
// and a y translation of 4, so y = 5 goes to -1. The plane (0, 2, 0, -4) gives the same matrix.
bool CVisEnvironmentMaps::ReflectionMatrix(const float p[4], CGeoMatrix44& r) {
  const float len2 = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
  // A zero normal mirrors about nothing: no reflection camera.
  if (!(len2 > 0.0f) || !std::isfinite(len2)) return false;
  const float k = 2.0f / len2;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r.m[i][j] = (i == j ? 1.0f : 0.0f) - k * p[i] * p[j];
    r.m[i][3] = 0.0f;
    r.m[3][i] = -k * p[3] * p[i];
  }
  r.m[3][3] = 1.0f;
  return true;
}

bool CVisEnvironmentMaps::SetReflectionCamera(const float plane[4], const CGeoTransform& camera,
                                              const CGeoMatrix44& projection) {
  CGeoMatrix44 r;
  // Checked before any state is touched, so a failed call leaves the earlier camera, clip plane
  // and context values in force.
  if (!ReflectionMatrix(plane, r)) return false;
  CGeoMatrix44 p = projection;
  for (int row = 0; row < 4; ++row) {
    // The factor 0.875 widens the view: what lay at the screen edge lands at 0.875 of the target,
    // leaving a margin around it. The negative y scale flips the image, which undoes the change of
    // triangle winding that the mirrored camera causes.
    p.m[row][0] *= 0.875f;
    p.m[row][1] *= -0.875f;
  }
  if (m_reflectionView) {
    m_reflectionView->SetCamera(ToTransform(ToMatrix(camera) * r), p);
    // For a unit normal this moves the clip plane 0.3 against its normal, so the cut lies a little
    // behind the mirror plane.
    const float clip[4] = {plane[0], plane[1], plane[2], plane[3] + 0.3f};
    SetClipPlane(*m_reflectionView, clip);
  }
  // These take the 0.875 but not the sign of y, so materials that read the context see the y scale
  // without the flip.
  m_reflectionScale[0] = 0.875f * projection.m[0][0];
  m_reflectionScale[1] = 0.875f * projection.m[1][1];
  if (m_context) {
    m_context->reflectionScaleX = m_reflectionScale[0];
    m_context->reflectionScaleY = m_reflectionScale[1];
  }
  return true;
}

void CVisEnvironmentMaps::SetDepthCamera(const CGeoTransform& t, float width, float height, float scale,
                                         float offset) {
  if (!m_depthView) return;
  m_depthView->SetOrthoCamera(t, width, height);
  const CGeoVector3 f = t.rotation.Row(2);
  const CGeoVector3& p = t.translation;
  if (m_context) {
    m_context->depthPlane[0] = scale * f.x;
    m_context->depthPlane[1] = scale * f.y;
    m_context->depthPlane[2] = scale * f.z;
    // Makes the plane's dot product with a world point equal scale times the distance along the
    // view axis, plus offset. With scale 0.01, offset 0 and a camera at y = 100 looking straight
    // down, the plane is (0, -0.01, 0, 1), and a point at y = 60 gives 0.4.
    m_context->depthPlane[3] = offset - scale * (f.x * p.x + f.y * p.y + f.z * p.z);
    m_context->depthScale = scale;
  }
}

void CVisEnvironmentMaps::SetDepthTarget(CDspTexture* texture) {
  if (m_ownsDepth) delete m_depth;
  m_ownsDepth = 0;
  m_depth = texture;
  if (m_depthView) m_depthView->SetTarget(texture, 0);
  if (m_context) m_context->sceneDepth = texture;
}

void CVisEnvironmentMaps::ResizeDepthTarget(uint32_t width, uint32_t height) {
  // A zero size keeps the present target, since no texture can be made of it.
  if (!m_ownsDepth || !m_depth || width == 0 || height == 0) return;
  const SDspTextureInfo& info = m_depth->GetInfo();
  if (info.width == width && info.height == height) return;
  // The view moves to the new target before the old one goes.
  CDspTexture* old = m_depth;
  m_depth = new CDspRendertargetTexture(width, height, kFormatDepth, 0);
  if (m_depthView) m_depthView->SetTarget(m_depth, 0);
  if (m_context) m_context->sceneDepth = m_depth;
  delete old;
}

void CVisEnvironmentMaps::CopyExposureSource() {
  if (m_exposureSource && m_luminance[m_ringIndex]) m_exposureSource->CopyTo(*m_luminance[m_ringIndex], 0, 0, 0);
}

void CVisEnvironmentMaps::CopyLuminance() {
  if (m_luminance[m_ringIndex] && m_luminanceCopy[m_ringIndex])
    m_luminance[m_ringIndex]->CopyTo(*m_luminanceCopy[m_ringIndex], 0, 0, 0);
}

float CVisEnvironmentMaps::MeasureLogLuminance() {
  // Steps before reading, so in a ring of several slots this would reach the oldest copy. With a
  // length of 1 the index stays 0 and the latest copy is read.
  m_ringIndex = (m_ringIndex + 1) % m_ringLength;
  CDspTexture* copy = m_luminanceCopy[m_ringIndex];
  if (!copy) return 0.0f;
  SDspLockedRect rect;
  if (!copy->Lock(rect, kLockForRead)) return 0.0f;
  // The pitch may exceed the row's bytes but not fall short of them, or the loop below would read
  // past a row. A successful lock needs its Unlock on this path too.
  if (rect.format != kFormatColor || !rect.data || rect.width == 0 || rect.pitch < rect.width * 4) {
    copy->Unlock();
    return 0.0f;
  }
  const uint32_t n = rect.width;
  const uint32_t rows = std::min(rect.height, n);
  // The measurement wants a square of n by n. Rows the texture lacks stay 0 and are later skipped
  // as black; rows beyond n are cut off. A 16 by 8 texture leaves rows 8 to 15 at 0.
  m_readback.assign(size_t(n) * n, 0);
  for (uint32_t y = 0; y < rows; ++y)
    for (uint32_t x = 0; x < n; ++x) {
      const uint8_t* px = rect.data + size_t(y) * rect.pitch + size_t(x) * 4;
      // Assembled byte by byte, so the third byte in memory lands in bits 16-23, where the
      // measurement looks for red, whatever the host's byte order.
      m_readback[size_t(y) * n + x] = uint32_t(px[0]) | uint32_t(px[1]) << 8 | uint32_t(px[2]) << 16 |
                                      uint32_t(px[3]) << 24;
    }
  // All pixels are copied by now, so the lock is not held during the logarithms.
  copy->Unlock();
  return MeasureLogLuminance(m_readback.data(), n, m_responseMin, m_responseMax);
}

float CVisEnvironmentMaps::MeasureLogLuminance(const uint32_t* pixels, uint32_t n, float minExponent,
                                               float maxExponent) {
  // With the default bounds 0.005 and 8, lo is about 0.9965 and hi about 0.0039, so range is
  // negative: a brighter pixel gets a smaller value and a larger -log2, up to 8 for white.
  const float lo = std::exp2(-minExponent);
  const float hi = std::exp2(-maxExponent);
  const float range = hi - lo;
  float s = 0.0f, w = 0.0f;
  for (uint32_t y = 0; y < n; ++y)
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t px = pixels[size_t(y) * n + i];
      const float r = float((px >> 16) & 0xFF) / 255.0f;
      const float g = float((px >> 8) & 0xFF) / 255.0f;
      const float b = float(px & 0xFF) / 255.0f;
      // Exactly black pixels are left out of both sums, which also drops the padding rows of the
      // readback.
      if (r == 0.0f && g == 0.0f && b == 0.0f) continue;
      // The weights add up to 1, so white yields lo + range = hi. Squaring the channels roughly
      // undoes their gamma encoding.
      const float lum = (0.3f * r * r + 0.5f * g * g + 0.2f * b * b) * range + lo;
      // Response bounds from a file can make this non-positive; such a pixel
      // has no logarithm and is left out.
      if (!(lum > 0.0f)) continue;
      s -= std::log2(lum);
      w += 1.0f - 2.0f * std::fabs((float(i) + 0.5f) / float(n) - 0.5f);
    }
  // The weight stays 0 when every pixel was skipped, and the test then avoids dividing 0 by 0.
  return w > 0.0f ? s / w * 0.6931472f : 0.0f;
}

void CVisEnvironmentMaps::SetClipPlane(CDspView& view, const float plane[4]) {
  std::memcpy(view.clipPlane, plane, sizeof(view.clipPlane));
  view.clipPlaneEnabled =
      plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2] + plane[3] * plane[3] != 0.0f;
}
