// The role-playing link: campaign changes carried onto the party's figures.

#include "gd/entity/GdRPGData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gd/aspect/GdAspectHealth.h"
#include "gd/aspect/GdAspectSpellMemory.h"
#include "gd/entity/GdFigure.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobManager.h"
#include "res/ResMain.h"
#include "content/GdSimHarness.h"
#include "content/GdTestGameData.h"
#include "support/GdTestJobs.h"

namespace {

using namespace gdtest;

// Counts the notices only, which is enough to tell one notice per level-up from one per unit.
class CLevelWatcher : public CGdPlayerBaseListener {
 public:
  void OnUnitLevelRaised(CGdPlayerBase*) override { ++raised; }
  int raised = 0;
};

class GdRPGDataTest : public ::testing::Test {
 protected:
  GdRPGDataTest() {
    plugins.Edit(&GdTestRegisterJobKit);
    // The tests change the record through the player's Record(), not through the fixture's member.
    player = sim.Spawn<CTestPlayer>(1u, &record, 1);
    avatar = Figure(kUnitWarrior, CGdFigure::kUnitKindRTS, CGdFigure::kTaskAvatar);
    player->SetAvatarFigure(avatar->GetId());
    hero = Figure(kUnitWarrior, CGdFigure::kUnitKindRTS, CGdFigure::kTaskHero);
    player->SetHeroFigure(2, hero->GetId());
    // Set after the figures exist, so the values reach them only when a test sends a notification.
    // The hero at position 2 reads entry 3.
    Record().stats[0] = Stats(10, 100, 50);
    Record().stats[3] = Stats(6, 80, 0);
  }
  CGdFigure* Figure(uint32_t unit, uint32_t kind, uint32_t task) {
    SGdFigureCreateInfo info;
    info.x = info.z = 10;
    info.owner = player->GetId();
    info.task = task;
    info.team = 1;
    const CResMain& data = *CResMain::Instance();
    // The cast gives both branches of the conditional a common pointer type, which the two unit
    // classes do not have by themselves.
    info.unit = kind == CGdFigure::kUnitKindRTS ? static_cast<const CResUnitBase*>(&data.UnitGetRTS(unit))
                                                : &data.UnitGetNPC(unit);
    return CreateGdFigure(info);
  }
  static SGdRPGFigureStats Stats(uint16_t level, uint16_t health, uint16_t bonus) {
    SGdRPGFigureStats s;
    s.level = level;
    s.health = health;
    s.healthBonus = bonus;
    s.mana = 20;
    s.armour = 3;
    CGtAttack right, left;
    // Two attacks with the same weapon type, one for each hand, are what the test expects to set
    // the dual-wield flag.
    right.WeaponType = left.WeaponType = 1;
    right.RightHanded = 1;
    right.Damage = left.Damage = {{1, 1.0f, 2.0f}};
    s.attacks = {right, left};
    s.abilities = {270, 72};
    return s;
  }
  CTestRPGRecord& Record() { return player->Record(); }
  CGdRPGData& Link() { return *player->GetRPGDataLink(); }

  CTestGameData data;
  CTestRPGRecord record;
  CGdSimHarness sim{{.world = false}};
  CTestPluginScope plugins;
  CTestPlayer* player = nullptr;
  CGdFigure* avatar = nullptr;
  CGdFigure* hero = nullptr;
};

TEST_F(GdRPGDataTest, EquipmentChangesKeepTheHealthFraction) {
  // The notification carries no data: the link reads the current stats from the record when it
  // hears it.
  Record().Notify([](IGdRPGRecordListener& l) { l.OnAvatarChanged(); });
  CGdAspectHealth* health = avatar->GetAspectHealth();
  EXPECT_EQ(avatar->GetLevel(), 10u);
  EXPECT_EQ(health->GetBase(), 100.0f);
  EXPECT_EQ(health->GetEquip(), 50.0f);
  EXPECT_EQ(avatar->GetAttackManager().GetBaseAttacks().size(), 2u);
  EXPECT_NE(avatar->GetFlags() & CGdFigure::kFlagDualWield, 0u);
  EXPECT_TRUE(avatar->HasAbility(270));
  EXPECT_TRUE(avatar->HasAbility(72));
  EXPECT_EQ(avatar->GetAbilities().size(), 2u);
  // 75 of 100 + 50 is half. After the bonus rises to 250 the maximum is 350, and the same half is
  // 175.
  health->SetCurrent(75.0f);
  Record().stats[0].healthBonus = 250;
  // The avatar's combat mode needs no notice of its own; the general change notice picks it up.
  Record().combatMode.insert(0);
  Record().Notify([](IGdRPGRecordListener& l) { l.OnAvatarChanged(); });
  EXPECT_EQ(health->GetMaximum(), 350.0f);
  EXPECT_EQ(health->GetCurrent(), 175.0f);
  EXPECT_NE(avatar->GetFlags() & CGdFigure::kFlagCombatMode, 0u);

  // A hero's equipment, and its combat mode by figure index.
  Record().Notify([](IGdRPGRecordListener& l) { l.OnEquipmentChanged(2); });
  // OnEquipmentChanged takes the hero's position, 2, while the combat mode and skill notices below
  // take the figure index, 3.
  EXPECT_EQ(hero->GetLevel(), 6u);
  EXPECT_EQ(hero->GetAspectHealth()->GetMaximum(), 80.0f);
  // Only index 0 is in combat mode so far, so the avatar's mode must not spill over to the hero.
  EXPECT_EQ(hero->GetFlags() & CGdFigure::kFlagCombatMode, 0u);
  Record().combatMode.insert(3);
  Record().Notify([](IGdRPGRecordListener& l) { l.OnCombatModeChanged(3); });
  EXPECT_NE(hero->GetFlags() & CGdFigure::kFlagCombatMode, 0u);
  // A position without a figure, or a dead one, changes no figure.
  Record().Notify([](IGdRPGRecordListener& l) { l.OnEquipmentChanged(5); });
  hero->SetFlags(hero->GetFlags() | CGdFigure::kFlagDead);
  // A conspicuous value that would show up in the maximum if the dead hero were still updated.
  Record().stats[3].health = 999;
  Record().Notify([](IGdRPGRecordListener& l) { l.OnSkillsChanged(3); });
  EXPECT_EQ(hero->GetAspectHealth()->GetMaximum(), 80.0f);
  Record().Notify([](IGdRPGRecordListener& l) { l.OnPartyFollowChanged(1); });
  EXPECT_EQ(player->GetPartyFollow(), 1u);
}

TEST_F(GdRPGDataTest, MemorisedSpellsStartCoolingDownInBothMemories) {
  while (sim.Scheduler().GetCurrentStep() < 1000) sim.StepTo(1000);
  // Kept as a reference across the notifications, which change this aspect's entries in place.
  auto& memory = *static_cast<CGdAspectSpellMemory*>(avatar->GetAspect(kGdAspectTypeSpellMemory));
  const struct {
    // end is the step at which the cooldown is over. Memorised at step 1000, the first spell is
    // busy for 49 steps and the second for 9, while the last ends on the step it began.
    uint32_t spell, end;
  } cases[] = {{kSpellShared1, 1049}, {kSpellShortCooldown, 1009}, {kSpellTinyCooldown, 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spell);
    Record().Notify([&](IGdRPGRecordListener& l) { l.OnSpellMemoryChanged(0, 0, c.spell); });
    EXPECT_EQ(memory.GetSpell(c.spell), (SGdSpellMemoryEntry{1.0f, 1000, c.end}));
    // The record keeps the same end step under figure index and spell, so it agrees with the
    // figure's own memory.
    EXPECT_EQ(Record().recasts.at({0, c.spell}), c.end);
  }
  // The arguments are figure index, removed spell and added spell, with 0 for none; here the spell
  // is only taken away.
  Record().Notify([](IGdRPGRecordListener& l) { l.OnSpellMemoryChanged(0, kSpellShared1, 0); });
  EXPECT_FALSE(memory.HasSpell(kSpellShared1));

  // Memorising while casting turns the cast into idling.
  class CCastChain : public CGdJobChain {
   public:
    // A bare chain is enough, as it carries the cast type by which the link recognises a cast in
    // progress.
    explicit CCastChain(CGdFigure* f) : CGdJobChain(kGdJobChainCastSpell, f) {}
    void OnJobEnded(uint32_t result) override { Finish(result); }
  };
  avatar->GetJobManager().PushJobChain(std::make_unique<CCastChain>(avatar));
  Record().Notify([](IGdRPGRecordListener& l) { l.OnSpellMemoryChanged(0, 0, kSpellShared2); });
  // No step has run since the push, so the switch to idling happens within the notification.
  EXPECT_EQ(avatar->GetJobManager().GetCurrentJobChain()->GetType(), kGdJobChainIdle);
}

TEST_F(GdRPGDataTest, AvatarLevelUpsLiftTheParty) {
  CLevelWatcher watcher;
  player->AddListener(&watcher, "test");
  CGdFigure* unit = Figure(kUnitWarrior, CGdFigure::kUnitKindRTS, CGdFigure::kTaskUnit);
  CGdFigure* other = Figure(kUnitWarrior, CGdFigure::kUnitKindRTS, CGdFigure::kTaskUnit);
  auto* npcAvatar = sim.Spawn<CTestFigure>(CGeoVector3{1, 0, 1});
  // The script tag marks this figure as the one whose level the NPC's level follows.
  sim.Registry().AddScriptTag("pl_HumanAvatar", npcAvatar->GetId());
  npcAvatar->SetLevel(20);
  SGdFigureCreateInfo info;
  info.x = info.z = 5;
  info.unit = &CResMain::Instance()->UnitGetNPC(kUnitBeast);
  CGdFigure* npc = CreateGdFigure(info);
  npc->SetLevel(12);
  // Set to 12, the NPC reads as 22 while the tagged figure is at 20. Once that figure is at 25,
  // the NPC reads as 27, five levels up as well.
  ASSERT_EQ(npc->GetLevel(), 22u);
  // The record's avatar rises to 9: units 6, heroes (9 x 9 + 2) / 10 = 8.
  Record().avatarLevel = 9;
  Record().stats[0].level = 9;
  // The hero takes its level from its own stats entry, so the entry is set to the value worked out
  // above.
  Record().stats[3].level = 8;
  npcAvatar->SetLevel(25);
  Record().Notify([](IGdRPGRecordListener& l) { l.OnAvatarLevelUp(9); });
  // Both units rise, but the player's listeners are told once per level-up, not once per unit.
  EXPECT_EQ(watcher.raised, 1) << "once for both units";
  EXPECT_EQ(unit->GetLevel(), 6u);
  EXPECT_EQ(other->GetLevel(), 6u);
  EXPECT_EQ(avatar->GetLevel(), 9u);
  EXPECT_EQ(hero->GetLevel(), 8u);
  EXPECT_EQ(npc->GetLevel(), 27u);
  // No unit below the unit level: no notice.
  Record().Notify([](IGdRPGRecordListener& l) { l.OnAvatarLevelUp(9); });
  EXPECT_EQ(watcher.raised, 1);
  // The units' level is the record's, by its own rules.
  Record().unitLevel = 7;
  Record().Notify([](IGdRPGRecordListener& l) { l.OnAvatarLevelUp(9); });
  // The units stood at 6, below the record's 7, so they rise again and a second notice goes out.
  EXPECT_EQ(watcher.raised, 2);
  EXPECT_EQ(unit->GetLevel(), 7u);
  EXPECT_EQ(other->GetLevel(), 7u);
  player->RemoveListener(&watcher);
}

}  // namespace
