#include <gtest/gtest.h>

#include "dsp/DspTexture.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "platform/display/DspPixelFormat.h"
#include "platform/display/DspRecordDevice.h"
#include "support/DspTestImages.h"
#include "support/DspTestRecordDisplay.h"
#include "support/TempFolder.h"
#include "ui/UIDspDisplayServices.h"

namespace {

struct UIDspDisplayServices : ::testing::Test {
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
  services.CopyTexture(icon, atlas, 3, 1);  // bottom row of the image on the atlas's second row from the bottom
  CDspBaseTextures* t = CDspBaseTextures::Get();
  SDspLockedRect locked;
  ASSERT_TRUE(t->LockTexture(CUIDspDisplayServices::ToDsp(atlas), locked, kDspLockRead));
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
  const uint64_t before = display.Device()->CountCalls(EDspRecordOp::SetCursorProperties);
  services.SetCursorImage(cursor, 3, 4);
  EXPECT_EQ(display.Device()->CountCalls(EDspRecordOp::SetCursorProperties), before + 1);
  services.ShowCursor(false);
  EXPECT_FALSE(display.Device()->IsCursorShown());
  services.RestoreCursor();
  EXPECT_FALSE(display.Device()->IsCursorShown());
  services.ReleaseTexture(cursor);

  const UITextureHandle back = services.GetBackBuffer();
  ASSERT_NE(back, 0u);
  EXPECT_EQ(services.GetTextureInfo(back).width, 1024u);
  services.ReleaseTexture(back);
  EXPECT_EQ(services.CreateFontMaterial(1), nullptr);  // no material provider
}
