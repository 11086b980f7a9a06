/*
 * Runs the in-game menu, the pause layer and the end dialog of a versus game. The menu pauses the
 * game while it exists, shows the buttons its game mode allows and hides itself while a load, save
 * or options dialog is open; that dialog's result handler closes it and decides whether the menu
 * returns. The pause layer holds the game in the same way until a key ends it. The end dialog does
 * not pause; it leads through an optional host question and the replay question to closing the
 * game widget, sharing the replay question's state through that widget.
 */
#include "gui/GUIDialogIngameMenu.h"

#include <algorithm>
#include <exception>
#include <span>

#include "base/DbgLogger.h"
#include "gui/GUIDelegates.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIHelpers.h"
#include "gui/GUILocalization.h"
#include "gui/GUIDialogOptions.h"
#include "gui/GUIDialogIngameCampaign.h"
#include "log/LogCmdSender.h"
#include "ui/UIDesktop.h"
#include "ui/UIEvent.h"
#include "ui/UILayoutFile.h"
#include "ui/UIMessageBoxDialog.h"
#include "ui/UIScreenLayout.h"

namespace {

constexpr int32_t kKeyP = 25;
constexpr int32_t kKeyEscape = 48;
constexpr int32_t kKeyPause = 59;

// The layout the constructor built last; the interface reads them as the
// menu's geometry.
float g_buttonLeft = 35.0f;
float g_buttonWidth = 214.0f;

// Queues the close, so a handler may still use its members after calling this. Without a desktop
// nothing happens.
void PostClose(const CUIWidget* widget) {
  if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->PostEvent(new CUICloseEvent(widget));
}

void LogDialogError(const char* what, const std::exception& e) {
  CDbgLogger::Instance()->LogFormatted(kLogWarn, "GUI", "%s: %s", what, e.what());
}

}  // namespace

// ---- In-game menu -----------------------------------------------------------------

CGUIDialogIngameMenu::CGUIDialogIngameMenu(CGUIGameWidget* widget)
    : CGUIDialogIngameMenu(widget, CUILayoutFile(kLayout, false, "GUI"), 35.0f, 214.0f) {}

CGUIDialogIngameMenu::CGUIDialogIngameMenu(CGUIGameWidget* widget, uint32_t /*wide*/)
    : CGUIDialogIngameMenu(widget, CUILayoutFile(kLayout, true, "GUI"), 26.25f, 160.5f) {}

CGUIDialogIngameMenu::CGUIDialogIngameMenu(CGUIGameWidget* widget, CUILayoutFile&& layout, float left, float width)
    : CUIDialog(nullptr, layout.Root()), m_widget(widget) {
  // Both values must be set before InitButtons, which builds the button rectangles from them.
  g_buttonLeft = left;
  g_buttonWidth = width;
  InitButtons(layout);
  // Comes after InitButtons, which throws when a button is missing; a menu that fails to build
  // thus leaves the game running.
  if (m_widget) m_widget->SetPaused(true);
}

CGUIDialogIngameMenu::~CGUIDialogIngameMenu() {
  // Covers the ways out that do not resume by themselves, such as closing after a savegame load
  // was requested.
  if (m_widget) m_widget->SetPaused(false);
}

float CGUIDialogIngameMenu::GetButtonLeft() { return g_buttonLeft; }
float CGUIDialogIngameMenu::GetButtonWidth() { return g_buttonWidth; }

void CGUIDialogIngameMenu::InitButtons(const CUILayoutFile& layout) {
  using Handler = void (CGUIDialogIngameMenu::*)(CUIWidget*, const CUIMouseEvent*);
  // The order must match EButton and kButtonNames, because one index picks the widget, its name
  // and its handler. A new button needs an entry at the same place in each.
  static constexpr Handler kHandlers[kButtonCount] = {
      &CGUIDialogIngameMenu::OnLoadClicked,     &CGUIDialogIngameMenu::OnSaveClicked,
      &CGUIDialogIngameMenu::OnOptionsClicked,  &CGUIDialogIngameMenu::OnMainMenuClicked,
      &CGUIDialogIngameMenu::OnBackClicked,     &CGUIDialogIngameMenu::OnGiveUpClicked};
  for (uint32_t i = 0; i < kButtonCount; ++i) {
    m_buttons[i] = &UIRequireWidget(*this, layout.GetPath(), kButtonNames[i]);
    m_buttons[i]->SetRecord<kRecClick>(GUIClickDelegate(this, kHandlers[i]));
    // All buttons start hidden and the mode's rows are shown below, so a button absent from the
    // row list stays hidden although its handler is set.
    m_buttons[i]->SetVisible(0);
  }
  static constexpr EButton kSingle[] = {kLoad, kSave, kOptions, kMainMenu, kBack};
  static constexpr EButton kCoop[] = {kOptions, kMainMenu, kBack};
  static constexpr EButton kVersus[] = {kOptions, kGiveUp, kBack};
  std::span<const EButton> rows;
  // Without a widget the mode counts as 0, which shows no button and leaves the box as the layout
  // made it.
  switch (m_widget ? m_widget->GetGameMode() : 0) {
    case 1: rows = kSingle; break;
    case 2: rows = kCoop; break;
    case 3: rows = kVersus; break;
    default: break;  // other modes show no button
  }
  float top = kFirstRow;
  for (EButton b : rows) {
    m_buttons[b]->SetVisible(1);
    // Rows are stacked by their order in the list, not by their index, so a shorter list leaves no
    // gaps. With left 35 and width 214 the right edge is 249; the wide layout gives 26.25 + 160.5
    // = 186.75.
    m_buttons[b]->SetRect(SUIRect{g_buttonLeft, top, g_buttonLeft + g_buttonWidth, top + kButtonHeight}, 1);
    top += kRowStep;
  }
  // The box ends below the last row the mode shows, with the margin the
  // layout leaves below a full column of rows.
  if (!rows.empty()) {
    const SUIRect box = GetRect();
    // The bottom of a column with all five single-player rows, four steps below the first. It is
    // the reference for the margin whatever the current mode shows.
    const float fullBottom = kFirstRow + static_cast<float>(std::size(kSingle) - 1) * kRowStep + kButtonHeight;
    const float margin = box.Height() - fullBottom;
    SUIRect fitted = box;
    // After the loop top lies one step past the last row, hence the subtraction. With three rows
    // instead of five the box becomes two row steps shorter. If the layout's box is lower than the
    // full column, the margin counts as 0 and the box ends at the last button's bottom edge.
    fitted.bottom = box.top + top - kRowStep + kButtonHeight + std::max(margin, 0.0f);
    SetRect(fitted, 1);
  }
}

int32_t CGUIDialogIngameMenu::OnKeyUp(const CUIKeyboardEvent* e) {
  if (e->GetKey() != kKeyEscape) return CUIWidget::OnKeyUp(e);
  FireResult(kMessageBoxCancel);
  // Reads m_widget after the result was fired, so the receiver of the result must not delete the
  // menu at once but post its close.
  if (m_widget) m_widget->SetPaused(false);
  return 1;
}

// Takes a finished dialog: the callers construct it in the argument, so a constructor that throws
// skips this method and the menu stays visible. Each onResult handler has to close the dialog, and
// to show the menu again if the player returns to it.
void CGUIDialogIngameMenu::OpenSubDialog(CUIDialog* dialog,
                                         void (CGUIDialogIngameMenu::*onResult)(CUIDialog*, EMessageBoxResult)) {
  dialog->SetResultDelegate(GUIResultDelegate(this, onResult));
  dialog->SetModal(1);
  if (m_widget) m_widget->AddChild(dialog);
  SetVisible(0);
}

void CGUIDialogIngameMenu::OnLoadClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  try {
    OpenSubDialog(new CGUIDialogIngameLoadCampaign(m_widget), &CGUIDialogIngameMenu::OnLoadResult);
  } catch (const std::exception& e) {
    LogDialogError("The load dialog cannot be shown", e);
  }
}

void CGUIDialogIngameMenu::OnSaveClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  try {
    OpenSubDialog(new CGUIDialogIngameSaveCampaign(m_widget), &CGUIDialogIngameMenu::OnSaveResult);
  } catch (const std::exception& e) {
    LogDialogError("The save dialog cannot be shown", e);
  }
}

void CGUIDialogIngameMenu::OnOptionsClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  try {
    auto* dialog = UIIsWideScreen() ? new CGUIDialogOptions(m_widget, 1, 1) : new CGUIDialogOptions(m_widget, 1);
    OpenSubDialog(dialog, &CGUIDialogIngameMenu::OnOptionsResult);
  } catch (const std::exception& e) {
    LogDialogError("The options cannot be shown", e);
  }
}

void CGUIDialogIngameMenu::OnMainMenuClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  // Only the wording depends on being host; both questions end in OnQuitAnswered, and a refusal
  // leaves the menu open.
  const bool host = m_widget && m_widget->IsHost();
  const auto answer = GUIResultDelegate(this, &CGUIDialogIngameMenu::OnQuitAnswered);
  GUIShowMessageBox(GetLocalizedText(host ? "MBHostLeaveCoopCaption" : "MBQuitGameCaption"),
                    GetLocalizedText(host ? "MBHostLeaveCoopText" : "MBMessageConfirmQuit"),
                    kMessageBoxButtonsOkCancel, &answer);
}

void CGUIDialogIngameMenu::OnQuitAnswered(CUIDialog* /*dialog*/, EMessageBoxResult result) {
  // The game widget's close ends the game and shows the menus that started it.
  if (result == kMessageBoxOk && m_widget) PostClose(m_widget);
}

void CGUIDialogIngameMenu::OnBackClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  if (m_widget) m_widget->SetPaused(false);
  // Reports Ok where Escape reports Cancel; the game is resumed either way.
  FireResult(kMessageBoxOk);
}

void CGUIDialogIngameMenu::OnGiveUpClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  if (m_gaveUp) return;
  // Set before the command goes out. The menu lives on until its posted close is handled, and a
  // second click in that time must not send another quit command.
  m_gaveUp = true;
  if (CLogCmdSender* sender = m_widget ? m_widget->GetCmdSender() : nullptr) sender->SendCmdPlayerQuit();
  if (m_widget) m_widget->SetPaused(false);
  PostClose(this);
}

void CGUIDialogIngameMenu::OnLoadResult(CUIDialog* dialog, EMessageBoxResult result) {
  PostClose(dialog);
  // Cancel means no savegame was chosen, so the menu comes back. Ok means a load was requested, so
  // the menu closes along with the load dialog.
  if (result == kMessageBoxCancel) {
    SetVisible(1);
    return;
  }
  SetVisible(0);
  if (result == kMessageBoxOk) PostClose(this);
}

void CGUIDialogIngameMenu::OnSaveResult(CUIDialog* dialog, EMessageBoxResult /*result*/) {
  PostClose(dialog);
  // Unlike after loading, the running game goes on after a save, so every result leads back to the
  // menu.
  SetVisible(1);
}

void CGUIDialogIngameMenu::OnOptionsResult(CUIDialog* dialog, EMessageBoxResult /*result*/) {
  PostClose(dialog);
  SetVisible(1);
}

// ---- Pause layer ------------------------------------------------------------------

CGUIPauseLayerDialog::CGUIPauseLayerDialog(CUIWidget* /*parent*/, CGUIGameWidget* widget)
    : CGUIPauseLayerDialog(widget, CUILayoutFile(kLayout, false, "GUI")) {}

CGUIPauseLayerDialog::CGUIPauseLayerDialog(CGUIGameWidget* widget, CUILayoutFile&& layout)
    : CUIDialog(nullptr, layout.Root()), m_widget(widget) {
  // Paired with the destructor: the pause lasts as long as the layer exists, and the key handler
  // need not resume.
  if (m_widget) m_widget->SetPaused(true);
}

CGUIPauseLayerDialog::~CGUIPauseLayerDialog() {
  if (m_widget) m_widget->SetPaused(false);
}

int32_t CGUIPauseLayerDialog::OnKeyUp(const CUIKeyboardEvent* e) {
  const int32_t key = e->GetKey();
  if (key == kKeyP || key == kKeyEscape || key == kKeyPause) FireResult(kMessageBoxCancel);
  // Returns 1 for every key, not just the three closing ones, and does not call the base class, so
  // other keys have no effect in the layer.
  return 1;
}

// ---- Defeat dialog ----------------------------------------------------------------

CGUIDialogIngameGameOverPvP::CGUIDialogIngameGameOverPvP(CGUIGameWidget* widget)
    : CGUIDialogIngameGameOverPvP(widget, CUILayoutFile(kLayout, UIIsWideScreen() != 0, "GUI"), kMainMenuButton,
                                  true) {}

// The button name and askHost are parameters so that a derived dialog can reuse the whole way out
// with its own layout; with askHost false a click goes straight to the replay question.
CGUIDialogIngameGameOverPvP::CGUIDialogIngameGameOverPvP(CGUIGameWidget* widget, CUILayoutFile&& layout,
                                                         const char* button, bool askHost)
    : CUIDialog(nullptr, layout.Root()), m_widget(widget), m_askHost(askHost) {
  UIRequireWidget(*this, layout.GetPath(), button)
      .SetRecord<kRecClick>(GUIClickDelegate(this, &CGUIDialogIngameGameOverPvP::OnMainMenuClicked));
}

// It never paused: a defeat does not stop the others' game.
CGUIDialogIngameGameOverPvP::~CGUIDialogIngameGameOverPvP() = default;

void CGUIDialogIngameGameOverPvP::OnMainMenuClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  if (m_asking) return;
  // Blocks further clicks while a question is open, which would otherwise stack message boxes. A
  // refusal clears it again so that the button works once more.
  m_asking = true;
  if (m_askHost && m_widget && m_widget->IsHost()) {
    const auto answer = GUIResultDelegate(this, &CGUIDialogIngameGameOverPvP::OnLeaveAnswered);
    GUIShowMessageBox(GetLocalizedText("MBHostLeavePvPCaption"), GetLocalizedText("MBHostLeavePvPText"),
                      kMessageBoxButtonsOkCancel, &answer);
    return;
  }
  AskForReplay();
}

void CGUIDialogIngameGameOverPvP::OnLeaveAnswered(CUIDialog* /*dialog*/, EMessageBoxResult result) {
  if (result == kMessageBoxOk) AskForReplay();
  else m_asking = false;
}

void CGUIDialogIngameGameOverPvP::AskForReplay() {
  // Asked already at the session's end: answered, the game closes; open,
  // its answer closes the game.
  if (m_widget && m_widget->GetReplayQuestion() != CGUIGameWidget::EReplayQuestion::None) {
    // Answered closes the game without asking twice. Open returns without a second box, as the one
    // on screen will close the game.
    if (m_widget->GetReplayQuestion() == CGUIGameWidget::EReplayQuestion::Answered) PostClose(m_widget);
    return;
  }
  // Marked before the box appears, so that other code reading the state from the widget sees the
  // question as open.
  if (m_widget) m_widget->SetReplayQuestion(CGUIGameWidget::EReplayQuestion::Open);
  const auto answer = GUIResultDelegate(this, &CGUIDialogIngameGameOverPvP::OnReplayAnswered);
  GUIShowMessageBox(GetLocalizedText("MBSaveReplayCaption"), GetLocalizedText("MBSaveReplayText"),
                    kMessageBoxButtonsYesNo, &answer);
}

void CGUIDialogIngameGameOverPvP::OnReplayAnswered(CUIDialog* /*dialog*/, EMessageBoxResult result) {
  // Only Yes and No count as answers. Both close the game; they differ just in whether the replay
  // is saved.
  if (result != kMessageBoxYes && result != kMessageBoxNo) {
    // Escape closed the box: the dialog stays and may ask again.
    m_asking = false;
    if (m_widget) m_widget->SetReplayQuestion(CGUIGameWidget::EReplayQuestion::None);
    return;
  }
  if (m_widget) m_widget->SetReplayQuestion(CGUIGameWidget::EReplayQuestion::Answered);
  // The replay is saved before the close is posted, while the game widget still exists.
  if (result == kMessageBoxYes && m_widget) m_widget->SaveReplay();
  if (m_widget) PostClose(m_widget);
}
