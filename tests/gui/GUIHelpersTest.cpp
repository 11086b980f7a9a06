/*
 * Pins down the results of the interface's free helper functions: menu music, map titles, savegame
 * choice, colours, party slots, fog lookup and diplomacy. The usual shape is a local table of
 * cases run in a loop, with SCOPED_TRACE naming the case that failed. Input comes from files in a
 * temporary game folder, from party records built as bytes and parsed again, or from a running
 * test game. The config and the resource database are reached through global access points, so
 * files have to be written before the database is loaded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/Config.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdCombatHelpers.h"
#include "gd/entity/GdEntity.h"
#include "gd/aspect/GdAspectHeroFigure.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPartyFigures.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdTeamManager.h"
#include "gui/GUIHelpers.h"
#include "gui/GUILocalization.h"
#include "res/ResMain.h"
#include "rpg/RPGData.h"
#include "content/ResGameDataWriter.h"
#include "support/GdTestGame.h"
#include "support/RPGRecordWriter.h"
#include "support/PgTestGameFolder.h"
#include "support/UiTestDesktop.h"
#include "ui/UIDesktop.h"

// The root latest in the order addon1, addon2, mod decides: addon1 with addon2 plays addon2's
// track, and mod wins over addon2. With nothing installed the base track is the answer.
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
    // Declared inside the loop, so a case works on a folder object of its own and not on one where
    // an earlier case installed its roots.
    CPgTestGameFolder game;
    for (const std::string& root : c.installed) game.Install(root);
    EXPECT_EQ(GetMenuMusicTrack(), c.track);
  }
}

// The bool chooses the config key: false writes the campaign avatar, true the co-op one, and
// saving one must leave the other as it was.
TEST(GUIHelpers, TheLastUsedAvatarIsStoredAsUtf8ByKind) {
  CPgTestGameFolder game;
  SaveLastUsedAvatar(u"J\u00f6rn", false);
  SaveLastUsedAvatar(u"Coop", true);
  // U+00F6 is one UTF-16 unit but two bytes in UTF-8, C3 B6. The hex escape ends at the "r"
  // because that is no hex digit; a letter from a to f there would need a split literal.
  EXPECT_EQ(CConfig::Instance()->GetString("gui", "last_used_campaign_avatar", ""), "J\xc3\xb6rn");
  EXPECT_EQ(CConfig::Instance()->GetString("gui", "last_used_coop_avatar", ""), "Coop");
  EXPECT_EQ(IsExtendedTooltipsEnabled(), 1);
}

TEST(GUIHelpers, MapTitlesFallBackThroughTheTestFoldersAndToTheFileName) {
  CPgTestGameFolder game;
  game.WriteTexts({{"MapTitleDeep", u"The Deep Mines"}});
  game.WriteMap("base/map/test/deep.map", "MapTitleDeep");
  game.WriteMap("base/map/QA/plain.map", "");
  // This tag is missing from the texts written above. A map with an unknown tag shows the error
  // text with the tag in it, while an empty tag falls back to the file name.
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
  // Two fallbacks differ in the extension: a map that is found but yields no title loses it
  // ("plain"), a map that is not found keeps the name as passed ("gone.map"). Kind 99 is no valid
  // folder kind, yet deep.map is still found through the test folders.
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
  // The same name and kind gave only "camp.map" in the table; with the caller's folder passed the
  // file is found and its tag looked up. Backslashes in the folder are accepted.
  EXPECT_EQ(GetMapTitle("camp.map", kMapFolderCaller, "base\\map\\Campaign"), u"TAG NOT FOUND: NoSuchTitle");
}

TEST(GUIHelpers, TheNewestSavegameSkipsNamesWithoutATildeAndLooksAtInstalledContentOnly) {
  CPgTestGameFolder game;
  EXPECT_EQ(GetNewestSavegame(), "");
  // The number is an age, so a smaller one means a newer file: 100 beats 300 below.
  game.WriteSave("campaign/plain.sav", 10);  // the newest, but no "~"
  game.WriteSave("campaign/Hero~old.sav", 300);
  game.WriteSave("campaign/Hero~new.sav", 100);
  // Newer than the saves and with a "~" in its name, so only the extension keeps it out.
  game.WriteSave("campaign/Hero~note.txt", 1);
  const std::string save = game.UserFolder() + "save/";
  // The expected path mixes separators: a backslash stands before the file name, forward slashes
  // before that. The comparison is by exact string, so this matters.
  EXPECT_EQ(GetNewestSavegame(), save + "campaign\\Hero~new.sav");
  game.WriteSave("addon2/campaign/Zed~x.sav", 50);
  EXPECT_EQ(GetNewestSavegame(), save + "campaign\\Hero~new.sav");  // the add-on is not installed
  game.Install("addon2");
  EXPECT_EQ(GetNewestSavegame(), save + "addon2/campaign\\Zed~x.sav");
  // The name filter comes before the age: Zed's save at 50 is newer, but Hero's at 100 is
  // returned. A name without saves gives the empty string.
  EXPECT_EQ(GetNewestSavegame("Hero"), save + "campaign\\Hero~new.sav");
  EXPECT_EQ(GetNewestSavegame("Nobody"), "");
}

TEST(GUIHelpers, HealthColoursRunFromRedOverYellowToGreenAndStayInRange) {
  struct SCase {
    float value, maximum;
    uint32_t colour;
  };
  // Colours are ARGB with full alpha. Up to half health red stays at 255 and green rises: 25 of
  // 100 gives 0.25 * 2 * 255 = 127.5, cut to 7F. From half on green stays full and red falls. A
  // maximum of 0 must give red, without a division result leaking into the channels.
  const SCase cases[] = {
      {0, 0, 0xFFFF0000},   {0, 100, 0xFFFF0000},   {50, 100, 0xFFFFFF00},  {100, 100, 0xFF00FF00},
      {150, 100, 0xFF00FF00},  // above the maximum: no wrapped channels
      {-20, 100, 0xFFFF0000},  {25, 100, 0xFFFF7F00},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " of " << c.maximum);
    EXPECT_EQ(GetHealthColor(c.value, c.maximum), c.colour);
  }
  // Alpha is blended like the other channels: FF becomes 7F, 80 becomes 40, FF becomes 7F and 10
  // becomes 08.
  EXPECT_EQ(LerpColour(0x00000000, 0xFF80FF10, 0.5f), 0x7F407F08u);  // truncated per channel
}

// Slot 0 is the avatar and slot n the hero at position n - 1, so position 6 lands in slot 7. Slots
// follow the stored position and not the order in the list: the second hero here is not in slot 2.
TEST(GUIHelpers, PartySlotsAddressTheAvatarAndSevenHeroesAndNobodyBeyond) {
  rpgbuild::Record r;
  r.avatar.figure.name = u"Arin";
  r.avatar.figure.level = 9;
  rpgbuild::Hero first;
  first.position = 0;
  first.figure.level = 4;
  rpgbuild::Hero last;
  last.position = 6;
  last.figure.level = 7;
  r.heroes = {first, last};
  const std::string bytes = rpgbuild::Bytes(r);
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
  const CRPGData data(in);
  struct SCase {
    uint32_t slot;
    bool present;
    uint16_t level;
  };
  const SCase cases[] = {{0, true, 9}, {1, true, 4}, {2, false, 0}, {7, true, 7}, {8, false, 0}, {9, false, 0}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.slot);
    EXPECT_EQ(HasPartyMember(c.slot, data), c.present);
    EXPECT_EQ(GetPartyMember(data, c.slot) != nullptr, c.present);
    // Asked for empty slots too, where the level has to be 0.
    EXPECT_EQ(GetRPGFigureLevel(c.slot, data), c.level);
  }
  // Addresses are compared: the helper returns a pointer into the record, not a copy, so it is
  // valid only as long as the record lives.
  EXPECT_EQ(GetPartyMember(data, 0), &data.GetAvatar());
  EXPECT_EQ(GetPartyMember(data, 1), data.FindHero(0));
}

TEST(GUIHelpers, TheFogLookupReadsTheCellUnderThePointAndNeverPastTheGrid) {
  // 3 x 2 cells of one world unit each; the explored and in-sight bits are
  // bit 7 of the second and third byte.
  std::vector<uint8_t> explored(6, 0), shown(6, 0);
  // The index is row * 3 + column, so 3 is the first cell of the second row.
  auto set = [&](int index, uint8_t e, uint8_t inSight) {
    explored[index] = e;
    shown[index] = inSight;
  };
  set(0, 0x80, 0x00);
  set(2, 0x80, 0x80);  // last column, first row
  set(3, 0x7F, 0xFF);  // first column, second row: only bit 7 counts
  set(5, 0x80, 0x00);  // the last cell
  const SGUIFogOfWarGrid grid{1.0f, 1.0f, 3, 2, explored.data(), shown.data(), 6};
  struct SCase {
    float x, z;
    uint32_t flags;
  };
  // Columns and rows are clamped separately before the index is formed. For -4, 1.2 the column is
  // held to 0 and the row is 1, giving index 3; there 7F lacks bit 7 and FF has it, so the cell is
  // in sight but not explored.
  const SCase cases[] = {
      {0.5f, 0.5f, kGUIFogExplored},
      {2.5f, 0.5f, kGUIFogExplored | kGUIFogInSight},
      {3.0f, 0.0f, kGUIFogExplored | kGUIFogInSight},  // x at the width: still the last column, not the next row
      {-4.0f, 1.2f, kGUIFogInSight},
      {9.0f, 9.0f, kGUIFogExplored},  // held to the last cell
      {1.5f, 0.5f, 0},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
    EXPECT_EQ(GetFogOfWarFlagsAt(grid, c.x, c.z), c.flags);
  }
  EXPECT_EQ(GetFogOfWarFlagsAt(SGUIFogOfWarGrid{}, 0, 0), 0u);  // no data yet
}

TEST(GUIHelpers, PartyNamesComeFromTheAvatarAndTheHeroesLocalizedUnits) {
  CPgTestGameFolder folder;
  resbuild::GameData data;
  resbuild::UnitHero known;
  // This id ties three places together: the unit record, its entry in the language file and the
  // template of the hero in the party record below.
  known.base.id = 3001;
  known.name = u"ilwen_record";  // the record's own name is not the one shown
  data.heroes = {known};
  resbuild::LanguageFile language;
  language.heroes = {{3001, u"Ilwen", u""}};
  folder.WriteFile(resbuild::DataFile("base", "GameData.cff"), resbuild::GameDataFile(data));
  folder.WriteFile(resbuild::DataFile("base", "english.cff"), resbuild::LanguageFileBytes(language));
  CResMain::Destroy();  // the database of this folder
  ASSERT_TRUE(CResMain::LoadAtStartup());

  rpgbuild::Record r;
  r.avatar.figure.name = u"Arin";
  r.avatar.figure.skillPoints = 3;
  rpgbuild::Hero hero;
  hero.figure.templ = 3001;
  hero.figure.skillPoints = 5;
  rpgbuild::Hero stranger;  // a template the database does not know (an old savegame)
  stranger.position = 6;
  stranger.figure.templ = 4242;
  r.heroes = {hero, stranger};
  const std::string bytes = rpgbuild::Bytes(r);
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
  const CRPGData party(in);
  struct SCase {
    uint32_t slot;
    std::u16string name;
  };
  // Slot 7 holds the stranger, yet its name is empty just like that of the vacant slot 2, so an
  // empty name does not prove that a slot is free.
  const SCase cases[] = {{0, u"Arin"}, {1, u"Ilwen"}, {2, u""}, {7, u""}, {9, u""}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.slot);
    EXPECT_EQ(GetPartyMemberName(c.slot, party), c.name);
  }
  EXPECT_EQ(GetPartySkillPointsLeft(nullptr, 0), 0);
  // Drops the database read from this test's folder, so that a later test does not go on using it.
  CResMain::Destroy();
}

TEST(GUIHelpers, PartyFiguresAreTheOwnersAvatarAndHeroesByPosition) {
  CTestGame game(CTestGame::SOptions{});
  CGdIdAdministration& ids = game.Main().GetIdAdministration();
  std::vector<CGdPlayerBase*> players;
  for (const auto& [id, entity] : ids.GetCategoryEntities(kGdCategoryPlayer))
    if (auto* p = dynamic_cast<CGdPlayerBase*>(entity)) players.push_back(p);
  ASSERT_FALSE(players.empty());
  CGdPlayerBase* owner = players[0];
  std::vector<CGdFigure*> own;
  for (const auto& [id, figure] : ids.GetFigures())
    if (figure->GetOwner() == owner->GetId()) own.push_back(dynamic_cast<CGdFigure*>(figure));
  // Three figures of one owner are needed below: a hero without aspect, the avatar and a complete
  // hero.
  ASSERT_GE(own.size(), 3u);
  own[0]->SetTask(CGdFigure::kTaskHero);  // a hero without its aspect fills no slot
  own[1]->SetTask(CGdFigure::kTaskAvatar);
  own[2]->SetTask(CGdFigure::kTaskHero);
  // Position 4 means slot 5, since the avatar takes slot 0.
  new CGdAspectHeroFigure(own[2], 4);
  struct SCase {
    const CGdPlayerBase* player;
    uint32_t slot;
    uint32_t id;
  };
  // Id 0 means nobody: a vacant slot, a slot past the last hero, or no player at all.
  const SCase cases[] = {
      {owner, 0, own[1]->GetId()}, {owner, 5, own[2]->GetId()}, {owner, 1, 0}, {owner, 8, 0}, {nullptr, 0, 0}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.slot);
    EXPECT_EQ(GetPartyFigureId(ids, c.player, c.slot), c.id);
  }
  // The test game's players hold no campaign record: no skill points.
  EXPECT_EQ(GetPartySkillPointsLeft(owner, 0), 0);
}

TEST(GUIHelpers, LabelColoursAndDiplomacyFollowOwnerAndTeamRelation) {
  CTestGame game(CTestGame::SOptions{});
  CGdIdAdministration& ids = game.Main().GetIdAdministration();
  const CGdEntity* human = nullptr;
  // Takes the first player entity, then replaces it with any later one whose team is not 255; the
  // last such player wins.
  for (const auto& [id, entity] : ids.GetCategoryEntities(kGdCategoryPlayer)) {
    if (!human || entity->GetTeam() != 255) human = entity;
  }
  ASSERT_NE(human, nullptr);
  const CGdEntity* own = nullptr;
  const CGdEntity* other = nullptr;
  // Keeps the first figure the player owns and the first one of a different team. Figures of
  // another owner in the same team are passed over, as they have no team relation to vary.
  for (const auto& [id, figure] : ids.GetFigures()) {
    if (figure->GetOwner() == human->GetId()) own = own ? own : figure;
    else if (figure->GetTeam() != human->GetTeam()) other = other ? other : figure;
  }
  ASSERT_NE(own, nullptr);
  ASSERT_NE(other, nullptr);
  CGdTeamManager& teams = *ids.GetTeamManager();
  const uint8_t saved = teams.GetRelation(human->GetTeam(), other->GetTeam());
  struct SCase {
    uint8_t relation;
    uint32_t colour;
    bool hostile, friendly, neutral;
  };
  // Friendly and neutral share one label colour, so the three predicates are what tells them
  // apart; exactly one holds in each case.
  const SCase cases[] = {{0x80, 0xFFFF7E70, true, false, false},
                         {0, 0xFFE3E3E3, false, false, true},
                         {1, 0xFFE3E3E3, false, true, false}};
  for (const SCase& c : cases) {
    // The cast makes the trace print a number; a uint8_t would be streamed as a character.
    SCOPED_TRACE(int(c.relation));
    teams.SetRelation(human->GetTeam(), other->GetTeam(), c.relation);
    EXPECT_EQ(GetEntityLabelColour(other->GetRef(), *human), c.colour);
    EXPECT_EQ(IsHostileTo(*human, *other), c.hostile);
    EXPECT_EQ(IsFriendlyTo(*human, *other), c.friendly);
    EXPECT_EQ(IsNeutralTo(*human, *other), c.neutral);
  }
  teams.SetRelation(human->GetTeam(), other->GetTeam(), saved);
  // Ownership gives a colour of its own, different from the friendly one.
  EXPECT_EQ(GetEntityLabelColour(own->GetRef(), *human), 0xFF5DF33Fu);
  SGdEntityRef nobody;
  // A reference that resolves to no entity gives plain white.
  nobody.id = 0xFFFFFF;
  EXPECT_EQ(GetEntityLabelColour(nobody, *human), 0xFFFFFFFFu);
}
