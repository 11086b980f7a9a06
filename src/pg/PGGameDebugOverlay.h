#pragma once
// The game's debug overlay behind the interface's door: made with the visual
// world, drawn by the visual main's frame after the scene while shown.

#include <memory>

#include "gui/GUIDebugOverlay.h"

class CDebugMythbinder2Main;
class CVisMain;

class CPGGameDebugOverlay : public IGUIDebugOverlay {
 public:
  // The visual main must outlive the overlay.
  explicit CPGGameDebugOverlay(CVisMain& vis);
  ~CPGGameDebugOverlay() override;
  CPGGameDebugOverlay(const CPGGameDebugOverlay&) = delete;
  CPGGameDebugOverlay& operator=(const CPGGameDebugOverlay&) = delete;

  void ToggleShown() override;
  bool IsShown() const override { return m_shown; }
  void SetTextOffset(float x, float y) override;
  void NextPage() override;
  void PreviousPage() override;
  void NextValue() override;
  void PreviousValue() override;
  void CycleColour() override;
  void ShowScript(const std::string& name) override;
  uint32_t AddTextPage(std::function<std::string()> text) override;
  void RemovePage(uint32_t id) override;

  CDebugMythbinder2Main* GetOverlay() const { return m_overlay.get(); }

 private:
  CVisMain& m_vis;
  std::unique_ptr<CDebugMythbinder2Main> m_overlay;
  bool m_shown = false;
};
