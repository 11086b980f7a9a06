// The static terrain decal's programs on llvmpipe: both vertex variants link
// with every pixel class of a model the vertex variant can feed, reading the
// decal's short-column vertex.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/DspGeneratedShader.h"
#include "dsp/DspShaderTable.h"
#include "platform/display/IDspDirect3D9.h"
#include "support/DspTestDisplay.h"
#include "support/DspTestImage.h"
#include "trn/TrnDecalMaterialHandler.h"

// Named apart: the GL test files share one unity source.
namespace trn_static_decal_gl {

// Draws the static decal's vertex and pixel programs over a hand-made vertex layout and checks
// that they link and which textures they respond to. Class 0 of the created set is the vertex
// class and the later ones are pixel classes, an order both tests rely on. The first test pairs
// each vertex variant with each pixel variant and fails on new GL log lines. The second draws the
// plain program twice per model with only texture 1 changed and compares the captured pixels.
constexpr SDspVertexElement9 kStaticDecalElements[] = {
    {0, 0, D3DDECLTYPE_SHORT2, 0, D3DDECLUSAGE_POSITION, 0},
    {0, 4, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 12, D3DDECLTYPE_FLOAT1, 0, D3DDECLUSAGE_TEXCOORD, 4},
    kDspDeclEnd,
};
// Must match the element offsets above: two shorts, then normalX and normalZ as one pair at byte 4
// and height at byte 12, 16 bytes in all.
struct SStaticDecalGlVertex {
  int16_t column, row;
  float normalX, normalZ, height;
};
// Only linking is tested with this triangle, so flat normals and zero heights will do; no pixel is
// read back.
constexpr SStaticDecalGlVertex kStaticDecalTriangle[3] = {{0, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {1, 0, 0, 0, 0}};

TEST(TrnStaticDecalShaders, EveryPixelClassLinksWithBothVertexVariants) {
  CTestGlDevice gl(16, 16);
  MB2_SKIP_WITHOUT_GL(gl);
  IDspDevice9* device = gl.Device();
  std::unique_ptr<CDspGeneratedShader> classes[kTrnStaticDecalProgramCount];
  TrnCreateStaticDecalPrograms(classes);
  // The product of pairs checked at the end counts on two vertex variants, so a different number
  // stops the test here with a clearer message.
  ASSERT_EQ(classes[0]->GetVariantCount(), 2u);
  IDspVertexDeclaration9* declaration = nullptr;
  ASSERT_EQ(device->CreateVertexDeclaration(kStaticDecalElements, &declaration), D3D_OK);
  device->SetVertexDeclaration(declaration);
  uint32_t pairs = 0;
  for (uint32_t v = 0; v < classes[0]->GetVariantCount(); ++v) {
    SDspShaderVariant vertex;
    classes[0]->GetVariant(v, vertex);
    ASSERT_NE(vertex.program, nullptr);
    // Starts at 1 because index 0 holds the vertex class.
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
        // Taken just before the draw, so messages from an earlier pair are not charged to this
        // one.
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

// The plain program lights the decal with the second texture (and the
// specular term it carries) only from model 2.0 on: below, a white or a
// black second texture gives the same pixel.
TEST(TrnStaticDecalShaders, BelowModelTwoTheSecondTextureAndSpecularAreIgnored) {
  CTestGlDevice gl(16, 16);
  MB2_SKIP_WITHOUT_GL(gl);
  IDspDevice9* device = gl.Device();
  std::unique_ptr<CDspGeneratedShader> classes[kTrnStaticDecalProgramCount];
  TrnCreateStaticDecalPrograms(classes);
  // Finds a program by model, or null when the class has none. The cast on the last return gives
  // both returns the same type, which the deduced return type requires.
  const auto variant = [](const CDspGeneratedShader& s, uint32_t model) {
    for (uint32_t i = 0; i < s.GetVariantCount(); ++i) {
      SDspShaderVariant v;
      s.GetVariant(i, v);
      if (v.model == model) return v.program;
    }
    return static_cast<const SDspProgramDesc*>(nullptr);
  };
  std::vector<IDspTexture9*> textures;
  const auto texel = [&](uint32_t argb) {
    IDspTexture9* t = nullptr;
    device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t);
    SDspLockedRect9 locked;
    t->LockRect(0, &locked, nullptr, 0);
    *static_cast<uint32_t*>(locked.bits) = argb;
    t->UnlockRect(0);
    // Keeps each texture for the release loop at the end of the test; callers only borrow the
    // pointer.
    textures.push_back(t);
    return t;
  };
  IDspTexture9* black = texel(0xFF000000u);
  IDspTexture9* white = texel(0xFFFFFFFFu);
  IDspTexture9* grey = texel(0xFF808080u);
  IDspVertexDeclaration9* declaration = nullptr;
  ASSERT_EQ(device->CreateVertexDeclaration(kStaticDecalElements, &declaration), D3D_OK);
  device->SetVertexDeclaration(declaration);
  // Culling and depth testing are off so that the covering triangle reaches the captured pixel
  // whatever its winding or depth.
  device->SetRenderState(D3DRS_CULLMODE, 1);
  device->SetRenderState(D3DRS_ZENABLE, 0);
  // World (x, y, z) to clip (x, z); cells of one unit; the eye well above.
  const float viewProjection[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 0, 0, 0, 1};
  // The vertex constants are written once, outside the loop, as both vertex variants read the same
  // registers: the matrix from c3 to c6, the eye in c7 and the grid scale in c10.
  device->SetVertexShaderConstantF(3, viewProjection, 4);
  const float eye[4] = {0, 10, 0, 1}, gridScale[4] = {1, 1, 0, 0};
  device->SetVertexShaderConstantF(7, eye, 1);
  device->SetVertexShaderConstantF(10, gridScale, 1);
  // Corners at -1 and 3 make one triangle that spans clip space from -1 to 1 in both directions,
  // so it covers the whole target, including pixel (8, 8).
  const SStaticDecalGlVertex cover[3] = {{-1, -1, 0, 0, 0}, {3, -1, 0, 0, 0}, {-1, 3, 0, 0, 0}};

  const struct {
    uint32_t vertexModel, pixelModel;
    // Whether changing the second texture must change the pixel. It is expected only for model
    // 2.0; the two lower pixel models share the 1.1 vertex program.
    bool secondCounts;
  } cases[] = {{kDspModel11, kDspModel11, false}, {kDspModel11, kDspModel14, false}, {kDspModel20, kDspModel20, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pixelModel);
    const SDspProgramDesc* vsProgram = variant(*classes[0], c.vertexModel);
    const SDspProgramDesc* psProgram = variant(*classes[1], c.pixelModel);
    ASSERT_NE(vsProgram, nullptr);
    ASSERT_NE(psProgram, nullptr);
    IDspVertexShader9* vs = nullptr;
    IDspPixelShader9* ps = nullptr;
    device->CreateVertexShader(*vsProgram, &vs);
    device->CreatePixelShader(*psProgram, &ps);
    device->SetVertexShader(vs);
    device->SetPixelShader(ps);
    // Light straight down at full opacity, direct 0.5, ambient 0.2, full sun.
    const uint32_t base = c.pixelModel == kDspModel20 ? 2 : 0;
    const float pixel[6][4] = {{0, 1, 0, 1}, {0.5f, 0.5f, 0.5f, 0}, {0.2f, 0.2f, 0.2f, 0},
                               {0, 0, 0, 1},  {1, 1, 1, 1},          {0, 0, 0, 0}};
    device->SetPixelShaderConstantF(base, &pixel[0][0], 6);
    device->SetTexture(0, grey);   // first
    device->SetTexture(2, black);  // light map, opaque
    device->SetTexture(3, white);  // sun, previous and current
    device->SetTexture(4, white);
    std::array<uint8_t, 4> seen[2];
    for (int second = 0; second < 2; ++second) {
      device->SetTexture(1, second ? white : black);
      // Clears to black before each of the two draws, so a draw that produced nothing cannot pass
      // off the previous image as its own.
      device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
      const size_t lines = CTestGlDevice::Log().size();
      device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, cover, sizeof(cover[0]));
      for (size_t i = lines; i < CTestGlDevice::Log().size(); ++i) ADD_FAILURE() << CTestGlDevice::Log()[i];
      seen[second] = gl.Capture().At(8, 8);
    }
    // Two undrawn images would also be equal, which is what the lower models expect. A non-zero
    // first channel over the black clear shows that the equality comes from a real draw.
    EXPECT_GT(seen[0][0], 0) << "the decal was drawn";
    // Compares the four captured bytes as a whole, so a difference in any channel counts as a
    // response to the second texture.
    EXPECT_EQ(seen[0] != seen[1], c.secondCounts);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    DspSafeRelease(vs);
    DspSafeRelease(ps);
  }
  for (IDspTexture9* t : textures) t->Release();
  DspSafeRelease(declaration);
}

}  // namespace trn_static_decal_gl
