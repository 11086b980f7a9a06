// The host set-up's map list: folders by game mode, view, content and
// domination; each map described by its description chunk (or the defaults
// without one); the filter by kind and marker; the entries' texts; a broken
// map leaves the others listed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "base/CnkFileOutput.h"
#include "log/LogTeamSetup.h"
#include "pg/PGHostMapList.h"
#include "pg/PGSetupRecords.h"
#include "support/PgTestGameFolder.h"

namespace {

class PGHostMapListTest : public ::testing::Test {
 protected:
  // A map with a description of this kind, marker and levels; `described`
  // false writes a container without one.
  void Map(const std::string& path, uint8_t kind, uint32_t community = 0, uint32_t minLevel = 0,
           uint32_t maxLevel = 30, bool described = true) {
    const std::string file = game.Tmp().Path() + "/" + path;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    CCnkFileOutput out(file, 0, 1, false);
    if (described) {
      CLogMapDescription description;
      description.SetKind(kind);
      description.SetUserMap(community);
      description.SetMinLevel(minLevel);
      description.SetMaxLevel(maxLevel);
      description.Save(out);
    }
    ASSERT_TRUE(out.Close());
  }
  static std::vector<std::string> Listed(const SPGHostMapQuery& query) {
    std::vector<std::string> out;
    for (const SPGHostMapEntry& entry : PGCollectHostMaps(query)) {
      if (PGIsHostMapListed(entry, query.GameMode, query.Community)) out.push_back(entry.GetPath());
    }
    return out;
  }

  CPgTestGameFolder game;
};

}  // namespace

TEST_F(PGHostMapListTest, FoldersByModeViewAndDominationFilteredByKindAndMarker) {
  Map("base/map/PVP/Arena.map", 1);
  Map("base/map/PVP/Marked.map", 1, 1);     // marked as a community map
  Map("base/map/PVP/Plain.map", 0, 0, 0, 0, false);  // no description: versus defaults
  Map("base/map/Coop/Keep.map", 2, 0, 5, 12);
  Map("base/map/Coop/Bare.map", 0, 0, 0, 0, false);  // no description chunk: a versus map by default
  Map("base/map/PvPCommunity/Home.map", 1, 1);
  Map("base/map/PvPCommunity/Unmarked.map", 1, 0);
  Map("addon2/map/Dom/Hill.map", 1);
  std::filesystem::create_directories(game.Tmp().Path() + "/base/map/PVP/Folder.map");

  const struct {
    const char* what;
    SPGHostMapQuery query;
    std::vector<std::string> listed;
  } cases[] = {
      {"versus, official", {kPGGameModePvP, 0, false, false},
       {".\\base\\map\\PVP\\Arena.map", ".\\base\\map\\PVP\\Plain.map"}},
      {"versus, community", {kPGGameModePvP, 1, false, false}, {".\\base\\map\\PvPCommunity\\Home.map"}},
      {"cooperative, official", {kPGGameModeCoop, 0, false, false}, {".\\base\\map\\Coop\\Keep.map"}},
      {"domination, official", {kPGGameModePvP, 0, true, false}, {".\\addon2\\map\\Dom\\Hill.map"}},
      {"domination, community", {kPGGameModePvP, 1, true, false}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> listed = Listed(c.query);
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> expected = c.listed;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
  }
}

TEST_F(PGHostMapListTest, EntriesCarryTheirDescriptionAndCooperativeOnesTheirLevels) {
  Map("base/map/Coop/Keep.map", 2, 0, 5, 12);
  std::filesystem::create_directories(game.Tmp().Path() + "/base/map/Coop");
  // Not a chunk container: listed with the defaults, the others stay.
  std::ofstream(game.Tmp().Path() + "/base/map/Coop/Broken.map") << "not a map";
  const std::vector<SPGHostMapEntry> entries = PGCollectHostMaps({kPGGameModeCoop, 0, false, false});
  ASSERT_EQ(entries.size(), 2u);
  for (const SPGHostMapEntry& entry : entries) {
    SCOPED_TRACE(entry.FileName);
    EXPECT_EQ(entry.Folder, ".\\base\\map\\Coop");
    EXPECT_EQ(entry.Product, 1u);
    EXPECT_EQ(entry.MapKind, 2u);
    if (entry.FileName == "Keep.map") {
      EXPECT_EQ(entry.MinLevel, 5u);
      EXPECT_EQ(entry.MaxLevel, 12u);
      EXPECT_EQ(PGHostMapEntryText(entry, kPGGameModeCoop), u"Keep  (Level: 5 - 12)");
      EXPECT_EQ(PGHostMapEntryText(entry, kPGGameModePvP), u"Keep");
    } else {
      EXPECT_EQ(entry.FileName, "Broken.map");
      EXPECT_EQ(entry.MinLevel, 0u);
      EXPECT_EQ(entry.MaxLevel, 0u);
    }
  }
  // A missing folder lists nothing.
  EXPECT_TRUE(PGCollectHostMaps({kPGGameModePvP, 1, false, false}).empty());
}

TEST_F(PGHostMapListTest, TheFirstAddonAddsItsVersusMapsAndReplacesTheCooperativeOnes) {
  Map("base/map/PVP/Arena.map", 1);
  Map("addon1/map/PVP/Arena.map", 1);
  Map("base/map/Coop/Keep.map", 2);
  Map("addon1/map/Coop/Tower.map", 2);
  game.WriteFile("addon1/data/addon1.xml", "<addon1/>");
  const std::vector<SPGHostMapEntry> versus = PGCollectHostMaps({kPGGameModePvP, 0, false, true});
  ASSERT_EQ(versus.size(), 2u);  // one name in two folders: two entries, the base game's first
  EXPECT_EQ(versus[0].GetPath(), ".\\base\\map\\PVP\\Arena.map");
  EXPECT_EQ(versus[1].GetPath(), ".\\addon1\\map\\PVP\\Arena.map");
  EXPECT_EQ(versus[1].Product, 2u);
  const std::vector<SPGHostMapEntry> coop = PGCollectHostMaps({kPGGameModeCoop, 0, false, true});
  ASSERT_EQ(coop.size(), 1u);
  EXPECT_EQ(coop[0].GetPath(), ".\\addon1\\map\\Coop\\Tower.map");
  // Without the switch the base game's cooperative maps stay.
  EXPECT_EQ(PGCollectHostMaps({kPGGameModeCoop, 0, false, false}).size(), 1u);
  EXPECT_EQ(PGCollectHostMaps({kPGGameModeCoop, 0, false, false})[0].FileName, "Keep.map");
}
