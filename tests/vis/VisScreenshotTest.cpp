// Tiled screenshots of the visual main on the recording display: the size
// rounded to whole tiles, the tiles placed from the bottom row up, one file
// per tile above 4096, and the frame's switches back after the shot.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/GeoMatrix.h"
#include "base/GeoTransform.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/image/DspImageCodec.h"
#include "platform/display/DspDevice9Types.h"
#include "platform/display/DspRecordDevice.h"
#include "support/DspTestImage.h"
#include "support/DspTestRecordDisplay.h"
#include "support/VisTestHeights.h"
#include "support/VisTestWorld.h"
#include "vis/camera/VisIsoCameraController.h"
#include "vis/main/VisMain.h"
#include "vis/main/VisScreenshot.h"
#include "vis/render/VisRenderPasses.h"
#include "vis/render/VisRenderState.h"

namespace {

// Drives the visual main's screenshot calls on the recording device and checks the files they
// write. The overlay installed in SetUp paints each tile with its own number, so the red value
// read back from a file tells which tile landed at that pixel.
class VisScreenshotTest : public testing::Test {
 protected:
  void SetUp() override {
    // A failure here returns from SetUp at once and leaves vis and view null, which is why
    // TearDown tests both.
    ASSERT_TRUE(display.CreateDevice(640, 480));
    vis = &world.CreateVisMain();
    view = display.Main().CreateView("main", nullptr, 0);
    camera = std::make_unique<CVisIsoCameraController>(view, "test_iso", CGeoVector3{16, 0, 16}, VisTestHeightField());
    view->SetPerspectiveCamera(CGeoTransform(CGeoMatrix33(), {16.0f, 30.0f, 0.0f}), 1.5f, -1.0f);
    // Every tile is painted a colour of its own after the scene: tile k
    // gets red k + 1.
    vis->GetRenderState()->SetDebugOverlay([this](CDspView& tile) {
      // Counted before the scene opens, so tiles is the number of overlay calls even if BeginScene
      // refuses. Counting first also starts the numbers at 1.
      ++tiles;
      if (!tile.BeginScene(kDspPassColor)) return;
      // The colour is ARGB with red in bits 16 to 23: the third tile clears to 0xFF030000. Numbers
      // up to 255 fit in the red byte.
      display.Device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u | (tiles << 16), 1.0f, 0);
      tile.EndScene();
    });
  }
  void TearDown() override {
    // The overlay captures the fixture, and the last test installs one that refers to its own
    // locals. It has to go before either can be called after its captures are gone.
    if (vis && vis->GetRenderState()) vis->GetRenderState()->SetDebugOverlay({});
    // The controller was built on the view, so it goes before the view is released.
    camera.reset();
    if (view) view->Release();
  }
  // Uses EXPECT because a fatal assertion cannot be used in a function that returns a value. After
  // a failed read the caller still gets an image and carries on.
  static SDspRgbaImage Read(const std::string& path) {
    SDspRgbaImage image;
    std::string error;
    EXPECT_TRUE(TestReadImageFile(path, image, &error)) << path << ": " << error;
    return image;
  }
  // Pixels are four bytes each, red first, with rows stored from the top. In a picture 2048 wide,
  // (10, 2000) is byte (2000 * 2048 + 10) * 4 = 16384040. The point must lie inside a non-empty
  // image.
  static uint8_t RedAt(const SDspRgbaImage& image, uint32_t x, uint32_t y) {
    return image.rgba[(size_t(y) * image.width + x) * 4];
  }

  CTestRecordDisplay display;
  CTestVisWorld world;
  CVisMain* vis = nullptr;
  CDspView* view = nullptr;
  std::unique_ptr<CVisIsoCameraController> camera;
  uint32_t tiles = 0;
};

}  // namespace

TEST(VisScreenshotTilesTest, SizesRoundToWholeTilesAndLargeShotsGoToOneFileEach) {
  struct SCase {
    uint32_t width, height;
    uint32_t columns, rows, tileWidth, tileHeight;
    bool separate;
  };
  // Sizes round down to whole 1024 tiles, and a side below 1024 is kept as it is: 1500 gives one
  // column, 900 stays 900. A width of 5000 becomes 4 columns, 4096 pixels, and so still goes to
  // one file.
  const SCase cases[] = {
      {1500, 900, 1, 1, 1024, 900, false},  {2048, 2048, 2, 2, 1024, 1024, false},
      {8192, 1024, 8, 1, 1024, 1024, true}, {4096, 4096, 4, 4, 1024, 1024, false},
      {640, 480, 1, 1, 640, 480, false},    {5000, 300, 4, 1, 1024, 300, false},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    const SVisScreenshotTiles t = SVisScreenshotTiles::For(c.width, c.height);
    EXPECT_EQ(t.columns, c.columns);
    EXPECT_EQ(t.rows, c.rows);
    EXPECT_EQ(t.tileWidth, c.tileWidth);
    EXPECT_EQ(t.tileHeight, c.tileHeight);
    EXPECT_EQ(t.separateFiles, c.separate);
  }
  // The tile number is padded to two digits and placed before the extension.
  EXPECT_EQ(SVisScreenshotTiles::TileFileName("shot.png", 7), "shot_07.png");
}

TEST_F(VisScreenshotTest, OneTileOfARoundedDownWidthIsOneFile) {
  vis->TakeScreenshotSized(camera.get(), "small.png", 1500, 900);
  EXPECT_EQ(tiles, 1u);
  const SDspRgbaImage image = Read("small.png");
  EXPECT_EQ(image.width, 1024u);
  EXPECT_EQ(image.height, 900u);
  EXPECT_EQ(RedAt(image, 512, 450), 1u);
}

TEST_F(VisScreenshotTest, FourTilesFillThePictureFromTheBottomRowUp) {
  vis->TakeScreenshotBySizeCode(camera.get(), "big.png", 1, 1, 1);
  ASSERT_EQ(tiles, 4u);
  const SDspRgbaImage image = Read("big.png");
  ASSERT_EQ(image.width, 2048u);
  ASSERT_EQ(image.height, 2048u);
  // Row 0 (tiles 1 and 2) in the lower half, column 0 on the left.
  EXPECT_EQ(RedAt(image, 10, 2000), 1u);
  // Tiles run left to right within a row, and the second row, tiles 3 and 4, lies above the first.
  EXPECT_EQ(RedAt(image, 2000, 2000), 2u);
  EXPECT_EQ(RedAt(image, 10, 10), 3u);
  EXPECT_EQ(RedAt(image, 2000, 10), 4u);
}

TEST_F(VisScreenshotTest, AWideShotWritesEveryTileAsAFileOfItsOwn) {
  vis->TakeScreenshotSized(camera.get(), "shot.png", 8192, 1024);
  EXPECT_EQ(tiles, 8u);
  EXPECT_FALSE(std::filesystem::exists("shot.png"));
  for (uint32_t k = 0; k < 8; ++k) {
    const std::string name = SVisScreenshotTiles::TileFileName("shot.png", k);
    const SDspRgbaImage image = Read(name);
    EXPECT_EQ(image.width, 1024u) << name;
    EXPECT_EQ(image.height, 1024u) << name;
    // A failed read has already been reported, and indexing an empty image would read out of
    // bounds.
    if (!image.rgba.empty()) {
      // File numbers start at 0 and painted numbers at 1, so shot_00.png holds red 1.
      EXPECT_EQ(RedAt(image, 100, 100), k + 1) << name;
    }
  }
}

TEST_F(VisScreenshotTest, NothingWithoutCameraNameOrSizeAndTheFramesSwitchesComeBack) {
  vis->TakeScreenshotSized(nullptr, "none.png", 1024, 1024);
  vis->TakeScreenshotSized(camera.get(), "", 1024, 1024);
  vis->TakeScreenshotSized(camera.get(), "none.png", 0, 1024);
  EXPECT_EQ(tiles, 0u);
  EXPECT_FALSE(std::filesystem::exists("none.png"));

  CVisRenderPasses& passes = vis->GetRenderState()->GetPasses();
  // Recognisable values, so that the checks after the shot can tell a restore from a reset.
  passes.SetSwitches(0x1234u, 0x5u);
  const float distance = vis->GetMaxDistance();
  SVisScreenshotRequest request;
  request.camera = camera.get();
  request.fileName = "flags.png";
  request.width = request.height = 1024;
  // Added to the request's default flags rather than replacing them.
  request.flags |= SVisScreenshotRequest::kApplyRenderSwitches | SVisScreenshotRequest::kUseLight |
                   SVisScreenshotRequest::kApplyMaxDistance;
  request.maxDistance = 12.0f;
  // Replaces the painter of SetUp and draws nothing. It runs inside TakeScreenshot, while the
  // locals it refers to are alive.
  vis->GetRenderState()->SetDebugOverlay([&](CDspView&) {
    ++tiles;
    // During the shot: the request's switches, light and distance, one
    // frozen reflection plane.
    EXPECT_EQ(passes.GetSwitches()[0], ~0u);
    EXPECT_EQ(passes.GetShotOverrides().lightOverride, 1u);
    EXPECT_EQ(passes.GetShotOverrides().freezePlane, 1u);
    EXPECT_EQ(vis->GetMaxDistance(), 12.0f);
    EXPECT_FLOAT_EQ(passes.GetLight()[9], 0.05f);
  });
  vis->TakeScreenshot(request);
  // Also proves that the expectations inside the overlay ran, since they would be skipped silently
  // if it were never called.
  EXPECT_EQ(tiles, 1u);
  EXPECT_EQ(passes.GetSwitches()[0], 0x1234u);
  EXPECT_EQ(passes.GetSwitches()[1], 0x5u);
  EXPECT_EQ(passes.GetShotOverrides().lightOverride, 0u);
  EXPECT_EQ(passes.GetShotOverrides().freezePlane, 0u);
  EXPECT_EQ(passes.GetShotOverrides().sceneOnly, 0u);
  EXPECT_EQ(vis->GetMaxDistance(), distance);
}
