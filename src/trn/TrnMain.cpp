/*
 * Owns the terrain's parts and passes each frame's work on to them. Build makes the data tree
 * first, then the display from it, then the sun shadow and coverage that draw on both. In a frame,
 * ComputeDepthRange sets up the shadow camera that RenderShadowMap relies on, and
 * CollectVisibleSectors prepares the display for the passes that follow. The display is optional,
 * so calls that need it do nothing or return null without one. The collected sectors are pointers
 * into the data tree and last only until the next Build.
 */
#include "trn/TrnMain.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/GeoBox.h"
#include "base/GeoRay.h"
#include "dsp/DspBaseMain.h"
#include "dsp/DspRenderState.h"
#include "dsp/DspView.h"
#include "dsp/drw/DrwNode.h"
#include "dsp/drw/DrwRenderList.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "geo/GeoCamera.h"
#include "geo/TrnHeightField.h"
#include "trn/TrnData.h"
#include "trn/TrnLodCache.h"
#include "trn/TrnShadowMap.h"
#include "trn/TrnSunShadowMap.h"
#include "trn/TrnTextureSet.h"

namespace {

constexpr uint32_t kShadowPass = kDspPassShadowMap;
constexpr uint32_t kShadowCull = 1794;
constexpr uint32_t kShadowSrgbWrite = 2049;
constexpr uint32_t kDefaultCull = 1795;
constexpr float kRayLength = 2048.0f;
constexpr uint32_t kRayGrid = 5;

// Where the sun shadow goes when the display takes none.
class CNoSunShadowTarget final : public ITrnSunShadowTarget {
 public:
  void SetSunShadowMatrix(const CGeoMatrix44&) override {}
  uint16_t* LockSunShadow() override { return nullptr; }
  void UnlockSunShadow() override {}
  void SetSunShadowProgress(float) override {}
};

CNoSunShadowTarget g_noSunShadowTarget;

}  // namespace

// The texture set receives `this` before m_factory and m_main are initialised, since members
// follow declaration order; its constructor may keep the pointer but must not use those members
// through it.
CTrnMain::CTrnMain(TrnDisplayFactory factory, CDspBaseMain* main)
    : m_textures(std::make_unique<CTrnTextureSet>(this)), m_factory(std::move(factory)), m_main(main) {
  m_visible.reserve(kVisibleCapacity);
}

CTrnMain::~CTrnMain() {
  // Users go before what they use: the driver before the sun shadow map, the display before the
  // textures and data it was made from. Left to declaration order, the texture set would be
  // destroyed before the display.
  m_sunDriver.reset();
  m_sunShadow.reset();
  m_visible.clear();
  m_display.reset();
  m_textures.reset();
  m_data.reset();
}

void CTrnMain::Build(const CTrnHeightField& heights, const STrnTextureIndexMap& map) {
  // The display and the collected leaves point into the old tree.
  m_visible.clear();
  m_display.reset();
  m_data.reset();
  m_data = std::make_unique<CTrnData>(heights, map);
  if (m_factory) m_display = m_factory(*m_textures, *m_data);
  const int32_t width = static_cast<int32_t>(m_data->GetWidth());
  const int32_t height = static_cast<int32_t>(m_data->GetHeight());
  if (m_display) {
    m_display->SetCellSize(heights.GetCellSizeX(), heights.GetCellSizeY());
    m_display->SetMapSize(static_cast<float>(width), static_cast<float>(height));
    for (uint32_t i = 0; i < CTrnData::kTextureCount; ++i) m_display->SetTextureCount(i, m_data->GetTextureCounts()[i]);
    m_display->SortCombinations();
    // Geometry is built against the display's combination table, so the counts and the sort come
    // first. Without a display the tree exists but has no geometry built here.
    m_data->BuildGeometry(m_display->GetCombinations());
    m_display->UpdateRegion({0, 0, width, height});
  }
  // The driver holds a reference to the sun shadow map, so it goes before that map is replaced.
  m_sunDriver.reset();
  m_sunShadow = std::make_unique<CTrnSunShadowMap>(heights);
  ITrnSunShadowTarget* target = m_display ? m_display->GetSunShadowTarget() : nullptr;
  m_sunDriver = std::make_unique<CTrnSunShadowDriver>(*m_sunShadow, target ? *target : g_noSunShadowTarget);
  m_coverage.Init(heights, m_display ? m_display->GetCoverageTexture() : nullptr);
}

void CTrnMain::SetNearSectorDistance(float metres) {
  // Forwarded without being stored here, so Build does not pass it on to the new display it makes;
  // the same holds for the atmosphere terms. The draw distance is kept in this object and
  // survives.
  if (m_display) m_display->SetNearSectorDistance(metres);
}

void CTrnMain::OnTexturesChanged(const STrnCellRect& rect) {
  if (!m_data || !m_display) return;
  m_data->RebuildGeometry(rect, m_display->GetCombinations());
  // Only marks images as stale; they are redrawn later, from the geometry rebuilt just above.
  if (CTrnLodCache* cache = m_display->GetLodCache()) cache->Invalidate(rect);
}

void CTrnMain::OnHeightsChanged(const STrnCellRect& rect) {
  if (!m_data) return;
  // One cell more on each side, as neighbouring cells share heights with the changed ones:
  // {4,4,8,8} becomes {3,3,9,9}. Nothing is clamped here, so at the map's edge the receivers get
  // -1 or a cell past the end.
  const STrnCellRect widened{rect.x0 - 1, rect.y0 - 1, rect.x1 + 1, rect.y1 + 1};
  m_data->ReloadHeights(widened);
  if (m_display) m_display->UpdateRegion(widened);
  if (m_sunShadow) m_sunShadow->OnHeightsChanged();
}

void CTrnMain::ResetLodCache() {
  if (!m_display) return;
  if (CTrnLodCache* cache = m_display->GetLodCache()) cache->Reset();
}

void CTrnMain::SetAtmosphere(const float (&terms)[ITrnMainDisplay::kAtmosphereFloats]) {
  if (m_display) m_display->SetAtmosphere(terms);
}

const float* CTrnMain::GetAtmosphere() const { return m_display ? m_display->GetAtmosphere() : nullptr; }

void CTrnMain::ResetSunShadow(const CGeoVector3& towardsSun) {
  if (m_sunDriver) m_sunDriver->Reset(towardsSun);
}

void CTrnMain::UpdateSunShadow(const CGeoVector3& towardsSun) {
  if (m_sunDriver) m_sunDriver->Update(towardsSun);
}

// Casts a 5 x 5 grid of rays through the view to find the nearest and farthest visible terrain,
// then merges that with the objects' range. Without terrain the objects' range is returned with
// near raised to kMinimumNear, and the shadow depth is 0.
void CTrnMain::ComputeDepthRange(float (&out)[2], const STrnShadowViewer& viewer, const CGeoVector3& towardsLight,
                                 float objectNear, float objectFar, float maxShadowDepth) {
  out[0] = std::max(objectNear, kMinimumNear);
  out[1] = objectFar;
  m_shadowDepth = 0.0f;
  if (!m_data) return;
  const CTrnHeightField& heights = m_data->GetHeightField();
  const CGeoVector3& p = viewer.transform.translation;
  const CGeoVector3 right = viewer.transform.rotation.Row(0);
  const CGeoVector3 up = viewer.transform.rotation.Row(1);
  const CGeoVector3 forward = viewer.transform.rotation.Row(2);
  const CGeoBox box = heights.GetBoundingBox();
  const CGeoVector3 half = box.GetSize() * 0.5f;

  const float centre = forward.Dot(box.GetCenter() - p);
  // Half the box's length measured along the view direction, so centre - extent and centre +
  // extent enclose the whole terrain in depth.
  const float extent = std::fabs(forward.x) * half.x + std::fabs(forward.y) * half.y + std::fabs(forward.z) * half.z;
  // The range starts inside out so that the first hit sets both ends. With centre 100 and extent
  // 40 it starts at near 140, far 60; hits at depths 80 and 120 make it 80 to 120.
  float nearDepth = centre + extent;  // lowered by hits
  float farDepth = centre - extent;   // raised by hits
  const float nearMiss = centre - extent;
  const float farMiss = centre + extent;
  float lowest = FLT_MAX;
  float firstRowMinimum = FLT_MAX;
  for (uint32_t row = 0; row < kRayGrid; ++row) {
    const float v = float(row) / float(kRayGrid - 1);
    for (uint32_t column = 0; column < kRayGrid; ++column) {
      const float u = float(column) / float(kRayGrid - 1);
      // u and v run over 0, 0.25 ... 1, so the offsets run from -1 to 1 before the division by the
      // view scales, which must not be zero. Row 0 is the bottom edge of the view.
      const CGeoVector3 direction =
          (right * ((2.0f * u - 1.0f) / viewer.sx) + up * ((2.0f * v - 1.0f) / viewer.sy) + forward) * kRayLength;
      const STrnRayHit hit = heights.IntersectRay(CGeoRay(p, direction));
      if (hit.hit) {
        const float d = forward.Dot(hit.point - p);
        nearDepth = std::min(nearDepth, d);
        farDepth = std::max(farDepth, d);
        lowest = std::min(lowest, hit.point.y);
      } else {
        // A ray that misses sees past the terrain, so far falls back to the box's far side. Near
        // falls back only for a miss in the bottom row.
        farDepth = farMiss;
        if (row == 0) nearDepth = nearMiss;
      }
    }
    if (row == 0) firstRowMinimum = lowest;
  }
  const float finalNear = std::max(std::min(nearDepth, objectNear), kMinimumNear);
  const float finalFar = std::max(farDepth, objectFar);
  // With near 0.5, far 400 and a maximum of 200 the shadow reaches 0.5 * 256 = 128; with near 2
  // the product is 512 and the maximum of 200 decides.
  m_shadowDepth = std::min({finalNear * kShadowDepthPerNear, finalFar, maxShadowDepth});
  // Catches hits that all lie above the viewer, and also no hits at all, when lowest is still
  // FLT_MAX. firstRowMinimum has no such fallback and stays FLT_MAX if the bottom row hit nothing.
  if (lowest > p.y) lowest = std::min(lowest, box.min.y);
  CTrnShadowMap* shadow = m_display ? m_display->GetShadowMap() : nullptr;
  // With an empty range the shadow camera keeps its previous setup, though m_shadowDepth is
  // already updated.
  if (shadow && m_shadowDepth > finalNear) {
    shadow->SetupCamera(viewer, towardsLight, finalNear, m_shadowDepth, lowest, firstRowMinimum);
  }
  out[0] = finalNear;
  out[1] = finalFar;
}

CDspTexture* CTrnMain::GetShadowTexture() const {
  CTrnShadowMap* shadow = m_display ? m_display->GetShadowMap() : nullptr;
  return shadow ? shadow->GetTarget() : nullptr;
}

const float* CTrnMain::GetShadowMatrix() const {
  CTrnShadowMap* shadow = m_display ? m_display->GetShadowMap() : nullptr;
  return shadow ? shadow->GetTextureMatrix() : nullptr;
}

void CTrnMain::RenderShadowMap(IDrwRenderScene* scene, const std::vector<CDrwNode*>& nodes) {
  CTrnShadowMap* shadow = m_display ? m_display->GetShadowMap() : nullptr;
  if (!shadow || !shadow->GetView() || !shadow->GetRenderList()) return;
  CDspView& view = *shadow->GetView();
  CDrwRenderList& list = *shadow->GetRenderList();
  list.Begin(scene, kShadowPass);
  for (CDrwNode* node : nodes) {
    const CDrwBounds& bounds = node->GetBounds();
    // Nodes without valid bounds are left out too. An empty list does not end the method, so the
    // map is still cleared of earlier shadows.
    if (!bounds.IsValid(0) || shadow->GetCasterVolume().ClassifyBox(bounds.box[0]) == kGeoOutside) continue;
    list.AddNode(node);
  }
  list.Finish(FLT_MAX);
  if (!view.BeginScene(kShadowPass)) return;
  CDspRenderStateDX9* state = CDspRenderStateDX9::Get();
  if (state) {
    state->SetCull(kShadowCull);
    state->SetSrgbWrite(kShadowSrgbWrite);
  }
  // Direct3D 9 clears only inside the viewport, so it covers the full map for the clear and then
  // shrinks by one texel a side. Casters thus never draw on the border, which keeps the cleared
  // white.
  view.SetViewport(0, 0, CTrnShadowMap::kSize, CTrnShadowMap::kSize);
  if (m_main) {
    const float white[3] = {1.0f, 1.0f, 1.0f};
    m_main->ClearColor(white, 1.0f);
  }
  view.SetViewport(1, 1, CTrnShadowMap::kSize - 2, CTrnShadowMap::kSize - 2);
  list.RenderAll();
  view.EndScene();
  if (state) state->SetCull(kDefaultCull);
}

void CTrnMain::CollectVisibleSectors(const CGeoCamera& camera) {
  if (!m_display || !m_data) return;
  // Clearing keeps the capacity, so the list is refilled without allocating until it outgrows its
  // largest size so far.
  m_visible.clear();
  m_data->CollectVisible(camera, m_visible, m_drawDistance);
  m_statistics[2] = static_cast<uint32_t>(m_visible.size());
  m_display->Prepare(m_visible, m_drawDistance);
}

void CTrnMain::DrawColorPass(CDspView& view, CDspTexture* target) {
  if (!m_display) return;
  switch (m_settings.passMode) {
    case 0:
    case 1:
      m_display->SetWireframe(m_settings.passMode == 1);
      m_display->DrawColor(view, target, m_settings);
      break;
    case 2:
      // Solid first, then the wireframe over it. The flag stays on afterwards, which is why modes
      // 0 and 1 set it before drawing as well.
      m_display->SetWireframe(false);
      m_display->DrawColor(view, target, m_settings);
      m_display->SetWireframe(true);
      m_display->DrawColor(view, target, m_settings);
      break;
    default:
      break;
  }
  // Replaces all the counters, including the sector count CollectVisibleSectors stored; this also
  // happens for an unknown pass mode, which draws nothing.
  if (const uint32_t* statistics = m_display->GetStatistics()) {
    std::copy(statistics, statistics + ITrnMainDisplay::kStatistics, m_statistics);
  }
}

void CTrnMain::DrawDepthPass(CDspView& view, CDspTexture* target) {
  if (m_display) m_display->DrawDepth(view, target, m_settings);
}

void CTrnMain::DrawLightMap(const SVisSceneContext* context, const SVisWorldRecord* visualWorld) {
  if (!m_display) return;
  // Set before the draw so that the light map uses the current fade.
  m_display->SetCoverageFade(m_coverage.GetFadeFraction());
  m_display->DrawLightMap(context, visualWorld);
}

void CTrnMain::GetGroundColor(float x, float y, float (&out)[3]) const {
  out[0] = out[1] = out[2] = 0.0f;
  // An empty map gives black and would otherwise make the wrap below divide by zero.
  if (!m_data || m_data->GetWidth() == 0 || m_data->GetHeight() == 0) return;
  const int64_t w = m_data->GetWidth();
  const int64_t h = m_data->GetHeight();
  // Cells and fractions from the floor: a truncated cell with a negative
  // fmod fraction would extrapolate past the four colours (above 1 at -0.5).
  const float cx = std::isfinite(x) ? std::clamp(x, -1e9f, 1e9f) : 0.0f;
  const float cy = std::isfinite(y) ? std::clamp(y, -1e9f, 1e9f) : 0.0f;
  const float floorX = std::floor(cx);
  const float floorY = std::floor(cy);
  const int64_t i = static_cast<int64_t>(floorX);
  const int64_t j = static_cast<int64_t>(floorY);
  const float fx = cx - floorX;
  const float fy = cy - floorY;
  // % keeps the sign of its left operand, hence the second step: with n = 64, -1 gives (-1 + 64) %
  // 64 = 63.
  auto wrap = [](int64_t v, int64_t n) { return static_cast<uint32_t>(((v % n) + n) % n); };
  const STrnTextureIndexMap& map = m_data->GetTextureMap();
  auto colour = [&](int64_t ci, int64_t cj) { return m_textures->GetMeanColor(map.At(wrap(ci, w), wrap(cj, h))); };
  // Four pointers are held at once, so GetMeanColor must not return one shared buffer. At x =
  // -0.25 on a map 64 wide, i is -1 and fx 0.75: column 63 weighs a quarter, column 0 three
  // quarters.
  const float* c00 = colour(i, j);
  const float* c10 = colour(i + 1, j);
  const float* c01 = colour(i, j + 1);
  const float* c11 = colour(i + 1, j + 1);
  for (int c = 0; c < 3; ++c) {
    const float top = c00[c] + (c10[c] - c00[c]) * fx;
    const float bottom = c01[c] + (c11[c] - c01[c]) * fx;
    out[c] = top + (bottom - top) * fy;
  }
}
