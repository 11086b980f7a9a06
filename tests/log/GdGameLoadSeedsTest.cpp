// A GdGameLoadFuzz seed of the test game whose human player is part-way
// through a death and respawn of its avatar, written with the test game's
// own save and checked to load whole as the target reads it (its classes,
// GdFuzzTestGameClasses.h, and its reading, GdFuzzGameLoad.h). With
// MB2_FUZZ_SEEDS set to a folder the seed is also written below it, in
// GdGameLoadFuzz/.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "GdFuzzGameLoad.h"
#include "GdFuzzTestGameClasses.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayer.h"
#include "support/GdTestGame.h"
#include "content/GdTestPlugins.h"
#include "content/TempFolder.h"

// Named apart: the test program is built in unity batches.
namespace game_load_seeds {

TEST(GdGameLoadSeedsTest, AnAvatarPartWayThroughItsDeathLoadsAsTheTargetReadsIt) {
  CTestTempFolder folder;
  CTestGame game(CTestGame::SOptions{});
  game.Run(30);
  game.Main().MakeCurrent();
  CGdPlayer* human = nullptr;
  CGdEntityIterator it(game.Main().GetIdAdministration(), kGdCategoryPlayer);
  while (CGdEntity* e = it.Next()) {
    if (!human) human = dynamic_cast<CGdPlayer*>(e);
  }
  ASSERT_NE(human, nullptr);
  // Raised at step 8 after dying at 2, dead again since 5 steps ago.
  const uint32_t step = game.GetStep();
  human->SetAvatarDeathStep(2);
  human->SetAvatarResurrectStep(8);
  human->SetAvatarDeathStep(step - 5);
  const std::string path = folder.Path() + "/dying.sav";
  game.Save(path, 2);
  std::ifstream in(path, std::ios::binary);
  const std::string seed = std::string(1, '\1') + std::string((std::istreambuf_iterator<char>(in)), {});

  const CTestPluginScope classes(FuzzTestGameClasses());
  const std::filesystem::path input = std::filesystem::path(folder.Path()) / "input";
  EXPECT_EQ(FuzzLoadGameFile(reinterpret_cast<const uint8_t*>(seed.data()), seed.size(), input), "");
  if (const char* seeds = std::getenv("MB2_FUZZ_SEEDS")) {
    const std::filesystem::path target = std::filesystem::path(seeds) / "GdGameLoadFuzz";
    std::filesystem::create_directories(target);
    std::ofstream(target / "savegame_avatar_dying", std::ios::binary) << seed;
  }
}

}  // namespace game_load_seeds
