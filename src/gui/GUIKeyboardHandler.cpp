/*
 * Turns key releases into game, debug and chat actions through three handlers that build on each
 * other. A release goes to the hot keys first, then to the debug keys and last to the base keys,
 * and each level passes it on whether or not it acted, so one key can have an effect at several
 * levels. Key presses matter only for Return, which opens the chat input. All actions go through
 * m_widget, and a null widget turns them off.
 */
#include "gui/GUIKeyboardHandler.h"

#include "base/BaseTimer.h"
#include "gd/entity/GdPlayerBase.h"
#include "gui/GUIChatLayer.h"
#include "gui/GUIDebugLogFileOutput.h"
#include "gui/GUIDebugOverlay.h"
#include "gui/GUIEvents.h"
#include "gui/GUIGameConsole.h"
#include "gui/GUIGameControls.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIHelpers.h"
#include "gui/GUIDialogIngameLog.h"
#include "gui/GUIIngameDialogManager.h"
#include "log/LogCmdSender.h"
#include "ui/UIEvent.h"
#include "ui/UIPressedKeys.h"

namespace {

// Key codes of the toolkit: letters are 10-35, F1-F12 36-47, keypad digits 87-96.
constexpr int32_t Letter(char c) { return 10 + (c - 'A'); }
constexpr int32_t kKeyF9 = 44;
constexpr int32_t kKeyF10 = 45;
constexpr int32_t kKeyF11 = 46;
constexpr int32_t kKeyF12 = 47;
constexpr int32_t kKeyEscape = 48;
constexpr int32_t kKeyBackspace = 51;
constexpr int32_t kKeyComma = 52;
constexpr int32_t kKeyPeriod = 53;
constexpr uint32_t kKeyReturn = 55;
constexpr int32_t kKeyLeftShift = 79;
constexpr int32_t kKeyRightShift = 80;
constexpr int32_t kKeyBackslash = 72;
constexpr int32_t kKeyPause = 59;
constexpr int32_t kKeyPadAdd = 65;
constexpr int32_t kKeyPad0 = 87;
constexpr int32_t kKeyPad9 = 96;
constexpr int32_t kKeyPadSubtract = 98;
constexpr int32_t kKeyPadMultiply = 99;
constexpr int32_t kKeyPadDivide = 100;

// Tested with a bitwise and, so either side's key is enough and further modifiers do not matter.
// Comparisons such as mods == 0 are the strict form.
constexpr uint32_t kCtrl = kUIModLeftCtrl | kUIModRightCtrl;
constexpr uint32_t kShift = kUIModLeftShift | kUIModRightShift;

constexpr uint32_t kGameModeSingle = 1;
constexpr uint32_t kGameModeVersus = 3;

}  // namespace

// ---- Base keys ------------------------------------------------------------------

int32_t CGUIKeyboardHandler::OnKeyUp(const CUIKeyboardEvent* e) {
  if (!m_widget) return 0;
  CGUIGameConsole* console = m_widget->GetGameConsole();
  const int32_t key = e->GetKey();
  const uint32_t mods = e->GetModifiers();
  if (!console) {
    // A game without its console layout plays on without a console.
  } else if (console->IsVisibleInHierarchy()) {
    // While the console is visible, this branch takes the event, so Ctrl+K does nothing until it
    // is closed. Escape counts only without modifiers.
    if (key == kKeyEscape && mods == 0) console->Close();
  } else if (key == Letter('K') && (mods & kCtrl) != 0) {
    // The console reaches into the running game: developers only.
    if (IsDebugModeEnabled()) console->Open();
  }
  if ((key == Letter('P') || key == kKeyPause) && mods == 0 && m_widget->CanPause() && !m_widget->IsPaused() &&
      !m_widget->IsReplay()) {
    // P and Pause only open the layer here; an already paused game, a replay or a game that cannot
    // pause ignores them. The Alt combinations of the debug keys do not reach this, because mods
    // must be 0.
    m_widget->OpenPauseLayer();
  }
  if (key == Letter('O') && (mods & kCtrl) != 0) m_widget->TakeScreenshot();
  return 0;
}

// ---- Debug keys -----------------------------------------------------------------

float CGUIKeyboardHandlerDebug::RaisedTimeScale(float scale, uint32_t modifiers) {
  // Starting at 1.0, a plain key gives 1.01, Shift 1.1 and the left Ctrl 2.0. Shift is tested
  // first, so with both held the step is 0.1.
  if (scale >= 99.0f) return 99.0f;
  if ((modifiers & kShift) != 0) return scale + 0.1f;
  // Only the left Ctrl: the right one alone counts as no modifier here.
  if ((modifiers & kUIModLeftCtrl) != 0) return scale + 1.0f;
  return scale + 0.01f;
}

float CGUIKeyboardHandlerDebug::LoweredTimeScale(float scale, uint32_t modifiers) {
  // At 0 or below, the result is 0 whatever the modifiers. Here the left Ctrl is tested before
  // Shift, so with both held the step is 1.0.
  if (scale <= 0.0f) return 0.0f;
  if ((modifiers & kUIModLeftCtrl) != 0) return scale - 1.0f;
  if ((modifiers & kShift) != 0) return scale - 0.1f;
  return scale - 0.01f;
}

int32_t CGUIKeyboardHandlerDebug::OnKeyUp(const CUIKeyboardEvent* e) {
  // A debug control value of 0 turns off all keys of this level, but the event still reaches the
  // base handler below.
  if (m_widget && m_widget->GetDebugControls() != 0) {
    const int32_t key = e->GetKey();
    const uint32_t mods = e->GetModifiers();
    CBaseTimer* timer = CBaseTimer::Instance();
    // The Ctrl rows act each on its own; then the first of the others.
    if (key == Letter('U') && (mods & kCtrl) != 0) m_widget->DebugPlaceUnit();
    if (key == Letter('Y') && (mods & kCtrl) != 0) m_widget->DebugCheatAtMouse();
    if (key == Letter('W') && (mods & kCtrl) != 0) {
      if (IGUIVisualWorld* world = m_widget->GetVisualWorld()) world->CycleRenderMode();
    }
    if (key == Letter('H') && (mods & kCtrl) != 0) m_widget->ShowUI(false);
    if (key == Letter('R') && (mods & kCtrl) != 0) m_widget->ShowUI(true);
    if (key == kKeyF10) {
      if (CGUIDebugLogFileOutput* log = m_widget->GetDebugLogOutput()) log->SetVisible(log->IsVisible() ? 0 : 1);
    } else if (key == kKeyF11) {
      IGUIVisualWorld* world = m_widget->GetVisualWorld();
      // Both the world and its overlay may be absent, and either case ends in a null pointer that
      // skips the call.
      if (IGUIDebugOverlay* overlay = world ? world->GetDebugOverlay() : nullptr) overlay->CycleColour();
    } else if (key >= kKeyPad0 && key <= kKeyPad9 && mods == 0) {
      // Only the local frame timer: the simulation's steps follow it, never a command.
      timer->SetTimeScale(static_cast<float>(key - kKeyPad0));
    } else if (key == kKeyPad0 + 1 && (mods & kCtrl) != 0) {
      // A take written by hand beside the game, flown with the keys below.
      m_widget->OnAddCameraTake("camera.tak", "", "");
    } else if (key == kKeyPad0 + 2 && (mods & kCtrl) != 0) {
      // The plain digits are taken by the time scale branch above, where keypad 5 sets 5.0 and
      // keypad 0 sets 0.0. That branch requires mods == 0, so the Ctrl combinations get this far.
      m_widget->OnCameraTrackBegin();
    } else if (key == kKeyPad0 + 3 && (mods & kCtrl) != 0) {
      m_widget->OnCameraTrackEnd();
    } else if (key == kKeyPadAdd) {
      // Accepted with any modifiers, since they choose the size of the step.
      timer->SetTimeScale(RaisedTimeScale(timer->GetTimeScale(), mods));
    } else if (key == kKeyPadSubtract) {
      timer->SetTimeScale(LoweredTimeScale(timer->GetTimeScale(), mods));
    } else if ((key == kKeyPause || key == Letter('P')) && (mods == kUIModLeftAlt || mods == kUIModRightAlt)) {
      // Exactly one Alt key must be held. This toggles the pause directly, without the pause layer
      // that plain P opens.
      if (m_widget->CanPause()) m_widget->SetPaused(!m_widget->IsPaused());
    } else if (key == kKeyBackslash) {
      if (IGUIVisualWorld* world = m_widget->GetVisualWorld()) world->ReloadLighting();
    } else if (key == Letter('N')) {
      if (IGUIVisualWorld* world = m_widget->GetVisualWorld()) world->CycleCamera();
    } else if (key == kKeyComma && (mods & kCtrl) != 0) {
      // Comma and period with Ctrl repeat keypad 2 and 3, which helps on keyboards without a
      // keypad.
      m_widget->OnCameraTrackBegin();
    } else if (key == kKeyPeriod && (mods & kCtrl) != 0) {
      m_widget->OnCameraTrackEnd();
    } else if (key == kKeyPadDivide && (mods & kCtrl) != 0) {
      m_widget->StartMovieRecording(0);
    } else if (key == kKeyPadMultiply && (mods & kCtrl) != 0) {
      m_widget->StopMovieRecording();
    } else if (key == Letter('Z') || key == Letter('X') || key == Letter('C') || key == Letter('V') ||
               key == Letter('B')) {
      DebugOverlayKey(key);
    }
  }
  return CGUIKeyboardHandler::OnKeyUp(e);
}

void CGUIKeyboardHandlerDebug::DebugOverlayKey(int32_t key) {
  // Uses m_widget unchecked, so it may be called only after the test in OnKeyUp.
  IGUIVisualWorld* world = m_widget->GetVisualWorld();
  IGUIDebugOverlay* overlay = world ? world->GetDebugOverlay() : nullptr;
  if (!overlay) return;
  if (key == Letter('Z')) {
    overlay->ToggleShown();
    // Below the top panel.
    overlay->SetTextOffset(0.0f, 280.0f);
  } else if (key == Letter('X')) {
    overlay->NextPage();
  } else if (key == Letter('C')) {
    overlay->PreviousPage();
  } else if (key == Letter('V')) {
    overlay->NextValue();
  } else {
    // Reached for B, because the caller passes only Z, X, C, V and B. A new letter added there
    // would land here too.
    overlay->PreviousValue();
  }
}

// ---- Hot keys -------------------------------------------------------------------

int32_t CGUIKeyboardHandlerDefault::OnKeyUp(const CUIKeyboardEvent* e) {
  if (m_widget) {
    const int32_t key = e->GetKey();
    const uint32_t mods = e->GetModifiers();
    const uint32_t mode = m_widget->GetGameMode();
    CGUIIngameDialogManager* dialogs = m_widget->GetIngameDialogManager();
    if (key == Letter('I')) {
      // In versus mode the inventory, quest list, spell book and skill tree stay closed; the world
      // map is narrower still and opens in single mode only.
      if (mode != kGameModeVersus && dialogs) dialogs->ToggleInventory();
    } else if (key == Letter('Q')) {
      if (mode != kGameModeVersus && dialogs) dialogs->ToggleQuestList();
    } else if (key == Letter('M')) {
      if (mode == kGameModeSingle && dialogs) dialogs->ToggleWorldMap();
    } else if (key == Letter('H')) {
      // Posted with any modifiers, which travel along in the event for its receiver to interpret.
      m_widget->PostEvent(new CGUIEventGroupCommand(kGUIEventHoldPosition, static_cast<int32_t>(mods),
                                                    static_cast<uint32_t>(e->GetKind()), 0));
    } else if (key == kKeyF9) {
      if (mods == 0) m_widget->PostEvent(new CGUIEvent(kGUIEventQuickSave, 0));
    } else if (key == kKeyF12) {
      if (mods == 0) m_widget->PostEvent(new CGUIEvent(kGUIEventQuickLoad, 0));
    } else if (key == kKeyBackspace) {
      // Backspace alone asks for the newest alert and with Shift for an older one; with other
      // modifiers only, it does nothing.
      if (mods == 0) m_widget->PostEvent(new CGUIEvent(kGUIEventNewestAlert, 0));
      else if ((mods & kShift) != 0) m_widget->PostEvent(new CGUIEvent(kGUIEventOlderAlert, 0));
    } else if (key == Letter('G')) {
      CLogCmdSender* sender = m_widget->GetCmdSender();
      // The cast gives null for a missing local player or one of another type, and the key is then
      // ignored.
      auto* player = sender ? dynamic_cast<CGdPlayerBase*>(sender->GetLocalPlayer()) : nullptr;
      // Sends the opposite of the current state as a command instead of changing the player here:
      // 0 becomes 1, and anything else becomes 0.
      if (player) sender->SendCmdSetPartyFollow(player->GetPartyFollow() == 0 ? 1 : 0);
    } else if (key == Letter('B')) {
      if (mode != kGameModeVersus && dialogs) dialogs->ToggleSpellBook();
    } else if (key == Letter('J')) {
      if (mode != kGameModeVersus && dialogs) dialogs->ToggleSkillTree();
    } else if (key == Letter('C')) {
      if (CGUIGameControls* controls = m_widget->GetControls()) controls->ToggleCrusadeTool();
    } else if (key == Letter('F')) {
      if (CGUIGameControls* controls = m_widget->GetControls()) controls->ToggleFollowTool();
    } else if (key == Letter('L')) {
      // Found by name, so that a second L does not open a second log.
      if (m_widget->FindChild("gui_top_bar") && !m_widget->FindChild(CGUIDialogIngameLog::kName)) {
        CGUIDialogIngameLog::Open(m_widget);
      }
    }
  }
  // Runs after a hot key too. With debug controls on, B also steps the overlay's value and Ctrl+H
  // also hides the interface.
  return CGUIKeyboardHandlerDebug::OnKeyUp(e);
}

int32_t CGUIKeyboardHandlerDefault::OnWmKeyDown(const CUI_WM_KEYDOWN_Event* e) {
  CGUIChatLayer* chat = m_widget ? m_widget->GetChatLayer() : nullptr;
  // Return opens the input only while it is closed and a chat session exists.
  if (e->GetKeyCode() == kKeyReturn && chat && !chat->IsInputOpen() && chat->HasSession()) {
    // The held keys are the game view's record of Shift too; keys held now
    // (camera moves) stop acting while the player types.
    const bool team = IsUIKeyPressed(kKeyLeftShift) || IsUIKeyPressed(kKeyRightShift);
    // Must follow the Shift test above: once the record is cleared, a held Shift could no longer
    // select team chat.
    ClearUIPressedKeys();
    // 1 opens the input for the team, 0 for everyone else's case without Shift.
    chat->OpenInput(team ? 1 : 0);
  }
  return CGUIKeyboardHandler::OnWmKeyDown(e);
}
