#pragma once
// The developers' console's "Vis" and "Debug" operations on the running
// game's visual world: the visual main's switches and options, the visual
// clock, and the debug overlay. Everything here changes only what is drawn;
// nothing reaches the game's data.

#include <cstdint>
#include <functional>
#include <string>

#include "gui/GUIGameConsolePackage.h"

class CVisMain;
class IGUIDebugOverlay;

class CPGGameConsoleOperations : public IGUIConsoleVisual, public IGUIConsoleDebug {
 public:
  // The overlay is asked for when needed: the visual world makes it on the
  // first request. The visual main must outlive this object.
  CPGGameConsoleOperations(CVisMain& vis, std::function<IGUIDebugOverlay*()> overlay)
      : m_vis(vis), m_overlay(std::move(overlay)) {}

  void ReloadCrossFadeDurations() override;
  void SetMaxDistance(float distance) override;
  void SetDayTime(float dayFraction) override;
  void SetOption(const std::string& key, const std::string& value) override;
  void SetDialogStateMarkers(bool on) override;
  void SetCameraDistanceFade(bool on) override;
  void EnableFlatShades(bool on) override;
  void SetDayTimeSpeedUp(float factor) override;
  void EnableAutoTerrainLighting(bool on) override;
  // The editor's block and height views over the game's world.
  void EditorModeSet(int32_t on) override;
  void PlayAvatarEmote(const std::string& emote) override;
  void DebugRefPoint(uint16_t x, uint16_t y) override;

  void ShowScript(const std::string& machine) override;

 private:
  CVisMain& m_vis;
  std::function<IGUIDebugOverlay*()> m_overlay;
};
