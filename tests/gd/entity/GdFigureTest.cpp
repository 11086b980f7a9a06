// Figures: what a new figure takes from its unit record, its levels beside
// its owner and the avatar, where it stands, how it narrows and grows back,
// its listeners, and its records of every version.

#include "gd/aspect/GdAspectCombat.h"
#include "gd/entity/GdFigure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/BaseChecksum32.h"
#include "base/BaseMemoryStream.h"
#include "gd/aspect/GdAspectArmorClass.h"
#include "gd/aspect/GdAspectHate.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/aspect/GdAspectMana.h"
#include "gd/aspect/GdAspectSpellMemory.h"
#include "gd/entity/GdEntityFactory.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobManager.h"
#include "geo/TrnHeightField.h"
#include "res/ResMain.h"
#include "content/GdSimHarness.h"
#include "content/GdTestGameData.h"
#include "support/GdTestJobs.h"
#include "content/TestBytes.h"
#include "support/TestTextOutput.h"

namespace {

using namespace gdtest;

// Tells what a figure tells its listeners.
class CFigureWatcher : public CGdFigureListener {
 public:
  // Logs the old owner, not the new one, so a change from 0 to 77 reads "owner 0".
  void OnOwnerChanged(CGdFigure*, uint32_t old) override { log.push_back("owner " + std::to_string(old)); }
  void OnFigureDestroyed(CGdFigure*) override { log.push_back("destroyed"); }
  void OnGoodChanged(CGdFigure* f) override { log.push_back("good " + std::to_string(f->GetGood())); }
  void OnJobChainChanged(CGdFigure*) override { log.push_back("job"); }
  std::vector<std::string> log;
};

class GdFigureTest : public ::testing::Test {
 protected:
  // The job kit has to be registered before the first Make, as a new figure gets its idle chain at
  // creation.
  GdFigureTest() { plugins.Edit(&GdTestRegisterJobKit); }

  // Creates the figure through the same factory call as the game, from a unit record of the loaded
  // data. Without further arguments it has no owner, team 1 and task 4, and stands at 10, 10.
  CGdFigure* Make(uint32_t unit, uint32_t kind, uint32_t owner = 0, uint8_t team = 1, uint32_t task = 4,
                  float x = 10, float z = 10) {
    const CResMain& data = *CResMain::Instance();
    SGdFigureCreateInfo info;
    info.x = x;
    info.z = z;
    info.owner = owner;
    info.team = team;
    info.task = task;
    // Any kind other than RTS is looked up among the NPC units. The cast gives both branches a
    // common type, since the two records are different classes.
    info.unit = kind == CGdFigure::kUnitKindRTS ? static_cast<const CResUnitBase*>(&data.UnitGetRTS(unit))
                                                : &data.UnitGetNPC(unit);
    return CreateGdFigure(info);
  }
  // The record a figure saves after its positioned block, and what comes before.
  static std::string Part(CGdFigure& f, uint32_t mode, bool figurePart) {
    CBaseMemoryStreamOutput all, head;
    f.Save(all, mode, nullptr);
    // The qualified name calls the base class version even though the object is a figure.
    f.CGdEntityPositioned::Save(head, mode, nullptr);
    const std::string bytes(reinterpret_cast<const char*>(all.GetData()), all.GetSize());
    return figurePart ? bytes.substr(head.GetSize()) : bytes.substr(0, head.GetSize());
  }
  // A figure read from a record (its category and sub-category first), not registered.
  std::unique_ptr<CGdFigure> Read(const std::string& record, uint32_t mode) {
    CBaseMemoryStreamInput in(record.data(), static_cast<uint32_t>(record.size()), false);
    // The figure's constructor expects the stream behind the category and sub-category, so both
    // are read off here.
    StreamRead<uint32_t>(in);
    StreamRead<uint32_t>(in);
    auto f = std::make_unique<CGdFigure>(in, mode, nullptr);
    // The constructor must use up the record exactly; a layout read a few bytes short or long
    // fails here even if the fields look right.
    EXPECT_EQ(in.Tell(), record.size());
    return f;
  }

  CTestGameData data;
  CGdSimHarness sim{CGdSimHarness::SOptions{.hills = 5.0f}};
  CTestPluginScope plugins;
};

TEST_F(GdFigureTest, ANewFigureTakesItsUnitRecord) {
  CGdFigure* f = Make(kUnitBeast, CGdFigure::kUnitKindNPC, 0, 2);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(sim.Registry().GetEntity(f->GetId()), f);
  EXPECT_EQ(f->GetTeam(), 2u);
  EXPECT_EQ(f->GetLevel(), 1u);
  EXPECT_EQ(f->GetRace(), kRaceAnimal);
  EXPECT_EQ(f->GetWalkSpeedWalk(), 1.5f);
  EXPECT_EQ(f->GetWalkSpeedRun(), 4.0f);
  EXPECT_EQ(f->GetAcceleration(), 2.0f);
  // The record gives degrees and the figure keeps radians: 180 degrees become about 3.1416.
  EXPECT_EQ(f->GetRotationSpeed(), 180 * 0.017453292f);
  EXPECT_EQ(f->GetRadiusClass(), 2u);
  EXPECT_EQ(f->GetSizeClass(), 2u);
  EXPECT_EQ(f->GetCylinderRadius(), 1.2f);
  // The box follows from the radius of 1.2 to each side and a height of 2, with its bottom at the
  // figure's feet.
  EXPECT_EQ(f->GetBoundingBox(), CGeoBox(-1.2f, 0, -1.2f, 1.2f, 2, 1.2f));
  // Health, mana and armour at level 1; two attacks, one of them ranged.
  EXPECT_EQ(f->GetAspectHealth()->GetMaximum(), 60.0f);
  EXPECT_EQ(f->GetAspectMana()->GetMaximum(), 10.0f);
  EXPECT_EQ(static_cast<CGdAspectAttributesBase*>(f->GetAspect(kGdAspectTypeArmorClass))->GetMaximum(), 1.0f);
  EXPECT_EQ(f->GetAttackManager().GetBaseAttacks().size(), 2u);
  EXPECT_TRUE(f->GetAttackManager().HasRangedAttack());
  // A left-handed melee attack alone is no dual wield.
  EXPECT_EQ(f->GetFlags() & CGdFigure::kFlagDualWield, 0u);
  for (uint16_t type : {kGdAspectTypeAttackable, kGdAspectTypeHate, kGdAspectTypeCombat, kGdAspectTypeSpellMemory,
                        kGdAspectTypeCollision}) {
    EXPECT_TRUE(f->HasAspect(type)) << type;
  }
  // It idles from the start.
  ASSERT_NE(f->GetJobManager().GetCurrentJobChain(), nullptr);
  EXPECT_EQ(f->GetJobManager().GetCurrentJobChain()->GetType(), kGdJobChainIdle);
  // The human race's ability comes with the warrior.
  CGdFigure* w = Make(kUnitWarrior, CGdFigure::kUnitKindRTS);
  EXPECT_TRUE(w->HasAbility(72));
  EXPECT_EQ(static_cast<CGdAspectSpellMemory*>(w->GetAspect(kGdAspectTypeSpellMemory))->GetSpells().count(kSpellCast),
            1u);
  EXPECT_EQ(w->GetSpellPower(kSpellCast), 1.0f);
  // A spell the figure does not know has power 1 too, not 0.
  EXPECT_EQ(w->GetSpellPower(999), 1.0f);
  // Units that start without mana.
  CGdFigure* m = Make(kUnitManaless, CGdFigure::kUnitKindNPC);
  // The maximum is not what is checked: the current mana is 0 and regeneration is switched off
  // once, so it does not fill up by itself.
  EXPECT_EQ(m->GetAspectMana()->GetCurrent(), 0.0f);
  EXPECT_EQ(m->GetAspectMana()->GetSwitchOffRegenCount(), 1u);
}

TEST_F(GdFigureTest, LevelsFollowTheOwnerAndTheAvatar) {
  // The owner's avatar level comes from this record, and both units below take their level from it
  // instead of starting at 1.
  CTestRPGRecord record;
  record.avatarLevel = 9;
  auto* owner = sim.Spawn<CTestPlayer>(0u, &record, 1);
  // Units take 3 (9 + 1) / 5 = 6, titans the avatar's 9.
  EXPECT_EQ(Make(kUnitWarrior, CGdFigure::kUnitKindRTS, owner->GetId())->GetLevel(), 6u);
  CGdFigure* titan = Make(kUnitTitan, CGdFigure::kUnitKindRTS, owner->GetId());
  EXPECT_EQ(titan->GetLevel(), 9u);
  // Maximum health grows in step with the level: 200 for each of 9 levels gives 1800.
  EXPECT_EQ(titan->GetAspectHealth()->GetMaximum(), 9 * 200.0f);

  // NPCs beside the avatar: the avatar's level plus their own minus 10, at
  // most 30 and at least 1.
  auto* avatar = sim.Spawn<CTestFigure>(CGeoVector3{1, 0, 1});
  // The avatar is found by this script tag, so the tag has to be set before the NPCs get their
  // levels.
  sim.Registry().AddScriptTag("pl_HumanAvatar", avatar->GetId());
  const struct {
    uint16_t avatar, base, expected;
  } cases[] = {{25, 12, 27}, {40, 12, 30}, {2, 3, 1}, {10, 29, 29}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.avatar);
    avatar->SetLevel(c.avatar);
    CGdFigure* npc = Make(kUnitBeast, CGdFigure::kUnitKindNPC);
    // SetLevel sets the base level; the level the figure plays with is worked out from it and the
    // avatar's, and its health follows that second one.
    npc->SetLevel(c.base);
    EXPECT_EQ(npc->GetBaseLevel(), c.base);
    EXPECT_EQ(npc->GetLevel(), c.expected);
    EXPECT_EQ(npc->GetAspectHealth()->GetMaximum(), c.expected * 60.0f);
  }
  // A base level of 30 or more keeps the level set.
  CGdFigure* high = Make(kUnitBeast, CGdFigure::kUnitKindNPC);
  // The avatar is still at level 10 from the last case, so the sum would be 10 + 31 - 10 = 31 and
  // the limit would make it 30. The figure stays at 31.
  high->SetLevel(31);
  EXPECT_EQ(high->GetLevel(), 31u);
}

TEST_F(GdFigureTest, FiguresStandOnTheTerrainAndFlyersSevenMetresAboveTheSecondField) {
  CGdWorld& world = sim.World();
  // The flyers' height field has to be built before a bird is placed, because the bird's height is
  // read from it.
  world.RebuildAviaticHeightField();
  CGdFigure* walker = Make(kUnitBeast, CGdFigure::kUnitKindNPC);
  CGdFigure* bird = Make(kUnitBird, CGdFigure::kUnitKindNPC);
  ASSERT_TRUE(bird->IsFlying());
  // The height of 500 is ignored: figures take x and z from the position and their height from the
  // field below them.
  for (CGdFigure* f : {walker, bird}) f->SetPosition({20.3f, 500.0f, 31.7f});
  const CGeoVector3 p(20.3f, 0.0f, 31.7f);
  EXPECT_EQ(walker->GetWorldPosition().y, world.GetHeightField().GetHeightAtWorld(p));
  EXPECT_EQ(bird->GetWorldPosition().y, world.GetAviaticHeightField().GetHeightAtWorld(p) + 7.0f);
  // Setting the position moves the drawn position along with it, so the bird is not drawn at its
  // old place.
  EXPECT_EQ(bird->GetVisPosition(), bird->GetWorldPosition());
}

TEST_F(GdFigureTest, ANarrowedFigureGrowsBackStepByStepWhileThereIsRoom) {
  CGdFigure* f = Make(kUnitTitan, CGdFigure::kUnitKindRTS);
  ASSERT_EQ(f->GetRadiusClass(), 4u);
  uint8_t clearance = 3;
  // The lambda refers to the local variable, so a later change of clearance takes effect at the
  // next attempt to grow.
  sim.PathGrid().clearance = [&](const CGeoVector3&) { return clearance; };
  f->ShrinkSizeClass(1);
  f->ShrinkSizeClass(2);
  EXPECT_EQ(f->GetSizeClass(), 2u);
  // Shrinking twice leaves a single trigger pending, not one for each call.
  EXPECT_EQ(sim.Scheduler().GetObjectTriggers(f), (std::vector<SGdObjectTrigger>{{10, 12}}));
  // Each round of ten steps lets the figure grow by one class at most. With a clearance of 3 it
  // gets from 2 to 3 and no further.
  for (int i = 0; i < 10; ++i) sim.Step();
  EXPECT_EQ(f->GetSizeClass(), 3u);
  // No room for class 4 yet; a neighbour in the way blocks it too.
  for (int i = 0; i < 10; ++i) sim.Step();
  EXPECT_EQ(f->GetSizeClass(), 3u);
  clearance = 5;
  // Half a metre away, so it blocks the growth although the clearance of 5 would now allow class
  // 4.
  CGdFigure* neighbour = Make(kUnitBeast, CGdFigure::kUnitKindNPC, 0, 1, 4, 10.5f, 10);
  for (int i = 0; i < 10; ++i) sim.Step();
  EXPECT_EQ(f->GetSizeClass(), 3u);
  delete neighbour;
  for (int i = 0; i < 10; ++i) sim.Step();
  EXPECT_EQ(f->GetSizeClass(), 4u);
  // Back at its radius class the figure has nothing left to grow, and its trigger is gone.
  EXPECT_TRUE(sim.Scheduler().GetObjectTriggers(f).empty());
}

TEST_F(GdFigureTest, OwnerChangesTellTheListenersAndLeaveTheHateLists) {
  CGdFigure* f = Make(kUnitWarrior, CGdFigure::kUnitKindRTS);
  CGdFigure* hater = Make(kUnitBeast, CGdFigure::kUnitKindNPC, 0, 2);
  auto* hate = static_cast<CGdAspectHate*>(hater->GetAspect(kGdAspectTypeHate));
  hate->AddHate(f->GetRef(), 50);
  CFigureWatcher watcher;
  f->AddListener(&watcher, "test");
  EXPECT_TRUE(f->HasListener(&watcher));
  // Owner 0 is set again: the listeners are still told, but the hate lists stay as they are. Only
  // a different owner clears the figure from them.
  f->SetOwner(0, 0);
  EXPECT_EQ(hate->GetHate(f->GetRef()), 50.0f) << "the same owner again";
  f->SetOwner(77, 3);
  EXPECT_EQ(hate->GetHate(f->GetRef()), 0.0f);
  EXPECT_EQ(f->GetOwner(), 77u);
  EXPECT_EQ(f->GetTeam(), 3u);
  f->SetGood(4);
  EXPECT_EQ(watcher.log, (std::vector<std::string>{"owner 0", "owner 0", "good 4"}));
  // The watcher is still registered here, so the last entry comes from the figure's own
  // destruction.
  delete f;
  EXPECT_EQ(watcher.log.back(), "destroyed");
}

TEST_F(GdFigureTest, MapRecordsBuildTheFigureFromItsUnit) {
  CGdFigure* f = Make(kUnitWarrior, CGdFigure::kUnitKindRTS);
  const std::string head = Part(*f, kGdModeMap, false);
  // Builds a map record of the given version. The team byte exists from version 3 on and the level
  // only in version 4; version 2 has two other bytes in their place.
  auto record = [&](uint8_t version, uint32_t unit, uint32_t kind) {
    CTestBytes b;
    b.Raw(head).U8(version).U32(unit).U32(kind);
    if (version >= 3) b.U8(2);
    // These two bytes must be read over without any effect: the figure ends up on team 1, as it
    // does with version 1, which has nothing there.
    if (version == 2) b.U16(0xBEEF);
    if (version == 4) b.U16(5);
    return b.Bytes();
  };
  // Workers by their unit id; the level of version 4 is the base level.
  EXPECT_EQ(Read(record(4, kUnitWorker, 2), kGdModeMap)->GetTask(), CGdFigure::kTaskWorker);
  auto plain = Read(record(4, kUnitPlain, 2), kGdModeMap);
  EXPECT_EQ(plain->GetTask(), CGdFigure::kTaskUnit);
  EXPECT_EQ(plain->GetLevel(), 5u);
  // With no avatar in this test, the level and the base level are both the 5 from the record.
  EXPECT_EQ(plain->GetBaseLevel(), 5u);
  EXPECT_EQ(plain->GetTeam(), 2u);
  auto beast = Read(record(3, kUnitBeast, 1), kGdModeMap);
  EXPECT_EQ(beast->GetLevel(), 1u);
  EXPECT_EQ(beast->GetTask(), CGdFigure::kTaskUnit);
  EXPECT_EQ(Read(record(2, kUnitBeast, 1), kGdModeMap)->GetTeam(), 1u);
  EXPECT_EQ(Read(record(1, kUnitBeast, 1), kGdModeMap)->GetTeam(), 1u);
  // Kinds 1 and 2 can be read from a map; kind 3, version 5 and a unit id the data lacks end the
  // load with a message.
  const struct {
    std::string bytes;
    const char* message;
  } bad[] = {
      {record(4, 3, 3), "CGdFigure::CGdFigure: cant create this type of unit out of a map! (ID: 3 / Category: 3)"},
      {record(5, kUnitBeast, 1), "CGdFigure::CGdFigure: mapfile: unhandled version (Version: 5)"},
      {record(4, 999, 2), "(ID: 999 / Category: 2)"},
  };
  for (const auto& c : bad) {
    try {
      Read(c.bytes, kGdModeMap);
      ADD_FAILURE() << c.message;
    } catch (const std::runtime_error& e) {
      // A search instead of a comparison, because the last case gives just the end of its message.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST_F(GdFigureTest, SavegameRecordsOfEveryVersion) {
  CGdFigure* f = Make(kUnitWarrior, CGdFigure::kUnitKindRTS);
  f->SetBasePoint(3, 4);
  f->SetCharmed(1);
  f->SetGood(5);
  f->AddIncomingSpell(11, 2);
  f->AddIncomingSpell(12, 3);
  // Removes one of the two entries, so the record has to carry exactly the pair 12 and 3.
  f->RemoveIncomingSpell(11, 2);
  f->SetLevel(7);
  // Drawn half-way through a swap: the loaded figure goes on from there.
  f->SetVisPosition({10.5f, 0, 9.5f});
  const std::string head = Part(*f, kGdModeSavegame, false);
  const std::string block = Part(*f, kGdModeSavegame, true);
  auto again = Read(head + block, kGdModeSavegame);
  // Saving the loaded figure must give the same bytes again, which covers fields that have no
  // getter here.
  EXPECT_EQ(Part(*again, kGdModeSavegame, true), block);
  EXPECT_EQ(again->GetVisPosition(), f->GetVisPosition());
  EXPECT_NE(again->GetVisPosition(), again->GetWorldPosition());
  CBaseChecksum32 a, b;
  f->ComputeChecksum(a);
  again->ComputeChecksum(b);
  EXPECT_EQ(a.GetValue(), b.GetValue());
  EXPECT_EQ(again->GetIncomingSpells(), (std::vector<CGdFigure::SIncomingSpell>{{12, 3}}));
  EXPECT_EQ(again->GetCharmed(), 1u);

  // Versions 4 and 3 lack base level and charm; 3 keeps the defaults and has
  // 12 bytes after the current size class.
  const size_t baseLevelAt = 1 + 8 + 4 + 1 + 1 + 2;
  const size_t afterOwner = baseLevelAt + 6 + 4;
  std::string v4 = block;
  v4[0] = 4;
  // The charm is cut first because it lies further back. Cutting the 6 bytes before it would move
  // it and make afterOwner wrong.
  v4.erase(afterOwner, 4);                         // Charmed
  v4.erase(baseLevelAt, 6);                        // BaseLevelSet, BaseLevel
  // Counted in the version 4 record, where the 6 base level bytes are already gone: 27 - 6 + 49 =
  // 70.
  const size_t sizeClassEnd = afterOwner - 6 + 8 + 1 + 28 + 1 + 8 + 1 + 1 + 1;
  std::string v3 = v4;
  v3[0] = 3;
  // The filler is not zero, so a load that took these bytes for the fields behind them would give
  // other values.
  v3.insert(sizeClassEnd, std::string(12, '\x7F'));
  auto four = Read(head + v4, kGdModeSavegame);
  // Version 4 has no base level, so the figure takes its level of 7 for it and marks it as set.
  // Version 3 leaves it at 1 and unset.
  EXPECT_EQ(four->GetBaseLevel(), 7u);
  EXPECT_EQ(four->GetBaseLevelSet(), 1u);
  EXPECT_EQ(four->GetCharmed(), 0u);
  auto three = Read(head + v3, kGdModeSavegame);
  EXPECT_EQ(three->GetBaseLevel(), 1u);
  EXPECT_EQ(three->GetBaseLevelSet(), 0u);
  // The spells lie behind the 12 extra bytes, so equal lists show that those were skipped in full.
  EXPECT_EQ(three->GetIncomingSpells(), four->GetIncomingSpells());
  CBaseChecksum32 c3, c4;
  three->ComputeChecksum(c3);
  four->ComputeChecksum(c4);
  EXPECT_EQ(c3.GetValue(), c4.GetValue()) << "the base level is no part of the checksum";

  std::string v5 = v4;
  v5[0] = 5;
  // The inner catch checks the text and throws again, so that EXPECT_THROW can check the type as
  // well.
  EXPECT_THROW(
      {
        try {
          Read(head + v5, kGdModeSavegame);
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "CGdFigure::CGdFigure: savegame: unhandled version (Version: 5)");
          throw;
        }
      },
      std::runtime_error);
  // An incoming-spell count beyond the record ends the load.
  std::string many = block;
  // The current record still has the 10 bytes cut from version 4, so the count begins at 70 + 10 =
  // 80. Read low byte first, these two bytes make it 32767.
  many[sizeClassEnd + 10] = '\xFF';
  many[sizeClassEnd + 11] = '\x7F';
  EXPECT_THROW(Read(head + many, kGdModeSavegame), std::runtime_error);
}

TEST_F(GdFigureTest, WalksThatMustNotBeInterruptedAndTheirHate) {
  CGdFigure* f = Make(kUnitWarrior, CGdFigure::kUnitKindRTS);
  CGdAspectCombat* combat = f->GetAspectCombat();
  CFigureWatcher watcher;
  f->AddListener(&watcher, "test");
  const struct {
    uint32_t mode;
    // Mode 1 may be interrupted only while combat is on, modes 2 and 4 may not be even with combat
    // on. Modes 3 and 5 may be interrupted, and mode 5 stays so with combat off.
    bool combatOff, interruptible, threeOrFive;
  } cases[] = {{0, false, true, false}, {1, false, true, false}, {1, true, false, false}, {2, false, false, false},
               {3, false, true, true},  {4, false, false, false}, {5, true, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // Switching off is counted, so the switch is used only when the state has to change; calling
    // it in every case would let the count drift.
    if (c.combatOff != (combat->GetSwitchOffCount() > 0)) combat->SwitchOn(!c.combatOff);
    f->GetJobManager().PushJobChain(std::make_unique<CTestWalkChain>(f, c.mode));
    EXPECT_EQ(f->IsInterruptible(), c.interruptible);
    EXPECT_EQ(f->IsGotoWalkModeThreeOrFive(), c.threeOrFive);
    f->GetJobManager().RequestEndCurrentJobChain();
  }
  // Every new job told the listeners.
  EXPECT_EQ(std::count(watcher.log.begin(), watcher.log.end(), "job"), 7 + 7);
  // The figure outlives this local watcher and would otherwise tell a listener that no longer
  // exists.
  f->RemoveListener(&watcher);
}

TEST_F(GdFigureTest, RecordsTheGameDataLacksAndSavegamesWithoutChains) {
  EXPECT_THROW(
      {
        try {
          // The unit record itself is found; creation fails at the race it names.
          Make(kUnitRaceless, CGdFigure::kUnitKindNPC);
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "CGdFigure: no race record! (Race: 5)");
          throw;
        }
      },
      std::runtime_error);
  // A savegame figure whose job manager holds no chain gets an idle one.
  CGdFigure* f = Make(kUnitBeast, CGdFigure::kUnitKindNPC);
  // The job manager's record is the last part of the figure's block, so its length tells how much
  // to cut from the end.
  const std::string block = Part(*f, kGdModeSavegame, true);
  CBaseMemoryStreamOutput jobs;
  f->GetJobManager().Save(jobs, kGdModeSavegame, nullptr);
  // Keeps the subtraction below from wrapping around, since both sizes are unsigned.
  ASSERT_GT(block.size(), jobs.GetSize());
  const std::string withoutChains =
      block.substr(0, block.size() - jobs.GetSize()) + std::string("\x01\x00\x00", 3);
  auto loaded = Read(Part(*f, kGdModeSavegame, false) + withoutChains, kGdModeSavegame);
  // The idle chain must be the only one and already started, as with a newly created figure.
  ASSERT_EQ(loaded->GetJobManager().GetChainCount(), 1u);
  EXPECT_EQ(loaded->GetJobManager().GetCurrentJobChain()->GetType(), kGdJobChainIdle);
  EXPECT_TRUE(loaded->GetJobManager().GetCurrentJobChain()->HasFlag(CGdJobChain::kFlagStarted));
}

TEST_F(GdFigureTest, ForcedBehaviourSpells) {
  // Both spells are spawned with the same spell id and differ in this one override, so the answer
  // must come from the spell object and not from its id.
  class CForcing : public CTestSpell {
   public:
    using CTestSpell::CTestSpell;
    bool IsForcedBehaviour() const override { return true; }
  };
  CGdFigure* f = Make(kUnitBeast, CGdFigure::kUnitKindNPC);
  auto* plain = sim.Spawn<CTestSpell>(kSpellCast);
  plain->AttachToTarget(*f);
  EXPECT_FALSE(f->HasForcedBehaviourSpell());
  auto* forcing = sim.Spawn<CForcing>(kSpellCast);
  forcing->AttachToTarget(*f);
  EXPECT_TRUE(f->HasForcedBehaviourSpell());
  // Ending the spell takes it off the figure; the plain spell is still attached and does not
  // count.
  forcing->End();
  EXPECT_FALSE(f->HasForcedBehaviourSpell());
}

TEST_F(GdFigureTest, TheDumpNamesTheFigureFields) {
  CGdFigure* f = Make(kUnitBird, CGdFigure::kUnitKindNPC);
  f->AddIncomingSpell(9, 2);
  CTestTextOutput text;
  f->DumpDesync(text);
  const std::string& d = text.Text();
  CBaseChecksum32 crc;
  f->ComputeChecksum(crc);
  // A result of 0 means the dump begins with this text: the header, the figure's checksum, then
  // the positioned block.
  EXPECT_EQ(d.find("# CGdFigure #\nCrc: " + std::to_string(crc.GetValue()) + "\n# EntityPositioned #"), 0u);
  // Several fields stand in one string on purpose, as this also checks that they follow each other
  // in this order with nothing between them.
  for (const char* line : {"\nBasePoint: x, y: 0, 0\n", "\nFlags: 4097\nRace: 9\nTeam: 1\nLevel: 1\nOwner: 0\n",
                           "\nUnitID: id, category: 41, 1\nTask: 4\nWalkSpeedCurrent: 0\n",
                           "\nCylinderRadius: 0.6\nRadiusType: 1\n# CGdJobManager #\n",
                           "\nincoming spells #: 1\nFigure: 9\nSpell: 2\n# \\CGdFigure #\n"}) {
    EXPECT_NE(d.find(line), std::string::npos) << line;
  }
  // The dump closes with a rule of 89 dashes and a line break, 90 characters in all.
  EXPECT_EQ(d.substr(d.size() - 90), std::string(89, '-') + "\n");
}

}  // namespace
