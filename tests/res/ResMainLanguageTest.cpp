/*
 * Checks how the contents of language files reach the loaded database: tagged interface and dialog
 * strings, the names and descriptions of records, and the hardware check's messages. Most tests
 * fill GameData and LanguageFile structs, write them under a root such as base or addon1, call
 * Load and then just read. The database is one shared instance, so a test that loads again
 * destroys it first.
 */
#include <gtest/gtest.h>

#include "ResMainFixture.h"
#include "base/DbgLogger.h"
#include "base/HwDatabase.h"

using namespace resbuild;

using ResMainLanguage = ResMainFixture;

// The two string tables treat duplicates in opposite ways, and tags compare without case.
// MenuStart from base and MENUSTART from addon1 are one interface entry that ends with the addon's
// text, while Greeting keeps the base text although addon1 brings it again.
TEST_F(ResMainLanguage, InterfaceStringsKeepTheLastEntryDialogStringsTheFirst) {
  WriteGameData("base", {});
  LanguageFile base;
  // MENUQUIT and menuquit test the order inside one file; MenuStart is replaced from addon1 below
  // and tests the order between roots.
  base.uiStrings = {{1, "MenuStart", u"Start (base)"}, {1, "MENUQUIT", u"Quit (first)"}, {1, "menuquit", u"Quit (second)"}};
  base.dialogStrings = {{1, "Greeting", u"Hello (base)"}, {1, "GREETING", u"Hello (base, again)"}};
  WriteLanguage("base", base);
  LanguageFile addon;
  addon.uiStrings = {{1, "MENUSTART", u"Start (addon)"}};
  addon.dialogStrings = {{1, "greeting", u"Hello (addon)"}, {1, "Farewell", u"Bye"}};
  WriteLanguage("addon1", addon);

  const CResMain& db = Load();
  EXPECT_EQ(db.StringGetUI("menustart").GetText(), u"Start (addon)");
  // The tag comes back as the addon entry spells it, not as in the base file or the query.
  EXPECT_EQ(db.StringGetUI("menustart").GetTag(), "MENUSTART");
  EXPECT_EQ(db.StringGetUI("MenuQuit").GetText(), u"Quit (second)");
  EXPECT_EQ(db.StringGetDialog("Greeting").GetText(), u"Hello (base)");
  EXPECT_EQ(db.StringGetDialog("FAREWELL").GetText(), u"Bye");
  EXPECT_TRUE(db.StringExistsUI("mEnUsTaRt"));
  // Greeting exists as a dialog string, so a hit here would mean that the two tables share their
  // tags.
  EXPECT_FALSE(db.StringExistsUI("Greeting"));
  EXPECT_TRUE(db.StringExistsDialog("farewell"));

  // This lookup reads the interface strings and answers an unknown tag with a marker text, where
  // StringGetUI would fail an assertion.
  EXPECT_EQ(db.GetLocalizedText("menuStart"), u"Start (addon)");
  EXPECT_EQ(db.GetLocalizedText("NoSuchTag"), u"TAG NOT FOUND: NoSuchTag");
}

// An entry of version 2 has nothing after its version byte, yet it is stored and counted: Before,
// this one and After make 3.
TEST_F(ResMainLanguage, StringEntryOfAnotherVersionIsOneByteWithEmptyTagAndText) {
  LanguageFile f;
  f.uiStrings = {{1, "Before", u"b"}, {2, "ignored", u"ignored"}, {1, "After", u"a"}};
  WriteLanguage("base", f);

  const CResMain& db = Load();
  EXPECT_EQ(db.StringGetUI("After").GetText(), u"a") << "the one-byte entry kept the stream in step";
  ASSERT_TRUE(db.StringExistsUI(""));
  EXPECT_EQ(db.StringGetUI("").Version, 2u);
  EXPECT_EQ(db.StringGetUI("").GetText(), u"");
  EXPECT_EQ(db.GetStringUITable().size(), 3u);
}

// Texts find their record by id within the table of their kind. Those for ability 77, skill 99 or
// spell 12 have no record to go to and create none.
TEST_F(ResMainLanguage, TextsReachTheRecordsOfEachTable) {
  GameData d;
  d.abilities = {{.id = 1}, {.id = 2}};
  d.skills = {{.id = 3}};
  d.quests = {{.id = 4}};
  d.genericBases = {{.id = 5}};
  d.genericPrefixes = {{.id = 6}};
  // Upgrade 8 is defined inside building 7, but its text is read back through BuildingUpgradeGet,
  // from the table collected out of the buildings.
  d.buildingsRTS = {BuildingRTS{.base = {.buildingType = 7}, .upgrades = {{.id = 8}}}};
  d.unitsRTS = {UnitRTS{.base = {.id = 9, .kind = 2}}};
  WriteGameData("base", d);
  LanguageFile f;
  f.abilities = {{1, u"Regenerate", u"Heals over time."}, {77, u"Unknown", u"dropped"}};
  f.skills = {{3, u"Swords", u"Sharp.", u"Sword"}, {99, u"Unknown", u"dropped", u""}};
  f.quests = {{4, {u"one", u"two", u"three"}}};
  f.genericBases = {{5, 2, 3, u"Blade"}};
  // Within a prefix the first two numbers after the id form the key. The second (1, 2) entry
  // replaces the first, so Glowing with 4 is expected instead of Burning with 9.
  f.genericPrefixes = {{6, 1, 2, 9, u"Burning"}, {6, 1, 2, 4, u"Glowing"}, {6, 0, 0, 1, u"Plain"}};
  // An id too wide for the 16-bit building key names no building.
  f.buildingsRTS = {{7, u"Barracks", u"Trains soldiers."}, {65536 + 7, u"Wide id", u"not building 7"}};
  f.buildingUpgrades = {{8, u"Fortified", u"Stronger walls."}};
  f.unitsRTS = {{9, u"Soldier", u"Fights."}};
  f.spells = {{12, u"No spell", u"has no record"}};
  WriteLanguage("base", f);

  const CResMain& db = Load();
  EXPECT_EQ(db.AbilityGet(1).GetName(), u"Regenerate");
  EXPECT_EQ(db.AbilityGet(1).GetDescription(), u"Heals over time.");
  EXPECT_EQ(db.AbilityGet(2).GetName(), u"no string") << "no entry leaves the defaults";
  EXPECT_EQ(db.AbilityGet(2).GetDescription(), u"no description");
  EXPECT_EQ(db.SkillGet(3).GetName(), u"Swords");
  EXPECT_EQ(db.SkillGet(3).GetDescription(), u"Sharp.");
  EXPECT_EQ(db.SkillGet(3).GetInGameItemType(), u"Sword");
  EXPECT_EQ(db.QuestGet(4).GetText1(), u"one");
  EXPECT_EQ(db.QuestGet(4).GetText3(), u"three");
  EXPECT_EQ(db.ItemGenericBaseGet(5).GetLanguageNumber1(), 2u);
  EXPECT_EQ(db.ItemGenericBaseGet(5).GetLanguageNumber2(), 3u);
  EXPECT_EQ(db.ItemGenericBaseGet(5).GetLanguageText(), u"Blade");
  EXPECT_EQ(db.ItemGenericPrefixGet(6).GetText(1, 2).Text, u"Glowing");
  EXPECT_EQ(db.ItemGenericPrefixGet(6).GetText(1, 2).Value, 4u);
  EXPECT_EQ(db.ItemGenericPrefixGet(6).GetText(0, 0).Text, u"Plain");
  // 65536 + 7 cut to 16 bits is 7 again, so narrowing the id without a range check would overwrite
  // Barracks with the later entry.
  EXPECT_EQ(db.BuildingGetRTS(7).GetName(), u"Barracks");
  EXPECT_EQ(db.BuildingUpgradeGet(8).GetName(), u"Fortified");
  EXPECT_EQ(db.UnitGetRTS(9).GetName(), u"Soldier");
  EXPECT_EQ(db.GetSkillTable().size(), 1u) << "entries of unknown ids are dropped";
}

TEST_F(ResMainLanguage, LanguageXmlNamesTheFile) {
  LanguageFile german;
  german.uiStrings = {{1, "Hello", u"Hallo"}};
  WriteLanguage("base", german, "german");
  LanguageFile english;
  english.uiStrings = {{1, "Hello", u"Hello"}};
  WriteLanguage("base", english);

  // A name on a sibling after the Language element overrides the element's own, so german followed
  // by english gives Hello. Without a Language element, with a path in the name or with broken
  // XML, the load falls back to english.
  const struct {
    const char* xml;
    const char16_t* expected;
  } cases[] = {
      {"<Settings><Language name=\"german\"/></Settings>", u"Hallo"},
      // The element lacks the name; its following sibling has one.
      {"<Settings><Language/><!-- c --><Other name=\"german\"/></Settings>", u"Hallo"},
      {"<Settings><Language name=\"german\"/><Other name=\"english\"/></Settings>", u"Hello"},
      {"<Settings><Other name=\"german\"/></Settings>", u"Hello"},
      {"<Settings><Language name=\"../../data/german\"/></Settings>", u"Hello"},
      {"not xml <<", u"Hello"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    m_tmp.WriteFile("base/sound/speech/language.xml", c.xml);
    EXPECT_EQ(Load().StringGetUI("hello").GetText(), c.expected);
    // The instance keeps the language it was loaded with, so the next case needs a fresh load.
    CResMain::Destroy();
  }
}

TEST_F(ResMainLanguage, HardwareCheckTextsComeFromTheInterfaceStringsWithFallbacks) {
  // Taken before the lookup is installed, so it is the reference for the fallbacks below.
  const std::u16string builtIn = GetHardwareText("ConfigPromptDriverHazard_02");
  CResMain::InstallHardwareTextLookup();
  // First start without any game data: the built-in texts.
  EXPECT_TRUE(CResMain::LoadAtStartup());
  EXPECT_EQ(GetHardwareText("ConfigPromptDriverHazard_02"), builtIn);
  CResMain::Destroy();

  LanguageFile f;
  f.uiStrings = {{1, "ConfigPromptDriverHazard_01", u"Localized warning"}};
  WriteLanguage("base", f);
  EXPECT_NE(GetHardwareText("ConfigPromptDriverHazard_01"), u"Localized warning") << "nothing loaded yet";
  ASSERT_TRUE(CResMain::LoadAtStartup());
  EXPECT_EQ(GetHardwareText("configpromptdriverhazard_01"), u"Localized warning");
  EXPECT_EQ(GetHardwareText("ConfigPromptDriverHazard_02"), builtIn) << "a missing tag keeps its fallback";
  CResMain::Destroy();
  // Drops the log so far, so that the count of 1 at the end covers just the failed start below.
  CDbgLogger::Destroy();

  // Game data that does not load is reported once, at start-up; the check
  // keeps its own texts and no prompt reads the data again, even once it
  // would load.
  WriteDataFile("base", "GameData.cff", "damaged");
  // Absent files are no error, as the first start showed by returning true; a damaged file is.
  EXPECT_FALSE(CResMain::LoadAtStartup());
  EXPECT_FALSE(CResMain::HasInstance());
  WriteLanguage("base", f);
  WriteDataFile("base", "GameData.cff", resbuild::GameDataFile({}));
  // The files are good by now, so a lookup that retried the load would return the localized
  // warning or leave an instance behind.
  for (int prompt = 0; prompt < 3; ++prompt) {
    EXPECT_NE(GetHardwareText("ConfigPromptDriverHazard_01"), u"Localized warning");
    EXPECT_EQ(GetHardwareText("ConfigPromptDriverHazard_02"), builtIn);
  }
  EXPECT_FALSE(CResMain::HasInstance());
  CDbgLogger* log = CDbgLogger::Instance();
  ASSERT_EQ(log->GetHistoryCount(), 1u) << "logged once";
  // rfind at position 0 compares the prefix alone; the error detail after it is left open.
  EXPECT_EQ(log->GetHistoryLine(0).rfind("[ERROR][Res]: The game data could not be loaded: ", 0), 0u)
      << log->GetHistoryLine(0);
  CDbgLogger::Destroy();
  SetHardwareTextLookup(nullptr);
}
