// The plant programs on llvmpipe: every variant of every class compiles and
// links with a partner of its generation.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dsp/DspGeneratedShader.h"
#include "pln/PlnHandlers.h"
#include "platform/display/IDspDirect3D9.h"
#include "support/DspTestDisplay.h"

namespace {

struct SPlnGlVertex {
  float position[3];
  float normal[3];
  float tex[3][2];
  float binormal[3];
  uint32_t color;
};

constexpr SDspVertexElement9 kPlnGlElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 32, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 1},
    {0, 40, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 2},
    {0, 48, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_BINORMAL, 0},
    {0, 60, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
    kDspDeclEnd,
};

bool PlnModel20(const SDspProgramDesc& p) {
  for (const std::string& d : p.defines) {
    if (d == "MB_MODEL=20") return true;
  }
  return false;
}

}  // namespace

TEST(PlnPrograms, EveryVariantCompilesAndLinksWithAPartner) {
  CTestGlDevice gl(16, 16);
  MB2_SKIP_WITHOUT_GL(gl);
  IDspDevice9* device = gl.Device();
  std::unique_ptr<CDspGeneratedShader> classes[kPlnProgramCount];
  PlnCreatePrograms(classes);
  std::vector<std::pair<SDspProgramDesc, std::string>> vertex, pixel;
  for (const auto& c : classes) {
    ASSERT_NE(c, nullptr);
    for (uint32_t v = 0; v < c->GetVariantCount(); ++v) {
      SDspShaderVariant variant;
      c->GetVariant(v, variant);
      ASSERT_NE(variant.program, nullptr) << c->GetName();
      auto& list = variant.program->stage == EDspShaderStage::Vertex ? vertex : pixel;
      list.push_back({*variant.program, c->GetName()});
    }
  }
  // Per part: 3 + 1 + 1 + 1 pixel variants, the lit vertex variants and two
  // shadow-map ones; the billboards 3 and 2.
  EXPECT_EQ(pixel.size(), 3u * 6u + 3u);

  IDspVertexDeclaration9* declaration = nullptr;
  ASSERT_EQ(device->CreateVertexDeclaration(kPlnGlElements, &declaration), D3D_OK);
  device->SetVertexDeclaration(declaration);
  const SPlnGlVertex triangle[3] = {{{-1, -1, 0.5f}, {0, 1, 0}, {{0, 0}, {0, 1}, {0, 1}}, {0, 1, 0}, 0xFFFFFFFF},
                                    {{1, -1, 0.5f}, {0, 1, 0}, {{1, 0}, {0, 1}, {0, 1}}, {1, 1, 0}, 0xFFFFFFFF},
                                    {{0, 1, 0.5f}, {0, 1, 0}, {{0, 1}, {0, 1}, {0, 1}}, {2, 1, 1}, 0xFFFFFFFF}};
  auto draw = [&](const SDspProgramDesc& vs, const SDspProgramDesc& ps) {
    IDspVertexShader9* v = nullptr;
    IDspPixelShader9* p = nullptr;
    device->CreateVertexShader(vs, &v);
    device->CreatePixelShader(ps, &p);
    device->SetVertexShader(v);
    device->SetPixelShader(p);
    const size_t lines = CTestGlDevice::Log().size();
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(SPlnGlVertex));
    for (size_t i = lines; i < CTestGlDevice::Log().size(); ++i) ADD_FAILURE() << CTestGlDevice::Log()[i];
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    DspSafeRelease(v);
    DspSafeRelease(p);
  };
  auto partner = [](const std::vector<std::pair<SDspProgramDesc, std::string>>& list,
                    const SDspProgramDesc& of) -> const SDspProgramDesc* {
    for (const auto& p : list) {
      if (PlnModel20(p.first) == PlnModel20(of)) return &p.first;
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
