/*
 * Shows actions on buttons, in a two-row grid for the active selection and in a second bar for the
 * avatar, the heroes and the groups. The constructors find their widgets by name in the layout and
 * register with the main object, and the destructors unregister. Each Update empties the buttons
 * and fills them from the main object's current lists before the base layer updates, so the
 * buttons carry no action over from the pass before. Without a main object the lists count as
 * empty.
 */
#include "gui/GUIActionBar.h"

#include "base/DbgLogger.h"
#include "base/XmlHandle.h"
#include "gui/GUIAction.h"
#include "gui/GUIActionButton.h"
#include "gui/GUIGameWidget.h"
#include "ui/UILayoutFile.h"

namespace {

constexpr uint32_t kRows = 2;
constexpr uint32_t kColumns = 8;

// Adds one digit for each number, so both must stay below 10; row 1, column 3 ends in "13".
std::string PlaceName(const char* prefix, uint32_t row, uint32_t column) {
  return std::string(prefix) + char('0' + row) + char('0' + column);
}

}  // namespace

// Delegating lets one loaded layout serve both the base class and the widget look-ups; the
// temporary lives until the other constructor has finished.
CGUIActionBar::CGUIActionBar(CGUIGameWidget* gameWidget, CGUIActionMain* main, int32_t replay, bool wide)
    : CGUIActionBar(gameWidget, main, replay, CUILayoutFile(kLayout, wide, "GUI")) {}

CGUIActionBar::CGUIActionBar(CGUIGameWidget* gameWidget, CGUIActionMain* main, int32_t replay, CUILayoutFile&& layout)
    : CUIScreenLayer(gameWidget, layout.Root()), m_main(main), m_replay(replay) {
  if (m_main) m_main->AddListener(this, "CGUIActionBar::CGUIActionBar()");
  m_container = &UIRequireWidget(*this, layout.GetPath(), "gui_action_bar_btn_container");
  for (uint32_t row = 0; row < kRows; ++row) {
    for (uint32_t column = 0; column < kColumns; ++column) {
      auto& button = UIRequireWidget<CGUIActionButton>(*this, layout.GetPath(), PlaceName("gui_action_bar_btn_", row, column));
      auto& back = UIRequireWidget(*this, layout.GetPath(), PlaceName("gui_action_bar_btn_back_", row, column));
      back.SetBackgroundColor(kUnselectedBack);
      // The order of this loop fixes the index used by GetButton and Refresh, row * 8 + column:
      // row 1, column 3 is entry 11.
      m_buttons.emplace_back(&button, &back);
    }
  }
  CXmlHandle root(layout.Root());
  if (root.ToRoot()) root.GetAttribute("SingleRowYOffset", m_singleRowOffset);
}

CGUIActionBar::~CGUIActionBar() {
  if (m_main) m_main->RemoveListener(this);
}

CGUIActionButton* CGUIActionBar::GetButton(uint32_t row, uint32_t column) const {
  return row < kRows && column < kColumns ? m_buttons[row * kColumns + column].first : nullptr;
}

void CGUIActionBar::Update() {
  Refresh();
  CUIScreenLayer::Update();
}

void CGUIActionBar::Refresh() {
  // Tooltips are left alone here and cleared after the fill for places still without an action, so
  // a filled button goes straight from its old text to the new one.
  for (auto& [button, back] : m_buttons) {
    button->SetText(u"");
    button->ClearAction();
    back->SetBackgroundColor(kUnselectedBack);
  }
  const std::vector<SGUIActionEntry> entries = m_main ? m_main->GetActiveSelection().GetEntries() : std::vector<SGUIActionEntry>();
  bool lowerRow = false;
  for (const SGUIActionEntry& entry : entries) {
    // Places come from game data: one outside the grid is skipped, not
    // written past the buttons.
    if (entry.Row >= kRows || entry.Column >= kColumns) {
      // The insert succeeds only for a kind not yet in the set, which keeps repeated refreshes
      // from logging the same kind again.
      if (m_reportedKinds.insert(entry.Action->GetKind()).second) {
        CDbgLogger::Instance()->Log(kLogWarn, "GUI",
                                    "CGUIActionBar::Refresh(): action of kind " + std::to_string(entry.Action->GetKind()) +
                                        " at row " + std::to_string(entry.Row) + ", column " +
                                        std::to_string(entry.Column) + " lies outside the bar");
      }
      continue;
    }
    // One entry in the second row is enough to claim the space for both. Entries skipped above do
    // not count.
    lowerRow = lowerRow || entry.Row == 1;
    auto& [button, back] = m_buttons[entry.Row * kColumns + entry.Column];
    button->SetAction(entry.Action);
    button->SetText(entry.Action->GetInfoText());
    button->SetTooltipText(entry.Action->GetTooltipText());
    back->SetBackgroundColor(entry.Action->IsSelected() ? kSelectedBack : kUnselectedBack);
  }
  for (auto& [button, back] : m_buttons) {
    if (!button->GetAction()) button->SetTooltipText(u"");
  }
  // Any replay value other than 0 hides the bar, even when there are actions to show.
  SetVisible(!entries.empty() && m_replay == 0 ? 1 : 0);
  if (entries.empty() || !m_container) return;
  const float top = lowerRow ? 0.0f : m_singleRowOffset;
  SUIRect rect = m_container->GetRect();
  if (rect.top != top) {
    // The bottom must be worked out before the top is overwritten, or the height would be lost: a
    // rectangle from 0 to 90 moved to top 40 ends at 130.
    rect.bottom = rect.bottom - rect.top + top;
    rect.top = top;
    m_container->SetRect(rect, 1);
  }
}

// ---- Command-and-fight bar ----------------------------------------------------------

CGUIActionCnFBar::CGUIActionCnFBar(CGUIGameWidget* gameWidget, CGUIActionMain* main, bool wide)
    : CGUIActionCnFBar(gameWidget, main, CUILayoutFile(kLayout, wide, "GUI")) {}

CGUIActionCnFBar::CGUIActionCnFBar(CGUIGameWidget* gameWidget, CGUIActionMain* main, CUILayoutFile&& layout)
    : CUIScreenLayer(gameWidget, layout.Root()), m_main(main) {
  if (m_main) m_main->AddListener(this, "CGUIActionCnFBar::CGUIActionCnFBar()");
  const std::string& path = layout.GetPath();
  // List 0 is the avatar and lists 1 to 7 are the heroes, whose widget names count from 0: button
  // 1 of list 3 ends in "hero_2_1".
  for (uint32_t list = 0; list < 8; ++list) {
    SFigureWidgets widgets;
    for (uint32_t k = 0; k < kFigureButtons; ++k) {
      // Buttons are spelt "cfn", borders "cnf".
      const std::string suffix = list == 0 ? "avatar_" + std::to_string(k)
                                           : "hero_" + std::to_string(list - 1) + "_" + std::to_string(k);
      widgets.borders.push_back(&UIRequireWidget(*this, path, "gui_action_bar_cnf_border_" + suffix));
      widgets.buttons.push_back(&UIRequireWidget<CGUIActionButton>(*this, path, "gui_action_bar_cfn_btn_" + suffix));
    }
    m_figures.push_back(std::move(widgets));
  }
  for (uint32_t g = 1; g <= kGroups; ++g) {
    const std::string n = std::to_string(g);
    m_groupBorders.push_back(&UIRequireWidget(*this, path, "gui_action_bar_cnf_group_" + n + "_border"));
    m_groupButtons.push_back(&UIRequireWidget<CGUIActionButton>(*this, path, "gui_action_bar_cfn_group_" + n + "_btn"));
  }
  SetBackgroundColor(0);
  // The layer is see-through and spans much of the screen's left side: only
  // its buttons take the mouse, the rest goes to the world below.
  const SUIRect& r = GetRect();
  AddInactiveArea({0.0f, -1.0f, r.right - r.left, r.bottom - r.top});
}

CGUIActionCnFBar::~CGUIActionCnFBar() {
  if (m_main) m_main->RemoveListener(this);
}

void CGUIActionCnFBar::Update() {
  Refresh();
  CUIScreenLayer::Update();
}

void CGUIActionCnFBar::Refresh() {
  for (uint32_t list = 0; list < m_figures.size(); ++list) {
    SFigureWidgets& w = m_figures[list];
    for (uint32_t k = 0; k < kFigureButtons; ++k) {
      // Going back to the plain border each time is what removes the active one once an action has
      // stopped running.
      w.borders[k]->SetTexture(kBorder, 0);
      w.buttons[k]->ClearAction();
    }
    const std::vector<SGUIActionEntry> entries =
        m_main ? m_main->GetCnFList(list).GetEntries() : std::vector<SGUIActionEntry>();
    // Buttons are filled in list order, ignoring the entries' row and column; entries beyond the
    // last button are not shown.
    for (uint32_t i = 0; i < entries.size() && i < kFigureButtons; ++i) {
      w.buttons[i]->SetAction(entries[i].Action);
      w.buttons[i]->SetTooltipText(entries[i].Action->GetTooltipText());
      if (entries[i].Action->IsRunning()) w.borders[i]->SetTexture(kBorderActive, 0);
    }
    for (uint32_t k = 0; k < kFigureButtons; ++k) {
      if (!w.buttons[k]->GetAction()) w.buttons[k]->SetTooltipText(u"");
      w.borders[k]->SetVisible(k < entries.size() ? 1 : 0);
      // An empty place shows nothing (and takes no click).
      w.buttons[k]->SetVisible(k < entries.size() ? 1 : 0);
    }
  }
  for (uint32_t g = 0; g < kGroups; ++g) {
    CGUIActionButton* button = m_groupButtons[g];
    button->ClearAction();
    // The group lists follow the eight figure lists, while widget names count from 1: g 0 reads
    // list 8 and fills the button named group 1.
    const std::vector<SGUIActionEntry> entries =
        m_main ? m_main->GetCnFList(8 + g).GetEntries() : std::vector<SGUIActionEntry>();
    // Only a list of exactly one entry gives the button its action; visibility below depends just
    // on the list not being empty.
    if (entries.size() == 1) {
      button->SetAction(entries[0].Action);
      button->SetTooltipText(entries[0].Action->GetTooltipText());
    } else {
      button->SetTooltipText(u"");
    }
    m_groupBorders[g]->SetVisible(entries.empty() ? 0 : 1);
    button->SetVisible(entries.empty() ? 0 : 1);
  }
}
