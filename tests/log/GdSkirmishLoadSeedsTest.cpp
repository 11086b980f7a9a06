// GdSkirmishLoadFuzz seeds of what only stored games hold, written from the
// headless skirmish with the game's own writers and each checked to load
// whole as the target reads it (GdFuzzGameLoad.h, over the skirmish's
// content with the game's own classes): the Steward clan's military chief is
// clockwork (its map entry's AI type 1, with a set to spawn from), its block
// in version 2 and, from a chief that writes the older form, version 1; the
// clan holds a simple attack group (type 2) and a patrol (type 15); the
// human player is part-way through a death and respawn of its avatar.
// (GdGameLoadFuzz reads every computer player as the test game's stand-in,
// so computer players of the game's own classes are this target's.) With
// MB2_FUZZ_SEEDS set to a folder the seeds are also written below it, in
// GdSkirmishLoadFuzz/.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "GdFuzzGameLoad.h"
#include "Skirmish.h"
#include "SkirmishFixture.h"
#include "ai/AiActivityAttackSimple.h"
#include "ai/AiActivityPatrol.h"
#include "ai/AiClan.h"
#include "ai/AiGroup.h"
#include "ai/AiMain.h"
#include "ai/AiMilitary.h"
#include "ai/AiMilitaryClockwork.h"
#include "ai/AiPersonality.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "base/CnkFileInput.h"
#include "gd/GdMain.h"
#include "gd/GdPlugins.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "log/LogGameStart.h"
#include "log/LogTeamSetup.h"
#include "rpg/RPGData.h"
#include "content/GdTestPlugins.h"

// Named apart: the test program is built in unity batches.
namespace skirmish_load_seeds {

constexpr const char* kClockworkProfile = "Steward";

// A clockwork chief that stores the older block: version 1, then pairs the
// reader skips.
class CClockworkVersionOne : public CAiMilitaryClockwork {
 public:
  using CAiMilitaryClockwork::CAiMilitaryClockwork;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) const override {
    CBaseMemoryStreamOutput block;
    CAiMilitaryClockwork::Save(block, mode, save);
    // Today's block ends with its version byte.
    out.Write(block.GetData(), block.GetSize() - 1);
    StreamWrite<uint8_t>(out, 1);
    StreamWrite<uint32_t>(out, 2);
    for (uint32_t v : {7u, 8u, 9u, 10u}) StreamWrite<uint32_t>(out, v);
  }
};

class CVersionOneFactory : public CAiChiefFactory {
 public:
  std::unique_ptr<CAiChiefBase> Create(uint32_t kind, const SGdEntityRef& clan) override {
    if (kind == CAiChiefBase::kCategoryClockwork) return std::make_unique<CClockworkVersionOne>(clan, kind);
    return CAiChiefFactory::Create(kind, clan);
  }
};

// The computer players of a game whose map makes the profile clockwork
// (entries the map does not hold stay as set here).
std::unique_ptr<CAiMain> ClockworkAi() {
  auto ai = std::make_unique<CAiMain>();
  ai->SetValue(kClockworkProfile, CAiPersonality::kAIType, 1);
  ai->AddSetValue(kClockworkProfile, skirmish::kMelee);
  return ai;
}
std::unique_ptr<CGdComputerPlayers> ClockworkAiVersionTwo() { return ClockworkAi(); }
std::unique_ptr<CGdComputerPlayers> ClockworkAiVersionOne() {
  auto ai = ClockworkAi();
  ai->SetChiefFactory(std::make_unique<CVersionOneFactory>());
  return ai;
}

// The skirmish's map as CSkirmish starts it (two clans, the human player),
// started again with the given computer players and handed to the skirmish.
void RestartWithClockwork(CSkirmish& game, uint32_t version) {
  SGameSetup setup;
  setup.Seed = 3;
  setup.GameMode = 3;
  setup.LocalPlayer = 100;
  CCnkFileInput map("skirmish.map");
  const CLogTeamSetupList teams = CLogTeamSetupList::Load(map);
  setup.TeamManager = teams.GetTeam(0).GetTeamManager();
  const char* profiles[2] = {"Warlord", kClockworkProfile};
  for (uint8_t k = 0; k < 2; ++k) {
    setup.Players.emplace_back(profiles[k], 0, static_cast<uint8_t>(k + 1), static_cast<uint8_t>(4 + k), 0,
                               skirmish::kFaction, 2, CRPGData());
  }
  setup.Players.emplace_back("Human", 100, 3, 6, 0, skirmish::kFaction, 1, CRPGData());
  CTestPluginScope plugins;
  plugins.Edit([&](SGdPlugins& p) {
    p.createComputerPlayers = version == 1 ? &ClockworkAiVersionOne : &ClockworkAiVersionTwo;
  });
  game.Adopt(CLogGameStart::StartMap("skirmish.map", setup, "", &game.Clock()));
}

CAiClan* FindClan(CGdMain& main, const std::string& profile) {
  CGdEntityIterator it(main.GetIdAdministration(), kGdCategoryAiClan);
  while (CGdEntity* e = it.Next()) {
    auto* clan = dynamic_cast<CAiClan*>(e);
    if (clan && clan->GetProfileName() == profile) return clan;
  }
  return nullptr;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(GdSkirmishLoadSeedsTest, ClockworkChiefsStoredActivityGroupsAndADyingAvatarLoadAsTheTargetReadsThem) {
  for (uint32_t version : {2u, 1u}) {
    SCOPED_TRACE(version);
    SSkirmishOptions options;
    options.seed = 3;
    options.cells = 64;
    options.creatures = 2;
    options.human = true;
    options.tally = false;
    CSkirmish game(options);
    RestartWithClockwork(game, version);
    game.Run(150);
    CGdMain& main = game.Main();
    main.MakeCurrent();
    CAiClan* clan = FindClan(main, kClockworkProfile);
    CAiClan* enemy = FindClan(main, "Warlord");
    ASSERT_NE(clan, nullptr);
    ASSERT_NE(enemy, nullptr);
    ASSERT_NE(dynamic_cast<CAiMilitaryClockwork*>(clan->GetMilitary()), nullptr);
    // Groups nothing makes in a running game; their stored records are
    // all there is of them.
    AiCreateGroup(std::make_unique<CAiActivityAttackSimple>(clan->GetRef(), enemy->GetRef()), clan->GetRef(),
                  CAiGroup::kTypeMilitary, 0);
    AiCreateGroup(std::make_unique<CAiActivityPatrol>(clan->GetRef(), 1), clan->GetRef(), CAiGroup::kTypeMilitary,
                  0);
    // The avatar died 20 steps ago, having been raised 400 steps before.
    CGdPlayerBase* human = CGdPlayerBase::GetPlayerByGlobalPlayer(100);
    ASSERT_NE(human, nullptr);
    const uint32_t step = game.GetStep();
    human->SetAvatarResurrectStep(step - 400);
    human->SetAvatarDeathStep(step - 420);
    human->SetAvatarDeathStep(step - 20);
    game.Save("seed.sav");
    const std::string seed = std::string(1, '\1') + ReadFile("seed.sav");
    // The target: the skirmish's content, the game's own classes.
    const std::filesystem::path input = std::filesystem::absolute("input");
    EXPECT_EQ(FuzzLoadGameFile(reinterpret_cast<const uint8_t*>(seed.data()), seed.size(), input), "");
    if (const char* folder = std::getenv("MB2_FUZZ_SEEDS")) {
      const std::filesystem::path target = std::filesystem::path(folder) / "GdSkirmishLoadFuzz";
      std::filesystem::create_directories(target);
      std::ofstream(target / ("savegame_clockwork_v" + std::to_string(version)), std::ios::binary) << seed;
    }
  }
}

}  // namespace skirmish_load_seeds
