/*
 * Checks the texts that tooltips show and the attack figures behind them: numbers, price lines,
 * spell and skill tooltips, and the damage, range and duration summaries of attack lists and
 * items. Spells are serialized and read back from their bytes, equipment goes through record
 * tables, and the plain attack lists are filled in memory. Where only part of the markup matters,
 * a test looks for a fragment that joins a colour to its text, so the right text in the wrong
 * colour fails. The skill test runs on its fixture's game data because it looks skills up by id.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/StringConversion.h"
#include "gui/GUIAttackStats.h"
#include "gui/GUIItemAttackGetters.h"
#include "res/ResItemEquipment.h"
#include "res/ResItemSlot.h"
#include "res/ResTestUtil.h"
#include "gui/GUILocalization.h"
#include "gui/GUITestText.h"
#include "gui/GUITooltipText.h"
#include "res/GtAttack.h"
#include "res/ResSpell.h"
#include "rpg/RPGFigureBase.h"
#include "res/ResMain.h"
#include "res/ResSkill.h"
#include "rpg/RPGTestFixture.h"
#include "content/ResContentBuilder.h"

namespace {

// Builds a spell from serialized bytes, so the class's own stream constructor does the reading.
// The name and description are set afterwards, since they do not come from the record built here.
// The bytes stay in a named local so that the buffer outlives the stream that reads it.
CResSpell MakeSpell(std::vector<resbuild::SpellParameter> parameters, const std::u16string& description = u"",
                    uint8_t weaponRequirement = 0) {
  resbuild::Spell s;
  s.id = 900;
  s.parameters = std::move(parameters);
  s.weaponRequirement = weaponRequirement;
  const std::string bytes = resbuild::Bytes(s);
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  CResSpell spell(in);
  spell.SetTexts(u"Fireball", description);
  return spell;
}

// The duration is in milliseconds, while the averages tested below are in seconds. Each damage
// entry holds a type, a minimum and a maximum, and lo and hi become the two ends of the range.
CGtAttack Attack(uint8_t weaponType, uint32_t ms, std::vector<SGtAttackDamage> damage = {}, float lo = 0, float hi = 0) {
  CGtAttack a;
  a.WeaponType = weaponType;
  a.FightDuration = ms;
  a.Damage = std::move(damage);
  a.Range[0] = lo;
  a.Range[1] = hi;
  return a;
}

}  // namespace

// Digits past the second decimal are dropped, not rounded: 1.999 gives "1.99". At least one
// decimal stays, so 2 gives "2.0" and 7.004, cut to 7.00, gives "7.0".
TEST(GUITooltipText, FormatTooltipNumberCutsToTwoDecimals) {
  const struct {
    float value;
    const char* text;
  } cases[] = {{0.0f, "0.0"},    {12.5f, "12.5"}, {0.333333f, "0.33"}, {7.004f, "7.0"},
               {1.999f, "1.99"}, {3.001f, "3.0"}, {0.00001f, "1e-05.0"}, {2.0f, "2.0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WideToAnsi(FormatTooltipNumber(c.value)), c.text);
  }
}

TEST(GUITooltipText, PriceLineColoursByCoinsAndStaysEmptyWithoutFactor) {
  // A factor of 0 wins over the last argument: it gives an empty line even though that argument is
  // true, which with a factor of 1 gives the not-for-sale text further down.
  EXPECT_EQ(GetPriceTooltipText(10, 10, {100, 0.0f, true, false, false}, true), u"");
  const std::u16string red = u"color:#ffa72525";
  const std::u16string green = u"color:#ff5fa725";
  // Price 10 × factor 2 = 20 coins to pay.
  EXPECT_TRUE(Contains(GetPriceTooltipText(0, 10, {20, 2.0f, true, false, false}, false), green));
  // One coin short of 20 turns the line red; exactly 20 coins, as in the check above, are enough
  // for green.
  EXPECT_TRUE(Contains(GetPriceTooltipText(0, 10, {19, 2.0f, true, false, false}, false), red));
  // By value: 30 / 1.5 = 20.
  EXPECT_TRUE(Contains(GetPriceTooltipText(30, 0, {20, 1.5f, true, false, true}, false), green));
  // With the second flag set instead of the first the line is grey; under the first flag the coins
  // decide between green and red.
  EXPECT_TRUE(Contains(GetPriceTooltipText(30, 0, {10, 1.0f, false, true, false}, false), u"color:#ffb7b7b7"));
  EXPECT_TRUE(Contains(GetPriceTooltipText(30, 0, {10, 1.0f, true, false, false}, true),
                       GetLocalizedText("InvItemNotForSale")));
  // With none of the three flags set there is no line, even with a valid factor.
  EXPECT_EQ(GetPriceTooltipText(30, 0, {10, 1.0f, false, false, false}, false), u"");
}

TEST(GUITooltipText, ColouredTextWritesBareDigits) {
  // The digits follow "color:" without a "#", unlike the price and spell lines, which write
  // "color:#ff5fa725". Comparing the whole string makes an added "#" fail.
  EXPECT_EQ(GetColoredTooltipText(u"Hi", kTooltipGreen), u"<body><span style=\"color:ff5fa725\">Hi</span></body>");
}

TEST(GUITooltipText, SpellDescriptionFillsPlaceholders) {
  // Each entry starts with its key and value. The 427 under key 13 is scaled by the 0.1 passed
  // below to 42.7 and shown as 42, the 5000 under key 6 reads 5, and keys 0 and 22 show their
  // values as they are. The case with 278 reaches key 22 because 278 - 256 = 22.
  const std::vector<resbuild::SpellParameter> params = {{13, 427, 1}, {6, 5000, 3}, {0, 9, 3}, {22, 7, 3}};
  const struct {
    std::u16string description;
    std::u16string text;
  } cases[] = {
      {u"Deals %13% over %6% s.", u"Deals 42 over 5 s."},
      {u"100%% sure", u"100% sure"},
      {u"key %x zero", u"key 9 zero"},  // "%" and a letter: key 0, the letter swallowed
      {u"missing %5% here", u"missing ERROR (5) here"},
      {u"wraps %278%", u"wraps 7"},  // 278 reads as 22
      {u"ends %13", u"ends 42"},  // the walk stops at the end
      {u"ends %", u"ends "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(WideToAnsi(c.description));
    EXPECT_EQ(GetSpellDescriptionText(MakeSpell(params, c.description), 0.1f, 1), c.text);
  }
}

TEST(GUITooltipText, SpellTooltipPlacesRecastAndColoursMana) {
  // The recast time has two places: on a line of its own after a break when the spell costs no
  // mana, or behind the mana cost on the same line. The two fragments differ in their openings, so
  // finding one and not the other tells the places apart.
  const std::u16string recastOwnLine = u"<br><span style=\"text-align:center;color:#ffffffff\">" +
                                       GetLocalizedText("SpellTTRecastTime") + u"</span>";
  const std::u16string recastOnMana = u"</span><span style=\"text-align:center;color:#ffffffff\"> " +
                                      GetLocalizedText("SpellTTRecastTime") + u"</span>";
  const std::u16string recastOnly = GetSpellTooltipText(MakeSpell({{7, 4000, 3}}), nullptr, 1, 1, 0, false, false);
  EXPECT_TRUE(Contains(recastOnly, recastOwnLine));
  EXPECT_TRUE(Contains(recastOnly, u"> 4 "));
  // Key 3 carries the mana cost of 50 and key 7 the recast time, whose 4000 is shown as 4.
  const CResSpell both = MakeSpell({{3, 50, 3}, {7, 4000, 3}}, u"desc");
  const std::u16string withMana = GetSpellTooltipText(both, nullptr, 1, 1, 10, false, true);
  EXPECT_TRUE(Contains(withMana, recastOnMana));
  EXPECT_FALSE(Contains(withMana, recastOwnLine));
  // The figure's 10 mana do not cover the cost of 50, so the cost is red.
  EXPECT_TRUE(Contains(withMana, u"color:#ffa72525\">50</span>"));
  EXPECT_TRUE(Contains(withMana, u"color:#ffb7b7b7\">desc</span>"));
  // The first flag turns the cost green even with only 10 mana. The next check leaves the flag off
  // and passes exactly 50, which is enough.
  EXPECT_TRUE(Contains(GetSpellTooltipText(both, nullptr, 1, 1, 10, true, false), u"color:#ff5fa725\">50</span>"));
  EXPECT_TRUE(Contains(GetSpellTooltipText(both, nullptr, 1, 1, 50, false, false), u"color:#ff5fa725\">50</span>"));
  const std::u16string text = GetSpellTooltipText(both, nullptr, 1, 1, 0, false, false);
  // Searching backwards from position 0 can match only at the start of the string, so this is a
  // starts-with test.
  EXPECT_EQ(text.rfind(kTooltipBodyOpen, 0), 0u);
  EXPECT_EQ(text.substr(text.size() - 7), u"</body>");
}

TEST(GUITooltipText, SpellWeaponRequirementNeedsTheWeapon) {
  const CResSpell melee = MakeSpell({}, u"", 1);
  CRPGFigureBase unarmed(11);
  const std::u16string line = GetLocalizedText("SpellTTMeleeNeeded");
  EXPECT_EQ(GetMissingWeaponKind(melee, unarmed), 1u);
  EXPECT_TRUE(Contains(GetSpellTooltipText(melee, &unarmed, 1, 1, 0, false, false), u"#ffa72525\">" + line));
  // 0 means that no weapon is missing, here because the spell asks for none; 1 stands for melee
  // and 2 for ranged.
  EXPECT_EQ(GetMissingWeaponKind(MakeSpell({}, u"", 0), unarmed), 0u);
  // Every value past 1 asks for a ranged weapon.
  for (uint32_t value : {2u, 3u, 255u}) EXPECT_EQ(GetMissingWeaponKind(MakeSpell({}, u"", value), unarmed), 2u) << value;
}

TEST(GUITooltipText, SkillTooltipOfNoEntriesIsAnEmptyBody) {
  CRPGFigureBase figure(11);
  EXPECT_EQ(GetSkillTooltipText({}, figure), std::u16string(kTooltipBodyOpen) + u"</body>");
}

// The two flags after the list let melee and ranged attacks count. In the damage getters a third
// flag takes every damage type; when it is off, only the type in the last argument counts. An
// empty list gives 0, also for the average, which has no count to divide by.
TEST(GUIAttackStats, SummariesOfAttackLists) {
  const GUIAttackList none;
  EXPECT_EQ(GetAttacksDamageMin(none, true, true, true, 9), 0.0f);
  EXPECT_EQ(GetAttacksDamageMax(none, true, true, false, 1), 0.0f);
  EXPECT_EQ(GetAttacksRangeMin(none), 0.0f);
  EXPECT_EQ(GetAttacksRangeMax(none), 0.0f);
  EXPECT_EQ(GetAttacksDurationAverage(none, true, true), 0.0f);

  // 1000 ms and 2000 ms average 1500 ms, given as 1.5 s. Weapon types 1 and 2 both count as melee.
  EXPECT_FLOAT_EQ(GetAttacksDurationAverage({Attack(1, 1000), Attack(2, 2000)}, true, false), 1.5f);
  EXPECT_FLOAT_EQ(GetAttacksDurationAverage({Attack(1, 1500)}, true, false), 1.5f);
  EXPECT_EQ(GetAttacksDurationAverage({Attack(1, 1500)}, false, true), 0.0f);
  // The sum is rounded, not its parts: 2.4 + 2.4 = 4.8 gives 5, where rounding each first would
  // give 4.
  EXPECT_EQ(GetAttacksDamageMin({Attack(1, 0, {{1, 2.4f, 3}}), Attack(3, 0, {{1, 2.4f, 3}})}, true, true, false, 1), 5.0f);
  // Only type 1 counts here: 2.25 + 0 rounds down to 2, and the 7 of type 4 stays out.
  EXPECT_EQ(GetAttacksDamageMin({Attack(1, 0, {{1, 2.25f, 3}, {1, 0, 3}, {4, 7, 9}})}, true, false, false, 1), 2.0f);
  // With the third flag on, the 9 in the last argument filters nothing: 3 + 9 = 12.
  EXPECT_EQ(GetAttacksDamageMax({Attack(1, 0, {{1, 2.25f, 3}, {4, 7, 9}})}, true, false, true, 9), 12.0f);

  // Weapon type 8 is neither melee nor ranged, so its damage, range and duration stay out even
  // with both flags on.
  const GUIAttackList odd = {Attack(8, 5000, {{1, 5, 5}}, 1, 2)};
  EXPECT_EQ(GetAttacksDamageMax(odd, true, true, true, 9), 0.0f);
  EXPECT_EQ(GetAttacksRangeMax(odd), 0.0f);
  EXPECT_EQ(GetAttacksDurationAverage(odd, true, true), 0.0f);

  // Ranges are summed over the ranged attacks, 5 + 10 and 20 + 30. The melee attack is skipped;
  // with it the sums would be 115 and 150.
  const GUIAttackList ranged = {Attack(3, 0, {}, 5, 20), Attack(4, 0, {}, 10, 30), Attack(1, 0, {}, 100, 100)};
  EXPECT_EQ(GetAttacksRangeMin(ranged), 15.0f);
  EXPECT_EQ(GetAttacksRangeMax(ranged), 50.0f);
}

TEST(GUIItemAttackGetters, AnItemWithoutAttacksGivesZeroEverywhere) {
  const CResItemEquipment item;
  for (float v : {GetItemDamageMin(item), GetItemMeleeDamageMax(item), GetItemRangedDamageTypeMin(item, 1),
                  GetItemMeleeDuration(item), GetItemRangedDuration(item), GetItemRangeMin(item), GetItemRangeMax(item)}) {
    // Exact equality also rules out a NaN from an average over no attacks, since NaN equals
    // nothing.
    EXPECT_EQ(v, 0.0f);
  }
  EXPECT_EQ(GetItemMeleeDurationText(item), FormatTooltipNumber(0.0f));
}

// The equipment getters and the slot getters over the same item agree.
TEST(GUIItemAttackGetters, DurationsAverageSumsRoundHalfUpAndOddWeaponsCountNowhere) {
  // The attacks use designated initializers, which must keep the order in which the fields are
  // declared. In the mixed case the melee minimum 1.25 rounds to 1 on its own, and the range 2.5
  // to 10.4 becomes 3 to 10.
  const struct {
    const char* name;
    std::vector<resbuild::Attack> attacks;
    float damageMin, damageMax, meleeMin, rangedMax, meleeDuration, rangedDuration, rangeMin, rangeMax;
  } cases[] = {
      {"two melee attacks of 1 s and 2 s",
       {{.fightDuration = 1000, .weaponType = 1, .damage = {}}, {.fightDuration = 2000, .weaponType = 2, .damage = {}}},
       0, 0, 0, 0, 1.5f, 0, 0, 0},
      {"one melee attack of 1.2 s", {{.fightDuration = 1200, .weaponType = 5, .damage = {}}}, 0, 0, 0, 0, 1.2f, 0, 0, 0},
      // 1.25 + 1.25 = 2.5 rounds up to 3, 1.2 + 1.2 = 2.4 down to 2.
      {"a melee and a ranged attack",
       {{.fightDuration = 1000, .weaponType = 1, .damage = {{1, 1.25f, 1.2f}}},
        {.fightDuration = 3000, .weaponType = 3, .range = {2.5f, 10.4f}, .damage = {{2, 1.25f, 1.2f}}}},
       3, 2, 1, 1, 1.0f, 3.0f, 3, 10},
      {"weapon type 8",
       {{.fightDuration = 5000, .weaponType = 8, .range = {1, 2}, .damage = {{1, 5, 5}}}},
       0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh tables for each case let every record reuse id 900.
    CTestRecordTables tables;
    resbuild::ItemEquipment record;
    record.id = 900;
    record.attacks.attacks = c.attacks;
    tables.Add(record);
    const CResItemEquipment& item = tables.equipment.at(900);
    // The slot is given the id and not the item, so its getters have to find the record by that id
    // and still agree with the direct ones.
    const CResItemSlot slot(CResItemSlot::kEquipment, 900, CResGenericItemID(), 1);
    EXPECT_EQ(GetItemDamageMin(item), c.damageMin);
    EXPECT_EQ(GetItemDamageMax(item), c.damageMax);
    EXPECT_EQ(GetItemMeleeDamageMin(item), c.meleeMin);
    EXPECT_EQ(GetItemRangedDamageMax(item), c.rangedMax);
    EXPECT_FLOAT_EQ(GetItemMeleeDuration(item), c.meleeDuration);
    EXPECT_FLOAT_EQ(GetItemRangedDuration(item), c.rangedDuration);
    EXPECT_EQ(GetItemMeleeDurationText(item), FormatTooltipNumber(c.meleeDuration));
    EXPECT_EQ(GetItemRangeMin(item), c.rangeMin);
    EXPECT_EQ(GetItemRangeMax(item), c.rangeMax);
    EXPECT_EQ(GetItemSlotDamageMin(slot), c.damageMin);
    EXPECT_EQ(GetItemSlotDamageMax(slot), c.damageMax);
    EXPECT_FLOAT_EQ(GetItemSlotMeleeDuration(slot), c.meleeDuration);
    EXPECT_EQ(GetItemSlotRangedDurationText(slot), FormatTooltipNumber(c.rangedDuration));
    EXPECT_EQ(GetItemSlotRangeMax(slot), c.rangeMax);
  }
}

using GUISkillTooltip = rpgtest::RPGGameDataTest;

// One entry gives one block without a separator, and two entries are parted by a double break. The
// order matters: the red prerequisite can be checked only while the figure lacks the basic skill,
// which is added further down to the same figure.
TEST_F(GUISkillTooltip, BlocksFollowTheFiguresSkills) {
  CRPGFigureBase figure(11);
  const std::u16string one = GetSkillTooltipText({{rpgdata::kSkillBasic, 1, 0}}, figure);
  EXPECT_FALSE(Contains(one, u"<br><br>"));
  EXPECT_EQ(one.substr(one.size() - 7), u"</body>");

  // Without the prerequisite the follow-up's need shows red; a skill without a
  // prerequisite shows no skill-point need.
  const std::u16string two =
      GetSkillTooltipText({{rpgdata::kSkillFollowUp, 2, 1}, {rpgdata::kSkillNeedsThree, 1, 0}}, figure);
  EXPECT_TRUE(Contains(two, u"<br><br>"));
  EXPECT_TRUE(Contains(two, u"color:#ffa72525\">" + CResMain::Instance()->SkillGet(rpgdata::kSkillBasic).GetName()));
  EXPECT_FALSE(Contains(two, GetLocalizedText("InvSkillSkillpoints")));

  figure.GetSkills().AddSkill(rpgdata::kSkillBasic);
  const std::u16string known = GetSkillTooltipText({{rpgdata::kSkillBasic, 1, 0}}, figure);
  EXPECT_TRUE(Contains(known, u"color:#ffe0a543\">" + CResMain::Instance()->SkillGet(rpgdata::kSkillBasic).GetName()));
}
