// The accumulation chain of the glow: load the active view's image into the
// largest level, halve it down the levels, add the levels back up and draw
// the result over the view.

#include <algorithm>
#include <cmath>

#include "dsp/DspDrawParams.h"
#include "dsp/DspDynamicMesh.h"
#include "dsp/DspStdMaterials.h"
#include "dsp/DspTexture.h"
#include "dsp/DspTexturedMaterialHandler.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspBaseTexturesDX9.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "dsp/dx9/DspViewDX9.h"
#include "platform/display/IDspDirect3D9.h"

namespace {

// Single mip level, not recreated by the texture manager after a reset: the
// chain is made again with the device objects.
constexpr uint32_t kAccuTextureFlags = 0x480;
// The largest level is at least this long on either edge: an 800 x 600 back buffer still gets a
// 1024 x 1024 level 0, and the image then fills just part of it. m_accuRects records that part.
constexpr uint32_t kAccuMinimumEdge = 1024;

// Six vertices of two triangles over clip space, texture coordinates from
// the rectangle (left, top, right, bottom).
void AccuQuad(CDspStreamMesh<SDspVertex_XYZ_Tex1>& mesh, const float rect[4]) {
  const float l = rect[0], t = rect[1], r = rect[2], b = rect[3];
  // The v axis runs down the texture while y runs up the screen, so the corner (-1, 1) takes the
  // top coordinate t and (-1, -1) takes b.
  const float corners[6][4] = {{-1, -1, l, b}, {-1, 1, l, t}, {1, 1, r, t}, {-1, -1, l, b}, {1, 1, r, t}, {1, -1, r, b}};
  mesh.vertices.Resize(6);
  mesh.indices.Resize(0);
  for (uint32_t i = 0; i < 6; ++i) {
    SDspVertex_XYZ_Tex1& v = mesh.vertices[i];
    v.position[0] = corners[i][0];
    v.position[1] = corners[i][1];
    v.position[2] = 0.0f;
    v.uv[0] = corners[i][2];
    v.uv[1] = corners[i][3];
    mesh.indices.Add(static_cast<uint16_t>(i));
  }
  mesh.needsUpdate = 1;
}

// The step's material: blending left to the step, depth writes off.
void AccuStepMaterial(CDspTexturedMaterial& m, uint32_t blend) {
  m.block.blend = blend;
  m.block.byte1 = 1;
  m.block.disableDepthWrite = 1;
  m.block.useVertexColor = 0;
  m.block.pendingConversion = true;
  // The levels belong to m_accuLevels; these materials live on the stack and must not take the
  // texture with them.
  m.block.ownsTexture = false;
  m.priorities[0] = blend == kDspBlendOff ? CDspMaterial::kPriorityOpaque : CDspMaterial::kPriorityBlended;
}

}  // namespace

// Lowering m_accuViewUsed makes the next AccuLoad clear the new levels. The null level 0 left here
// is what the other steps test before they run.
void CDspBaseMainDX9::ReleaseAccumulationTargets() {
  for (auto& level : m_accuLevels) level.reset();
  if (m_accuView) m_accuView->Release();
  m_accuView = nullptr;
  m_accuViewUsed = false;
}

// Can be called again at any time, as it starts by releasing the old chain. Without a device, or
// with a pixel shader version under 0x200, no level is made and the steps return 0.
void CDspBaseMainDX9::CreateAccumulationTargets() {
  ReleaseAccumulationTargets();
  if (!m_device || m_pixelShaderVersion < 0x200) return;
  const uint32_t w = std::max(m_presentParameters.backBufferWidth, kAccuMinimumEdge);
  const uint32_t h = std::max(m_presentParameters.backBufferHeight, kAccuMinimumEdge);
  CDspBaseTextures* textures = CDspBaseTextures::Get();
  // The levels keep the image's alpha, the glow's mask: the back buffer's
  // format, not the display mode's (which may have none).
  const uint32_t format = GetBackBufferFormatCode();
  for (uint32_t i = 0; i < kAccuLevels; ++i) {
    // A 1920 x 1080 back buffer gives 1920 x 1080, 960 x 540, 480 x 270 and so on, rounded down
    // and held at 4. AccuSuperposition reads level 5, so kAccuLevels must be at least 6.
    m_accuSize[i][0] = std::max(w >> i, 4u);
    m_accuSize[i][1] = std::max(h >> i, 4u);
    m_accuLevels[i] =
        std::make_unique<CDspRendertargetTexture>(m_accuSize[i][0], m_accuSize[i][1], format, kAccuTextureFlags);
    const int32_t handle = m_accuLevels[i]->GetHandle();
    if (!textures || handle < 0) continue;
    textures->SetUseOwnSamplerStates(handle, true);
    textures->SetSamplerState(handle, kDspSamplerFilters, 0x603);
    // Set after kDspSamplerFilters, which writes the mip filter as well.
    textures->SetSamplerState(handle, kDspSamplerMipFilter, 0x601);
    textures->SetSamplerState(handle, kDspSamplerAddress, 0x503);
    // Zero in all four channels, so a sample that falls on the border adds neither light nor mask.
    const float transparent[4] = {0, 0, 0, 0};
    textures->SetSamplerColor(handle, kDspSamplerBorderColor, transparent);
  }
  m_accuView = CreateView("Accu", nullptr, 0);
}

// Answers two questions with one pointer: null means either that the chain does not exist or that
// the view opened last is not active.
CDspView* CDspBaseMainDX9::ActiveDrawingView() const {
  if (!m_accuLevels[0] || m_activeViews.empty()) return nullptr;
  CDspView* view = m_activeViews.back();
  return view && view->IsActive() ? view : nullptr;
}

// Returns 1 once the rectangles are set, even if the copy itself failed and was reported; 0 means
// there is no chain or no active view.
int32_t CDspBaseMainDX9::AccuLoad() {
  CDspView* active = ActiveDrawingView();
  if (!active || !m_accuView) return 0;
  // New targets hold undefined content, so the first load after their creation clears every level.
  if (!m_accuViewUsed) {
    m_accuViewUsed = true;
    const float black[3] = {0, 0, 0};
    for (uint32_t i = 0; i < kAccuLevels; ++i) {
      m_accuView->SetTarget(m_accuLevels[i].get(), 0);
      m_accuView->SetViewport(0, 0, m_accuSize[i][0], m_accuSize[i][1]);
      if (m_accuView->BeginScene(kDspPassColor)) {
        ClearColor(black, 0.0f);
        m_accuView->EndScene();
      }
    }
  }
  uint32_t x = 0, y = 0, w = 0, h = 0;
  active->GetViewport(x, y, w, h);
  const auto targetHeight = static_cast<int32_t>(active->GetTargetHeight());
  // Viewports count y from the bottom, surface rectangles from the top. With a target 1080 high, y
  // = 100 and h = 400 give the rows 580 to 980.
  const SDspRect9 from{static_cast<int32_t>(x), targetHeight - static_cast<int32_t>(y + h),
                       static_cast<int32_t>(x + w), targetHeight - static_cast<int32_t>(y)};
  const SDspRect9 to{0, 0, static_cast<int32_t>(std::min(w, m_accuSize[0][0])),
                     static_cast<int32_t>(std::min(h, m_accuSize[0][1]))};
  // Both surfaces come with a reference for this method, given back after the copy.
  IDspSurface9* source = static_cast<CDspViewDX9*>(active)->GetTargetSurface();
  CDspBaseTexturesDX9* textures = CDspBaseTexturesDX9::Get();
  IDspSurface9* dest = textures ? textures->GetSurface(m_accuLevels[0]->GetHandle(), 0, 0) : nullptr;
  if (source && dest) {
    const DspResult r = m_device->StretchRect(source, &from, dest, &to, D3DTEXF_POINT);
    if (DspFailed(r)) ReportError(r, "in CDspBaseMainDX9::AccuLoad()");
  }
  DspSafeRelease(dest);
  DspSafeRelease(source);
  for (uint32_t i = 0; i < kAccuLevels; ++i) {
    float* rect = m_accuRects[i];
    rect[0] = rect[1] = 0.0f;
    // The part of the level that the view covers: 800 of 1024 is 0.78125, and 400 of 512 on level
    // 1 is the same. The floor of 4 matches the one used for m_accuSize.
    rect[2] = static_cast<float>(std::max(w >> i, 4u)) / static_cast<float>(m_accuSize[i][0]);
    rect[3] = static_cast<float>(std::max(h >> i, 4u)) / static_cast<float>(m_accuSize[i][1]);
  }
  std::copy(m_accuRects[0], m_accuRects[0] + 4, m_accumulationRect);
  return 1;
}

// Draws one level into another. The mesh must already hold the source's rectangle, and source and
// target must differ, because a texture cannot be sampled while it is being drawn into.
void CDspBaseMainDX9::AccuLevelPass(uint32_t source, uint32_t target, CDspTexturedMaterial& material,
                                    CDspStreamMesh<SDspVertex_XYZ_Tex1>& mesh, uint32_t operation,
                                    uint32_t sourceFactor, uint32_t destinationFactor, const float* factorColor) {
  const float* r = m_accuRects[target];
  const auto w = static_cast<float>(m_accuSize[target][0]), h = static_cast<float>(m_accuSize[target][1]);
  m_accuView->SetTarget(m_accuLevels[target].get(), 0);
  // The rectangle counts from the top and the viewport from the bottom: r[3] = 0.75 on a level
  // 1024 high gives y = 256 and a height of 768, the upper rows that AccuLoad filled.
  m_accuView->SetViewport(static_cast<uint32_t>(r[0] * w), static_cast<uint32_t>((1.0f - r[1] - r[3]) * h),
                          static_cast<uint32_t>(r[2] * w), static_cast<uint32_t>(r[3] * h));
  if (!m_accuView->BeginScene(kDspPassColor)) return;
  material.block.texture = m_accuLevels[source].get();
  material.block.pendingConversion = true;
  if (CDspRenderStateDX9* state = CDspRenderStateDX9::Get()) {
    // The blur and superposition materials use kDspBlendLeave2, so the blending of the draw is
    // decided here.
    state->SetBlend(operation, sourceFactor, destinationFactor);
    state->SetSeparateAlpha(false);
    if (factorColor) state->SetBlendFactorColor(factorColor);
  }
  const SDspDrawParams params;
  mesh.Render(m_accuView, &params, &material, nullptr, 0);
  m_accuView->EndScene();
}

int32_t CDspBaseMainDX9::AccuBlur() {
  // The "Accu" view's scenes end by activating the view drawn into before.
  if (!m_accuLevels[0] || !m_accuView) return 0;
  m_accuView->ResetCamera();
  const float* r0 = m_accuRects[0];
  // False just when the used part of level 0 is exactly 1024 x 1024; an 800 x 600 view makes it
  // true. It selects the address mode of the source levels below.
  const bool fit = std::lround((r0[2] - r0[0]) * static_cast<float>(m_accuSize[0][0])) != 1024 ||
                   std::lround((r0[3] - r0[1]) * static_cast<float>(m_accuSize[0][1])) != 1024;
  CDspTexturedMaterial material(m_accuLevels[0].get());
  AccuStepMaterial(material, kDspBlendLeave2);
  material.block.color1[0] = 1.0f;
  material.block.color1[1] = 1.0625f;
  material.block.color1[2] = 1.125f;
  CDspStreamMesh<SDspVertex_XYZ_Tex1> mesh;
  CDspBaseTextures* textures = CDspBaseTextures::Get();
  // Ascending order matters: each pass reads the level that the pass before has written.
  for (uint32_t t = 1; t < kAccuLevels; ++t) {
    const uint32_t s = t - 1;
    AccuQuad(mesh, m_accuRects[s]);
    if (CDspRenderStateDX9* state = CDspRenderStateDX9::Get()) state->changedStages |= 0xF;
    material.block.displayMode = t == 1 ? 0x401 : 0x400;
    // Four diagonal offsets of one source texel. The parameter table is static and shared, and a
    // texel doubles in size with each level (1/1024, then 1/512), so it is refilled before every
    // pass.
    const float dx = 1.0f / static_cast<float>(m_accuSize[s][0]), dy = 1.0f / static_cast<float>(m_accuSize[s][1]);
    const float taps[4][4] = {{-dx, -dy, 0, 0}, {dx, -dy, 0, 0}, {-dx, dy, 0, 0}, {dx, dy, 0, 0}};
    std::copy(&taps[0][0], &taps[0][0] + 16, &CDspTexturedMaterialHandler::s_AccuBlurParameters[0][0]);
    if (textures && m_accuLevels[s]->GetHandle() >= 0) {
      textures->SetSamplerState(m_accuLevels[s]->GetHandle(), kDspSamplerAddress, fit ? 0x503 : 0x502);
    }
    AccuLevelPass(s, t, material, mesh, kDspBlendOpOff, 0x101, 0x102, nullptr);
  }
  std::copy(m_accuRects[0], m_accuRects[0] + 4, m_accumulationRect);
  return 1;
}

// Works from the smallest level upwards and leaves the sum in level 0, where AccuReturn reads it.
// It needs the levels that AccuBlur has filled.
int32_t CDspBaseMainDX9::AccuSuperposition() {
  if (!m_accuLevels[0] || !m_accuView) return 0;
  m_accuView->ResetCamera();
  CDspTexturedMaterial material(m_accuLevels[0].get());
  AccuStepMaterial(material, kDspBlendLeave2);
  material.block.displayMode = 0;
  material.block.factor = 1.0f;
  CDspStreamMesh<SDspVertex_XYZ_Tex1> mesh;
  for (uint32_t k = 2; k <= 5; ++k) {
    // k = 2, 3, 4, 5 adds level 5 to 4, 4 to 3, 3 to 2 and 2 to 1, with the weights 1/2, 2/3, 3/4
    // and 4/5. Each target is the next source, so the order cannot change.
    const uint32_t s = 7 - k;
    const float q = static_cast<float>(k - 1) / static_cast<float>(k);
    const float weight[4] = {q, q, q, q};
    AccuQuad(mesh, m_accuRects[s]);
    AccuLevelPass(s, s - 1, material, mesh, kDspBlendOpAdd, 0x102, 0x102, weight);
  }
  // The final pass adds level 1 softly over level 0.
  for (float& c : material.block.color1) c = 1.125f;
  AccuQuad(mesh, m_accuRects[1]);
  AccuLevelPass(1, 0, material, mesh, kDspBlendOpAdd, 0x108, 0x102, nullptr);
  return 1;
}

// Draws inside the active view and opens no scene of its own. The result is 1 only if the mesh
// reports that it was drawn.
int32_t CDspBaseMainDX9::AccuReturn(uint32_t mode, uint32_t blend) {
  CDspView* active = ActiveDrawingView();
  if (!active) return 0;
  // Kept by value, because ResetCamera replaces the setup that the view's remaining draws still
  // need.
  const CDspCameraSetup saved = active->GetSetup();
  active->ResetCamera();
  CDspTexturedMaterial material(m_accuLevels[0].get());
  AccuStepMaterial(material, blend);
  material.block.displayMode = mode;
  material.block.factor = 1.0f;
  CDspStreamMesh<SDspVertex_XYZ_Tex1> mesh;
  AccuQuad(mesh, m_accumulationRect);
  const SDspDrawParams params;
  const bool drawn = mesh.Render(active, &params, &material, nullptr, 0);
  active->SetCameraSetup(saved);
  return drawn ? 1 : 0;
}
