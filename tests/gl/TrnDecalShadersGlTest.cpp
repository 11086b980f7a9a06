// The dynamic terrain decal's programs on llvmpipe: both vertex variants
// link with each of the seven pixel classes, reading the shared grid's XYZW
// vertex; and a decal on a slope against its golden image.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/GeoMatrix.h"
#include "base/GeoTransform.h"
#include "dsp/DspBaseMain.h"
#include "dsp/DspGeneratedShader.h"
#include "geo/TrnHeightField.h"
#include "platform/display/IDspDirect3D9.h"
#include "support/DspTestDisplay.h"
#include "support/DspTestImage.h"
#include "support/DspTestImages.h"
#include "support/DspTestRenderScene.h"
#include "trn/TrnDecalDynamicMaterialHandler.h"
#include "trn/TrnDecalNodeDynamic.h"

// Named apart: the GL test files share one unity source.
namespace trn_decal_gl {

constexpr SDspVertexElement9 kGridElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0},
    kDspDeclEnd,
};
// Cell (0, 0) of a 1 x 1 block: heights 0 and 1 of register 0.
constexpr float kTriangle[3][4] = {{0, 0, 0, 0}, {0, 1, 0, 2}, {1, 0, 0, 1}};

TEST(TrnDecalShaders, EveryPixelClassLinksWithBothVertexVariants) {
  CTestGlDevice gl(16, 16);
  MB2_SKIP_WITHOUT_GL(gl);
  IDspDevice9* device = gl.Device();
  std::unique_ptr<CDspGeneratedShader> classes[kTrnDecalProgramCount];
  TrnCreateDecalDynamicPrograms(classes);
  ASSERT_EQ(classes[0]->GetVariantCount(), 2u);
  IDspVertexDeclaration9* declaration = nullptr;
  ASSERT_EQ(device->CreateVertexDeclaration(kGridElements, &declaration), D3D_OK);
  device->SetVertexDeclaration(declaration);
  uint32_t pairs = 0;
  for (uint32_t v = 0; v < classes[0]->GetVariantCount(); ++v) {
    SDspShaderVariant vertex;
    classes[0]->GetVariant(v, vertex);
    ASSERT_NE(vertex.program, nullptr);
    for (uint32_t c = 1; c < kTrnDecalProgramCount; ++c) {
      SCOPED_TRACE(classes[c]->GetName());
      ASSERT_EQ(classes[c]->GetVariantCount(), 1u);
      SDspShaderVariant pixel;
      classes[c]->GetVariant(0, pixel);
      ASSERT_NE(pixel.program, nullptr);
      IDspVertexShader9* vs = nullptr;
      IDspPixelShader9* ps = nullptr;
      device->CreateVertexShader(*vertex.program, &vs);
      device->CreatePixelShader(*pixel.program, &ps);
      device->SetVertexShader(vs);
      device->SetPixelShader(ps);
      const size_t lines = CTestGlDevice::Log().size();
      device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, kTriangle, sizeof(kTriangle[0]));
      for (size_t i = lines; i < CTestGlDevice::Log().size(); ++i) ADD_FAILURE() << CTestGlDevice::Log()[i];
      device->SetVertexShader(nullptr);
      device->SetPixelShader(nullptr);
      DspSafeRelease(vs);
      DspSafeRelease(ps);
      ++pairs;
    }
  }
  EXPECT_EQ(pairs, 14u);
  DspSafeRelease(declaration);
}

// A 64 x 64 ring, orange with a blue bar along +u, clear elsewhere.
std::string RingDds() {
  STestDdsSpec spec;
  spec.width = spec.height = 64;
  spec.pixels = [](uint32_t, uint32_t, uint32_t x, uint32_t y, uint32_t) -> uint32_t {
    const float dx = static_cast<float>(x) - 31.5f, dy = static_cast<float>(y) - 31.5f;
    const float r2 = dx * dx + dy * dy;
    if (dx > 0.0f && dy * dy < 9.0f) return 0xFF2050E0u;
    return r2 > 18.0f * 18.0f && r2 < 28.0f * 28.0f ? 0xFFE07020u : 0x00000000u;
  };
  return TestWriteDds(spec);
}

// A turned decal on terrain rising 30 degrees along x, seen from above and
// in front: the grid follows the slope and the ring stretches with it.
TEST(TrnDecalShaders, ADecalOnA30DegreeSlopeMatchesItsGolden) {
  CTestRenderScene scene(EDspDeviceKind::Gl, 256, 256);
  MB2_SKIP_WITHOUT_GL(scene);
  scene.Folder().WriteFile("ring.dds", RingDds());
  CTrnHeightField terrain(32, 32);
  const float rise = std::tan(30.0f * 3.14159265f / 180.0f);
  for (uint32_t r = 0; r < 32; ++r) {
    for (uint32_t c = 0; c < 32; ++c) terrain.Sample(c, r) = static_cast<float>(c) * rise;
  }
  CTrnDecalNodeDynamic decal(&terrain, "ring.dds", 6.0f, nullptr, nullptr);
  decal.SetLocalTransform(CGeoTransform(MatrixRotationAxis(1, 0.4f), {16.0f, 0.0f, 16.0f}));
  ASSERT_NE(decal.GetSharedMesh(), nullptr);
  const CGeoVector3 target(16.0f, 16.0f * rise, 16.0f);
  const CGeoVector3 eye(16.0f, 16.0f * rise + 9.0f, 7.0f);
  scene.SetCamera(CGeoTransform(MatrixLookAt(target - eye, {0, 1, 0}), eye), 2.0f);
  const float background[3] = {0.25f, 0.3f, 0.35f};
  const CTestImage image = scene.Draw(*decal.GetSharedMesh(), decal.GetDecalMaterial(), CGeoTransform(), background);
  EXPECT_EQ(decal.GetDecalMaterial().lastPixelShader, kTrnDecalPsPremultiply);
  MB2_EXPECT_GOLDEN(image, "gl", "TrnDecalSlope", scene.Renderer());
}

}  // namespace trn_decal_gl
