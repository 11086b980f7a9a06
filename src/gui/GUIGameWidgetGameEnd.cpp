// The game widget at the end of a game: the local player's defeat and
// victory, the desync notice, the domination game's score and the party's
// switch to another map of the campaign.
#include <boost/format.hpp>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/BaseMemoryStream.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "base/Config.h"
#include "base/DbgLogger.h"
#include "gd/GdMain.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdEntityRef.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdTeamManager.h"
#include "gui/GUIDialogIngameGameOver.h"
#include "gui/GUIDialogIngameMenu.h"
#include "gui/GUIEvents.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIHelpers.h"
#include "gui/GUILocalization.h"
#include "gui/GUIMiniMap.h"
#include "gui/GUIOutcryLayer.h"
#include "gui/GUIPanelSlider.h"
#include "gui/GUITimerDisplay.h"
#include "gui/GUITutorialWidget.h"
#include "log/LogCampaign.h"
#include "log/LogGameStart.h"
#include "log/LogGenTeamStartup.h"
#include "log/LogSaveGame.h"
#include "log/LogTrigger.h"
#include "log/LogTypeBase.h"
#include "platform/MessageBox.h"
#include "rpg/RPGData.h"
#include "ui/UIDesktop.h"
#include "ui/UIEvent.h"
#include "ui/UILabel.h"
#include "ui/UIMessageBoxDialog.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr const char* kDesyncLabel = "gui_desync_label";
// The bytes 255, 0, 255, 255 in memory order.
constexpr uint32_t kDesyncLabelColour = 0xFFFF00FF;

void GameEndLogWarning(const char* what, const std::string& detail) {
  CDbgLogger::Instance()->LogFormatted(kLogWarn, "GUI", "%s: %s", what, detail.c_str());
}

void PostCloseOfWidget(const CUIWidget* widget) {
  if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->PostEvent(new CUICloseEvent(widget));
}

// The digit at a place of the text less `base`; -1 past the text's end.
int32_t DigitAt(const std::string& text, size_t place, char base) {
  return place < text.size() ? text[place] - base : -1;
}

}  // namespace

// ---- Defeat and victory ---------------------------------------------------------------

void CGUIGameWidget::OnGameOver(CGdPlayerBase* player, const std::string& avatarTag, const std::string& text) {
  if (player == nullptr || player != m_localPlayer || m_replay) return;
  if (CConfig::Instance()->GetInt("gui", "ignore_gameover", 0) != 0) {
    if (m_outcryLayer) {
      m_outcryLayer->AddOutcry("", "", (boost::format("GAME-OVER for entity %1% (Player-Listener)") % player->GetId()).str(),
                               kWhite, 0, "");
    }
    return;
  }
  if (m_miniMap) m_miniMap->CloseKillConfirmation();
  if (GetGameMode() != kGdGameModeSingle) {
    try {
      auto* defeat = new CGUIDialogIngameGameOverPvP(this);
      defeat->SetModal(1);
      AddChild(defeat);
    } catch (const std::exception& e) {
      GameEndLogWarning("The defeat dialog cannot be shown", e.what());
    }
    return;
  }
  const CGdIdAdministration* ids = m_gdMain ? &m_gdMain->GetIdAdministration() : nullptr;
  // A fallen avatar bears its tag with "_DEAD": the camera looks for that.
  const std::string deadTag = avatarTag + "_DEAD";
  const bool living = ids && !avatarTag.empty() && ids->GetEntityByScriptTag(avatarTag);
  const bool avatarThere = living || (ids && !avatarTag.empty() && ids->GetEntityByScriptTag(deadTag));
  if (!avatarThere) {
    ShowGameOverDialog();
    return;
  }
  if (m_outcryLayer) {
    // The closing line stays up while the dialog is awaited, and nothing
    // else queues behind it.
    m_outcryLayer->Clear();
    m_outcryLayer->SetNoTimeout(true);
    if (!text.empty()) m_outcryLayer->AddGameOverText(text);
    m_outcryLayer->SetLocked(true);
    m_outcryLayer->ShowFirstEntry();
    m_outcryLayer->SetVisible(1);
  }
  if (m_tutorialWidget) m_tutorialWidget->SetVisible(0);
  // The camera flies to the avatar (the HUD's game-over group slides off);
  // a click or a key then opens the dialog.
  RunGameOverCamera(living ? avatarTag : deadTag, [this] { ShowGameOverDialog(); });
}

void CGUIGameWidget::ShowGameOverDialog() {
  try {
    auto* dialog = new CGUIDialogIngameGameOver(this);
    dialog->SetModal(1);
    AddChild(dialog);
  } catch (const std::exception& e) {
    // Without its layout the game goes on; the menu still leads out.
    GameEndLogWarning("The game-over dialog cannot be shown", e.what());
  }
}

void CGUIGameWidget::OnGameWon(CGdPlayerBase* player) {
  if (player == nullptr || player != m_localPlayer || m_replay) return;
  // A lost game stays lost: its dialog is already up or on its way.
  if (player->GetGameOver() != 0) return;
  if (CConfig::Instance()->GetInt("gui", "ignore_gameover", 0) != 0) {
    if (m_outcryLayer) {
      m_outcryLayer->AddOutcry("", "", (boost::format("VICTORY for entity %1% (Player-Listener)") % player->GetId()).str(),
                               kWhite, 0, "");
    }
    return;
  }
  // A campaign's victory is its scripts' (credits, the next map).
  if (GetGameMode() == kGdGameModeSingle) return;
  try {
    auto* victory = new CGUIDialogIngameVictoryPvP(this);
    victory->SetModal(1);
    AddChild(victory);
  } catch (const std::exception& e) {
    GameEndLogWarning("The victory dialog cannot be shown", e.what());
  }
}

void CGUIGameWidget::OnFigureTeleported(CGdPlayerBase* player, CGdFigure* figure) {
  if (player == nullptr || player != m_localPlayer || figure == nullptr) return;
  m_portalValue = 0;
  JumpCameraToEntity(figure->GetRef(), 0);
}

void CGUIGameWidget::OnPlayerDestroyed(CGdPlayerBase* player) {
  if (player == nullptr || player != m_localPlayer) return;
  m_localPlayer->RemoveListener(static_cast<CGdPlayerBaseListener*>(this));
  m_localPlayer = nullptr;
}

// ---- Desync ---------------------------------------------------------------------------

void CGUIGameWidget::CheckDesync() {
  if (!m_gdMain || m_desyncShown) return;
  const uint32_t desynced = m_gdMain->IsDesynced();
  if (!desynced) return;
  if (CConfig::Instance()->GetInt("gui", "mp_ignore_desync", 0) != 0) {
    if (!FindChild(kDesyncLabel)) {
      auto* label = new CUILabel(kDesyncLabel, u"", SUIRect{924, 80, 1024, 100}, nullptr);
      label->SetBackgroundColor(kDesyncLabelColour);
      label->SetText(u"Desync!!!!");
      AddChild(label);
    }
  } else {
    const CBaseDelegateImpl2<CGUIGameWidget, CUIDialog*, EMessageBoxResult> answer(this,
                                                                                    &CGUIGameWidget::OnDesyncAnswered);
    GUIShowMessageBox(GetLocalizedText("ErrCaption"), GetLocalizedText("ErrDeSync"), kMessageBoxButtonsOk, &answer);
  }
  m_desyncShown = desynced;
}

void CGUIGameWidget::OnDesyncAnswered(CUIDialog* /*dialog*/, EMessageBoxResult /*result*/) { PostCloseOfWidget(this); }

// ---- Domination ---------------------------------------------------------------------

void CGUIGameWidget::OnDisplayVisualText(std::string text) {
  SDominationScore& d = m_domination;
  // Each word's digits stand at fixed places from the start of the whole
  // text; a place past its end or a digit out of range changes nothing.
  if (text.find("start") != std::string::npos) {
    const int32_t teams = DigitAt(text, 5, '0');
    const int32_t points = DigitAt(text, 7, '0');
    if (teams >= 0 && teams <= 4) d.teams = teams;
    if (points >= 0 && points <= 5) d.points = points;
  }
  if (text.find("give") != std::string::npos) {
    const int32_t team = DigitAt(text, 8, '1');
    if (team >= 0 && team < 4) ++d.scores[team];
  }
  if (text.find("dom") != std::string::npos) {
    const int32_t point = DigitAt(text, 3, '1');
    const int32_t owner = DigitAt(text, 8, '1');
    if (point >= 0 && point < 5 && owner >= 0 && owner < 4) d.owners[point] = owner;
  }
  uint32_t counts[4] = {};
  for (int32_t p = 0; p < d.points; ++p) {
    if (d.owners[p] >= 0) ++counts[d.owners[p]];
  }
  CGdIdAdministration* ids = m_gdMain ? &m_gdMain->GetIdAdministration() : nullptr;
  for (int32_t team = 0; team < d.teams && ids; ++team) {
    if (d.scores[team] <= 1000) continue;
    for (int32_t n = 1; n <= 4; ++n) {
      auto* player = dynamic_cast<CGdPlayerBase*>(ids->GetEntityByScriptTag((boost::format("pl_player %d") % n).str()));
      if (!player || (player->GetCategory() != kGdCategoryPlayer && player->GetCategory() != kGdCategoryAiClan)) continue;
      const uint32_t bit = 1u << (n - 1);
      if (player->GetGameOver() != 0 || (m_dominationEnded & bit)) continue;
      m_dominationEnded |= bit;
      if (player->GetTeam() == team + 4) {
        player->NotifyGameWon();
      } else {
        player->NotifyGameOver("", "");
      }
    }
  }
  if (m_textDisplays[0]) {
    m_textDisplays[0]->ShowText((boost::format("%s Team %d: %d + %d \n\n") % "" % 1 % d.scores[0] % counts[0]).str());
  }
  if (m_textDisplays[1]) {
    m_textDisplays[1]->ShowText((boost::format("%s Team %d: %d + %d ") % "" % 2 % d.scores[1] % counts[1]).str());
  }
  std::string teamName;
  if (ids) {
    const CGdPlayerBase* local = GetLocalPlayer();
    teamName = ids->GetTeamManager()->GetTeamName(local ? local->GetTeam() : 0);
  }
  const int32_t localTeam = teamName.empty() ? -1 : teamName[0] - '1';
  if (m_textDisplays[2] && localTeam >= 0 && localTeam < 4) {
    m_textDisplays[2]->ShowText((boost::format("%d / 1000") % d.scores[localTeam]).str());
  }
}
