// The frame's pass sequence over switch words and display flags, on a
// recording of the render operations: begin codes, targets, list ranges and
// masks, culling of the collections, the linear depth and the frame flags.

#include "vis/render/VisRenderPasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/GeoVector3.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "support/DspTestRecordDisplay.h"
#include "vis/render/VisRenderOps.h"
#include "vis/scene/VisScene.h"

namespace {

// Labels the lists for the log lines the tests compare. Whatever is not one of the three named
// values falls to the default and reads as "depth".
const char* ListName(EVisList l) {
  switch (l) {
    case EVisList::kMain: return "main";
    case EVisList::kAux: return "aux";
    case EVisList::kReflection: return "reflection";
    default: return "depth";
  }
}

// Upper case digits without leading zeros, so a mask reads the same here as in the expected lines:
// 4 gives 0x4. The longest result, 0xFFFFFFFF, takes 11 of the 16 bytes with its terminator.
std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof(buf), "0x%X", v);
  return buf;
}

// Writes one line per call; views by the name the test gave them.
class CRecordingOps : public IVisRenderOps {
 public:
  // Compares pointers only and takes the first match. A null view reads "null" and a view the
  // fixture did not register reads "view", so a draw into an unexpected target shows up in the
  // log.
  std::string Name(const CDspView* v) const {
    if (!v) return "null";
    for (const auto& [view, name] : names)
      if (view == v) return name;
    return "view";
  }
  // The line is written before the answer is known, so a begin refused for a null view is still in
  // the log as "begin N null".
  bool BeginScene(CDspView* v, uint32_t pass) override {
    log.push_back("begin " + std::to_string(pass) + " " + Name(v));
    return v != nullptr || beginNull;
  }
  void EndScene(CDspView*) override { log.push_back("end"); }
  // Only the red channel picks the colour word: exactly 1 is "white", everything else "black". The
  // alpha is cut to an integer.
  void Clear(const float rgb[3], float alpha, bool) override {
    log.push_back(std::string("clear ") + (rgb[0] == 1.0f ? "white" : "black") + " " + std::to_string(int(alpha)));
  }
  void ClearDepth() override { log.push_back("clear depth"); }
  // One cull record is kept for each "collect" line, so the index into culls is the position of
  // that line among the collect lines.
  void Collect(EVisList l, CDrwRenderList&, uint32_t pass, const SVisCullParams& c) override {
    log.push_back(std::string("collect ") + ListName(l) + " " + std::to_string(pass));
    culls.push_back(c);
  }
  void RenderRange(EVisList l, CDrwRenderList&, uint32_t mask, uint32_t first, uint32_t end) override {
    log.push_back(std::string("range ") + ListName(l) + " " + Hex(mask) + " " + std::to_string(first) + " " +
                  std::to_string(end));
  }
  void RenderRangeNear(EVisList l, CDrwRenderList&, uint32_t mask, uint32_t first, uint32_t end,
                       float d) override {
    log.push_back(std::string("near ") + ListName(l) + " " + Hex(mask) + " " + std::to_string(first) + " " +
                  std::to_string(end) + " " + std::to_string(int(d)));
  }
  // The numbers are, in order, the drawn mask with its key range, the distance cut to an integer,
  // then the occluders' mask with their key range.
  void RenderRangeBehind(EVisList l, CDrwRenderList&, uint32_t mask, uint32_t first, uint32_t end, float d,
                         uint32_t occluders, uint32_t occluderFirst, uint32_t occluderEnd) override {
    log.push_back(std::string("behind ") + ListName(l) + " " + Hex(mask) + " " + std::to_string(first) + " " +
                  std::to_string(end) + " " + std::to_string(int(d)) + " " + Hex(occluders) + " " +
                  std::to_string(occluderFirst) + " " + std::to_string(occluderEnd));
  }
  // Answers with the switch a test has set and ignores the range it is asked about, so a test
  // decides directly whether refraction items exist.
  bool HasKeys(CDrwRenderList&, uint32_t, uint32_t) override { return refractionKeys; }
  // Keeps only the last record handed over. The parameter hides the member of the same name, hence
  // this->light for the target of the copy.
  void SetLight(const float light[12]) override { std::copy(light, light + 12, this->light); }
  void SetDepthSetup(const CDspView&, float s, float b) override {
    scale = s;
    bias = b;
  }
  void SetTerrainFarDistance(float d) override { far = d; }
  // The near distance goes back to the passes and from there into the linear depth; the value of 2
  // is what the 648 and 998 in the depth test come from.
  float PrepareTerrain(const CDspView&, const float*, float) override { return nearDistance; }
  void HandShadowMap(CDrwRenderList&) override { log.push_back("hand shadow map"); }
  void RenderTerrainShadowMap(CDrwRenderList&) override { log.push_back("shadow map"); }
  // Leaves no line on purpose of the exact comparisons: a call that is not recorded cannot be
  // checked, and cannot disturb an expected sequence either.
  void CollectTerrainSectors(const CGeoCamera&) override {}
  void CollectReflectedSectors(const CGeoCamera&) override { log.push_back("reflected sectors"); }
  void DrawTerrain(CDspView* v) override { log.push_back("terrain " + Name(v)); }
  void DrawTerrainDepth(CDspView*) override { log.push_back("terrain depth"); }
  // Reads the view's state at the moment of the call, so the log tells which of the two ways the
  // sky was drawn even though the state is back to normal after the frame.
  void DrawSky(CDspView* v) override { log.push_back(v && v->IsBehindScene() ? "sky behind" : "sky"); }
  void DrawSkyGradient(CDspView* v) override { log.push_back(v && v->IsBehindScene() ? "gradient behind" : "gradient"); }
  void DrawClouds(CDspView* v) override { log.push_back(v && v->IsBehindScene() ? "clouds behind" : "clouds"); }
  // The attempt is logged whatever the answer, so a refused copy counts in "copy sky face" just as
  // a successful one does.
  bool CopySkyFace(uint32_t face) override {
    log.push_back("copy sky face " + std::to_string(face));
    return skyFaceCopies;
  }
  void DrawDebugList(CDspView*) override { log.push_back("debug list"); }
  bool HasDebugDraws() const override { return debugDraws; }
  void DrawOcean(CDspView*, bool) override { log.push_back("ocean"); }
  void DrawImpostors(CDspView*) override { log.push_back("impostors"); }
  void CopyColorForRefraction() override { log.push_back("refraction copy"); }
  void DrawInterfaceBatch(CDspView*) override { log.push_back("interface"); }
  void DrawFrustum(CDspView*, const CGeoCamera&) override { log.push_back("frustum"); }
  void DrawDebugOverlay(CDspView*) override { log.push_back("overlay"); }
  void WindDirection(const CGeoVector3&) override {}
  void SetDepthTarget(CDspView*, EVisDepthTarget t) override {
    log.push_back(std::string("target ") + (t == EVisDepthTarget::kFirst ? "depth" : "depth1"));
  }
  void PublishDepthTexture(const char* name, EVisDepthTarget) override { log.push_back(std::string("publish ") + name); }
  void MeasureLuminance() override { log.push_back("measure"); }

  // Lines starting with the prefix, in order.
  std::vector<std::string> With(const std::string& prefix) const {
    std::vector<std::string> out;
    // Finding the prefix at position 0 makes this a starts-with test: "sky" gathers "sky" and "sky
    // behind", but not "copy sky face".
    for (const std::string& l : log)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
  // Compares whole lines, so "shadow map" is not satisfied by "hand shadow map".
  bool Has(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }

  std::vector<std::pair<const CDspView*, std::string>> names;
  std::vector<std::string> log;
  std::vector<SVisCullParams> culls;
  float light[12] = {};
  // Scale, bias and far hold what the passes last set, and clearing the log does not reset them.
  // nearDistance goes the other way: it is an answer given to the passes.
  float scale = 0, bias = 0, far = 0, nearDistance = 2.0f;
  bool refractionKeys = false;
  bool beginNull = false;
  bool skyFaceCopies = true;
  bool debugDraws = false;
};

// Passes over recording ops; each test starts on the default frame flags
// and no screenshot overrides.
class CVisRenderPassesTest : public testing::Test {
 protected:
  CVisRenderPassesTest() {
    // The device has to exist before the view and the maps are made from it. An ASSERT cannot be
    // used in a constructor, as it returns, so a failure here is reported without stopping the
    // test.
    EXPECT_TRUE(display.CreateDevice(640, 480));
    main = display.Main().CreateView("main", nullptr, 0);
    SVisSceneSettings settings;
    settings.environmentMaps = settings.fogEnvironmentMap = settings.depthMap = 1;
    maps = std::make_unique<CVisEnvironmentMaps>(settings, &display.Main(), &context);
    ops.names = {{main, "main"}, {maps->GetReflectionView(), "reflection"}, {maps->GetDepthView(), "depthview"}};
    // All six faces of a cube share one name, so counting the "begin 4 env" or "begin 4 fogenv"
    // lines gives the number of faces drawn.
    for (uint32_t f = 0; f < 6; ++f) {
      ops.names.push_back({maps->GetFaceView(0, f), "env"});
      ops.names.push_back({maps->GetFaceView(1, f), "fogenv"});
    }
    passes = std::make_unique<CVisRenderPasses>(ops, maps.get());
    input.view = main;
    // Bits 0x04 (shadow map) and 0x80 (exposure) are left out; the tests that need them add them.
    // 0x100 brings the clouds.
    input.flags = 0x01 | 0x02 | 0x20 | 0x100;
    input.waterQuality = 2;
  }
  ~CVisRenderPassesTest() override {
    // The passes were given the raw pointer to the maps, and the maps the display and the context,
    // so they go in that order. The main view is released by hand while the display, a member, is
    // still alive.
    passes.reset();
    maps.reset();
    main->Release();
  }
  std::vector<std::string> Frame() {
    // Starts each frame with an empty recording, so counts and positions never mix two frames.
    // Input, switches and overrides stay as the test left them and carry over into the next call.
    ops.log.clear();
    ops.culls.clear();
    passes->Render(input);
    return ops.log;
  }

  // Declared first and so destroyed last, after everything that was created from it. The context
  // likewise outlives the maps that point to it.
  CTestRecordDisplay display;
  CDspView* main = nullptr;
  SVisSceneContext context;
  std::unique_ptr<CVisEnvironmentMaps> maps;
  CRecordingOps ops;
  std::unique_ptr<CVisRenderPasses> passes;
  SVisFrameInput input;
};

}  // namespace

TEST_F(CVisRenderPassesTest, AllSwitchesSetDrawTheColourPassInItsOrder) {
  Frame();
  EXPECT_EQ(ops.far, 3000.0f);
  // The colour pass is opened twice: the flat shade scenes need their own begin codes and cut it
  // in two, and the second begin has no clear, which would wipe the first part. Ranges run up to
  // but not including their last number. 0xFFFFFFDF is every bit but 0x20, and items with that bit
  // get draws of their own.
  const std::vector<std::string> expected = {
      "begin 1 main", "clear black 1", "debug list", "range main 0x4 0 3072", "end",
      "begin 32 main", "behind main 0x2 0 7168 100 0x4 0 3072", "end", "begin 96 main", "near main 0x80 0 7168 100", "end",
      "begin 32 main", "behind main 0x40 0 7168 100 0x4 0 3072", "end", "begin 1 main", "terrain main",
      "sky behind", "gradient behind", "clouds behind", "impostors",
      "range main 0xFFFFFFDF 3072 4096", "range main 0x20 3072 4096", "range main 0xD3 0 3072",
      "range main 0x17 4096 5120", "ocean", "range main 0xFFFFFFDF 6144 9216", "range main 0xFFFFFFDF 5120 6144",
      "range main 0x20 0 3072", "range main 0x20 5120 7168", "interface", "end"};
  // Drops the cube and other preparing scenes from the comparison. From here to the end the log
  // must match line by line, so an added, missing or moved draw fails.
  const auto first = std::find(ops.log.begin(), ops.log.end(), "begin 1 main");
  ASSERT_NE(first, ops.log.end());
  EXPECT_EQ(std::vector<std::string>(first, ops.log.end()), expected);
  // Twelve cube faces, each with the sky; the fog cube with clouds as well.
  EXPECT_EQ(ops.With("begin 4 env").size(), 6u);
  EXPECT_EQ(ops.With("begin 4 fogenv").size(), 6u);
  // Six fog cube faces plus the "clouds behind" line of the main view, which the prefix also
  // matches.
  EXPECT_EQ(ops.With("clouds").size(), 7u);
  // No shadow map without its flag; no reflection plane, no reflection.
  EXPECT_FALSE(ops.Has("shadow map"));
  EXPECT_TRUE(ops.With("begin 8").empty());
  // The light record: the sky's with a zero third colour.
  EXPECT_EQ(ops.light[9], 0.0f);
  EXPECT_EQ(ops.light[3], 0.9f);
  // The state used for drawing the sky at the far depth must not outlast the frame.
  EXPECT_FALSE(main->IsBehindScene());
}

// The sky waits for the opaque ground and background items and is drawn at
// the far depth, unless debug draws (which may write no depth) or a switched
// off main pass need it first.
TEST_F(CVisRenderPassesTest, TheSkyIsDrawnBehindTheGroundUnlessSomethingNeedsItFirst) {
  struct SCase {
    bool debugDraws;
    uint32_t switches;
    std::vector<std::string> order;
  };
  // In the third row debug draws are waiting, but the switch for their list is off, so nothing
  // forces the sky forward. In the last row the terrain goes with the main pass and the sky
  // follows the clear at once.
  const SCase cases[] = {
      {false, ~0u, {"clear black 1", "debug list", "terrain main", "sky behind", "gradient behind", "clouds behind"}},
      {true, ~0u, {"clear black 1", "sky", "gradient", "clouds", "debug list", "terrain main"}},
      {true, ~kVisSwDebugList, {"clear black 1", "terrain main", "sky behind", "gradient behind", "clouds behind"}},
      {false, ~kVisSwMain, {"clear black 1", "sky", "gradient", "clouds", "debug list"}},
  };
  for (const SCase& c : cases) {
    ops.debugDraws = c.debugDraws;
    passes->SetSwitches(c.switches, ~0u);
    Frame();
    const auto first = std::find(ops.log.begin(), ops.log.end(), "begin 1 main");
    ASSERT_NE(first, ops.log.end());
    // Keeps the lines the case expects and, beyond them, anything starting with "sky". A sky drawn
    // a second time, or in the other of its two forms, therefore breaks the comparison instead of
    // being filtered out.
    std::vector<std::string> order;
    for (auto it = first; it != ops.log.end(); ++it)
      if (std::find(c.order.begin(), c.order.end(), *it) != c.order.end() || it->rfind("sky", 0) == 0) order.push_back(*it);
    EXPECT_EQ(order, c.order) << c.debugDraws << " " << Hex(c.switches);
    EXPECT_FALSE(main->IsBehindScene());
  }
}

TEST_F(CVisRenderPassesTest, AllSwitchesClearDrawOnlyTheOutlineNormalsPass) {
  passes->SetSwitches(0, 0);
  // Asks for the shadow map and exposure by flag, to show that a cleared switch wins over a set
  // flag.
  input.flags |= 0x04 | 0x80;
  input.frame.outlineMode = 1;
  Frame();
  std::vector<std::string> draws;
  for (const std::string& l : ops.log)
    if (l.rfind("begin", 0) == 0 || l.rfind("range", 0) == 0 || l.rfind("near", 0) == 0 || l == "sky" ||
        l.rfind("terrain", 0) == 0 || l == "shadow map")
      draws.push_back(l);
  EXPECT_EQ(draws, (std::vector<std::string>{"begin 96 depthview", "range depth 0x80 1024 7168"}));
  // Lists, terrain and the handing of the shadow map still happen.
  EXPECT_TRUE(ops.Has("collect main 1"));
  EXPECT_TRUE(ops.Has("hand shadow map"));
  EXPECT_TRUE(ops.Has("publish g_normaltex"));
}

TEST_F(CVisRenderPassesTest, ShadowMapFlagAddsTheShadowPass) {
  Frame();
  EXPECT_FALSE(ops.Has("shadow map"));
  input.flags |= 0x04;
  Frame();
  EXPECT_TRUE(ops.Has("shadow map"));
  EXPECT_TRUE(ops.Has("hand shadow map"));
  // The flag from the step above is still set, so only the cleared switch can keep the shadow pass
  // away: it takes both.
  passes->SetSwitches(~kVisSwShadowMap, ~0u);
  Frame();
  EXPECT_FALSE(ops.Has("shadow map"));
}

// Without clouds the fog cube is the sky cube, but only while the sky cube
// is drawn with the very sky the fog cube would get. With clouds the fog
// cube's faces take the sky cube's sky as a copy (the dome drawn once a
// face), and draw it themselves when it cannot be copied. The sky draws
// count the main view's dome too.
TEST_F(CVisRenderPassesTest, TheFogCubeIsTheSkyCubeOnlyWhenItWouldHoldTheSameSky) {
  struct SCase {
    uint32_t flags, switches;
    bool copies;
    size_t skyFaces, fogFaces, skyDraws, faceCopies;
    bool shared;
  };
  // Sky draws are the sky cube's faces, the fog cube's own and one for the main view. Row two
  // copies, giving 6 + 0 + 1 = 7; in row three the copies are refused, giving 6 + 6 + 1 = 13, with
  // six attempts logged in both. Row four has no sky cube to copy from: 0 + 6 + 1. In row five the
  // fog faces are begun but hold no sky, so they cannot stand for the sky cube.
  const SCase cases[] = {
      {0x01 | 0x02 | 0x20, ~0u, true, 6, 0, 7, 0, true},
      {0x01 | 0x02 | 0x20 | 0x100, ~0u, true, 6, 6, 7, 6, false},
      {0x01 | 0x02 | 0x20 | 0x100, ~0u, false, 6, 6, 13, 6, false},
      {0x01 | 0x02 | 0x20, ~kVisSwSkyCube, true, 0, 6, 7, 0, false},
      {0x01 | 0x02 | 0x20, ~kVisSwCloudCubeSky, true, 6, 6, 7, 0, false},
      {0x01 | 0x02 | 0x20, ~kVisSwCloudCube, true, 6, 0, 7, 0, false},
  };
  for (const SCase& c : cases) {
    input.flags = c.flags;
    passes->SetSwitches(c.switches, ~0u);
    ops.skyFaceCopies = c.copies;
    Frame();
    EXPECT_EQ(ops.With("begin 4 env").size(), c.skyFaces) << Hex(c.flags) << " " << Hex(c.switches);
    EXPECT_EQ(ops.With("begin 4 fogenv").size(), c.fogFaces) << Hex(c.flags) << " " << Hex(c.switches);
    EXPECT_EQ(ops.With("sky").size(), c.skyDraws) << Hex(c.flags) << " " << Hex(c.switches) << " " << c.copies;
    EXPECT_EQ(ops.With("copy sky face").size(), c.faceCopies) << Hex(c.flags) << " " << Hex(c.switches);
    // Sharing is seen in the cube the scene context ends up with. With the fog cube's switch off
    // it still names the fog cube, though no face of it was drawn.
    EXPECT_EQ(context.fogCube, c.shared ? maps->GetEnvironmentCube() : maps->GetFogCube())
        << Hex(c.flags) << " " << Hex(c.switches);
  }
}

TEST_F(CVisRenderPassesTest, ReflectionNeedsQualityTwoAndAPlane) {
  const float plane[4] = {0, 1, 0, -2};
  passes->SetOceanPlane(plane);
  // The ocean does not reflect and nothing else offers a plane: none.
  Frame();
  EXPECT_TRUE(ops.With("collect reflection").empty());
  // The plane alone was not enough above; now quality 1 is the one condition left that holds the
  // reflection back.
  passes->SetOceanReflects(true);
  input.waterQuality = 1;
  Frame();
  EXPECT_TRUE(ops.With("collect reflection").empty());
  input.waterQuality = 2;
  input.cull[0] = 400.0f;
  Frame();
  ASSERT_TRUE(ops.Has("collect reflection 8"));
  // The reflection is the second collection of the frame, after the main one.
  const SVisCullParams& c = ops.culls[1];
  // The reflection's far distance is the smaller of the view's and 150: 400 is cut to 150 here,
  // while 90 further down passes unchanged.
  EXPECT_EQ(c.farDistance, 150.0f);
  EXPECT_EQ(c.minCoverage, 0.001f);
  EXPECT_EQ(c.nearDistance, 0.0f);
  const auto b = std::find(ops.log.begin(), ops.log.end(), "begin 8 reflection");
  ASSERT_NE(b, ops.log.end());
  // Only the depth is cleared, and no clouds are drawn although the fixture's flags ask for them.
  EXPECT_EQ(std::vector<std::string>(b, b + 7),
            (std::vector<std::string>{"begin 8 reflection", "clear depth", "sky", "gradient", "terrain reflection",
                                      "range reflection 0xFFFFFFFF 0 65536", "end"}));
  input.cull[0] = 90.0f;
  Frame();
  EXPECT_EQ(ops.culls[1].farDistance, 90.0f);
  // A plane without a normal mirrors nothing.
  const float flat[4] = {0, 0, 0, 3};
  passes->SetOceanPlane(flat);
  Frame();
  EXPECT_TRUE(ops.With("collect reflection").empty());
}

TEST_F(CVisRenderPassesTest, DepthPassesFollowTheFrameFlags) {
  // Post effects off: no depth, not even in a cut scene.
  input.frame.postEffectsEnabled = 0;
  input.frame.cutSceneActive = 1;
  Frame();
  EXPECT_TRUE(ops.With("begin 64").empty());
  EXPECT_TRUE(ops.With("target").empty());
  // A dialogue close-up: linear to 650 from the terrain's near distance.
  input.frame.postEffectsEnabled = 1;
  input.frame.cutSceneActive = 0;
  input.frame.dialogueCloseUp = 1;
  Frame();
  // Depth times scale plus bias has to give 0 at the near distance and 1 at the far one. With 2
  // and 650 the span is 648: 2/648 - 2/648 = 0 and 650/648 - 2/648 = 1.
  EXPECT_FLOAT_EQ(ops.scale, 1.0f / 648.0f);
  EXPECT_FLOAT_EQ(ops.bias, -2.0f / 648.0f);
  EXPECT_EQ(ops.With("begin 64").size(), 1u);
  EXPECT_EQ(ops.With("range depth"), std::vector<std::string>{"range depth 0xFFFFFFDF 1024 7168"});
  EXPECT_TRUE(ops.Has("publish g_depthtex"));
  EXPECT_TRUE(ops.Has("publish g_DepthAll"));
  // A cut scene: to 1000 and a second target with the items of mask 2.
  input.frame.dialogueCloseUp = 0;
  input.frame.cutSceneActive = 1;
  Frame();
  // The same near distance of 2 with a far one of 1000 gives a span of 998.
  EXPECT_FLOAT_EQ(ops.scale, 1.0f / 998.0f);
  EXPECT_EQ(ops.With("target"), (std::vector<std::string>{"target depth", "target depth1"}));
  EXPECT_EQ(ops.With("range depth"),
            (std::vector<std::string>{"range depth 0xFFFFFFDF 1024 7168", "range depth 0x2 1024 7168"}));
  EXPECT_TRUE(ops.Has("publish g_depthtex1"));
  // Each target gets a scene of its own, so two targets mean two begins on the depth view.
  EXPECT_EQ(ops.With("begin 64 depthview").size(), 2u);
}

TEST_F(CVisRenderPassesTest, FlatShadesOnlyWithTheIsoCameraAndTheOption) {
  struct SCase {
    uint8_t kind;
    bool flat;
    size_t begins;
  };
  // The flat shades take two "behind" scenes with code 32 and one "near" scene with code 96
  // between them, hence half as many near lines. Without the option, or with camera kind 4, there
  // are none at all.
  for (const SCase& c : {SCase{0, true, 2}, SCase{0, false, 0}, SCase{4, true, 0}}) {
    SCOPED_TRACE(int(c.kind));
    input.cameraKind = c.kind;
    input.flatShades = c.flat;
    Frame();
    EXPECT_EQ(ops.With("begin 32").size(), c.begins);
    EXPECT_EQ(ops.With("behind").size(), c.begins);
    EXPECT_EQ(ops.With("near").size(), c.begins / 2);
  }
}

TEST_F(CVisRenderPassesTest, ScreenshotOverridesAndExposure) {
  SVisShotOverrides shot;
  shot.lightOverride = 1;
  shot.sceneOnly = 1;
  passes->SetShotOverrides(shot);
  // The luminance is measured only with this flag, so it is needed for the check on "measure"
  // below.
  input.flags |= 0x80;
  Frame();
  EXPECT_FLOAT_EQ(ops.light[0], 0.57735f);
  EXPECT_FLOAT_EQ(ops.light[11], 0.01f);
  // Scene only: no cube, reflection or colour pass.
  EXPECT_TRUE(ops.With("begin").empty());
  EXPECT_TRUE(ops.Has("measure"));
  // The flag is still set; frame 1 alone is what leaves the measuring out.
  passes->SetExposureFrame(1);
  Frame();
  EXPECT_FALSE(ops.Has("measure"));
  // The frozen plane wins over the ocean's.
  shot.sceneOnly = 0;
  shot.freezePlane = 1;
  passes->SetShotOverrides(shot);
  const float plane[4] = {0, 1, 0, 0};
  // No ocean plane is set in this test and the ocean does not reflect, so a reflection can only
  // come from the frozen plane.
  passes->FreezePlane(plane);
  Frame();
  EXPECT_TRUE(ops.Has("collect reflection 8"));
  // Refraction copy with automatic exposure, or with keys in [6144, 7168).
  EXPECT_TRUE(ops.Has("refraction copy"));
  // Takes away the first reason for the refraction copy while there are no keys, so the copy must
  // vanish; the keys set afterwards then bring it back on their own.
  input.flags &= ~0x80u;
  Frame();
  EXPECT_FALSE(ops.Has("refraction copy"));
  ops.refractionKeys = true;
  Frame();
  EXPECT_TRUE(ops.Has("refraction copy"));
}
