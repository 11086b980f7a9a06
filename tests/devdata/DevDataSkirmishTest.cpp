// The dev game folder with the skirmish staged into it: the display files of
// the skirmish's game lie in the folder as the skirmish writes them, beside
// the authored files of data/ that replace the skirmish's stand-ins.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "DevData.h"
#include "DevDataAvatars.h"
#include "SkirmishVisualContent.h"
#include "base/FsFileSystem.h"
#include "res/ResMain.h"
#include "res/ResPlayerTemplate.h"
#include "res/ResUnitAvatar.h"
#include "res/ResUnitRTS.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DevDataSkirmish, TheGameFolderHoldsTheSkirmishsDisplayFiles) {
  CTestTempFolder tmp(true);
  const fs::path game = tmp / "game";
  StageGameFolder({MB2_DATA_DIR, game.string(), "", tmp / "user", MB2_SKIRMISH});
  uint32_t authored = 0;
  for (const auto& [path, bytes] : skirmish::VisualContentFiles()) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(fs::is_regular_file(game / path));
    const fs::path source = fs::path(MB2_DATA_DIR) / path;
    if (fs::is_regular_file(source)) {
      EXPECT_EQ(ReadBytes(game / path), ReadBytes(source));
      ++authored;
    } else {
      EXPECT_EQ(ReadBytes(game / path), bytes);
    }
  }
  // The team colours and the lighting are authored under data/.
  EXPECT_EQ(authored, 2u);
  EXPECT_TRUE(fs::is_regular_file(game / "base/map/PVP/Duel_1vs1.map"));

  // Every avatar can be made as a figure (its race is in the game data: a
  // computer player raises its own at its shrine), and the language file
  // names the skirmish's units.
  {
    CTestWorkingFolder cwd(game.string());
    ASSERT_TRUE(CResMain::LoadAtStartup());
    const CResMain& db = *CResMain::Instance();
    for (const uint32_t id : kDevPlayerTemplates) {
      SCOPED_TRACE(id);
      const uint32_t unit = db.PlayerTemplateGet(id).GetAvatarUnitID();
      ASSERT_TRUE(db.UnitExistsAvatar(unit));
      EXPECT_TRUE(db.RaceExists(db.UnitGetAvatar(unit).GetRace()));
    }
    ASSERT_TRUE(db.UnitExistsRTS(69));
    EXPECT_EQ(db.UnitGetRTS(69).CResLocaStrings::GetName(), u"Worker");
  }
  CResMain::Destroy();
  CFsFileSystem::Destroy();
}

}  // namespace
