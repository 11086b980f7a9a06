// The programs of the diffuse-specular handlers on llvmpipe: every variant
// of every class compiles and links with a partner of its generation.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dsp/DspDiffSpecHandler.h"
#include "dsp/DspGeneratedShader.h"
#include "platform/display/IDspDirect3D9.h"
#include "support/DspTestDisplay.h"

// Named apart: the GL test files share one unity source.
namespace diff_spec_programs {

struct SVertex {
  float position[3];
  float normal[3];
  float uv[2];
  uint32_t color;
  float weights[4];
  uint32_t indices;
};

constexpr SDspVertexElement9 kElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 32, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
    {0, 36, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_BLENDWEIGHT, 0},
    {0, 52, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_BLENDINDICES, 0},
    kDspDeclEnd,
};

bool Model20(const SDspProgramDesc& p) {
  for (const std::string& d : p.defines) {
    if (d == "MB_MODEL=20") return true;
  }
  return false;
}

}  // namespace diff_spec_programs

TEST(DspDiffSpecPrograms, EveryVariantCompilesAndLinksWithAPartner) {
  using diff_spec_programs::kElements;
  using diff_spec_programs::Model20;
  using diff_spec_programs::SVertex;
  CTestGlDevice gl(16, 16);
  MB2_SKIP_WITHOUT_GL(gl);
  IDspDevice9* device = gl.Device();
  std::unique_ptr<CDspGeneratedShader> classes[kMtlDiffSpecProgramCount];
  uint32_t count = 0;
  MtlCreateDiffSpecPrograms(classes, count);
  std::vector<std::pair<SDspProgramDesc, std::string>> vertex, pixel;
  for (uint32_t i = 0; i < count; ++i) {
    for (uint32_t v = 0; v < classes[i]->GetVariantCount(); ++v) {
      SDspShaderVariant variant;
      classes[i]->GetVariant(v, variant);
      ASSERT_NE(variant.program, nullptr);
      auto& list = variant.program->stage == EDspShaderStage::Vertex ? vertex : pixel;
      list.push_back({*variant.program, classes[i]->GetName()});
    }
  }
  ASSERT_EQ(vertex.size(), 80u);
  ASSERT_EQ(pixel.size(), 20u);

  IDspVertexDeclaration9* declaration = nullptr;
  ASSERT_EQ(device->CreateVertexDeclaration(kElements, &declaration), D3D_OK);
  device->SetVertexDeclaration(declaration);
  const SVertex triangle[3] = {{{-1, -1, 0.5f}, {0, 1, 0}, {0, 0}, 0xFFFFFFFF, {1, 0, 0, 0}, 0},
                               {{1, -1, 0.5f}, {0, 1, 0}, {1, 0}, 0xFFFFFFFF, {1, 0, 0, 0}, 0},
                               {{0, 1, 0.5f}, {0, 1, 0}, {0, 1}, 0xFFFFFFFF, {1, 0, 0, 0}, 0}};
  auto draw = [&](const SDspProgramDesc& vs, const SDspProgramDesc& ps) {
    IDspVertexShader9* v = nullptr;
    IDspPixelShader9* p = nullptr;
    device->CreateVertexShader(vs, &v);
    device->CreatePixelShader(ps, &p);
    device->SetVertexShader(v);
    device->SetPixelShader(p);
    const size_t lines = CTestGlDevice::Log().size();
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(SVertex));
    for (size_t i = lines; i < CTestGlDevice::Log().size(); ++i) ADD_FAILURE() << CTestGlDevice::Log()[i];
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    DspSafeRelease(v);
    DspSafeRelease(p);
  };
  auto partner = [](const std::vector<std::pair<SDspProgramDesc, std::string>>& list,
                    const SDspProgramDesc& of) -> const SDspProgramDesc* {
    for (const auto& p : list) {
      if (Model20(p.first) == Model20(of)) return &p.first;
    }
    return nullptr;
  };
  for (const auto& v : vertex) {
    SCOPED_TRACE(v.second);
    const SDspProgramDesc* p = partner(pixel, v.first);
    ASSERT_NE(p, nullptr);
    draw(v.first, *p);
  }
  for (const auto& p : pixel) {
    SCOPED_TRACE(p.second);
    const SDspProgramDesc* v = partner(vertex, p.first);
    ASSERT_NE(v, nullptr);
    draw(*v, p.first);
  }
  DspSafeRelease(declaration);
}
