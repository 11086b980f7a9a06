#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "PgTestShell.h"
#include "pg/PGMenuBase.h"
#include "ui/UIDesktop.h"
#include "support/PgDriverSeams.h"
#include "support/UiDriver.h"

// The pre-game worked the way a player works it, through the UI driver: the
// driver reads the menu id from the shell and sees the game widget's starts.
namespace {

class PgDriverTest : public PgShellTest {
 protected:
  CUiDriver driver{input, [this] { Frame(); }};
  CPgDriverSeams seams{driver, [this] { return shell.get(); }};

  // The main menu shows at once; it takes input once the intro has closed
  // and its close has set the default cursor.
  ::testing::AssertionResult WaitForTheMainMenu() {
    return driver.WaitFor(
        [&] {
          return driver.GetMenuId() == kPGMenuMain && Desktop().GetInputCaptureLayers().empty() &&
                 Desktop().GetCurrentCursorName() == "Default_Cursor";
        },
        3, "the main menu after the intro");
  }

  bool QuitPosted(plat::WParam code) const {
    return std::any_of(messages.begin(), messages.end(), [code](const plat::SMessage& m) {
      return m.message == plat::WM_QUIT && m.wParam == code;
    });
  }
};

TEST_F(PgDriverTest, APlayerGoesToSinglePlayerAndBackResumesTheCampaignAndQuits) {
  EXPECT_EQ(driver.GetMenuId(), -1);  // no shell yet
  Start();
  ASSERT_TRUE(WaitForTheMainMenu());
  // No campaign savegame: the resume button is not there to click.
  const ::testing::AssertionResult resume = driver.CanClick("pg_menu_main_campaign_resume_btn");
  EXPECT_FALSE(resume);
  EXPECT_NE(std::string(resume.message()).find("pg_menu_main_campaign_resume_btn"), std::string::npos);

  ASSERT_TRUE(driver.Click("pg_menu_main_singleplayer_btn"));
  EXPECT_EQ(driver.GetMenuId(), kPGMenuSingleplayer);
  driver.Key(SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(driver.GetMenuId(), kPGMenuMain);
  driver.Key(SDL_SCANCODE_ESCAPE);  // nothing on the main menu
  EXPECT_EQ(driver.GetMenuId(), kPGMenuMain);
  EXPECT_TRUE(driver.GameWidget().Calls().empty());

  ASSERT_TRUE(driver.Click("pg_menu_main_quit_btn"));
  driver.Frames(1);
  EXPECT_TRUE(QuitPosted(0));
  Stop();
  EXPECT_EQ(driver.GetMenuId(), -1);

  // A new cycle with a campaign savegame: resume starts the newest through the game widget.
  game.WriteSave("campaign/Hero~1.sav", 100);
  game.WriteSave("campaign/Hero~2.sav", 10);
  Start(1);
  ASSERT_TRUE(WaitForTheMainMenu());
  ASSERT_TRUE(driver.Click("pg_menu_main_campaign_resume_btn"));
  const CUiGameWidgetSeam::SCall load{CUiGameWidgetSeam::EKind::LoadSavegame, "campaign\\Hero~2.sav"};
  EXPECT_EQ(driver.GameWidget().Calls(), std::vector<CUiGameWidgetSeam::SCall>{load});
  EXPECT_EQ(driver.GetMenuId(), -1);  // the main menu hides behind the game widget
}

}  // namespace
