// The programs of the standard and textured material handlers on llvmpipe: every variant
// of every class compiles, and links with a partner of its handler.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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

// The programs a handler binds together share their family's section (its
// first define).
bool SameSection(const SDspProgramDesc& a, const SDspProgramDesc& b) {
  return a.family == b.family && a.defines[0] == b.defines[0];
}

// Every variant of every program class of the standard and textured handlers.
void CollectPrograms(std::vector<SProgram>& vertex, std::vector<SProgram>& pixel) {
  std::unique_ptr<CDspGeneratedShader> classes[kDspStdProgramCount + kDspTexturedProgramCount];
  uint32_t count = 0, textured = 0;
  DspCreateStdPrograms(classes, count);
  DspCreateTexturedPrograms(classes + count, textured);
  count += textured;
  for (uint32_t i = 0; i < count; ++i) {
    for (uint32_t v = 0; v < classes[i]->GetVariantCount(); ++v) {
      SDspShaderVariant variant;
      classes[i]->GetVariant(v, variant);
      ASSERT_NE(variant.program, nullptr);
      auto& list = variant.program->stage == EDspShaderStage::Vertex ? vertex : pixel;
      list.push_back({*variant.program, classes[i]->GetName()});
    }
  }
}

// Draws a triangle with a (vertex, pixel) pair on the device, so that the
// pair compiles and links; every line the device logs meanwhile is a failure.
class CPairDrawer {
 public:
  explicit CPairDrawer(IDspDevice9* device) : m_device(device) {
    EXPECT_EQ(device->CreateVertexDeclaration(kElements, &m_declaration), D3D_OK);
    device->SetVertexDeclaration(m_declaration);
  }
  ~CPairDrawer() { DspSafeRelease(m_declaration); }
  CPairDrawer(const CPairDrawer&) = delete;
  CPairDrawer& operator=(const CPairDrawer&) = delete;

  void Draw(const SDspProgramDesc& vs, const SDspProgramDesc& ps) {
    IDspVertexShader9* v = nullptr;
    IDspPixelShader9* p = nullptr;
    m_device->CreateVertexShader(vs, &v);
    m_device->CreatePixelShader(ps, &p);
    m_device->SetVertexShader(v);
    m_device->SetPixelShader(p);
    const size_t lines = CTestGlDevice::Log().size();
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, kTriangle, sizeof(SVertex));
    for (size_t i = lines; i < CTestGlDevice::Log().size(); ++i) ADD_FAILURE() << CTestGlDevice::Log()[i];
    m_device->SetVertexShader(nullptr);
    m_device->SetPixelShader(nullptr);
    DspSafeRelease(v);
    DspSafeRelease(p);
    ++m_pairs;
  }
  uint32_t Pairs() const { return m_pairs; }
  static constexpr SVertex kTriangle[3] = {
      {{-1, -1, 0.5f}, {0, 1, 0}, {0, 0}, {0, 0}, 0xFFFFFFFF, 0xFFFFFFFF, {1, 0, 0, 0}, 0},
      {{1, -1, 0.5f}, {0, 1, 0}, {1, 0}, {1, 0}, 0xFFFFFFFF, 0xFFFFFFFF, {1, 0, 0, 0}, 0},
      {{0, 1, 0.5f}, {0, 1, 0}, {0, 1}, {0, 1}, 0xFFFFFFFF, 0xFFFFFFFF, {1, 0, 0, 0}, 0}};

 private:
  IDspDevice9* m_device;
  IDspVertexDeclaration9* m_declaration = nullptr;
  uint32_t m_pairs = 0;
};

// The pairs drawn and the time they took, as the test's properties.
void RecordCost(uint32_t pairs, std::chrono::steady_clock::time_point started) {
  ::testing::Test::RecordProperty("pairs", static_cast<int>(pairs));
  ::testing::Test::RecordProperty(
      "milliseconds",
      static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count()));
}

}  // namespace handler_programs

// Each variant linked with one partner of its section and generation: the
// fast check of every program. The Long configuration links every pair.
TEST(DspHandlerPrograms, EveryVariantCompilesAndLinksWithAPartner) {
  using handler_programs::Model20;
  using handler_programs::SProgram;
  CTestGlDevice gl(16, 16);
  MB2_SKIP_WITHOUT_GL(gl);
  IDspDevice9* device = gl.Device();
  std::vector<SProgram> vertex, pixel;
  handler_programs::CollectPrograms(vertex, pixel);
  ASSERT_GT(vertex.size(), 40u);
  ASSERT_GT(pixel.size(), 20u);

  const auto started = std::chrono::steady_clock::now();
  handler_programs::CPairDrawer drawer(device);
  // A partner of the same section and the same generation (2.0, or 1.x).
  auto partner = [](const std::vector<SProgram>& list, const SDspProgramDesc& of) -> const SDspProgramDesc* {
    for (const SProgram& p : list) {
      if (handler_programs::SameSection(p.desc, of) && Model20(p.desc) == Model20(of)) return &p.desc;
    }
    for (const SProgram& p : list) {
      if (handler_programs::SameSection(p.desc, of)) return &p.desc;
    }
    return nullptr;
  };
  for (const SProgram& v : vertex) {
    SCOPED_TRACE(v.className);
    const SDspProgramDesc* p = partner(pixel, v.desc);
    ASSERT_NE(p, nullptr);
    drawer.Draw(v.desc, *p);
  }
  for (const SProgram& p : pixel) {
    SCOPED_TRACE(p.className);
    const SDspProgramDesc* v = partner(vertex, p.desc);
    ASSERT_NE(v, nullptr);
    drawer.Draw(*v, p.desc);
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
  device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, handler_programs::CPairDrawer::kTriangle,
                          sizeof(handler_programs::SVertex));
  EXPECT_GT(CTestGlDevice::Log().size(), before);
  device->SetPixelShader(nullptr);
  device->SetVertexShader(nullptr);
  DspSafeRelease(broken);
  DspSafeRelease(good);
  handler_programs::RecordCost(drawer.Pairs(), started);
}

// Every (vertex, pixel) pair a handler can bind: each vertex variant with each
// pixel variant of its section, in any generation (a device may run 2.0
// vertex programs beside 1.4 pixel programs). Some 700 links take minutes on
// llvmpipe, so only the Long configuration runs it (DspHandlerProgramsLong.EveryPair).
TEST(DspHandlerPrograms, DISABLED_EveryVertexAndPixelPairOfAHandlerLinks) {
  using handler_programs::SProgram;
  CTestGlDevice gl(16, 16);
  MB2_SKIP_WITHOUT_GL(gl);
  std::vector<SProgram> vertex, pixel;
  handler_programs::CollectPrograms(vertex, pixel);
  const auto started = std::chrono::steady_clock::now();
  handler_programs::CPairDrawer drawer(gl.Device());
  for (const SProgram& v : vertex) {
    for (const SProgram& p : pixel) {
      if (!handler_programs::SameSection(v.desc, p.desc)) continue;
      SCOPED_TRACE(v.className + " with " + p.className);
      drawer.Draw(v.desc, p.desc);
    }
  }
  EXPECT_GT(drawer.Pairs(), 600u);
  handler_programs::RecordCost(drawer.Pairs(), started);
  std::printf("%u pairs linked in %lld ms\n", drawer.Pairs(),
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - started)
                                         .count()));
}
