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

namespace handler_programs {

float SrgbEncode(float linear) {
  return linear <= 0.0031308f ? 12.92f * linear : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
}

}  // namespace handler_programs

// A small white quad facing the camera at z = 1, lit by one directional and
// three point lights through "Standard" on the model-2.0 path: the centre
// pixel against the lighting formula (sRGB-encoded on the way out). The
// programs light per vertex, so the quad is small enough (0.1 wide, about
// three pixels) for its corners to be lit as its centre.
TEST(DspHandlerPrograms, StandardQuadLitByDirectionalAndPointLights) {
  CTestDisplay display(EDspDeviceKind::Gl, 64, 64);
  ASSERT_TRUE(display.CreateDevice(64, 64));
  MB2_SKIP_WITHOUT_GL(display);
  CDspStdTexture white(4, 4, kDspPfA8R8G8B8, 0);
  SDspLockedRect locked;
  ASSERT_TRUE(white.Lock(locked));
  for (uint32_t y = 0; y < 4; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(locked.data + y * locked.pitch);
    for (uint32_t x = 0; x < 4; ++x) row[x] = 0xFFFFFFFF;
  }
  white.Unlock();
  CDspStdMaterial material(&white, false);
  // Both windings, so that the cull mode cannot hide the quad.
  CDspStdMesh mesh(4, 12, false);
  CDspStdMesh::SVertex* v = nullptr;
  ASSERT_TRUE(mesh.LockVertices(v));
  const float corners[4][2] = {{-0.05f, 0.05f}, {0.05f, 0.05f}, {-0.05f, -0.05f}, {0.05f, -0.05f}};
  for (int i = 0; i < 4; ++i) v[i] = {{corners[i][0], corners[i][1], 1.0f}, {0, 0, -1}, {0.5f, 0.5f}};
  mesh.UnlockVertices();
  uint16_t* indices = nullptr;
  ASSERT_TRUE(mesh.LockIndices16(indices));
  const uint16_t quad[12] = {0, 1, 2, 2, 1, 3, 0, 2, 1, 2, 3, 1};
  std::copy(std::begin(quad), std::end(quad), indices);
  mesh.UnlockIndices();

  SDspDrawParams params;
  params.opacity = 1.0f;
  params.scales[0] = params.scales[1] = params.scales[2] = 1.0f;
  params.flag = 1;
  for (float& t : params.tint) t = 1.0f;
  for (float& s : params.secondColor) s = 0.0f;
  const float directional[12] = {0, 0, -1, 0.3f, 0.2f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f};
  std::copy(std::begin(directional), std::end(directional), params.directional);
  struct SLight {
    float colour[3], position[3];
  };
  for (const SLight& l : {SLight{{1, 0, 0}, {0, 0, 0}}, SLight{{0, 1, 0}, {0, 0, -1}}, SLight{{0, 0, 1}, {1, 0, 0}}}) {
    SDspPointLight light;
    std::copy(std::begin(l.colour), std::end(l.colour), light.color);
    std::copy(std::begin(l.position), std::end(l.position), light.position);
    light.range = 2.0f;
    params.AddPointLight(light, 0.35f);
  }

  bool reset = false;
  ASSERT_TRUE(display.Main().BeginFrame(reset));
  CDspView* view = display.Main().CreateView("main", nullptr, 0);
  ASSERT_TRUE(view->BeginScene(kDspPassColor));
  const float black[3] = {0, 0, 0};
  display.Main().ClearColor(black, 1.0f);
  display.Main().ClearDepth();
  view->SetWorldTransform(CGeoTransform());
  EXPECT_TRUE(mesh.Render(view, &params, &material, nullptr, 0));
  view->EndScene();
  display.Main().EndFrame();

  // Ambient 0.1; directional (0.3, 0.2, 0.1) head on; the first light one
  // unit off with 1 / range^2 = 0.25: (1 - 0.25) / (1 + 31 x 0.25); the
  // second at its range: nothing; the third at sqrt(2) under 45 degrees.
  const float a1 = 0.75f / 8.75f;
  const float a3 = 0.5f / 16.5f * std::sqrt(0.5f);
  const float expected[3] = {0.1f + 0.3f + a1, 0.1f + 0.2f, 0.1f + 0.1f + a3};
  const CTestImage image = display.Capture();
  const auto centre = image.At(32, 32);
  for (int c = 0; c < 3; ++c) {
    const int want = static_cast<int>(std::lround(255.0f * handler_programs::SrgbEncode(expected[c])));
    EXPECT_NEAR(centre[c], want, 2) << "channel " << c << "\n" << display.LogText();
  }
}
