/*
 * Checks how CAiPersonality fills itself from what CAiMain holds under its name: parameters are
 * completed with defaults, script tags become enemies and defence areas become zones. The tests
 * therefore put values, tags and areas into the game first and build the personality afterwards. A
 * round trip through memory streams then compares the desync dumps of the saved and the loaded
 * object, and checks which modes and leading bytes the stream constructor accepts.
 */
#include "ai/AiPersonality.h"

#include <gtest/gtest.h>

#include "ai/AiMain.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "gd/GdMain.h"
#include "gd/entity/GdIdAdministration.h"
#include "support/AiTestKit.h"
#include "content/GdTestEntities.h"
#include "support/TestTextOutput.h"

namespace {

// Reads the eleven parameters in index order, so position i in an expected list below is parameter
// i.
std::vector<int32_t> Parameters(const CAiPersonality& p) {
  std::vector<int32_t> values;
  for (uint32_t i = 0; i < CAiPersonality::kParameterCount; ++i) values.push_back(p.GetParameter(i));
  return values;
}

TEST(AiPersonalityTest, StoredParametersAreCompletedWithTheDefaults) {
  struct SCase {
    const char* what;
    uint32_t mode;
    std::map<uint32_t, uint32_t> stored;
    std::vector<int32_t> expected;
    float factor;
  };
  // The expected factor follows parameter 3 as 0.1 + value / 500: 0 gives 0.1, 50 gives 0.2 and
  // 100 gives 0.3. A stored 0 survives for parameters 3 and 6, while 0, 1, 4, 7 and 8 fall back to
  // their defaults. In mode 3 parameters 7 and 8 become 5 and 10 only when the troop size is not
  // stored.
  const SCase cases[] = {
      {"no entry", 1, {}, {1, 5, 100, 50, 5, 0, 30, 2, 30, 0, 0}, 0.2f},
      {"offensive 0 makes it passive", 1, {{2, 0}}, {1, 5, 0, 50, 5, 0, 30, 2, 30, 1, 0}, 0.2f},
      {"a given passiv stays", 1, {{2, 0}, {9, 0}}, {1, 5, 0, 50, 5, 0, 30, 2, 30, 0, 0}, 0.2f},
      {"zeros of 0, 1, 4, 7, 8 are defaults", 1, {{0, 0}, {1, 0}, {3, 0}, {4, 0}, {6, 0}, {7, 0}, {8, 0}},
       {1, 5, 100, 0, 5, 0, 0, 2, 30, 0, 0}, 0.1f},
      {"construction 100", 1, {{3, 100}}, {1, 5, 100, 100, 5, 0, 30, 2, 30, 0, 0}, 0.3f},
      {"versus: untouched defaults", 3, {}, {5, 40, 100, 50, 5, 0, 30, 5, 10, 0, 0}, 0.2f},
      {"versus: a map's troop size stays", 3, {{1, 6}}, {5, 6, 100, 50, 5, 0, 30, 2, 30, 0, 0}, 0.2f},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    CAiTestGame::SOptions options;
    options.gameMode = c.mode;
    CAiTestGame game(options);
    // Must happen before the personality is built, since its constructor looks the values up by
    // name.
    for (const auto& [index, value] : c.stored) game.Ai().SetValue("clan", index, value);
    CAiPersonality p("clan");
    EXPECT_EQ(Parameters(p), c.expected);
    EXPECT_EQ(p.GetFactorUnitBuilding(), c.factor);
  }
}

TEST(AiPersonalityTest, EnemiesZonesAndTheirRecord) {
  CAiTestGame game;
  const uint8_t red = game.AddTeam("tm_Red");
  CTestFigure* named = game.AddFigure(0, red, 4, 10.0f, 10.0f);
  game.Main().GetIdAdministration().AddScriptTag("gd_Named", named->GetId());
  game.Ai().AddTag("clan", "gd_Named");
  game.Ai().AddTag("clan", "tm_Red");
  // This tag belongs to no entity and no team, so three tags give only two enemies.
  game.Ai().AddTag("clan", "nothing");
  SGdEntityRef zone;
  zone.Set(kGdCategoryAreaDefense, 0, 77);
  // Both areas share one zone; only the one listed under "clan" may reach the personality.
  game.Seam()->defenseAreas = {{"clan", zone}, {"other", zone}};
  CAiPersonality p("clan");
  ASSERT_EQ(p.GetEnemies().size(), 2u);
  EXPECT_EQ(p.GetEnemies()[0].Enemy, named->GetRef());
  // A team is kept as an enemy of category 0 whose id is the team number.
  EXPECT_EQ(p.GetEnemies()[1].Enemy.category, 0u);
  EXPECT_EQ(p.GetEnemies()[1].Enemy.id, red);
  EXPECT_EQ(p.GetEnemies()[1].Value, 3u);
  ASSERT_EQ(p.GetDefenseZones().size(), 1u);
  EXPECT_EQ(p.GetDefenseZones().begin()->second.Group, SGdEntityRef());

  // The sub-category does not make another enemy.
  p.AddEnemy(named->GetCategory(), 5, named->GetId());
  EXPECT_EQ(p.GetEnemies().size(), 2u);
  p.AddEnemy(1, 0, 999);
  // Removing the team closes the gap: 999, added third, moves up to index 1.
  p.RemoveEnemy(0, 0, red);
  ASSERT_EQ(p.GetEnemies().size(), 2u);
  EXPECT_EQ(p.GetEnemies()[1].Enemy.id, 999u);

  CBaseMemoryStreamOutput out;
  p.Save(out);
  CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), false);
  CAiPersonality loaded(in, kGdModeSavegame);
  CTestTextOutput a, b;
  p.DumpDesync(a);
  loaded.DumpDesync(b);
  EXPECT_EQ(a.Text(), b.Text());
  EXPECT_NE(a.Text().find("Size Enemies: 2\n"), std::string::npos);
  EXPECT_EQ(a.Text().substr(a.Text().size() - 20), "# \\CAiPersonality #\n");

  // The same bytes are offered in map mode, where the constructor must leave them unread.
  CBaseMemoryStreamInput mapIn(out.GetData(), out.GetSize(), false);
  CAiPersonality fromMap(mapIn, kGdModeMap);
  EXPECT_TRUE(fromMap.GetName().empty());
  EXPECT_EQ(mapIn.Tell(), 0u);
  CBaseMemoryStreamOutput bad;
  StreamWrite<uint8_t>(bad, 2);
  CBaseMemoryStreamInput badIn(bad.GetData(), bad.GetSize(), false);
  EXPECT_THROW(CAiPersonality(badIn, kGdModeSavegame), std::runtime_error);
}

}  // namespace
