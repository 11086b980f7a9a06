#pragma once
// Slides HUD panels off the screen and back (cut-scenes, dialogues, game
// over, folded quick-action panels). Owners register their panels under a
// group key; the game widget advances the slider once per frame.

#include <cstdint>
#include <vector>

#include "ui/UIFX.h"

class CUIWidget;

struct SGUISlidingPanel {
  CUIWidget* widget = nullptr;  // not owned
  float shownLeft = 0, shownTop = 0, shownRight = 0, shownBottom = 0;
  float hiddenX = 0, hiddenY = 0;
  float lastX = 0, lastY = 0;
  uint32_t group = 0;
  // 0-3 move horizontally, 4-7 vertically; above 7 stay where they are.
  uint32_t direction = 0;
  float fullDuration = 0;
  float distance = 0;
  SmoothValue motion;
  float slideDuration = 0;
};

class CGUIPanelSlider {
 public:
  void AddPanel(CUIWidget* widget, uint32_t group, uint32_t direction, float fullDuration);
  // The first record of that widget and group, registered and moving.
  void RemovePanel(CUIWidget* widget, uint32_t group);
  // Starts the group's panels towards their shown (slideIn) or hidden place
  // and restarts every other moving panel from where it is.
  void SlideGroup(uint32_t group, bool slideIn);
  // One frame with the frame timer's delta (time scale applied).
  void Update();
  void Advance(float dt);

  const std::vector<SGUISlidingPanel>& GetPanels() const { return m_panels; }
  size_t GetMovingCount() const { return m_moving.size(); }

 private:
  std::vector<SGUISlidingPanel> m_panels;
  std::vector<SGUISlidingPanel> m_moving;
};
