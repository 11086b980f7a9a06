// Pets and summon limits: the mana a bound pet holds and gives back, the
// assisting pet's life, the ends of a pet spell (early, in teardown), the
// unit-count limit that blocks its spell, the lifetime limit, the pet aspect
// that follows its master beyond its distance, and their records.

#include "gd/spell/GdSpellCreatePet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/aspect/GdAspectMana.h"
#include "gd/aspect/GdAspectPet.h"
#include "gd/aspect/GdAspectSpellMemory.h"
#include "gd/command/GdCommands.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobFactory.h"
#include "gd/job/GdJobManager.h"
#include "gd/job/GdPathFollower.h"
#include "gd/spell/GdSpellFactory.h"
#include "content/GdSimHarness.h"
#include "content/GdTestGameData.h"
#include "content/GdTestPlugins.h"
#include "content/GdTestProtectSummon.h"
#include "content/GdTestSpells.h"

namespace {

// Binds pets to a level 10 master and follows what the tie does on both sides: mana held, spells
// blocked, team shared, and who ends when the other goes. Cast makes the pet spell, PetOf finds
// its pet by id in the registry, and Reserved reads the mana held from the master. Killing a pet
// and deleting it are separate cases, since a killed figure can still be asked whether it lives.
// Other tests cover the limit on summoned units and the pet aspect's saved record.
class GdSpellPetTest : public ::testing::Test {
 protected:
  GdSpellPetTest() {
    GdTestSpellTeams(sim.Teams());
    master = Figure({30, 30}, 10);
    // A base of 100 leaves ample room for the 8 mana a bound pet holds at level 10.
    static_cast<CGdAspectMana*>(master->GetAspect(kGdAspectTypeMana))->SetBase(100.0f);
  }
  CGdFigure* Figure(SGdPoint2 at, uint16_t level) {
    CGdFigure* f = GdTestSpellFigure(gdtest::kUnitWarrior, 0, at, kGdTestWest);
    f->SetLevel(level);
    f->GetAspectCombat()->SwitchOn(false);
    return f;
  }
  // Null if the factory gives nothing or a spell of another class, so tests can assert on the
  // result before they use it.
  CGdSpellCreatePet* Cast(uint32_t spellId) {
    return dynamic_cast<CGdSpellCreatePet*>(
        GdCreateSpellById(master->GetId(), master->GetTeam(), 1.0f, spellId, master->GetTarget()));
  }
  // Looks the pet up anew on each call and gives null once no figure has that id.
  CGdFigure* PetOf(const CGdSpellCreatePet* spell) {
    return dynamic_cast<CGdFigure*>(sim.Registry().GetEntity(spell->GetPet()));
  }
  float Reserved() { return static_cast<CGdAspectMana*>(master->GetAspect(kGdAspectTypeMana))->GetReservedPet(); }
  static void Kill(CGdFigure* f) {
    SGdDamageList kill{{{kGdDamageHoly, 100000.0f}}};
    f->TakeDamage(0, kGdAttackKindMelee, kill);
  }
  void Steps(uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) sim.Step();
  }

  CTestGameData data;
  CGdSimHarness sim{{.hills = 0.0f}};
  CGdFigure* master = nullptr;
};

TEST_F(GdSpellPetTest, AManaBoundPetHoldsManaAndBlocksSummonWaitersUntilItDies) {
  CGdSpellCreatePet* spell = Cast(gdtest::kSpellPetManaBound);
  ASSERT_NE(spell, nullptr);
  CGdFigure* pet = PetOf(spell);
  ASSERT_NE(pet, nullptr);
  EXPECT_EQ(pet->GetTask(), CGdFigure::kTaskPet);
  // Level 10: sub-index trunc(10 x 0.8 + 0.5) = 8, and p3 is 1 x sub-index.
  EXPECT_EQ(spell->GetHeldMana(), 8.0f);
  EXPECT_EQ(Reserved(), 8.0f);
  EXPECT_TRUE(master->HasPendingSummonSpell());
  std::vector<CGdCommands::SItemFound> items;
  // The same check is made twice, with 0x200 expected while the bound pet lives and 0 after its
  // death; only the pet differs in what blocks the waiting spell.
  EXPECT_EQ(CGdCommands::CheckCmdCastSpell(master->GetId(), gdtest::kSpellSelfSummonWait, master->GetTarget(), 0,
                                           items),
            0x200);
  // The master rose a level meanwhile: exactly what was held comes back.
  master->SetLevel(11);
  Kill(pet);
  EXPECT_TRUE(spell->IsEnded());
  // Worked out anew at level 11 the share would be trunc(11 x 0.8 + 0.5) = 9, one more than was
  // taken. The spell has to remember its 8 for the reserve to come out at exactly 0.
  EXPECT_EQ(Reserved(), 0.0f);
  EXPECT_FALSE(master->HasPendingSummonSpell());
  EXPECT_EQ(CGdCommands::CheckCmdCastSpell(master->GetId(), gdtest::kSpellSelfSummonWait, master->GetTarget(), 0,
                                           items),
            0);
}

TEST_F(GdSpellPetTest, AnAssistingPetLivesSixHundredStepsUnattackableWithItsSpell) {
  CGdSpellCreatePet* spell = Cast(gdtest::kSpellPetAssisting);
  CGdFigure* pet = PetOf(spell);
  ASSERT_NE(pet, nullptr);
  EXPECT_EQ(Reserved(), 0.0f);
  EXPECT_FALSE(master->HasPendingSummonSpell());
  EXPECT_TRUE(pet->HasSpell(gdtest::kSpellElementalShield));
  EXPECT_TRUE(pet->HasSpell(gdtest::kSpellLimitLifetime));
  EXPECT_FALSE(pet->IsAttackable());
  EXPECT_TRUE(pet->GetFlags() & CGdFigure::kFlagSummoned);
  // The spell entity is gone by the end of the test, so it is looked up by id and not through the
  // pointer. The pet dies on step 600, and its spell leaves the registry on the next one.
  const uint32_t spellId = spell->GetId();
  Steps(599);
  EXPECT_TRUE(pet->IsAlive());
  sim.Step();
  EXPECT_FALSE(pet->IsAlive());
  sim.Step();
  EXPECT_EQ(sim.Registry().GetEntity(spellId), nullptr);
}

TEST_F(GdSpellPetTest, EndingThePetSpellKillsThePetExceptInTeardown) {
  CGdSpellCreatePet* spell = Cast(gdtest::kSpellPetManaBound);
  CGdFigure* pet = PetOf(spell);
  spell->End();
  EXPECT_FALSE(pet->IsAlive());
  EXPECT_EQ(Reserved(), 0.0f);
  CGdSpellCreatePet* second = Cast(gdtest::kSpellPetManaBound);
  CGdFigure* kept = PetOf(second);
  // Any state below running stands for teardown here. An End in that state must neither kill the
  // pet nor give the mana back, so the 8 stay reserved. The running state is restored before the
  // checks.
  sim.Registry().SetState(kGdStateRunning - 1);
  second->End();
  sim.Registry().SetState(kGdStateRunning);
  EXPECT_TRUE(kept->IsAlive());
  EXPECT_EQ(Reserved(), 8.0f);
}

TEST_F(GdSpellPetTest, AUnitCountLimitBlocksItsSpellUntilAUnitGoes) {
  // The probe spell is spawned directly and not through the factory, so that the test itself
  // decides which units count.
  auto* summon = sim.Spawn<CTestProbeSpell>(master->GetId(), master->GetTeam(), gdtest::kSpellSummonLimited, 1.0f,
                                            master->GetTarget());
  std::vector<CGdFigure*> units;
  for (float x : {40.0f, 42.0f, 44.0f}) {
    units.push_back(Figure({x, 40}, 1));
    summon->AddToUnitCountLimit(*units.back());
  }
  // The test never casts the limit: adding the units puts it on the master, where it is found by
  // its spell id.
  auto* limit = dynamic_cast<CGdSpellLimitUnitCountEffect*>(
      sim.Registry().GetEntity(master->GetSpellEntityId(gdtest::kSpellLimitUnitCount)));
  ASSERT_NE(limit, nullptr);
  // Three units use the limit up, and the summon spell then counts as cooling down. One death
  // frees one place, drops that unit from the list without disturbing the order of the others, and
  // lifts the block.
  EXPECT_EQ(limit->GetPossibleUnits(), 0u);
  const auto* memory = static_cast<CGdAspectSpellMemory*>(master->GetAspect(kGdAspectTypeSpellMemory));
  EXPECT_TRUE(memory->IsCoolingDown(gdtest::kSpellSummonLimited));
  Kill(units[1]);
  EXPECT_EQ(limit->GetPossibleUnits(), 1u);
  EXPECT_EQ(limit->GetTrackedFigures(), (std::vector<uint32_t>{units[0]->GetId(), units[2]->GetId()}));
  EXPECT_FALSE(memory->IsCoolingDown(gdtest::kSpellSummonLimited));
}

TEST_F(GdSpellPetTest, APetTakesOnItsMastersOwnerAndTeam) {
  CGdSpellCreatePet* spell = Cast(gdtest::kSpellPetManaBound);
  CGdFigure* pet = PetOf(spell);
  auto* aspect = static_cast<CGdAspectPet*>(pet->GetAspect(kGdAspectTypePet));
  ASSERT_NE(aspect, nullptr);
  EXPECT_EQ(aspect->GetMasterId(), master->GetId());
  EXPECT_EQ(aspect->GetPetType(), 1u);
  master->SetOwner(0, kGdTestEast);
  // The pet follows within the SetOwner call; no step runs in between.
  EXPECT_EQ(pet->GetTeam(), kGdTestEast);
}

// A flyer goes by the straight distance, with 6 m enough and 4.5 m not. Walkers all stand 2 m
// away, so the path decides: 3.5 sets off and 2.5 does not. In the last row even a path of 9 moves
// nobody, because pet and master are in different sectors.
TEST_F(GdSpellPetTest, APetSetsOffAfterItsMasterOnlyBeyondItsDistance) {
  const struct {
    bool flying;
    float away;       // straight metres from the master
    float path;       // the range path's length (walkers)
    bool oneSector;   // walkers: pet and master in one sector
    bool setsOff;
  } cases[] = {{true, 6.0f, 0.0f, true, true},   {true, 4.5f, 0.0f, true, false},
               {false, 2.0f, 3.5f, true, true},  {false, 2.0f, 2.5f, true, false},
               {false, 2.0f, 9.0f, false, false}};
  // The walk asks for a path follower: the stand-in records who asked and
  // gives none, so the walk ends at once.
  static std::vector<uint32_t>* s_walkers = nullptr;
  std::vector<uint32_t> walkers;
  // The follower function captures nothing and reaches the list through this static pointer. It is
  // set here and not in the initialiser, which runs only once while the list is new for every run.
  s_walkers = &walkers;
  CTestPluginScope plugins;
  plugins.Edit([](SGdPlugins& p) {
    // All kinds are replaced, so a request is recorded whichever follower a flying or walking pet
    // asks for.
    for (uint8_t kind = 0; kind < kGdPathFollowerKindCount; ++kind) {
      CGdJobFactory::RegisterFollower(p.pathFollowers, kind,
                                      {[](CGdFigure* f, const CGdTarget&, const SGdRange&) -> IGdPathFollower* {
                                         s_walkers->push_back(f->GetId());
                                         return nullptr;
                                       },
                                       nullptr});
    }
  });
  float x = 10.0f;
  for (const auto& c : cases) {
    SCOPED_TRACE(x);
    // Cast and PetOf work on the fixture's master, so each row puts a new one there, 12 m further
    // on. Earlier pets live on and may ask for followers too, which is why only this pet's id is
    // counted.
    master = Figure({x, 30}, 10);
    CGdFigure* pet = PetOf(Cast(gdtest::kSpellPetAssisting));
    ASSERT_NE(pet, nullptr);
    if (c.flying) pet->SetFlags(pet->GetFlags() | CGdFigure::kFlagFlying);
    pet->SetPosition(CGeoVector3(x, 0.0f, 30.0f + c.away));
    const float path = c.path;
    sim.PathGrid().pathLength = [path](float, float, float, float) { return path; };
    const bool oneSector = c.oneSector;
    // With two sectors the border lies at z 31: the master at 30 is in sector 1 and the walker at
    // 32 in sector 2.
    sim.PathGrid().sector = [oneSector](const CGeoVector3& p) { return oneSector || p.z < 31.0f ? 1u : 2u; };
    // The first follow check comes a step after the pet, then every 10.
    walkers.clear();
    // Twelve steps take in two follow checks, the first one and the one 10 steps later.
    for (int i = 0; i < 12; ++i) sim.Step();
    EXPECT_EQ(std::count(walkers.begin(), walkers.end(), pet->GetId()) > 0, c.setsOff);
    x += 12.0f;
  }
}

TEST_F(GdSpellPetTest, DeletingAPetStartsItsMastersRecast) {
  auto* memory = static_cast<CGdAspectSpellMemory*>(master->GetAspect(kGdAspectTypeSpellMemory));
  ASSERT_NE(memory, nullptr);
  memory->AddSpell(gdtest::kSpellPetManaBound, 1.0f, 0);
  sim.Step();
  CGdSpellCreatePet* spell = Cast(gdtest::kSpellPetManaBound);
  EXPECT_FALSE(memory->IsCoolingDown(gdtest::kSpellPetManaBound));
  // The pet is deleted without dying first, so the spell has to end and start the recast from the
  // figure's removal alone. The cast itself had not started it.
  delete PetOf(spell);
  EXPECT_TRUE(spell->IsEnded());
  EXPECT_TRUE(memory->IsCoolingDown(gdtest::kSpellPetManaBound));
}

TEST_F(GdSpellPetTest, ARecordOfTheFirstPetVersionIsRefused) {
  CGdSpellCreatePet* spell = Cast(gdtest::kSpellPetManaBound);
  CGdFigure* pet = PetOf(spell);
  CBaseMemoryStreamOutput out;
  pet->GetAspect(kGdAspectTypePet)->Save(out, kGdModeSavegame, nullptr);
  std::vector<uint8_t> bytes(out.GetData(), out.GetData() + out.GetSize());
  // u8 version, u32 master, u32 spell, u8 type end the record.
  bytes[bytes.size() - 10] = 1;
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  // The aspect's constructor begins after the record's leading 16 bits, so they are read off here;
  // otherwise it would take its fields from the wrong place.
  StreamRead<uint16_t>(in);
  try {
    CGdAspectPet copy(Figure({20, 20}, 1), in, kGdModeSavegame, nullptr);
    // Reached only if the constructor did not throw, which would mean the old record was accepted.
    ADD_FAILURE() << "version 1 loaded";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "CGdAspectPet: save-file wrong version!");
  }
}

}  // namespace
