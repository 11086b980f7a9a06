/*
 * Connects the detail view's widgets to their handlers and keeps at most one panel current for the
 * selection. Construction finds the widgets in the layout and then builds the panels, which rely
 * on the preview being there. A selection change hides the current panel and offers the new
 * selection to the panels in turn; the one that accepts it then receives the steps, frames,
 * drawing and preview clicks. Button handlers either switch a tool on the game controls or post an
 * event to the game widget.
 */
#include "gui/GUIDetailView.h"

#include "dsp/DspBaseMain.h"

#include "ui/BaseDelegate.h"
#include "base/BaseFormat.h"
#include "base/BaseStream.h"
#include "gd/entity/GdFigureToolBox.h"
#include "gd/entity/GdPlayerBase.h"
#include "gui/GUIDetailView_Base.h"
#include "gui/GUIDetailView_Building.h"
#include "gui/GUIDetailView_Figure.h"
#include "gui/GUIDetailView_FiguresMultiple.h"
#include "gui/GUIEntityPreviewWidget.h"
#include "gui/GUIEvents.h"
#include "gui/GUIGameControls.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIHelpers.h"
#include "gui/GUIIngameDialogManager.h"
#include "gui/GUILocalization.h"
#include "gui/GUIPanelSlider.h"
#include "gui/GUISelectionManager.h"
#include "log/LogCmdSender.h"
#include "log/LogTypeBase.h"
#include "ui/UIEvent.h"
#include "ui/UILayoutFile.h"
#include "ui/UIWidgetRecords.h"

namespace {

using DetailViewMouse = CBaseDelegateImpl2<CGUIDetailView, CUIWidget*, const CUIMouseEvent*>;

constexpr float kDetailViewSlide = 0.5f;
constexpr uint32_t kDetailViewSlideDirection = 0;
constexpr uint32_t kDetailViewSceneType = 3;

// Each row holds a widget name, the text key of its title and the text key of its description. The
// row number also picks the handler in InitControls and the slot in m_quickActionButtons, so a row
// moved here must move there too.
const char* const kDetailViewQuickActions[5][3] = {
    {"gui_detail_view_quick_action_follow_btn", "QAFollow", "QAFollowDesc"},
    {"gui_detail_view_quick_action_hold_btn", "QAHold", "QAHoldDesc"},
    {"gui_detail_view_quick_action_scout_btn", "QAScout", "QAScoutDesc"},
    {"gui_detail_view_quick_action_crusade_btn", "QACrusade", "QACrusadeDesc"},
    {"gui_detail_view_quick_action_patrol_btn", "QAPatrol", "QAPatrolDesc"}};

}  // namespace

// The temporary layout file lives until the delegated constructor has returned, so that one can
// pass its root to the base class and still read its path in the body.
CGUIDetailView::CGUIDetailView(CGUIGameWidget* gameWidget, CGUIPanelSlider* slider, CLogTypeBase* session,
                               CGUISelectionManager* selection, bool wide)
    : CGUIDetailView(gameWidget, slider, session, selection, CUILayoutFile(kLayout, wide, "GUI")) {}

CGUIDetailView::CGUIDetailView(CGUIGameWidget* gameWidget, CGUIPanelSlider* slider, CLogTypeBase* session,
                               CGUISelectionManager* selection, CUILayoutFile&& layout)
    : CUIScreenLayer(gameWidget, layout.Root()),
      m_gameWidget(gameWidget),
      m_slider(slider),
      m_session(session),
      m_selection(selection) {
  InitControls(layout.GetPath());
  // Only resets after this one count.
  const CDspBaseMain* main = GetDisplayDriver();
  m_deviceResets = main ? main->GetDeviceResets() : 0;
}

CGUIDetailView::~CGUIDetailView() {
  if (m_slider && m_quickActionsBack) m_slider->RemovePanel(m_quickActionsBack, kQuickActionPanelGroup);
  m_current = nullptr;
  // The panels are destroyed here, while the view and its preview still stand: the building
  // panel's destructor calls Hide, which reaches the preview through its owner.
  m_panels.clear();
}

void CGUIDetailView::InitControls(const std::string& layout) {
  const bool extended = IsExtendedTooltipsEnabled() != 0;
  using Handler = void (CGUIDetailView::*)(CUIWidget*, const CUIMouseEvent*);
  const Handler quickHandlers[5] = {&CGUIDetailView::OnFollowButton, &CGUIDetailView::OnHoldButton,
                                    &CGUIDetailView::OnScoutButton, &CGUIDetailView::OnCrusadeButton,
                                    &CGUIDetailView::OnPatrolButton};
  for (int i = 0; i < 5; ++i) {
    CUIWidget& w = UIRequireWidget(*this, layout, kDetailViewQuickActions[i][0]);
    m_quickActionButtons[i] = &w;
    w.SetTooltipText(extended ? BuildQuickActionTooltip(kDetailViewQuickActions[i][1], kDetailViewQuickActions[i][2])
                              : BuildButtonTooltip(kDetailViewQuickActions[i][1], nullptr));
    w.SetRecord<kRecMouseDown>(DetailViewMouse(this, quickHandlers[i]));
  }
  m_quickActionsBack = &UIRequireWidget(*this, layout, "gui_detail_view_quick_actions_back");
  m_quickActionsButton = &UIRequireWidget(*this, layout, "gui_detail_view_quick_actions_btn");
  m_quickActionsButton->SetRecord<kRecClick>(DetailViewMouse(this, &CGUIDetailView::OnQuickActionsButton));
  const struct {
    CUIWidget** widget;
    const char* name;
    const char* title;
    const char* description;
    Handler handler;
  } buttons[] = {
      {&m_idleWorkerButton, "gui_idle_worker_btn", "DVTTIdleWorker", "DVTTIdleWorkerExt",
       &CGUIDetailView::OnIdleWorkerButton},
      {&m_armyButton, "gui_military_btn", "DVTTSelectTroops", "DVTTSelectTroopsDesc", &CGUIDetailView::OnArmyButton},
      {&m_nextEnemyButton, "gui_attack_btn", "DVTTNextEnemy", "DVTTNextEnemyDesc", &CGUIDetailView::OnNextEnemyButton}};
  for (const auto& b : buttons) {
    *b.widget = &UIRequireWidget(*this, layout, b.name);
    (*b.widget)->SetTooltipText(BuildButtonTooltip(b.title, extended ? b.description : nullptr));
    (*b.widget)->SetRecord<kRecMouseDown>(DetailViewMouse(this, b.handler));
  }
  // The preview has to be found before the panels below are made, as the building panel hangs its
  // widgets on it in its constructor. It stays hidden until a panel takes a selection.
  m_preview = &UIRequireWidget<CGUIEntityPreviewWidget>(*this, layout, "gui_detail_view_character_preview");
  m_preview->SetRecord<kRecClick>(DetailViewMouse(this, &CGUIDetailView::OnPreviewClick));
  m_preview->SetVisible(0);
  m_preview->SetSceneType(kDetailViewSceneType);
  if (m_slider) m_slider->AddPanel(m_quickActionsBack, kQuickActionPanelGroup, kDetailViewSlideDirection, kDetailViewSlide);
  // The order in which the panels are asked to take a selection.
  m_panels.push_back(std::make_unique<CGUIDetailView_Building>(this));
  m_panels.push_back(std::make_unique<CGUIDetailView_Figure>(this));
  m_panels.push_back(std::make_unique<CGUIDetailView_FiguresMultiple>(this));
  UpdateQuickActionButtons();
}

std::u16string CGUIDetailView::BuildQuickActionTooltip(const char* title, const char* description) {
  return FormatPositional(
      u"<body><span style=\"color:#ffffffff\">%1%</span><br><span style=\"color:#ffb7b7b7\">%2%</span></body>",
      {GetLocalizedText(title), GetLocalizedText(description)});
}

// Takes text keys, not finished text, and looks them up here. A null description gives the title
// line alone; this is how InitControls leaves out the extended text.
std::u16string CGUIDetailView::BuildButtonTooltip(const char* title, const char* description) {
  if (!description) return FormatPositional(u"<body><span style=\"color:#ffffffff\">%1%</span></body>", {GetLocalizedText(title)});
  return FormatPositional(
      u"<body><span style=\"color:#ffffffff\">%1%</span><br><span style=\"color:#ff00cc00\">%2%</span></body>",
      {GetLocalizedText(title), GetLocalizedText(description)});
}

CLogCmdSender* CGUIDetailView::GetCmdSender() const { return m_session ? m_session->GetCmdSender() : nullptr; }

// Gives null when there is no session or command sender, or when the sender's player is not a
// CGdPlayerBase; SelectPanel then leaves everything as it is.
CGdPlayerBase* CGUIDetailView::GetLocalPlayer() const {
  CLogCmdSender* sender = GetCmdSender();
  return sender ? dynamic_cast<CGdPlayerBase*>(sender->GetLocalPlayer()) : nullptr;
}

bool CGUIDetailView::IsReplay() const { return m_gameWidget && m_gameWidget->IsReplay(); }

void CGUIDetailView::OnSelectionChanged(int32_t slot) {
  UpdateQuickActionButtons();
  SelectPanel(slot);
}

void CGUIDetailView::UpdateQuickActionButtons() {
  const CGUISelection* active = m_selection ? m_selection->GetSelection(0) : nullptr;
  const bool on = active && active->GetCount() != 0 && active->GetKind() == 16 && !IsReplay();
  for (CUIWidget* w : m_quickActionButtons) w->SetEnabled(on ? 1 : 0);
}

void CGUIDetailView::SelectPanel(int32_t slot) {
  // Slot 1 counts as well because the panels are given the remainder along with the active
  // selection. On an early return the current panel stays as it was.
  if (!GetLocalPlayer() || (slot != 0 && slot != 1) || !m_selection) return;
  m_preview->SetFrozen(0);
  if (m_current) {
    // The old panel is hidden before the new one is asked, since they share the preview: the
    // building panel's Hide clears and hides it, which would wipe out what a new panel had just
    // put there.
    m_current->Hide();
    m_current = nullptr;
    m_preview->SetTooltipText(u"");
  }
  const CGUISelection& active = *m_selection->GetSelection(0);
  const CGUISelection& remainder = *m_selection->GetSelection(1);
  // The first panel to accept ends the search. When all refuse, m_current stays null.
  for (const auto& panel : m_panels) {
    if (panel->Show(active, remainder)) {
      m_current = panel.get();
      m_preview->SetTooltipText(m_current->GetPreviewTooltip());
      return;
    }
  }
}

void CGUIDetailView::OnBroadcast(void* data) {
  // The pointer carries the step number itself as its value; it is not an address and must not be
  // dereferenced.
  const auto step = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
  if (m_current) {
    m_current->OnStep(step);
    m_preview->SetTooltipText(m_current->GetPreviewTooltip());
  }
  // Both counts stay 0 without a local player. With two own workers selected and five idle ones
  // the button reads "2 / 5".
  uint32_t selected = 0;
  uint32_t idle = 0;
  if (const CGdPlayerBase* player = GetLocalPlayer()) {
    if (m_selection) selected = m_selection->GetSelection(0)->CountOwnWorkers();
    idle = CGdFigureToolBox::CountIdleWorkers(player->GetId());
  }
  m_idleWorkerButton->SetText(FormatPositional(u"%1% / %2%", {selected, idle}));
  CUIScreenLayer::OnBroadcast(data);
}

void CGUIDetailView::Update() {
  if (m_current) m_current->Update();
  CUIScreenLayer::Update();
}

void CGUIDetailView::PostUpdate() {
  // Called every frame: only a device made anew since the last one counts.
  const CDspBaseMain* main = GetDisplayDriver();
  const uint32_t resets = main ? main->GetDeviceResets() : 0;
  // With 3 stored and 4 read, the panel is hidden and shown once, and storing 4 below stops it
  // happening again next frame.
  if (resets != m_deviceResets && m_current && m_selection) {
    m_current->Hide();
    m_current->Show(*m_selection->GetSelection(0), *m_selection->GetSelection(1));
  }
  // Stored even when no panel is current, so that a reset seen in the meantime does not make a
  // later panel be shown twice.
  m_deviceResets = resets;
  CUIScreenLayer::PostUpdate();
}

void CGUIDetailView::RenderBatches(CDspView* view) {
  if (m_current) m_current->OnRender(view);
  CUIScreenLayer::RenderBatches(view);
}

void CGUIDetailView::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, kSaveVersion);
  StreamWrite<uint32_t>(out, m_quickActionsOpen);
}

void CGUIDetailView::Load(CBaseStreamInput& in) {
  // The version is not tested: only version 0 was ever written.
  (void)StreamRead<uint8_t>(in);
  const uint32_t open = StreamRead<uint32_t>(in);
  m_quickActionsOpen = open != 0 ? 1 : 0;
  if (m_quickActionsOpen) return;
  // For the closed state the back is put one width to the left of where it is: a back from 0 to
  // 120 goes to -120 to 0. The rectangle it has now is taken as the open one.
  const SUIRect r = m_quickActionsBack->GetRect();
  m_quickActionsBack->SetRect({r.left - r.Width(), r.top, r.left, r.bottom}, 1);
}

// Without a mouse event or a game widget nothing is posted and the list is dropped. The modifiers
// and the event kind travel along so that the receiver can tell one kind of click from another.
void CGUIDetailView::PostEntitiesEvent(int32_t code, const CUIMouseEvent* e, std::vector<SGdEntityRef> entities) {
  if (!e || !m_gameWidget) return;
  m_gameWidget->PostEvent(new CGUIEventDetailView(code, static_cast<int32_t>(e->GetModifiers()),
                                                  static_cast<uint32_t>(e->GetKind()), std::move(entities)));
}

// The tool handlers act on every mouse event they are given, even a null one, as they do not read
// it; without a game widget or controls they do nothing.
void CGUIDetailView::OnFollowButton(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  if (CGUIGameControls* controls = m_gameWidget ? m_gameWidget->GetControls() : nullptr) controls->ToggleFollowTool();
}

void CGUIDetailView::OnScoutButton(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  if (CGUIGameControls* controls = m_gameWidget ? m_gameWidget->GetControls() : nullptr) controls->ToggleScoutTool();
}

void CGUIDetailView::OnPatrolButton(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  if (CGUIGameControls* controls = m_gameWidget ? m_gameWidget->GetControls() : nullptr) controls->TogglePatrolTool();
}

void CGUIDetailView::OnCrusadeButton(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  if (CGUIGameControls* controls = m_gameWidget ? m_gameWidget->GetControls() : nullptr) controls->ToggleCrusadeTool();
}

void CGUIDetailView::OnHoldButton(CUIWidget* /*sender*/, const CUIMouseEvent* e) {
  if (!e || !m_gameWidget) return;
  // Whatever item the mouse holds is dropped before the order is posted; without a dialog manager
  // the order is still posted.
  if (CGUIIngameDialogManager* dialogs = m_gameWidget->GetIngameDialogManager()) dialogs->DropMouseItem();
  m_gameWidget->PostEvent(new CGUIEventGroupCommand(kGUIEventHoldPosition, static_cast<int32_t>(e->GetModifiers()),
                                                    static_cast<uint32_t>(e->GetKind()), 0));
}

void CGUIDetailView::OnQuickActionsButton(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  // The flag is flipped first, since both the slide and the texture are chosen from the new value.
  m_quickActionsOpen = m_quickActionsOpen ? 0 : 1;
  if (m_slider) m_slider->SlideGroup(kQuickActionPanelGroup, m_quickActionsOpen != 0);
  m_quickActionsButton->SetTexture(m_quickActionsOpen ? "base/gfx/ui/detail_view/detail_button_slider_down.tga"
                                                      : "base/gfx/ui/detail_view/detail_button_slider_up.tga",
                                   0);
}

void CGUIDetailView::OnIdleWorkerButton(CUIWidget* /*sender*/, const CUIMouseEvent* e) {
  // The list is empty here and in the two handlers below: the event names only the request, not
  // the entities it concerns.
  PostEntitiesEvent(kGUIEventIdleWorker, e, {});
}

void CGUIDetailView::OnArmyButton(CUIWidget* /*sender*/, const CUIMouseEvent* e) {
  PostEntitiesEvent(kGUIEventArmy, e, {});
}

void CGUIDetailView::OnNextEnemyButton(CUIWidget* /*sender*/, const CUIMouseEvent* e) {
  PostEntitiesEvent(kGUIEventNextEnemy, e, {});
}

void CGUIDetailView::OnPreviewClick(CUIWidget* sender, const CUIMouseEvent* e) {
  if (m_current) m_current->OnPreviewClick(sender, e);
}
