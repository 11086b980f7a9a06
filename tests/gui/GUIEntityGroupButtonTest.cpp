// The HUD's portrait button (its layout, which picture a list shows, its
// health and mana bars) and the skill-tree dialog's icon button (its looks
// under the mouse, when disabled and when unavailable).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/GdSimHarness.h"
#include "content/GdTestGameData.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/aspect/GdAspectMana.h"
#include "gd/entity/GdFigure.h"
#include "gui/GUIEntityGroupButton.h"
#include "gui/GUISkillTreeDialog.h"
#include "gui/GUIEntityPreviewWidget.h"
#include "gui/GUIFactory.h"
#include "gui/GUISkillTreeButton.h"
#include "res/ResMain.h"
#include "res/ResUnitAvatar.h"
#include "res/ResUnitHero.h"
#include "res/ResUnitNPC.h"
#include "res/ResUnitRTS.h"
#include "support/UiDialogKit.h"
#include "support/UiTestDesktop.h"
#include "ui/UIDesktop.h"
#include "ui/UIEvent.h"
#include "ui/UILabel.h"
#include "ui/UIProgressBar.h"
#include "ui/UIScreenLayer.h"

namespace {

// Records which portraits a button asks for; it has no pictures to give.
class CRecordingPortraits final : public IGUIPortraitManager {
 public:
  // Slot 0 gives 1, so the result is nonzero for the first slot too. Calls to this overload are
  // not recorded; only the two that fill in a texture are.
  uint32_t GetPartyPortrait(uint32_t slot) override { return slot + 1; }
  // Logs the slot, then reports success with a null texture and zeroed coordinates, so a button
  // under test takes its "picture found" path while the log shows what it asked for.
  bool GetPartyPortrait(uint32_t slot, CDspTexture*& texture, float uv[4]) override {
    asked.push_back("party " + std::to_string(slot));
    texture = nullptr;
    std::fill(uv, uv + 4, 0.0f);
    return true;
  }
  bool GetEntityPortrait(const SGdEntityRef& entity, CDspTexture*& texture, float uv[4]) override {
    asked.push_back("entity " + std::to_string(entity.id));
    texture = nullptr;
    std::fill(uv, uv + 4, 0.0f);
    return true;
  }
  // Requests in call order, as "party <slot>" or "entity <id>"; tests compare the whole list, so
  // an extra or repeated request fails them as well.
  std::vector<std::string> asked;
};

class GUIEntityGroupButtonTest : public ::testing::Test {
 protected:
  // Creates a figure at x = z = 10 for the given task and unit. The result can be null, which is
  // why tests assert on it before use. heroPosition matters only to Hero(); the other helpers
  // leave it at 0.
  CGdFigure* Figure(uint32_t task, const CResUnitBase& unit, uint16_t heroPosition = 0) {
    SGdFigureCreateInfo info;
    info.x = info.z = 10;
    info.task = task;
    info.unit = &unit;
    info.heroPosition = heroPosition;
    return CreateGdFigure(info);
  }
  CGdFigure* Avatar() { return Figure(CGdFigure::kTaskAvatar, Res().UnitGetAvatar(gdtest::kUnitAvatar)); }
  CGdFigure* Hero(uint16_t position) {
    return Figure(CGdFigure::kTaskHero, Res().UnitGetHero(gdtest::kUnitHero), position);
  }
  CGdFigure* Npc() { return Figure(CGdFigure::kTaskUnit, Res().UnitGetNPC(gdtest::kUnitBeast)); }
  CGdFigure* Rts() { return Figure(CGdFigure::kTaskUnit, Res().UnitGetRTS(gdtest::kUnitWarrior)); }
  // Dereferences the instance without a check, so it must exist before any of the figure helpers
  // run.
  static const CResMain& Res() { return *CResMain::Instance(); }

  // Members are built in this order and destroyed in reverse, so the data outlives the simulation
  // and both outlive the desktop.
  CTestGameData data;
  CGdSimHarness sim;
  CUiTestDesktop ui;
};

// Keeps the order of the figures, which the picture test relies on. Null pointers are not handled,
// so assert on the figures first.
std::vector<SGdEntityRef> Refs(std::initializer_list<CGdFigure*> figures) {
  std::vector<SGdEntityRef> out;
  for (CGdFigure* f : figures) out.push_back(f->GetRef());
  return out;
}

}  // namespace

TEST(GUIEntityGroupButton, ChildrenFillTheButtonAndTheFactoryMakesAllThreeWidgets) {
  CUiTestDesktop ui;
  CGUIEntityGroupButton button("b", u"", {0, 0, 50, 70}, nullptr);
  // The top 20 units of the button are kept for the bars and the icon gets the rest: 70 high
  // leaves 20 to 70.
  EXPECT_EQ(button.GetIconLabel()->GetRect(), (SUIRect{0, 20, 50, 70}));
  EXPECT_EQ(button.GetBarsBack()->GetRect(), (SUIRect{0, 0, 50, 20}));
  // Each bar is 2 units high, with mana directly below health at the top of the 20-unit strip.
  EXPECT_EQ(button.GetHealthBar()->GetRect(), (SUIRect{0, 0, 50, 2}));
  EXPECT_EQ(button.GetManaBar()->GetRect(), (SUIRect{0, 2, 50, 4}));
  EXPECT_FALSE(button.GetHealthBar()->IsVisible());
  EXPECT_FALSE(button.GetManaBar()->IsVisible());
  // The picture, the text and the effects are the icon label's; the mouse
  // meets the button wherever it is.
  button.SetText(u"7");
  EXPECT_EQ(button.GetIconLabel()->GetText(), u"7");
  EXPECT_EQ(button.GetEffectOwner(), button.GetIconLabel());
  button.UpdateAbsoluteRect();
  // The point (25, 1) lies inside the health bar's rectangle, yet the button itself is returned.
  // The next point, at y = 71, is just past the bottom edge at 70.
  EXPECT_EQ(button.GetWidgetAtPoint({25, 1}), &button);
  EXPECT_EQ(button.GetWidgetAtPoint({25, 71}), nullptr);

  // Done before the load so that the desktop's factory knows the GUI element names used in the
  // document.
  ui.Desktop().GetFactory().CopyClasses(CGUIFactory());
  const std::unique_ptr<CUIScreenLayer> layout = UiLoadDialog(UiDialogDocument(
      CUiDialogElement("UIScreenLayer")
          .Attr("name", "l")
          .Child(CUiDialogElement("Children")
                     .Child(CUiDialogElement("GUIEntityGroupButton")
                                .Attr("name", "g")
                                .Attr("width", 40.0)
                                .Attr("height", 60.0))
                     .Child(CUiDialogElement("GUISkillTreeButton").Attr("name", "s"))
                     .Child(CUiDialogElement("GUIEntityPreviewWidget").Attr("name", "p")))));
  auto* group = dynamic_cast<CGUIEntityGroupButton*>(layout->FindChild("g"));
  ASSERT_NE(group, nullptr);
  // The size now comes from the layout attributes, and the children still follow it: 40 x 60
  // leaves the icon 20 to 60.
  EXPECT_EQ(group->GetIconLabel()->GetRect(), (SUIRect{0, 20, 40, 60}));
  // The casts prove the concrete class, not merely that some widget with that name was made.
  EXPECT_NE(dynamic_cast<CGUISkillTreeButton*>(layout->FindChild("s")), nullptr);
  EXPECT_NE(dynamic_cast<CGUIEntityPreviewWidget*>(layout->FindChild("p")), nullptr);
}

TEST_F(GUIEntityGroupButtonTest, ThePictureGoesToTheAvatarThenHeroesThenNPCsThenRTSUnits) {
  CGdFigure* avatar = Avatar();
  CGdFigure* hero = Hero(2);
  CGdFigure* otherHero = Hero(7);
  CGdFigure* npc = Npc();
  CGdFigure* rts = Rts();
  ASSERT_TRUE(avatar && hero && otherHero && npc && rts);
  // A hero at position 2 is asked for as party slot 3, since slot 0 belongs to the avatar.
  // Position 7 leads to no request at all. The text is the number of entities, left empty for a
  // single one.
  const struct {
    const char* name;
    std::vector<SGdEntityRef> list;
    std::vector<std::string> asked;
    std::u16string text;
  } cases[] = {
      {"npc, hero", Refs({npc, hero}), {"party 3"}, u"2"},
      {"hero, npc", Refs({hero, npc}), {"party 3"}, u"2"},
      {"rts, npc", Refs({rts, npc}), {"entity " + std::to_string(npc->GetRef().id)}, u"2"},
      {"rts, avatar, hero", Refs({rts, avatar, hero}), {"party 0"}, u"3"},
      {"hero 7", Refs({otherHero}), {}, u""},
      {"avatar", Refs({avatar}), {"party 0"}, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new recorder and button for each case, so neither the log nor the text carries over. The
    // recorder is declared first and so outlives the button that was handed its address.
    CRecordingPortraits portraits;
    CGUIEntityGroupButton button("b", u"", {0, 0, 50, 70}, nullptr);
    button.SetEntities(c.list, &portraits);
    EXPECT_EQ(portraits.asked, c.asked);
    EXPECT_EQ(button.GetText(), c.text);
    // The list is kept in the order given, even when the picture comes from a later entry.
    EXPECT_EQ(button.GetEntities(), c.list);
    EXPECT_TRUE(button.ContainsEntity(c.list.front()));
  }
}

TEST_F(GUIEntityGroupButtonTest, BarsShowTheGroupsMeansAndOnlyAManaUserShowsMana) {
  CGdFigure* a = Rts();
  CGdFigure* b = Rts();
  ASSERT_TRUE(a && b);
  // The two figures differ in both values, so a mean can be told from either one alone: (200 +
  // 100) / 2 = 150 for the range and (100 + 50) / 2 = 75 for the position.
  a->GetAspectHealth()->SetBase(200.0f);
  a->GetAspectHealth()->SetCurrent(100.0f);
  b->GetAspectHealth()->SetBase(100.0f);
  b->GetAspectHealth()->SetCurrent(50.0f);
  CGUIEntityGroupButton button("b", u"", {0, 0, 50, 70}, nullptr);
  button.SetEntities(Refs({a, b}), nullptr);
  // Starting from -1 shows that GetRange really writes both values, as the expected low end is 0.
  float low = -1, high = -1;
  button.GetHealthBar()->GetRange(low, high);
  EXPECT_EQ(low, 0.0f);
  EXPECT_EQ(high, 150.0f);
  EXPECT_EQ(button.GetHealthBar()->GetPos(0), 75.0f);
  EXPECT_TRUE(button.GetHealthBar()->IsVisible());
  EXPECT_TRUE(button.GetManaBar()->IsVisible()) << "warriors cast";

  // One of two not found: the other's values halved.
  button.SetEntities({a->GetRef(), SGdEntityRef{1, 0, 99999}}, nullptr);
  button.GetHealthBar()->GetRange(low, high);
  // The divisor is the length of the list, not the number of figures found: 200 / 2 = 100 here and
  // 100 / 2 = 50 for the position.
  EXPECT_EQ(high, 100.0f);
  EXPECT_EQ(button.GetHealthBar()->GetPos(0), 50.0f);

  // A beast casts nothing: no mana bar, whatever its mana.
  CGdFigure* beast = Npc();
  ASSERT_NE(beast, nullptr);
  // Mana is set above zero so that an empty pool can't be the reason the bar stays hidden.
  beast->GetAspectMana()->SetBase(30.0f);
  beast->GetAspectMana()->SetCurrent(30.0f);
  button.SetEntity(beast->GetRef(), nullptr);
  EXPECT_TRUE(button.GetHealthBar()->IsVisible());
  EXPECT_FALSE(button.GetManaBar()->IsVisible());

  // A party member off the map: no bars, the text kept.
  button.SetEntities(Refs({a, b}), nullptr);
  CRecordingPortraits portraits;
  // The call drops the entity list but leaves the "2" that the preceding SetEntities wrote.
  button.ShowPartyMember(4, &portraits);
  EXPECT_EQ(portraits.asked, (std::vector<std::string>{"party 4"}));
  EXPECT_TRUE(button.GetEntities().empty());
  EXPECT_FALSE(button.GetHealthBar()->IsVisible());
  EXPECT_FALSE(button.GetManaBar()->IsVisible());
  EXPECT_EQ(button.GetText(), u"2");

  // Hidden bars keep their values until shown.
  button.SetVisible(0);
  button.SetEntities(Refs({a}), nullptr);
  // The bars were already hidden by ShowPartyMember, and new entities don't bring them back while
  // the button is invisible.
  EXPECT_FALSE(button.GetHealthBar()->IsVisible());
  button.SetVisible(1);
  // The bar is checked after both the button's return to view and a broadcast; a null argument is
  // enough for this.
  button.OnBroadcast(nullptr);
  EXPECT_TRUE(button.GetHealthBar()->IsVisible());
}

TEST(GUISkillTreeButton, LooksUnderTheMouseWhenDisabledAndWhenUnavailable) {
  CUiTestDesktop ui;
  CGUISkillTreeButton button("s", u"", {0, 0, 32, 32}, nullptr);
  // One event serves for both entering and leaving; its point (5, 5) lies inside the 32 x 32
  // button.
  const CUIMouseEvent move(kUIEventMouseMove, {5, 5}, {0, 0}, 0, 0, 0);
  button.SetStateTransform(SGUISkillLineLook::Green());
  button.Update();
  // White goes in, so the output shows the state's own factors: only green passes.
  EXPECT_EQ(button.GetFirstTransform().Apply({1, 1, 1}), (std::array<float, 3>{0, 1, 0}));
  button.OnMouseEnter(&move);
  button.Update();
  // The hover multiplies by 1.5 on top of the state colour, and the result is not clamped to 1.
  EXPECT_EQ(button.GetFirstTransform().Apply({1, 1, 1}), (std::array<float, 3>{0, 1.5f, 0}));
  // Disabled: 0.5 x grey whatever the state and the mouse.
  button.SetEnabled(0);
  button.Update();
  // Pure red exposes the grey weighting: red counts for 0.3, halved to 0.15 in all three channels.
  // The green state and the hover are still set here, and neither shows.
  const std::array<float, 3> red = button.GetFirstTransform().Apply({1, 0, 0});
  for (float v : red) EXPECT_NEAR(v, 0.15f, 1e-6f);
  button.SetEnabled(1);
  // Ends the hover begun above, so the OnMouseEnter below is a fresh entry.
  button.OnMouseLeave(&move);

  // Unavailable: no brightening and no inset while pressed.
  button.ResetColorTransforms();
  button.SetHoverEffect(0);
  button.OnMouseEnter(&move);
  button.Update();
  // With the state transforms reset and the hover effect off, entering leaves the transform equal
  // to a default-constructed one.
  EXPECT_EQ(button.GetFirstTransform(), SGUIColorTransform());
  // Filled with -1 so that the zeros expected below must have been written by GetDrawOffsets.
  SUIPoint topLeft{-1, -1}, bottomRight{-1, -1};
  button.GetDrawOffsets(topLeft, bottomRight);
  EXPECT_EQ(topLeft.x, 0.0f);
  EXPECT_EQ(bottomRight.y, 0.0f);

  // An empty name keeps the icon.
  button.SetTexture("icon.tga", 0);
  button.SetTexture("", 0);
  // Asserted first because the next line dereferences the texture.
  ASSERT_NE(button.GetStateTexture(0), nullptr);
  EXPECT_EQ(button.GetStateTexture(0)->imageName, "icon.tga");
}
