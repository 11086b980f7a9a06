/*
 * Shows which skills a party member has and can learn, and turns clicks into commands. The
 * constructor finds the controls by name and registers the skill buttons in m_lines, which the
 * refresh, the tooltips and the click handler share. A refresh clears the lines, fills them from
 * the selected figure and then sets the automatic-skill button. Figures are only read here:
 * learning and the automatic flag go out through the command sender, so a click by itself leaves
 * the display as it is until the next refresh. Refreshing does nothing while the dialog is hidden,
 * so becoming visible triggers one.
 */
#include "gui/GUISkillTreeDialog.h"

#include <iterator>
#include <set>

#include <boost/format.hpp>

#include "base/StringConversion.h"
#include "gd/entity/GdPlayerBase.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIHelpers.h"
#include "gui/GUIIngameDialogManager.h"
#include "gui/GUILocalization.h"
#include "gui/GUISkillTreeButton.h"
#include "gui/GUITooltipText.h"
#include "log/LogCmdSender.h"
#include "res/ResSkill.h"
#include "rpg/RPGData.h"
#include "rpg/RPGGameData.h"
#include "rpg/RPGSkillTreeLines.h"
#include "ui/BaseDelegate.h"
#include "ui/UIButton.h"
#include "ui/UIEvent.h"
#include "ui/UIWidgetRecords.h"

namespace {

using SkillTreeClick = CBaseDelegateImpl2<CGUISkillTreeDialog, CUIWidget*, const CUIMouseEvent*>;


constexpr uint32_t kWhite = 0xFFFFFFFF;

std::u16string Number(uint32_t n) { return Utf8ToWide((boost::format("%1%") % n).str()); }

std::u16string WhiteTooltip(const char* tag) { return GetColoredTooltipText(GetLocalizedText(tag), kWhite); }

// A line button of another class keeps its plain look.
CGUISkillTreeButton* Look(CUIButton* button) { return dynamic_cast<CGUISkillTreeButton*>(button); }

// Does nothing for a button of another class, which has no state look.
void SetMatrix(CUIButton* button, const SGUIColorTransform& transform) {
  if (CGUISkillTreeButton* look = Look(button)) look->SetStateTransform(transform);
}

// An unknown skill gives an empty name, which a CGUISkillTreeButton takes as "keep the current
// icon".
void SetIcon(CUIButton* button, uint32_t skillId) {
  const CResSkill* skill = RPGFindSkill(skillId);
  button->SetTexture(skill ? skill->GetIconName() : std::string(), 0);
}

template <class T>
T* Find(const CUIWidget& root, const std::string& name) {
  return dynamic_cast<T*>(root.FindChild(name));
}

}  // namespace

CGUISkillTreeDialog::CGUISkillTreeDialog(CGUIIngameDialogManager* manager, CGUIGameWidget* gameWidget, bool wide)
    : CGUIInventoryDialogBase("gui_skill_tree_dialog", manager, gameWidget, wide) {
  InitControls();
}

uint32_t CGUISkillTreeDialog::GetSelectedMember() const { return m_manager ? m_manager->GetSelectedMember() : 0; }

// Runs once, from the constructor. Controls the layout lacks stay null, which is why later uses
// test the pointers.
void CGUISkillTreeDialog::InitControls() {
  const auto click = [this](CUIWidget* w, void (CGUISkillTreeDialog::*handler)(CUIWidget*, const CUIMouseEvent*)) {
    if (w) w->SetRecord<kRecClick>(SkillTreeClick(this, handler));
  };
  m_autoSkill = Find<CUIButton>(*this, "gui_skill_tree_dialog_autoskill_button");
  if (m_autoSkill) m_autoSkill->SetTooltipText(WhiteTooltip("SkltrAutoskillingDesc"));
  click(m_autoSkill, &CGUISkillTreeDialog::OnAutoSkillClick);
  m_autoSkillLabel = FindChild("gui_skill_tree_autoskilling_label");
  click(FindChild("gui_skill_tree_dialog_close_button"), &CGUISkillTreeDialog::OnCloseClick);
  m_spentPoints = FindChild("gui_skill_tree_distributed_skill_points_display_label");
  m_skillPoints = FindChild("gui_skill_tree_skill_points_label");

  const auto tab = [&](const char* name, const char* tooltip, void (CGUISkillTreeDialog::*handler)(CUIWidget*,
                                                                                                   const CUIMouseEvent*)) {
    auto* button = Find<CUIPushButton>(*this, name);
    if (button) button->SetTooltipText(WhiteTooltip(tooltip));
    click(button, handler);
    return button;
  };
  m_fightTab = tab("gui_skill_tree_dialog_Fight_button", "InvSkillCombatGain", &CGUISkillTreeDialog::OnFightTabClick);
  m_magicTab = tab("gui_skill_tree_dialog_Magic_button", "InvSkillMagicGain", &CGUISkillTreeDialog::OnMagicTabClick);
  m_dravethTab =
      tab("gui_skill_tree_dialog_Draveth_button", "InvSkillDravethGain", &CGUISkillTreeDialog::OnDravethTabClick);

  m_dravethBack = FindChild("gui_skill_tree_draveth_back_wgt");
  if (m_dravethBack) m_dravethBack->SetVisible(0);
  m_fightPanel = FindChild("gui_skill_tree_dialog_Fight_widget");
  AddPanelLines(m_fightPanel, kFightLines, kFightIds, std::size(kFightLines));
  m_magicPanel = FindChild("gui_skill_tree_dialog_Magic_widget");
  AddPanelLines(m_magicPanel, kMagicLines, kMagicIds, std::size(kMagicLines));
  m_dravethPanel = FindChild("gui_skill_tree_dialog_Draveth_widget");
  if (m_dravethPanel) m_dravethPanel->SetVisible(0);

  // The Draveth lines are registered only if a command sender exists at construction; without one
  // the panel gets no lines and its background stays hidden.
  if (GetSender()) {
    AddPanelLines(m_dravethPanel, kDravethLines, kDravethIds, std::size(kDravethLines));
    if (m_dravethBack) m_dravethBack->SetVisible(1);
    if (m_skillPoints) {
      // Only the position changes: a label 100 wide and 20 high ends up at {486, 41, 586, 61}.
      const SUIRect r = m_skillPoints->GetRect();
      m_skillPoints->SetRect({486, 41, 486 + (r.right - r.left), 41 + (r.bottom - r.top)}, 1);
    }
  }
  m_tab = kTabFight;
  ShowMember(GetSelectedMember());
}

// Entry i of names belongs to entry i of ids, so both arrays need at least count entries. The
// panel starts hidden until ShowTab picks it, and names without a button in the panel are skipped.
void CGUISkillTreeDialog::AddPanelLines(CUIWidget* panel, const char* const* names, const uint32_t (*ids)[3],
                                        size_t count) {
  if (!panel) return;
  panel->SetVisible(0);
  for (size_t i = 0; i < count; ++i) {
    const std::string name = std::string("gui_skill_tree_dialog_") + names[i] + "_skill_button";
    if (auto* button = Find<CUIButton>(*panel, name)) AddSkillLine(button, ids[i][0], ids[i][1], ids[i][2]);
  }
}

// The ids must come in rising level order: FillLines walks them upwards and stops at the first one
// missing, while LearnFromLine walks them downwards.
void CGUISkillTreeDialog::AddSkillLine(CUIButton* button, uint32_t level1, uint32_t level2, uint32_t level3) {
  SetIcon(button, level1);
  button->SetRecord<kRecClick>(SkillTreeClick(this, &CGUISkillTreeDialog::OnSkillLineClick));
  button->SetTextAlignHoriz(kAlignRight, 0.0f);
  button->SetTextAlignVert(kAlignBottom, 0.0f);
  button->SetFontColor(kWhite);
  button->SetTooltipWidth(300.0f);
  SLine line;
  line.button = button;
  line.levels = {{level1, 1}, {level2, 2}, {level3, 3}};
  m_lines.push_back(std::move(line));
}

// Searches the lines of all tabs, since a prerequisite may sit in another line than the skill that
// needs it.
uint32_t CGUISkillTreeDialog::GetLevelInLine(uint32_t skillId) const {
  for (const SLine& line : m_lines) {
    for (const auto& [id, level] : line.levels) {
      if (id == skillId) return level;
    }
  }
  return 0;
}

// With skill 5 as kStartingSkill, the set {5} gives false, {7} gives true and {5, 7} gives true.
// An empty set, a null figure or member 0 (the avatar) gives false.
bool CGUISkillTreeDialog::MayDistributeAutomatically(uint32_t member, const CRPGFigureBase* figure) {
  if (member == 0 || !figure) return false;
  const std::set<uint32_t>& skills = figure->GetSkills().GetSkills();
  return skills.size() > 1 || (skills.size() == 1 && *skills.begin() != kStartingSkill);
}

void CGUISkillTreeDialog::ShowMember(uint32_t member) {
  if (!IsVisibleInHierarchy()) return;
  CRPGData* data = GetLocalData();
  if (!data) return;
  // FillLines counts on shownLevel being 0 and the hover effect being on, so clearing has to come
  // first. If no hero stands at the position, the lines stay blank and disabled.
  ClearLines();
  if (member == 0) {
    FillLines(data->GetAvatar());
  } else if (member <= 5) {
    // Members count from 1 but hero positions from 0, so member 3 is the hero at position 2.
    if (const CRPGHero* hero = data->FindHero(static_cast<uint16_t>(member - 1))) FillLines(*hero);
    else ClearLines();
  }
  UpdateAutoSkillButton(member);
}

void CGUISkillTreeDialog::ClearLines() {
  for (SLine& line : m_lines) {
    if (line.levels.empty()) continue;
    // A line with nothing learned stands for its first level; the check above keeps front() valid.
    line.shownSkill = line.levels.front().first;
    line.shownLevel = 0;
    line.button->SetText(u"");
    SetMatrix(line.button, SGUISkillLineLook::Identity());
    line.button->SetEnabled(0);
    // A full line of the last member shown switched it off; the next member starts with it on.
    if (CGUISkillTreeButton* look = Look(line.button)) look->SetHoverEffect(1);
  }
}

// Expects lines fresh from ClearLines. Example: a figure has level 1 of a line and can learn level
// 2. The first pass sets icon 1, text "1" and the plain look; the second turns the button green,
// keeps icon and text, and stops. Level 3 is not looked at for the button, though the tooltip
// still gets all levels.
void CGUISkillTreeDialog::FillLines(const CRPGFigureBase& figure) {
  const size_t skillCount = figure.GetSkills().GetSkills().size();
  if (m_skillPoints) m_skillPoints->SetText(Number(figure.GetSkillPointsLeft()));
  // Every figure starts with one skill, which is not spent; none counts 0.
  if (m_spentPoints) m_spentPoints->SetText(Number(skillCount > 0 ? static_cast<uint32_t>(skillCount - 1) : 0));
  for (SLine& line : m_lines) {
    std::vector<SGUISkillTooltipEntry> entries;
    for (const auto& [id, level] : line.levels) {
      const CResSkill* skill = RPGFindSkill(id);
      const uint32_t prerequisite = skill ? skill->GetPrerequisite() : 0;
      // Level 0 in the tooltip entry means there is no prerequisite, or none of the registered
      // lines holds it.
      entries.push_back({id, level, prerequisite != 0 ? GetLevelInLine(prerequisite) : 0});
    }
    CUIButton* button = line.button;
    for (const auto& [id, level] : line.levels) {
      if (figure.GetSkills().HasSkill(id)) {
        SetIcon(button, id);
        line.shownSkill = id;
        line.shownLevel = level;
        button->SetText(Number(level));
        button->SetEnabled(1);
        SetMatrix(button, SGUISkillLineLook::Identity());
        // At the top level there is nothing left to learn, so the button no longer reacts to the
        // mouse.
        if (level == line.levels.size()) {
          if (CGUISkillTreeButton* look = Look(button)) look->SetHoverEffect(0);
        }
        continue;
      }
      if (figure.CanLearnSkill(id)) {
        SetMatrix(button, SGUISkillLineLook::Green());
        // The icon changes only if no level is owned yet; otherwise the owned level's icon stays
        // and the green alone announces the next one.
        if (line.shownLevel == 0) SetIcon(button, id);
        button->SetEnabled(1);
        button->SetText(Number(line.shownLevel));
      } else {
        SetMatrix(button, SGUISkillLineLook::Identity());
        // An owned level keeps the button enabled, so its icon stays in colour instead of grey;
        // only the hover effect goes, as the next level is out of reach.
        if (line.shownLevel > 0) {
          if (CGUISkillTreeButton* look = Look(button)) look->SetHoverEffect(0);
          button->SetText(Number(line.shownLevel));
        } else {
          // Nothing owned and nothing learnable: the first level's icon shows in the disabled
          // look, without a number.
          button->SetEnabled(0);
          SetIcon(button, id);
          button->SetText(u"");
        }
      }
      // The first level the figure lacks decides the look, so the higher ones are not examined.
      break;
    }
    button->SetTooltipText(GetSkillTooltipText(entries, figure));
  }
}

// Enabling and pictures are decided separately: the button may be disabled and still show the
// hero's current flag. The avatar and an empty hero position get the "no_autoskill" pictures.
void CGUISkillTreeDialog::UpdateAutoSkillButton(uint32_t member) {
  if (!m_autoSkill) return;
  CRPGData* data = GetLocalData();
  const CRPGFigureBase* figure = data ? GetPartyMember(*data, member) : nullptr;
  m_autoSkill->SetEnabled(MayDistributeAutomatically(member, figure) && member <= 5 ? 1 : 0);
  const CRPGHero* hero = data && member >= 1 && member <= 5 ? data->FindHero(static_cast<uint16_t>(member - 1)) : nullptr;
  const std::string kind = hero && hero->GetAutoSkill() != 0 ? "autoskill" : "no_autoskill";
  const std::string base = "base/gfx/ui/skilltree/skill_button_" + kind;
  m_autoSkill->SetTexture(base + "_up.tga", 0);
  m_autoSkill->SetTexture(base + "_over.tga", 2);
  m_autoSkill->SetTexture(base + "_down.tga", 3);
}

// Tries the levels from the top and sends at most one command, for the first one that is both
// missing and learnable. With level 1 owned and only level 2 learnable, level 3 is passed over and
// level 2 is sent. If none fits, or there is no sender, nothing happens.
void CGUISkillTreeDialog::LearnFromLine(const CRPGFigureBase& figure, const SLine& line, uint8_t figureIndex) {
  for (auto it = line.levels.rbegin(); it != line.levels.rend(); ++it) {
    if (figure.GetSkills().HasSkill(it->first) || !figure.CanLearnSkill(it->first)) continue;
    if (CLogCmdSender* sender = GetSender()) sender->SendCmdLearnSkill(figureIndex, it->first);
    return;
  }
}

void CGUISkillTreeDialog::OnSkillLineClick(CUIWidget* sender, const CUIMouseEvent* e) {
  if (!IsLeftRelease(e)) return;
  CRPGData* data = GetLocalData();
  if (!data) return;
  const SLine* line = nullptr;
  // The handler is shared by all skill buttons, so the clicked widget itself identifies the line.
  for (const SLine& l : m_lines) {
    if (l.button == sender) line = &l;
  }
  if (!line) return;
  const uint32_t member = GetSelectedMember();
  if (member == 0) {
    // The command counts figures as the selection does, 0 for the avatar and 1 to 5 for heroes;
    // only the FindHero lookup needs the position, one lower.
    LearnFromLine(data->GetAvatar(), *line, 0);
  } else if (member <= 5) {
    if (const CRPGHero* hero = data->FindHero(static_cast<uint16_t>(member - 1)))
      LearnFromLine(*hero, *line, static_cast<uint8_t>(member));
  }
}

void CGUISkillTreeDialog::OnAutoSkillClick(CUIWidget* /*sender*/, const CUIMouseEvent* e) {
  if (!IsLeftRelease(e)) return;
  CLogCmdSender* sender = GetSender();
  const uint32_t member = GetSelectedMember();
  if (!sender || member == 0 || member > 5) return;
  CRPGData* data = GetLocalData();
  const CRPGHero* hero = data ? data->FindHero(static_cast<uint16_t>(member - 1)) : nullptr;
  // Sends the opposite of the current flag: a hero with 1 gets 0, one with 0 gets 1. With no hero
  // at the position, 0 is sent.
  const uint32_t flag = hero ? (hero->GetAutoSkill() != 0 ? 0 : 1) : 0;
  sender->SendCmdSetHeroFlagA(static_cast<uint8_t>(member), flag);
}

// Passes the event on unfiltered; unlike the other handlers, it does not test for a left release
// itself.
void CGUISkillTreeDialog::OnCloseClick(CUIWidget* sender, const CUIMouseEvent* e) {
  if (m_manager) m_manager->OnSkillTreeClose(sender, e);
}

void CGUISkillTreeDialog::OnVisibleChanged(int32_t visible) {
  CGUIInventoryDialogBase::OnVisibleChanged(visible);
  // ShowMember ignores calls made while the dialog is hidden, so the contents are brought up to
  // date here, on the tab last clicked.
  if (visible) ShowTab(m_tab);
}

// The refresh happens even if the tab number is out of range; the tabs and panels then stay as
// they are. The chosen tab button gets state 0 and the other two state 1, with only the matching
// panel visible. m_tab is not written here.
void CGUISkillTreeDialog::ShowTab(uint32_t tab) {
  ShowMember(GetSelectedMember());
  if (tab > kTabDraveth) return;
  CUIPushButton* tabs[] = {m_fightTab, m_magicTab, m_dravethTab};
  CUIWidget* panels[] = {m_fightPanel, m_magicPanel, m_dravethPanel};
  for (uint32_t t = 0; t < 3; ++t) {
    if (tabs[t]) tabs[t]->SetState(t == tab ? 0 : 1);
    if (panels[t]) panels[t]->SetVisible(t == tab ? 1 : 0);
  }
}

void CGUISkillTreeDialog::OnFightTabClick(CUIWidget* /*sender*/, const CUIMouseEvent* e) {
  if (!IsLeftRelease(e)) return;
  ShowTab(kTabFight);
  // Remembered by the click handlers, so reopening the dialog returns to this tab.
  m_tab = kTabFight;
}

void CGUISkillTreeDialog::OnMagicTabClick(CUIWidget* /*sender*/, const CUIMouseEvent* e) {
  if (!IsLeftRelease(e)) return;
  ShowTab(kTabMagic);
  m_tab = kTabMagic;
}

void CGUISkillTreeDialog::OnDravethTabClick(CUIWidget* /*sender*/, const CUIMouseEvent* e) {
  if (!IsLeftRelease(e)) return;
  ShowTab(kTabDraveth);
  m_tab = kTabDraveth;
}
