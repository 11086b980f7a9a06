// The static terrain decal's programs on llvmpipe: both vertex variants link
// with every pixel class of a model the vertex variant can feed, reading the
// decal's short-column vertex.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "dsp/DspGeneratedShader.h"
#include "platform/display/IDspDirect3D9.h"
#include "support/DspTestDisplay.h"
#include "trn/TrnDecalMaterialHandler.h"

// Named apart: the GL test files share one unity source.
namespace trn_static_decal_gl {

constexpr SDspVertexElement9 kStaticDecalElements[] = {
    {0, 0, D3DDECLTYPE_SHORT2, 0, D3DDECLUSAGE_POSITION, 0},
    {0, 4, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 12, D3DDECLTYPE_FLOAT1, 0, D3DDECLUSAGE_TEXCOORD, 4},
    kDspDeclEnd,
};
struct SStaticDecalGlVertex {
  int16_t column, row;
  float normalX, normalZ, height;
};
constexpr SStaticDecalGlVertex kStaticDecalTriangle[3] = {{0, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {1, 0, 0, 0, 0}};

TEST(TrnStaticDecalShaders, EveryPixelClassLinksWithBothVertexVariants) {
  CTestGlDevice gl(16, 16);
  MB2_SKIP_WITHOUT_GL(gl);
  IDspDevice9* device = gl.Device();
  std::unique_ptr<CDspGeneratedShader> classes[kTrnStaticDecalProgramCount];
  TrnCreateStaticDecalPrograms(classes);
  ASSERT_EQ(classes[0]->GetVariantCount(), 2u);
  IDspVertexDeclaration9* declaration = nullptr;
  ASSERT_EQ(device->CreateVertexDeclaration(kStaticDecalElements, &declaration), D3D_OK);
  device->SetVertexDeclaration(declaration);
  uint32_t pairs = 0;
  for (uint32_t v = 0; v < classes[0]->GetVariantCount(); ++v) {
    SDspShaderVariant vertex;
    classes[0]->GetVariant(v, vertex);
    ASSERT_NE(vertex.program, nullptr);
    for (uint32_t c = 1; c < kTrnStaticDecalProgramCount; ++c) {
      for (uint32_t p = 0; p < classes[c]->GetVariantCount(); ++p) {
        SCOPED_TRACE(std::string(classes[c]->GetName()) + " " + std::to_string(p));
        SDspShaderVariant pixel;
        classes[c]->GetVariant(p, pixel);
        ASSERT_NE(pixel.program, nullptr);
        IDspVertexShader9* vs = nullptr;
        IDspPixelShader9* ps = nullptr;
        device->CreateVertexShader(*vertex.program, &vs);
        device->CreatePixelShader(*pixel.program, &ps);
        device->SetVertexShader(vs);
        device->SetPixelShader(ps);
        const size_t lines = CTestGlDevice::Log().size();
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, kStaticDecalTriangle, sizeof(kStaticDecalTriangle[0]));
        for (size_t i = lines; i < CTestGlDevice::Log().size(); ++i) ADD_FAILURE() << CTestGlDevice::Log()[i];
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        DspSafeRelease(vs);
        DspSafeRelease(ps);
        ++pairs;
      }
    }
  }
  EXPECT_EQ(pairs, 2u * 5u);  // plain in three models, two shadow classes in 2.0
  DspSafeRelease(declaration);
}

}  // namespace trn_static_decal_gl
