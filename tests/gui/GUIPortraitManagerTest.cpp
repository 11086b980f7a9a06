// The portrait manager's cells and dirty marks: sixteen portraits to a
// 512 x 512 target, the cell of each and its texture coordinates, what is
// rendered in a frame, and which campaign-data changes mark a portrait.
// On the OpenGL device, with the game's portrait renderer: a target the
// display could not make (its texture table full) is made and drawn once it
// can, and an entity without a model clears its cell.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/GdSimHarness.h"
#include "content/GdTestGameData.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspBaseTexturesDX9.h"
#include "gd/entity/GdFigure.h"
#include "gui/GUIEntityGroupButton.h"
#include "gui/GUIPortraitManager.h"
#include "pg/PGPreviewScenes.h"
#include "platform/display/IDspDirect3D9.h"
#include "res/ResMain.h"
#include "res/ResUnitNPC.h"
#include "rpg/RPGData.h"
#include "support/DspTestDisplay.h"
#include "support/DspTestImage.h"
#include "ui/UIDesktop.h"
#include "ui/UIDspDrawSurface.h"
#include "ui/UIFX.h"
#include "ui/UIImageManager.h"
#include "ui/UILabel.h"
#include "ui/UIToolkit.h"

namespace {

// Records what the manager asks to be drawn.
class CRecordingPortraitRenderer final : public IGUIPortraitRenderer {
 public:
  explicit CRecordingPortraitRenderer(std::vector<std::string>& log) : m_log(log) {}
  void RenderEntityOnce(CDspTexture*, CGdEntity&, int32_t x, int32_t y, int32_t w, int32_t h) override {
    m_log.push_back("entity " + Cell(x, y, w, h));
  }
  void RenderPortrait(CDspTexture*, const SFigure& figure, int32_t x, int32_t y, int32_t w, int32_t h) override {
    m_log.push_back("party " + std::to_string(figure.avatar ? 0 : figure.heroPosition + 1) + " " + Cell(x, y, w, h));
  }

 private:
  static std::string Cell(int32_t x, int32_t y, int32_t w, int32_t h) {
    return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" + std::to_string(h);
  }
  std::vector<std::string>& m_log;
};

class GUIPortraitManagerTest : public ::testing::Test {
 protected:
  GUIPortraitManagerTest() {
    data.AddHero(2, gdtest::kUnitHero);
    EXPECT_TRUE(data.HasHero(2));
    manager = std::make_unique<CGUIPortraitManager>(&data, std::make_unique<CRecordingPortraitRenderer>(log));
  }
  ~GUIPortraitManagerTest() override { manager.reset(); }
  std::vector<std::string> TakeLog() { return std::exchange(log, {}); }

  CTestGameData gameData;
  CRPGData data;
  std::vector<std::string> log;
  std::unique_ptr<CGUIPortraitManager> manager;
};

TEST_F(GUIPortraitManagerTest, SixteenCellsToATargetWithTheTopEdgeAtTheLargerV) {
  CDspTexture* texture = nullptr;
  std::array<float, 4> uv{};
  ASSERT_TRUE(manager->GetPartyPortrait(0, texture, uv.data()));
  EXPECT_EQ(uv, (std::array<float, 4>{0.0f, 127.0f / 512.0f, 127.0f / 512.0f, 0.0f}));
  CDspTexture* first = texture;
  // Entities 1 to 16 take portraits n = 1 to 16.
  for (uint32_t id = 1; id <= 16; ++id) ASSERT_TRUE(manager->GetEntityPortrait({3, 0, id}, texture, uv.data()));
  const std::vector<SGUIPortrait>& portraits = manager->GetPortraits();
  ASSERT_EQ(portraits.size(), 17u);
  EXPECT_EQ((std::array<float, 2>{portraits[4].pixels[0], portraits[4].pixels[1]}), (std::array<float, 2>{0, 128}));
  EXPECT_EQ((std::array<float, 2>{portraits[15].pixels[0], portraits[15].pixels[1]}), (std::array<float, 2>{384, 384}));
  EXPECT_EQ(portraits[15].target, first);
  // The 17th opens a second target, at its cell (0, 0).
  EXPECT_EQ(manager->GetTargetCount(), 2u);
  EXPECT_NE(portraits[16].target, first);
  EXPECT_EQ((std::array<float, 4>{portraits[16].pixels[0], portraits[16].pixels[1], portraits[16].pixels[2],
                                  portraits[16].pixels[3]}),
            (std::array<float, 4>{0, 0, 128, 128}));
  // The same entity again (any sub-category) keeps its cell; the same slot too.
  ASSERT_TRUE(manager->GetEntityPortrait({3, 7, 5}, texture, uv.data()));
  ASSERT_TRUE(manager->GetPartyPortrait(0, texture, uv.data()));
  EXPECT_EQ(manager->GetPortraits().size(), 17u);
  EXPECT_EQ(manager->GetPartyPortrait(0), 1u);
}

TEST_F(GUIPortraitManagerTest, OnlyDirtyPortraitsRenderAndEquipmentChangesMarkThem) {
  CDspTexture* texture = nullptr;
  float uv[4];
  ASSERT_TRUE(manager->GetPartyPortrait(0, texture, uv));
  ASSERT_TRUE(manager->GetPartyPortrait(3, texture, uv)) << "hero position 2";
  EXPECT_FALSE(manager->GetPartyPortrait(2, texture, uv)) << "no hero at position 1";
  EXPECT_FALSE(manager->GetPartyPortrait(9, texture, uv));
  EXPECT_EQ(manager->GetPartyPortrait(2), 0u);
  // Asked-for entities that are gone when their turn comes draw nothing.
  ASSERT_TRUE(manager->GetEntityPortrait({1, 0, 999}, texture, uv));
  manager->RenderDirtyPortraits();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"party 0 0,0 128x128", "party 3 128,0 128x128"}));
  manager->RenderDirtyPortraits();
  EXPECT_TRUE(TakeLog().empty()) << "rendered once, then reused";

  // The equipment of party slot 3 (container 14) marks its portrait; the
  // inventory (container 2) marks nothing.
  manager->OnSlotChanged(2, 0);
  manager->RenderDirtyPortraits();
  EXPECT_TRUE(TakeLog().empty());
  manager->OnSlotChanged(14, 6);
  manager->RenderDirtyPortraits();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"party 3 128,0 128x128"}));
  // A re-created device invalidates them all.
  manager->InvalidateAll();
  manager->RenderDirtyPortraits();
  EXPECT_EQ(TakeLog().size(), 2u);
}

TEST(GUIPortraitManager, WithoutCampaignDataThereAreNoPartyPortraits) {
  CGUIPortraitManager manager(nullptr, nullptr);
  CDspTexture* texture = nullptr;
  float uv[4];
  EXPECT_FALSE(manager.GetPartyPortrait(0, texture, uv));
  EXPECT_TRUE(manager.GetEntityPortrait({1, 0, 4}, texture, uv));
  manager.RenderDirtyPortraits();
  EXPECT_EQ(manager.GetPortraits()[0].dirty, 0u);
}

// The portrait renderer of the game on the OpenGL device, over a small
// simulation whose figures the portraits are asked for.
class GUIPortraitManagerGlTest : public ::testing::Test {
 protected:
  static constexpr std::array<uint8_t, 4> kClearColour{0, 0, 0, 255};
  static constexpr std::array<uint8_t, 4> kStale{255, 0, 0, 255};
  static constexpr uint32_t kCell = CGUIPortraitManager::kCellSize;

  void SetUp() override {
    ASSERT_TRUE(display.CreateDevice(320, 240) || !display.Started());
    MB2_SKIP_WITHOUT_GL(display);
    portraits = std::make_unique<CGUIPortraitManager>(nullptr, std::make_unique<CPGPortraitRenderer>());
  }
  void TearDown() override { portraits.reset(); }

  // A beast: its record names no model.
  CGdFigure* Beast(float x) {
    SGdFigureCreateInfo info;
    info.x = x;
    info.z = 10;
    info.task = CGdFigure::kTaskUnit;
    info.unit = &CResMain::Instance()->UnitGetNPC(gdtest::kUnitBeast);
    return CreateGdFigure(info);
  }
  CDspTexture* Ask(const CGdFigure& figure) {
    CDspTexture* texture = nullptr;
    float uv[4];
    EXPECT_TRUE(portraits->GetEntityPortrait(figure.GetRef(), texture, uv));
    return texture;
  }
  // A frame of the display in which the game widget draws its portraits.
  void Frame() {
    bool reset = false;
    ASSERT_TRUE(display.Main().BeginFrame(reset));
    portraits->RenderDirtyPortraits();
    display.Main().EndFrame();
  }
  // The target's pixels as the display holds them.
  CTestImage Read(const CDspTexture& target) {
    CDspBaseTexturesDX9* textures = CDspBaseTexturesDX9::Get();
    IDspSurface9* surface = textures ? textures->GetSurface(target.GetHandle(), 0, 0) : nullptr;
    CTestImage image = DspTestReadRenderTarget(display.Main().GetDevice(), surface);
    DspSafeRelease(surface);
    return image;
  }
  // The middle of the n-th cell of the first row.
  static std::array<uint8_t, 4> CellPixel(const CTestImage& image, uint32_t n) {
    return image.At(n * kCell + kCell / 2, kCell / 2);
  }

  CTestDisplay display{EDspDeviceKind::Gl, 320, 240};
  CTestGameData gameData;
  CGdSimHarness sim;
  std::unique_ptr<CGUIPortraitManager> portraits;
};

// The interface over the display (the portrait button binds its textures).
struct SPortraitToolkit {
  explicit SPortraitToolkit(CDspBaseMain& main) : install(main) {
    InitUIToolkit(320, 240, false, "", nullptr, nullptr, nullptr);
  }
  ~SPortraitToolkit() {
    ShutdownUIToolkit();
    CUIImageManager::Destroy();
  }
  CUIDspDrawSurfaceInstall install;
};

// With the display's texture table full the portrait's target cannot be
// made and the button given it binds no picture; the first frame after room
// is made draws the portrait into a target made then, and the button binds
// that target.
TEST_F(GUIPortraitManagerGlTest, ATargetTheDisplayCouldNotMakeIsMadeAndDrawnOnceItCan) {
  CGdFigure* beast = Beast(10);
  ASSERT_NE(beast, nullptr);
  SPortraitToolkit toolkit(display.Main());
  auto* button = new CGUIEntityGroupButton("portrait", SUIRect{32, 32, 96, 96}, CUIDesktop::Instance());
  // The width of the texture the button's picture samples (0: none).
  const auto bound = [&] {
    const SUIStateTexture* picture = button->GetIconLabel()->GetStateTexture(0);
    return picture ? picture->sourceRect.Width() : -1.0f;
  };
  const auto frame = [&] {
    CUIDesktop::Instance()->Update();
    Frame();
  };
  std::vector<std::unique_ptr<CDspTexture>> filling;
  for (int i = 0; i < 4000; ++i) {
    filling.push_back(std::make_unique<CDspStdSysMemTexture>(1u, 1u, 2u));
    if (!filling.back()->IsValid()) break;
  }
  ASSERT_FALSE(filling.back()->IsValid()) << "the table fills";
  button->SetEntity(beast->GetRef(), portraits.get());
  CDspTexture* failed = Ask(*beast);
  ASSERT_NE(failed, nullptr);
  EXPECT_FALSE(failed->IsValid());
  frame();
  EXPECT_EQ(bound(), 0.0f);
  EXPECT_EQ(portraits->GetPortraits()[0].dirty, 1u) << "waits for a target";
  // The picture is modulated by the label's colour: no square without one.
  EXPECT_EQ(button->GetIconLabel()->GetBackgroundColor(), 0x00000000u);
  // The top bar's pulse for a dead figure, started before the picture comes.
  button->AddEffect(new CUIFXPulse(0xFFFFFFFFu, 0xFF6416E5u, 0.5f), 0.0f, 0.0f, 1);

  filling.clear();
  frame();
  CDspTexture* target = Ask(*beast);
  ASSERT_NE(target, nullptr);
  ASSERT_TRUE(target->IsValid());
  EXPECT_EQ(portraits->GetPortraits()[0].dirty, 0u) << "drawn";
  EXPECT_EQ(bound(), static_cast<float>(CGUIPortraitManager::kTargetSize)) << "the button binds the target";
  // The figure lives again: the pulse ends and the portrait shows as drawn.
  button->ClearEffects();
  frame();
  EXPECT_EQ(button->GetIconLabel()->GetBackgroundColor(), 0xFFFFFFFFu) << "the portrait shows as drawn";
}

// A figure whose record names no model leaves its cell in the clear colour,
// not with what the target held there, and no other cell changes.
TEST_F(GUIPortraitManagerGlTest, AnEntityWithoutAModelClearsItsCellOnly) {
  CGdFigure* first = Beast(10);
  CGdFigure* second = Beast(12);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  CDspTexture* target = Ask(*first);
  ASSERT_TRUE(target && target->IsValid());
  Frame();
  // What the display left in the target: a red picture over every cell.
  CDspView* stale = display.Main().CreateView("stale", target, 0);
  ASSERT_NE(stale, nullptr);
  bool reset = false;
  ASSERT_TRUE(display.Main().BeginFrame(reset));
  ASSERT_TRUE(stale->BeginScene(kDspPassColor));
  const float red[3] = {1, 0, 0};
  display.Main().ClearColor(red, 1.0f);
  stale->EndScene();
  display.Main().EndFrame();
  stale->Release();
  ASSERT_EQ(CellPixel(Read(*target), 1), kStale);

  EXPECT_EQ(Ask(*second), target) << "the next cell of the same target";
  Frame();
  const CTestImage image = Read(*target);
  EXPECT_EQ(CellPixel(image, 1), kClearColour);
  EXPECT_EQ(CellPixel(image, 0), kStale) << "drawn before, not again";
  EXPECT_EQ(CellPixel(image, 2), kStale);
}

}  // namespace
