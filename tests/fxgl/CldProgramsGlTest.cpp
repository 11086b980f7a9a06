// The cloud programs on llvmpipe: both vertex variants and the three pixel
// variants compile and link with a partner of their generation.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dsp/DspGeneratedShader.h"
#include "platform/display/IDspDirect3D9.h"
#include "support/DspTestDisplay.h"
#include "trn/CldMaterial.h"

namespace {

// Has to match the offsets in kCldGlElements: 0, 12, 24, 32 and 36, with 40 bytes in all. A field
// changed here needs its offset changed there.
struct SCldGlVertex {
  float position[3];
  float normal[3];
  float uv[2];
  uint32_t color0, color1;
};

constexpr SDspVertexElement9 kCldGlElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 32, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
    {0, 36, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 1},
    kDspDeclEnd,
};

// Tells the shader generations apart by one exact define; a program without it counts as the other
// generation.
bool CldGlModel20(const SDspProgramDesc& p) {
  for (const std::string& d : p.defines) {
    if (d == "MB_MODEL=20") return true;
  }
  return false;
}

}  // namespace

TEST(CldPrograms, EveryVariantCompilesAndLinksWithAPartner) {
  CTestGlDevice gl(16, 16);
  MB2_SKIP_WITHOUT_GL(gl);
  IDspDevice9* device = gl.Device();
  std::unique_ptr<CDspGeneratedShader> classes[2];
  // Index 0 receives the vertex programs and index 1 the pixel programs, and the loops below rely
  // on that order.
  CldCreatePrograms(classes);
  IDspVertexDeclaration9* declaration = nullptr;
  ASSERT_EQ(device->CreateVertexDeclaration(kCldGlElements, &declaration), D3D_OK);
  device->SetVertexDeclaration(declaration);
  const SCldGlVertex triangle[3] = {{{-1, -1, 0.5f}, {1, 1, 0}, {0, 0}, 0xFFFFFFFF, 0xFFFFFFFF},
                                    {{1, -1, 0.5f}, {1, 1, 0}, {1, 0}, 0xFFFFFFFF, 0xFFFFFFFF},
                                    {{0, 1, 0.5f}, {1, 1, 0}, {0, 1}, 0xFFFFFFFF, 0xFFFFFFFF}};
  for (uint32_t v = 0; v < classes[0]->GetVariantCount(); ++v) {
    for (uint32_t p = 0; p < classes[1]->GetVariantCount(); ++p) {
      SDspShaderVariant vs, ps;
      classes[0]->GetVariant(v, vs);
      classes[1]->GetVariant(p, ps);
      // Mixed pairs are skipped, as a vertex and a pixel program have to be of one generation to
      // work together.
      if (CldGlModel20(*vs.program) != CldGlModel20(*ps.program)) continue;
      SCOPED_TRACE(testing::Message() << v << " " << p);
      IDspVertexShader9* vsObject = nullptr;
      IDspPixelShader9* psObject = nullptr;
      device->CreateVertexShader(*vs.program, &vsObject);
      device->CreatePixelShader(*ps.program, &psObject);
      device->SetVertexShader(vsObject);
      device->SetPixelShader(psObject);
      // The log keeps growing, so its size before the draw marks where new messages start. Each
      // new line is a failure, and the trace names the pair.
      const size_t lines = CTestGlDevice::Log().size();
      device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(SCldGlVertex));
      for (size_t i = lines; i < CTestGlDevice::Log().size(); ++i) ADD_FAILURE() << CTestGlDevice::Log()[i];
      // Both are unbound before their release, so the device is not left pointing at them.
      device->SetVertexShader(nullptr);
      device->SetPixelShader(nullptr);
      DspSafeRelease(vsObject);
      DspSafeRelease(psObject);
    }
  }
  // Released after the loops because each draw reads its vertices through it.
  DspSafeRelease(declaration);
}
