#pragma once
// The desktop: the root of every widget on screen, built by the pre-game
// shell. The application frame only asks whether it exists, whether it lets
// frames be drawn, and tells it to restore its device resources after a reset.

#include <cstdint>

class CUIDesktop {
 public:
  CUIDesktop();
  virtual ~CUIDesktop();
  CUIDesktop(const CUIDesktop&) = delete;
  CUIDesktop& operator=(const CUIDesktop&) = delete;

  // The desktop, or null before the shell built it.
  static CUIDesktop* Instance();

  // Re-creates the cursors' and widgets' device resources after a device reset.
  virtual void RestoreDeviceResources() {}

  // Non-zero while a video plays directly in the window: no frame is drawn then.
  uint32_t m_suppressDrawing = 0;
};
