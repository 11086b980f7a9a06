// The skill tree over a running game: what each line shows for the skills
// and points of the selected member, the learn command a click sends, the
// spent points and the automatic-skill button.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GUIRunningGameTest.h"
#include "content/GdTestGameData.h"
#include "gui/GUIIngameDialogManager.h"
#include "gui/GUISkillTreeButton.h"
#include "gui/GUISkillTreeDialog.h"
#include "rpg/RPGData.h"
#include "ui/UIButton.h"
#include "ui/UIEvent.h"

namespace {

// The skill tree's widgets, a line button for the first lines of each tab.
std::string SkillTreeTestLayout() {
  // The root Children element stays open until the return closes it, so the panels added below
  // become children of the screen. The names must match what the dialog and the tests look up.
  std::string s =
      "<Screen name=\"gui_skill_tree_dialog\" pos_x=\"200\" pos_y=\"100\" width=\"600\" height=\"500\"><Children>"
      "<UIButton name=\"gui_skill_tree_dialog_autoskill_button\" pos_x=\"10\" pos_y=\"10\" width=\"40\" height=\"20\"/>"
      "<UILabel name=\"gui_skill_tree_autoskilling_label\" pos_x=\"60\" pos_y=\"10\" width=\"80\" height=\"20\"/>"
      "<UIButton name=\"gui_skill_tree_dialog_close_button\" pos_x=\"560\" pos_y=\"10\" width=\"30\" height=\"20\"/>"
      "<UILabel name=\"gui_skill_tree_distributed_skill_points_display_label\" pos_x=\"150\" pos_y=\"10\" "
      "width=\"40\" height=\"20\"/>"
      "<UILabel name=\"gui_skill_tree_skill_points_label\" pos_x=\"200\" pos_y=\"10\" width=\"40\" height=\"20\"/>"
      "<UIPushButton name=\"gui_skill_tree_dialog_Fight_button\" pos_x=\"10\" pos_y=\"40\" width=\"60\" height=\"20\"/>"
      "<UIPushButton name=\"gui_skill_tree_dialog_Magic_button\" pos_x=\"80\" pos_y=\"40\" width=\"60\" height=\"20\"/>"
      "<UIPushButton name=\"gui_skill_tree_dialog_Draveth_button\" pos_x=\"150\" pos_y=\"40\" width=\"60\" "
      "height=\"20\"/>"
      "<UIWidget name=\"gui_skill_tree_draveth_back_wgt\" pos_x=\"0\" pos_y=\"0\" width=\"10\" height=\"10\"/>";
  // Appends one tab's widget to the captured string. Buttons are 50 wide at steps of 60, so Fight
  // spans 0 to 50 and HeavyWarfare 60 to 110, and a click at a button's centre meets one line.
  const auto panel = [&s](const std::string& tab, const std::vector<std::string>& lines) {
    s += "<UIWidget name=\"gui_skill_tree_dialog_" + tab +
         "_widget\" pos_x=\"10\" pos_y=\"80\" width=\"580\" height=\"400\"><Children>";
    int x = 0;
    for (const std::string& line : lines) {
      s += "<GUISkillTreeButton name=\"gui_skill_tree_dialog_" + line + "_skill_button\" pos_x=\"" +
           std::to_string(x) + "\" pos_y=\"0\" width=\"50\" height=\"50\"/>";
      x += 60;
    }
    s += "</Children></UIWidget>";
  };
  panel("Fight", {"Fight", "HeavyWarfare"});
  panel("Magic", {"Magic"});
  panel("Draveth", {"Draveth"});
  return s + "</Children></Screen>";
}

class GUISkillTreeDialogTest : public CGUIRunningGameTest {
 protected:
  void SetUp() override {
    CGUIRunningGameTest::SetUp();
    // The layout has to be in the folder before StartGame, since the dialog is looked up in the
    // running game right afterwards.
    folder.WriteFile("base/ui/dialogs/gui_skill_tree_dialog.xml", SkillTreeTestLayout());
    StartGame();
    data = widget->GetLocalRPGData();
    ASSERT_NE(data, nullptr);
    dialogs = widget->GetIngameDialogManager();
    dialog = dynamic_cast<CGUISkillTreeDialog*>(widget->FindChild("gui_skill_tree_dialog"));
    ASSERT_NE(dialog, nullptr);
  }
  // The avatar with exactly these skills and points.
  void SetAvatar(const std::vector<uint32_t>& skills, uint16_t points) { SetFigure(data->GetAvatar(), skills, points); }
  // Replacing the skill manager drops the skills of an earlier case. Points come last: the
  // remainder is spent down to 0 and the wanted number added, so a figure with 3 left and points =
  // 1 ends at 1, not 4.
  static void SetFigure(CRPGFigureBase& figure, const std::vector<uint32_t>& skills, uint16_t points) {
    figure.GetSkills() = CRPGSkillManager();
    for (uint32_t id : skills) figure.GetSkills().AddSkill(id);
    figure.SpendSkillPoints(figure.GetSkillPointsLeft());
    figure.AddSkillPoints(points);
  }
  CGUISkillTreeButton& Line(const std::string& line) {
    auto* b = dynamic_cast<CGUISkillTreeButton*>(widget->FindChild("gui_skill_tree_dialog_" + line + "_skill_button"));
    EXPECT_NE(b, nullptr) << line;
    return *b;
  }
  std::u16string Text(const std::string& name) { return widget->FindChild(name)->GetText(); }
  // Member 0 is the avatar and member n the hero at index n - 1. Hiding first makes the show a
  // real change to visible, which refills the lines after a test has altered skills or points
  // directly.
  void Show(uint32_t member) {
    dialogs->SelectPartyMember(member);
    dialogs->ShowSkillTree(false);
    dialogs->ShowSkillTree(true);
  }

  CRPGData* data = nullptr;
  CGUIIngameDialogManager* dialogs = nullptr;
  CGUISkillTreeDialog* dialog = nullptr;
};

std::string Icon(uint32_t skill) { return "base/gfx/ui/skilltree/skill_" + std::to_string(skill) + ".tga"; }

TEST_F(GUISkillTreeDialogTest, EachLineShowsTheLevelsKnownAndWhetherTheNextCanBeLearned) {
  using M = SGUISkillLineLook;
  struct SCase {
    const char* what;
    std::vector<uint32_t> skills;
    uint16_t points;
    const char* line;
    std::u16string text;
    bool enabled;
    SGUIColorTransform look;
    // Expected GetAvailable, which is not the same as enabled: a line with no level known and none
    // learnable has 1 here but is disabled, and one at level 1 whose next level is out of reach
    // has 0 but is enabled.
    uint32_t hover;
    uint32_t icon;
  };
  using namespace gdtest;
  // The text is empty for a disabled line, 0 once level 1 can be learned, then the number of
  // levels known. Green goes with a learnable next level, so the full line stays plain although a
  // point is left. The icon is that of the highest known level, or of level 1 while none is known.
  const SCase cases[] = {
      {"all three levels known", {kSkillStarting, kSkillFight1, kSkillFight2, kSkillFight3}, 1, "Fight", u"3", true,
       M::Identity(), 0, kSkillFight3},
      {"level 1 not learnable without a point", {kSkillStarting}, 0, "Fight", u"", false, M::Identity(), 1,
       kSkillFight1},
      {"level 1 not learnable without its prerequisite", {kSkillStarting}, 1, "HeavyWarfare", u"", false,
       M::Identity(), 1, kSkillHeavyWarfare1},
      {"a learnable level 1 in green", {kSkillStarting}, 1, "Fight", u"0", true, M::Green(), 1, kSkillFight1},
      {"level 1 known, level 2 learnable", {kSkillStarting, kSkillFight1}, 1, "Fight", u"1", true, M::Green(), 1,
       kSkillFight1},
      {"level 1 known, level 2 out of reach", {kSkillStarting, kSkillFight1}, 0, "Fight", u"1", true, M::Identity(),
       0, kSkillFight1},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case follows the last on the same buttons: a full line before
    // must not leave its hover effect off for the next figure shown.
    dialogs->ShowSkillTree(false);
    CGUISkillTreeButton& line = Line(c.line);
    SetAvatar(c.skills, c.points);
    Show(0);
    EXPECT_EQ(line.GetText(), c.text);
    EXPECT_EQ(line.IsEnabled(), c.enabled);
    EXPECT_EQ(line.GetStateTransform(), c.look);
    EXPECT_EQ(line.GetAvailable(), c.hover);
    const SUIStateTexture* texture = line.GetStateTexture(0);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->imageName, Icon(c.icon));
  }
}

TEST_F(GUISkillTreeDialogTest, AClickLearnsTheNextLevelOnceAndTheSpentPointsNeverWrap) {
  SetAvatar({gdtest::kSkillStarting, gdtest::kSkillFight1}, 2);
  Show(0);
  EXPECT_EQ(Text("gui_skill_tree_skill_points_label"), u"2");
  // The starting skill does not count as spent: two known skills less one give 1.
  EXPECT_EQ(Text("gui_skill_tree_distributed_skill_points_display_label"), u"1");
  sent.clear();
  const CUIMouseEvent leftUp(kUIEventLeftUp, {}, {}, 0, 0, 0);
  const CUIMouseEvent rightUp(kUIEventRightUp, {}, {}, 0, 0, 0);
  // Only the first of these three calls may send; the other two carry the right button.
  dialog->OnSkillLineClick(&Line("Fight"), &leftUp);
  dialog->OnSkillLineClick(&Line("Fight"), &rightUp);
  dialog->OnSkillLineClick(&Line("Magic"), &rightUp);
  // Player id, figure 0, skill 7.
  const uint32_t player = human->GetId();
  std::string bytes(reinterpret_cast<const char*>(&player), 4);
  // The length is given because the text holds zero bytes and would otherwise end before the first
  // one. One byte names the figure and four the skill, low byte first; with level 1 known, that
  // skill is the line's next level.
  bytes += std::string("\0\x07\0\0\0", 5);
  EXPECT_EQ(sent, (std::vector<SSent>{{4027, bytes}}));

  // Nothing learnable on the line: nothing sent.
  SetAvatar({gdtest::kSkillStarting, gdtest::kSkillFight1, gdtest::kSkillFight2, gdtest::kSkillFight3}, 1);
  Show(0);
  sent.clear();
  // The line is enabled and a point is left, but with level 3 known there is no next level to ask
  // for.
  dialog->OnSkillLineClick(&Line("Fight"), &leftUp);
  EXPECT_TRUE(sent.empty());

  // Spent points are the known skills less one, held at 0 for an empty list: one skill gives 0,
  // none gives 0 instead of a wrapped 0 - 1, and three give 2.
  for (const auto& [skills, spent] : std::vector<std::pair<std::vector<uint32_t>, std::u16string>>{
           {{gdtest::kSkillStarting}, u"0"}, {{}, u"0"}, {{gdtest::kSkillStarting, 6, 7}, u"2"}}) {
    SetAvatar(skills, 0);
    Show(0);
    EXPECT_EQ(Text("gui_skill_tree_distributed_skill_points_display_label"), spent);
  }
}

TEST_F(GUISkillTreeDialogTest, OnlyAHeroWithMoreThanTheStartingSkillMayDistributeItsPoints) {
  data->AddHero(0, gdtest::kUnitHero);
  data->AddHero(1, gdtest::kUnitHero);
  SetFigure(*data->FindHero(0), {gdtest::kSkillStarting}, 1);
  SetFigure(*data->FindHero(1), {gdtest::kSkillStarting, gdtest::kSkillFight1}, 1);
  // The setter takes the party position, 1 for the hero at index 0. Both flags start at 0, so the
  // cases below expect the same picture and differ in whether the button is enabled.
  data->SetHeroAutoSkill(1, 0);
  data->SetHeroAutoSkill(2, 0);
  SetAvatar({gdtest::kSkillStarting, gdtest::kSkillFight1, gdtest::kSkillFight2}, 1);
  auto* button = dynamic_cast<CUIButton*>(widget->FindChild("gui_skill_tree_dialog_autoskill_button"));
  ASSERT_NE(button, nullptr);
  const std::string no = "base/gfx/ui/skilltree/skill_button_no_autoskill_up.tga";
  struct SCase {
    uint32_t member;
    bool enabled;
    std::string texture;
  };
  // The avatar is refused although it has skills beyond the first, the hero at 1 knows just the
  // starting skill, the hero at 2 knows one more, and no hero was added for 4.
  for (const SCase& c : {SCase{0, false, no}, SCase{1, false, no}, SCase{2, true, no}, SCase{4, false, no}}) {
    SCOPED_TRACE(c.member);
    Show(c.member);
    EXPECT_EQ(button->IsEnabled(), c.enabled);
    EXPECT_EQ(button->GetStateTexture(0)->imageName, c.texture);
  }
  // The hero's own flag flips through 4040; with it set the button says so.
  const CUIMouseEvent leftUp(kUIEventLeftUp, {}, {}, 0, 0, 0);
  Show(2);  // hiding the character dialogs on the way returns the mouse's item (4031)
  sent.clear();
  dialog->OnAutoSkillClick(button, &leftUp);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, 4040u);
  // Past the player id come the position 2 and, in four bytes, the new flag 1, the opposite of the
  // 0 set above.
  EXPECT_EQ(sent[0].bytes.substr(4), std::string("\x02\x01\0\0\0", 5));
  // The flag is set directly, so the picture can be checked without running the sent command.
  data->SetHeroAutoSkill(2, 1);
  Show(2);
  EXPECT_EQ(button->GetStateTexture(0)->imageName, "base/gfx/ui/skilltree/skill_button_autoskill_up.tga");
  EXPECT_EQ(button->GetStateTexture(2)->imageName, "base/gfx/ui/skilltree/skill_button_autoskill_over.tga");
  Show(0);
  sent.clear();
  dialog->OnAutoSkillClick(button, &leftUp);
  EXPECT_TRUE(sent.empty());
}

TEST_F(GUISkillTreeDialogTest, TabsShowTheirPanelAndAHiddenDialogIsNotRefreshed) {
  SetAvatar({gdtest::kSkillStarting}, 1);
  Show(0);
  const CUIMouseEvent leftUp(kUIEventLeftUp, {}, {}, 0, 0, 0);
  dialog->OnMagicTabClick(nullptr, &leftUp);
  EXPECT_EQ(dialog->GetTab(), 1u);
  EXPECT_FALSE(widget->FindChild("gui_skill_tree_dialog_Fight_widget")->IsVisible());
  EXPECT_TRUE(widget->FindChild("gui_skill_tree_dialog_Magic_widget")->IsVisible());
  // State 0 marks the tab in use and 1 the one that was left.
  EXPECT_EQ(dynamic_cast<CUIPushButton*>(widget->FindChild("gui_skill_tree_dialog_Magic_button"))->GetState(), 0);
  EXPECT_EQ(dynamic_cast<CUIPushButton*>(widget->FindChild("gui_skill_tree_dialog_Fight_button"))->GetState(), 1);
  // The local player's Draveth lines are there; the tab is kept while hidden.
  EXPECT_TRUE(widget->FindChild("gui_skill_tree_draveth_back_wgt")->IsVisible());
  dialogs->ShowSkillTree(false);
  SetAvatar({gdtest::kSkillStarting, gdtest::kSkillFight1}, 0);
  // The avatar now knows level 1, but the hidden line keeps the 0 it got when that level was
  // merely learnable; the next show brings it up to date.
  dialogs->SelectPartyMember(0);
  EXPECT_EQ(Line("Fight").GetText(), u"0");
  dialogs->ShowSkillTree(true);
  EXPECT_EQ(dialog->GetTab(), 1u);
  EXPECT_TRUE(widget->FindChild("gui_skill_tree_dialog_Magic_widget")->IsVisible());
  EXPECT_EQ(Line("Fight").GetText(), u"1");
}

}  // namespace

namespace {

// The player's own clicks through the input devices: a click on a line
// learns its next level in a later step, and the dialog then shows it.
TEST_F(GUISkillTreeDialogTest, AClickWithTheMouseLearnsTheSkillWithinAFewSteps) {
  SetAvatar({gdtest::kSkillStarting}, 1);
  Show(0);
  Frames(2);
  // Going by the layout, the button starts at 200 + 10 across and 100 + 80 down and is 50 wide and
  // high, so the click lands at about (235, 205).
  const SUIRect r = Line("Fight").GetAbsoluteRect();
  sent.clear();
  Click(1, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  // The command leaves with the click, but the skill is checked only after 30 frames, which give a
  // step time to carry it out.
  ASSERT_EQ(Count(4027), 1u);
  Frames(30);
  EXPECT_TRUE(data->GetAvatar().GetSkills().HasSkill(gdtest::kSkillFight1));
  EXPECT_EQ(data->GetAvatar().GetSkillPointsLeft(), 0u);
  dialogs->RefreshSkillTree();
  EXPECT_EQ(Line("Fight").GetText(), u"1");
  EXPECT_EQ(Count(4027), 1u);
}

}  // namespace
