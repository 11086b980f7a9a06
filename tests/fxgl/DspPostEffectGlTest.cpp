// The nine post-effect files on llvmpipe: every program compiles and links,
// and the plain picture pass copies its texture pixel for pixel.

#include <gtest/gtest.h>

#include "content/DspPostEffectFiles.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspPostEffect.h"
#include "platform/display/DspPixelFormat.h"
#include "platform/display/IDspDirect3D9.h"
#include "support/DspTestDisplay.h"
#include "support/DspTestImage.h"

TEST(DspPostEffectGl, EveryEffectDrawsAndThePlainPassCopiesExactly) {
  CTestDisplay display(EDspDeviceKind::Gl, 64, 48);
  ASSERT_TRUE(display.CreateDevice(64, 48));
  MB2_SKIP_WITHOUT_GL(display);
  CDspBaseMainDX9& main = display.Main();
  IDspDevice9* device = main.GetDevice();
  bool reset = false;
  ASSERT_TRUE(main.BeginFrame(reset));
  CDspView* view = main.CreateView("main", nullptr, 0);
  ASSERT_TRUE(view->BeginScene(kDspPassColor));
  // A picture of coloured blocks, kept in a screen-sized texture.
  const float colours[4][3] = {{1, 0, 0}, {0, 0.5f, 1}, {0.25f, 0.75f, 0.125f}, {1, 1, 1}};
  for (uint32_t i = 0; i < 4; ++i) {
    // The viewport limits the clear, which paints a block without any shader. Widths grow by 3, so
    // block 1 ends at x = 35 and block 2 at 54, edges off the 16-pixel raster.
    view->SetViewport(i * 16, (i % 2) * 24, 16 + i * 3, 24);
    main.ClearColor(colours[i], 1.0f);
  }
  view->SetViewport(0, 0, 64, 48);
  // The reference and the source texture are both taken before the clear to black, so a match at
  // the end has to come from a draw.
  const CTestImage picture = display.Capture();
  CDspRendertargetTexture source(64, 48, kDspPfX8R8G8B8, 0x480);
  main.CopyBackBuffer(&source);
  const float black[3] = {0, 0, 0};
  main.ClearColor(black, 1.0f);

  const SDspVertexElement9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
                                         {0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                         {0, 20, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                         kDspDeclEnd};
  IDspVertexDeclaration9* declaration = nullptr;
  ASSERT_TRUE(DspSucceeded(device->CreateVertexDeclaration(elements, &declaration)));
  struct SQuadVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
  };
  // Direct3D 9 has pixel centres at whole coordinates, so the quad runs from -0.5 to 63.5 to cover
  // pixels 0 to 63. Pixel 0 then reads u = 0.5 / 64, the centre of texel 0, and the copy can be
  // exact. Without the half pixel, samples would fall between texels.
  const SQuadVertex quad[4] = {{63.5f, -0.5f, 0, 1, 0xAA808080, 1, 0},
                               {63.5f, 47.5f, 0, 1, 0xAA808080, 1, 1},
                               {-0.5f, -0.5f, 0, 1, 0xAA808080, 0, 0},
                               {-0.5f, 47.5f, 0, 1, 0xAA808080, 0, 1}};
  const size_t lines = CTestGlDevice::Log().size();
  const auto files = TestStandardPostEffectFiles();
  // The index is unsigned: it is tested before it is lowered, so the body sees size - 1 down to 0
  // and never a wrapped value.
  for (size_t i = files.size(); i-- > 0;) {  // the plain pass last: its picture stays
    SCOPED_TRACE(files[i].first);
    auto effect = CDspPostEffect::Parse(files[i].second, files[i].first);
    ASSERT_TRUE(effect->CreatePrograms());
    // Each texture parameter gets the same source whatever its name, so the loop needs no
    // knowledge of the single effects.
    for (const CDspPostEffect::SParameter& p : effect->GetParameters()) {
      if (p.kind == CDspPostEffect::EParameterKind::Texture) effect->SetTexture(p.name, source.GetHandle());
    }
    effect->SetFloat("pixelWidth", 1.0f / 64.0f);
    ASSERT_TRUE(effect->SetTechnique(0));
    uint32_t passes = 0;
    ASSERT_TRUE(effect->Begin(&passes));
    for (uint32_t p = 0; p < passes; ++p) {
      ASSERT_TRUE(effect->BeginPass(p));
      // Set inside the pass, after BeginPass, so that the draw uses this layout whatever the pass
      // has bound.
      device->SetVertexDeclaration(declaration);
      device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(SQuadVertex));
      effect->EndPass();
    }
    effect->End();
  }
  for (size_t i = lines; i < CTestGlDevice::Log().size(); ++i) ADD_FAILURE() << CTestGlDevice::Log()[i];
  declaration->Release();
  view->EndScene();
  main.EndFrame();
  const CTestImage image = display.Capture();
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      // Compared without tolerance, and without alpha.
      for (int c = 0; c < 3; ++c) ASSERT_EQ(image.At(x, y)[c], picture.At(x, y)[c]) << x << ", " << y;
    }
  }
}
