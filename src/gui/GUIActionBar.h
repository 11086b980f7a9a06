#pragma once
// The action bar: the active-selection list of the action main on a grid of
// sixteen action buttons, two rows of eight, each action at the row and
// column its list entry names.

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gui/GUIActionMain.h"
#include "ui/UIScreenLayer.h"

class CGUIActionButton;
class CGUIGameWidget;
class CUILayoutFile;

class CGUIActionBar : public CUIScreenLayer, public CGUIActionMainListener {
 public:
  static constexpr const char* kLayout = "base\\ui\\dialogs\\gui_action_bar.xml";
  static constexpr uint32_t kSelectedBack = 0xFFFFFFFF;
  static constexpr uint32_t kUnselectedBack = 0x00FFFFFF;

  // With `wide` the "_01" layout.
  CGUIActionBar(CGUIGameWidget* gameWidget, CGUIActionMain* main, int32_t replay, bool wide);
  ~CGUIActionBar() override;

  void Update() override;
  void OnActionsChanged() override { Refresh(); }
  // Binds the list's actions to their buttons, shows or hides the bar and
  // moves the buttons up when the lower row is unused.
  void Refresh();

  CGUIActionButton* GetButton(uint32_t row, uint32_t column) const;
  CUIWidget* GetContainer() const { return m_container; }
  float GetSingleRowOffset() const { return m_singleRowOffset; }

 private:
  CGUIActionBar(CGUIGameWidget* gameWidget, CGUIActionMain* main, int32_t replay, CUILayoutFile&& layout);

  CGUIActionMain* m_main;
  CUIWidget* m_container = nullptr;
  std::vector<std::pair<CGUIActionButton*, CUIWidget*>> m_buttons;
  float m_singleRowOffset = 0.0f;
  int32_t m_replay;
  // Kinds whose entries named a place outside the grid, logged once each.
  std::set<uint32_t> m_reportedKinds;
};

// The command-and-fight bar: nine buttons for the avatar and for each hero
// position, one for each selection group, each button with a border that
// lights up while its action runs.
class CGUIActionCnFBar : public CUIScreenLayer, public CGUIActionMainListener {
 public:
  static constexpr const char* kLayout = "base\\ui\\dialogs\\gui_action_bar_cnf.xml";
  static constexpr const char* kBorder = "base/gfx/ui/icon/top_icon_border.tga";
  static constexpr const char* kBorderActive = "base/gfx/ui/icon/top_icon_border_activated.tga";
  static constexpr uint32_t kFigureButtons = 9;
  static constexpr uint32_t kGroups = 10;

  CGUIActionCnFBar(CGUIGameWidget* gameWidget, CGUIActionMain* main, bool wide);
  ~CGUIActionCnFBar() override;

  void Update() override;
  void OnActionsChanged() override { Refresh(); }
  void Refresh();

  // Figure list 0 the avatar, 1-7 the hero positions.
  CGUIActionButton* GetFigureButton(uint32_t list, uint32_t index) const { return m_figures[list].buttons[index]; }
  CUIWidget* GetFigureBorder(uint32_t list, uint32_t index) const { return m_figures[list].borders[index]; }
  CGUIActionButton* GetGroupButton(uint32_t group) const { return m_groupButtons[group]; }
  CUIWidget* GetGroupBorder(uint32_t group) const { return m_groupBorders[group]; }

 private:
  struct SFigureWidgets {
    std::vector<CGUIActionButton*> buttons;
    std::vector<CUIWidget*> borders;
  };
  CGUIActionCnFBar(CGUIGameWidget* gameWidget, CGUIActionMain* main, CUILayoutFile&& layout);

  CGUIActionMain* m_main;
  std::vector<SFigureWidgets> m_figures;  // 8: the avatar, then hero positions 0-6
  std::vector<CUIWidget*> m_groupBorders;
  std::vector<CGUIActionButton*> m_groupButtons;
};
