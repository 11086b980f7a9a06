// The game widget's developers' row over a running game: the labels, the
// debug log layer and the debug keys, which exist and act only with the
// debug switch file and "DebugControls".

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <optional>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "GUIRunningGameTest.h"
#include "base/BaseTimer.h"
#include "base/Config.h"
#include "base/BaseStream.h"
#include "base/StringConversion.h"
#include "debug/DebugMythbinder2Main.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdFigureToolBox.h"
#include "dsp/image/DspImageCodec.h"
#include "gui/GUIDebugLogFileOutput.h"
#include "gui/GUIIngameDialogManager.h"
#include "gui/GUIHelpers.h"
#include "gui/GUIMapPicker.h"
#include "log/LogCommands.h"
#include "log/LogTeamSetup.h"
#include "pg/PGGameDebugOverlay.h"
#include "res/ResUnitID.h"
#include "support/DspTestImage.h"
#include "support/GdTestCombat.h"
#include "support/DspTestRecordDisplay.h"
#include "support/UiFakeTextures.h"
#include "support/VisTestUnit.h"
#include "content/GdTestUnitModels.h"
#include "gd/aspect/GdAspectAttributesBase.h"
#include "vis/base/VisManager.h"
#include "vis/overlay/VisText.h"
#include "ui/UILabel.h"
#include "ui/UIMovieRecorder.h"
#include "vis/camera/VisDebugCameraController.h"
#include "vis/camera/VisFreeCameraController.h"
#include "vis/base/VisRoomScene.h"
#include "vis/base/VisSettings.h"
#include "vis/scene/VisScene.h"
#include "vis/main/VisMain.h"

namespace {

class GUIGameWidgetDebugTest : public CGUIRunningGameTest {
 protected:
  void TearDown() override {
    CGUIRunningGameTest::TearDown();
    CConfig::Instance()->SetInt("gui", "DebugControls", 0);
    CBaseTimer::Instance()->SetTimeScale(1.0f);
    CBaseTimer::Instance()->ClearFixedStep();
    for (const char* key : {"OptionRenderDigits", "OptionRenderFigureDamageDigits"})
      CConfig::Instance()->SetInt("VisMain", key, 0);
    display.reset();  // after the game's views
  }
  // A frame whose visual time passes too, as the game's frame loop has it:
  // the visual clock follows the application's timer, which the plain test
  // frame leaves standing (the fog of war would never fade in, the digits
  // never age).
  void TimedFrame() {
    CBaseTimer::Instance()->SetFixedStep(1.0f / 30.0f);
    CBaseTimer::Instance()->Update();
    Frame();
    if (display) display->Frame();
  }
  void StartDebugGame(bool switchFile, int32_t controls) {
    if (switchFile) folder.WriteFile("dbg.dat", "");
    CConfig::Instance()->SetInt("gui", "DebugControls", controls);
    StartGame();
  }
  std::string Text(const char* name) const {
    const CUIWidget* w = widget->FindChild(name);
    return w ? WideToUtf8(w->GetText()) : "(none)";
  }
  uint32_t OverlayColour() const {
    auto* overlay = dynamic_cast<CPGGameDebugOverlay*>(widget->GetVisualWorld()->GetDebugOverlay());
    return overlay ? overlay->GetOverlay()->GetColour() : 0;
  }
  std::optional<CTestRecordDisplay> display;  // for the tests that draw
};

}  // namespace

TEST_F(GUIGameWidgetDebugTest, WithoutTheSwitchFileOrTheKeyThereAreNoLabelsNoLogLayerAndNoDebugKeys) {
  for (const bool switchFile : {false, true}) {
    SCOPED_TRACE(switchFile);
    StartDebugGame(switchFile, switchFile ? 0 : 1);
    if (HasFatalFailure()) return;
    EXPECT_EQ(widget->GetDebugControls(), 0u);
    EXPECT_EQ(widget->FindChild("lb_gdstep"), nullptr);
    EXPECT_EQ(widget->GetDebugLogOutput(), nullptr);
    ui.Key(SDL_SCANCODE_F11);
    ui.Key(SDL_SCANCODE_KP_0);
    Frame();
    EXPECT_EQ(OverlayColour(), 0xFFFFFFFFu);
    EXPECT_EQ(CBaseTimer::Instance()->GetTimeScale(), 1.0f);
    ui.Desktop().RemoveChild(widget, 1);
    widget = nullptr;
    std::filesystem::remove(folder.Tmp() / "dbg.dat");
  }
}

TEST_F(GUIGameWidgetDebugTest, LabelsShowStepSpeedAndFrameRateAndF10F11Act) {
  StartDebugGame(true, 1);
  if (HasFatalFailure()) return;
  ASSERT_EQ(widget->GetDebugControls(), 1u);
  for (const char* name : {"lb_fps", "lb_product", "lb_addon1_installed", "lb_speed", "btn_reload_map",
                           "btn_SwitchMap", "lb_gdstep", "lb_addon2_installed", "lb_combatoff"}) {
    EXPECT_NE(widget->FindChild(name), nullptr) << name;
  }
  EXPECT_EQ(Text("btn_SwitchMap"), "Load Map...");
  EXPECT_FALSE(widget->FindChild("lb_combatoff")->IsVisible());

  // The step label follows the simulation frame by frame.
  const CGdTriggerManager& steps = s->GetGdMain()->GetTriggerManager();
  for (int i = 0; i < 600 && steps.GetCurrentStep() < 120; ++i) {
    Frame();
    ASSERT_EQ(Text("lb_gdstep"), "Gd-Step: " + std::to_string(steps.GetCurrentStep()));
  }
  EXPECT_EQ(Text("lb_gdstep"), "Gd-Step: 120");
  EXPECT_EQ(Text("lb_speed"), "1.00");
  EXPECT_EQ(Text("lb_product"), "Product: Addon2");

  // The frame rate is measured over a third of a second at least: over a
  // second of frames of 1/30 s it changes at most three times.
  CBaseTimer& timer = *CBaseTimer::Instance();
  timer.SetFixedStep(1.0f / 30.0f);
  int changes = 0;
  std::string fps = Text("lb_fps");
  const float start = timer.GetTime();
  while (timer.GetTime() - start < 1.0f) {
    timer.Update();
    Frame();
    if (Text("lb_fps") != fps) ++changes;
    fps = Text("lb_fps");
  }
  timer.ClearFixedStep();
  EXPECT_GE(changes, 1);
  EXPECT_LE(changes, 3);
  EXPECT_NE(fps, "FPS: 0");

  CBaseTimer::Instance()->SetTimeScale(2.0f);
  widget->SetPaused(true);
  Frame();
  EXPECT_EQ(Text("lb_speed"), "2.00 (Paused)");
  widget->SetPaused(false);
  CBaseTimer::Instance()->SetTimeScale(1.0f);

  // F10 shows and hides the log layer; F11 steps the overlay's text colour.
  CGUIDebugLogFileOutput* log = widget->GetDebugLogOutput();
  ASSERT_NE(log, nullptr);
  EXPECT_FALSE(log->IsVisible());
  ui.Key(SDL_SCANCODE_F10);
  EXPECT_TRUE(log->IsVisible());
  ui.Key(SDL_SCANCODE_F10);
  EXPECT_FALSE(log->IsVisible());
  for (const uint32_t colour : {0xFFFFFFFFu, 0xFF000000u, 0xFFFF32FFu, 0xFFFFFFFFu}) {
    EXPECT_EQ(OverlayColour(), colour);
    ui.Key(SDL_SCANCODE_F11);
  }

  // Ctrl+H hides the labels with the panels, Ctrl+R shows them again; the
  // combat label, shown while combat is off, stays hidden with the HUD.
  s->GetGdMain()->GetGameValues().combatTurnOffAll = 1;
  Frame();
  EXPECT_TRUE(widget->FindChild("lb_combatoff")->IsVisible());
  const char* const panels[] = {"gui_top_bar", "gui_action_bar", "gui_minimap", "gui_detail_view"};
  std::vector<bool> shown;
  for (const char* panel : panels) shown.push_back(widget->FindChild(panel) && widget->FindChild(panel)->IsVisible());
  ui.Input().Key(SDL_SCANCODE_LCTRL, true);
  ui.Key(SDL_SCANCODE_H);
  Frame();
  EXPECT_FALSE(widget->FindChild("lb_gdstep")->IsVisible());
  EXPECT_FALSE(widget->FindChild("lb_combatoff")->IsVisible());
  // The world's damage digits stop with the interface.
  const SVisSettings& vis = VisSettingsOf(VisualWorld()->GetVisMain()->GetScene());
  EXPECT_EQ(vis.interfaceHidden, 1u);
  for (const char* panel : panels) {
    ASSERT_NE(widget->FindChild(panel), nullptr) << panel;
    EXPECT_FALSE(widget->FindChild(panel)->IsVisible()) << panel;
  }
  ui.Key(SDL_SCANCODE_R);
  ui.Input().Key(SDL_SCANCODE_LCTRL, false);
  Frame();
  EXPECT_TRUE(widget->FindChild("lb_gdstep")->IsVisible());
  EXPECT_TRUE(widget->FindChild("lb_combatoff")->IsVisible());
  EXPECT_EQ(vis.interfaceHidden, 0u);
  s->GetGdMain()->GetGameValues().combatTurnOffAll = 0;
  for (size_t i = 0; i < std::size(panels); ++i) EXPECT_EQ(widget->FindChild(panels[i])->IsVisible(), shown[i]) << panels[i];
  // The action bar waits for a selection; the others show from the start.
  EXPECT_EQ(std::count(shown.begin(), shown.end(), true), 3);
}

// A real fight before the camera with the damage-digit options on (as the
// options dialog writes them): the hit figure's digits rise; Ctrl+H, which
// hides the interface, holds every digit where it stands until it expires
// unseen (its age runs ahead meanwhile, so within about a second); after
// Ctrl+R the next hits' digits rise again.
TEST_F(GUIGameWidgetDebugTest, DamageDigitsRiseOverAHitFigureAndStandStillWhileCtrlHHidesTheInterface) {
  ASSERT_TRUE(display.emplace().CreateDevice(1024, 768));
  // Modelled fighters: a visual without bounds is never updated, and so its
  // digits would never move.
  vistest::WriteUnitContent(folder.Tmp().Path());
  for (const char* key : {"OptionRenderDigits", "OptionRenderFigureDamageDigits"})
    CConfig::Instance()->SetInt("VisMain", key, 1);
  StartDebugGame(true, 1);
  if (HasFatalFailure()) return;
  std::vector<SGdEntityRef> fighters;
  for (const auto& [team, owner, x] : {std::tuple{human->GetTeam(), human->GetId(), 20.0f},
                                       std::tuple{uint8_t(human->GetTeam() + 1), 0u, 21.0f}}) {
    CGdFigure* f = GdTestCreateFighter(team, x, 20.0f, gdtest::kUnitModelled, owner);
    ASSERT_NE(f, nullptr);
    // Enough health for the whole test.
    f->GetAspectHealth()->SetBase(4000.0f);
    f->GetAspectHealth()->SetCurrent(4000.0f);
    fighters.push_back(f->GetRef());
  }
  VisualWorld()->GetCurrentCameraController()->MoveTo(CGeoVector3(20.0f, 0.0f, 20.0f));
  // The digits over the two: a digit, its height above its figure, its age.
  struct SDigit {
    const CVisDigit* digit;
    float height;
    double age;
  };
  const auto digits = [&fighters] {
    std::vector<SDigit> out;
    for (const SGdEntityRef& ref : fighters) {
      const CDrwNode* visual = CVisManager::Instance()->GetVisual(ref);
      if (!visual) continue;
      for (const CDrwNode* child : visual->GetChildren())
        if (const auto* digit = dynamic_cast<const CVisDigit*>(child))
          out.push_back({digit, digit->GetLocalTransform().translation.y, digit->GetAge()});
    }
    return out;
  };
  // The same digit a frame later: the same node, no younger.
  const auto later = [](const std::vector<SDigit>& now, const SDigit& before) -> const SDigit* {
    for (const SDigit& d : now)
      if (d.digit == before.digit && d.age >= before.age) return &d;
    return nullptr;
  };
  const auto ctrl = [this](SDL_Scancode key) {
    ui.Input().Key(SDL_SCANCODE_LCTRL, true);
    ui.Key(key);
    ui.Input().Key(SDL_SCANCODE_LCTRL, false);
  };
  for (int i = 0; i < 600 && digits().empty(); ++i) TimedFrame();
  ASSERT_FALSE(digits().empty()) << "no hit made a digit";
  // The own fighter's sight clears the fog there: hidden, no digit shows.
  EXPECT_NE(VisualWorld()->GetFogOfWarFlagsAt(20.0f, 20.0f) & kGUIFogInSight, 0u);
  const SDigit first = digits().front();
  for (int i = 0; i < 6; ++i) TimedFrame();
  // 2.5 units a second higher after a fifth of a second.
  const std::vector<SDigit> sixth = digits();
  const SDigit* risen = later(sixth, first);
  ASSERT_NE(risen, nullptr);
  EXPECT_NEAR(risen->height - first.height, 2.5f * 0.2f, 0.05f);
  EXPECT_NEAR(risen->age - first.age, 0.2, 0.01);

  // Hidden: no digit moves, and those shown at the key are gone within two
  // thirds of a second, long before their three seconds.
  ctrl(SDL_SCANCODE_H);
  ASSERT_FALSE(widget->FindChild("gui_top_bar")->IsVisible());
  const std::vector<SDigit> atKey = digits();
  std::vector<SDigit> before = atKey;
  for (int i = 0; i < 20; ++i) {
    TimedFrame();
    const std::vector<SDigit> now = digits();
    for (const SDigit& d : before)
      if (const SDigit* same = later(now, d)) {
        EXPECT_EQ(same->height, d.height) << "frame " << i << ": moved";
      }
    before = now;
  }
  for (const SDigit& d : atKey) EXPECT_EQ(later(before, d), nullptr) << "outlived the hidden interface";

  // Shown again: the next digits rise.
  ctrl(SDL_SCANCODE_R);
  ASSERT_TRUE(widget->FindChild("gui_top_bar")->IsVisible());
  bool rose = false;
  before = digits();
  for (int i = 0; i < 300 && !rose; ++i) {
    TimedFrame();
    const std::vector<SDigit> now = digits();
    for (const SDigit& d : before)
      if (const SDigit* same = later(now, d)) rose = rose || same->height > d.height;
    before = now;
  }
  EXPECT_TRUE(rose);
}

TEST_F(GUIGameWidgetDebugTest, CtrlWCyclesTheRenderModeAndKeypadSlashAndStarRecordAMovie) {
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(1024, 768));
  StartDebugGame(true, 1);
  if (HasFatalFailure()) return;
  const CVisMain* vis = VisualWorld()->GetVisMain();
  ui.Input().Key(SDL_SCANCODE_LCTRL, true);
  for (const uint32_t mode : {1u, 2u, 0u}) {
    ui.Key(SDL_SCANCODE_W);
    EXPECT_EQ(vis->GetTerrainDisplayMode(), mode);
  }

  // Ctrl+keypad / records the world alone while the timer steps 1/30 s;
  // Ctrl+keypad * stops, and frames are measured again.
  const CUIMovieRecorder& recorder = ui.Desktop().GetMovieRecorder();
  CBaseTimer& timer = *CBaseTimer::Instance();
  ui.Key(SDL_SCANCODE_KP_DIVIDE);
  ui.Input().Key(SDL_SCANCODE_LCTRL, false);
  EXPECT_TRUE(recorder.IsRecording());
  for (int i = 0; i < 3; ++i) timer.Update();  // past the average of measured frames
  EXPECT_FLOAT_EQ(timer.GetFrameTime(), 1.0f / 30.0f);
  ui.Input().Key(SDL_SCANCODE_LCTRL, true);
  ui.Key(SDL_SCANCODE_KP_MULTIPLY);
  ui.Input().Key(SDL_SCANCODE_LCTRL, false);
  EXPECT_FALSE(recorder.IsRecording());
  // Without Ctrl the keypad keys record nothing.
  ui.Key(SDL_SCANCODE_KP_DIVIDE);
  EXPECT_FALSE(recorder.IsRecording());
  // The console's mode 1 takes the whole screen.
  widget->StartMovieRecording(1);
  EXPECT_TRUE(recorder.IsRecording());
  widget->StopMovieRecording();
  EXPECT_FALSE(recorder.IsRecording());
  // The game's views go before the display that holds them.
  ui.Desktop().RemoveChild(widget, 1);
  widget = nullptr;
}

// Each drawn frame while recording is a numbered file in the game folder,
// for the world alone (0) or the whole screen (1); a new recording counts
// from 0 again. The back buffer comes from the display services' fake.
TEST_F(GUIGameWidgetDebugTest, ARecordingWritesOneNumberedFramePerDrawnFrame) {
  StartDebugGame(true, 1);
  if (HasFatalFailure()) return;
  CUiFakeTextures textures;
  const auto frame = [this](uint32_t n) {
    char name[32];
    std::snprintf(name, sizeof name, "movie_%05u.tga", n);
    return folder.Tmp() / name;
  };
  for (const int32_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    widget->StartMovieRecording(mode);
    Frames(3);
    widget->StopMovieRecording();
    Frame();
    for (uint32_t n = 0; n < 3; ++n) {
      EXPECT_TRUE(std::filesystem::is_regular_file(frame(n))) << frame(n);
      EXPECT_GT(std::filesystem::file_size(frame(n)), 0u);
    }
    EXPECT_FALSE(std::filesystem::exists(frame(3))) << "a frame after the stop";
    for (uint32_t n = 0; n < 3; ++n) std::filesystem::remove(frame(n));
  }
}

TEST_F(GUIGameWidgetDebugTest, TheConsolesSquareShotIs1024PixelsForAnyOtherSize) {
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(1024, 768));
  StartDebugGame(true, 1);
  if (HasFatalFailure()) return;
  const std::string shot = folder.Tmp() / "square.png";
  EXPECT_EQ(widget->ConsoleScreenshot("", 2048), 0);
  ASSERT_EQ(widget->ConsoleScreenshot(shot, 3000), 1);
  SDspRgbaImage image;
  std::string error;
  EXPECT_TRUE(TestReadImageFile(shot, image, &error)) << error;
  EXPECT_EQ(image.width, 1024u);
  EXPECT_EQ(image.height, 1024u);
  ui.Desktop().RemoveChild(widget, 1);
  widget = nullptr;
}

TEST_F(GUIGameWidgetDebugTest, ReloadRestartsTheMapAndThePickerStartsTheChosenOne) {
  std::filesystem::create_directories(folder.Tmp() / "base/map/Sub");
  CLogTeamSetupList teams;
  teams.Add(LogTestTeamSetup());
  LogTestWriteMap(folder.Tmp() / "base/map/Sub/b.map", 5, &teams);
  LogTestWriteMap(folder.Tmp() / "base/map/A.MAP", 5, &teams);
  folder.WriteFile("base/map/notes.txt", "");
  EXPECT_EQ(CGUIMapPicker::ListMaps("base/map"), (std::vector<std::string>{"base/map/A.MAP", "base/map/Sub/b.map"}));
  EXPECT_TRUE(CGUIMapPicker::ListMaps("base/none").empty());

  StartDebugGame(true, 1);
  if (HasFatalFailure()) return;
  Frames(30);
  const CLogTypeBase* before = widget->GetLogType();
  widget->ReloadMap();
  for (int i = 0; i < 60 && widget->GetLogType() == before; ++i) Frame();
  EXPECT_NE(widget->GetLogType(), before);
  EXPECT_EQ(widget->GetMapPath(), "map/test.map");
  EXPECT_EQ(widget->GetLogType()->GetGdMain()->GetTriggerManager().GetCurrentStep(), 0u);
  PassLoadScreen();

  widget->OpenMapPicker();
  auto* picker = dynamic_cast<CGUIMapPicker*>(widget->FindChild(CGUIMapPicker::kName));
  ASSERT_NE(picker, nullptr);
  ASSERT_EQ(picker->GetMaps().size(), 2u);
  const SUIRect r = picker->GetMapButton(1)->GetAbsoluteRect();
  Click(1, (r.left + r.right) / 2.0f, (r.top + r.bottom) / 2.0f);
  for (int i = 0; i < 60 && widget->GetMapPath() != "base/map/Sub/b.map"; ++i) Frame();
  EXPECT_EQ(widget->GetMapPath(), "base/map/Sub/b.map");
  EXPECT_EQ(widget->FindChild(CGUIMapPicker::kName), nullptr);
}

TEST_F(GUIGameWidgetDebugTest, TheWidgetsDebugPageNamesTheTerrainUnderTheMouseAndTheMap) {
  StartDebugGame(true, 1);
  if (HasFatalFailure()) return;
  MoveTo(512, 400);
  const std::string text = widget->GetDebugPageText();
  EXPECT_EQ(text.rfind("GUI Game Widget:\nTerrain intersection: ", 0), 0u) << text;
  EXPECT_NE(text.find("Nodes hit (ray): "), std::string::npos) << text;
  EXPECT_EQ(text.find("Nodes hit (rect): "), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - std::string("map/test.map").size()), "map/test.map");
  CGeoVector3 hit;
  if (controls->PickTerrain(controls->GetCursorX(), controls->GetCursorY(), hit)) {
    EXPECT_NE(text.find("\nUV: U: "), std::string::npos) << text;
  } else {
    EXPECT_NE(text.find("no hit\n"), std::string::npos) << text;
  }
  // The page is one of the overlay's while the controls live.
  auto* overlay = dynamic_cast<CPGGameDebugOverlay*>(widget->GetVisualWorld()->GetDebugOverlay());
  ASSERT_NE(overlay, nullptr);
  EXPECT_GE(overlay->GetOverlay()->GetPageCount(), 1u);
}

// Through the whole widget with the debug keys on: Z shows and hides the
// overlay, X and C page forwards and back, V (Alt held or not) and B step the page's value;
// C still toggles the crusade tool and B the spell book. N goes on from the
// iso camera to the free one.
TEST_F(GUIGameWidgetDebugTest, ZXCVBWorkTheOverlayWhileCAndBKeepTheirHotKeysAndNCyclesTheCamera) {
  StartDebugGame(true, 1);
  if (HasFatalFailure()) return;
  auto* overlay = dynamic_cast<CPGGameDebugOverlay*>(widget->GetVisualWorld()->GetDebugOverlay());
  ASSERT_NE(overlay, nullptr);
  const CDebugMythbinder2Main& pages = *overlay->GetOverlay();
  const CGUIIngameDialogManager* dialogs = widget->GetIngameDialogManager();
  ASSERT_NE(dialogs, nullptr);
  const bool spellBook = dialogs->IsCharacterDialogVisible(CGUIIngameDialogManager::kSpellBook);
  const CGUIMouseTool* tool = controls->GetCurrentMouseTool();
  ASSERT_FALSE(overlay->IsShown());
  ASSERT_EQ(pages.GetPosition(), 0);
  ASSERT_EQ(pages.GetValue(), 0);

  ui.Key(SDL_SCANCODE_Z);
  EXPECT_TRUE(overlay->IsShown());
  ui.Key(SDL_SCANCODE_X);
  EXPECT_EQ(pages.GetPosition(), 1);
  ui.Key(SDL_SCANCODE_C);
  EXPECT_EQ(pages.GetPosition(), 0);
  EXPECT_NE(controls->GetCurrentMouseTool(), tool) << "C enters the crusade tool too";
  ui.Key(SDL_SCANCODE_C);
  EXPECT_EQ(pages.GetPosition(), int32_t(pages.GetPageCount()) - 1);
  EXPECT_EQ(controls->GetCurrentMouseTool(), tool) << "a second C leaves it";
  ui.Key(SDL_SCANCODE_X);
  ASSERT_EQ(pages.GetPosition(), 0);
  ui.Key(SDL_SCANCODE_V);
  EXPECT_EQ(pages.GetValue(), 1);
  ui.Key(SDL_SCANCODE_B);
  EXPECT_EQ(pages.GetValue(), 0);
  ui.Input().Key(SDL_SCANCODE_LALT, true);
  ui.Key(SDL_SCANCODE_V);
  ui.Input().Key(SDL_SCANCODE_LALT, false);
  EXPECT_EQ(pages.GetValue(), 1) << "V steps with Alt held too";
  EXPECT_NE(dialogs->IsCharacterDialogVisible(CGUIIngameDialogManager::kSpellBook), spellBook);
  ui.Key(SDL_SCANCODE_B);
  EXPECT_EQ(dialogs->IsCharacterDialogVisible(CGUIIngameDialogManager::kSpellBook), spellBook);
  ui.Key(SDL_SCANCODE_Z);
  EXPECT_FALSE(overlay->IsShown());

  ASSERT_EQ(VisualWorld()->GetCameraMode(), uint32_t(IGUIVisualWorld::kCameraIso));
  ui.Key(SDL_SCANCODE_N);
  EXPECT_EQ(VisualWorld()->GetCameraMode(), uint32_t(IGUIVisualWorld::kCameraFree));
}

// Ctrl+U places the console's choice where the pointer meets the ground: an
// "RTS" unit is a 4038 of the unit's id and kind, the point and the choice's
// fields at their widths; the kind in other letter cases sends nothing.
// Ctrl+Y sends the avatar-to-point cheat, 4018 code 4, at the same point,
// whose step moves the avatar there.
TEST_F(GUIGameWidgetDebugTest, CtrlUPlacesTheChosenUnitAndCtrlYSendsTheAvatarCheatAtThePointer) {
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(1024, 768));
  StartDebugGame(true, 1);
  if (HasFatalFailure()) return;
  MoveTo(512, 400);
  // The camera comes to rest at its start first.
  CGeoVector3 hit, last(-1.0f, 0.0f, -1.0f);
  for (int i = 0; i < 300; ++i) {
    ASSERT_TRUE(controls->PickTerrain(controls->GetCursorX(), controls->GetCursorY(), hit));
    if (hit.x == last.x && hit.z == last.z) break;
    last = hit;
    Frame();
  }
  ASSERT_EQ(hit.x, last.x);
  ASSERT_EQ(hit.z, last.z);
  CBaseMemoryStreamOutput place;
  StreamWrite<uint32_t>(place, gdtest::kUnitWarrior);
  StreamWrite<uint32_t>(place, CResUnitID::kKindRTS);
  StreamWrite<float>(place, hit.x);
  StreamWrite<float>(place, hit.z);
  StreamWriteString(place, "pl_1");
  StreamWriteString(place, "team_a");
  StreamWrite<uint16_t>(place, 3);
  StreamWrite<uint32_t>(place, 2);
  CBaseMemoryStreamOutput cheat;
  StreamWrite<uint32_t>(cheat, human->GetId());
  StreamWrite<uint8_t>(cheat, 4);
  StreamWrite<uint8_t>(cheat, 0);
  StreamWrite<float>(cheat, hit.x);
  StreamWrite<float>(cheat, hit.z);
  StreamWrite<uint32_t>(cheat, 0);
  StreamWrite<uint32_t>(cheat, 0);
  const auto bytes = [](const CBaseMemoryStreamOutput& out) {
    return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  };
  const auto ctrl = [this](SDL_Scancode key) {
    ui.Input().Key(SDL_SCANCODE_LCTRL, true);
    ui.Key(key);
    ui.Input().Key(SDL_SCANCODE_LCTRL, false);
  };
  for (const char* kind : {"RTS", "Rts"}) {
    SCOPED_TRACE(kind);
    widget->SetPlaceUnitChoice({kind, gdtest::kUnitWarrior, "pl_1", "team_a", 3, 2});
    sent.clear();
    ctrl(SDL_SCANCODE_U);
    if (std::string(kind) == "RTS") {
      EXPECT_EQ(sent, (std::vector<SSent>{{kLogCmdPlaceUnit, bytes(place)}}));
    } else {
      EXPECT_TRUE(sent.empty());
    }
  }
  // The cheat's step puts the avatar on the pointer's spot, idle.
  const float away = hit.x > 20.0f ? -8.0f : 8.0f;
  CGdFigure* avatar = GdTestCreateFighter(human->GetTeam(), hit.x + away, hit.z, gdtest::kUnitWolf, human->GetId());
  ASSERT_NE(avatar, nullptr);
  human->SetAvatarFigure(avatar->GetId());
  sent.clear();
  ctrl(SDL_SCANCODE_Y);
  EXPECT_EQ(sent, (std::vector<SSent>{{kLogCmdActivateCheat, bytes(cheat)}}));
  Frames(9);
  const CGeoVector3 at = avatar->GetWorldPosition();
  EXPECT_LT(std::hypot(at.x - hit.x, at.z - hit.z), 1.0f) << at.x << " " << at.z;
  EXPECT_TRUE(GdIsFigureIdle(*avatar));
  // The game's views go before the display that holds them.
  ui.Desktop().RemoveChild(widget, 1);
  widget = nullptr;
}

// With debug controls, N's free camera moves on W, turns on Delete and comes
// 15 m nearer on Page Up; the debug camera after it lifts on R and pitches
// on the apostrophe. The slash shows the out-of-character camera: while Left
// Alt is held W and a right drag move it, not the game's camera; a right
// press holds the system cursor at its pixel until the release.
TEST_F(GUIGameWidgetDebugTest, TheFreeAndDebugCamerasSteerByKeysAndLeftAltSteersTheOutOfCharacterCamera) {
  StartDebugGame(true, 1);
  if (HasFatalFailure()) return;
  CUiFakeTextures textures;
  textures.SetResolution(2048, 1536);
  CPGGameVisualWorld& world = *VisualWorld();
  const auto hold = [this](SDL_Scancode key, int frames) {
    ui.Input().Key(key, true);
    Frames(frames);
    ui.Input().Key(key, false);
    Frame();
  };
  const auto far = [](const CGeoVector3& a, const CGeoVector3& b) { return (a - b).Length() > 1.0f; };
  constexpr uint32_t kDebug = IGUIVisualWorld::kCameraDebug;
  constexpr uint32_t kOutside = IGUIVisualWorld::kCameraOutOfCharacter;
  // The pointer away from the screen's border, which would scroll the camera.
  MoveTo(512.0f, 300.0f);
  ui.Key(SDL_SCANCODE_N);
  ASSERT_EQ(world.GetCameraMode(), uint32_t(IGUIVisualWorld::kCameraFree));
  auto& free = dynamic_cast<CVisFreeCameraController&>(*world.GetCameraController(IGUIVisualWorld::kCameraFree));
  const CGeoVector3 look = free.GetLookAtPoint();
  hold(SDL_SCANCODE_W, 10);
  EXPECT_TRUE(far(free.GetLookAtPoint(), look));
  const float yaw = free.GetYaw();
  hold(SDL_SCANCODE_DELETE, 3);
  EXPECT_GT(free.GetYaw(), yaw);
  Frames(30);
  const float distance = free.GetDistance();
  hold(SDL_SCANCODE_PAGEUP, 1);
  EXPECT_NEAR(free.GetDistanceGoal(), distance - 15.0f, 0.5f);

  ui.Key(SDL_SCANCODE_N);
  ASSERT_EQ(world.GetCameraMode(), uint32_t(IGUIVisualWorld::kCameraDebug));
  // The debug cameras glide to their goals: the goals show the keys at once.
  const auto goal = [&world](uint32_t mode) {
    return dynamic_cast<const CVisDebugCameraController&>(*world.GetCameraController(mode)).GetGoalTransform().translation;
  };
  const auto& debug = dynamic_cast<const CVisDebugCameraController&>(*world.GetCameraController(kDebug));
  const CGeoVector3 eye = goal(kDebug);
  hold(SDL_SCANCODE_R, 10);
  EXPECT_GT(goal(kDebug).y, eye.y + 1.0f);
  const float pitch = debug.GetGoalAngles().pitch;
  hold(SDL_SCANCODE_APOSTROPHE, 3);
  EXPECT_NE(debug.GetGoalAngles().pitch, pitch);

  ASSERT_EQ(world.GetOutOfCharacterCamera(), nullptr);
  ui.Key(SDL_SCANCODE_SLASH);
  ASSERT_NE(world.GetOutOfCharacterCamera(), nullptr);
  ui.Input().Key(SDL_SCANCODE_LALT, true);
  Frame();
  const CGeoVector3 gameEye = goal(kDebug);
  const CGeoVector3 outsideEye = goal(kOutside);
  hold(SDL_SCANCODE_W, 10);
  EXPECT_TRUE(far(goal(kOutside), outsideEye));
  EXPECT_FALSE(far(goal(kDebug), gameEye)) << "the game's camera stays";
  const CGeoVector3 walked = goal(kOutside);
  Button(SDL_BUTTON_RIGHT, true);
  ASSERT_FALSE(textures.GetCursorClips().empty());
  EXPECT_EQ(textures.GetCursorClips().back(), (CUiFakeTextures::SClip{1024, 600, 1, 1, false}));
  for (int i = 1; i <= 5; ++i) MoveTo(512.0f + 20.0f * float(i), 300.0f);
  Button(SDL_BUTTON_RIGHT, false);
  EXPECT_TRUE(textures.GetCursorClips().back().release);
  EXPECT_TRUE(far(goal(kOutside), walked));
  EXPECT_FALSE(far(goal(kDebug), gameEye));
  ui.Input().Key(SDL_SCANCODE_LALT, false);
  Frame();
  hold(SDL_SCANCODE_W, 10);
  EXPECT_TRUE(far(goal(kDebug), gameEye)) << "without Alt the keys steer the game's camera again";
  ui.Key(SDL_SCANCODE_SLASH);
  EXPECT_EQ(world.GetOutOfCharacterCamera(), nullptr);
}
