// The detail view's tooltips of live buildings, figures and groups, read
// from the entities of a running session.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/BaseStream.h"
#include "base/BaseMemoryStream.h"
#include "gd/aspect/GdAspectBuildingUpgrade.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/aspect/GdAspectSpellMemory.h"
#include "gd/entity/GdFigure.h"
#include "gui/GUIEntityTexts.h"
#include "gui/GUIEntityTooltips.h"
#include "gui/GUILocalization.h"
#include "gui/GUISelectionTestGame.h"
#include "gui/GUITestText.h"
#include "gui/GUITooltipText.h"
#include "base/StringConversion.h"
#include "res/GtAttack.h"
#include "res/ResMain.h"
#include "support/GdTestAspectRecord.h"
#include "support/UiTestDesktop.h"

namespace {

// Adds a desktop and the localization to the running session, since the tooltips are built from
// localized texts as well as from live entities.
class GUIEntityTooltipsTest : public CGUISelectionTestGame {
 protected:
  void SetUp() override {
    CGUISelectionTestGame::SetUp();
    ui.Desktop().SetLocalization(&localization);
  }
  // Members are destroyed in reverse order, so localization goes before ui. Clearing the pointer
  // here keeps the desktop from holding a dead object in between.
  void TearDown() override { ui.Desktop().SetLocalization(nullptr); }

  // Creates a warrior of the human player with the given current health; all of them stand at the
  // same spot.
  CGdFigure* Warrior(float health) {
    SGdFigureCreateInfo info;
    info.x = info.z = 12;
    info.owner = human->GetId();
    info.team = human->GetTeam();
    info.task = CGdFigure::kTaskUnit;
    info.unit = &CResMain::Instance()->UnitGetRTS(gdtest::kUnitWarrior);
    CGdFigure* f = CreateGdFigure(info);
    // Fixes the maximum at 100, so the expected texts don't depend on the health in the unit's
    // record.
    f->GetAspectHealth()->SetBase(100.0f);
    f->GetAspectHealth()->SetCurrent(health);
    return f;
  }
  // Spells out one tooltip row: a white label, a space, the green value and a line break. Because
  // the value is closed by its span, a match also proves that nothing follows it, such as a
  // maximum after the current health.
  std::u16string Value(const char* tag, const std::u16string& value) const {
    return u"<span style=\"color:0xffffffff\">" + GetLocalizedText(tag) + u" </span><span style=\"color:0xff5fa725\">" +
           value + u"</span><br>";
  }

  CUiTestDesktop ui;
  CGUILocalization localization;
};

// Builds an attack with a main damage of type 1 and a fixed 1-2 of type 4, which the tooltip lists
// as a bonus line. The duration of 1500 is milliseconds and reads as "every 1.5 s".
CGtAttack TooltipAttack(uint8_t weaponType, float lo, float hi, float rangeLo, float rangeHi) {
  CGtAttack a;
  a.WeaponType = weaponType;
  a.FightDuration = 1500;
  a.Damage = {{1, lo, hi}, {4, 1.0f, 2.0f}};
  a.Range[0] = rangeLo;
  a.Range[1] = rangeHi;
  return a;
}

}  // namespace

TEST_F(GUIEntityTooltipsTest, BuildingHealthUnitLimitAndUpgrades) {
  CGdBuilding* hq = CGdBuilding::Create(CGeoVector3{30, 0, 30}, 0.0f, gdtest::kHeadquarters, false, 1, human->GetId(),
                                        true, human->GetTeam());
  ASSERT_NE(hq, nullptr);
  auto* upgrades = dynamic_cast<CGdAspectBuildingUpgrade*>(hq->GetAspect(kGdAspectTypeBuildingUpgrade));
  ASSERT_NE(upgrades, nullptr);
  // One finished upgrade is enough to give the saved record a list of known length at its end,
  // which is then replaced.
  upgrades->AddFinishedUpgrade(gdtest::kLimitUpgrade1, hq);
  // Three upgrades held, one finished: the record's tail is rewritten to
  // {11 finished, 12 open, 62 open}.
  std::string record = GdTestSaveAspect(*upgrades, kGdModeSavegame);
  // Cuts off the list with its single entry: two bytes of count, four of id and one of status make
  // 7.
  record.resize(record.size() - 7);
  CBaseMemoryStreamOutput tail;
  // The new count must match the entries written below it, as the reader relies on it to know how
  // many follow.
  StreamWrite<uint16_t>(tail, 3);
  for (auto [id, status] : {std::pair<uint32_t, uint8_t>{gdtest::kLimitUpgrade1, 1}, {gdtest::kLimitUpgrade2, 0},
                            {gdtest::kGuardianUpgrade, 0}}) {
    StreamWrite<uint32_t>(tail, id);
    StreamWrite<uint8_t>(tail, status);
  }
  record.append(reinterpret_cast<const char*>(tail.GetData()), tail.GetSize());
  // The old aspect has to go first, because the replacement enters the building from its
  // constructor under the same type.
  hq->DeleteAspect(kGdAspectTypeBuildingUpgrade);
  // The constructor reads from behind the first two bytes of the saved record, so they are skipped
  // in both the pointer and the length.
  CBaseMemoryStreamInput in(record.data() + 2, static_cast<uint32_t>(record.size() - 2), false);
  new CGdAspectBuildingUpgrade(hq, in, kGdModeSavegame, nullptr);  // enters the building
  // Proves that the rewritten record was read as intended before any text is judged by it.
  ASSERT_EQ(dynamic_cast<CGdAspectBuildingUpgrade*>(hq->GetAspect(kGdAspectTypeBuildingUpgrade))->GetUpgrades().size(), 3u);
  ASSERT_NE(GdFindBuildingUpgrade(gdtest::kGuardianUpgrade), nullptr);

  const std::u16string text = GetBuildingTooltipText(*hq);
  // Searching backwards from position 0 can match only at the very start, so this is a test for a
  // prefix: body, coloured name and level.
  EXPECT_EQ(text.rfind(u"<body bgcolor=\"#888888\"><span style=\"color:0xffe0a543\">" + GetBuildingDisplayName(*hq) +
                          GetLocalizedText("DVTTBuildingLvl") + u" 1</span><br>",
                      0),
            0u)
      << WideToAnsi(text);
  EXPECT_TRUE(text.ends_with(u"</body>"));
  const float full = hq->GetAspectHealth()->GetMaximum();
  // Both values are cut to whole numbers, as the tooltip shows them.
  const std::u16string pair = AnsiToWide(std::to_string(int64_t(hq->GetAspectHealth()->GetCurrent())) + "/" +
                                         std::to_string(int64_t(full)));
  EXPECT_TRUE(Contains(text, Value("DVTTBuildingHealth", pair))) << WideToAnsi(text);
  EXPECT_TRUE(Contains(text, Value("DVTTBuildingUnitLimit", u"30"))) << WideToAnsi(text);  // 10 + 20 of upgrade 11
  // The finished upgrade is white and the open one grey. The third upgrade is not looked up by
  // name; the count of grey spans below covers it.
  EXPECT_TRUE(Contains(text, u"<span style=\"color:0xffffffff\">Keep </span><br>"));
  EXPECT_TRUE(Contains(text, u"<span style=\"color:0xff646464\">Citadel </span><br>"));
  size_t grey = 0;
  for (size_t at = text.find(u"0xff646464"); at != std::u16string::npos; at = text.find(u"0xff646464", at + 1)) ++grey;
  EXPECT_EQ(grey, 4u);  // two upgrades, name and description each

  // Under construction the maximum is the record's health per level times the level.
  hq->GetAspectHealth()->SetCurrent(37.0f);
  // The false after the owner's id leaves the building unfinished, which is what gives it the
  // build aspect asserted below.
  CGdBuilding* site = CGdBuilding::Create(CGeoVector3{50, 0, 50}, 0.0f, gdtest::kStoneDropOff, false, 1,
                                          human->GetId(), false, human->GetTeam());
  ASSERT_NE(site, nullptr);
  ASSERT_TRUE(site->HasAspect(kGdAspectTypeBuildingBuild));
  // 12.7 must show as 12, so the fraction is dropped and not rounded up to 13.
  site->GetAspectHealth()->SetCurrent(12.7f);
  const std::u16string siteText = GetBuildingTooltipText(*site);
  // 50 is the drop-off's health per level, so the expected maximum grows with the level of the
  // site.
  const std::u16string sitePair = AnsiToWide("12/" + std::to_string(50 * site->GetLevel()));
  EXPECT_TRUE(Contains(siteText, Value("DVTTBuildingHealth", sitePair))) << WideToAnsi(siteText);
}

TEST_F(GUIEntityTooltipsTest, NpcBuildingHasNoUnitLimitAndNoHealthAspectShowsZeroes) {
  CGdBuilding* tower = CGdBuilding::Create(CGeoVector3{30, 0, 30}, 0.0f, gdtest::kNpcBuilding, true, 1, 0, true,
                                           hostile);
  ASSERT_NE(tower, nullptr);
  ASSERT_FALSE(tower->IsRTSBuilding());
  EXPECT_FALSE(Contains(GetBuildingTooltipText(*tower), GetLocalizedText("DVTTBuildingUnitLimit")));
  // The tooltip has to cope with a building that has no health aspect and show 0/0 instead of
  // reading one.
  tower->DeleteAspect(kGdAspectTypeHealth);
  EXPECT_TRUE(Contains(GetBuildingTooltipText(*tower), Value("DVTTBuildingHealth", u"0/0")));

  // Under construction an NPC building's maximum grows with its own record's health per level.
  CGdBuilding* site = CGdBuilding::Create(CGeoVector3{50, 0, 50}, 0.0f, gdtest::kNpcBuilding, true, 1, 0, false,
                                          hostile);
  ASSERT_NE(site, nullptr);
  ASSERT_TRUE(site->HasAspect(kGdAspectTypeBuildingBuild));
  const float perLevel = site->GetRecord()->GetHealth();
  // With zero health per level the product would be zero at every level, and the check could not
  // tell whether the level counts.
  ASSERT_GT(perLevel, 0.0f);
  site->GetAspectHealth()->SetCurrent(3.0f);
  const std::u16string pair = AnsiToWide("3/" + std::to_string(int64_t(perLevel * float(site->GetLevel()))));
  EXPECT_TRUE(Contains(GetBuildingTooltipText(*site), Value("DVTTBuildingHealth", pair)))
      << WideToAnsi(GetBuildingTooltipText(*site));
}

TEST_F(GUIEntityTooltipsTest, FigureAttackSpellAndRangeLines) {
  CGdFigure* warrior = Warrior(40.0f);
  auto* memory = dynamic_cast<CGdAspectSpellMemory*>(warrior->GetAspect(kGdAspectTypeSpellMemory));
  ASSERT_NE(memory, nullptr);
  // Two spells that the tooltip lists and one that it must leave out, all learned the same way, so
  // only their records make the difference.
  memory->AddSpell(gdtest::kSpellListedBusy, 1.0f, 0);
  memory->AddSpell(gdtest::kSpellListedMana, 1.0f, 0);
  memory->AddSpell(gdtest::kSpellUnlisted, 1.0f, 0);

  std::u16string text = GetFigureTooltipText(*warrior, human);
  EXPECT_TRUE(Contains(text, Value("DVTTFigureHealth", u"40/100"))) << WideToAnsi(text);
  // Melee 4-12 of the record; no ranged attack, so no range line.
  EXPECT_TRUE(Contains(text, GetLocalizedText("DVTTFigureMelee") + u" </span><span style=\"color:0xff5fa725\">4-12 every"))
      << WideToAnsi(text);
  EXPECT_FALSE(Contains(text, GetLocalizedText("InvRng")));
  // No mana: duration 4.0 plus the larger of 2.0 and the 1.0 s recast.
  EXPECT_TRUE(Contains(text, u"<span style=\"color:0xff5fa725\">Busy</span><br><span style=\"color:0xff5fa725\"> binds "
                             u"6.0 s</span><br>"))
      << WideToAnsi(text);
  // A spell that costs mana shows its cost and recast time, 20 and 3 seconds, where the one
  // without mana shows how long it binds.
  EXPECT_TRUE(Contains(text, u"<span style=\"color:0xff5fa725\">Costly</span><br><span style=\"color:0xffffffff\">" +
                                 GetLocalizedText("SpellTTMana") + u" </span><span style=\"color:0xff5fa725\">20</span>"
                                 u"<span style=\"color:0xffffffff\"> " + GetLocalizedText("SpellTTRecastTime") +
                                 u" </span><span style=\"color:0xff5fa725\">3 " + GetLocalizedText("SpellTTTimeSec")))
      << WideToAnsi(text);
  EXPECT_FALSE(Contains(text, u"Hidden"));
  // The humans' ability, the race's only one.
  EXPECT_TRUE(Contains(text, u"<span style=\"color:0xff5fa725\">Guard</span><br><span style=\"text-align:center;"
                             u"color:#ffb7b7b7\">Blocks blows</span><br></body>"))
      << WideToAnsi(text);

  // A ranged attack brings its damage line, the bonus line of type 4 and the range line.
  warrior->GetAttackManager().Clear();
  // Weapon type 3 makes this a ranged attack. The old attacks are cleared first, so the melee line
  // must vanish along with them.
  warrior->GetAttackManager().SetAttacks({TooltipAttack(3, 5.0f, 9.0f, 2.0f, 20.4f)});
  text = GetFigureTooltipText(*warrior, human);
  EXPECT_FALSE(Contains(text, GetLocalizedText("DVTTFigureMelee") + u" </span>"));
  // Only the main damage stands in this row; the type 4 damage follows in a row of its own.
  EXPECT_TRUE(Contains(text, Value("DVTTFigureRanged", u"5-9 every 1.5 s"))) << WideToAnsi(text);
  EXPECT_TRUE(Contains(text, u"<span style=\"color:0xff5fa725\">    + 1-2 " + GetDamageTypeText(4) + u"</span><br>"));
  // The upper range of 20.4 appears as 20, and the range has spaces around its dash, unlike the
  // damage.
  EXPECT_TRUE(Contains(text, u"<span style=\"color:0xffffffff\">" + GetLocalizedText("InvRng") +
                                 u" </span><span style=\"color:0xff5fa725\">2 - 20</span><br>"));
}

TEST_F(GUIEntityTooltipsTest, GroupShowsTheHighestValuesAndTheFirstFiguresLines) {
  // The highest health, 75, belongs to the middle figure, so taking the first or the last one's
  // value would fail.
  CGdFigure* a = Warrior(40.0f);
  CGdFigure* b = Warrior(75.0f);
  CGdFigure* c = Warrior(10.0f);
  // Only the second figure gets a ranged attack. Its missing line below shows that attacks, unlike
  // health, are not gathered from the whole group.
  b->GetAttackManager().Clear();
  b->GetAttackManager().SetAttacks({TooltipAttack(3, 5.0f, 9.0f, 2.0f, 20.0f)});
  const std::u16string text = GetFigureGroupTooltipText({a, b, c}, human);
  EXPECT_EQ(text.rfind(u"<body bgcolor=\"#888888\"><span style=\"color:0xffe0a543\">Warrior", 0), 0u) << WideToAnsi(text);
  // A group shows the single number without a maximum.
  EXPECT_TRUE(Contains(text, Value("DVTTFigureHealth", u"75"))) << WideToAnsi(text);
  EXPECT_FALSE(Contains(text, GetLocalizedText("DVTTAvatarXP")));
  EXPECT_FALSE(Contains(text, GetLocalizedText("DVTTFigureRanged") + u" </span>"));  // the first figure's lines only
  // An empty group gives no text at all, not even an empty body.
  EXPECT_EQ(GetFigureGroupTooltipText({}, human), u"");
}
