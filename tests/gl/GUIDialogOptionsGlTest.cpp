// Pre-game screens drawn on the OpenGL device in the dev game folder's own
// layouts, textures, fonts and texts: the options dialog opened outside a
// game on a machine with plenty of memory (its graphics page, its game page
// with the greyed difficulty and behaviour, and the graphics page of a
// display limited to shader 1.1, whose rows close up over the hidden
// shadows, grass and water), the campaign menu of a saved avatar with two
// savegames, and the Internet game's host set-up with its content toggle.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "DevData.h"
#include "GlTestGameFolder.h"
#include "base/Config.h"
#include "dsp/DspBaseMain.h"
#include "content/TempFolder.h"
#include "gui/GUICreateLoadAvatarWidget.h"
#include "gui/GUIDialogOptions.h"
#include "gui/GUIFactory.h"
#include "gui/GUILocalization.h"
#include "log/LogAvatarSaveGame.h"
#include "pg/PGMenuCampaignAddon2.h"
#include "pg/PGMenuINetSetupHost.h"
#include "pg/PGSetupRecords.h"
#include "res/ResMain.h"
#include "rpg/RPGData.h"
#include "support/DspTestDisplay.h"
#include "support/DspTestImages.h"
#include "support/TestScopedEnv.h"
#include "ui/UIDesktop.h"
#include "ui/UIDropDown.h"
#include "ui/UIDspDrawSurface.h"
#include "ui/UIEdit.h"
#include "ui/UIImageManager.h"
#include "ui/UIToolkit.h"

namespace {

struct SOptionsToolkit {
  SOptionsToolkit(CUILocalization* texts, CGUIFactory* factory) {
    InitUIToolkit(640, 480, false, "", texts, nullptr, factory);
  }
  ~SOptionsToolkit() { ShutdownUIToolkit(); }
};

uint64_t OptionsGlBigMachine() { return uint64_t{2048} << 20; }

// The toolkit drawing on the display in the dev folder's texts: the screens
// put on its desktop are drawn and taken off again, and compared with their
// goldens once the toolkit has ended.
class CScreens {
 public:
  explicit CScreens(CTestDisplay& display)
      : m_display(display), m_install(display.Main()), m_toolkit(std::in_place, &m_texts, &m_factory) {}
  CUIDesktop& Desktop() { return *CUIDesktop::Instance(); }
  CTestImage Draw() {
    CTestImage image = GlTestDrawDesktop(m_display, Desktop());
    EXPECT_EQ(m_install.Surface().GetSkippedCount(), 0u) << m_display.LogText();
    return image;
  }
  CTestImage DrawAndClear() {
    CTestImage image = Draw();
    Desktop().RemoveAllChildren(1);
    return image;
  }
  void Compare(const std::vector<std::pair<const CTestImage*, const char*>>& goldens) {
    m_toolkit.reset();
    CUIImageManager::Destroy();
    std::string renderer;
    m_display.Main().GetAdapterDescription(renderer, 0);
    for (const auto& [image, name] : goldens) MB2_EXPECT_GOLDEN(*image, "gui", name, renderer);
  }

 private:
  CTestDisplay& m_display;
  CUIDspDrawSurfaceInstall m_install;
  CGUIFactory m_factory;
  CGUILocalization m_texts;
  std::optional<SOptionsToolkit> m_toolkit;
};

// One staged dev folder for every screen of the suite (staging is most of
// its time).
class GUIDialogOptionsGl : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_staged = new CTestTempFolder();
    StageGameFolder(
        {MB2_DATA_DIR, s_staged->Path() + "/game", MB2_FONTBAKE_BINARY, s_staged->Path() + "/user", MB2_SKIRMISH});
  }
  static void TearDownTestSuite() {
    delete s_staged;
    s_staged = nullptr;
  }
  static std::string Game() { return s_staged->Path() + "/game"; }

  static CTestTempFolder* s_staged;
};
CTestTempFolder* GUIDialogOptionsGl::s_staged = nullptr;

}  // namespace

TEST_F(GUIDialogOptionsGl, TheGraphicsPageAndTheCampaignMenuOfTheDevLayout) {
  CTestDisplay display(EDspDeviceKind::Gl, 640, 480);
  ASSERT_TRUE(display.CreateDevice(640, 480));
  MB2_SKIP_WITHOUT_GL(display);
  // The campaign menu's date label shows the newest savegame's time in the
  // local zone and the user's locale: both fixed here.
  CTestScopedEnv zone("TZ", "UTC"), locale("LC_ALL", "C");
  ::tzset();
  CTestTempFolder tmp(true);
  CTestWorkingFolder cwd(Game());
  ASSERT_TRUE(CResMain::LoadAtStartup());
  const std::string campaign = tmp.Path() + "/Documents/Mythbinder2/save/addon2/campaign/";
  std::filesystem::create_directories(campaign);
  const auto save = [&campaign](const std::string& file, uint16_t level, int64_t unixTime) {
    CRPGData party;
    party.GetAvatar().SetName(u"Aria");
    party.GetAvatar().SetAvatarLevel(level, 0);
    LogWriteSaveGameParty(party, campaign + file);
    std::filesystem::last_write_time(
        campaign + file, std::filesystem::file_time_type::clock::from_sys(
                             std::chrono::system_clock::time_point(std::chrono::seconds(unixTime))));
  };
  save("Aria~Quicksave.sav", 3, 1773489600);  // 2026-03-14 12:00 UTC
  save("Aria~Chapter~2.sav", 7, 1773493200);  // an hour later: the newest
  CGUIDialogOptions::SetMemoryQuery(&OptionsGlBigMachine);
  {
    CScreens screens(display);
    auto* dialog = new CGUIDialogOptions(nullptr, 0);
    screens.Desktop().AddChild(dialog);
    CUIWidget* graphics = dialog->FindChild("gui_dialog_options_tab_graphics_button");
    ASSERT_NE(graphics, nullptr);
    graphics->OnClick(nullptr);
    ASSERT_TRUE(dialog->FindChild("gui_dialog_options_graphics_widget")->IsVisible());
    const CTestImage options = screens.DrawAndClear();

    // A saved avatar: its savegames newest first, the newest one's details.
    auto* menu = new CPGMenuCampaignAddon2(nullptr, nullptr, kPGMenuSingleplayer);
    screens.Desktop().AddChild(menu);
    ASSERT_EQ(menu->GetSavegameTexts(), (std::vector<std::u16string>{u"Chapter~2", u"Quicksave"}));
    ASSERT_TRUE(menu->FindChild("pg_menu_campaign_addon2_load_char_widget")->IsVisible());
    EXPECT_EQ(menu->FindChild("pg_menu_campaign_addon2_level_lbl")->GetText(), u"7");
    const CTestImage campaignMenu = screens.DrawAndClear();
    screens.Compare({{&options, "OptionsGraphics"}, {&campaignMenu, "PGCampaignMenu"}});
  }
  CGUIDialogOptions::SetMemoryQuery(nullptr);
  CConfig::Destroy();
}

// Outside a game the game page greys the difficulty and the avatar's
// behaviour but shows their values; on a display limited to shader 1.1 the
// graphics page hides shadows, grass and water, and the rows below move up.
TEST_F(GUIDialogOptionsGl, TheGamePageAndTheGraphicsPageAtShader11) {
  // The setting that limits the display, as the shader entry "1.1" leaves it.
  constexpr uint32_t kShader11 = 0x101;
  CTestDisplay display(EDspDeviceKind::Gl, 640, 480, kShader11);
  ASSERT_TRUE(display.CreateDevice(640, 480));
  MB2_SKIP_WITHOUT_GL(display);
  CTestWorkingFolder cwd(Game());
  ASSERT_TRUE(CResMain::LoadAtStartup());
  CConfig::Instance()->SetUInt("Application", "MaxShader", kShader11);
  CGUIDialogOptions::SetMemoryQuery(&OptionsGlBigMachine);
  {
    CScreens screens(display);
    auto* dialog = new CGUIDialogOptions(nullptr, 0);
    screens.Desktop().AddChild(dialog);
    for (const char* name : {"gui_dialog_options_game_difficulty_dropdown", "gui_dialog_options_game_avatarbehaviour_dropdown"}) {
      const auto* drop = dynamic_cast<CUIDropDown*>(dialog->FindChild(name));
      ASSERT_NE(drop, nullptr) << name;
      EXPECT_FALSE(drop->IsEnabled()) << name;
      EXPECT_FALSE(drop->GetText().empty()) << name;
    }
    const CTestImage game = screens.Draw();
    dialog->FindChild("gui_dialog_options_tab_graphics_button")->OnClick(nullptr);
    ASSERT_FALSE(dialog->FindChild("gui_dialog_options_graphics_shadowoptions_dropdown")->IsVisible());
    // The first row shown takes the place of the hidden shadows.
    EXPECT_EQ(dialog->FindChild("gui_dialog_options_graphics_textureoptions_dropdown")->GetRect().top,
              dialog->FindChild("gui_dialog_options_graphics_shadowoptions_dropdown")->GetRect().top);
    const CTestImage graphics = screens.DrawAndClear();
    screens.Compare({{&game, "OptionsGame"}, {&graphics, "OptionsGraphicsShader11"}});
  }
  CGUIDialogOptions::SetMemoryQuery(nullptr);
  g_UseShaderModel2 = true;
  CConfig::Destroy();
}

// The Internet game's host set-up as the lobby's Host opens it, with the
// first add-on installed: the content toggle is a labelled button, the
// first map's preview shows and the game name keeps its descenders.
TEST_F(GUIDialogOptionsGl, TheInternetHostSetUp) {
  CTestDisplay display(EDspDeviceKind::Gl, 640, 480);
  ASSERT_TRUE(display.CreateDevice(640, 480));
  MB2_SKIP_WITHOUT_GL(display);
  CTestTempFolder user(true);
  CTestWorkingFolder cwd(Game());
  ASSERT_TRUE(CResMain::LoadAtStartup());
  {
    CScreens screens(display);
    auto* menu = new CPGMenuINetSetupHost(&screens.Desktop(), u"Online", nullptr, kPGGameModePvP, kPGMenuINetLobby);
    screens.Desktop().AddChild(menu);
    auto* name = dynamic_cast<CUIEdit*>(menu->FindChild(CPGMenuINetSetupHost::kNames.gameNameEdit));
    ASSERT_NE(name, nullptr);
    name->SetText(u"Playing by the quay");
    const CTestImage setup = screens.DrawAndClear();
    screens.Compare({{&setup, "PGInternetHostSetUp"}});
  }
  CConfig::Destroy();
}
