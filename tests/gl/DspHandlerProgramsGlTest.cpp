// The programs of the standard and textured material handlers on llvmpipe: every variant
// of every class compiles, and links with a partner of its handler.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "dsp/DspDrawParams.h"
#include "dsp/DspGeneratedShader.h"
#include "dsp/DspMesh.h"
#include "dsp/DspStdMaterials.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/DspStdMaterialHandlers.h"
#include "dsp/DspTexturedMaterialHandler.h"
#include "platform/display/DspPixelFormat.h"
#include "platform/display/IDspDirect3D9.h"
#include "support/DspTestDisplay.h"

// Named apart: the GL test files share one unity source.
namespace handler_programs {

// Every element any of the programs reads.
struct SVertex {
  float position[3];
  float normal[3];
  float uv0[2], uv1[2];
  uint32_t color0, color1;
  float weights[4];
  uint32_t indices;
};

constexpr SDspVertexElement9 kElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 32, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 1},
    {0, 40, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
    {0, 44, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 1},
    {0, 48, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_BLENDWEIGHT, 0},
    {0, 64, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_BLENDINDICES, 0},
    kDspDeclEnd,
};

bool Model20(const SDspProgramDesc& p) {
  for (const std::string& d : p.defines) {
    if (d == "MB_MODEL=20") return true;
  }
  return false;
}

struct SProgram {
  SDspProgramDesc desc;
  std::string className;
};

}  // namespace handler_programs

TEST(DspHandlerPrograms, EveryVariantCompilesAndLinksWithAPartner) {
  using handler_programs::kElements;
  using handler_programs::Model20;
  using handler_programs::SProgram;
  using handler_programs::SVertex;
  CTestGlDevice gl(16, 16);
  MB2_SKIP_WITHOUT_GL(gl);
  IDspDevice9* device = gl.Device();
  std::unique_ptr<CDspGeneratedShader> classes[kDspStdProgramCount + kDspTexturedProgramCount];
  uint32_t count = 0, textured = 0;
  DspCreateStdPrograms(classes, count);
  DspCreateTexturedPrograms(classes + count, textured);
  count += textured;
  std::vector<SProgram> vertex, pixel;
  for (uint32_t i = 0; i < count; ++i) {
    for (uint32_t v = 0; v < classes[i]->GetVariantCount(); ++v) {
      SDspShaderVariant variant;
      classes[i]->GetVariant(v, variant);
      ASSERT_NE(variant.program, nullptr);
      auto& list = variant.program->stage == EDspShaderStage::Vertex ? vertex : pixel;
      list.push_back({*variant.program, classes[i]->GetName()});
    }
  }
  ASSERT_GT(vertex.size(), 40u);
  ASSERT_GT(pixel.size(), 20u);

  IDspVertexDeclaration9* declaration = nullptr;
  ASSERT_EQ(device->CreateVertexDeclaration(kElements, &declaration), D3D_OK);
  device->SetVertexDeclaration(declaration);
  const SVertex triangle[3] = {{{-1, -1, 0.5f}, {0, 1, 0}, {0, 0}, {0, 0}, 0xFFFFFFFF, 0xFFFFFFFF, {1, 0, 0, 0}, 0},
                               {{1, -1, 0.5f}, {0, 1, 0}, {1, 0}, {1, 0}, 0xFFFFFFFF, 0xFFFFFFFF, {1, 0, 0, 0}, 0},
                               {{0, 1, 0.5f}, {0, 1, 0}, {0, 1}, {0, 1}, 0xFFFFFFFF, 0xFFFFFFFF, {1, 0, 0, 0}, 0}};
  const auto started = std::chrono::steady_clock::now();
  uint32_t pairs = 0;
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
    ++pairs;
  };
  // A partner of the same material (the family's section, the first define)
  // and the same generation (2.0, or 1.x).
  auto partner = [](const std::vector<SProgram>& list, const SDspProgramDesc& of) -> const SDspProgramDesc* {
    auto same = [&](const SDspProgramDesc& p) { return p.family == of.family && p.defines[0] == of.defines[0]; };
    for (const SProgram& p : list) {
      if (same(p.desc) && Model20(p.desc) == Model20(of)) return &p.desc;
    }
    for (const SProgram& p : list) {
      if (same(p.desc)) return &p.desc;
    }
    return nullptr;
  };
  for (const SProgram& v : vertex) {
    SCOPED_TRACE(v.className);
    const SDspProgramDesc* p = partner(pixel, v.desc);
    ASSERT_NE(p, nullptr);
    draw(v.desc, *p);
  }
  for (const SProgram& p : pixel) {
    SCOPED_TRACE(p.className);
    const SDspProgramDesc* v = partner(vertex, p.desc);
    ASSERT_NE(v, nullptr);
    draw(*v, p.desc);
  }
  // The check itself: a program that cannot compile is logged.
  IDspPixelShader9* broken = nullptr;
  IDspVertexShader9* good = nullptr;
  SDspProgramDesc bad = pixel.front().desc;
  bad.defines.push_back("REG_TINT=");
  device->CreatePixelShader(bad, &broken);
  device->CreateVertexShader(*partner(vertex, pixel.front().desc), &good);
  device->SetPixelShader(broken);
  device->SetVertexShader(good);
  const size_t before = CTestGlDevice::Log().size();
  device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(SVertex));
  EXPECT_GT(CTestGlDevice::Log().size(), before);
  device->SetPixelShader(nullptr);
  device->SetVertexShader(nullptr);
  DspSafeRelease(broken);
  DspSafeRelease(good);
  DspSafeRelease(declaration);
  RecordProperty("pairs", static_cast<int>(pairs));
  RecordProperty("milliseconds", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                      std::chrono::steady_clock::now() - started)
                                                      .count()));
}
