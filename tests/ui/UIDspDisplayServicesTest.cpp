/*
 * Runs the toolkit's display services against a recording device, so that textures, cursor,
 * materials, text batches and video frames can be checked by their device calls and pixels. The
 * fixture creates a 1024 x 768 device and works in a temporary folder, where tests write the
 * images they load. Textures are passed around as handles which the caller releases, while
 * materials keep references of their own. The label test also installs the services globally,
 * because the font is given only a stream and a name.
 */
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspDynamicMesh.h"
#include "dsp/DspStdMaterials.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "platform/display/DspPixelFormat.h"
#include "platform/display/DspRecordDevice.h"
#include "support/DspTestImages.h"
#include "support/DspTestRecordDisplay.h"
#include "content/TempFolder.h"
#include "support/UiFakeDisplay.h"
#include "support/UiFontKit.h"
#include "ui/UIBatchRenderer.h"
#include "ui/UIFont.h"
#include "ui/UILabel.h"
#include "ui/UIDspDisplayServices.h"

namespace {

struct UIDspDisplayServices : ::testing::Test {
  // Order matters: cwd takes its path from folder, and as members are destroyed in reverse, the
  // working folder is given up before the temporary folder goes.
  CTestRecordDisplay display{0, 1024, 768};
  CTestTempFolder folder;
  CTestWorkingFolder cwd{folder.Path()};
  UIDspDisplayServices() { display.CreateDevice(1024, 768); }
};

}  // namespace

TEST_F(UIDspDisplayServices, ImagesLoadFromTheSearchFolderAndLandUprightWhereTheToolkitCountsFromTheBottom) {
  STestTgaSpec tga;
  tga.width = 2;
  tga.height = 2;
  // Each texel gets its own value, 1 and 2 in the top row and 3 and 4 below, so a flipped or
  // shifted copy cannot pass unnoticed.
  tga.pixels = [](uint32_t, uint32_t, uint32_t x, uint32_t y, uint32_t) { return 0xFF000000u | (y * 2 + x + 1); };
  folder.WriteFile("gfx/icon.tga", TestWriteTga(tga));
  CUIDspDisplayServices services(display.Main(), nullptr);
  EXPECT_EQ(services.LoadTexture("icon.tga", 30), 0u);  // not on the search path yet
  services.SetSearchPath("gfx", 1);
  const UITextureHandle icon = services.LoadTexture("icon.tga", 30);
  ASSERT_NE(icon, 0u);
  const SUITextureInfo info = services.GetTextureInfo(icon);
  EXPECT_EQ(info.width, 2u);
  EXPECT_EQ(info.height, 2u);

  const UITextureHandle atlas = services.CreateDynamicTexture(8, 8, info.format);
  ASSERT_NE(atlas, 0u);
  // The target y counts from the bottom: in an atlas 8 high, an image 2 high placed at 1 starts at
  // row 8 - 1 - 2 = 5 from the top. It therefore covers rows 5 and 6 and columns 3 and 4.
  services.CopyTexture(icon, atlas, 3, 1);  // bottom row of the image on the atlas's second row from the bottom
  CDspBaseTextures* t = CDspBaseTextures::Get();
  SDspLockedRect locked;
  ASSERT_TRUE(t->LockTexture(CUIDspDisplayServices::ToDsp(atlas), locked, kDspLockRead));
  // Reads a texel by the locked pitch, which may be wider than the row, and masks out the alpha so
  // that only the number written above is compared.
  auto texel = [&](uint32_t x, uint32_t y) {
    return *reinterpret_cast<const uint32_t*>(locked.data + y * locked.pitch + x * 4) & 0xFFFFFFu;
  };
  EXPECT_EQ(texel(3, 5), 1u);  // the image's top-left, upright
  EXPECT_EQ(texel(4, 6), 4u);
  t->UnlockTexture();
  services.ReleaseTexture(atlas);
  services.ReleaseTexture(icon);
}

TEST_F(UIDspDisplayServices, ResolutionCursorAndBackBufferComeFromTheDisplayMain) {
  CUIDspDisplayServices services(display.Main(), nullptr);
  int32_t w = 0, h = 0;
  services.GetResolution(w, h);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);

  const UITextureHandle cursor = services.CreateDynamicTexture(32, 32, kDspPfA8R8G8B8);
  // Counted before and after, so calls made while the device and services were set up do not
  // matter.
  const uint64_t before = display.Device()->CountCalls(EDspRecordOp::SetCursorProperties);
  services.SetCursorImage(cursor, 3, 4);
  EXPECT_EQ(display.Device()->CountCalls(EDspRecordOp::SetCursorProperties), before + 1);
  EXPECT_TRUE(services.IsCursorShown());
  services.ShowCursor(false);
  EXPECT_FALSE(display.Device()->IsCursorShown());
  EXPECT_FALSE(services.IsCursorShown());
  // Restoring must respect the hidden state: after ShowCursor(false) the cursor stays off.
  services.RestoreCursor();
  EXPECT_FALSE(display.Device()->IsCursorShown());
  services.ReleaseTexture(cursor);

  // The back buffer comes as a texture handle too and is released like one.
  const UITextureHandle back = services.GetBackBuffer();
  ASSERT_NE(back, 0u);
  EXPECT_EQ(services.GetTextureInfo(back).width, 1024u);
  services.ReleaseTexture(back);
}

namespace {

// The toolkit's batches drawn as the display draws them: appended to the
// display main's shared dynamic mesh and rendered with their material.
class CDynamicMeshSurface final : public CUiFakeDisplay {
 public:
  void DrawBatch(CDspView* view, const SDspDrawParams* params, const SUIDrawBatch& batch) override {
    // The base class keeps the batch for GetDrawn, whose entries the test pairs by index with the
    // draws on the device.
    CUiFakeDisplay::DrawBatch(view, params, batch);
    CDspDynamicMesh* mesh = CDspDynamicMesh::GetShared();
    ASSERT_NE(mesh, nullptr);
    ASSERT_TRUE(mesh->SetVertices(batch.vertices, batch.vertexCount, batch.vertexSize, batch.vertexFormat));
    // No index list: the vertices are drawn in the order they come.
    ASSERT_TRUE(mesh->SetIndices(nullptr, 0));
    mesh->primitiveType = batch.primitiveType;
    EXPECT_TRUE(mesh->Render(view, params, batch.material, nullptr, 0)) << "material " << batch.material;
  }
};

}  // namespace

TEST_F(UIDspDisplayServices, ALabelsTextAndPlaceholderBoxReachTheDeviceThroughTheDisplayMaterials) {
  STestTgaSpec tga;
  tga.width = 16;
  tga.height = 16;
  // The name ties the image to the font: page 0 of test.dft is looked up here as test_0.tga.
  folder.WriteFile("fonts/test_0.tga", TestWriteTga(tga));
  CUIDspDisplayServices services(display.Main(), nullptr);
  // Installed before the font is built, which needs the services for its page material, and
  // removed only after the inner block has destroyed the font.
  UISetDisplayServices(&services);
  CDynamicMeshSurface surface;
  {
    const std::string bytes = UiWriteDft(UiThreeGlyphFont());
    CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    CUIFont font(in, "test.dft");
    ASSERT_NE(font.GetPageMaterial(0), nullptr);
    ASSERT_NE(CUIFont::GetPlaceholderMaterial(), nullptr);
    EXPECT_EQ(font.GetPageMaterial(0)->GetTypeId(), kDspMtlFont);
    EXPECT_EQ(CUIFont::GetPlaceholderMaterial()->GetTypeId(), kDspMtlMonoColor);

    bool reset = false;
    display.Main().BeginFrame(reset);
    CDspView* view = display.Main().CreateView("ui", nullptr, 0);
    ASSERT_TRUE(view->BeginScene(kDspPassColor));
    SDspDrawParams params;
    params.opacity = 1.0f;
    CUIBatchRenderer batches;
    CUILabel label("label", u"AD", SUIRect{100, 100, 300, 140}, nullptr);  // 'D' has no glyph: the box
    label.SetFont(&font);
    label.Draw(batches, label.GetRect(), view, SUIRect{0, 0, 1024, 768});
    // Cleared just before rendering, so the two draws counted below come from the batches alone.
    display.Device()->ClearLog();
    batches.Render(view, &params, true);
    view->EndScene();
    display.Main().EndFrame();

    ASSERT_EQ(surface.GetDrawn().size(), 2u);
    const auto& draws = display.Device()->GetDraws();
    ASSERT_EQ(draws.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      // The order of the two batches is not assumed; the material tells which one is the glyph and
      // which the box.
      const bool glyph = surface.GetDrawn()[i].material == font.GetPageMaterial(0);
      // One character each, drawn as a quad of two triangles.
      EXPECT_EQ(draws[i].primitiveCount, 2u);
      if (glyph) {
        EXPECT_NE(draws[i].GetTexture(0), 0u) << "the page is bound";
        EXPECT_FLOAT_EQ((*draws[i].GetVertexConstant(10))[0], -1.0f / 1024.0f);
      } else {
        EXPECT_EQ(surface.GetDrawn()[i].material, CUIFont::GetPlaceholderMaterial());
        const auto color = *draws[i].GetVertexConstant(10);
        EXPECT_EQ(color[0], 1.0f);
        EXPECT_EQ(color[1], 0.0f);
        EXPECT_EQ(color[2], 1.0f);
      }
    }
  }
  // The font gave its page material back, and with it the page's reference.
  UISetDisplayServices(nullptr);
}

TEST_F(UIDspDisplayServices, MaterialsHoldTheirOwnTextureReference) {
  CUIDspDisplayServices services(display.Main(), nullptr);
  const UITextureHandle page = services.CreateDynamicTexture(8, 8, kDspPfA8R8G8B8);
  CDspMaterial* font = services.CreateFontMaterial(page);
  CDspMaterial* image = services.CreateImageMaterial(page);
  // The arguments have exact binary values, so they can be compared without a tolerance below.
  CDspMaterial* mono = services.CreateMonoColorMaterial(0.5f, 0.25f, 1.0f, 3);
  EXPECT_EQ(image->GetTypeId(), kDspMtlTextured);
  // Images blend as premultiplied alpha, sorted with the translucent materials.
  EXPECT_EQ(static_cast<CDspTexturedMaterial*>(image)->block.blend, 780u);
  EXPECT_EQ(static_cast<CDspTexturedMaterial*>(image)->block.displayMode, 1u);
  EXPECT_EQ(image->priorities[0], 5120u);
  const auto& block = static_cast<CDspMonoColorMaterial*>(mono)->block;
  EXPECT_EQ(block.mode, 3u);
  EXPECT_EQ(block.color[1], 0.25f);
  services.ReleaseTexture(page);  // the materials keep it alive
  SDspTextureInfo info;
  EXPECT_TRUE(CDspBaseTextures::Get()->GetTextureInfo(CUIDspDisplayServices::ToDsp(page), info));
  EXPECT_EQ(info.width, 8u);
  services.DestroyMaterial(font);
  services.DestroyMaterial(image);
  services.DestroyMaterial(mono);
  // Null is accepted and leaves the other materials' references alone.
  services.DestroyMaterial(nullptr);
  // With the last material gone the texture is freed, and the handle, now just a number, no longer
  // finds it.
  EXPECT_FALSE(CDspBaseTextures::Get()->GetTextureInfo(CUIDspDisplayServices::ToDsp(page), info));
  // No texture: the materials have none to hold.
  CDspMaterial* bare = services.CreateFontMaterial(0);
  EXPECT_EQ(static_cast<CDspFontMaterial*>(bare)->block.glyphs, nullptr);
  services.DestroyMaterial(bare);
}

TEST_F(UIDspDisplayServices, AVideoFrameOnTheWindowIsLetterBoxedOnBlackAndPresented) {
  CUIDspDisplayServices services(display.Main(), nullptr);
  // 800 x 400 on 1024 x 768: scaled to 1024 x 512, bars of 128 rows above and below.
  std::vector<uint8_t> frame(800 * 400 * 4);
  // Each pixel is stored as blue, green, red, alpha, so these bytes read back as 0xC04020.
  for (size_t i = 0; i < frame.size(); i += 4) {
    frame[i] = 0x20;
    frame[i + 1] = 0x40;
    frame[i + 2] = 0xC0;
    frame[i + 3] = 0xFF;
  }
  const uint64_t presents = display.Device()->CountCalls(EDspRecordOp::Present);
  ASSERT_TRUE(services.PresentVideoFrame(frame.data(), 800 * 4, 800, 400));
  EXPECT_EQ(display.Device()->CountCalls(EDspRecordOp::Present), presents + 1);
  SDspImage shot;
  display.Main().CaptureBackBuffer(shot);
  ASSERT_EQ(shot.width, 1024u);
  auto pixel = [&](uint32_t x, uint32_t y) {
    const uint8_t* p = shot.bytes.data() + y * shot.pitch + x * 4;
    return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
  };
  // Rows 127 and 128 pin the upper edge of the picture, 639 and 640 the lower one, as 128 + 512 =
  // 640. Columns 0 and 1023 show that it fills the whole width.
  for (auto [x, y, rgb] : {std::tuple{512u, 20u, 0u}, {512u, 127u, 0u}, {512u, 128u, 0xC04020u}, {0u, 384u, 0xC04020u},
                           {1023u, 639u, 0xC04020u}, {512u, 640u, 0u}, {512u, 760u, 0u}}) {
    SCOPED_TRACE(y);
    EXPECT_EQ(pixel(x, y), rgb) << x;
  }
  // The height decides here: 480 grows to 800, so 640 becomes 1066.67. The bars are 106.67 wide
  // each, and cutting the fractions gives 106 and 1173.
  const SDspRect9 sides = DspLetterBox(640, 480, 1280, 800);  // bars at the sides
  EXPECT_EQ(std::tuple(sides.left, sides.top, sides.right, sides.bottom), std::tuple(106, 0, 1173, 800));
  // A row of 800 pixels needs 3200 bytes, so a pitch of 10 is refused.
  EXPECT_FALSE(services.PresentVideoFrame(frame.data(), 10, 800, 400));  // rows shorter than the width
}
