/*
 * Ends a lost campaign with three ways out: load the avatar's newest savegame, pick another one in
 * the load dialog, or close the game widget. The constructor looks up the newest savegame once and
 * remembers the trigger's current step, and Update measures against that step to decide when the
 * game holds. Leaving goes through posted events, so the click handlers return before anything is
 * closed. The victory dialog at the end just hands its own layout and button to the PvP game-over
 * dialog.
 */
#include "gui/GUIDialogIngameGameOver.h"

#include <exception>

#include "base/DbgLogger.h"
#include "base/StringConversion.h"
#include "gui/GUIDelegates.h"
#include "gui/GUIEvents.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIHelpers.h"
#include "gui/GUIDialogIngameCampaign.h"
#include "log/LogSaveGame.h"
#include "log/LogTrigger.h"
#include "rpg/RPGData.h"
#include "ui/UIDesktop.h"
#include "ui/UIEvent.h"
#include "ui/UILayoutFile.h"
#include "ui/UIScreenLayout.h"

namespace {

void PostCloseOf(const CUIWidget* widget) {
  if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->PostEvent(new CUICloseEvent(widget));
}

}  // namespace

std::string GUIFindLatestSavegame(const std::u16string& avatarName) {
  if (avatarName.empty() || !CanNameSavegame(avatarName)) return {};
  // The "~" ends the avatar's name in the search text: for "Ann" it is "Ann~", which does not
  // match the savegames of "Anna" ("Anna~...").
  const std::string full = GetNewestSavegame(WideToUtf8(avatarName) + "~");
  return full.empty() ? full : GUIMakeRelativeToFolder(full, GetSaveFolder());
}

// ---- Campaign game over ---------------------------------------------------------

CGUIDialogIngameGameOver::CGUIDialogIngameGameOver(CGUIGameWidget* widget)
    : CGUIDialogIngameGameOver(widget, CUILayoutFile(kLayout, UIIsWideScreen() != 0, "GUI")) {}

CGUIDialogIngameGameOver::CGUIDialogIngameGameOver(CGUIGameWidget* widget, CUILayoutFile&& layout)
    : CUIDialog(nullptr, layout.Root()), m_widget(widget) {
  // The step is taken before the first Update, so the delay counts from the dialog's creation and
  // not from the game's start.
  m_startStep = CurrentStep();
  if (const CRPGData* party = m_widget ? m_widget->GetLocalRPGData() : nullptr)
    m_lastSavegame = GUIFindLatestSavegame(party->GetAvatar().GetName());
  CUIWidget& last = UIRequireWidget(*this, layout.GetPath(), kLastSavegameButton);
  last.SetRecord<kRecClick>(GUIClickDelegate(this, &CGUIDialogIngameGameOver::OnLastSavegameClicked));
  // Without a savegame the button stays visible but disabled; the click handler tests the path
  // again.
  last.SetEnabled(m_lastSavegame.empty() ? 0 : 1);
  UIRequireWidget(*this, layout.GetPath(), kLoadMenuButton)
      .SetRecord<kRecClick>(GUIClickDelegate(this, &CGUIDialogIngameGameOver::OnLoadMenuClicked));
  UIRequireWidget(*this, layout.GetPath(), kMainMenuButton)
      .SetRecord<kRecClick>(GUIClickDelegate(this, &CGUIDialogIngameGameOver::OnMainMenuClicked));
}

// Resumes only if Update reached the hold; a dialog closed during the first steps leaves the pause
// state alone.
CGUIDialogIngameGameOver::~CGUIDialogIngameGameOver() {
  if (m_widget && m_paused) m_widget->SetPaused(false);
}

uint32_t CGUIDialogIngameGameOver::CurrentStep() const {
  const CLogTriggerBase* trigger = m_widget ? m_widget->GetTrigger() : nullptr;
  return trigger ? trigger->GetStep() : 0;
}

void CGUIDialogIngameGameOver::Update() {
  // The world plays on a moment behind the dialog (the fall of the avatar),
  // then holds.
  if (m_widget && CurrentStep() - m_startStep > kStepsBeforePause) {
    // With a start step of 100, steps 101 to 105 play on and step 106 (a difference of 6) pauses.
    // The test repeats at each Update, so the pause returns if something else resumes the game
    // meanwhile.
    if (!m_widget->IsPaused()) m_widget->SetPaused(true);
    m_paused = true;
  }
  CUIDialog::Update();
}

void CGUIDialogIngameGameOver::OnLastSavegameClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  if (m_lastSavegame.empty() || !m_widget) return;
  m_widget->PostEvent(new CGUIEventLoadSavegame(m_lastSavegame, 0));
  PostCloseOf(this);
}

void CGUIDialogIngameGameOver::OnLoadMenuClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  if (!m_widget) return;
  CUIDialog* load = nullptr;
  try {
    // The constructor throws on a missing layout or widget. Nothing has been attached by then, so
    // this dialog stays usable with its other buttons.
    load = new CGUIDialogIngameLoadCampaign(m_widget);
  } catch (const std::exception& e) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "GUI", "The load dialog cannot be shown: %s", e.what());
    return;
  }
  load->SetResultDelegate(
      GUIResultDelegate(this, &CGUIDialogIngameGameOver::OnLoadResult));
  load->SetModal(1);
  m_widget->AddChild(load);
}

void CGUIDialogIngameGameOver::OnLoadResult(CUIDialog* dialog, EMessageBoxResult result) {
  // Ok: a savegame load was asked for, which ends this game too.
  if (result == kMessageBoxOk) PostCloseOf(this);
  // The load dialog is closed on any result. After a cancel this dialog is still there beneath it
  // for another choice.
  PostCloseOf(dialog);
}

void CGUIDialogIngameGameOver::OnMainMenuClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  // Closes the game widget, not just this dialog.
  if (m_widget) PostCloseOf(m_widget);
}

// ---- Victory ----------------------------------------------------------------------

CGUIDialogIngameVictoryPvP::CGUIDialogIngameVictoryPvP(CGUIGameWidget* widget)
    : CGUIDialogIngameGameOverPvP(widget, CUILayoutFile(kLayout, UIIsWideScreen() != 0, "GUI"), kMainMenuButton,
                                  false) {}
