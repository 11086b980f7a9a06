/*
 * Builds CAiMain from small data files and checks what it reads, how it answers questions about
 * units, buildings and named entries, and how its chunk is saved and loaded. CAiMain reads its
 * files while it is constructed, so the CAiTestData or CAiTestGame has to exist before the
 * CAiMain. The chunk tests write a file to a temporary folder, by Save or byte by byte through
 * WriteChunk, and load it into a fresh object. The load mode matters there: a map and a savegame
 * accept different layouts and restore different things.
 */
#include "ai/AiMain.h"
#include "gd/core/GdComputerPlayers.h"
#include "gd/job/GdJobChainCollectResource.h"

#include <gtest/gtest.h>

#include "ai/AiClan.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "base/FsException.h"
#include "gd/GdMain.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdEntity.h"
#include "res/ResMain.h"
#include "res/ResUnitID.h"
#include "script/LuaHost.h"
#include "support/AiTestKit.h"

namespace {

// The group names and units are chosen for their edge cases: a name that occurs twice, an empty
// name, a group without units, and two entries that are not unit categories.
aitest::SDataFiles CategoryFiles() {
  aitest::SDataFiles files;
  files.groups = {{"Mixed",
                   {{"Healer", 10}, {"Catapult", 10}, {"Airborn", 10}, {"Rider", 10}, {"Ranged", 10}, {"Mage", 10},
                    {"Random", 20}, {"Stop", 5}}},
                  {"Mixed", {{"Other", 1}}},
                  {"", {{"Nameless", 3}}},
                  {"Empty", {}}};
  // The -1 is expected back as 0, so a negative entry keeps its place in the list instead of being
  // dropped.
  files.blackList = {600, -1};
  return files;
}

// The category lists are looked at after GetUnitFlags was called for the unit, so a list that is
// filled by the first lookup passes as well as one filled during construction.
TEST(AiMainTest, ClassifiesUnitsAndFillsTheNamedCategories) {
  CAiTestData data(CategoryFiles());
  CAiMain ai;
  struct SCase {
    uint32_t id, kind;
    // Signed because -1 is the answer for an id that is not classified: id 0, kind 0, or a known
    // unit id asked for under kind 1.
    int32_t flags;
    std::vector<std::string> categories;
  };
  // The rows fix the precedence between flags. 0x2000 alone puts a unit in Mage, 0x2000 with 0x200
  // in Ranged, and 0x2000 with 0x1000 in Healer. A row with an empty list expects the unit in no
  // category, whatever its flags.
  const SCase cases[] = {
      {aitest::kUnitPlain, 2, 0, {}},
      {aitest::kUnitSpecial, 2, 0x8, {}},
      // Healer wins over rider; a flying catapult is only a catapult.
      {aitest::kUnitHealingRider, 2, 0x1000 | 0x2000 | 0x100, {"Healer"}},
      {aitest::kUnitFlyingCatapult, 2, 0x80 | 0x800, {"Catapult"}},
      {aitest::kUnitArcher, 2, 0x400, {"Ranged"}},
      {aitest::kUnitMage, 2, 0x2000, {"Mage"}},
      // The last listed spell 117 cancels the kind-1 spell's range...
      {aitest::kUnitSpellRanged, 2, 0x2000, {"Mage"}},
      // ...unless a rod attack of a kind-1 spell makes it ranged.
      {aitest::kUnitRodRanged, 2, 0x2000 | 0x200, {"Ranged"}},
      {aitest::kUnitRodHealer, 2, 0x2000 | 0x1000, {"Healer"}},
      {aitest::kUnitFlyer, 2, 0x800, {"Airborn"}},
      {aitest::kUnitBit3, 2, 0x10 | 0x20 | 0x40, {}},
      {77, 4, 0x2, {}},
      {78, 3, 0x4, {}},
      {aitest::kUnitPlain, 1, -1, {}},
      {0, 2, -1, {}},
      {5, 0, -1, {}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "unit " << c.id << " kind " << c.kind);
    EXPECT_EQ(ai.GetUnitFlags(CResUnitID(c.id, c.kind)), c.flags);
    EXPECT_EQ(ai.GetUnitFlags(CResUnitID(c.id, c.kind)), c.flags);  // cached
    // Walking the whole map also catches a unit that turns up in a category it does not belong to.
    for (const auto& [category, units] : ai.GetCategories()) {
      const bool listed = std::count(units.begin(), units.end(), c.id) != 0;
      const bool expected = std::count(c.categories.begin(), c.categories.end(), category) != 0;
      EXPECT_EQ(listed, expected) << category;
    }
  }
}

TEST(AiMainTest, ReadsGroupTemplatesAndTheBlackList) {
  CAiTestData data(CategoryFiles());
  CAiMain ai;
  // "Random" and "Stop" stay in the template but never become categories;
  // the first template of a name stays, though the second one's categories
  // count; nameless and empty groups are left out.
  ASSERT_EQ(ai.GetGroups().size(), 1u);
  const CAiMain::GroupTemplate& mixed = ai.GetGroups().at("Mixed");
  // Eight entries prove that the first "Mixed" was kept, since the second one holds a single
  // entry.
  EXPECT_EQ(mixed.size(), 8u);
  EXPECT_EQ(mixed.at("Random"), 20);
  EXPECT_EQ(ai.GetCategories().count("Random"), 0u);
  EXPECT_EQ(ai.GetCategories().count("Stop"), 0u);
  EXPECT_EQ(ai.GetCategories().count("Other"), 1u);
  EXPECT_EQ(ai.GetCategories().count("Nameless"), 0u);
  // Eight entries of the first template less "Random" and "Stop" make six, and "Other" is the
  // seventh.
  EXPECT_EQ(ai.GetCategories().size(), 7u);
  EXPECT_EQ(ai.GetBuildingBlackList(), (std::vector<uint32_t>{600, 0}));
}

TEST(AiMainTest, MissingXmlFilesLoadNothingButTheRankingScriptMustCompile) {
  {
    aitest::SDataFiles files;
    files.writeGroups = false;
    files.writeBlackList = false;
    CAiTestData data(files);
    CAiMain ai;
    EXPECT_TRUE(ai.GetGroups().empty());
    EXPECT_TRUE(ai.GetBuildingBlackList().empty());
    // The state and the resource kinds do not come from the two absent files, so they have their
    // normal values here.
    EXPECT_EQ(ai.GetState(), CGdComputerPlayers::kStateOn);
    EXPECT_EQ(ai.GetResourceKinds(), (std::set<uint32_t>{1, 4, 5}));
  }
  {
    aitest::SDataFiles files;
    files.ranking = "function (";
    CAiTestData data(files);
    try {
      CAiMain ai;
      // FAIL leaves the test by returning, so the catch below cannot mistake it for the expected
      // exception.
      FAIL() << "a script that does not compile was accepted";
    } catch (const CLuaException& e) {
      // The message is empty, which leaves the code as the thing a caller can report.
      EXPECT_NE(e.GetCode(), 0);
      EXPECT_TRUE(e.GetMessage().empty());
    }
  }
  {
    // Precompiled chunks are refused like a script that does not compile.
    aitest::SDataFiles files;
    // ESC followed by "Lua" is the signature of a binary Lua chunk. The hex escape ends before the
    // L because L is no hex digit. The zero bytes are made by count, as a plain literal would end
    // at its first zero when turned into a string.
    files.ranking = std::string("\x1bLua") + std::string(20, '\0');
    CAiTestData data(files);
    EXPECT_THROW(CAiMain(), CLuaException);
  }
  {
    aitest::SDataFiles files;
    // Unlike the two XML files, an absent ranking script is an error, and it is a file exception
    // rather than a Lua one.
    files.writeRanking = false;
    CAiTestData data(files);
    EXPECT_THROW(CAiMain(), CFsException);
  }
}

TEST(AiMainTest, BuildingsAllowedByModeBlackListAndResourceKind) {
  CAiTestGame::SOptions options;
  options.files = CategoryFiles();
  CAiTestGame game(options);
  const CResMain& res = *CResMain::Instance();
  CGtGameSettings& settings = game.Main().GetGameSettings();
  struct SCase {
    uint32_t mode;
    uint16_t type;
    bool allowed;
  };
  const SCase cases[] = {
      {1, aitest::kBuildingPvP, false}, {2, aitest::kBuildingPvP, false},  {3, aitest::kBuildingPvP, true},
      {3, aitest::kBuildingNever, false}, {1, aitest::kBuildingNever, false}, {3, aitest::kBuildingPlain, false},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " type " << c.type);
    // The mode is switched on one running game, so IsBuildingAllowed has to consult the current
    // settings at each call.
    settings.SetGameMode(c.mode);
    EXPECT_EQ(game.Ai().IsBuildingAllowed(res.BuildingGetRTS(c.type)), c.allowed);
  }
}

TEST(AiMainTest, EntriesAnswerLookupsAndScaling) {
  CAiTestGame game;
  CAiMain& ai = game.Ai();
  EXPECT_EQ(ai.LookupValue("nobody", 5), -1);
  EXPECT_EQ(ai.GetValues("nobody"), nullptr);
  EXPECT_FALSE(ai.HasPair("nobody", 1, 0));
  ai.AddPair("a", 3, 1);
  ai.AddPair("a", 3, 1);
  ai.AddTag("a", "x");
  ai.AddTag("a", "x");
  // Pairs are unique within an entry, whereas tags are kept as often as they are added.
  EXPECT_EQ(ai.GetPairs("a")->size(), 1u);
  EXPECT_EQ(ai.GetEntry("a")->EnemyTags.size(), 2u);
  // The entry exists now but has no key 5. The answer is the same -1 as for an unknown name, so it
  // does not tell the two cases apart.
  EXPECT_EQ(ai.LookupValue("a", 5), -1);

  // AIType present and 0 scales; missing or other values do not. The
  // game's own callers read the clan's profile through the computer
  // players: co-op scaling and the delivery percentage of gatherers.
  const uint8_t team = game.AddTeam("tm_A");
  CAiClan* listed = game.AddClan("listed", team);
  CAiClan* typed = game.AddClan("typed", team);
  ai.SetValue("typed", 5, 2);
  EXPECT_TRUE(GdAiEntityNotListed(*listed));  // the personality stored the default 0
  EXPECT_FALSE(GdAiEntityNotListed(*typed));
  ai.SetValue("typed", 5, 0);
  EXPECT_EQ(GdAiLookupValue(*typed, 5), 0);
  EXPECT_TRUE(GdAiEntityNotListed(*typed));
  ai.SetValue("typed", 5, 2);
  EXPECT_FALSE(GdAiEntityNotListed(*typed));
  // The clan without a percentage gives the reference amount. It must be above zero, or the scaled
  // results below would all be equal.
  const uint32_t plain = CGdJobChainCollectResource::DeliveryAmount(*listed, 1);
  ASSERT_GT(plain, 0u);
  // 2000 is the last percentage that counts and gives 20 times the amount, while 2001 and 0 leave
  // it unscaled. Half is an integer division, so an amount of 5 would become 2.
  for (const auto& [percent, expected] : {std::pair<uint32_t, uint32_t>{50, plain / 2}, {0, plain}, {2001, plain},
                                           {2000, plain * 20}}) {
    ai.SetValue("typed", 10, percent);
    EXPECT_EQ(CGdJobChainCollectResource::DeliveryAmount(*typed, 1), expected) << percent;
  }
}

// Writes one chunk file holding chunk 3000 of the given type and body.
std::string WriteChunk(const CTestTempFolder& folder, uint16_t type, const std::string& body) {
  // The file name is fixed, so a second call with the same folder writes to the same path.
  const std::string path = folder / "chunk.cnk";
  CCnkFileOutput out(path, 0, 0, false);
  CBaseMemoryStreamOutput* s = out.BeginChunk(kAiChunkMain, 0, type);
  // The stream comes from out, so the body has to be written between BeginChunk and EndChunk.
  s->Write(body.data(), static_cast<uint32_t>(body.size()));
  out.EndChunk();
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
  // function that returns a string.
  EXPECT_TRUE(out.Close());
  return path;
}

TEST(AiMainTest, ChunkRoundTripsInBothModes) {
  CAiTestGame game;
  CAiMain& ai = game.Ai();
  ai.SetValue("clan", 0, 7);
  ai.SetValue("clan", 5, 1);
  ai.AddTag("clan", "tm_B");
  ai.AddPair("clan", 12, 0);
  // 0 differs from the state of a fresh CAiMain, so a state that was not restored shows up.
  ai.SetState(0);
  for (const uint32_t mode : {kGdModeMap, kGdModeSavegame}) {
    SCOPED_TRACE(mode);
    CTestTempFolder folder;
    {
      // The inner scope ends the writer's life before the same file is opened for reading.
      CCnkFileOutput out(folder / "ai.cnk", 0, 0, false);
      ai.Save(out, mode, nullptr);
      ASSERT_TRUE(out.Close());
    }
    CAiMain loaded;
    CCnkFileInput in(folder / "ai.cnk");
    loaded.Load(in, mode, nullptr);
    EXPECT_EQ(loaded.GetEntries(), ai.GetEntries());
    // Maps do not store the state word.
    EXPECT_EQ(loaded.GetState(), mode == kGdModeSavegame ? 0u : 1u);
  }
}

TEST(AiMainTest, ReadsTheOlderChunkLayoutOfMaps) {
  // Supplies the data files that the CAiMain objects below need for their construction.
  CAiTestGame game;
  CBaseMemoryStreamOutput body;
  // In order: one entry named "old", one value with key 4 and value 9, one tag, and two pairs of 5
  // and 1. Each list is preceded by its count.
  StreamWrite<uint32_t>(body, 1);
  StreamWriteString(body, "old");
  StreamWrite<uint32_t>(body, 1);
  StreamWrite<uint32_t>(body, 4);
  StreamWrite<uint32_t>(body, 9);
  StreamWrite<uint32_t>(body, 1);
  StreamWriteString(body, "tm_X");
  StreamWrite<uint32_t>(body, 2);
  for (int k = 0; k < 2; ++k) {  // a repeated pair is added once
    StreamWrite<uint32_t>(body, 5);
    StreamWrite<uint32_t>(body, 1);
  }
  CTestTempFolder folder;
  // The chunk type tells the layouts apart: 3000 stands for this one, and the next test uses type
  // 1.
  const std::string path =
      WriteChunk(folder, 3000, std::string(reinterpret_cast<const char*>(body.GetData()), body.GetSize()));
  CAiMain ai;
  CCnkFileInput in(path);
  ai.Load(in, kGdModeMap, nullptr);
  EXPECT_EQ(ai.LookupValue("old", 4), 9);
  EXPECT_EQ(ai.GetEntry("old")->EnemyTags, std::vector<std::string>{"tm_X"});
  EXPECT_EQ(ai.GetPairs("old")->size(), 1u);
  // A savegame reads only the current layout; without it the state stays 1.
  CAiMain saved;
  saved.SetState(1);
  CCnkFileInput again(path);
  saved.Load(again, kGdModeSavegame, nullptr);
  // The older chunk is passed over in this mode without an exception.
  EXPECT_TRUE(saved.GetEntries().empty());
  EXPECT_EQ(saved.GetState(), 1u);
}

TEST(AiMainTest, AnEntryOfAnUnknownVersionEndsTheLoad) {
  CAiTestGame game;
  // A leading byte 1, a count of one entry, the entry's name, and then the entry's version byte 3,
  // which is refused.
  CBaseMemoryStreamOutput body;
  StreamWrite<uint8_t>(body, 1);
  StreamWrite<uint32_t>(body, 1);
  StreamWriteString(body, "bad");
  StreamWrite<uint8_t>(body, 3);
  CTestTempFolder folder;
  const std::string path = WriteChunk(folder, 1, std::string(reinterpret_cast<const char*>(body.GetData()), body.GetSize()));
  CAiMain ai;
  CCnkFileInput in(path);
  // Caught by hand rather than with EXPECT_THROW, because the text has to name the function and
  // the version.
  try {
    ai.Load(in, kGdModeMap, nullptr);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("CAiMain::LoadEntry"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("Version: 3"), std::string::npos);
  }
  // The name was read before the version failed, yet no half-read entry stays behind.
  EXPECT_TRUE(ai.GetEntries().empty());
}

}  // namespace
