// The programs of the diffuse-specular handlers on llvmpipe: every variant
// of every class compiles and links with a partner of its generation, and
// the model-2.0 lighting against its formula.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/GeoTransform.h"
#include "dsp/DspDiffSpecHandler.h"
#include "dsp/DspDiffSpecMaterials.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspGeneratedShader.h"
#include "dsp/DspMesh.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "platform/display/DspPixelFormat.h"
#include "platform/display/IDspDirect3D9.h"
#include "support/DspTestDisplay.h"
#include "support/DspTestImage.h"

// Named apart: the GL test files share one unity source.
namespace diff_spec_programs {

// The members lie without gaps at offsets 0, 12, 24, 32, 36 and 52, 56 bytes in all. The element
// table repeats these offsets by hand and the draw passes sizeof(SVertex) as its stride, so a
// member added or moved here must be changed there too.
struct SVertex {
  float position[3];
  float normal[3];
  float uv[2];
  uint32_t color;
  float weights[4];
  uint32_t indices;
};

// One declaration serves all the vertex programs of the test, skinned or not; a program takes the
// elements it reads and ignores the others. The blend indices use the D3DCOLOR type, so a shader
// receives them as bytes scaled to 0-1.
constexpr SDspVertexElement9 kElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 32, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
    {0, 36, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_BLENDWEIGHT, 0},
    {0, 52, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_BLENDINDICES, 0},
    kDspDeclEnd,
};

// Looks for the exact define string. A program without it falls into one common group, whichever
// other model it names.
bool Model20(const SDspProgramDesc& p) {
  for (const std::string& d : p.defines) {
    if (d == "MB_MODEL=20") return true;
  }
  return false;
}

}  // namespace diff_spec_programs

// Sorts the variants by stage, then draws each vertex program with one pixel program and each
// pixel program with one vertex program. That makes 80 + 20 = 100 draws instead of the 1600 of all
// pairs.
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
  // Exact counts, so that a variant lost from a class fails here instead of going untested. They
  // have to follow any change to the set of variants.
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
    // The log is shared by the whole class and may already hold lines, so only those added from
    // this count on are charged to the pair.
    const size_t lines = CTestGlDevice::Log().size();
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(SVertex));
    for (size_t i = lines; i < CTestGlDevice::Log().size(); ++i) ADD_FAILURE() << CTestGlDevice::Log()[i];
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    DspSafeRelease(v);
    DspSafeRelease(p);
  };
  // Returns the first program of the same generation, or null if the list has none. The pointer
  // leads into the list, which must not grow while it is in use.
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
  // The first loop reaches at most two pixel programs, the first of each generation; this one
  // covers the rest.
  for (const auto& p : pixel) {
    SCOPED_TRACE(p.second);
    const SDspProgramDesc* v = partner(vertex, p.first);
    ASSERT_NE(v, nullptr);
    draw(*v, p.first);
  }
  DspSafeRelease(declaration);
}

namespace diff_spec_programs {

// Draws through the plain member's handler with given maps.
class CProbeMaterial final : public CDspMaterial {
 public:
  explicit CProbeMaterial(const SMtlDiffSpecFields& f) : fields(f) {}
  // The parameters are dereferenced unchecked, so the caller must pass a non-null pointer.
  uint32_t Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data, uint32_t) override {
    return CMtlDiffuseSpecularHandler::Instance()->Render(view, fields, *params, data);
  }
  uint16_t GetTypeId() const override { return kDspMtlDiffuseSpecular; }
  SMtlDiffSpecFields fields;
};

// The two branches meet at about 0.04045 for 0.0031308. Nothing is clamped, so an input above 1
// gives more than 1.
float SrgbEncode(float linear) {
  return linear <= 0.0031308f ? 12.92f * linear : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
}

}  // namespace diff_spec_programs

// A small quad facing the camera, white diffuse and specular maps, the sun
// head on: the centre pixel is diffuse (sun + ambient) plus specular (sun x
// 8.5 at a head-on highlight + the reflected ambient), sRGB-encoded.
TEST(DspDiffSpecPrograms, APlainQuadLitHeadOnMatchesTheFormula) {
  CTestDisplay display(EDspDeviceKind::Gl, 64, 64);
  ASSERT_TRUE(display.CreateDevice(64, 64));
  MB2_SKIP_WITHOUT_GL(display);
  CDspStdTexture white(4, 4, kDspPfA8R8G8B8, 0);
  SDspLockedRect locked;
  ASSERT_TRUE(white.Lock(locked));
  for (uint32_t y = 0; y < 4; ++y) {
    // Rows are stepped by the locked pitch, which may exceed the 16 bytes of four texels.
    auto* row = reinterpret_cast<uint32_t*>(locked.data + y * locked.pitch);
    for (uint32_t x = 0; x < 4; ++x) row[x] = 0xFFFFFFFF;
  }
  white.Unlock();
  SMtlDiffSpecFields fields;
  fields.diffuse = &white;
  fields.specular = &white;
  diff_spec_programs::CProbeMaterial material(fields);
  CDspStdMesh mesh(4, 12, false);
  CDspStdMesh::SVertex* v = nullptr;
  ASSERT_TRUE(mesh.LockVertices(v));
  // At depth 1 a corner is only about 1.1 degrees off the axis in x or y, so the highlight stays
  // close to head-on over the whole quad.
  const float corners[4][2] = {{-0.02f, 0.02f}, {0.02f, 0.02f}, {-0.02f, -0.02f}, {0.02f, -0.02f}};
  for (int i = 0; i < 4; ++i) v[i] = {{corners[i][0], corners[i][1], 1.0f}, {0, 0, -1}, {0.5f, 0.5f}};
  mesh.UnlockVertices();
  uint16_t* indices = nullptr;
  ASSERT_TRUE(mesh.LockIndices16(indices));
  // Both windings of the two triangles, so that the cull mode cannot hide the quad.
  const uint16_t quad[12] = {0, 1, 2, 2, 1, 3, 0, 2, 1, 2, 3, 1};
  std::copy(std::begin(quad), std::end(quad), indices);
  mesh.UnlockIndices();

  SDspDrawParams params;
  // The direction to the sun, its colour, then two equal ambient colours, so that blending between
  // them still gives 0.1. The sun is dim on purpose: a channel sums to 9.5 x sun + 0.2, which
  // passes 1 and saturates above about 0.084.
  const float sun[12] = {0, 0, -1, 0.05f, 0.04f, 0.03f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f};
  std::copy(std::begin(sun), std::end(sun), params.directional);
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

  const CTestImage image = display.Capture();
  const auto centre = image.At(32, 32);
  for (int c = 0; c < 3; ++c) {
    // For red: (0.05 + 0.1) + (0.05 x 8.5 + 0.1) = 0.675, which encodes to about 0.841, or byte
    // 214. Green gives 0.58 and 200, blue 0.485 and 185; three different values also reveal
    // swapped channels.
    const float expected = (sun[3 + c] + 0.1f) + (sun[3 + c] * 8.5f + 0.1f);
    const int want = static_cast<int>(std::lround(255.0f * diff_spec_programs::SrgbEncode(expected)));
    EXPECT_NEAR(centre[c], want, 2) << "channel " << c << "\n" << display.LogText();
  }
}
