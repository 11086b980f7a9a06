// Pre-game screens drawn on the OpenGL device in the dev game folder's own
// layouts, textures, fonts and texts: the options dialog's graphics page,
// opened outside a game on a machine with plenty of memory, and the
// campaign menu of a saved avatar with two savegames.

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
#include "content/TempFolder.h"
#include "gui/GUICreateLoadAvatarWidget.h"
#include "gui/GUIDialogOptions.h"
#include "gui/GUIFactory.h"
#include "gui/GUILocalization.h"
#include "log/LogAvatarSaveGame.h"
#include "pg/PGMenuCampaignAddon2.h"
#include "res/ResMain.h"
#include "rpg/RPGData.h"
#include "support/DspTestDisplay.h"
#include "support/DspTestImages.h"
#include "ui/UIDesktop.h"
#include "ui/UIDspDrawSurface.h"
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

// An environment variable set for the test's life and put back after.
class CScopedEnv {
 public:
  CScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    ::setenv(name, value, 1);
  }
  ~CScopedEnv() {
    if (m_old) ::setenv(m_name, m_old->c_str(), 1);
    else ::unsetenv(m_name);
  }

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

}  // namespace

// One staged folder for both screens (staging is most of the test's time).
TEST(GUIDialogOptionsGl, TheGraphicsPageAndTheCampaignMenuOfTheDevLayout) {
  CTestDisplay display(EDspDeviceKind::Gl, 640, 480);
  ASSERT_TRUE(display.CreateDevice(640, 480));
  MB2_SKIP_WITHOUT_GL(display);
  // The campaign menu's date label shows the newest savegame's time in the
  // local zone and the user's locale: both fixed here.
  CScopedEnv zone("TZ", "UTC"), locale("LC_ALL", "C");
  ::tzset();
  CTestTempFolder tmp(true);
  StageGameFolder({MB2_DATA_DIR, tmp.Path() + "/game", MB2_FONTBAKE_BINARY, tmp.Path() + "/user", ""});
  CTestWorkingFolder cwd(tmp.Path() + "/game");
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
    CUIDspDrawSurfaceInstall install(display.Main());
    CGUIFactory factory;
    CGUILocalization texts;
    std::optional<SOptionsToolkit> toolkit(std::in_place, &texts, &factory);
    CUIDesktop* desktop = CUIDesktop::Instance();
    auto* dialog = new CGUIDialogOptions(nullptr, 0);
    desktop->AddChild(dialog);
    CUIWidget* graphics = dialog->FindChild("gui_dialog_options_tab_graphics_button");
    ASSERT_NE(graphics, nullptr);
    graphics->OnClick(nullptr);
    ASSERT_TRUE(dialog->FindChild("gui_dialog_options_graphics_widget")->IsVisible());
    const CTestImage options = GlTestDrawDesktop(display, *desktop);
    EXPECT_EQ(install.Surface().GetSkippedCount(), 0u) << display.LogText();
    desktop->RemoveAllChildren(1);

    // A saved avatar: its savegames newest first, the newest one's details.
    auto* menu = new CPGMenuCampaignAddon2(nullptr, nullptr, kPGMenuSingleplayer);
    desktop->AddChild(menu);
    ASSERT_EQ(menu->GetSavegameTexts(), (std::vector<std::u16string>{u"Chapter~2", u"Quicksave"}));
    ASSERT_TRUE(menu->FindChild("pg_menu_campaign_addon2_load_char_widget")->IsVisible());
    EXPECT_EQ(menu->FindChild("pg_menu_campaign_addon2_level_lbl")->GetText(), u"7");
    const CTestImage campaignMenu = GlTestDrawDesktop(display, *desktop);
    EXPECT_EQ(install.Surface().GetSkippedCount(), 0u) << display.LogText();
    desktop->RemoveAllChildren(1);
    toolkit.reset();
    CUIImageManager::Destroy();

    std::string renderer;
    display.Main().GetAdapterDescription(renderer, 0);
    MB2_EXPECT_GOLDEN(options, "gui", "OptionsGraphics", renderer);
    MB2_EXPECT_GOLDEN(campaignMenu, "gui", "PGCampaignMenu", renderer);
  }
  CGUIDialogOptions::SetMemoryQuery(nullptr);
  CConfig::Destroy();
}
