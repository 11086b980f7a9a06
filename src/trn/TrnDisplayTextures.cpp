// The textures the terrain display renders into: the LOD textures of far
// patches, baked from the layers, and the light map of point lights and the
// fog of war.
#include "trn/TrnDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "base/BasePowerTables.h"
#include "base/DbgAssert.h"
#include "base/GeoMatrix.h"
#include "base/GeoTransform.h"
#include "dsp/DspBaseMain.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspDynamicMesh.h"
#include "dsp/DspGeneratedShader.h"
#include "dsp/DspShaderTable.h"
#include "dsp/DspStdMaterials.h"
#include "dsp/DspTexture.h"
#include "dsp/DspVertices.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "geo/TrnHeightField.h"
#include "trn/TrnData.h"
#include "trn/TrnDisplayStates.h"
#include "trn/TrnPatchIndices.h"
#include "trn/TrnShaders.h"
#include "trn/TrnShadowMap.h"
#include "trn/TrnVertices.h"

using namespace trn_shader;
using namespace trn_display;

// ---------------------------------------------------------------------------
// LOD bakes.

void CTrnDisplay::RenderLodRegion(CDspView& view, const CTrnSector& node, uint32_t) { BakeLodTexture(view, node); }

// The same bake as for a LOD region: the sector's own rectangle fills the viewport, so the view
// passed in decides which image receives it.
void CTrnDisplay::RenderMapSector(CDspView& view, const CTrnSector& sector) { BakeLodTexture(view, sector); }

void CTrnDisplay::BakeLodTexture(CDspView& view, const CTrnSector& sector) {
  if (!State()) return;
  // A region node bakes its leaves, each onto the node's rectangle.
  if (sector.GetChild(0)) {
    for (uint32_t i = 0; i < 4; ++i) {
      // Each child gets the node's rectangle, not its own, so it lands in its own part of the
      // image instead of being stretched over all of it.
      if (const CTrnSector* child = sector.GetChild(i)) BakeSector(view, *child, sector.GetRect());
    }
  } else {
    BakeSector(view, sector, sector.GetRect());
  }
  ++m_statistics.bakes;
}

// Recurses down to the leaves while `rect` stays that of the node being baked. A leaf writes its
// triangles to the bake vertex buffer, grouped by texture combination, and then draws one batch
// per combination that occurs in it.
void CTrnDisplay::BakeSector(CDspView& view, const CTrnSector& sector, const STrnCellRect& rect) {
  if (sector.GetChild(0)) {
    for (uint32_t i = 0; i < 4; ++i) {
      if (const CTrnSector* child = sector.GetChild(i)) BakeSector(view, *child, rect);
    }
    return;
  }
  const uint32_t capacity = m_bakeVertices->GetVertexCount();
  bool discard = false;
  // The buffer is filled front to back, so vertices of earlier bakes are not overwritten while
  // their draws may be pending. When fewer than kBakeReserve vertices remain, writing restarts at
  // 0 with a discarding lock. With a capacity of 20000, position 13856 still goes on and 13857
  // starts over.
  if (m_bakePosition + kBakeReserve > capacity) {
    m_bakePosition = 0;
    discard = true;
  }
  void* locked = nullptr;
  const uint32_t room = capacity - m_bakePosition;
  if (room == 0 || !m_bakeVertices->Lock(locked, m_bakePosition * CTrnVertices::kStride,
                                         room * CTrnVertices::kStride, discard)) {
    return;
  }
  auto* vertices = static_cast<STrnVertex*>(locked);
  CTrnCombinationCounts counts(CTrnCombinationTable::kCount);
  counts.Clear();
  // The counts only tell which combinations occur, so that the loop can pass over the others; the
  // batch sizes come from what GetCombinationVertices actually writes.
  sector.CountCombinations(counts);
  std::vector<STrnBatch> batches;
  uint32_t written = 0;
  for (uint32_t i = 0; i < CTrnCombinationTable::kCount; ++i) {
    if (counts.GetCount(i) == 0) continue;
    const uint32_t n = sector.GetCombinationVertices(i, vertices + written, room - written);
    if (n == 0) continue;
    // firstVertex counts from the start of the locked range, which is why the draw below adds
    // m_bakePosition to it.
    batches.push_back({int32_t(i), int32_t(written), int32_t(n), 1});
    written += n;
  }
  m_bakeVertices->Unlock();

  // The bake is a flat picture from above: there is no depth to test, and with culling off the
  // winding after the y flip below does not matter.
  CDspRenderState& s = *State();
  s.SetAlphaTest(kDspCompareOff, 0.0f);
  s.SetBlend(kDspBlendOpOff, kOne, kZero);
  s.SetCull(kCullNone);
  s.SetDepth(kDspCompareOff, false);
  s.SetSrgbWrite(kSrgbOff);
  CDspGeneratedPixelShader& ps = m_shaders->Pixel(ETrnShader::kPsTerrainFlat);
  CDspGeneratedVertexShader& vs = m_shaders->Vertex(ETrnShader::kVsTerrainFlat);
  ps.Activate();
  if (!vs.ActivatePlain()) {
    // The vertices are already in the buffer, so the position moves past them even though nothing
    // is drawn.
    m_bakePosition += written;
    return;
  }
  DspSetSamplerEntry(ps, kTransition, m_textures ? m_textures->GetTransitionTexture() : nullptr);
  // Maps cells to clip space so that `rect` fills the viewport, with its first row at the top. For
  // x from 32 to 64 the scale is 2 / 32 = 1/16 and the offset -1 - 64 / 32 = -3, which takes 32 to
  // -1 and 64 to 1. In y the same range gives -1/16 and 3, taking 32 to 1 and 64 to -1.
  const float sx = 2.0f / float(rect.x1 - rect.x0), sy = -2.0f / float(rect.y1 - rect.y0);
  const float scale[4] = {sx, sy, 0, 0};
  const float offset[4] = {-1.0f - 2.0f * float(rect.x0) / float(rect.x1 - rect.x0),
                           1.0f + 2.0f * float(rect.y0) / float(rect.y1 - rect.y0), 0, 0};
  // The layer scale and offset do not depend on `rect`, so a cell gets the same layer coordinates
  // whichever image it is baked into.
  const float layer[4] = {1.0f / 6.0f, 1.0f / 6.0f, 0, 0}, zero[4] = {0, 0, 0, 0};
  DspSetVertexEntry(vs, kPositionScale, scale);
  DspSetVertexEntry(vs, kPositionOffset, offset);
  for (uint32_t e : {kLayer1Scale, kLayer2Scale, kLayer3Scale}) DspSetVertexEntry(vs, e, layer);
  for (uint32_t e : {kLayer1Offset, kLayer2Offset, kLayer3Offset}) DspSetVertexEntry(vs, e, zero);
  const uint32_t formats[1] = {CTrnVertices::kFormat};
  int32_t handle = -1;
  if (m_main.GetVertexDeclaration(formats, formats, 1, handle) && view.SetVertexDeclaration(handle)) {
    view.SetStreamSource(0, m_bakeVertices->GetHandle(), 0, CTrnVertices::kStride);
    // A negative register means that the pixel program has no sampler for the first layer; the
    // batches are then drawn without binding any.
    const int32_t firstLayer = ps.Register(kLayer1);
    for (const STrnBatch& b : batches) {
      if (firstLayer >= 0) BindLayers(uint32_t(b.combination), uint32_t(firstLayer));
      view.Draw(uint32_t(b.vertexCount) / 3, m_bakePosition + uint32_t(b.firstVertex), kTriangleList);
    }
  }
  m_bakePosition += written;
}

// ---------------------------------------------------------------------------
// Light map.

uint32_t CTrnDisplay::BuildLightVertices(const std::vector<STrnPointLight>& lights,
                                         const STrnLightEnvironment& environment, const CTrnHeightField& heights,
                                         const CTrnCoverageMap* coverage, bool pixelShader20, STrnLightVertex* out,
                                         uint32_t capacity) {
  // The limit kMaxLights applies to the position in the list, so a skipped light still uses up one
  // of the 390 places, though no room in `out`. The result is a multiple of six.
  uint32_t count = 0;
  const float k = pixelShader20 ? 1.0f / 3.0f : 0.5f;
  for (size_t i = 0; i < lights.size() && i < kMaxLights; ++i) {
    const STrnPointLight& light = lights[i];
    // Written as a negated comparison so that a NaN range is rejected too.
    if (!(light.range > 0.0f)) continue;
    // Visibility runs against a threshold of 128 at the light's centre; a null coverage lets every
    // light through this test.
    if (coverage && coverage->GetVisibility(light.centre) < 128) continue;
    const CGeoVector3& c = light.centre;
    const float above = c.y - heights.GetHeightAtWorld(c);
    // A light at or below the ground is dropped, which also keeps d above zero in what follows.
    if (!(above > 0.0f)) continue;
    // Stops before a quad that would not fit whole.
    if (count + 6 > capacity) break;
    // d is the height above ground as a fraction of the range. At height 5 and range 10, d is 0.5
    // and the falloff is sqrt(0.75 / 8.75), about 0.29. From d = 1 on the falloff is 0, and the
    // light still yields a quad, but a black one.
    const float d = above / light.range;
    const float falloff = std::sqrt(std::max(1.0f - d * d, 0.0f) / (31.0f * d * d + 1.0f));
    const float intensity =
        environment.ignoreExponents ? environment.visionScale : std::pow(environment.visionScale, light.exponent);
    // The colour holds the square root of the light's strength; falloff is already a root, so it
    // multiplies outside. The clamp keeps a negative product from turning into NaN.
    const float brightness =
        std::sqrt(std::max(intensity * light.intensity * environment.exposure * environment.directModifier, 0.0f)) *
        falloff * k;
    // The quad's half size grows with height but stays below the range: with range 10 and d = 0.5
    // it is 5 / 0.625 = 8, and close to the ground it shrinks towards 0.
    const float r = light.range * d / (d + 0.125f);
    const float corners[6][4] = {{-r, -r, 0, 0}, {r, -r, 1, 0}, {r, r, 1, 1}, {-r, -r, 0, 0}, {r, r, 1, 1}, {-r, r, 0, 1}};
    for (const auto& corner : corners) {
      STrnLightVertex& v = out[count++];
      v.x = c.x + corner[0];
      v.z = c.z + corner[1];
      for (int ch = 0; ch < 3; ++ch) v.color[ch] = brightness * light.color[ch];
      v.u = corner[2];
      v.v = corner[3];
    }
  }
  return count;
}

// Draws through m_lightMesh, replacing the light quads it holds, so the lights must have been
// drawn before this is called.
void CTrnDisplay::DrawCoverageQuads(CDspRenderState& state) {
  if (!m_coverage || !m_coverage->IsValid()) return;
  if (!m_coverageMaterial) m_coverageMaterial = std::make_unique<CDspTexturedMaterial>(m_coverage.get());
  SDspTexturedBlock& block = m_coverageMaterial->block;
  block.texture = m_coverage.get();
  // Mode 5 blends the previous and current visibility by the fade.
  block.displayMode = kCoverageDisplayMode;
  block.factor = 1.0f - coverageFade;
  block.noDepthTest = 1;
  block.disableDepthWrite = 1;
  const float w = float(std::max(m_width, 1u)), h = float(std::max(m_height, 1u));
  // Once centred, blended over what is there, then four offset taps added:
  // a soft edge of about three cells.
  struct STap {
    float dx, dy, opacity;
    uint32_t blend;
  };
  // The opacities add up to 0.4 + 4 x 0.15 = 1, so an area that is evenly visible keeps its full
  // value. Clip space is 2 units wide for w cells, so an offset of 3 / w shifts a tap by one and a
  // half cells.
  const STap taps[5] = {{0.0f, 0.0f, 0.4f, kDspBlendOff},
                        {3.0f / w, 3.0f / h, 0.15f, kDspBlendAdd},
                        {-3.0f / w, 3.0f / h, 0.15f, kDspBlendAdd},
                        {3.0f / w, -3.0f / h, 0.15f, kDspBlendAdd},
                        {-3.0f / w, -3.0f / h, 0.15f, kDspBlendAdd}};
  const uint32_t format = SDspVertex_XYZ_Diffuse_Tex1::kFormat;
  SDspDrawParams params;
  // The quads are given in clip coordinates; the view's own camera (the one
  // it was made with) comes back afterwards for the light pass.
  m_lightMapView->ResetCamera();
  for (const STap& tap : taps) {
    // Clip x and y from -1 to 1, texture row 0 at the top as the light map
    // vertex program places cell row 0.
    SDspVertex_XYZ_Diffuse_Tex1 v[6];
    const float corners[6][4] = {{-1, 1, 0, 0}, {1, 1, 1, 0}, {1, -1, 1, 1}, {-1, 1, 0, 0}, {1, -1, 1, 1}, {-1, -1, 0, 1}};
    for (int i = 0; i < 6; ++i) {
      v[i].position[0] = corners[i][0] + tap.dx;
      v[i].position[1] = corners[i][1] + tap.dy;
      v[i].position[2] = 0.5f;
      v[i].color = 0xFFFFFFFFu;
      v[i].uv[0] = corners[i][2];
      v[i].uv[1] = corners[i][3];
    }
    // Leaves the loop rather than the method, so that the camera and blend state are still
    // restored below.
    if (!m_lightMesh->SetVertices(v, 6, sizeof(SDspVertex_XYZ_Diffuse_Tex1), format)) break;
    m_coverageMaterial->SetBlendMode(tap.blend);
    params.opacity = tap.opacity;
    const uint32_t mask = m_coverageMaterial->Render(m_lightMapView, &params, nullptr, 0);
    if (mask == 0) continue;
    // Set after Render, so that these two hold for the draw whatever states the material has
    // chosen.
    state.SetCull(kCullNone);
    state.SetSrgbWrite(kSrgbOff);
    // Only the vertex elements that the material reports as used are declared, while the stream
    // keeps its full layout.
    const uint32_t wanted = format & mask;
    int32_t handle = -1;
    if (!m_main.GetVertexDeclaration(&wanted, &format, 1, handle) || !m_lightMapView->SetVertexDeclaration(handle))
      continue;
    m_lightMesh->GetVertices(0)->SetStream(m_lightMapView, 0);
    m_lightMapView->Draw(2, 0, kTriangleList);
  }
  m_lightMapView->SetPerspectiveCamera(CGeoTransform(), 1.0f, -1.0f);
  state.SetBlend(kDspBlendOpOff, 0, 0);
  state.SetSeparateAlpha(false);
}

// Clears the map, adds the lights to RGB and then writes visibility to alpha, with the write mask
// keeping the two apart. The clear runs without any lights too, so those of the previous frame
// disappear.
void CTrnDisplay::DrawLightMap(const std::vector<STrnPointLight>& lights, const STrnLightEnvironment& environment,
                               const CTrnCoverageMap* coverage) {
  if (!m_lightMapView || !m_data || !State()) return;
  const bool fogOfWar = (m_main.GetEnabledSettings().features & 0x10) != 0;
  // The vector's size is the capacity, so it must have been sized beforehand; nothing here makes
  // it grow.
  m_lightVertexCount =
      BuildLightVertices(lights, environment, m_data->GetHeightField(), fogOfWar ? coverage : nullptr,
                         m_main.GetShaderModel() >= 2, m_lightVertices.data(), uint32_t(m_lightVertices.size()));
  if (!m_lightMapView->BeginScene(kDspPassColor)) return;
  CDspRenderState& s = *State();
  s.SetColorWriteMask(kWriteAll);
  const float black[3] = {0, 0, 0};
  m_main.ClearColor(black, 1.0f);
  // From here the light quads cannot touch alpha. Without fog of war nothing later writes it
  // either, and the clear's value stays.
  s.SetColorWriteMask(kWriteRgb);
  if (m_lightVertexCount > 0 &&
      m_lightMesh->SetVertices(m_lightVertices.data(), m_lightVertexCount, sizeof(STrnLightVertex), kLightFormat)) {
    CDspGeneratedVertexShader& vs = m_shaders->Vertex(ETrnShader::kVsTerrainLightMap);
    CDspGeneratedPixelShader& ps = m_shaders->Pixel(ETrnShader::kPsTerrainLightMap);
    if (vs.ActivatePlain()) {
      const float w = float(std::max(m_width, 1u)), h = float(std::max(m_height, 1u));
      // World x and z to clip space, moved in by half a cell, with row 0 at the top. With 256
      // cells of size 2 the scale is 1/256 and the offset 1/256 - 1, so x = 0 goes to -255/256 and
      // x = 510, the last cell, to 255/256.
      const float scale[4] = {2.0f / (w * m_cellSizeX), -2.0f / (h * m_cellSizeZ), 0, 0};
      const float offset[4] = {2.0f * 0.5f / w - 1.0f, 1.0f - 2.0f * 0.5f / h, 0, 0};
      DspSetVertexEntry(vs, kLmPositionScale, scale);
      DspSetVertexEntry(vs, kLmPositionOffset, offset);
      ps.Activate();
      DspSetSamplerEntry(ps, 0, m_spot.get());
      s.SetAlphaTest(kDspCompareOff, 0.0f);
      // The source is weighted by one minus what is already there, so overlapping lights approach
      // 1 without passing it, in any order: 0.5 over 0.5 gives 0.75.
      s.SetBlend(kDspBlendOpAdd, kInvDestColor, kOne);
      s.SetCull(kCullNone);
      s.SetDepth(kDspCompareOff, false);
      s.SetSrgbWrite(kSrgbOff);
      const uint32_t formats[1] = {kLightFormat};
      int32_t handle = -1;
      if (m_main.GetVertexDeclaration(formats, formats, 1, handle) && m_lightMapView->SetVertexDeclaration(handle)) {
        m_lightMesh->GetVertices(0)->SetStream(m_lightMapView, 0);
        m_lightMapView->Draw(m_lightVertexCount / 3, 0, kTriangleList);
      }
    }
  }
  // Alpha is visibility: outside the map the terrain is hidden under the fog
  // of war and seen without it.
  s.SetColorWriteMask(kWriteAlpha);
  if (CDspBaseTextures* manager = CDspBaseTextures::Get(); manager && m_lightMap->IsValid())
    manager->SetSamplerColor(m_lightMap->GetHandle(), kDspSamplerBorderColor, fogOfWar ? kBorderHidden : kBorderSeen);
  if (fogOfWar) DrawCoverageQuads(s);
  // The state cache is shared with the other passes, so the alpha-only mask must not outlast this
  // one.
  s.SetColorWriteMask(kWriteAll);
  m_lightMapView->EndScene();
  Opaque(s);
}
