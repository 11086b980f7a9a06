// The equipment dialog and its character panel on a running campaign game:
// walking the party, the fixed outfit of "HeroIlwen", target-slot marks and
// the wheel, equipping by right click on an icon, the mouse item on close
// and Escape, the combat-mode button and the statistics.
#include "gui/GUIEquipmentDialog.h"

#include <gtest/gtest.h>

#include <array>

#include "GUIItemDialogTest.h"
#include "base/StringConversion.h"
#include "content/GdTestGameData.h"
#include "gui/GUIEntityPreviewWidget.h"
#include "gui/GUIMouseToolSelection.h"
#include "gui/GUIPortraitManager.h"
#include "rpg/RPGFigureBase.h"
#include "rpg/RPGInventory.h"
#include "support/UiFakeTextures.h"
#include "ui/UIButton.h"

namespace {

using namespace guiitems;

// Starts a campaign with the test layout and keeps the manager's equipment dialog and its preview
// for the tests. Neither pointer is deleted here.
class GUIEquipmentDialogTest : public CGUIItemDialogTest {
 protected:
  void SetUp() override {
    CGUIItemDialogTest::SetUp();
    // The layout has to be in the folder before the campaign starts, because the dialog is fetched
    // ready made right afterwards.
    folder.Tmp().WriteFile("base/ui/dialogs/gui_equipment_dialog.xml", EquipmentTestLayout());
    StartCampaign();
    // A failed ASSERT inside StartCampaign leaves only that function, so SetUp must stop by itself
    // before it uses the manager.
    if (HasFatalFailure()) return;
    d = manager->GetEquipmentDialog();
    ASSERT_NE(d, nullptr);
    preview = d->GetPreview();
    ASSERT_NE(preview, nullptr);
  }
  // The result of the search is dereferenced unchecked, so the name must exist in the test layout.
  // It is given without the common prefix.
  CUIWidget& W(const std::string& name) const { return *d->FindChild("gui_equipment_dialog_" + name); }
  std::string Text(const std::string& name) const { return WideToUtf8(W(name).GetText()); }
  // The tests read this colour as a mark: opaque white is lit, and white with zero alpha is unlit.
  uint32_t Back(const char* slot) const { return W(std::string("slot_") + slot + "_back").GetBackgroundColor(); }
  CUIMouseEvent Event(int32_t kind, int32_t wheel = 0) const { return CUIMouseEvent(kind, {}, {}, 0, 0, wheel); }

  CGUIEquipmentDialog* d = nullptr;
  CGUIEntityPreviewWidget* preview = nullptr;
};

TEST_F(GUIEquipmentDialogTest, PreviousAndNextSkipAbsentHeroes) {
  // Member 0 is the avatar and hero n is member n + 1, so heroes 0 and 2 become members 1 and 3
  // and leave a gap at 2.
  data->AddHero(0, gdtest::kUnitHero);
  data->AddHero(2, gdtest::kUnitHero);
  EXPECT_TRUE(W("icon_hero_1_button_back").IsVisible());
  EXPECT_FALSE(W("icon_hero_2_button_back").IsVisible());
  d->SelectPartyMember(3);
  ASSERT_EQ(d->GetSelectedMember(), 3u);
  EXPECT_EQ(W("icon_hero_3_button_back").GetBackgroundColor(), 0xFFFFFFFFu);
  EXPECT_EQ(W("icon_avatar_button_back").GetBackgroundColor(), 0x00FFFFFFu);
  // Going back from 3 passes over the absent 2 to 1, then to the avatar. There the call returns
  // false and stays, so the walk doesn't wrap around.
  EXPECT_TRUE(d->SelectPreviousMember());
  EXPECT_EQ(d->GetSelectedMember(), 1u);
  EXPECT_TRUE(d->SelectPreviousMember());
  EXPECT_EQ(d->GetSelectedMember(), 0u);
  EXPECT_FALSE(d->SelectPreviousMember());
  EXPECT_TRUE(d->SelectNextMember());
  EXPECT_EQ(d->GetSelectedMember(), 1u);
}

// With display services, whose textures the icons take.
class GUIEquipmentDialogPortraitTest : public GUIEquipmentDialogTest {
 protected:
  // As a fixture member it is constructed before SetUp runs, so the textures are there when the
  // dialog is made.
  CUiFakeTextures textures;
};

TEST_F(GUIEquipmentDialogPortraitTest, EachPresentMembersIconShowsItsCellOfThePortraitManager) {
  data->AddHero(0, gdtest::kUnitHero);
  data->AddHero(2, gdtest::kUnitHero);
  for (uint32_t member : {0u, 1u, 3u}) {
    SCOPED_TRACE(member);
    CDspTexture* texture = nullptr;
    float uv[4] = {};
    // The four numbers come back as left, top, right, bottom, the order in which they are compared
    // with the icon's rectangle.
    ASSERT_TRUE(widget->GetPortraitManager()->GetPartyPortrait(member, texture, uv));
    const std::string icon = member == 0 ? "icon_avatar_button" : "icon_hero_" + std::to_string(member) + "_button";
    ASSERT_NE(W(icon).GetStateTexture(0), nullptr);
    const SUIRect& shown = W(icon).GetStateTexture(0)->textureRect;
    EXPECT_EQ((std::array<float, 4>{shown.left, shown.top, shown.right, shown.bottom}),
              (std::array<float, 4>{uv[0], uv[1], uv[2], uv[3]}));
  }
  EXPECT_EQ(W("icon_hero_2_button").GetStateTexture(0), nullptr);
}

TEST_F(GUIEquipmentDialogTest, ThePreviewShowsTheMemberAndTurnsOnlyWhileDraggedWithAnEmptyMouse) {
  EXPECT_EQ(preview->GetSceneType(), 2u);
  // The sword goes into slot 6 before the dialog opens, so the preview must pick it up on opening.
  data->GetAvatar().GetEquipment().SetSlot(6, Equipment(kSetSword));
  manager->ToggleCharacterDialogs();
  ASSERT_TRUE(d->IsVisible());
  EXPECT_EQ(preview->GetContent(), CGUIEntityPreviewWidget::kContentFigure);
  EXPECT_EQ(preview->GetEquipment().count(6), 1u);
  EXPECT_EQ(preview->GetHead(), data->GetAvatar().GetHead());
  // No scene factory in this test: the stand-in scene keeps the turns.
  const auto* scene = dynamic_cast<const CGUIPreviewSceneStandIn*>(preview->GetScene());
  ASSERT_NE(scene, nullptr);
  // A move of 10 to the right with a button held. The expected turn is 20 degrees, that is 2
  // degrees for each unit, kept by the scene in radians.
  const CUIMouseEvent drag(kUIEventMouseMove, {}, {10, 0}, 1, 0, 0);
  d->OnPreviewMouseMove(preview, &drag);
  const float turned = scene->angle;
  EXPECT_NEAR(turned, 20.0f * 3.14159265f / 180.0f, 1e-5f);
  // This puts a ring on the mouse. The same drag must now leave the angle exactly as it was.
  data->SetItem(1, 0, Equipment(kRing));
  d->OnPreviewMouseMove(preview, &drag);
  EXPECT_EQ(scene->angle, turned);
  // A member who is not there shows nobody.
  d->ShowMember(2);
  EXPECT_EQ(preview->GetContent(), CGUIEntityPreviewWidget::kContentNone);
}

TEST_F(GUIEquipmentDialogTest, IlwenWearsNoHeadOrArmourItemsAndAHelmetLightsNothing) {
  data->AddHero(0, gdtest::kUnitHero);
  // Tag and sword are set before the member is selected, since selecting is what fills the slots
  // and the preview.
  data->FindHero(0)->SetNPCTag("HeroIlwen");
  data->FindHero(0)->GetEquipment().SetSlot(6, Equipment(kSetSword));
  d->SelectPartyMember(1);
  // Kinds 1 and 7 are the head and the armour. They get a button although nothing is worn there:
  // it has the blocked texture and no tooltip, yet still takes mouse clicks.
  for (uint16_t kind : {1, 7}) {
    SCOPED_TRACE(kind);
    ASSERT_EQ(d->GetSlotWidgets().count(kind), 1u);
    CUIButton* blank = d->GetSlotWidgets().at(kind).button;
    EXPECT_EQ(blank->GetStateTexture(0)->imageName, CGUIEquipmentDialog::kBlockedTexture);
    EXPECT_TRUE(blank->GetTooltipText().empty());
    EXPECT_TRUE(blank->IsRecordBound(kRecMouseUp));
  }
  EXPECT_EQ(d->GetSlotWidgets().count(6), 1u);
  // An ordinary empty slot has no widget, unlike the blocked ones.
  EXPECT_EQ(d->GetSlotWidgets().count(2), 0u);
  EXPECT_EQ(preview->GetContent(), CGUIEntityPreviewWidget::kContentFigure);
  EXPECT_EQ(preview->GetEquipment().count(6), 1u);
  d->ShowTargetSlotFor(Equipment(kSetHelmet), 0);
  // The helmet's slot is still chosen as the target; only its background stays unlit. The ring
  // afterwards shows that the other slots light up as usual.
  EXPECT_EQ(d->GetHighlightedSlotKind(), 1u);
  EXPECT_EQ(Back("head"), 0x00FFFFFFu);
  d->ShowTargetSlotFor(Equipment(kRing), 0);
  EXPECT_EQ(Back("left_ring"), 0xFFFFFFFFu);
}

TEST_F(GUIEquipmentDialogTest, ARingLightsBothRingsAndTheWheelStepsToTheLeftRingThenTheNextMember) {
  data->AddHero(1, gdtest::kUnitHero);
  d->ShowTargetSlotFor(Equipment(kRing), 0);
  // Kind 4 is the right ring and kind 3 the left. Both backgrounds light up, but the target itself
  // begins with the right one.
  EXPECT_EQ(d->GetHighlightedSlotKind(), 4u);
  EXPECT_EQ(Back("left_ring"), 0xFFFFFFFFu);
  EXPECT_EQ(Back("right_ring"), 0xFFFFFFFFu);
  EXPECT_EQ(Back("head"), 0x00FFFFFFu);
  d->CycleTargetSlotForward(Equipment(kRing));
  EXPECT_EQ(d->GetHighlightedSlotKind(), 3u);
  EXPECT_EQ(d->GetSelectedMember(), 0u);
  // The left ring was the last slot that fits, so this step moves on to the next present member.
  // That is 2, as hero 1 was added and member 1 is absent, and the target starts again at the
  // right ring.
  d->CycleTargetSlotForward(Equipment(kRing));
  EXPECT_EQ(d->GetSelectedMember(), 2u);
  EXPECT_EQ(d->GetHighlightedSlotKind(), 4u);
  // The party icons tell who can use a hovered item.
  d->TintPartyIcons(Equipment(kHighAxe));
  // Red marks a member who can't use the axe.
  EXPECT_EQ(W("icon_avatar_button").GetBackgroundColor(), 0xFFFF0000u);
  EXPECT_EQ(W("icon_hero_1_button").GetBackgroundColor(), 0xFFFFFFFFu);  // absent: able
  d->ResetPartyIconTint();
  EXPECT_EQ(W("icon_avatar_button").GetBackgroundColor(), 0xFFFFFFFFu);
}

TEST_F(GUIEquipmentDialogTest, TheMouseItemGoesOnAMemberByRightClickAndBackOnCloseOrEscape) {
  data->AddHero(0, gdtest::kUnitHero);
  manager->ToggleCharacterDialogs();
  ASSERT_TRUE(d->IsVisible());
  data->SetItem(1, 0, Equipment(kRing));
  ASSERT_NE(d->GetMouseItemLabel(), nullptr);
  const CUIMouseEvent right = Event(kUIEventRightUp);
  d->OnPartyIconClick(&W("icon_hero_1_button"), &right);
  ASSERT_EQ(Sent(4065).size(), 1u);
  EXPECT_EQ(Sent(4065)[0].bytes, Record({{1, 1}, {0xFFFF, 2}, {1, 1}, {0, 2}}));
  // The right click equips the hero behind the icon without selecting that hero.
  EXPECT_EQ(d->GetSelectedMember(), 0u);

  const CUIKeyboardEvent escape(kUIEventKeyUp, 0, 48);
  // With an item on the mouse the first Escape only asks for it to be put back and leaves the
  // dialog open. The second one, with the mouse empty, closes it.
  d->OnKeyUp(&escape);
  EXPECT_TRUE(d->IsVisible());
  ASSERT_EQ(Sent(4031).size(), 1u);
  EXPECT_EQ(Sent(4031)[0].bytes, Record({}));
  // Sending the request is not enough: the game has to run some frames before the item leaves the
  // mouse.
  Frames(9);  // the item goes back
  EXPECT_EQ(d->GetMouseItemLabel(), nullptr);
  d->OnKeyUp(&escape);
  EXPECT_FALSE(d->IsVisible());

  manager->ToggleCharacterDialogs();
  data->SetItem(1, 0, Equipment(kRing));
  // The first Escape already sent one such command, so closing with an item on the mouse is
  // measured as one more than before.
  const size_t before = Sent(4031).size();
  manager->ToggleCharacterDialogs();
  EXPECT_EQ(Sent(4031).size(), before + 1);
}

TEST_F(GUIEquipmentDialogTest, TheCombatModeButtonFollowsTheWeaponsAndSwitchesTheMeleeDefence) {
  manager->ToggleCharacterDialogs();
  CUIWidget& button = W("primaryranged_btn");
  struct SCase {
    const char* what;
    uint16_t slot;
    CResItemSlot item;
    bool enabled;
    std::u16string tooltip;
  };
  // Slot 0 stands for no weapon at all. The sword has to stay last, because the click after the
  // loop relies on it still being worn.
  const SCase cases[] = {
      {"a bow in the left hand", 5, Equipment(kBow), false, GetLocalizedText("EqmtTTRangedDefensive")},
      {"no weapon", 0, {}, false, u""},
      {"a sword", 6, Equipment(kSetSword), true, GetLocalizedText("EqmtTTMeleeOffensive")},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Both hands are emptied first, or the weapon of the case before would still decide the
    // button's state.
    data->GetAvatar().GetEquipment().SetSlot(5, {});
    data->GetAvatar().GetEquipment().SetSlot(6, {});
    if (c.slot) data->GetAvatar().GetEquipment().SetSlot(c.slot, c.item);
    d->UpdateCombatModeButton();
    EXPECT_EQ(button.IsEnabled(), c.enabled);
    // An empty tooltip is expected as plain empty text, not as colour markup around nothing.
    EXPECT_EQ(WideToUtf8(button.GetTooltipText()),
              c.tooltip.empty() ? "" : WideToUtf8(GetColoredTooltipText(c.tooltip, 0xFFFFFFFF)));
    if (!c.enabled && c.slot == 0) {
      EXPECT_EQ(button.GetStateTexture(1)->imageName, "base/gfx/ui/equipment/equi_button_range_disabled.tga");
      // Calls the handler directly, past the disabled button, to show that it sends nothing by
      // itself when no weapon is worn.
      d->OnCombatModeClick(&button, nullptr);
      EXPECT_TRUE(Sent(4060).empty());
    }
  }
  // With the sword from the last case worn, the same call sends exactly one command.
  d->OnCombatModeClick(&button, nullptr);
  ASSERT_EQ(Sent(4060).size(), 1u);
  EXPECT_EQ(Sent(4060)[0].bytes, Record({{0, 1}, {2, 1}, {1, 4}}));
}

TEST_F(GUIEquipmentDialogTest, DamageShowsOneValueOrAPairAndNoRangedAttackZeroAndTheTitleNamesTheMember) {
  manager->ToggleCharacterDialogs();
  // The figure's damage adds the weapon's fire: the sword 12-12 and 3-3, 15
  // in all; the bow 10-14 and 2-5, 12 to 19.
  struct SCase {
    const char* what;
    uint16_t slot;
    uint32_t item;
    const char* label;
    const char* text;
  };
  // When both ends of the damage are equal, as with the sword's 15 and 15, a single number is
  // shown. A missing ranged attack gives "0" and not an empty label.
  const SCase cases[] = {
      {"a sword: one value", 6, kSetSword, "melee_damage_value_label", "15"},
      {"a sword: no ranged attack", 6, kSetSword, "range_damage_value_label", "0"},
      {"a sword: no range", 6, kSetSword, "range_range_value_label", "0"},
      {"a bow: a pair", 5, kBow, "range_damage_value_label", "12-19"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    data->GetAvatar().GetEquipment().SetSlot(5, {});
    data->GetAvatar().GetEquipment().SetSlot(6, {});
    data->GetAvatar().GetEquipment().SetSlot(c.slot, Equipment(c.item));
    // The figure takes over changed equipment while the game runs, so some frames must pass before
    // the statistics are read from it.
    Frames(6);
    d->UpdateStats();
    EXPECT_EQ(Text(c.label), c.text);
  }
  d->UpdateTitle();
  EXPECT_EQ(Text("avatar_hero_title_label"),
            WideToUtf8(data->GetAvatar().GetName()) + " (" + std::to_string(data->GetAvatar().GetLevel()) + ")");
}

}  // namespace

// An item that comes onto the mouse ends the build tool; with it there
// Escape opens no in-game menu, with the mouse empty again it does.
TEST_F(GUIEquipmentDialogTest, AnItemOnTheMouseEndsTheBuildToolAndKeepsEscapesMenuShut) {
  // The build tool must be active first, so that its end can be put down to the item.
  controls->ToggleBuildHouseTool(gdtest::kModelledHouse);
  ASSERT_TRUE(controls->IsBuildHouseToolActive());
  data->SetItem(1, 0, Equipment(kRing));
  ASSERT_NE(d->GetMouseItemLabel(), nullptr);
  EXPECT_EQ(controls->GetCurrentMouseTool(), &controls->GetSelectionTool());
  // The key goes through the desktop and not straight to the dialog, which was not opened here.
  // The request count of 0 shows that the item on the mouse held the menu back.
  ui.Key(SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(controls->GetMenuRequests(), 0u);
  // Empties the mouse directly in the data, so that the next Escape finds no item and its single
  // menu request can be counted.
  data->RemoveItems(1, 0, 1);
  ASSERT_EQ(d->GetMouseItemLabel(), nullptr);
  ui.Key(SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(controls->GetMenuRequests(), 1u);
}
