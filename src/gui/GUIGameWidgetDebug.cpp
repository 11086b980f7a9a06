// The game widget's developers' operations: what the console's "UI" calls
// and what the debug keys act on.

#include <cstdio>
#include <iomanip>
#include <sstream>
#include <string_view>

#include "base/BaseTimer.h"
#include "base/DbgLogger.h"
#include "base/StringConversion.h"
#include "gd/GdMain.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/world/GdWorld.h"
#include "geo/TrnHeightField.h"
#include "gui/GUIDebugOverlay.h"
#include "gui/GUIVisualWorld.h"
#include "gui/GUIEvents.h"
#include "gui/GUIActionBar.h"
#include "gui/GUIDetailView.h"
#include "gui/GUIGameControls.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIHelpers.h"
#include "gui/GUIMapPicker.h"
#include "gui/GUIIngameDialogManager.h"
#include "gui/GUIMessageLog.h"
#include "gui/GUIMiniMap.h"
#include "gui/GUIMouseToolSelection.h"
#include "gui/GUIMovieControl.h"
#include "gui/GUISpeech.h"
#include "gui/GUITopBar.h"
#include "log/LogCmdSender.h"
#include "log/LogTrigger.h"
#include "res/ResMain.h"
#include "ui/BaseDelegate.h"
#include "ui/UIButton.h"
#include "ui/UIDesktop.h"
#include "ui/UIImageManager.h"
#include "ui/UILabel.h"
#include "ui/UIMovieRecorder.h"

namespace {
// The debug labels and buttons that follow the HUD.
constexpr const char* kDebugWidgets[] = {"gui_unit_list",       "lb_fps",      "lb_product", "lb_addon1_installed",
                                         "lb_addon2_installed", "lb_combatoff", "lb_gdstep", "lb_speed",
                                         "btn_SwitchMap",       "btn_quit",     "btn_reload_map"};
// Command 4018's code that moves the avatar to a point.
constexpr uint8_t kCheatAvatarToPoint = 4;
}  // namespace

// The new state is compared with m_uiVisible first, so a repeated call with the same value returns
// before touching a widget. UpdateDebugLabels reads the stored flag as well, which keeps the
// combat label down while the HUD is hidden.
void CGUIGameWidget::ShowUI(bool on) {
  const uint32_t flag = on ? 1 : 0;
  if (flag == m_uiVisible) return;
  m_uiVisible = flag;
  // The null test lets absent panels and failed FindChild lookups go through the same call without
  // a check at each place.
  const auto show = [flag](CUIWidget* w) {
    if (w) w->SetVisible(static_cast<int32_t>(flag));
  };
  show(m_topBar);
  // A replay shows no orders of its own.
  if (!m_replay || !on) show(m_actionCnFBar);
  show(m_actionBar);
  show(m_detailView);
  show(m_miniMap);
  show(m_movieControl);
  // These three are closed in both directions: turning the HUD back on does not bring back a
  // dialog or the world map that was open before.
  if (m_dialogManager) {
    m_dialogManager->ShowCharacterDialogs(false);
    m_dialogManager->ShowQuestDialogs(false);
    m_dialogManager->ShowWorldMap(false);
  }
  // Some of these names are not created by CreateDebugLabels, so a lookup may find nothing and is
  // then skipped. Showing the row also turns lb_combatoff on for the moment; the next
  // UpdateDebugLabels sets it again from the game values.
  for (const char* name : kDebugWidgets) show(FindChild(name));
  if (m_visualWorld) m_visualWorld->SetInterfaceHidden(!on);
}

void CGUIGameWidget::DumpAtlases() { CUIImageManager::Instance()->DumpAtlases("atlas_"); }

// Returns 0 when there is no visual world or no file name, and 1 once the request has been passed
// on. The 1 does not tell whether a picture was written.
int32_t CGUIGameWidget::ConsoleScreenshot(const std::string& file, int32_t size) {
  if (!m_visualWorld || file.empty()) return 0;
  // The size becomes a selector: 2048 gives 1, 4096 gives 2, and any other number, such as 1024 or
  // 3000, quietly falls back to 0.
  m_visualWorld->TakeSquareScreenshot(file, size == 2048 ? 1 : size == 4096 ? 2 : 0);
  return 1;
}

void CGUIGameWidget::StartMovieRecording(int32_t withHud) {
  // Mode 0 is taken by this widget's draw right after the world, mode 1 by
  // the desktop after everything.
  if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->GetMovieRecorder().Start(withHud != 0 ? 1 : 0);
}

void CGUIGameWidget::StopMovieRecording() {
  if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->GetMovieRecorder().Stop();
}

// Takes effect only while the camera is in iso mode; in other modes the call is dropped without a
// message, unlike SetCameraFOV, which works in whichever mode is active.
void CGUIGameWidget::SetIsoCameraParam(float fov, float distance, float pitchDegrees) {
  IGUICamera* camera = m_visualWorld ? m_visualWorld->GetCamera() : nullptr;
  if (!camera || m_visualWorld->GetCameraMode() != kCameraIso) return;
  camera->SetFieldOfView(fov);
  // The console gives the pitch in degrees and the camera gets radians: 45 * 0.017453292 is about
  // 0.785.
  camera->SetZoomStepParameters(distance, pitchDegrees * 0.017453292f);
}

void CGUIGameWidget::DumpIsoCameraPosition() {
  if (m_visualWorld) m_visualWorld->DumpIsoCameraPosition();
}

void CGUIGameWidget::SetCameraFOV(float fov) {
  if (IGUICamera* camera = m_visualWorld ? m_visualWorld->GetCamera() : nullptr) camera->SetFieldOfView(fov);
}

// Every tool's speeds follow the configuration, which the selection tool writes.
void CGUIGameWidget::SetCamMoveSpeed(float value) {
  if (m_controls) m_controls->GetSelectionTool().SetCamMovementSpeed(value);
}
void CGUIGameWidget::SetCamZoomSpeed(float value) {
  if (m_controls) m_controls->GetSelectionTool().SetCamZoomSpeed(value);
}
void CGUIGameWidget::SetCamRotationSpeed(float value) {
  if (m_controls) m_controls->GetSelectionTool().SetCamRotationSpeed(value);
}

// Only a single-player game outside a replay reaches Save; otherwise the refusal is logged with
// the name that was asked for.
void CGUIGameWidget::ConsoleSave(const std::string& name) {
  // Where the quick save saves: a game of one player that is not a replay.
  if (GetGameMode() != kGdGameModeSingle || m_replay) {
    CDbgLogger::Instance()->LogFormatted(kLogInfo, "GUI", "Console: no savegame \"%s\" in this game", name.c_str());
    return;
  }
  // Save reports its own failure.
  (void)Save(name);
}

// Places the units described by m_placeUnit where the cursor's ray meets the terrain. The world is
// not changed here: the order goes out through the command sender. A missing part, a cursor off
// the terrain or an unknown unit ends the call with no command sent.
void CGUIGameWidget::DebugPlaceUnit() {
  CLogCmdSender* sender = GetCmdSender();
  if (!m_controls || !sender || !CResMain::HasInstance()) return;
  CGeoVector3 hit;
  if (!m_controls->PickTerrain(m_controls->GetCursorX(), m_controls->GetCursorY(), hit)) return;
  const CResMain& data = *CResMain::Instance();
  const SGUIPlaceUnitChoice& c = m_placeUnit;
  CResUnitID unit;
  // Only the all-upper and all-lower spellings match, so "Rts" ends in the last branch and places
  // nothing.
  if (c.kind == "RTS" || c.kind == "rts") {
    // Existence is asked before the lookup, so a mistyped unit name never reaches UnitGetRTS; the
    // NPC branch keeps the same order.
    if (!data.UnitExistsRTS(c.unit)) return;
    unit = data.UnitGetRTS(c.unit).GetUnitID();
  } else if (c.kind == "NPC" || c.kind == "npc") {
    if (!data.UnitExistsNPC(c.unit)) return;
    unit = data.UnitGetNPC(c.unit).GetUnitID();
  } else {
    return;
  }
  // The picked height is left out: the command carries only the ground coordinates x and z.
  sender->SendCmdPlaceUnit(unit, hit.x, hit.z, c.ownerTag, c.teamName, c.level, c.count);
}

void CGUIGameWidget::DebugCheatAtMouse() {
  CLogCmdSender* sender = GetCmdSender();
  // Both the debug mode and m_debugControls must be on, and a local player must exist, before the
  // terrain is picked at all.
  if (!IsDebugModeEnabled() || m_debugControls == 0 || !m_controls || !sender || !GetLocalPlayer()) return;
  CGeoVector3 hit;
  if (!m_controls->PickTerrain(m_controls->GetCursorX(), m_controls->GetCursorY(), hit)) return;
  sender->SendCmdActivateCheat(kCheatAvatarToPoint, 0, hit.x, hit.z, 0, 0);
}

// ---- Debug labels ----------------------------------------------------------------

namespace {
// One row of the table below; `button` decides whether CreateDebugLabels builds a CUIButton or a
// CUILabel from it.
struct SDebugLabel {
  const char* name;
  SUIRect rect;
  const char16_t* text;
  bool button;
};
// Rectangles are left, top, right, bottom: lb_fps runs from 300 to 390 and from 60 to 80, so it is
// 90 wide and 20 high. The names are the keys by which the other methods find these children, so a
// renamed row must be renamed there too. Labels with empty text are filled by UpdateDebugLabels.
constexpr SDebugLabel kDebugLabels[] = {
    {"lb_fps", {300, 60, 390, 80}, u"", false},
    {"lb_product", {300, 85, 400, 105}, u"", false},
    {"lb_addon1_installed", {410, 85, 530, 105}, u"", false},
    {"lb_speed", {410, 60, 490, 80}, u"", false},
    {"btn_reload_map", {520, 60, 600, 80}, u"Reload", true},
    {"btn_SwitchMap", {630, 60, 710, 80}, u"Load Map...", true},
    {"lb_gdstep", {740, 60, 860, 80}, u"", false},
    {"lb_addon2_installed", {740, 85, 860, 105}, u"", false},
    {"lb_combatoff", {924, 80, 1024, 100}, u"Combat OFF", false},
};
constexpr uint32_t kHalfGrey = 0x80808080;
constexpr uint32_t kOpaqueRed = 0xFFFF0000;
// The frame rate is measured over at least this many seconds.
constexpr float kFpsInterval = 0.33f;
}  // namespace

// Builds the row from the table, then looks the special widgets up again by name to hide or bind
// them, so the loop with its AddChild has to come first.
void CGUIGameWidget::CreateDebugLabels() {
  for (const SDebugLabel& d : kDebugLabels) {
    // The casts give both branches of the conditional one common pointer type, which two different
    // classes would not have by themselves.
    CUIWidget* w = d.button ? static_cast<CUIWidget*>(new CUIButton(d.name, d.text, d.rect, nullptr))
                            : static_cast<CUIWidget*>(new CUILabel(d.name, d.text, d.rect, nullptr));
    w->SetTextAlignHoriz(kAlignCenter, 0);
    // Wrapping the name in a string_view compares characters; two plain char pointers would
    // compare addresses.
    w->SetBackgroundColor(std::string_view(d.name) == "lb_combatoff" ? kOpaqueRed : kHalfGrey);
    AddChild(w);
  }
  // Starts hidden, until UpdateDebugLabels finds combat turned off in the game values.
  if (CUIWidget* combat = FindChild("lb_combatoff")) combat->SetVisible(0);
  if (CUIWidget* reload = FindChild("btn_reload_map")) {
    reload->SetRecordBinding(kRecClick, BindCallable<CUIWidget*, const CUIMouseEvent*>(
                                            [this](CUIWidget*, const CUIMouseEvent*) { ReloadMap(); }));
  }
  if (CUIWidget* pick = FindChild("btn_SwitchMap")) {
    pick->SetRecordBinding(kRecClick, BindCallable<CUIWidget*, const CUIMouseEvent*>(
                                          [this](CUIWidget*, const CUIMouseEvent*) { OpenMapPicker(); }));
  }
  if (IGUIDebugOverlay* overlay = m_visualWorld ? m_visualWorld->GetDebugOverlay() : nullptr)
    m_debugPageId = overlay->AddTextPage([this] { return GetDebugPageText(); });
  // The meter starts with zeroed counters and the present time, so the first interval is not
  // measured from a stamp of 0.
  m_fps = SFpsMeter{};
  m_fps.stamp = CBaseTimer::Instance()->GetTime();
}

// Starts the current map anew with the current setup by posting an event, so the button's click
// handler returns before the load is handled.
void CGUIGameWidget::ReloadMap() {
  // A replay restarts through its own controls.
  if (m_replay || m_mapPath.empty() || !m_setup) return;
  PostEvent(new CGUIEventLoadMap(m_mapPath, *m_setup, 0));
}

// Builds the overlay page's text afresh on each call from the cursor, the terrain and the
// selection band. Each missing part has a fallback, so the page can be asked for without controls
// or a world.
std::string CGUIGameWidget::GetDebugPageText() const {
  std::ostringstream out;
  out << std::fixed << std::setprecision(2) << "GUI Game Widget:\nTerrain intersection: ";
  const float x = m_controls ? m_controls->GetCursorX() : 0.0f, y = m_controls ? m_controls->GetCursorY() : 0.0f;
  CGeoVector3 hit;
  if (m_controls && m_controls->PickTerrain(x, y, hit)) {
    // The texture coordinate of the point over the whole map.
    float u = 0.0f, v = 0.0f;
    if (const CGdWorld* world = m_gdMain ? m_gdMain->GetWorld() : nullptr) {
      const CTrnHeightField& heights = world->GetHeightField();
      // Dividing by the map's extent gives a fraction: x = 256 on an extent of 1024 gives u =
      // 0.25. An extent of zero is not divided by and leaves the coordinate at 0.
      if (heights.GetExtendU() > 0.0f) u = hit.x / heights.GetExtendU();
      if (heights.GetExtendV() > 0.0f) v = hit.z / heights.GetExtendV();
    }
    out << "x: " << hit.x << " - y: " << hit.y << " - z: " << hit.z << "\nUV: U: " << u << " - V: " << v << "\n";
  } else {
    out << "no hit\n";
  }
  out << "Nodes hit (ray): " << (m_controls ? m_controls->PickEntitiesAt(x, y).size() : 0) << "\n";
  // This line appears only while a child named sel_rect exists; its absolute integer corners are
  // converted to floats for the pick.
  if (const CUIWidget* band = FindChild("sel_rect"); band && m_controls) {
    const SUIRect& r = band->GetAbsoluteRect();
    const SGUIScreenRect rect{float(r.left), float(r.top), float(r.right), float(r.bottom)};
    out << "Nodes hit (rect): " << m_controls->PickEntitiesInRect(rect).size() << "\n";
  }
  out << m_mapPath;
  return out.str();
}

// An existing picker child makes this a no-op, so repeated clicks do not stack several of them.
void CGUIGameWidget::OpenMapPicker() {
  if (!m_setup || FindChild(CGUIMapPicker::kName)) return;
  // The chosen map starts through the event queue: the picker and this row
  // go with the running game.
  CGUIMapPicker::Open(this, [this](const std::string& map) {
    // The setup is tested again because this runs later, when a map is chosen, and not while the
    // picker is being opened.
    if (m_setup) PostEvent(new CGUIEventLoadMap(map, *m_setup, 0));
  });
}

// Each call counts as one frame, so it must run exactly once per drawn frame for the rate to be
// right.
void CGUIGameWidget::UpdateDebugLabels() {
  const float now = CBaseTimer::Instance()->GetTime();
  ++m_fps.frames;
  const float elapsed = now - m_fps.stamp;
  // Between measurements the frames only add up. The test also keeps the division below away from
  // a zero elapsed time.
  if (elapsed > kFpsInterval) {
    const float rate = static_cast<float>(m_fps.frames) / elapsed;
    m_fps.stamp = now;
    m_fps.frames = 0;
    // The shown value chases the measured rate instead of jumping to it. From rest with a steady
    // rate of 60, the velocity is 30 and the value 30; next 0.05 * 30 + 0.5 * 30 = 16.5 lifts it
    // to 46.5, then about 7.6 to 54.1.
    m_fps.velocity = 0.05f * m_fps.velocity + 0.5f * (rate - m_fps.value);
    m_fps.value += m_fps.velocity;
  }
  const auto set = [this](const char* name, const std::string& text) {
    if (CUIWidget* w = FindChild(name)) w->SetText(Utf8ToWide(text));
  };
  set("lb_product", GetLocalPlayer() ? "Product: Addon2" : "Product: -");
  set("lb_addon2_installed", IsAddon2Installed() ? "Addon2: installed" : "Addon2: missing");
  set("lb_addon1_installed", IsAddon1Installed() ? "Addon1: installed" : "Addon1: missing");
  // Without a running game the step reads 0.
  const uint32_t step = m_gdMain ? m_gdMain->GetTriggerManager().GetCurrentStep() : 0;
  set("lb_gdstep", "Gd-Step: " + std::to_string(step));
  // The smoothed rate is multiplied by the time scale before it is shown: a value of 30 at scale 2
  // reads 60. The cast cuts off the fraction.
  const float scale = CBaseTimer::Instance()->GetTimeScale();
  set("lb_fps", "FPS: " + std::to_string(static_cast<int32_t>(scale * m_fps.value)));
  char speed[48];
  // Two decimals, so a scale of 1 reads "1.00"; the size argument bounds the write to the buffer.
  std::snprintf(speed, sizeof speed, "%02.2f", static_cast<double>(scale));
  const CLogTriggerBase* trigger = GetTrigger();
  set("lb_speed", std::string(speed) + (trigger && trigger->IsPaused() ? " (Paused)" : ""));
  if (CUIWidget* combat = FindChild("lb_combatoff")) {
    // Null without a game, in which case the combat label stays hidden.
    const SGdGameValues* values = m_gdMain ? &m_gdMain->GetGameValues() : nullptr;
    // Shown only while the HUD is: Ctrl+H hides it with the other labels.
    combat->SetVisible(m_uiVisible != 0 && values && values->combatTurnOffAll != 0 ? 1 : 0);
  }
}
