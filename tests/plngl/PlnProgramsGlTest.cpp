// The plant programs on llvmpipe: every variant of every class compiles and
// links with a partner of its generation.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dsp/DspGeneratedShader.h"
#include "pln/PlnGrassMaterial.h"
#include "pln/PlnHandlers.h"
#include "platform/display/IDspDirect3D9.h"
#include "support/DspTestDisplay.h"

namespace {

// One vertex of the plant triangle. Its fields take 12 + 12 + 24 + 12 + 4 = 64 bytes, and their
// order has to agree with the offsets in kPlnGlElements.
struct SPlnGlVertex {
  float position[3];
  float normal[3];
  float tex[3][2];
  float binormal[3];
  uint32_t color;
};

// The second number in each row is the byte offset into SPlnGlVertex: the three texture coordinate
// pairs start at 24, 32 and 40, the binormal at 48 and the colour at 60. A field moved in the
// struct needs its offset changed here.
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

// Splits programs into two groups by an exact match on the define. Whatever lacks it counts as the
// other group, so pixel models 1.1 and 1.4 are not told apart.
bool PlnModel20(const SDspProgramDesc& p) {
  for (const std::string& d : p.defines) {
    if (d == "MB_MODEL=20") return true;
  }
  return false;
}

// Draws one triangle with every variant of the classes, each paired with a
// program of the other stage and the same model; GL errors fail the test.
// Answers the pixel variants drawn.
size_t PlnDrawEveryVariant(IDspDevice9* device, const std::unique_ptr<CDspGeneratedShader>* classes, uint32_t count,
                           const SDspVertexElement9* elements, const void* triangle, uint32_t stride) {
  // The lists hold copies of the descriptors. The partner lookup returns pointers into them, so
  // nothing may be added once drawing has begun.
  std::vector<std::pair<SDspProgramDesc, std::string>> vertex, pixel;
  for (uint32_t i = 0; i < count; ++i) {
    const auto& c = classes[i];
    EXPECT_NE(c, nullptr);
    // EXPECT_NE lets the function run on, so this return keeps the null class from being
    // dereferenced. The 0 also fails the caller's count check.
    if (!c) return 0;
    for (uint32_t v = 0; v < c->GetVariantCount(); ++v) {
      SDspShaderVariant variant;
      c->GetVariant(v, variant);
      EXPECT_NE(variant.program, nullptr) << c->GetName();
      if (!variant.program) return 0;
      auto& list = variant.program->stage == EDspShaderStage::Vertex ? vertex : pixel;
      list.push_back({*variant.program, c->GetName()});
    }
  }
  IDspVertexDeclaration9* declaration = nullptr;
  EXPECT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
  // Stays set for all the draws below, and our reference is released after the last of them.
  device->SetVertexDeclaration(declaration);
  auto draw = [&](const SDspProgramDesc& vs, const SDspProgramDesc& ps) {
    IDspVertexShader9* v = nullptr;
    IDspPixelShader9* p = nullptr;
    device->CreateVertexShader(vs, &v);
    device->CreatePixelShader(ps, &p);
    device->SetVertexShader(v);
    device->SetPixelShader(p);
    // Marks the end of the log before the draw, so that lines left by earlier pairs are not
    // reported again under this one.
    const size_t lines = CTestGlDevice::Log().size();
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, stride);
    for (size_t i = lines; i < CTestGlDevice::Log().size(); ++i) ADD_FAILURE() << CTestGlDevice::Log()[i];
    // Both shaders are unbound before their references are dropped, so neither is still current on
    // the device when it is released.
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    DspSafeRelease(v);
    DspSafeRelease(p);
  };
  // Takes the first program of the same group, or null if there is none. Many variants may
  // therefore share one partner.
  auto partner = [](const std::vector<std::pair<SDspProgramDesc, std::string>>& list,
                    const SDspProgramDesc& of) -> const SDspProgramDesc* {
    for (const auto& p : list) {
      if (PlnModel20(p.first) == PlnModel20(of)) return &p.first;
    }
    return nullptr;
  };
  // Two passes instead of every combination: with V vertex and P pixel variants this makes at most
  // V + P draws, yet each variant that has a partner is drawn at least once.
  for (const auto& v : vertex) {
    SCOPED_TRACE(v.second);
    const SDspProgramDesc* p = partner(pixel, v.first);
    EXPECT_NE(p, nullptr);
    // A missing partner is recorded as a failure, and the loop goes on to the remaining variants.
    if (p) draw(v.first, *p);
  }
  for (const auto& p : pixel) {
    SCOPED_TRACE(p.second);
    const SDspProgramDesc* v = partner(vertex, p.first);
    EXPECT_NE(v, nullptr);
    if (v) draw(*v, p.first);
  }
  DspSafeRelease(declaration);
  return pixel.size();
}

// The grass vertex as the stream mesh lays it out.
constexpr SDspVertexElement9 kPlnGlGrassElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_BLENDWEIGHT, 0},
    {0, 16, D3DDECLTYPE_SHORT4, 0, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
    {0, 28, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 1},
    kDspDeclEnd,
};

}  // namespace

TEST(PlnPrograms, EveryVariantCompilesAndLinksWithAPartner) {
  CTestGlDevice gl(16, 16);
  MB2_SKIP_WITHOUT_GL(gl);
  std::unique_ptr<CDspGeneratedShader> classes[kPlnProgramCount];
  PlnCreatePrograms(classes);
  // The pixels are never read back, so the values just have to form a valid triangle.
  const SPlnGlVertex triangle[3] = {{{-1, -1, 0.5f}, {0, 1, 0}, {{0, 0}, {0, 1}, {0, 1}}, {0, 1, 0}, 0xFFFFFFFF},
                                    {{1, -1, 0.5f}, {0, 1, 0}, {{1, 0}, {0, 1}, {0, 1}}, {1, 1, 0}, 0xFFFFFFFF},
                                    {{0, 1, 0.5f}, {0, 1, 0}, {{0, 1}, {0, 1}, {0, 1}}, {2, 1, 1}, 0xFFFFFFFF}};
  // Per part: 3 + 1 + 1 + 1 pixel variants, the lit vertex variants and two
  // shadow-map ones; the billboards 3 and 2.
  EXPECT_EQ(PlnDrawEveryVariant(gl.Device(), classes, kPlnProgramCount, kPlnGlElements, triangle,
                                sizeof(SPlnGlVertex)),
            3u * 6u + 3u);
}

TEST(PlnPrograms, EveryGrassVariantCompilesAndLinksWithAPartner) {
  CTestGlDevice gl(16, 16);
  MB2_SKIP_WITHOUT_GL(gl);
  std::unique_ptr<CDspGeneratedShader> classes[CPlnGrassMaterialHandler::kProgramCount];
  PlnCreateGrassPrograms(classes);
  CPlnGrassSector::SGrassVertex triangle[3];
  const float positions[3][3] = {{-1, -1, 0.5f}, {1, -1, 0.5f}, {0, 1, 0.5f}};
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 3; ++k) triangle[i].position[k] = positions[i][k];
    triangle[i].bytes[2] = static_cast<uint8_t>(i);
  }
  // Three pixel classes of models 1.1, 1.4 and 2.0.
  EXPECT_EQ(PlnDrawEveryVariant(gl.Device(), classes, CPlnGrassMaterialHandler::kProgramCount, kPlnGlGrassElements,
                                triangle, sizeof triangle[0]),
            9u);
}
