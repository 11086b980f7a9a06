// Item tooltips over the item fixtures and a running campaign's party:
// whole texts of a few items, and the line that matters of the others.
#include "gui/GUIItemTooltips.h"

#include <gtest/gtest.h>

#include "GUIItemDialogTest.h"
#include "base/StringConversion.h"
#include "content/GdTestGameData.h"
#include "gui/GUILocalization.h"
#include "gui/GUITestText.h"
#include "res/ResItemEquipment.h"
#include "res/ResItemMisc.h"
#include "res/ResMain.h"
#include "rpg/RPGFigureBase.h"
#include "rpg/RPGInventory.h"

namespace {

using namespace guiitems;

// Interface texts are fetched by tag, so the expected strings spell out the markup, names and
// numbers but survive a reworded label.
std::u16string L(const char* tag) { return GetLocalizedText(tag); }

// Starts a campaign for each test, so the avatar is a live party figure whose template, slots and
// skills a test may change without touching the next one. Each tooltip is built from the figure's
// state at the moment of the call, so a test sets that state first and asks for the text
// afterwards.
class GUIItemTooltipsTest : public CGUIItemDialogTest {
 protected:
  void SetUp() override {
    CGUIItemDialogTest::SetUp();
    StartCampaign();
  }
  const CResItemEquipment& Item(uint32_t id) const { return CResMain::Instance()->ItemEquipmentGet(id); }
  // Inside the fixture this name hides guiitems::Equipment, which makes an item slot rather than a
  // text. That is why the tests qualify the other one whenever they fill a slot.
  std::u16string Equipment(uint32_t id, const CRPGFigureBase* figure) const {
    return GetItemEquipmentTooltipText(Item(id), figure, SGUIPriceArgs{0, 1.0f}, true, false, true, data);
  }
  CRPGFigureBase& Avatar() { return data->GetAvatar(); }
};

TEST_F(GUIItemTooltipsTest, WholeTextsOfATypelessItemAMiscItemTwoRequiredSkillsAndAnEmptyComparison) {
  const SGUIPriceArgs none{0, 1.0f};
  // Shared by both equipment texts below. It carries its own leading ". " and no line break, so it
  // continues the name or type line. The 0 is green because a level of 0 is met by the avatar.
  const std::u16string level = u"<span style=\"text-align:center;color:#ffffffff\">. " + L("InvItemNeedLvl") +
                               u" </span><span style=\"text-align:center;color:#ff5fa725\">0</span>";
  // Type 0, level 0: the level text follows the name at once.
  EXPECT_EQ(WideToUtf8(Equipment(kTypeless, &Avatar())),
            WideToUtf8(u"<body bgcolor=\"#888888\"><span style=\"text-align:center;color:#ffe0a543\">Stone</span>" +
                       level + u"</body>"));
  // The misc item shows only its name and a grey description: no type, no level and, with a price
  // of 0, no price line. Comparing the whole text also catches any extra line.
  EXPECT_EQ(WideToUtf8(GetItemMiscTooltipText(CResMain::Instance()->ItemMiscGet(kPotion), none)),
            "<body bgcolor=\"#888888\"><span style=\"text-align:center;color:#ffe0a543\">Potion</span>"
            "<br><span style=\"text-align:center;color:#ffb7b7b7\">Heals</span></body>");
  // Both skills needed, neither known: a comma after the first.
  EXPECT_EQ(WideToUtf8(Equipment(kPlainSword, &Avatar())),
            WideToUtf8(u"<body bgcolor=\"#888888\"><span style=\"text-align:center;color:#ffe0a543\">Sword</span>"
                       u"<br><span style=\"text-align:center;color:#ffffffff\">" +
                       L("ItemType1HS") + u"</span>" + level + u"<br><span style=\"color:#ffffffff\">" +
                       L("InvItemNeedSkl") +
                       u":</span><br><span style=\"color:#ffa72525\">Blade</span><span style=\"color:#ffffffff\">,"
                       u"</span><br><span style=\"color:#ffa72525\">Archery</span></body>"));
  // An empty worn slot: the header and nothing under it.
  EXPECT_EQ(WideToUtf8(GetItemSlotTooltipText({}, Misc(kPotion), &Avatar(), none, data)),
            WideToUtf8(u"<body bgcolor=\"#888888\"><br><br><p style=\"text-align:center><span "
                       u"style=\"color:#ffffffff\">" +
                       L("InvTTEquipped") + u"</span></p></body>"));
}

// Checks fragments instead of whole texts. The bow accepts either skill, so the "or" text follows
// the first one where the plain sword has a comma. A damage pair prints as "2-5" and a single
// amount as "3", while the range line puts spaces around its dash, "2 - 20".
TEST_F(GUIItemTooltipsTest, AlternativesDamagePairsAndTheLevelColour) {
  const std::u16string bow = Equipment(kBow, &Avatar());
  EXPECT_TRUE(Contains(bow, u"<br><span style=\"color:#ffffffff\">" + L("InvItemNeedSkl") + u":</span>"));
  EXPECT_TRUE(Contains(bow, u"Blade</span><span style=\"color:#ffffffff\"> " + L("InvItemNeedSklOr") + u"</span>"));
  EXPECT_TRUE(Contains(bow, u"    + 2-5</span><span style=\"text-align:center;color:#ffffffff\"> " +
                                GetDamageTypeText(4) + u"</span>"));
  EXPECT_TRUE(Contains(bow, L("InvRng") + u" </span><span style=\"text-align:center;color:#ff5fa725\">2 - 20</span>"));
  const std::u16string sword = Equipment(kSetSword, &Avatar());
  EXPECT_TRUE(Contains(sword, u"    + 3</span><span style=\"text-align:center;color:#ffffffff\"> " +
                                  GetDamageTypeText(4) + u"</span>"));
  EXPECT_TRUE(Contains(sword, u"<br><span style=\"text-align:center;color:#ffb7b7b7\">Old steel</span>"));
  // The avatar does not reach level 30, so the number takes the same red as an unknown skill,
  // against the green 0 of the whole texts.
  EXPECT_TRUE(Contains(Equipment(kHighAxe, &Avatar()), u"color:#ffa72525\">30</span>"));
}

// The avatar wears two of the three set pieces, so the bonus lines for one and two pieces are
// green and those for three are grey. The helmet on another hero does not raise the count: with it
// the wearer would have three and the last lines would turn green.
TEST_F(GUIItemTooltipsTest, SetMembersAndBonusesFollowWhatTheFigureWears) {
  Avatar().GetEquipment().SetSlot(6, guiitems::Equipment(kSetSword));
  Avatar().GetEquipment().SetSlot(5, guiitems::Equipment(kSetShield));
  data->AddHero(5, gdtest::kUnitHero);
  // Stops the test here if the hero was not added, because the next line dereferences the result.
  ASSERT_NE(data->FindHero(5), nullptr);
  data->FindHero(5)->GetEquipment().SetSlot(1, guiitems::Equipment(kSetHelmet));
  const std::u16string text = Equipment(kSetSword, &Avatar());
  // Worn members green; the helmet only the hero at position 5 carries is grey.
  EXPECT_TRUE(Contains(text, u"<br><span style=\"text-align:center;color:#ff5fa725\">Guard Sword</span>"));
  EXPECT_TRUE(Contains(text, u"<br><span style=\"text-align:center;color:#ff5fa725\">Guard Shield</span>"));
  EXPECT_TRUE(Contains(text, u"<br><span style=\"text-align:center;color:#ffb7b7b7\">Guard Helm</span>"));
  EXPECT_TRUE(Contains(text, u"<br><span style=\"text-align:center;color:#ff5fa725\">(1)</span>"));
  // The closing tag in the pattern matters: without it the "(2) Bulwark" line would satisfy this
  // check too.
  EXPECT_TRUE(Contains(text, u"<br><span style=\"text-align:center;color:#ff5fa725\">(2)</span>"));
  EXPECT_TRUE(Contains(text, u"<br><span style=\"text-align:center;color:#ff5fa725\">(2) Bulwark</span>"));
  // This pattern ends after the number and leaves the span open, so the check does not depend on
  // what follows +7.
  EXPECT_TRUE(Contains(text, u"<br><span style=\"text-align:center;color:#ffb7b7b7\">(3) " + L("EqmtTTMana") + u" +7"));
  EXPECT_TRUE(Contains(text, u"<br><span style=\"text-align:center;color:#ffb7b7b7\">(3) Flare</span>"));
  // In the inventory the helmet turns white.
  data->GetInventory().GetItems().SetSlot(0, guiitems::Equipment(kSetHelmet));
  // The text is built again because the earlier string is a snapshot. The hero still wears a
  // helmet as well, so it is the one in the inventory that changes the colour from grey to white.
  EXPECT_TRUE(Contains(Equipment(kSetSword, &Avatar()),
                       u"<br><span style=\"text-align:center;color:#ffffffff\">Guard Helm</span>"));
}

// The header serves as the sign that a comparison was made. It appears even over an empty worn
// slot, as the whole-text test shows, so its absence for the helmet means that the comparison was
// skipped, not that nothing was worn. The ring proves that the same figure still gets comparisons
// for other items.
TEST_F(GUIItemTooltipsTest, Template188ComparesNoArmourOrHeadItems) {
  const SGUIPriceArgs none{0, 1.0f};
  Avatar().SetTemplate(188);
  const std::u16string header = L("InvTTEquipped");
  EXPECT_FALSE(Contains(GetItemSlotTooltipText(guiitems::Equipment(kSetHelmet), guiitems::Equipment(kSetHelmet),
                                               &Avatar(), none, data),
                        header));
  EXPECT_TRUE(
      Contains(GetItemSlotTooltipText(guiitems::Equipment(kRing), guiitems::Equipment(kRing), &Avatar(), none, data),
               header));
}

// Without a figure a misc item counts as usable but equipment does not, even the ring that the
// avatar can use. The axe fails on its level, and the bow fails until a skill is learned.
TEST_F(GUIItemTooltipsTest, UsabilityTypeTextsAndPartyFigures) {
  EXPECT_TRUE(CanFigureUseItem(Misc(kKeepsake), nullptr));
  EXPECT_FALSE(CanFigureUseItem(guiitems::Equipment(kRing), nullptr));
  EXPECT_TRUE(CanFigureUseItem(guiitems::Equipment(kRing), &Avatar()));
  EXPECT_FALSE(CanFigureUseItem(guiitems::Equipment(kHighAxe), &Avatar()));
  EXPECT_FALSE(CanFigureUseItem(guiitems::Equipment(kBow), &Avatar()));
  // The same bow check runs before and after this line, so the skill alone accounts for the
  // change. The plain sword stays unusable because it needs two skills and the avatar now has one.
  Avatar().GetSkills().AddSkill(kSkillBow);
  EXPECT_TRUE(CanFigureUseItem(guiitems::Equipment(kBow), &Avatar()));         // one of the alternatives
  EXPECT_FALSE(CanFigureUseItem(guiitems::Equipment(kPlainSword), &Avatar()));  // both needed
  // A type without a text of its own gives an empty string.
  EXPECT_EQ(GetItemTypeText(11), u"");
  EXPECT_EQ(GetItemTypeText(7), L("ItemTypeRanged"));
  EXPECT_EQ(GetItemSlotTypeText(Generic()), L("ItemType1HS"));
  // Compares addresses: index 0 must return the avatar object itself, not an equal copy.
  EXPECT_EQ(GetPartyFigure(*data, 0), &Avatar());
  // An index with no party member behind it gives null, so a caller has to check the result.
  EXPECT_EQ(GetPartyFigure(*data, 3), nullptr);
}

}  // namespace
