// The post-effect chains of the game's frame on the recording display: which
// chain the frame state picks, its passes in order with their parameters,
// and the glow inside a chain.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "platform/MessageBox.h"
#include "platform/display/DspRecordDevice.h"
#include "support/DspTestRecordDisplay.h"
#include "support/VisTestHeights.h"
#include "support/VisTestWorld.h"
#include "vis/base/VisManager.h"
#include "vis/camera/VisIsoCameraController.h"
#include "vis/main/VisMain.h"
#include "vis/main/VisPostEffects.h"
#include "vis/render/VisRenderPasses.h"
#include "vis/render/VisRenderState.h"

namespace {

// The frame flags of the visual main, given back at the end of a test.
SVisFrameFlags& FrameFlags() { return CVisManager::Instance()->GetSettings().frame; }

class CFrameFlags {
 public:
  ~CFrameFlags() {
    if (CVisManager::Instance()) {
      FrameFlags() = SVisFrameFlags{};
      CVisManager::Instance()->GetSettings().focus = SVisFocus{};
    }
  }
};

// Answers the failed-assertion report with Ignore.
class CIgnoringBox final : public plat::IPlatMessageBox {
 public:
  plat::EMessageBoxAnswer Show(const std::string&, const std::string&, plat::EMessageBoxButtons,
                               plat::EMessageBoxIcon) override {
    ++shown;
    return plat::EMessageBoxAnswer::Ignore;
  }
  uint32_t shown = 0;
};

struct SPostDraw {
  std::string technique;
  std::array<float, 4> c2;  // the pass's first value register ("pixelWidth", "gTime")
};

const std::set<std::string>& PostTechniques() {
  static const std::set<std::string> names = {"RenderNoLight1", "DownSample",       "UpSample",
                                              "HorzTech",       "VertTech",         "DOFtech",
                                              "RenderBlackWhite", "EdgeTech",       "EdgeTechCombine"};
  return names;
}

class VisPostEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display.CreateDevice(640, 480));
    view = display.Main().CreateView("main", nullptr, 0);
    camera = std::make_unique<CVisIsoCameraController>(view, "test_iso", CGeoVector3{16, 0, 16},
                                                       VisTestHeightField());
    vis = &world.CreateVisMain();
    vis->ResetDofTime();
  }
  void TearDown() override {
    camera.reset();
    world.DestroyVisMain();
    view->Release();
  }
  // One frame as the game widget draws it; the post-effect passes it drew.
  std::vector<SPostDraw> Frame(bool coveringDialog = false) {
    bool reset = false;
    EXPECT_TRUE(display.Main().BeginFrame(reset));
    const size_t before = display.Device()->GetDraws().size();
    vis->PrepareFrame(camera.get());
    vis->RenderFrame(camera.get(), coveringDialog);
    display.Main().EndFrame();
    std::vector<SPostDraw> passes;
    const auto& draws = display.Device()->GetDraws();
    for (size_t i = before; i < draws.size(); ++i) {
      const auto& program = draws[i].state.pixelProgram;
      if (!program || !PostTechniques().count(program->family)) continue;
      passes.push_back({program->family, draws[i].GetPixelConstant(2).value_or(std::array<float, 4>{})});
    }
    return passes;
  }
  static std::vector<std::string> Names(const std::vector<SPostDraw>& passes) {
    std::vector<std::string> names;
    for (const SPostDraw& p : passes) names.push_back(p.technique);
    return names;
  }

  CFrameFlags flags;
  CTestRecordDisplay display;
  CTestVisWorld world;
  CDspView* view = nullptr;
  std::unique_ptr<CVisIsoCameraController> camera;
  CVisMain* vis = nullptr;
};

}  // namespace

TEST_F(VisPostEffects, OutsideDialoguesThePlainPassRunsWithItsTimeRising) {
  struct Case {
    const char* name;
    uint8_t closeUp, talkFocus;
  };
  for (const Case& c : {Case{"outside dialogues", 0, 0}, Case{"close-up without talk focus", 1, 0}}) {
    SCOPED_TRACE(c.name);
    FrameFlags().dialogueCloseUp = c.closeUp;
    CVisManager::Instance()->GetSettings().focus.talkFocus = c.talkFocus;
    vis->ResetDofTime();
    for (int frame = 0; frame < 3; ++frame) {
      const std::vector<SPostDraw> passes = Frame();
      ASSERT_EQ(Names(passes), std::vector<std::string>{"RenderNoLight1"});
      EXPECT_FLOAT_EQ(passes[0].c2[0], 0.03f * static_cast<float>(frame)) << frame;
    }
  }
}

TEST_F(VisPostEffects, TheDialogBlurWinsOverTheOutlineAndOffRunsNoChain) {
  const std::vector<std::string> blur = {"DownSample", "HorzTech", "VertTech", "UpSample"};
  FrameFlags().outlineMode = 1;
  std::vector<SPostDraw> passes = Frame(true);
  std::vector<std::string> want = blur;
  want.push_back("RenderBlackWhite");
  ASSERT_EQ(Names(passes), want);
  EXPECT_FLOAT_EQ(passes[1].c2[0], 1.0f / 1200.0f);
  EXPECT_FLOAT_EQ(passes[2].c2[0], 1.0f / 1200.0f);

  passes = Frame(false);
  want = {"EdgeTech"};
  want.insert(want.end(), blur.begin(), blur.end());
  want.push_back("EdgeTechCombine");
  ASSERT_EQ(Names(passes), want);
  EXPECT_FLOAT_EQ(passes[2].c2[0], 1.0f / 1280.0f);
  EXPECT_FLOAT_EQ(passes[3].c2[0], 1.0f / 1280.0f);

  // In a cut scene the depth of field blurs by the back buffer's width
  // (both ways) and combines.
  FrameFlags().outlineMode = 0;
  FrameFlags().cutSceneActive = 1;
  passes = Frame(false);
  want = blur;
  want.push_back("DOFtech");
  ASSERT_EQ(Names(passes), want);
  uint32_t width = 0, height = 0;
  display.Main().GetBackBufferSize(width, height);
  EXPECT_FLOAT_EQ(passes[1].c2[0], 1.0f / static_cast<float>(width));
  EXPECT_FLOAT_EQ(passes[2].c2[0], 1.0f / static_cast<float>(width));

  FrameFlags().postEffectsEnabled = 0;
  EXPECT_TRUE(Frame(true).empty());
  EXPECT_TRUE(Frame(false).empty());
}

TEST_F(VisPostEffects, ADisplayLimitedBelowShader20RunsNoChain) {
  // The options' shader "1.1" takes effect with the display made after it;
  // the process-wide flag still says shader model 2 on a fresh start.
  TearDown();
  display.RestartDisplay(257);
  SetUp();
  ASSERT_EQ(display.Main().GetShaderModel(), 1u);
  EXPECT_TRUE(Frame(true).empty());
  EXPECT_TRUE(Frame(false).empty());
}

TEST_F(VisPostEffects, AChainWithAnAbsentEffectIsNotRun) {
  // The black-and-white effect could not be read: the dialog blur draws
  // nothing of its own, the depth of field still runs.
  std::filesystem::remove("shader/BW.fx");
  CIgnoringBox box;
  plat::IPlatMessageBox* before = &plat::GetMessageBox();
  plat::SetMessageBox(&box);
  display.Main().LoadPostEffects();
  plat::SetMessageBox(before);
  EXPECT_EQ(box.shown, 1u);  // the box naming it
  EXPECT_EQ(display.Main().GetPostEffect(EDspPostEffect::BlackWhite), nullptr);
  EXPECT_TRUE(Frame(true).empty());
  EXPECT_EQ(Names(Frame(false)), std::vector<std::string>{"RenderNoLight1"});
}

TEST_F(VisPostEffects, TheGlowInAChainLoadsBlursSuperposesAndReturns) {
  // Draws and copies of a frame.
  const auto counts = [&]() {
    const size_t draws = display.Device()->GetDraws().size();
    const uint64_t copies = display.Device()->CountCalls(EDspRecordOp::StretchRect);
    EXPECT_EQ(Names(Frame()), std::vector<std::string>{"RenderNoLight1"});
    return std::array<uint64_t, 2>{display.Device()->GetDraws().size() - draws,
                                   display.Device()->CountCalls(EDspRecordOp::StretchRect) - copies};
  };
  vis->SetChainGlow(false);
  counts();
  const auto without = counts();
  vis->SetChainGlow(true);
  counts();
  const auto with = counts();
  // A frame after the first: one load copy; 5 blur passes, 5 superposition
  // passes and one return.
  EXPECT_EQ(with[1] - without[1], 1u);
  EXPECT_EQ(with[0] - without[0], 11u);
}

// The developers' overlay comes onto the chain's finished picture, after its
// last pass (and the glow), through the back buffer and with the camera's
// view: no blur or glow runs over its text. The next chain draws the world
// into the scene target again; without a chain the overlay follows the world.
TEST_F(VisPostEffects, TheOverlayDrawsOntoTheBackBufferAfterTheChain) {
  vis->SetChainGlow(true);
  // Outside any scene the device draws into the back buffer.
  const uint32_t backId = display.Device()->GetState().renderTargetId;
  struct SOverlayCall {
    size_t drawsBefore;
    uint32_t target;
  };
  std::vector<SOverlayCall> calls;
  vis->GetRenderState()->SetDebugOverlay([&](CDspView& drawn) {
    EXPECT_EQ(&drawn, view);
    ASSERT_TRUE(drawn.BeginScene(kDspPassColor));
    calls.push_back({display.Device()->GetDraws().size(), display.Device()->GetState().renderTargetId});
    drawn.EndScene();
  });
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    calls.clear();
    const size_t first = display.Device()->GetDraws().size();
    ASSERT_EQ(Names(Frame()), std::vector<std::string>{"RenderNoLight1"});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].target, backId);
    const auto& draws = display.Device()->GetDraws();
    size_t lastPost = first;
    size_t worldDraws = 0;
    for (size_t i = first; i < draws.size(); ++i) {
      const auto& program = draws[i].state.pixelProgram;
      if (program && PostTechniques().count(program->family)) lastPost = i;
      else if (draws[i].state.renderTargetId != backId) ++worldDraws;
    }
    EXPECT_GT(calls[0].drawsBefore, lastPost);
    EXPECT_GT(worldDraws, 0u) << "the world left the scene target";
  }
  FrameFlags().postEffectsEnabled = 0;
  calls.clear();
  EXPECT_TRUE(Frame().empty());
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].target, backId);
  vis->GetRenderState()->SetDebugOverlay({});
}

// The depth of field's subject: a camera take's source tag chooses it, a
// conversation stores the partner's position as the avatar's or the NPC's
// focus point, and the far-talking giant switches the close-up's blur off.
TEST_F(VisPostEffects, TakesAndConversationsSetTheFocus) {
  SVisFocus& focus = CVisManager::Instance()->GetSettings().focus;
  struct SCase {
    const char* source;
    uint8_t onAvatar, onNpc;
  };
  for (const SCase& c : {SCase{"pl_HumanAvatar", 0, 1}, SCase{"", 1, 0}, SCase{"pl_humanavatar", 1, 0},
                         SCase{"npc_Guard", 1, 0}}) {
    SCOPED_TRACE(c.source);
    focus.onAvatar = focus.onNpc = 7;
    vis->OnAddCameraTake("camera/take.xml", c.source, "pl_HumanAvatar");  // the target tag plays no part
    EXPECT_EQ(focus.onAvatar, c.onAvatar);
    EXPECT_EQ(focus.onNpc, c.onNpc);
  }

  const float npc[3] = {1, 2, 3}, avatar[3] = {4, 5, 6};
  VisSetTalkFocus(focus, npc, false, false);
  VisSetTalkFocus(focus, avatar, true, false);
  EXPECT_EQ(focus.talkFocus, 1);
  EXPECT_EQ(std::vector<float>(focus.npcPoint, focus.npcPoint + 3), std::vector<float>(npc, npc + 3));
  EXPECT_EQ(std::vector<float>(focus.avatarPoint, focus.avatarPoint + 3), std::vector<float>(avatar, avatar + 3));
  // A close-up with the talk focus blurs; after the giant it is the plain pass.
  FrameFlags().dialogueCloseUp = 1;
  EXPECT_EQ(Names(Frame()).back(), "DOFtech");
  VisSetTalkFocus(focus, npc, false, true);
  EXPECT_EQ(focus.talkFocus, 0);
  EXPECT_EQ(Names(Frame()), std::vector<std::string>{"RenderNoLight1"});
}
