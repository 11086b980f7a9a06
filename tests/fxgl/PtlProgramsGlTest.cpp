// The particle programs on llvmpipe: every variant of the emitter, legacy
// emitter and satellite classes and of the sixteen pixel classes compiles
// and links with a partner of its generation.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dsp/DspGeneratedShader.h"
#include "fx/PtlPrograms.h"
#include "platform/display/IDspDirect3D9.h"
#include "support/DspTestDisplay.h"

namespace {

// The particle vertex: position, normal, colour, two texture coordinates
// and the tangent.
struct SPtlGlVertex {
  // The members lie without padding at 0, 12, 24, 28, 36 and 44, 56 bytes in all. kPtlGlElements
  // repeats these offsets by hand and the draw uses sizeof as its stride, so a change here needs
  // the same change there.
  float position[3];
  float normal[3];
  uint32_t color;
  float uv[2];
  float corner[2];
  float tangent[3];
};

constexpr SDspVertexElement9 kPtlGlElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
    {0, 28, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 36, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 1},
    {0, 44, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_TANGENT, 0},
    kDspDeclEnd,
};

// The whole define has to match, so a program with another model value, or with none, counts as
// the other generation.
bool PtlGlModel20(const SDspProgramDesc& p) {
  for (const std::string& d : p.defines) {
    if (d == "MB_MODEL=20") return true;
  }
  return false;
}

}  // namespace

TEST(PtlPrograms, EveryVariantCompilesAndLinksWithAPartner) {
  CTestGlDevice gl(16, 16);
  MB2_SKIP_WITHOUT_GL(gl);
  IDspDevice9* device = gl.Device();
  struct SProgram {
    SDspProgramDesc desc;
    std::string name;
  };
  std::vector<SProgram> vertex, pixel;
  uint32_t variants[3] = {0, 0, 0};
  for (uint32_t i = 0; i < static_cast<uint32_t>(EPtlProgram::kCount); ++i) {
    const std::unique_ptr<CDspGeneratedShader> c = PtlCreateProgram(static_cast<EPtlProgram>(i));
    // The first three enumerators have their counts pinned below, so a new order of EPtlProgram
    // would shift the expected 20, 20 and 2.
    if (i < 3) variants[i] = c->GetVariantCount();
    for (uint32_t v = 0; v < c->GetVariantCount(); ++v) {
      SDspShaderVariant variant;
      c->GetVariant(v, variant);
      ASSERT_NE(variant.program, nullptr);
      auto& list = variant.program->stage == EDspShaderStage::Vertex ? vertex : pixel;
      // The description is copied because c is destroyed at the end of this pass, while the lists
      // are used until the test ends.
      list.push_back({*variant.program, c->GetName()});
    }
  }
  EXPECT_EQ(variants[0], 20u);
  EXPECT_EQ(variants[1], 20u);
  EXPECT_EQ(variants[2], 2u);
  EXPECT_EQ(pixel.size(), 48u);
  IDspVertexDeclaration9* declaration = nullptr;
  ASSERT_EQ(device->CreateVertexDeclaration(kPtlGlElements, &declaration), D3D_OK);
  device->SetVertexDeclaration(declaration);
  const SPtlGlVertex triangle[3] = {{{0, 0, 0}, {0, 1, 0}, 0xFFFFFFFF, {0, 0}, {-0.5f, 0.5f}, {0.1f, 0.2f, 0.3f}},
                                    {{0, 0, 0}, {0, 1, 0}, 0xFFFFFFFF, {1, 0}, {0.5f, 0.5f}, {0.1f, 0.2f, 0.3f}},
                                    {{0, 0, 0}, {0, 1, 0}, 0xFFFFFFFF, {0, 1}, {-0.5f, -0.5f}, {0.1f, 0.2f, 0.3f}}};
  auto draw = [&](const SDspProgramDesc& vs, const SDspProgramDesc& ps) {
    IDspVertexShader9* v = nullptr;
    IDspPixelShader9* p = nullptr;
    device->CreateVertexShader(vs, &v);
    device->CreatePixelShader(ps, &p);
    device->SetVertexShader(v);
    device->SetPixelShader(p);
    // The log is static and may already hold lines, so its length is noted first and each line the
    // draw adds becomes a failure.
    const size_t lines = CTestGlDevice::Log().size();
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(SPtlGlVertex));
    for (size_t i = lines; i < CTestGlDevice::Log().size(); ++i) ADD_FAILURE() << CTestGlDevice::Log()[i];
    // Both are unbound first, so that the device has no shader bound when the references are given
    // up.
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    DspSafeRelease(v);
    DspSafeRelease(p);
  };
  // Returns the first program of the same generation, or null. The pointer goes into the list,
  // which must not grow while it is in use.
  auto partner = [](const std::vector<SProgram>& list, const SDspProgramDesc& of) -> const SDspProgramDesc* {
    for (const auto& p : list) {
      if (PtlGlModel20(p.desc) == PtlGlModel20(of)) return &p.desc;
    }
    return nullptr;
  };
  // Two passes reach every program without drawing every pair: each vertex program with one pixel
  // program, then each pixel program with one vertex program.
  for (const auto& v : vertex) {
    SCOPED_TRACE(v.name);
    const SDspProgramDesc* p = partner(pixel, v.desc);
    ASSERT_NE(p, nullptr);
    draw(v.desc, *p);
  }
  for (const auto& p : pixel) {
    SCOPED_TRACE(p.name);
    const SDspProgramDesc* v = partner(vertex, p.desc);
    ASSERT_NE(v, nullptr);
    draw(*v, p.desc);
  }
  DspSafeRelease(declaration);
}
