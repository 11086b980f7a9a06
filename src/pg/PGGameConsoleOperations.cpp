#include "pg/PGGameConsoleOperations.h"

#include "gui/GUIDebugOverlay.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisRoomScene.h"
#include "vis/base/VisSettings.h"
#include "vis/base/VisTime.h"
#include "vis/main/VisInterfaceServices.h"
#include "vis/main/VisMain.h"
#include "vis/overlay/VisOverlaySwitches.h"
#include "vis/scene/VisScene.h"

namespace {

// The display switches live with the visual manager; none while it is gone.
SVisSettings* ConsoleSettings(const CVisMain& vis) {
  CVisManager* manager = VisServicesOf(vis.GetScene());
  return manager ? &manager->GetSettings() : nullptr;
}

}  // namespace

void CPGGameConsoleOperations::ReloadCrossFadeDurations() {
  if (CVisManager* manager = VisServicesOf(m_vis.GetScene())) manager->ReloadCrossFadeDurations();
}

void CPGGameConsoleOperations::SetMaxDistance(float distance) { m_vis.SetMaxDistance(distance); }

void CPGGameConsoleOperations::SetDayTime(float dayFraction) {
  if (CVisTime* clock = CVisTime::Instance()) clock->SetDayTime(dayFraction);
  // Without automatic lighting no frame moves the sun: it goes there now.
  m_vis.UpdateSunAndMoon(dayFraction);
}

void CPGGameConsoleOperations::SetOption(const std::string& key, const std::string& value) {
  m_vis.SetOption(key, value);
}

void CPGGameConsoleOperations::SetDialogStateMarkers(bool on) {
  if (SVisSettings* settings = ConsoleSettings(m_vis)) VisSetDialogStateSwitch(*settings, on ? 1u : 0u);
}

void CPGGameConsoleOperations::SetCameraDistanceFade(bool on) {
  if (SVisSettings* settings = ConsoleSettings(m_vis)) settings->nearCameraFade = on ? 1u : 0u;
}

void CPGGameConsoleOperations::EnableFlatShades(bool on) { m_vis.SetOption("OptionEnableFlatshades", on ? "1" : "0"); }

void CPGGameConsoleOperations::SetDayTimeSpeedUp(float factor) {
  if (CVisTime* clock = CVisTime::Instance()) clock->SetDayTimeSpeed(factor);
}

void CPGGameConsoleOperations::EnableAutoTerrainLighting(bool on) {
  m_vis.SetOption("OptionAutoLighting", on ? "1" : "0");
}

void CPGGameConsoleOperations::EditorModeSet(int32_t on) {
  // A game's session has no editor source, so the console cannot hand one
  // to the visual main: it switches the editor's views alone, which only
  // read the world.
  CVisInterfaceServices* services = m_vis.GetInterfaceServices();
  if (!services) return;
  if (on != 0) services->CreateGridMarkerViews();
  else services->DestroyGridMarkerViews();
}

void CPGGameConsoleOperations::PlayAvatarEmote(const std::string& emote) {
  if (CVisInterfaceServices* services = m_vis.GetInterfaceServices()) services->PlayAvatarEmote(emote);
}

void CPGGameConsoleOperations::DebugRefPoint(uint16_t x, uint16_t y) {
  if (IGUIDebugOverlay* overlay = m_overlay()) overlay->SetTextOffset(float(x), float(y));
}

void CPGGameConsoleOperations::ShowScript(const std::string& machine) {
  if (IGUIDebugOverlay* overlay = m_overlay()) overlay->ShowScript(machine);
}
