// The terrain's program classes on llvmpipe: every variant compiles and links
// with the partners it is drawn with, and probes of what the programs compute,
// drawn into a float target with their parameters passed through each
// class's register map.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "dsp/DspGeneratedShader.h"
#include "dsp/DspShaderTable.h"
#include "platform/display/IDspDirect3D9.h"
#include "platform/display/gl/GlDirect3D9.h"
#include "support/DspTestDisplay.h"
#include "trn/TrnShaders.h"

// Named apart: the GL test files share one unity source.
namespace trn_shaders_gl {

using namespace trn_shader;

// Draws with the terrain's shader programs and checks both that they link and what they compute.
// The link test walks a table of vertex classes and their pixel partners, failing on each line a
// draw adds to the GL log. The value tests wrap the test device in a probe, bind a program pair,
// write constants and textures through the pair's register maps, draw one triangle over a 16 x 16
// target and compare the centre pixel with figures worked out in C++. Programs are bound before
// entries are written, because the maps arrive with them. Constants, textures and the render
// target belong to the device and outlast a probe, so the order of two probes matters.
struct SNearVertex {
  int16_t x, y;
  float slot, height;
};
// Offsets follow SNearVertex: two shorts fill bytes 0 to 3, then slot and height travel as one
// float pair from byte 4, 12 bytes in all. A change to the struct has to be repeated here.
constexpr SDspVertexElement9 kNearElements[] = {
    {0, 0, D3DDECLTYPE_SHORT2, 0, D3DDECLUSAGE_POSITION, 0},
    {0, 4, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
    kDspDeclEnd,
};

// Every input any class reads, for the compile-and-link pass.
struct SAnyVertex {
  // The fields are packed in declaration order, which gives the offsets 0, 8, 20 and 28 written by
  // hand in kAnyElements and a stride of 32 bytes.
  float position[2];
  float normal[3];
  float uv[2];
  float height;
};
constexpr SDspVertexElement9 kAnyElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_POSITION, 0},
    {0, 8, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
    {0, 20, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 28, D3DDECLTYPE_FLOAT1, 0, D3DDECLUSAGE_TEXCOORD, 4},
    kDspDeclEnd,
};

// The value of D3DCULL_NONE: with culling off, a probe triangle is drawn whichever way it winds.
constexpr uint32_t kCullNone = 1;

// One variant of a class: its program and register map.
struct SVariant {
  // Both pointers are borrowed and stay null when no variant matched, so a null program is the
  // sign of a failed lookup.
  const SDspProgramDesc* program = nullptr;
  const SDspShaderRegisterMap* map = nullptr;
  uint32_t model = 0;
};

// Searches by shader model, not by index, since a variant's position in its class need not match
// its model. The register map is fetched with the same index as the program, which keeps the two
// paired. A model the class lacks yields an empty variant.
SVariant TrnVariantOf(const CTrnShaderSet& set, ETrnShader id, uint32_t model) {
  const CDspGeneratedShader& s = set.Get(id);
  for (uint32_t i = 0; i < s.GetVariantCount(); ++i) {
    SDspShaderVariant v;
    s.GetVariant(i, v);
    if (v.model == model) return {v.program, s.GetVariantData(i), v.model};
  }
  return {};
}

// A device with a 16 x 16 float target, culling off and one program pair.
class CTrnProbe {
 public:
  explicit CTrnProbe(CTestGlDevice& gl) : m_gl(gl), m_device(gl.Device()) {
    // Without a device the pointers stay null and nothing is set up. The other methods use the
    // device unchecked, so tests run the GL skip before they build a probe.
    if (!m_device) return;
    // A float format keeps values outside 0 to 1 and avoids 8-bit rounding, so a varying or a lit
    // colour can be read back as the program wrote it.
    m_device->CreateRenderTarget(16, 16, D3DFMT_A32B32G32R32F, 0, 0, false, &m_target);
    m_device->SetRenderTarget(0, m_target);
    m_device->SetRenderState(D3DRS_CULLMODE, kCullNone);
    // The matrix below gives each point the constant depth 0.5; with the depth test off, repeated
    // draws simply overwrite one another.
    m_device->SetRenderState(D3DRS_ZENABLE, 0);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    // World (x, y, z) to clip (x, z): the near cells cover the target.
    const float viewProjection[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 0, 0, 0, 1};
    // Four registers from c3, one matrix row each: the first picks world x, the second world z,
    // the third the constant 0.5 and the fourth w = 1. World height therefore never moves a point
    // on the target.
    m_device->SetVertexShaderConstantF(3, viewProjection, 4);
  }
  ~CTrnProbe() {
    DspSafeRelease(m_vs);
    DspSafeRelease(m_ps);
    // Textures handed out by the helpers are released here, so a test must not release them itself
    // or use them after the probe is gone.
    for (IDspBaseTexture9* t : m_textures) t->Release();
    DspSafeRelease(m_target);
  }
  CTrnProbe(const CTrnProbe&) = delete;
  CTrnProbe& operator=(const CTrnProbe&) = delete;

  IDspDevice9* Device() const { return m_device; }

  // Keeps the register maps along with the programs. VertexEntry, PixelEntry and Stage index these
  // maps, so this overload has to run before any of them.
  void Programs(const SVariant& vs, const SVariant& ps) {
    m_vsMap = vs.map;
    m_psMap = ps.map;
    Programs(*vs.program, *ps.program);
  }
  // Takes bare programs and leaves the maps as they were, null on a new probe. A test that comes
  // in this way sets its constants on the device directly. The pair bound before is released
  // first, so a probe can change programs.
  void Programs(const SDspProgramDesc& vs, const SDspProgramDesc& ps) {
    DspSafeRelease(m_vs);
    DspSafeRelease(m_ps);
    m_device->CreateVertexShader(vs, &m_vs);
    m_device->CreatePixelShader(ps, &m_ps);
    m_device->SetVertexShader(m_vs);
    m_device->SetPixelShader(m_ps);
  }
  void VertexEntry(uint32_t entry, std::array<float, 4> v) {
    // A negative map value means the variant has no register for this entry. The assertion leaves
    // only this helper: the test is marked failed but its caller carries on with the constant
    // unset.
    ASSERT_GE(m_vsMap[entry], 0);
    m_device->SetVertexShaderConstantF(static_cast<uint32_t>(m_vsMap[entry]), v.data(), 1);
  }
  void PixelEntry(uint32_t entry, std::array<float, 4> v) {
    ASSERT_GE(m_psMap[entry], 0);
    m_device->SetPixelShaderConstantF(static_cast<uint32_t>(m_psMap[entry]), v.data(), 1);
  }
  void Stage(uint32_t entry, IDspBaseTexture9* texture) {
    // For a texture entry the map holds a sampler stage instead of a constant register, but the
    // same negative value marks absence.
    ASSERT_GE(m_psMap[entry], 0);
    m_device->SetTexture(static_cast<uint32_t>(m_psMap[entry]), texture);
  }
  // A 1 x 1 texture of one 0xAARRGGBB texel.
  IDspTexture9* Texel(uint32_t argb) { return OneTexel(D3DFMT_A8R8G8B8, argb); }
  // A 1 x 1 sun-shadow texel: luminance (read as blue) and alpha.
  IDspTexture9* SunShadow(uint8_t current, uint8_t previous) {
    // In A8L8 the low byte is luminance and the high byte alpha: current 0x40 with previous 0x80
    // packs to 0x8040. Sampling copies luminance to red, green and blue.
    return OneTexel(D3DFMT_A8L8, static_cast<uint16_t>(previous << 8 | current));
  }
  // T has to be exactly as wide as one texel of the format, 4 bytes for A8R8G8B8 and 2 for A8L8,
  // because a single T is written to the locked level.
  template <class T>
  IDspTexture9* OneTexel(EDspD3DFormat format, T value) {
    IDspTexture9* t = nullptr;
    m_device->CreateTexture(1, 1, 1, 0, format, D3DPOOL_MANAGED, &t);
    SDspLockedRect9 locked;
    t->LockRect(0, &locked, nullptr, 0);
    *static_cast<T*>(locked.bits) = value;
    t->UnlockRect(0);
    m_textures.push_back(t);
    return t;
  }
  // Gives the six faces the same texel, so the sky colour does not depend on the view direction
  // and the expected value needs no direction maths.
  IDspCubeTexture9* Cube(uint32_t argb) {
    IDspCubeTexture9* t = nullptr;
    m_device->CreateCubeTexture(1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t);
    for (uint32_t face = 0; face < 6; ++face) {
      SDspLockedRect9 locked;
      t->LockRect(static_cast<EDspD3DCubeFace>(face), 0, &locked, nullptr, 0);
      *static_cast<uint32_t*>(locked.bits) = argb;
      t->UnlockRect(static_cast<EDspD3DCubeFace>(face), 0);
    }
    m_textures.push_back(t);
    return t;
  }

  // Near cells (-1, -1), (3, -1), (-1, 3): a triangle over the whole target.
  void DrawNear(float slot, float height) {
    IDspVertexDeclaration9* declaration = nullptr;
    m_device->CreateVertexDeclaration(kNearElements, &declaration);
    m_device->SetVertexDeclaration(declaration);
    const SNearVertex v[3] = {{-1, -1, slot, height}, {3, -1, slot, height}, {-1, 3, slot, height}};
    // Remembers the log length so that only lines added by this draw are reported, not those an
    // earlier draw left behind.
    const size_t lines = CTestGlDevice::Log().size();
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(SNearVertex));
    for (size_t i = lines; i < CTestGlDevice::Log().size(); ++i) ADD_FAILURE() << CTestGlDevice::Log()[i];
    DspSafeRelease(declaration);
  }

  // The centre pixel as four floats.
  std::array<float, 4> Centre() const {
    IDspSurface9* copy = nullptr;
    std::array<float, 4> out{-1, -1, -1, -1};
    if (DspSucceeded(m_device->CreateOffscreenPlainSurface(16, 16, D3DFMT_A32B32G32R32F, D3DPOOL_SYSTEMMEM, &copy)) &&
        DspSucceeded(m_device->GetRenderTargetData(m_target, copy))) {
      SDspLockedRect9 locked;
      if (DspSucceeded(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        // The pitch counts bytes, so the row offset is added before the cast to float. Column 8
        // then starts at float 32, four floats to a pixel.
        const auto* row = reinterpret_cast<const float*>(static_cast<const uint8_t*>(locked.bits) + 8 * locked.pitch);
        for (int c = 0; c < 4; ++c) out[c] = row[8 * 4 + c];
        copy->UnlockRect();
      }
    }
    DspSafeRelease(copy);
    return out;
  }

 private:
  CTestGlDevice& m_gl;
  IDspDevice9* m_device;
  IDspSurface9* m_target = nullptr;
  IDspVertexShader9* m_vs = nullptr;
  IDspPixelShader9* m_ps = nullptr;
  // Borrowed from the variants given to Programs; null until the overload that takes variants has
  // run.
  const SDspShaderRegisterMap* m_vsMap = nullptr;
  const SDspShaderRegisterMap* m_psMap = nullptr;
  // Holds one reference for each texture made by OneTexel or Cube, given back in the destructor.
  std::vector<IDspBaseTexture9*> m_textures;
};

// A pixel program that shows one varying of the terrain's vertex programs.
SDspProgramDesc TrnShowVarying(const char* varying) {
  return {"TrnTestShowVarying",
          EDspShaderStage::Pixel,
          {std::string("VARYING=") + varying},
          "#ifdef MB_PIXEL\nvec4 ps_main() { return VARYING; }\n#endif\n"};
}

float TrnChannel(uint32_t argb, int shift) { return static_cast<float>((argb >> shift) & 0xFF) / 255.0f; }
// Reorders 0xAARRGGBB into red, green, blue, alpha, the order Centre returns. For example
// 0xFF993366 gives 0.6, 0.2, 0.4, 1.
std::array<float, 4> TrnRgba(uint32_t argb) {
  return {TrnChannel(argb, 16), TrnChannel(argb, 8), TrnChannel(argb, 0), TrnChannel(argb, 24)};
}

}  // namespace trn_shaders_gl

TEST(TrnShaders, TheClassTableHasThirtyTwoClassesAndTheTwoByTwoFiltersAreEmpty) {
  CTrnShaderSet set;
  uint32_t vertex = 0, pixel = 0;
  for (uint32_t i = 0; i < kTrnShaderCount; ++i) {
    const auto id = static_cast<ETrnShader>(i);
    (CTrnShaderSet::IsVertex(id) ? vertex : pixel) += 1;
    const bool twoByTwo = id == ETrnShader::kPsTerrainSpnShadowmap2x2 || id == ETrnShader::kPsTerrainSpfShadowmap2x2;
    // Compares two conditions, so it fails both when a 2x2 filter gains a variant and when another
    // class loses its last one.
    EXPECT_EQ(set.Get(id).GetVariantCount() == 0, twoByTwo) << set.Get(id).GetName();
  }
  EXPECT_EQ(vertex, 14u);
  EXPECT_EQ(pixel, 18u);
  EXPECT_STREQ(set.Get(ETrnShader::kPsTerrainShowTransition).GetName(), "CShdPS_TerrainShowTransition");
}

// Each vertex class with the pixel classes of its passes, every variant of
// both; together they cover every variant of the 30 classes with programs.
TEST(TrnShaders, EveryVariantCompilesAndLinksWithItsPassPartners) {
  using trn_shaders_gl::kAnyElements;
  using trn_shaders_gl::SAnyVertex;
  CTestGlDevice gl(16, 16);
  MB2_SKIP_WITHOUT_GL(gl);
  IDspDevice9* device = gl.Device();
  CTrnShaderSet set;
  using E = ETrnShader;
  // A new class with variants must be added to this table, or the coverage check at the end fails
  // and names it. The wire program appears under several vertex classes because it is paired with
  // each of them.
  const std::vector<std::pair<E, std::vector<E>>> passes = {
      {E::kVsTerrain, {E::kPsTerrain, E::kPsTerrainWire}},
      {E::kVsTerrainLod, {E::kPsTerrainLod, E::kPsTerrainWire}},
      {E::kVsTerrainLight, {E::kPsTerrainLight}},
      {E::kVsTerrainLightLod, {E::kPsTerrainLight}},
      {E::kVsTerrainFog, {E::kPsTerrainFog}},
      {E::kVsTerrainFogLod, {E::kPsTerrainFog}},
      {E::kVsTerrainFlat, {E::kPsTerrainFlat}},
      {E::kVsTerrainRtsm, {E::kPsTerrainWire}},
      {E::kVsTerrainLodRtsm, {E::kPsTerrainWire}},
      {E::kVsTerrainLightMap, {E::kPsTerrainLightMap}},
      {E::kVsTerrainSpn,
       {E::kPsTerrainSpn, E::kPsTerrainSpnShadowmap1x1, E::kPsTerrainSpnShadowmapIrregular,
        E::kPsTerrainShowTransition}},
      {E::kVsTerrainSpf, {E::kPsTerrainSpf, E::kPsTerrainSpfShadowmap1x1, E::kPsTerrainSpfShadowmapIrregular}},
      {E::kVsTerrainMerged, {E::kPsTerrainMerged}},
      {E::kVsTerrainMergedLod, {E::kPsTerrainMergedLod}},
  };
  IDspVertexDeclaration9* declaration = nullptr;
  ASSERT_EQ(device->CreateVertexDeclaration(kAnyElements, &declaration), D3D_OK);
  device->SetVertexDeclaration(declaration);
  const SAnyVertex triangle[3] = {
      {{0, 0}, {1, 1, 1}, {0, 0}, 0}, {{1, 0}, {1, 1, 1}, {1, 0}, 0}, {{0, 1}, {1, 1, 1}, {0, 1}, 0}};
  std::vector<bool> covered(kTrnShaderCount, false);
  uint32_t pairs = 0;
  for (const auto& [vsId, psIds] : passes) {
    const CDspGeneratedShader& vs = set.Get(vsId);
    covered[static_cast<uint32_t>(vsId)] = true;
    for (E psId : psIds) {
      const CDspGeneratedShader& ps = set.Get(psId);
      covered[static_cast<uint32_t>(psId)] = true;
      for (uint32_t i = 0; i < vs.GetVariantCount(); ++i) {
        for (uint32_t j = 0; j < ps.GetVariantCount(); ++j) {
          SDspShaderVariant v, p;
          vs.GetVariant(i, v);
          ps.GetVariant(j, p);
          // Names both classes and models in any failure below, as the log lines alone may not
          // tell which pair was being drawn.
          SCOPED_TRACE(std::string(vs.GetName()) + " " + std::to_string(v.model) + " with " + ps.GetName() + " " +
                       std::to_string(p.model));
          IDspVertexShader9* vo = nullptr;
          IDspPixelShader9* po = nullptr;
          device->CreateVertexShader(*v.program, &vo);
          device->CreatePixelShader(*p.program, &po);
          device->SetVertexShader(vo);
          device->SetPixelShader(po);
          const size_t lines = CTestGlDevice::Log().size();
          device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(SAnyVertex));
          for (size_t k = lines; k < CTestGlDevice::Log().size(); ++k) ADD_FAILURE() << CTestGlDevice::Log()[k];
          // Unbinds the pair before its references are dropped, so the next one starts with no
          // program bound.
          device->SetVertexShader(nullptr);
          device->SetPixelShader(nullptr);
          DspSafeRelease(vo);
          DspSafeRelease(po);
          ++pairs;
        }
      }
    }
  }
  for (uint32_t i = 0; i < kTrnShaderCount; ++i) {
    if (set.Get(static_cast<E>(i)).GetVariantCount() > 0) {
      EXPECT_TRUE(covered[i]) << set.Get(static_cast<E>(i)).GetName();
    }
  }
  // With no variants at all the loops above would do nothing and report nothing; this keeps such a
  // run from passing.
  EXPECT_GT(pairs, 0u);
  DspSafeRelease(declaration);
}

// The transition coordinates of a near vertex: the fraction of the slot
// value, and its whole part over three (0.333333, not a third).
TEST(TrnShaders, ASlotValueGivesItsTransitionCoordinates) {
  using namespace trn_shaders_gl;
  CTestGlDevice gl(16, 16);
  MB2_SKIP_WITHOUT_GL(gl);
  CTrnShaderSet set;
  CTrnProbe probe(gl);
  const SVariant vs = TrnVariantOf(set, ETrnShader::kVsTerrain, kDspModel11);
  ASSERT_NE(vs.program, nullptr);
  // Binds the vertex program with a pixel program that returns T3 unchanged, so the centre pixel
  // is the coordinate itself.
  probe.Programs(*vs.program, TrnShowVarying("T3"));
  const float one[4] = {1, 1, 0, 0};
  // The probe has no map after the overload used above, so the registers come straight from the
  // variant. Scales of one leave the cell coordinates as they are, which the covering triangle
  // relies on.
  for (uint32_t entry : {kLayer1Scale, kLayer2Scale, kLayer3Scale, kPositionScale}) {
    probe.Device()->SetVertexShaderConstantF(static_cast<uint32_t>(vs.map[entry]), one, 1);
  }
  // About 1.66666644: the fraction 0.66666644 is expected in the first component, and the whole
  // part 1 times 0.333333 in the second.
  const float slot = 2.0f * 0.33333322f + 1.0f;
  probe.DrawNear(slot, 0.0f);
  const auto t = probe.Centre();
  EXPECT_FLOAT_EQ(t[0], 0.66666644f);
  EXPECT_FLOAT_EQ(t[1], 0.333333f);
}

namespace trn_shaders_gl {

// The inputs of one single-pass near probe (8-bit texels as 0xAARRGGBB).
struct SNearCase {
  const char* name;
  // At distance 1 the polynomial is c0 + c1 + c2: 0.5 for the fogged case, and -4 + 1 = -3,
  // clamped to 0, for the other, whose root lies at 4.
  float fog[3];  // polynomial c0, c1, c2 (the distance is about 1)
  float extinction;
};

}  // namespace trn_shaders_gl

// Near terrain in one pass with a black light map of full visibility: A x
// (ambient x occlusion + direct x diffuse) + specular, fogged; nearer than
// the fog polynomial's root T is 1 and no sky is mixed in.
TEST(TrnShaders, SinglePassNearColourWithABlackLightMapMatchesTheFormula) {
  using namespace trn_shaders_gl;
  CTestGlDevice gl(16, 16);
  MB2_SKIP_WITHOUT_GL(gl);
  CTrnShaderSet set;
  const SVariant vs = TrnVariantOf(set, ETrnShader::kVsTerrainSpn, kDspModel20);
  const SVariant ps = TrnVariantOf(set, ETrnShader::kPsTerrainSpn, kDspModel20);
  ASSERT_NE(vs.program, nullptr);
  ASSERT_NE(ps.program, nullptr);

  const uint32_t layers[3] = {0xFFC08040u, 0x8040A0E0u, 0x40206010u};
  const uint32_t weights = 0xFF993366u;  // red 0x99 (layer 1), green 0x33 (layer 3), blue 0x66 (layer 2)
  const uint32_t normalTexel = 0xCC60F0A0u;
  const uint32_t sky = 0xFF30C0F0u;
  const float lightDir[3] = {0.3f, 0.9f, 0.2f};
  const float specularDir[3] = {-0.1f, 0.95f, 0.3f};
  const float direct[3] = {0.8f, 0.7f, 0.6f}, ambient[3] = {0.2f, 0.25f, 0.3f}, specular[3] = {0.5f, 0.4f, 0.3f};
  const SNearCase cases[] = {
      {"fogged", {0.5f, 0.0f, 0.0f}, 0.7f},
      {"nearer than the root", {-4.0f, 1.0f, 0.0f}, 0.7f},
  };
  for (const SNearCase& c : cases) {
    SCOPED_TRACE(c.name);
    CTrnProbe probe(gl);
    probe.Programs(vs, ps);
    // The eye about a metre above the centre pixel's point (the fog
    // polynomials below do not depend on the distance near 1).
    const float eye[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    probe.Device()->SetVertexShaderConstantF(7, eye, 1);
    probe.VertexEntry(kSpCell, {1, 1, 0, 0});
    probe.VertexEntry(kSpNormalMap, {1, 1, 0, 0});
    probe.VertexEntry(kSpLightMap, {1, 1, 0, 0});
    probe.VertexEntry(kSpnLayer, {1, 1, 0, 0});
    probe.VertexEntry(kSpnFogPolynomial, {c.fog[0], c.fog[1], c.fog[2], 0});
    // 1.442695 is 1 / ln 2, so 2 to the power -f x k equals exp(-f x extinction), the form used in
    // the expected value. With f = 0.5 and extinction 0.7 both give about 0.705.
    const float k = c.extinction * 1.442695f;
    probe.VertexEntry(kSpnFogExtinction, {k, k, k, 1});
    probe.PixelEntry(kSppBlend, {1, 1, 1, 1});
    probe.PixelEntry(kSppLightDirection, {lightDir[0], lightDir[1], lightDir[2], 0});
    probe.PixelEntry(kSppSpecularDirection, {specularDir[0], specularDir[1], specularDir[2], 0});
    probe.PixelEntry(kSppDirect, {direct[0], direct[1], direct[2], 0});
    probe.PixelEntry(kSppAmbient, {ambient[0], ambient[1], ambient[2], 0});
    probe.PixelEntry(kSppSpecular, {specular[0], specular[1], specular[2], 0});
    probe.PixelEntry(kSppAlphaA, {0, 0, 0, 0.25f});
    probe.PixelEntry(kSppAlphaB, {0, 0, 0, 0.5f});
    probe.Stage(kSpnLayer1, probe.Texel(layers[0]));
    probe.Stage(kSpnLayer2, probe.Texel(layers[1]));
    probe.Stage(kSpnLayer3, probe.Texel(layers[2]));
    probe.Stage(kSpnTransition, probe.Texel(weights));
    probe.Stage(kSpnLightMap, probe.Texel(0xFF000000u));
    probe.Stage(kSpnNormalMap, probe.Texel(normalTexel));
    probe.Stage(kSpnSun, probe.SunShadow(255, 255));
    probe.Stage(kSpnSky, probe.Cube(sky));
    probe.DrawNear(0.0f, 0.0f);
    const auto got = probe.Centre();

    // The formula, from the 8-bit texels.
    const auto w = TrnRgba(weights);
    std::array<double, 4> a{};
    for (int ch = 0; ch < 4; ++ch) {
      // Blue weighs layer 2 and green layer 3, hence the crossed indices. Red works out as 0.753 x
      // 0.6 + 0.251 x 0.4 + 0.125 x 0.2, about 0.577. The loop includes alpha, which scales the
      // highlight later.
      a[ch] = TrnRgba(layers[0])[ch] * w[0] + TrnRgba(layers[1])[ch] * w[2] + TrnRgba(layers[2])[ch] * w[1];
    }
    const auto n = TrnRgba(normalTexel);
    double normal[3] = {2.0 * n[0] - 1.0, 2.0 * n[1] - 1.0, 2.0 * n[2] - 1.0};
    // The 8-bit normal is not of unit length, about 0.951 here, so it is normalised before the dot
    // products; skipping this would shift both diffuse and highlight.
    const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    double diffuse = 0, highlight = 0;
    for (int i = 0; i < 3; ++i) {
      diffuse += normal[i] / length * lightDir[i];
      highlight += normal[i] / length * specularDir[i];
    }
    diffuse = std::clamp(diffuse, 0.0, 1.0);
    // The highlight, about 0.988, falls to 0.82 at the sixteenth power, and the factor diffuse,
    // about 0.81, brings it to 0.67. That factor also removes highlights from surfaces turned away
    // from the light.
    const double spec = std::pow(std::clamp(highlight, 0.0, 1.0), 16.0) * diffuse;
    const double d = 1.0;
    const double f = std::max(c.fog[0] + d * (c.fog[1] + d * c.fog[2]), 0.0);
    const double t = std::exp(-f * c.extinction);
    double rgb[3];
    for (int ch = 0; ch < 3; ++ch) {
      const double colour = a[ch] * (ambient[ch] * n[3] + direct[ch] * diffuse) + spec * specular[ch] * a[3] * a[3];
      rgb[ch] = t * colour + (1.0 - t) * TrnRgba(sky)[ch];
      EXPECT_NEAR(got[ch], rgb[ch], 2.0 / 255.0) << "channel " << ch;
    }
    EXPECT_NEAR(got[3], 0.75, 1e-5);  // dot((rgb, 1), A + B)
    // The clamp yields exactly zero, so an equality test is enough to pick the unfogged case.
    // There the sky must carry no weight at all, which is why the repeat is held to float equality
    // and not to the 8-bit tolerance.
    if (f == 0.0) {
      // No sky at all: the same draw with another sky gives the same colour.
      probe.Stage(kSpnSky, probe.Cube(0xFFFFFFFFu));
      probe.DrawNear(0.0f, 0.0f);
      const auto again = probe.Centre();
      for (int ch = 0; ch < 3; ++ch) EXPECT_FLOAT_EQ(again[ch], got[ch]);
    }
  }
}

// A bake on a shader-model-2 device stores the blend's square root; the far
// single-pass program squares it back: the blend within the 8-bit rounding
// of its square root.
TEST(TrnShaders, ABakeReadBackByTheFarProgramGivesTheBlend) {
  using namespace trn_shaders_gl;
  CTestGlDevice gl(16, 16);
  MB2_SKIP_WITHOUT_GL(gl);
  CTrnShaderSet set;
  IDspDevice9* device = gl.Device();
  const uint32_t layers[3] = {0xFFC08040u, 0xFF40A0E0u, 0xFF206010u};
  // Chosen with the layers so that the blend stays below 1, at about 0.441, 0.787 and 0.756. A
  // larger sum would be clamped by the 8-bit target and the comparison with the blend would break.
  const uint32_t weights = 0xFF4080C0u;

  // The bake into an 8-bit target.
  IDspTexture9* lod = nullptr;
  ASSERT_EQ(device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &lod), D3D_OK);
  std::array<double, 3> blend{};
  {
    CTrnProbe bake(gl);
    IDspSurface9* surface = nullptr;
    lod->GetSurfaceLevel(0, &surface);
    // Replaces the probe's float target with the texture's surface, so the draw fills the texture.
    // Centre would still read the float target and is not used on this probe.
    device->SetRenderTarget(0, surface);
    bake.Programs(TrnVariantOf(set, ETrnShader::kVsTerrainFlat, kDspModel20),
                  TrnVariantOf(set, ETrnShader::kPsTerrainFlat, kDspModel20));
    // Cells (-1..3) onto the target.
    bake.VertexEntry(kPositionScale, {1, 1, 0, 0});
    for (uint32_t e : {kLayer1Scale, kLayer2Scale, kLayer3Scale}) bake.VertexEntry(e, {1, 1, 0, 0});
    bake.Stage(kTransition, bake.Texel(weights));
    bake.Stage(kLayer1, bake.Texel(layers[0]));
    bake.Stage(kLayer2, bake.Texel(layers[1]));
    bake.Stage(kLayer3, bake.Texel(layers[2]));
    bake.DrawNear(0.0f, 0.0f);
    surface->Release();
    const auto w = TrnRgba(weights);
    for (int ch = 0; ch < 3; ++ch) {
      blend[ch] = TrnRgba(layers[0])[ch] * w[0] + TrnRgba(layers[1])[ch] * w[2] + TrnRgba(layers[2])[ch] * w[1];
    }
  }

  // The far program lit by the ambient term alone, no fog.
  CTrnProbe probe(gl);
  probe.Programs(TrnVariantOf(set, ETrnShader::kVsTerrainSpf, kDspModel20),
                 TrnVariantOf(set, ETrnShader::kPsTerrainSpf, kDspModel20));
  IDspVertexDeclaration9* declaration = nullptr;
  const SDspVertexElement9 patch[] = {
      {0, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
      {0, 8, D3DDECLTYPE_FLOAT1, 0, D3DDECLUSAGE_TEXCOORD, 4},
      kDspDeclEnd,
  };
  ASSERT_EQ(device->CreateVertexDeclaration(patch, &declaration), D3D_OK);
  device->SetVertexDeclaration(declaration);
  probe.VertexEntry(kSpCell, {1, 1, 0, 0});
  // The bake gave each texel the same colour, so the exact coordinates these values produce do not
  // affect the result.
  probe.VertexEntry(kSpfLod, {0.0f, 0.0f, 0.5f, 0.5f});
  probe.PixelEntry(kSppBlend, {1, 1, 1, 1});
  probe.PixelEntry(kSppAmbient, {1, 1, 1, 0});
  probe.Stage(kSpfLodTexture, lod);
  probe.Stage(kSpfLightMap, probe.Texel(0xFF000000u));
  // Decodes to a normal pointing almost straight up, with alpha 1 for full occlusion visibility;
  // ambient 1 then passes the blend through unscaled.
  probe.Stage(kSpfNormalMap, probe.Texel(0xFF80FF80u));
  probe.Stage(kSpfSun, probe.SunShadow(255, 255));
  probe.Stage(kSpfSky, probe.Cube(0xFFFFFFFFu));
  const float grid[3][3] = {{-1, -1, 0}, {3, -1, 0}, {-1, 3, 0}};
  device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, grid, sizeof(grid[0]));
  const auto got = probe.Centre();
  for (int ch = 0; ch < 3; ++ch) {
    // Red, for example: the root of 0.441 is 0.664, stored as 169 / 255 = 0.6627, and squares back
    // to 0.4392.
    const double stored = std::round(std::sqrt(blend[ch]) * 255.0) / 255.0;
    EXPECT_NEAR(got[ch], stored * stored, 1e-4) << "channel " << ch;
    // Rounding moves the root by at most half a step, 0.5 / 255, which moves its square by about
    // root / 255. The extra 1e-4 takes in the squared error and float arithmetic.
    EXPECT_NEAR(got[ch], blend[ch], std::sqrt(blend[ch]) / 255.0 + 1e-4) << "channel " << ch;
  }
  DspSafeRelease(declaration);
  lod->Release();
}
