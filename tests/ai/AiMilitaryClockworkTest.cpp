/*
 * Steps a test game with a clockwork chief in it and reads the chief's counters, groups and
 * figures to see when it spawns and attacks; the last test passes its stored block through the
 * chief factory. SClockworkWorld sets the factory and the parameters before it activates the clan,
 * and fetches the chief afterwards. Times are counted in steps of 0.1 s, and since the chief
 * decides once in 10 steps, the expected numbers follow from both.
 */
#include "ai/AiMilitaryClockwork.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ai/AiClan.h"
#include "ai/AiGroup.h"
#include "ai/AiMain.h"
#include "ai/AiPersonality.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspectUnitProductionRTS.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/command/GdCommandsScript.h"
#include "res/ResFactionTables.h"
#include "support/AiTestKit.h"
#include "content/GdTestEntities.h"

namespace {

// A clockwork clan ("AIType" 1) of the profile "clock" with a home
// building, a unit timer of 30 s and an attack every 2 minutes, whose
// profile's set holds a worker only: its spawns make nothing.
struct SClockworkWorld {
  // offensive goes into parameter 2, where 0 means that no attack is made. With profile false the
  // clan's name has no set entry, and a test can add its own.
  explicit SClockworkWorld(uint32_t offensive, bool profile = true, const CAiTestGame::SOptions& options = {})
      : game(options) {
    game.Run(5);  // a chief made at step 0 would spawn at its first decision
    team = game.AddTeam("tm_Own");
    foe = game.AddTeam("tm_Foe");
    // Put in place before the clan is added and activated, so that the clan gets a real chief.
    game.Ai().SetChiefFactory(std::make_unique<CAiChiefFactory>());
    if (profile) game.Ai().AddSetValue("clock", 188);
    clan = game.AddClan("clock", team);
    CAiPersonality& p = *clan->GetPersonality();
    p.SetParameter(CAiPersonality::kAIType, 1);
    p.SetParameter(0, 2);  // AttackFrequency (min)
    p.SetParameter(1, 3);  // Maximum troupsize
    p.SetParameter(2, offensive);
    p.SetParameter(6, 30);  // MilitaryOnly unittimer (sec)
    game.AddBuilding(clan->GetId(), team, GetFactionTypeId09(1), 30.0f, 30.0f);
    clan->Activate();
    for (int n = 0; n < 6; ++n) game.AddFigure(clan->GetId(), team, 2, 20.0f, 20.0f, aitest::kUnitPlain);
    // The cast gives null for a chief of another class, which is why the tests check the pointer
    // before using it.
    chief = dynamic_cast<CAiMilitaryClockwork*>(clan->GetMilitary());
  }
  uint32_t AttackGroups() {
    uint32_t n = 0;
    // A group reference can outlive its group, so an entry counts only if AiGetGroup still finds
    // one.
    for (const auto& [type, ref] : chief->GetGroups()) n += type == 4 && AiGetGroup(ref) != nullptr;
    return n;
  }

  // clan and chief are plain pointers to objects of this game and are usable only while it lives.
  CAiTestGame game;
  uint8_t team = 0;
  uint8_t foe = 0;
  CAiClan* clan = nullptr;
  CAiMilitaryClockwork* chief = nullptr;
};

TEST(AiMilitaryClockworkTest, AClockworkClanSpawnsOnItsUnitTimerAndAWorkerIdOnlyAdvancesTheClock) {
  // The rest of the test rests on 188 being a worker, so that is checked first.
  ASSERT_TRUE(IsWorkerUnit(188));
  SClockworkWorld w(0);
  ASSERT_NE(w.chief, nullptr);
  // The counter starts at the step of creation and not at 0, so the first interval is measured
  // from there.
  const uint32_t created = w.chief->GetCounters().at(CAiMilitary::kLastSpawn);
  EXPECT_EQ(created, w.game.GetStep());
  // The decision runs every 10 steps; 300 steps of 0.1 s are just above 30 s.
  std::vector<uint32_t> spawns;
  uint32_t last = created;
  // 80 rounds of 10 steps make 800, enough for spawns at about 300 and 600 steps after creation.
  for (int think = 0; think < 80; ++think) {
    w.game.Run(10);
    const uint32_t now = w.chief->GetCounters().at(CAiMilitary::kLastSpawn);
    if (now != last) spawns.push_back(now - last);
    last = now;
  }
  ASSERT_GE(spawns.size(), 2u);
  // Creation need not fall on a decision step. The first decision at least 300 steps later comes
  // 300 to 309 steps after it.
  EXPECT_GE(spawns[0], 300u);  // the first decision at least 30 s after creation
  EXPECT_LT(spawns[0], 310u);
  // A spawn happens on a decision step and 300 is a multiple of 10, so the later gaps are exact.
  for (size_t i = 1; i < spawns.size(); ++i) EXPECT_EQ(spawns[i], 300u) << i;
  EXPECT_EQ(w.AttackGroups(), 0u);
  // MilitaryOffensive 0: never an attack.
  EXPECT_EQ(w.chief->GetCounters().at(CAiMilitary::kLastAttack), 0u);
  EXPECT_EQ(w.AttackGroups(), 0u);
}

TEST(AiMilitaryClockworkTest, ASpawnMakesOneFigureOfTheSetAtItsProducerPerHumanOfACoopGame) {
  struct SCase {
    uint32_t mode;
    uint8_t humans;
    uint32_t perSpawn;
  };
  // The versus row also has three humans but expects one figure, which shows that the mode decides
  // and not the number of humans alone.
  for (const SCase c : {SCase{kGdGameModeSingle, 1, 1}, SCase{kGdGameModeCoop, 3, 3}, SCase{kGdGameModeVersus, 3, 1}}) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", humans " << int(c.humans));
    CAiTestGame::SOptions options;
    options.gameMode = c.mode;
    options.humans = c.humans;
    SClockworkWorld w(0, false, options);
    ASSERT_NE(w.chief, nullptr);
    // Without the worker in the set, the plain unit is the one thing to spawn.
    w.game.Ai().AddSetValue("clock", aitest::kUnitPlain);
    CTestBuilding* barracks = w.game.AddBuilding(w.clan->GetId(), w.team, aitest::kBuildingPlain, 40.0f, 40.0f);
    // The aspect is what turns the building into a producer; it is attached through the
    // constructor argument.
    new CGdAspectUnitProductionRTS(barracks);
    const auto plain = [&] {
      uint32_t n = 0;
      CGdEntityIterator it(w.game.Main().GetIdAdministration(), kGdCategoryFigure);
      while (CGdEntity* e = it.Next()) {
        // The iterator is limited to figures, which makes this cast valid. Owner and team are both
        // compared, so a spawn on the wrong side is not counted.
        const auto* f = static_cast<const CGdFigure*>(e);
        n += f->GetOwner() == w.clan->GetId() && f->GetUnitId() == aitest::kUnitPlain &&
             f->GetTeam() == w.team;
      }
      return n;
    };
    const uint32_t created = w.chief->GetCounters().at(CAiMilitary::kLastSpawn);
    const uint32_t before = plain();  // the world's own six
    // Nothing before the unit timer's 30 s have passed, then one spawn per 300 steps.
    w.game.Run(290);
    EXPECT_EQ(plain(), before);
    EXPECT_EQ(w.chief->GetCounters().at(CAiMilitary::kLastSpawn), created);
    // 310 steps after creation, past the latest possible first spawn at 309.
    w.game.Run(20);
    EXPECT_EQ(plain(), before + c.perSpawn);
    // 610 steps after creation. The second spawn follows the first by 300 and so comes at 609 at
    // the latest.
    w.game.Run(300);
    EXPECT_EQ(plain(), before + 2 * c.perSpawn);
  }
}

TEST(AiMilitaryClockworkTest, WithoutAProfileEntryNothingIsSpawnedAndTheClockStands) {
  SClockworkWorld w(0, false);
  ASSERT_NE(w.chief, nullptr);
  const uint32_t created = w.chief->GetCounters().at(CAiMilitary::kLastSpawn);
  // Long enough for two spawns if there were an entry. The counter moves when a set entry is
  // found, even a worker, and stays put without one.
  w.game.Run(800);
  EXPECT_EQ(w.chief->GetCounters().at(CAiMilitary::kLastSpawn), created);
}

TEST(AiMilitaryClockworkTest, TheFirstAttackComesAtTheFirstDecision) {
  SClockworkWorld w(50);
  ASSERT_NE(w.chief, nullptr);
  CTestBuilding* target = w.game.AddBuilding(0, w.foe, GetFactionTypeId09(1), 50.0f, 50.0f);
  // The building is listed by its id, so the chief has an enemy to go for at its first decision.
  w.clan->GetPersonality()->AddEnemy(kGdCategoryBuilding, 0, target->GetId());
  // Ten steps contain one decision.
  w.game.Run(10);
  EXPECT_NE(w.chief->GetCounters().at(CAiMilitary::kLastAttack), 0u);
  EXPECT_EQ(w.AttackGroups(), 1u);
  // Not again before the attack frequency's two minutes.
  w.game.Run(1000);
  EXPECT_EQ(w.AttackGroups(), 1u);
}

TEST(AiMilitaryClockworkTest, TheStoredBlockIsVersionTwoVersionOnePairsAreSkippedAndOthersRefused) {
  SClockworkWorld w(0);
  ASSERT_NE(w.chief, nullptr);
  CBaseMemoryStreamOutput out;
  w.chief->Save(out, kGdModeSavegame, nullptr);
  const std::string bytes(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  // The version of the clockwork part is the last byte, which lets the cases below replace the end
  // of the block and leave the rest alone.
  ASSERT_EQ(bytes.back(), 2);

  const auto load = [&](const std::string& data) {
    CBaseMemoryStreamInput in(data.data(), static_cast<uint32_t>(data.size()), false);
    // The category tells the factory which class to build from the stream.
    auto chief = CAiChiefFactory().Load(CAiChiefBase::kCategoryClockwork, w.clan->GetRef(), in, kGdModeSavegame,
                                        nullptr);
    EXPECT_TRUE(in.IsEof());
    return chief;
  };
  const auto same = load(bytes);
  auto* loaded = dynamic_cast<const CAiMilitaryClockwork*>(same.get());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetCounters(), w.chief->GetCounters());

  // Drops the version byte and puts a version 1 ending in its place: the version, a count of 2,
  // and two pairs of words.
  std::string v1 = bytes.substr(0, bytes.size() - 1);
  CBaseMemoryStreamOutput pairs;
  StreamWrite<uint8_t>(pairs, 1);
  StreamWrite<uint32_t>(pairs, 2);
  for (uint32_t v : {7u, 8u, 9u, 10u}) StreamWrite<uint32_t>(pairs, v);
  v1.append(reinterpret_cast<const char*>(pairs.GetData()), pairs.GetSize());
  const auto old = load(v1);
  ASSERT_NE(dynamic_cast<const CAiMilitaryClockwork*>(old.get()), nullptr);
  // The pairs are read past without touching the counters, which come from the part in front of
  // them.
  EXPECT_EQ(dynamic_cast<const CAiMilitaryClockwork*>(old.get())->GetCounters(), w.chief->GetCounters());

  // 0 and 3 lie directly outside the accepted versions 1 and 2.
  for (char version : {0, 3}) {
    std::string bad = bytes;
    bad.back() = version;
    CBaseMemoryStreamInput in(bad.data(), static_cast<uint32_t>(bad.size()), false);
    EXPECT_THROW(CAiChiefFactory().Load(CAiChiefBase::kCategoryClockwork, w.clan->GetRef(), in, kGdModeSavegame,
                                        nullptr),
                 std::runtime_error)
        << int(version);
  }
}

}  // namespace
