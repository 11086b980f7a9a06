#pragma once
// The skill tree of one party member (the avatar or a hero): 45 skill lines
// of three levels over the tabs Fight, Magic and Draveth. A line's button
// shows the highest level the figure has and, in green, whether the next can
// be learned; a left click learns the highest learnable level (command
// 4027). The automatic-skill button lets a hero spend its points by itself
// (command 4040). Nothing here changes game data.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gui/GUIActionButton.h"
#include "gui/GUIInventoryDialogBase.h"

class CRPGData;
class CRPGFigureBase;
class CUIButton;
class CUIPushButton;

// The skill lines' state looks: the texture as it is, or only its green
// channel (a level that can be learned).
struct SGUISkillLineLook {
  static SGUIColorTransform Identity() { return {}; }
  static SGUIColorTransform Green() { return MakeChannelTransform(1.0f, {0.0f, 1.0f, 0.0f}); }
};

class CGUISkillTreeDialog : public CGUIInventoryDialogBase {
 public:
  enum : uint32_t { kTabFight = 0, kTabMagic = 1, kTabDraveth = 2 };
  // The one skill that alone does not make a hero's points worth distributing.
  static constexpr uint32_t kStartingSkill = 5;

  // "base\ui\dialogs\gui_skill_tree_dialog.xml", or its "_01" twin when wide.
  CGUISkillTreeDialog(CGUIIngameDialogManager* manager, CGUIGameWidget* gameWidget, bool wide = false);

  // Refreshes the lines for the member (0 the avatar, 1-5 the heroes at
  // positions 0-4); only while the dialog shows.
  void ShowMember(uint32_t member);
  // Refreshes, then shows tab 0, 1 or 2.
  void ShowTab(uint32_t tab);
  uint32_t GetTab() const { return m_tab; }

  void OnBroadcast(void* /*data*/) override {}
  void OnVisibleChanged(int32_t visible) override;

  void OnSkillLineClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnAutoSkillClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnCloseClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnFightTabClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnMagicTabClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnDravethTabClick(CUIWidget* sender, const CUIMouseEvent* e);

  // Both automatic buttons (this one and the spell book's) are enabled for a
  // hero with more than one skill, or with one that is not skill 5.
  static bool MayDistributeAutomatically(uint32_t member, const CRPGFigureBase* figure);

 private:
  struct SLine {
    CUIButton* button = nullptr;
    uint32_t shownSkill = 0;
    uint32_t shownLevel = 0;
    std::vector<std::pair<uint32_t, uint32_t>> levels;  // (skill id, level 1-3)
  };

  void InitControls();
  void AddSkillLine(CUIButton* button, uint32_t level1, uint32_t level2, uint32_t level3);
  void AddPanelLines(CUIWidget* panel, const char* const* names, const uint32_t (*ids)[3], size_t count);
  void ClearLines();
  void FillLines(const CRPGFigureBase& figure);
  void UpdateAutoSkillButton(uint32_t member);
  void LearnFromLine(const CRPGFigureBase& figure, const SLine& line, uint8_t figureIndex);
  // The level at which a registered line holds the skill; 0 when none does.
  uint32_t GetLevelInLine(uint32_t skillId) const;
  uint32_t GetSelectedMember() const;

  uint32_t m_tab = kTabFight;
  CUIWidget* m_skillPoints = nullptr;
  CUIWidget* m_fightPanel = nullptr;
  CUIWidget* m_spentPoints = nullptr;
  CUIButton* m_autoSkill = nullptr;
  CUIWidget* m_autoSkillLabel = nullptr;
  CUIPushButton* m_fightTab = nullptr;
  CUIPushButton* m_magicTab = nullptr;
  CUIPushButton* m_dravethTab = nullptr;
  CUIWidget* m_dravethBack = nullptr;
  CUIWidget* m_magicPanel = nullptr;
  CUIWidget* m_dravethPanel = nullptr;
  std::vector<SLine> m_lines;
};
