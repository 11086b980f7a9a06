// The options dialog: what a stored setting shows and what OK writes back,
// the resolution list, the restart, the Default buttons, what acts at once
// and what stays after Cancel, and the two commands of a running game.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GUIReplaySums.h"
#include "GUIRunningGameTest.h"
#include "GUITestLayouts.h"
#include "ReplayCheck.h"
#include "base/Config.h"
#include "dsp/DspBaseMain.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "gd/core/GtGameSettings.h"
#include "gui/GUIDialogOptions.h"
#include "platform/display/DspRecordDevice.h"
#include "platform/window/Window.h"
#include "rpg/RPGData.h"
#include "snd/SndMain.h"
#include "snd/SndMusicManager.h"
#include "support/DspTestRecordDisplay.h"
#include "support/GdTestGame.h"
#include "support/LogTestLockstep.h"
#include "support/NetTestHub.h"
#include "support/PgTestGameFolder.h"
#include "support/UiDriver.h"
#include "support/UiTestDesktop.h"
#include "ui/UIDesktop.h"
#include "ui/UIDropDown.h"
#include "ui/UIScreenLayout.h"
#include "ui/UISlider.h"
#include "ui/UIToolkit.h"

namespace {

using OptionsDialog = CGUIDialogOptions;

// 2048 MiB, which is 2147483648 bytes. The operand is widened before the shift because the result
// no longer fits a signed 32-bit int.
uint64_t BigMachine() { return uint64_t{2048} << 20; }
// 536870912 bytes, exactly the limit at which the texture list still has the short form.
uint64_t SmallMachine() { return uint64_t{512} << 20; }

// The arguments come as width, height and rate, with the depth last because it is nearly always
// 32. The structure wants the depth before the rate, so the two change places here.
SDspDisplayMode DisplayMode(uint32_t w, uint32_t h, uint32_t hz, uint32_t bits = 32) { return {w, h, bits, hz, 0}; }

// The quit messages posted so far (taken from the queue).
std::vector<plat::WParam> TakeQuits() {
  // Empties the whole queue and drops messages of other kinds, so a second call in a row returns
  // nothing. The kept number is the exit code; a restart posts 1.
  std::vector<plat::WParam> quits;
  plat::SMessage m;
  while (plat::PeekMessage(m)) {
    if (m.message == plat::WM_QUIT) quits.push_back(m.wParam);
  }
  return quits;
}

// The toolkit with a silent sound system, the options' layouts and a
// display over the recording device whose adapter offers `modes`.
class GUIDialogOptionsTest : public testing::Test {
 protected:
  GUIDialogOptionsTest() {
    // The dialog finds its controls by their names in the layouts, so these have to be written
    // before a dialog is opened.
    WriteGuiOptionsTestLayouts(game);
    SSndStartupSettings settings;
    settings.device = ESndDevice::None;
    settings.feederThread = false;
    sound = std::make_unique<CSndMain>(settings, SSndCrossFadeConfig());
    // The toolkit takes its sound system at initialization, so it is started again with the one
    // made above; otherwise the volume sliders would have nothing to act on.
    ShutdownUIToolkit();
    InitUIToolkit(1024, 768, false, "", &localization, sound.get(), nullptr);
    // A fixed amount of memory keeps the length of the texture list independent of the machine the
    // tests run on.
    OptionsDialog::SetMemoryQuery(&BigMachine);
    // The wide flag, the running screen mode and the shader flag are global and outlast a dialog,
    // so they are reset here and again in the destructor.
    UISetWideScreen(0);
    UISetScreenMode({});
    g_UseShaderModel2 = true;
    // In sorted order already, so the tests can use the positions as entries: 0 is 1024 x 768, 1
    // is 1280 x 800, 2 and 3 are 1280 x 1024 at 60 and 75 Hz.
    SetModes({DisplayMode(1024, 768, 60), DisplayMode(1280, 800, 60), DisplayMode(1280, 1024, 60), DisplayMode(1280, 1024, 75)});
    // A quit message left by an earlier test would be counted as a restart of this one.
    TakeQuits();
  }
  ~GUIDialogOptionsTest() override {
    // First of all, while the desktop and the sound system the dialog uses still exist.
    Close();
    OptionsDialog::SetMemoryQuery(nullptr);
    UISetWideScreen(0);
    UISetScreenMode({});
    g_UseShaderModel2 = true;
    TakeQuits();
  }

  // Replaces the adapter's modes and the pixel shader version, then builds the display anew so
  // that the dialog reads the new values. The list must not be empty, since the device is created
  // with its first mode. The depth of a mode is not used: every mode is offered with the same
  // 32-bit format.
  void SetModes(const std::vector<SDspDisplayMode>& modes, uint32_t pixelShader = 0x300) {
    SDspRecordAdapter a = DspDefaultRecordAdapter();
    a.modes.clear();
    for (const SDspDisplayMode& m : modes) a.modes.push_back({m.width, m.height, m.refreshRate, D3DFMT_X8R8G8B8});
    display.Recorder().SetAdapters({a});
    display.Recorder().SetShaderVersions(0x300, pixelShader);
    display.RestartDisplay();
    ASSERT_TRUE(display.CreateDevice(modes.front().width, modes.front().height));
  }

  // At most one dialog exists at a time: the one before is removed first, also when it has already
  // reported its result. The returned reference ends with the next Open or Close.
  CGUIDialogOptions& Open(uint32_t wide = 0) {
    Close();
    dialog = wide ? new CGUIDialogOptions(nullptr, 0, 1) : new CGUIDialogOptions(nullptr, 0);
    dialog->SetResultDelegate(
        CBaseDelegateImpl2<GUIDialogOptionsTest, CUIDialog*, EMessageBoxResult>(this, &GUIDialogOptionsTest::OnResult));
    dialog->SetModal(1);
    CUIDesktop::Instance()->AddChild(dialog);
    return *dialog;
  }
  // May be called with no dialog open, as the first Open of a test does.
  void Close() {
    if (dialog) CUIDesktop::Instance()->RemoveChild(dialog, 1);
    dialog = nullptr;
  }
  void OnResult(CUIDialog* /*d*/, EMessageBoxResult result) { results.push_back(result); }

  // Takes the name without the common prefix. A control of another class ends the test with
  // std::bad_cast.
  CUIDropDown& Drop(const std::string& name) {
    return dynamic_cast<CUIDropDown&>(*dialog->FindChild("gui_dialog_options_" + name));
  }
  CUISlider& Slider(const std::string& name) {
    return dynamic_cast<CUISlider&>(*dialog->FindChild("gui_dialog_options_" + name));
  }
  void ClickOk() { driver.Click("gui_dialog_options_ok_button"); }
  void ClickCancel() { driver.Click("gui_dialog_options_cancel_button"); }
  float Volume(uint32_t category) { return sound->GetVolumeControl().GetVolume(category).current; }

  // Asked for anew at each use, because tests destroy the configuration and a kept reference would
  // dangle.
  CConfig& Config() { return *CConfig::Instance(); }

  CPgTestGameFolder game;
  CTestRecordDisplay display{0, 1024, 768};
  // Members are destroyed in reverse order, so the localization and the sound system, both
  // declared ahead of the desktop, outlive it.
  CUiFakeLocalization localization;
  std::unique_ptr<CSndMain> sound;
  CUiTestDesktop ui;
  // The driver runs a frame of the desktop through this function whenever its input needs one to
  // take effect.
  CUiDriver driver{ui.Input(), [this] { ui.Frame(); }};
  CGUIDialogOptions* dialog = nullptr;
  // Not cleared by Open, so a test that opens several dialogs sees the results of all of them in
  // order.
  std::vector<EMessageBoxResult> results;
};

}  // namespace

// A stored value that no entry shows is replaced by the option's fallback
// before it is shown, and OK writes what is shown.
TEST_F(GUIDialogOptionsTest, StoredValuesAreShownAndOkWritesTheShownEntry) {
  struct SCase {
    const char* what;
    // Written as "section.key" and split at the first dot below. An empty list stands for a
    // configuration without the setting.
    std::vector<std::pair<const char*, const char*>> stored;  // (section.key, text)
    const char* drop;      // or a slider
    // For a drop-down the index of the selected entry, for a slider its whole-number position.
    int32_t shown;         // entry or slider position; -1 none
    const char* section;
    const char* key;
    // Compared as a float whatever type the setting has, so one column serves them all.
    float written;
  };
  // Out-of-range values do not all end alike. Music 1.5 is replaced by the fallback 0.5, shown at
  // 50. The mouse speed is limited instead: 10 becomes the lowest value, 30, at position 0. The
  // speed slider moves in steps of 0.6 from 30, so 61 lies at (61 - 30) / 0.6 = 51.67, is shown at
  // 51 and comes back as 30 + 51 * 0.6 = 60.6. Opening the dialog and pressing OK can thus change
  // a value slightly.
  const SCase cases[] = {
      {"no texture bias", {}, "graphics_textureoptions_dropdown", 1, "VisMain", "OptionTextureSizeBias", -1.0f},
      {"anisotropy 1", {{"VisMain.OptionTerrainTextureAnisotropy", "1"}}, "graphics_anisotropyoptions_dropdown", 0,
       "VisMain", "OptionTerrainTextureAnisotropy", 1},
      {"anisotropy 3", {{"VisMain.OptionTerrainTextureAnisotropy", "3"}}, "graphics_anisotropyoptions_dropdown", 0,
       "VisMain", "OptionTerrainTextureAnisotropy", 1},
      {"perspective 5", {{"gui.toggle_perspective_mode", "5"}}, "game_toggleperspective_dropdown", 0, "gui",
       "toggle_perspective_mode", 0},
      {"water 7", {{"VisMain.OptionWaterQuality", "7"}}, "graphics_wateroptions_dropdown", 2, "VisMain",
       "OptionWaterQuality", 2},
      {"glow 0", {{"VisMain.OptionEnableGlow", "0"}}, "graphics_glowoptions_dropdown", 1, "VisMain",
       "OptionEnableGlow", 1},
      {"invert 0.5", {{"gui.Cam3rdInvertY", "0.5"}}, "game_invertyaxis_dropdown", 1, "gui", "Cam3rdInvertY", 1.0f},
      {"invert -1", {{"gui.Cam3rdInvertY", "-1.0"}}, "game_invertyaxis_dropdown", 0, "gui", "Cam3rdInvertY", -1.0f},
      {"music 1.5", {{"Application.MusicVolume", "1.5"}}, "audio_musicoptions_slider", 50, "Application",
       "MusicVolume", 0.5f},
      {"effects -0.1", {{"Application.Fx3dVolume", "-0.1"}}, "audio_effectoptions_slider", 20, "Application",
       "Fx3dVolume", 0.2f},
      {"speed 61", {{"gui.CamMovementSpeed", "61.0"}}, "game_mousespeed_slider", 51, "gui", "CamMovementSpeed", 60.6f},
      {"speed 10", {{"gui.CamMovementSpeed", "10.0"}}, "game_mousespeed_slider", 0, "gui", "CamMovementSpeed", 30.0f},
      {"shadow filter 7",
       {{"VisMain.OptionShadowMapFilter", "7"}, {"VisMain.OptionShadowMap", "1"}, {"VisMain.OptionShadowObjects", "1"}},
       "graphics_shadowoptions_dropdown", 4, "VisMain", "OptionShadowMapFilter", 2},
      {"shader 5", {{"Application.MaxShader", "5"}}, "graphics_shaderoptions_dropdown", 1, "Application", "MaxShader",
       0},
      {"sight 120", {{"VisMain.FilterMaxDistance", "120"}}, "graphics_rangeofsight_dropdown", 0, "VisMain",
       "FilterMaxDistance", 100.0f},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The path comes from the living configuration, so the file goes first and the object after
    // it. The next use then starts without the settings of the case before.
    std::remove(Config().GetPath().c_str());
    CConfig::Destroy();
    for (const auto& [at, text] : c.stored) {
      const std::string s(at);
      // "gui.CamMovementSpeed" gives the section "gui" and the key "CamMovementSpeed".
      Config().SetString(s.substr(0, s.find('.')), s.substr(s.find('.') + 1), text);
    }
    Open();
    const std::string name = c.drop;
    // The ending of the control's name decides whether a slider's position or a drop-down's entry
    // is read.
    const int32_t shown =
        name.ends_with("_slider") ? static_cast<int32_t>(Slider(name).GetPos()) : Drop(name).GetSelectedIndex();
    EXPECT_EQ(shown, c.shown);
    ClickOk();
    // 12345 is no expected value, so a key that OK did not write cannot pass for a written one.
    EXPECT_FLOAT_EQ(Config().GetFloat(c.section, c.key, 12345.0f), c.written);
  }
  // A stored MaxShader other than 0 and 257 is written back already at opening.
  std::remove(Config().GetPath().c_str());
  CConfig::Destroy();
  Config().SetUInt("Application", "MaxShader", 5);
  Open();
  // Read before any click on OK. The default 99 shows that the 0 was really stored.
  EXPECT_EQ(Config().GetUInt("Application", "MaxShader", 99), 0u);
  // One OK for each case of the table. The last dialog was opened without a click and adds none.
  EXPECT_EQ(results, (std::vector<EMessageBoxResult>(std::size(cases), kMessageBoxOk)));
}

TEST_F(GUIDialogOptionsTest, WithAtMost512MiBTheTextureListHasTwoEntriesAndABiasOfZeroStays) {
  // The amount of memory is asked for while the dialog is built, so it is changed before Open.
  OptionsDialog::SetMemoryQuery(&SmallMachine);
  Config().SetFloat("VisMain", "OptionTextureSizeBias", 0.0f);
  Open();
  EXPECT_EQ(Drop("graphics_textureoptions_dropdown").GetItemCount(), 2);
  // Bias 0 belongs to the third entry, which this list lacks. Nothing is selected then, in place
  // of a neighbouring entry that would change the setting.
  EXPECT_EQ(Drop("graphics_textureoptions_dropdown").GetSelectedIndex(), -1);
  ClickOk();
  // With nothing selected OK leaves the stored 0 alone; the default 9 tells it from a removed key.
  EXPECT_EQ(Config().GetFloat("VisMain", "OptionTextureSizeBias", 9.0f), 0.0f);
  OptionsDialog::SetMemoryQuery(&BigMachine);
  Open();
  EXPECT_EQ(Drop("graphics_textureoptions_dropdown").GetItemCount(), 3);
  // The same stored 0 finds its entry again once the list is long enough, which shows that the OK
  // above did no harm to it.
  EXPECT_EQ(Drop("graphics_textureoptions_dropdown").GetSelectedIndex(), 2);
}

TEST(GUIResolutionList, ModesAreFilteredMergedSortedAndLabelledWithTheirRatio) {
  // Fifteen modes of which ten remain. The repeated 1280 x 1024 at 60 Hz is merged, and four are
  // refused: the one with 16 bits, 640 x 480, 1024 x 576 and the one at 47 Hz. Their neighbours
  // 1024 x 600 and 48 Hz are kept, which pins the limits from both sides.
  const std::vector<SDspDisplayMode> modes = {
      DisplayMode(1280, 1024, 75), DisplayMode(1280, 1024, 60), DisplayMode(1280, 1024, 60, 32), DisplayMode(1366, 768, 60),
      DisplayMode(1360, 768, 60),  DisplayMode(1440, 900, 60),  DisplayMode(1680, 1050, 60),     DisplayMode(1280, 768, 60),
      DisplayMode(2560, 1080, 60), DisplayMode(1024, 600, 60),  DisplayMode(1024, 768, 60, 16),  DisplayMode(640, 480, 60),
      DisplayMode(1024, 576, 60),  DisplayMode(1024, 768, 47),  DisplayMode(1024, 768, 48)};
  std::vector<std::u16string> labels;
  for (const SDspDisplayMode& m : GUIAcceptedDisplayModes(modes)) labels.push_back(GUIDisplayModeLabel(m));
  // A ratio is matched with some tolerance: 1366 / 768 is 1.779 and 1360 / 768 is 1.771, and both
  // are labelled 16:9 (1.778). 1280 x 768 with 1.667 is near none of the known ratios. Such a
  // label ends after the rate, with the blank still there.
  const std::vector<std::u16string> expected = {
      u"1024 \u00D7 600 60Hz ",         u"1024 \u00D7 768 48Hz (4:3)",    u"1280 \u00D7 768 60Hz ",         u"1280 \u00D7 1024 60Hz (5:4)",
      u"1280 \u00D7 1024 75Hz (5:4)",   u"1360 \u00D7 768 60Hz (16:9)",   u"1366 \u00D7 768 60Hz (16:9)",
      u"1440 \u00D7 900 60Hz (16:10)",  u"1680 \u00D7 1050 60Hz (16:10)", u"2560 \u00D7 1080 60Hz "};
  EXPECT_EQ(labels, expected);
  EXPECT_EQ(GUIDisplayModeLabel(DisplayMode(1024, 600, 60)), u"1024 \u00D7 600 60Hz ");
  EXPECT_EQ(CompareDisplayModes(DisplayMode(1280, 1024, 60), DisplayMode(1280, 1024, 75)), -1);
  // The depth takes no part in the comparison, so modes that differ only in it count as equal.
  EXPECT_EQ(CompareDisplayModes(DisplayMode(1280, 1024, 60, 16), DisplayMode(1280, 1024, 60)), 0);
  // The width decides first: 1366 is greater than 1360 although 768 is less than 1024.
  EXPECT_EQ(CompareDisplayModes(DisplayMode(1366, 768, 60), DisplayMode(1360, 1024, 60)), 1);

  struct SWide {
    uint32_t w, h;
    bool wide;
  };
  // Wide means clearly wider than 4:3. 1024 / 768 is 1.333 and not wide, 1400 / 1000 is 1.4 and
  // already is, although it has no ratio label of its own.
  for (const SWide& c : {SWide{1280, 1024, false}, SWide{1024, 768, false}, SWide{1280, 800, true},
                         SWide{1366, 768, true}, SWide{1024, 600, true}, SWide{1400, 1000, true}}) {
    EXPECT_EQ(GUIIsWideScreenMode(c.w, c.h), c.wide) << c.w << " x " << c.h;
  }
}

TEST_F(GUIDialogOptionsTest, TheConfiguredModeIsSelectedAndOnlyAChangedModeOrShaderRestarts) {
  struct SCase {
    const char* what;
    uint32_t width, height, refresh;  // configured
    int32_t selected;
    // The rate the dialog holds for the configured mode after opening, against which OK decides
    // whether the mode has changed; 0 when that mode was not found in the list.
    uint32_t openedRefresh;
  };
  // The list: 1024 x 768 60, 1280 x 800 60, 1280 x 1024 60 and 75.
  const SCase cases[] = {{"exact", 1280, 1024, 75, 3, 75},
                         {"refresh 0 takes the display's rate", 1280, 1024, 0, 3, 75},
                         {"not offered: 1024 x 768", 1600, 1200, 60, 0, 0}};
  // The cases run on one configuration, but each sets the three mode settings itself, so what the
  // OK of the case before wrote does not matter.
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    Config().SetUInt("Application", "ScreenWidth", c.width);
    Config().SetUInt("Application", "ScreenHeight", c.height);
    Config().SetUInt("Application", "ScreenRefresh", c.refresh);
    Open();
    EXPECT_EQ(Drop("graphics_resolution_dropdown").GetItemCount(), 4);
    EXPECT_EQ(Drop("graphics_resolution_dropdown").GetSelectedIndex(), c.selected);
    EXPECT_EQ(dialog->GetValues().openedRefresh, c.openedRefresh);
    ClickOk();
    // Unchanged: no restart, unless the configured mode was not offered.
    EXPECT_EQ(TakeQuits().size(), c.selected == 0 ? 1u : 0u);
    EXPECT_EQ(Config().GetUInt("Application", "ScreenRefresh", 99), c.selected == 0 ? 60u : 75u);
  }
  // A new refresh rate of the same size restarts; the wide flag follows the
  // chosen mode at once.
  Config().SetUInt("Application", "ScreenWidth", 1280);
  Config().SetUInt("Application", "ScreenHeight", 1024);
  Config().SetUInt("Application", "ScreenRefresh", 60);
  Open();
  driver.Click("gui_dialog_options_tab_graphics_button");
  EXPECT_EQ(Drop("graphics_resolution_dropdown").GetSelectedIndex(), 2);
  Drop("graphics_resolution_dropdown").SetSelectedIndex(3);
  // 1280 x 1024 is 5:4, so the flag stays clear. The 1280 x 800 chosen further down sets it before
  // OK is clicked.
  EXPECT_EQ(UIIsWideScreen(), 0);
  ClickOk();
  // Taking the messages also clears them, so the next check counts only the next dialog's restart.
  EXPECT_EQ(TakeQuits(), std::vector<plat::WParam>{1});
  EXPECT_EQ(Config().GetUInt("Application", "ScreenRefresh", 99), 75u);
  Open();
  Drop("graphics_resolution_dropdown").SetSelectedIndex(1);
  EXPECT_EQ(UIIsWideScreen(), 1);
  ClickOk();
  EXPECT_EQ(TakeQuits(), std::vector<plat::WParam>{1});
  EXPECT_EQ(Config().GetUInt("Application", "ScreenWidth", 0), 1280u);
  EXPECT_EQ(Config().GetUInt("Application", "ScreenHeight", 0), 800u);
  // The shader limit restarts too, and the first entry clears the flag at
  // once (Cancel leaves it cleared and writes nothing).
  Open();
  Drop("graphics_shaderoptions_dropdown").SetSelectedIndex(0);
  EXPECT_FALSE(g_UseShaderModel2);
  ClickCancel();
  EXPECT_FALSE(g_UseShaderModel2);
  // The 0 was written by the OK clicks above; the cancelled choice of the first entry would have
  // stored 257.
  EXPECT_EQ(Config().GetUInt("Application", "MaxShader", 99), 0u);
  EXPECT_TRUE(TakeQuits().empty());
  Open();
  // The flag is still cleared from the cancelled dialog. The restart follows from the setting,
  // which changes from 0 to 257, and not from the flag.
  Drop("graphics_shaderoptions_dropdown").SetSelectedIndex(0);
  ClickOk();
  EXPECT_EQ(TakeQuits(), std::vector<plat::WParam>{1});
  EXPECT_EQ(Config().GetUInt("Application", "MaxShader", 0), 257u);
  // No mode at all: nothing selected, 1024 x 768 at 0 Hz written.
  SetModes({DisplayMode(640, 480, 60)});
  Open();
  EXPECT_EQ(Drop("graphics_resolution_dropdown").GetItemCount(), 0);
  ClickOk();
  EXPECT_EQ(Config().GetUInt("Application", "ScreenWidth", 0), 1024u);
  EXPECT_EQ(Config().GetUInt("Application", "ScreenRefresh", 99), 0u);
}

// The running mode wins over a configured one the application could not take.
TEST_F(GUIDialogOptionsTest, TheRunningModeIsAdoptedAndWrittenAtOpening) {
  Config().SetUInt("Application", "ScreenWidth", 1600);
  // The mode the application really runs in, given to the toolkit; it differs from the configured
  // width of 1600.
  UISetScreenMode({1280, 800, 60});
  Open();
  // Already written by opening the dialog, before a button is clicked, so the Cancel below does
  // not take it back.
  EXPECT_EQ(Config().GetUInt("Application", "ScreenWidth", 0), 1280u);
  EXPECT_EQ(Config().GetUInt("Application", "ScreenHeight", 0), 800u);
  EXPECT_EQ(Drop("graphics_resolution_dropdown").GetSelectedIndex(), 1);
  EXPECT_EQ(UIIsWideScreen(), 1);
  ClickCancel();
  EXPECT_EQ(UIIsWideScreen(), 1);  // the shown mode's, not as before the dialog
}

TEST_F(GUIDialogOptionsTest, BelowShader20ShadowsGrassAndWaterAreHiddenWithTheirLabels) {
  // The high byte is the major version: 0x104 is shader 1.4 and below the limit of 0x200, 0x300 is
  // shader 3.0.
  for (uint32_t pixel : {0x104u, 0x300u}) {
    SCOPED_TRACE(pixel);
    SetModes({DisplayMode(1024, 768, 60)}, pixel);
    Open();
    // Visibility in the hierarchy also needs the tab to be showing. Without this click even the
    // controls that are offered would count as hidden.
    driver.Click("gui_dialog_options_tab_graphics_button");
    const bool shown = pixel >= 0x200;
    for (const char* stem : {"graphics_shadowoptions", "graphics_grassoptions", "graphics_wateroptions"}) {
      EXPECT_EQ(Drop(std::string(stem) + "_dropdown").IsVisibleInHierarchy(), shown) << stem;
      EXPECT_EQ(dialog->FindChild(std::string("gui_dialog_options_") + stem + "_label")->IsVisibleInHierarchy(), shown);
    }
    for (const char* always : {"graphics_skyboxoptions_dropdown", "graphics_autoexposureoptions_dropdown"}) {
      EXPECT_TRUE(Drop(always).IsVisibleInHierarchy()) << always;
    }
    for (const char* never : {"graphics_glowoptions_dropdown", "game_healthbars_dropdown", "audio_soundprovider_dropdown"}) {
      // Asks for the control's own flag. Controls of a tab that is not showing are invisible in
      // the hierarchy anyway, which would prove nothing here.
      EXPECT_FALSE(Drop(never).IsVisible()) << never;
    }
    EXPECT_FALSE(dialog->FindChild("gui_dialog_options_graphics_glowoptions_label")->IsVisible());
    // The rows shown stand one under another in the layout's places, each
    // label beside its control: no gap where a hidden row stood.
    std::vector<float> tops;
    for (CUIWidget* w : dialog->FindChild("gui_dialog_options_graphics_widget")->GetChildren()) {
      // Leaves one control for each visible row: labels are checked beside their control, and the
      // Default button has a place of its own.
      if (!w->IsVisible() || w->GetName().ends_with("_label") || w->GetName().ends_with("_default_button")) continue;
      tops.push_back(w->GetRect().top);
      // Cutting at the last underscore turns "..._wateroptions_dropdown" into the stem whose label
      // is looked up.
      const std::string stem = w->GetName().substr(0, w->GetName().rfind('_'));
      EXPECT_EQ(dialog->FindChild(stem + "_label")->GetRect().top, w->GetRect().top) << stem;
    }
    // The children need not be stored from top to bottom.
    std::sort(tops.begin(), tops.end());
    // The three rows for shadows, grass and water make the difference between 11 and 8.
    ASSERT_EQ(tops.size(), shown ? 11u : 8u);
    // Rows are 40 apart from 0 on, so eleven end at 400 and eight at 280. A gap left by a hidden
    // row would shift all the tops after it.
    for (size_t i = 0; i < tops.size(); ++i) EXPECT_EQ(tops[i], 40.0f * static_cast<float>(i)) << i;
    // The button does not move up with the rows.
    EXPECT_EQ(dialog->FindChild("gui_dialog_options_graphics_default_button")->GetRect().top, 500.0f);
  }
}

// Outside a game difficulty and behaviour are disabled, and show the
// difficulty Normal and the behaviour a new avatar starts with (its second
// entry), not a blank box.
TEST_F(GUIDialogOptionsTest, OutsideAGameDifficultyAndBehaviourAreDisabledAndShowTheirValues) {
  Open();
  for (const char* name : {"game_difficulty_dropdown", "game_avatarbehaviour_dropdown"}) {
    EXPECT_EQ(Drop(name).GetSelectedIndex(), 1) << name;
    EXPECT_FALSE(Drop(name).GetText().empty()) << name;
    // Both settings belong to a game, and without one there is nothing to send them to. The test
    // in a running game below finds them enabled.
    EXPECT_FALSE(Drop(name).IsEnabled()) << name;
  }
  EXPECT_TRUE(dialog->FindChild("gui_dialog_options_game_widget")->IsVisible());
  EXPECT_FALSE(dialog->FindChild("gui_dialog_options_graphics_widget")->IsVisible());
  driver.Click("gui_dialog_options_tab_audio_button");
  EXPECT_TRUE(dialog->FindChild("gui_dialog_options_audio_widget")->IsVisible());
  EXPECT_FALSE(dialog->FindChild("gui_dialog_options_game_widget")->IsVisible());
  driver.Click("gui_dialog_options_tab_graphics_button");
  // Contrasts with a running game, where this button is disabled because its restart would end the
  // game.
  EXPECT_TRUE(dialog->FindChild("gui_dialog_options_graphics_default_button")->IsEnabled());
}

// The volume and gamma sliders act at once; OK writes them, Cancel and
// Escape write nothing and leave the display and the sound at what the
// sliders last set.
TEST_F(GUIDialogOptionsTest, SlidersActAtOnceAndCancelOrEscapeLeaveThemWithoutWriting) {
  // Differs from the 0.4 stored below, so that the change made by merely opening the dialog can be
  // seen.
  sound->GetVolumeControl().SetVolume(kSndVolumeMusic, CSndVolumeEntry(0.7f));
  display.Main().SetGamma(1.0f);
  // Way 0 ends the dialog with OK, way 1 with Cancel and way 2 with Escape.
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    Config().SetFloat("Application", "MusicVolume", 0.4f);
    Open();
    EXPECT_FLOAT_EQ(Volume(kSndVolumeMusic), 0.4f);  // shown, so set
    // Slider positions are hundredths of the volume: 80 gives 0.8. The gamma slider at its end,
    // 100, gives 3.0.
    Slider("audio_musicoptions_slider").SetPos(80);
    Slider("graphics_gamma_slider").SetPos(100);
    EXPECT_FLOAT_EQ(Volume(kSndVolumeMusic), 0.8f);
    EXPECT_FLOAT_EQ(display.Main().GetGamma(), 3.0f);
    // Heard already, but not stored before OK.
    EXPECT_FLOAT_EQ(Config().GetFloat("Application", "MusicVolume", 0), 0.4f);
    if (way == 0) {
      ClickOk();
      EXPECT_FLOAT_EQ(Config().GetFloat("Application", "MusicVolume", 0), 0.8f);
      EXPECT_FLOAT_EQ(Config().GetFloat("VisMain", "OptionGama", 0), 3.0f);
      EXPECT_FLOAT_EQ(Volume(kSndVolumeMusic), 0.8f);
      sound->GetVolumeControl().SetVolume(kSndVolumeMusic, CSndVolumeEntry(0.7f));
      display.Main().SetGamma(1.0f);
      // OK has stored 3.0. The next passes check that their gamma was not written by finding 1.0
      // here, so it is put back along with the sound and the display.
      Config().SetFloat("VisMain", "OptionGama", 1.0f);
      continue;
    }
    if (way == 1) ClickCancel();
    else driver.Key(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(results.back(), kMessageBoxCancel);
    EXPECT_FLOAT_EQ(Volume(kSndVolumeMusic), 0.8f);
    EXPECT_FLOAT_EQ(display.Main().GetGamma(), 3.0f);
    EXPECT_FLOAT_EQ(Config().GetFloat("Application", "MusicVolume", 0), 0.4f);
    EXPECT_FLOAT_EQ(Config().GetFloat("VisMain", "OptionGama", 0), 1.0f);
    // The cancelled dialog leaves its last volume and gamma in force, so the next pass needs them
    // reset by hand.
    sound->GetVolumeControl().SetVolume(kSndVolumeMusic, CSndVolumeEntry(0.7f));
    display.Main().SetGamma(1.0f);
  }
}

TEST_F(GUIDialogOptionsTest, DefaultButtonsAskAndAConfirmedGraphicsDefaultRestarts) {
  // Starts at 0 so that the 1 found at the end can only come from the confirmed graphics default.
  Config().SetInt("meta", "forcechecksettings", 0);
  // This and the next two values differ from their defaults, so each reset shows.
  Config().SetUInt("VisMain", "OptionWaterQuality", 0);
  Config().SetFloat("gui", "CamMovementSpeed", 90.0f);
  Config().SetFloat("Application", "MusicVolume", 0.1f);
  Open();
  // Cancel in the question changes nothing.
  driver.Click("gui_dialog_options_game_default_button");
  driver.Click("CUIMessageBoxDialog::m_pBtnCancel");
  EXPECT_FLOAT_EQ(Config().GetFloat("gui", "CamMovementSpeed", 0), 90.0f);
  driver.Click("gui_dialog_options_game_default_button");
  driver.Click("CUIMessageBoxDialog::m_pBtnOK");
  // Stored by the confirmed question itself, with no click on the dialog's OK.
  EXPECT_FLOAT_EQ(Config().GetFloat("gui", "CamMovementSpeed", 0), 60.0f);
  driver.Click("gui_dialog_options_tab_audio_button");
  driver.Click("gui_dialog_options_audio_default_button");
  driver.Click("CUIMessageBoxDialog::m_pBtnOK");
  EXPECT_FLOAT_EQ(Config().GetFloat("Application", "MusicVolume", 0), 0.5f);
  // The effects volume follows in the sound system at once, as it does when its slider is moved.
  EXPECT_FLOAT_EQ(Volume(kSndVolumeFx3d), 0.2f);
  // What a Default saved stays after Cancel, and so does the slider's last
  // volume, unwritten.
  Slider("audio_musicoptions_slider").SetPos(90);
  ClickCancel();
  EXPECT_FLOAT_EQ(Volume(kSndVolumeMusic), 0.9f);
  EXPECT_FLOAT_EQ(Config().GetFloat("Application", "MusicVolume", 0), 0.5f);
  Open();
  // Removes the Cancel of the dialog before, so the check at the end sees only what the graphics
  // default reports.
  results.clear();
  // The defaults of the game and audio tabs need no restart.
  EXPECT_TRUE(TakeQuits().empty());
  driver.Click("gui_dialog_options_tab_graphics_button");
  driver.Click("gui_dialog_options_graphics_default_button");
  driver.Click("CUIMessageBoxDialog::m_pBtnOK");
  EXPECT_EQ(TakeQuits(), std::vector<plat::WParam>{1});
  // Stored before the quit message takes effect, so the next start of the application finds it.
  EXPECT_EQ(Config().GetInt("meta", "forcechecksettings", 0), 1);
  EXPECT_EQ(Config().GetUInt("VisMain", "OptionWaterQuality", 0), 2u);
  EXPECT_EQ(Config().GetUInt("Application", "ScreenWidth", 0), 1024u);
  EXPECT_TRUE(results.empty());  // the restart ends the dialog
}

// ---- In a running game ------------------------------------------------------------

namespace {

// The same dialog opened from a running game, where it is a child of the game widget and sends
// difficulty and behaviour as commands. The tests compare these with `sent`, the commands recorded
// with their number and bytes.
class GUIDialogOptionsInGameTest : public CGUIRunningGameTest {
 protected:
  void TearDown() override {
    // The base class takes the game widget down and the dialog with it, so the pointer is dropped
    // first. The global flags and the message queue are cleared only after that.
    dialog = nullptr;  // goes with the game widget
    CGUIRunningGameTest::TearDown();
    UISetWideScreen(0);
    g_UseShaderModel2 = true;
    TakeQuits();
  }
  // Can be called again once the dialog before has been removed from the widget.
  void Open() {
    WriteGuiOptionsTestLayouts(folder);
    dialog = new CGUIDialogOptions(widget, 1);
    dialog->SetModal(1);
    widget->AddChild(dialog);
    Frame();
  }
  CUIDropDown& Drop(const std::string& name) {
    return dynamic_cast<CUIDropDown&>(*dialog->FindChild("gui_dialog_options_" + name));
  }
  void ClickWidget(const std::string& name) {
    CUIWidget* w = dialog->FindChild(name);
    ASSERT_NE(w, nullptr);
    // Clicks at the centre of the place on the screen, through the real input: edges at 100 and
    // 140 give 120. The widget's tab has to be showing for the click to reach it.
    const SUIRect r = w->GetAbsoluteRect();
    Click(SDL_BUTTON_LEFT, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  CGUIDialogOptions* dialog = nullptr;
};

// The four bytes with the lowest first, so 0x01020304 gives 04 03 02 01. The list of characters
// keeps zero bytes, at which a C string would end.
std::string OptionsLe32(uint32_t v) {
  return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}

}  // namespace

TEST_F(GUIDialogOptionsInGameTest, OkSendsBehaviourThenDifficultyEvenUnchangedAndCancelSendsNothing) {
  StartGame();
  ASSERT_FALSE(HasFatalFailure());
  // Stored as 3 and shown as the second entry, index 1. The stored value is what the command
  // carries, not the index.
  dynamic_cast<CRPGData*>(human->GetRPGData())->SetAvatar3rdPersonAttackMode(3);
  CConfig::Instance()->SetUInt("Application", "MaxShader", 5);
  Open();
  // Outside a game opening the dialog would have written 0 at once. Here only the dialog's own
  // value is corrected.
  EXPECT_EQ(CConfig::Instance()->GetUInt("Application", "MaxShader", 9), 5u);  // only the dialog's value
  EXPECT_EQ(dialog->GetValues().maxShader, 0u);
  for (const char* disabled : {"graphics_resolution_dropdown", "graphics_shaderoptions_dropdown",
                               "graphics_skyboxoptions_dropdown"}) {
    EXPECT_FALSE(Drop(disabled).IsEnabled()) << disabled;
  }
  EXPECT_EQ(Drop("game_avatarbehaviour_dropdown").GetSelectedIndex(), 1);
  EXPECT_TRUE(Drop("game_avatarbehaviour_dropdown").IsEnabled());
  EXPECT_EQ(Drop("game_difficulty_dropdown").GetSelectedIndex(), 1);
  EXPECT_TRUE(Drop("game_difficulty_dropdown").IsEnabled());  // game mode 1
  ClickWidget("gui_dialog_options_tab_graphics_button");
  EXPECT_FALSE(dialog->FindChild("gui_dialog_options_graphics_default_button")->IsEnabled());

  // Opening, changing and cancelling send nothing.
  Drop("game_avatarbehaviour_dropdown").SetSelectedIndex(0);
  ClickWidget("gui_dialog_options_cancel_button");
  EXPECT_TRUE(sent.empty());
  // Cancel does not take the dialog off the widget; that is left to whoever opened it.
  widget->RemoveChild(dialog, 1);

  Open();
  ClickWidget("gui_dialog_options_ok_button");
  // Behaviour first: the player's id in four bytes and the mode 3 in one. Then the difficulty in a
  // single byte, 2 for the entry with index 1. Both go although nothing was changed in this
  // dialog.
  const std::vector<SSent> expected = {{4064, OptionsLe32(human->GetId()) + char(3)}, {4059, std::string(1, char(2))}};
  EXPECT_EQ(sent, expected);
  EXPECT_TRUE(TakeQuits().empty());
  // The commands run in a later step: the avatar keeps its behaviour.
  Frames(10);
  EXPECT_EQ(human->GetRPGData()->GetAvatarThirdPersonAttackMode(), 3u);
}

// Without an avatar behaviour (0) the drop-down is cleared and nothing
// chooses one for the player: only the difficulty goes.
TEST_F(GUIDialogOptionsInGameTest, AnAvatarWithoutBehaviourGetsNoBehaviourCommand) {
  StartGame();
  ASSERT_FALSE(HasFatalFailure());
  // 0 has no entry in the list. Were it mapped to one, a plain OK would give the avatar a
  // behaviour that nobody chose.
  dynamic_cast<CRPGData*>(human->GetRPGData())->SetAvatar3rdPersonAttackMode(0);
  Open();
  EXPECT_EQ(Drop("game_avatarbehaviour_dropdown").GetSelectedIndex(), -1);
  EXPECT_FALSE(Drop("game_avatarbehaviour_dropdown").IsEnabled());
  ClickWidget("gui_dialog_options_ok_button");
  const std::vector<SSent> expected = {{4059, std::string(1, char(2))}};
  EXPECT_EQ(sent, expected);
}

// A network game of two hub peers, the host behind the real game widget, the
// other headless. Opening, changing and cancelling the options sends
// nothing; OK sends the behaviour and the difficulty as commands, which both
// peers execute in one step, their sums equal after every step; and the
// host's replay re-simulates the game with the sums the host had.
TEST(GUIDialogOptionsNetworkGame, OptionsReachTheGameOnlyThroughCommandsInAStep) {
  CVisTime::CreateInstance(1);
  CPgTestGameFolder folder;
  // Checksums by step, index 0 for the host and 1 for the headless peer. Several frames can fall
  // into one step; the last of them counts.
  std::map<uint32_t, uint32_t> sums[2];
  std::vector<uint32_t> sentIds;
  {
    CTestLogSession env;
    CNetTestHub hub;  // outlives the desktop, whose widget's game talks through it
    CUiTestDesktop ui;
    ui.Desktop().GetFactory().CopyClasses(CGUIFactory());
    WriteGuiTestLayouts(folder);
    WriteGuiOptionsTestLayouts(folder);
    LogTestWriteNetworkMap("net.map", 3, 2);
    // The first peer is the host, whose session goes to the game widget; the second plays in
    // `peer`.
    const std::vector<CNetJoinedSession*> sessions = {hub.AddPeer(), hub.AddPeer()};
    const std::vector<uint32_t> ids = {sessions[0]->GetLocalPlayerId(), sessions[1]->GetLocalPlayerId()};
    auto* widget = new CGUIGameWidget(CGUIGameWidget::kName, u"", {0, 0, 1024, 768}, nullptr);
    widget->SetVisualWorldFactory(&CPGGameVisualWorld::Create);
    ui.Desktop().AddChild(widget);
    widget->SetLogClock(&env.Clock());
    widget->LoadMapFile("net.map", LogTestNetworkSetup(ids, ids[0], 2), 0, 0, sessions[0], 1);
    // Each game has its own clock, so `frames` has to advance both; a peer whose time stood still
    // would hold up the other.
    CTestClock otherClock;
    std::unique_ptr<CLogGameStart> peer = CLogGameStart::StartNetwork(
        "net.map", LogTestNetworkSetup(ids, ids[1], 2), sessions[1], SLogSyncSettings{}, &otherClock);
    ASSERT_NE(peer, nullptr);
    CGdMain* mains[2] = {widget->GetLogType()->GetGdMain(), peer->GetSession().GetGdMain()};
    // One round carries the network traffic, then ticks the headless peer and at last the desktop
    // with the host's game. Each game is made current before it runs or is summed, because lookups
    // go to the current one. The host's game is current on return.
    const auto frames = [&](int n) {
      for (int i = 0; i < n; ++i) {
        hub.NextFrame();
        for (uint32_t id : ids) hub.Update(id);
        mains[1]->MakeCurrent();
        otherClock.time += 0.05f;
        peer->Tick();
        sums[1][peer->GetTrigger().GetStep()] = CTestGame::Checksum(*mains[1]);
        mains[0]->MakeCurrent();
        env.Clock().time += 0.05f;
        ui.Frame();
        sums[0][widget->GetTrigger()->GetStep()] = CTestGame::Checksum(*mains[0]);
      }
    };
    // Clicks run whole rounds and not just desktop frames, so the second peer keeps pace while the
    // driver works.
    CUiDriver driver{ui.Input(), [&] { frames(1); }};
    // Reads the host's avatar as game p sees it. The lookup by player goes to the current game, so
    // the game is switched for it and the host's is restored.
    const auto avatarMode = [&](int p) {
      mains[p]->MakeCurrent();
      const uint32_t mode = LogGetPlayerByGlobalPlayer(ids[0])->GetRPGData()->GetAvatarThirdPersonAttackMode();
      mains[0]->MakeCurrent();
      return mode;
    };
    // Needs no switch, as the settings are reached through the game itself.
    const auto difficulty = [&](int p) { return mains[p]->GetGameSettings().GetDifficulty(); };
    frames(20);
    ASSERT_GT(widget->GetTrigger()->GetStep(), 2u);
    // The avatar's behaviour the game starts with is chosen through the
    // stream too, so that the replay holds it.
    widget->GetCmdSender()->SendCmdSetAvatarBehaviour(1);
    frames(20);
    ASSERT_EQ(avatarMode(0), 1u);
    const uint32_t difficultyBefore = difficulty(0);
    // Installed after the command above, so the list holds only what the dialogs send.
    widget->GetCmdSender()->SetSendObserver(
        [&sentIds](uint32_t id, const CBaseMemoryStreamOutput&) { sentIds.push_back(id); });

    const auto open = [&] {
      auto* dialog = new CGUIDialogOptions(widget, 1);
      dialog->SetModal(1);
      widget->AddChild(dialog);
      frames(1);
      return dialog;
    };
    const auto drop = [](CGUIDialogOptions* d, const std::string& name) -> CUIDropDown& {
      return dynamic_cast<CUIDropDown&>(*d->FindChild("gui_dialog_options_" + name));
    };
    // The second entry as a click on the open list picks it (behaviour 3);
    // the difficulty is a single player's choice, shown and sent as it is.
    const auto choose = [&](CGUIDialogOptions* d) {
      CUIDropDown& list = drop(d, "game_avatarbehaviour_dropdown");
      list.SetSelectedIndex(1);
      // Setting the index alone is not the player's choice; this call is what a click on the entry
      // brings about.
      list.OnSelect(list.GetList()->GetEntry(1));
      EXPECT_FALSE(drop(d, "game_difficulty_dropdown").IsEnabled());
    };
    CGUIDialogOptions* dialog = open();
    choose(dialog);
    frames(5);
    EXPECT_TRUE(driver.Click("gui_dialog_options_cancel_button"));
    widget->RemoveChild(dialog, 1);  // the opener's part
    frames(20);
    EXPECT_TRUE(sentIds.empty());
    // Twenty rounds after Cancel, long enough for a command to have run if one had been sent.
    EXPECT_EQ(avatarMode(0), 1u);

    dialog = open();
    choose(dialog);
    EXPECT_TRUE(driver.Click("gui_dialog_options_ok_button"));
    // Sent during the click itself. Their effect shows only after the rounds below, on both peers.
    EXPECT_EQ(sentIds, (std::vector<uint32_t>{4064, 4059}));
    frames(30);
    for (int p = 0; p < 2; ++p) {
      SCOPED_TRACE(p);
      EXPECT_EQ(avatarMode(p), 3u);
      EXPECT_EQ(difficulty(p), difficultyBefore);
    }
    widget->GetCmdSender()->SetSendObserver(nullptr);
    // The replay has to be complete before it is read at the end of the test, and the host's game
    // still needs the hub while it closes.
    ui.Desktop().RemoveChild(widget, 1);  // the recording ends with the game
    peer.reset();
  }
  CVisTime::DestroyInstance();

  size_t compared = 0;
  for (const auto& [step, sum] : sums[1]) {
    // The peers need not have stopped at the same step or been seen at the same ones, so only
    // steps known to both are compared.
    if (!sums[0].count(step)) continue;
    EXPECT_EQ(sum, sums[0].at(step)) << "step " << step;
    ++compared;
  }
  // Keeps the loop from passing with nothing compared.
  EXPECT_GT(compared, 40u);
  // The session of the played game ended with the block above, so the replay gets content of its
  // own.
  CTestLogSession content;
  SReplayCheckOptions options;
  options.replayPath = CLogGameStart::DefaultMoviePath();
  options.workFolder = folder.Tmp().Path();
  CReplayRunner runner(options);
  // Checks against the host's sums, and again asks for more than 40 steps so that a replay which
  // breaks off early fails.
  EXPECT_GT(ExpectReplayGivesSums(runner, sums[0]), 40u);
}
