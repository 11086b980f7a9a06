// The game widget's notices of a networked game's session: a player left it,
// or it ended under the running game.

#include "base/BaseFormat.h"
#include "gd/core/GtGameSettings.h"
#include "gui/GUIDelegates.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIHelpers.h"
#include "gui/GUILocalization.h"
#include "ui/UIDesktop.h"
#include "ui/UIEvent.h"
#include "ui/UIMessageBoxDialog.h"

namespace {

void PostCloseOfGame(const CUIWidget* widget) {
  if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->PostEvent(new CUICloseEvent(widget));
}

}  // namespace

void CGUIGameWidget::OnPlayerLeftSession(const std::u16string& playerName) {
  GUIShowMessageBox(u"Network", FormatPositional(u"%1% has left the session!", {playerName}), kMessageBoxButtonsOk);
}

void CGUIGameWidget::OnSessionTerminated() {
  const auto answer = GUIResultDelegate(this, &CGUIGameWidget::OnSessionEndAnswered);
  GUIShowMessageBox(GetLocalizedText("MBNetworkCaption"), GetLocalizedText("MBSessionTerminatedText"),
                    kMessageBoxButtonsOk, &answer);
}

void CGUIGameWidget::OnSessionEndAnswered(CUIDialog* /*dialog*/, EMessageBoxResult /*result*/) {
  // The game-over dialog's question, still open, closes the game when answered.
  if (m_replayQuestion == EReplayQuestion::Open) return;
  if (GetGameMode() != kGdGameModeVersus || m_replayQuestion == EReplayQuestion::Answered) {
    PostCloseOfGame(this);
    return;
  }
  m_replayQuestion = EReplayQuestion::Open;
  const auto answer = GUIResultDelegate(this, &CGUIGameWidget::OnSessionReplayAnswered);
  GUIShowMessageBox(GetLocalizedText("MBSaveReplayCaption"), GetLocalizedText("MBSaveReplayText"),
                    kMessageBoxButtonsYesNo, &answer);
}

void CGUIGameWidget::OnSessionReplayAnswered(CUIDialog* /*dialog*/, EMessageBoxResult result) {
  m_replayQuestion = EReplayQuestion::Answered;
  if (result == kMessageBoxYes) SaveReplay();
  PostCloseOfGame(this);
}
