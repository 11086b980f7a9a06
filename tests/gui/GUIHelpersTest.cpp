#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Config.h"
#include "gui/GUIHelpers.h"
#include "gui/GUILocalization.h"
#include "res/ResMain.h"
#include "support/PgTestGameFolder.h"
#include "support/UiTestDesktop.h"
#include "ui/UIDesktop.h"

TEST(GUIHelpers, TheNewestInstalledContentChoosesTheMenuMusic) {
  struct SCase {
    std::vector<std::string> installed;
    const char* track;
  };
  const SCase cases[] = {
      {{}, "./base/sound/00_music/mb2_menu_zavazoveda.mp3"},
      {{"addon1"}, "./addon1/sound/00_music/cv_01_cindervault.mp3"},
      {{"addon1", "addon2"}, "./addon2/sound/00_music/ze2_theme.mp3"},
      {{"addon2", "mod"}, "./mod/sound/00_music/mod_theme.mp3"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.track);
    CPgTestGameFolder game;
    for (const std::string& root : c.installed) game.Install(root);
    EXPECT_EQ(GetMenuMusicTrack(), c.track);
  }
}

TEST(GUIHelpers, TheLastUsedAvatarIsStoredAsUtf8ByKind) {
  CPgTestGameFolder game;
  SaveLastUsedAvatar(u"J\u00f6rn", false);
  SaveLastUsedAvatar(u"Coop", true);
  EXPECT_EQ(CConfig::Instance()->GetString("gui", "last_used_campaign_avatar", ""), "J\xc3\xb6rn");
  EXPECT_EQ(CConfig::Instance()->GetString("gui", "last_used_coop_avatar", ""), "Coop");
  EXPECT_EQ(IsExtendedTooltipsEnabled(), 1);
}

TEST(GUIHelpers, MapTitlesFallBackThroughTheTestFoldersAndToTheFileName) {
  CPgTestGameFolder game;
  game.WriteTexts({{"MapTitleDeep", u"The Deep Mines"}});
  game.WriteMap("base/map/test/deep.map", "MapTitleDeep");
  game.WriteMap("base/map/QA/plain.map", "");
  game.WriteMap("base/map/Campaign/camp.map", "NoSuchTitle");
  game.WriteFile("base/map/Campaign/broken.map", "not a chunk file");
  ASSERT_TRUE(CResMain::LoadAtStartup());
  CUiTestDesktop ui;
  CGUILocalization localization;
  ui.Desktop().SetLocalization(&localization);
  struct SCase {
    const char* name;
    int32_t kind;
    std::u16string title;
  };
  const SCase cases[] = {
      {"deep.map", kMapFolderBaseCampaign, u"The Deep Mines"},  // after QA and !Scripttest
      {"plain.map", kMapFolderBasePvp, u"plain"},               // empty title: the name without extension
      {"camp.map", kMapFolderBaseCampaign, u"TAG NOT FOUND: NoSuchTitle"},
      {"camp.map", kMapFolderCaller, u"camp.map"},  // no caller's folder, and no fallback holds it
      {"gone.map", kMapFolderAddon2Dom, u"gone.map"},
      {"deep.map", 99, u"The Deep Mines"},
      {"broken.map", kMapFolderBaseCampaign, u"broken"},  // unreadable: logged, and its name
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " kind " + std::to_string(c.kind));
    EXPECT_EQ(GetMapTitle(c.name, c.kind, ""), c.title);
  }
  EXPECT_EQ(GetMapTitle("camp.map", kMapFolderCaller, "base\\map\\Campaign"), u"TAG NOT FOUND: NoSuchTitle");
}

TEST(GUIHelpers, TheNewestSavegameSkipsNamesWithoutATildeAndLooksAtInstalledContentOnly) {
  CPgTestGameFolder game;
  EXPECT_EQ(GetNewestSavegame(), "");
  game.WriteSave("campaign/plain.sav", 10);  // the newest, but no "~"
  game.WriteSave("campaign/Hero~old.sav", 300);
  game.WriteSave("campaign/Hero~new.sav", 100);
  game.WriteSave("campaign/Hero~note.txt", 1);
  const std::string save = game.UserFolder() + "save/";
  EXPECT_EQ(GetNewestSavegame(), save + "campaign\\Hero~new.sav");
  game.WriteSave("addon2/campaign/Zed~x.sav", 50);
  EXPECT_EQ(GetNewestSavegame(), save + "campaign\\Hero~new.sav");  // the add-on is not installed
  game.Install("addon2");
  EXPECT_EQ(GetNewestSavegame(), save + "addon2/campaign\\Zed~x.sav");
  EXPECT_EQ(GetNewestSavegame("Hero"), save + "campaign\\Hero~new.sav");
  EXPECT_EQ(GetNewestSavegame("Nobody"), "");
}
