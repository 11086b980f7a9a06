// The programs of the effect-material handlers and of the water decals on
// llvmpipe: every variant of every class compiles and links with a partner
// of its generation.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dsp/DspGeneratedShader.h"
#include "mtl/MtlPrograms.h"
#include "trn/TrnWaterDecal.h"
#include "platform/display/IDspDirect3D9.h"
#include "support/DspTestDisplay.h"

namespace {

// Gathers the programs of the material classes and the water decals, sorts them into a vertex and
// a pixel list, and draws one triangle with each program and a partner from the other list. The
// picture is not looked at: a pair fails when its draw adds lines to the device's log. This struct
// is the vertex handed to those draws, and its 60 packed bytes must agree with the offsets in
// kMtlGlElements.
struct SMtlGlVertex {
  float position[4];
  float normal[3];
  float uv[2];
  uint32_t color;
  float weights[4];
  uint32_t indices;
};

constexpr SDspVertexElement9 kMtlGlElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0},
    {0, 16, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
    {0, 28, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 36, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
    {0, 40, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_BLENDWEIGHT, 0},
    {0, 56, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_BLENDINDICES, 0},
    kDspDeclEnd,
};

// Only the exact text counts, so a program without this define falls into the other generation.
bool MtlGlModel20(const SDspProgramDesc& p) {
  for (const std::string& d : p.defines) {
    if (d == "MB_MODEL=20") return true;
  }
  return false;
}

}  // namespace

TEST(MtlPrograms, EveryVariantCompilesAndLinksWithAPartner) {
  CTestGlDevice gl(16, 16);
  MB2_SKIP_WITHOUT_GL(gl);
  IDspDevice9* device = gl.Device();
  std::vector<std::unique_ptr<CDspGeneratedShader>> classes;
  struct SProgram {
    SDspProgramDesc desc;
    std::string name;
  };
  std::vector<SProgram> vertex, pixel;
  // Walks the enumerators by number, so they have to run from 0 up to kCount without gaps.
  for (uint32_t i = 0; i < static_cast<uint32_t>(EMtlProgram::kCount); ++i) {
    classes.push_back(MtlCreateProgram(static_cast<EMtlProgram>(i)));
  }
  std::unique_ptr<CDspGeneratedShader> decals[kTrnWaterDecalProgramCount];
  TrnCreateWaterDecalPrograms(decals);
  for (auto& d : decals) classes.push_back(std::move(d));
  for (const auto& owned : classes) {
    const CDspGeneratedShader& c = *owned;
    for (uint32_t v = 0; v < c.GetVariantCount(); ++v) {
      SDspShaderVariant variant;
      c.GetVariant(v, variant);
      ASSERT_NE(variant.program, nullptr);
      auto& list = variant.program->stage == EDspShaderStage::Vertex ? vertex : pixel;
      // Description and name are copied here, so the lists do not depend on the variant, which
      // ends with each turn of the loop.
      list.push_back({*variant.program, c.GetName()});
    }
  }
  IDspVertexDeclaration9* declaration = nullptr;
  ASSERT_EQ(device->CreateVertexDeclaration(kMtlGlElements, &declaration), D3D_OK);
  device->SetVertexDeclaration(declaration);
  const SMtlGlVertex triangle[3] = {{{-1, -1, 0.5f, 1}, {0, 1, 0}, {0, 0}, 0xFFFFFFFF, {1, 0, 0, 0}, 0},
                                    {{1, -1, 0.5f, 1}, {0, 1, 0}, {1, 0}, 0xFFFFFFFF, {1, 0, 0, 0}, 0},
                                    {{0, 1, 0.5f, 1}, {0, 1, 0}, {0, 1}, 0xFFFFFFFF, {1, 0, 0, 0}, 0}};
  auto draw = [&](const SDspProgramDesc& vs, const SDspProgramDesc& ps) {
    IDspVertexShader9* v = nullptr;
    IDspPixelShader9* p = nullptr;
    device->CreateVertexShader(vs, &v);
    device->CreatePixelShader(ps, &p);
    device->SetVertexShader(v);
    device->SetPixelShader(p);
    // The log keeps the lines of earlier pairs. Starting from its present size reports only what
    // this draw adds, under the right trace.
    const size_t lines = CTestGlDevice::Log().size();
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(SMtlGlVertex));
    for (size_t i = lines; i < CTestGlDevice::Log().size(); ++i) ADD_FAILURE() << CTestGlDevice::Log()[i];
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    DspSafeRelease(v);
    DspSafeRelease(p);
  };
  // The result points into the list, which must not grow while the pointer is in use. Null means
  // that the list has no program of this generation.
  auto partner = [](const std::vector<SProgram>& list, const SDspProgramDesc& of) -> const SDspProgramDesc* {
    // Of the same family where it has one, else any of the same generation.
    for (const auto& p : list) {
      if (MtlGlModel20(p.desc) == MtlGlModel20(of) && p.desc.family == of.family) return &p.desc;
    }
    for (const auto& p : list) {
      if (MtlGlModel20(p.desc) == MtlGlModel20(of)) return &p.desc;
    }
    return nullptr;
  };
  for (const auto& v : vertex) {
    SCOPED_TRACE(v.name);
    const SDspProgramDesc* p = partner(pixel, v.desc);
    ASSERT_NE(p, nullptr);
    draw(v.desc, *p);
  }
  // The loop above takes the first fitting pixel program each time: with one vertex and three
  // pixel programs in a family it would leave two pixel programs undrawn. This loop reaches them.
  for (const auto& p : pixel) {
    SCOPED_TRACE(p.name);
    const SDspProgramDesc* v = partner(vertex, p.desc);
    ASSERT_NE(v, nullptr);
    draw(*v, p.desc);
  }
  DspSafeRelease(declaration);
}
