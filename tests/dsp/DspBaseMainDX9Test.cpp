/*
 * Runs CDspBaseMainDX9 against a recording Direct3D 9 device that can be told which modes, shader
 * versions and formats it offers and when a reset fails. Most tests set up the recorder first,
 * create the device next, and then compare the driver's answers, its log text and the recorded
 * calls. They cover device creation, the frame loop with loss and reset, and teardown, including
 * the exact order in which the dependent objects are created, released, restored and shut down.
 * Because creation reads the recorder's abilities, changes to them have to come before
 * CreateDevice.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dsp/DspBaseMain.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspBufferDX9.h"
#include "platform/display/DspPixelFormat.h"
#include "platform/display/DspRecordDevice.h"
#include "content/DspPostEffectFiles.h"
#include "support/DspTestRecordDisplay.h"

namespace {

// Replaces the default modes with one size and format, keeping the rates in the given order.
// Callers can pass them unsorted to show that the choice does not depend on the order.
SDspRecordAdapter AdapterWithRates(std::initializer_list<uint32_t> rates) {
  SDspRecordAdapter a = DspDefaultRecordAdapter();
  a.modes.clear();
  for (uint32_t hz : rates) a.modes.push_back({1024, 768, hz, D3DFMT_X8R8G8B8});
  return a;
}

}  // namespace

TEST(DspBaseMainDX9, ModesPickTheHighestRefreshUnderTheLimit) {
  struct Case {
    uint32_t limit;
    uint32_t refresh;  // 0: no mode
  };
  // The limit is inclusive and 0 means no limit. Among 60, 85 and 75, a limit of 75 gives 75 and
  // no limit gives 85, while 50 lies below every rate and gives 0.
  for (const Case& c : {Case{75, 75}, Case{0, 85}, Case{50, 0}, Case{85, 85}}) {
    SCOPED_TRACE(c.limit);
    CTestRecordDisplay display;
    display.Recorder().SetAdapters({AdapterWithRates({60, 85, 75})});
    display.Main().SelectAdapter(0);  // the adapter's modes are read again
    EXPECT_EQ(display.Main().FindRefreshRate(kDspPfX8R8G8B8, 1024, 768, c.limit), c.refresh);
    EXPECT_EQ(display.Main().GetRefreshRate(kDspPfX8R8G8B8, 1024, 768, c.limit), c.refresh);
    // With no rate under the limit, full-screen creation is refused outright instead of falling
    // back to a faster mode.
    EXPECT_EQ(display.CreateDevice(1024, 768, true, c.limit), c.refresh != 0);
    if (c.refresh == 0) {
      EXPECT_EQ(display.Device(), nullptr);  // nothing changed
      EXPECT_FALSE(display.Main().IsDeviceValid());
    } else {
      EXPECT_EQ(display.Main().GetDisplayMode().refreshRate, c.refresh);
      EXPECT_EQ(display.Device()->GetPresentParameters().fullScreenRefreshRateInHz, c.refresh);
    }
  }
  CTestRecordDisplay display;
  EXPECT_EQ(display.Main().FindRefreshRate(kDspPfA8R8G8B8, 1024, 768, 0), 0u);  // not a display format
  EXPECT_TRUE(display.Main().GetDisplayModes(-1, kDspPfA8R8G8B8).empty());
  EXPECT_FALSE(display.Main().GetDisplayModes(0, kDspPfR5G6B5).empty());
  // An adapter index past the end gives an empty list, not an error.
  EXPECT_TRUE(display.Main().GetDisplayModes(3, kDspPfX8R8G8B8).empty());
}

TEST(DspBaseMainDX9, WindowedDevicesTakeTheClientSizeAtLeastOnePixel) {
  // The window's client area is 0 x 0 here. The size passed to CreateDevice does not count for a
  // windowed device, and each side is raised from 0 to 1 to keep the back buffer from being empty.
  CTestRecordDisplay display(0, 0, 0);
  ASSERT_TRUE(display.CreateDevice(1024, 768, false, 75));
  const SDspPresentParameters9& p = display.Device()->GetPresentParameters();
  EXPECT_EQ(p.backBufferWidth, 1u);
  EXPECT_EQ(p.backBufferHeight, 1u);
  EXPECT_TRUE(p.windowed);
  // The limit of 75 passed above has no effect in a window: Direct3D 9 requires a full-screen rate
  // of 0 for windowed devices.
  EXPECT_EQ(p.fullScreenRefreshRateInHz, 0u);
  EXPECT_EQ(p.backBufferFormat, D3DFMT_A8R8G8B8);  // X8R8G8B8 modes draw into A8R8G8B8
  EXPECT_EQ(display.Main().GetDisplayMode().refreshRate, 0u);
  // The bytes C3 97 are the multiplication sign in UTF-8. The space after them also ends the hex
  // escape, which would otherwise take in the digit that follows.
  EXPECT_EQ(display.CountLogLines("[INFO][Create Device]: Switch to display parameters: 1 \xC3\x97 1 @ 0 Hz, windowed.\n"),
            1u);
}

TEST(DspBaseMainDX9, ShaderVersionsAreLimitedAndTheSrgbTestDecidesTheColorSpace) {
  struct Case {
    const char* name;
    uint32_t vertex, pixel, limit;
    bool dxt5SrgbFails;
    bool created;
    uint16_t vertexAfter, pixelAfter;
    EDspColorSpace space;
    // The expected ends of the limit messages, in log order. A configured limit logs one line and
    // a failed sRGB test logs another, so a case can have none, one or two.
    std::vector<std::string> limitLines;
  };
  // The sRGB test comes after the limit and can lower the versions further: a device of 3.0 and
  // 2.0 with limit 0x300 ends at 0x104 for both and in gamma space. A limit that changes nothing
  // is still logged, as 0x300 is there.
  const Case cases[] = {
      {"3.0 limited to 2.0", 0x300, 0x300, 0x200, false, true, 0x200, 0x200, kDspColorSpaceLinear,
       {"0x200."}},
      {"2.0 without DXT5 sRGB", 0x200, 0x200, 0, true, true, 0x104, 0x104, kDspColorSpaceGamma, {"0x104."}},
      {"2.0 without DXT5 sRGB, limit set", 0x300, 0x200, 0x300, true, true, 0x104, 0x104, kDspColorSpaceGamma,
       {"0x300.", "0x104."}},
      {"1.4 runs in gamma space", 0x101, 0x104, 0, false, true, 0x101, 0x104, kDspColorSpaceGamma, {}},
      {"vertex 1.0", 0x100, 0x200, 0, false, false, 0, 0, kDspColorSpaceGamma, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTestRecordDisplay display(c.limit);
    display.Recorder().SetShaderVersions(c.vertex, c.pixel);
    // Only the query for reading DXT5 as sRGB fails. That alone is enough to take a 2.0 device
    // down to 1.4.
    if (c.dxt5SrgbFails) display.Recorder().FailCheckDeviceFormat(D3DUSAGE_QUERY_SRGBREAD, D3DFMT_DXT5);
    EXPECT_EQ(display.CreateDevice(1024, 768), c.created);
    const std::string log = display.LogText();
    // In a refused case the versions and the colour space in the table are fillers; the loop
    // leaves before they are compared.
    if (!c.created) {
      EXPECT_NE(log.find("[ERROR][Create Device]: Insufficient shader support.\n"), std::string::npos) << log;
      EXPECT_EQ(display.Device(), nullptr);
      EXPECT_FALSE(display.Main().IsDeviceValid());
      continue;
    }
    EXPECT_EQ(display.Main().GetVertexShaderVersion(), c.vertexAfter);
    EXPECT_EQ(display.Main().GetPixelShaderVersion(), c.pixelAfter);
    EXPECT_EQ(display.Main().GetColorSpace(), c.space);
    std::vector<std::string> lines;
    const std::string prefix = "Shader version has been limited to ";
    // Collects what follows the prefix up to the line's end, full stop included: a line ending in
    // "limited to 0x200." gives "0x200.". Starting again at at + 1 moves the search past the hit
    // just found.
    for (size_t at = log.find(prefix); at != std::string::npos; at = log.find(prefix, at + 1)) {
      lines.push_back(log.substr(at + prefix.size(), log.find('\n', at) - at - prefix.size()));
    }
    EXPECT_EQ(lines, c.limitLines);
    EXPECT_EQ(display.CountLogLines(c.space == kDspColorSpaceLinear ? "Engine color space is linear.\n"
                                                                     : "Engine color space is RGB.\n"),
              1u);
  }
}

// The options read what the device offers from the version after the limit:
// the limit 1.1 hides shadows, grass and water.
TEST(DspBaseMainDX9, FeatureLimitsFollowThePixelShaderVersionAfterTheLimit) {
  struct Case {
    uint32_t pixel, limit;
    uint32_t features, version, water;
  };
  // 0x3BF and 0x193 differ by 0x22C, four feature bits that are missing at both 1.1 and 1.4. The
  // second case has a 3.0 device limited to 1.1 and must answer like a weak device, which shows
  // that the limited version counts and not the hardware's.
  for (const Case& c : {Case{0x300, 0, 0x3BF, 0x300, 2}, Case{0x300, 0x101, 0x193, 0x101, 0},
                        Case{0x200, 0x200, 0x3BF, 0x200, 2}, Case{0x104, 0, 0x193, 0x104, 0}}) {
    SCOPED_TRACE(c.limit);
    CTestRecordDisplay display(c.limit);
    // The vertex version stays at 3.0 throughout, so differences between the cases come from the
    // pixel version and the limit.
    display.Recorder().SetShaderVersions(0x300, c.pixel);
    EXPECT_EQ(display.Main().GetFeatureLimits().features, 0u);  // nothing before the device
    ASSERT_TRUE(display.CreateDevice(1024, 768));
    const SDspFeatureLimits& limits = display.Main().GetFeatureLimits();
    EXPECT_EQ(limits.features, c.features);
    EXPECT_EQ(limits.shaderVersion, c.version);
    EXPECT_EQ(limits.waterQuality, c.water);
  }
}

TEST(DspBaseMainDX9, CreationLogsTheAdapterAndSettingsFollowTheShaderModel) {
  CTestRecordDisplay display;
  SDspRecordAdapter a = DspDefaultRecordAdapter();
  a.identifier.vendorId = 0x1002;
  a.identifier.deviceId = 0x4150;
  a.identifier.description = "Radeon 9600";
  // Four 16-bit fields, highest first: 6, 14, 10 and 6000, which print as 6.14.10.6000.
  a.identifier.driverVersion = (uint64_t{6} << 48) | (uint64_t{14} << 32) | (uint64_t{10} << 16) | 6000;
  display.Recorder().SetAdapters({a});
  // The adapter record was replaced after the display had started, so the display is started again
  // before the device is created and its identification is logged.
  display.RestartDisplay();
  ASSERT_TRUE(display.CreateDevice(1024, 768));
  for (const char* line : {"Vendor ID = 0x1002\n", "Device ID = 0x4150\n", "Device description = Radeon 9600\n",
                           "Driver version = 6.14.10.6000\n", "Vertex shader = 0x200; Pixel shader = 0x200.\n",
                           "Testing sRGB support for display format 0x35545844, pass.\n"}) {
    EXPECT_EQ(display.CountLogLines(std::string("[INFO][Create Device]: ") + line), 1u) << line;
  }
  EXPECT_EQ(display.Main().GetAdapterInfo(0).driverVersion.ToString(), "6.14.10.6000");
  EXPECT_EQ(display.Main().GetAdapterInfo(7).description, "");  // past the count: an empty record
  std::string text;
  // Only adapter 0 exists, so index 1 already lies past the end. The text form then gives a
  // readable placeholder, unlike the empty description of the record.
  EXPECT_EQ(display.Main().GetAdapterDescription(text, 1), "<Invalid adapter>");
  // Pixel shader 2.0: the ceilings, and every feature the device start asks for.
  EXPECT_EQ(display.Main().GetSupportedSettings().features, 0x03BFu);
  // 0x3F lies wholly within the supported 0x3BF. The remaining bits, 0x380, are available but not
  // switched on by the start.
  EXPECT_EQ(display.Main().GetEnabledSettings().features, 0x3Fu);
  EXPECT_EQ(display.Main().GetEnabledSettings().qualityLevel, 8u);
  EXPECT_EQ(display.Main().GetShaderModel(), 2u);
  EXPECT_EQ(display.Main().GetTotalStageCount(), 16u);
  EXPECT_EQ(display.Main().GetFirstRunStageCount(), 8u);
}

TEST(DspBaseMainDX9, DepthSurfaceCoversTheBackBufferAndTakesTheFirstFittingFormat) {
  struct Case {
    uint32_t width, height;
    uint32_t surfaceWidth, surfaceHeight;
    std::vector<EDspD3DFormat> failing;
    EDspD3DFormat format;
  };
  // In these rows a side shorter than 1024 is raised to it and a longer one is kept: 800 x 600
  // gives 1024 x 1024, while 1280 x 1024 stays as it is. Refusing one depth format after another
  // moves the choice from D32 to D24X8 and at last to D16.
  const Case cases[] = {
      {800, 600, 1024, 1024, {}, D3DFMT_D32},
      {1280, 1024, 1280, 1024, {D3DFMT_D32}, D3DFMT_D24X8},
      {1280, 1024, 1280, 1024, {D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D24X4S4}, D3DFMT_D16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    CTestRecordDisplay display;
    // The refusals must be in place before the device is created, because the depth surface is
    // made along with it.
    for (EDspD3DFormat f : c.failing) display.Recorder().FailCheckDeviceFormat(D3DUSAGE_DEPTHSTENCIL, f);
    display.Main().SelectAdapter(0);
    ASSERT_TRUE(display.CreateDevice(c.width, c.height, true));
    ASSERT_NE(display.Main().GetDepthSurface(), nullptr);
    SDspSurfaceDesc9 desc;
    display.Main().GetDepthSurface()->GetDesc(&desc);
    EXPECT_EQ(desc.width, c.surfaceWidth);
    EXPECT_EQ(desc.height, c.surfaceHeight);
    EXPECT_EQ(desc.format, c.format);
  }
}

TEST(DspBaseMainDX9, GammaRampFollowsTheArcTangentCurve) {
  CTestRecordDisplay display;
  // A gamma set before there is a device must be kept and not be lost or fail.
  display.Main().SetGamma(1.8f);  // no device: only stored
  EXPECT_EQ(display.Main().GetGamma(), 1.8f);
  ASSERT_TRUE(display.CreateDevice(1024, 768));
  display.Main().SetGamma(1.0f);
  // Taken by reference, so the check after the second SetGamma sees the new ramp through the same
  // name.
  const SDspGammaRamp9& ramp = display.Device()->GetGamma();
  // At gamma 1 the curve is a straight line sampled in the middle of each step: 0.5 / 256 * 65535
  // + 0.5 is 128.498 and is cut to 128. Entry 255 gives 65407 in the same way, so the ramp does
  // not reach 0 or 65535.
  EXPECT_EQ(ramp.red[0], 128);
  EXPECT_EQ(ramp.green[255], 65407);
  EXPECT_EQ(ramp.blue[128], static_cast<uint16_t>(128.5 / 256.0 * 65535.0 + 0.5));
  display.Main().SetGamma(2.0f);
  EXPECT_GT(ramp.red[64], static_cast<uint16_t>(64.5 / 256.0 * 65535.0 + 0.5));  // brighter
}

TEST(DspBaseMainDX9, FramesCountPresentsAndALostDeviceIsResetOnceItCanBe) {
  CTestRecordDisplay display;
  std::vector<std::string> order;
  // The spies have to be installed before the device is created, or the Create calls would be
  // missing from the list.
  InstallDeviceObjectSpies(display.Main(), order);
  ASSERT_TRUE(display.CreateDevice(1024, 768));
  EXPECT_EQ(order, (std::vector<std::string>{"RenderState.Create", "ShaderTable.Create", "TextureManager.Create",
                                             "BufferManager.Create", "DepthSurface.Create",
                                             "AccumulationTargets.Create", "DynamicMesh.Create",
                                             "PostEffects.Create"}));
  EXPECT_TRUE(display.Frame());
  EXPECT_TRUE(display.Frame());

  // Lost while presenting: the frame still counts.
  bool reset = true;
  ASSERT_TRUE(display.Main().BeginFrame(reset));
  EXPECT_FALSE(reset);
  display.Recorder().LoseDevice();
  EXPECT_FALSE(display.Main().EndFrame());
  EXPECT_EQ(display.Main().GetFrameCounter(), 3u);
  // While the device is lost and cannot be reset yet, frames are refused without being counted or
  // presented, and no reset is claimed.
  EXPECT_FALSE(display.Frame(&reset));
  EXPECT_FALSE(display.Frame(&reset));
  EXPECT_FALSE(reset);

  // The comparisons take in the whole list, so earlier entries must go first.
  order.clear();
  display.Recorder().MakeResettable();
  EXPECT_TRUE(display.Frame(&reset));
  EXPECT_TRUE(reset);
  // The Release steps have to come before the reset, since Direct3D 9 refuses to reset a device
  // while resources in its default pool are alive. The Restore steps follow once the reset has
  // succeeded, and they begin with the depth surface.
  EXPECT_EQ(order, (std::vector<std::string>{"BufferManager.Release", "TextureManager.Release",
                                             "AccumulationTargets.Release", "DepthSurface.Release",
                                             "PostEffects.Release", "DepthSurface.Restore",
                                             "AccumulationTargets.Restore", "TextureManager.Restore",
                                             "ShaderTable.Restore", "Views.Restore", "BufferManager.Restore",
                                             "Handlers.Restore", "PostEffects.Restore"}));
  EXPECT_TRUE(display.Frame(&reset));
  EXPECT_FALSE(reset);  // once
  // Two whole frames, the one lost while presenting and two after the reset make five. The two
  // refused frames add nothing, and the number of Present calls agrees.
  EXPECT_EQ(display.Main().GetFrameCounter(), 5u);
  EXPECT_EQ(display.Device()->CountCalls(EDspRecordOp::Present), 5u);
  EXPECT_NE(display.Main().GetDepthSurface(), nullptr);  // made again after the reset
  EXPECT_NE(display.Main().GetPostEffect(EDspPostEffect::EdgeDetectCombine), nullptr);  // read again
  // Losing the device is an expected state, so it must not open a message box.
  EXPECT_TRUE(display.Boxes().empty());

  order.clear();
  DestroyDisplayDriver();
  // The render state is created first and shut down last, with the post effects the other way
  // round. The middle is not a plain reversal of creation, so a new object needs its place chosen
  // in both lists.
  EXPECT_EQ(order, (std::vector<std::string>{"PostEffects.Shutdown", "AccumulationTargets.Shutdown",
                                             "DepthSurface.Shutdown", "DynamicMesh.Shutdown", "Handlers.Shutdown",
                                             "Views.Shutdown", "TextureManager.Shutdown", "ShaderTable.Shutdown",
                                             "BufferManager.Shutdown", "RenderState.Shutdown"}));
}

TEST(DspBaseMainDX9, AFailedResetKeepsTheDeviceInvalidReportsOnceAndIsTriedAgain) {
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(1024, 768));
  display.Recorder().LoseDevice();
  display.Recorder().MakeResettable();
  // Only one reset is made to fail, so the attempt after it succeeds unless another failure is
  // asked for.
  display.Recorder().FailNextReset(D3DERR_DRIVERINTERNALERROR);
  bool reset = true;
  EXPECT_FALSE(display.Frame(&reset));
  EXPECT_FALSE(reset);
  EXPECT_FALSE(display.Main().IsDeviceValid());
  ASSERT_EQ(display.Boxes().size(), 1u);
  EXPECT_EQ(display.Boxes()[0],
            "Fatal DX9 Error: (D3DERR_DRIVERINTERNALERROR) 'CDspBaseMainDX9::GetValidDevice:Reset()'\n");
  // Nothing was restored onto the device that did not reset.
  EXPECT_EQ(display.Main().GetDepthSurface(), nullptr);

  display.Recorder().FailNextReset(D3DERR_DRIVERINTERNALERROR);
  EXPECT_FALSE(display.Frame(&reset));
  EXPECT_EQ(display.Boxes().size(), 1u);  // once per loss
  // The same call resets the device and draws the frame, so no extra frame is needed to recover.
  EXPECT_TRUE(display.Frame(&reset));
  EXPECT_TRUE(reset);
  EXPECT_NE(display.Main().GetDepthSurface(), nullptr);

  // A resize whose reset fails is retried by the next frame as well.
  display.Recorder().FailNextReset(D3DERR_OUTOFVIDEOMEMORY);
  display.Main().ResizeBackBuffer();
  // The successful reset in between ended the earlier loss, so this failure is reported again and
  // the count goes from 1 to 2.
  EXPECT_EQ(display.Boxes().size(), 2u);
  EXPECT_TRUE(display.Frame(&reset));
  EXPECT_TRUE(reset);
}

TEST(DspBaseMainDX9, ClearColorPacksTheColourAndTheCaptureShowsIt) {
  CTestRecordDisplay display(0, 64, 32);
  SDspRecordAdapter a = DspDefaultRecordAdapter();
  // Adds the small size to the adapter's modes. It keeps the capture at 2048 pixels, few enough to
  // compare one by one.
  a.modes.push_back({64, 32, 60, D3DFMT_X8R8G8B8});
  display.Recorder().SetAdapters({a});
  display.Main().SelectAdapter(0);
  ASSERT_TRUE(display.CreateDevice(64, 32));
  bool reset = false;
  ASSERT_TRUE(display.Main().BeginFrame(reset));
  const float rgb[3] = {0.25f, 0.5f, 0.75f};
  display.Main().ClearColor(rgb, 1.0f);
  display.Main().ClearDepth();
  EXPECT_TRUE(display.Main().EndFrame());
  const std::vector<SDspRecordCall>& calls = display.Device()->GetCalls();
  const auto clear = std::find_if(calls.begin(), calls.end(), [](const SDspRecordCall& c) {
    // The depth clear is recorded as a Clear as well, so the flags must be exactly the colour
    // target to find the right call.
    return c.op == EDspRecordOp::Clear && c.args[0] == D3DCLEAR_TARGET;
  });
  ASSERT_NE(clear, calls.end());
  // Each channel is scaled by 255 and cut, not rounded: 63.75 gives 3F, 127.5 gives 7F and 191.25
  // gives BF. Rounding would give 40 for red. Alpha 1 gives the leading FF.
  EXPECT_EQ(clear->args[1], 0xFF3F7FBFu);

  SDspImage image;
  display.Main().CaptureBackBuffer(image);
  EXPECT_EQ(image.width, 64u);
  EXPECT_EQ(image.height, 32u);
  EXPECT_EQ(image.format, static_cast<uint32_t>(kDspPfA8R8G8B8));
  // Four bytes per pixel and no padding at the row ends, so the loop can walk the image as one
  // run.
  ASSERT_EQ(image.bytes.size(), 64u * 32u * 4u);
  for (size_t i = 0; i < image.bytes.size(); i += 4) {
    // The bytes lie in the order blue, green, red, alpha. Alpha is widened to unsigned before its
    // shift, because 255 shifted by 24 does not fit a signed int.
    const uint32_t pixel = image.bytes[i] | (image.bytes[i + 1] << 8) | (image.bytes[i + 2] << 16) |
                           (static_cast<uint32_t>(image.bytes[i + 3]) << 24);
    // ASSERT stops at the first wrong pixel; EXPECT could print up to 2048 failures.
    ASSERT_EQ(pixel, 0xFF3F7FBFu) << i;
  }
}

TEST(DspBaseMainDX9, FactoryMakesOneDisplayMainAndFallsBackToTheRecorder) {
  CTestRecordDisplay display;
  CDspBaseMain* main = GetDisplayDriver();
  ASSERT_NE(main, nullptr);
  // The existing driver stays as it is: the limit of 3 passed here is dropped, and
  // GetShaderVersionLimit still answers 0 below.
  EXPECT_TRUE(CreateDisplayDriver(0, display.Window(), 3));  // one exists: refused, still true
  EXPECT_EQ(GetDisplayDriver(), main);
  EXPECT_EQ(main->GetShaderVersionLimit(), 0u);
  DestroyDisplayDriver();
  EXPECT_EQ(GetDisplayDriver(), nullptr);
  // Run with no driver present, so the false comes from the kind and not from an existing
  // instance.
  EXPECT_FALSE(CreateDisplayDriver(1, display.Window(), 0));  // only kind 0 exists

  // A default device choice asks for OpenGL. When that cannot start, creation still succeeds with
  // the recording device, and the log line is what tells of the change.
  ASSERT_TRUE(CreateDisplayDriver(0, display.Window(), 0, SDspDeviceChoice{}));
  EXPECT_EQ(display.CountLogLines(
                "[INFO][Create Device]: OpenGL could not start (this program has no OpenGL device); drawing with "
                "the recording device.\n"),
            1u);
  // Its own recorder offers the window's client size.
  TestStagePostEffects(".");
  EXPECT_TRUE(GetDisplayDriver()->CreateDevice(kDspPfX8R8G8B8, 800, 600, 0, 0));
  // No frame or view has been opened, and the procedure answers 0.
  EXPECT_EQ(GetDisplayDriver()->RunPostProcedure("glowProcedure"), 0);
}

TEST(DspBaseMainDX9, ADeviceMadeAgainReplacesItsTablesAndAFailedOneLeavesNoDanglingDevice) {
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(1024, 768));
  CDspRecordDevice* first = display.Device();
  const uint32_t wanted[1] = {0x20801}, formats[1] = {0x20801};
  int32_t declaration = -1;
  // This first request fills the declaration cache of the old device.
  ASSERT_TRUE(display.Main().GetVertexDeclaration(wanted, formats, 1, declaration));
  ASSERT_TRUE(display.CreateDevice(800, 600));
  EXPECT_NE(display.Device(), first);
  // The cache was emptied with the shader table: the declaration is made anew.
  ASSERT_TRUE(display.Main().GetVertexDeclaration(wanted, formats, 1, declaration));
  // The count belongs to the new device. A handle kept from the old one would have answered the
  // request without any call here and left the count at 0.
  EXPECT_EQ(display.Device()->CountCalls(EDspRecordOp::CreateVertexDeclaration), 1u);

  // A device that cannot run: the old one is gone, the tables still work.
  display.Recorder().SetShaderVersions(0x100, 0x100);
  EXPECT_FALSE(display.CreateDevice(1024, 768));
  EXPECT_FALSE(display.Main().IsDeviceValid());
  int32_t handle = -1;
  // Buffers can still be requested without a device. The call must return normally and not reach
  // for the device that was removed.
  EXPECT_TRUE(CDspBufferDX9::Get()->CreateVertexBuffer(64, 0, 0, 16, handle));
  bool reset = true;
  // Without a valid device, no frame may begin.
  EXPECT_FALSE(display.Main().BeginFrame(reset));
}
