#pragma once
// The time of day of the running game: a strip texture scrolled so that the
// current time sits in the middle of a small window, under a frame whose
// tooltip gives the clock time. It follows the step broadcasts of the game
// widget, so it stands still while the game is paused.

#include <cstdint>
#include <string>

#include "base/Config.h"
#include "ui/UIWidget.h"

class CGUIDayTimeWidget : public CUIWidget, public CConfigListener {
 public:
  static constexpr const char* kName = "GUIDaytimeWidget";
  static constexpr const char* kDisplayName = "gui_daytime_display_widget";
  static constexpr const char* kOverlayName = "gui_daytime_frame_overlay_widget";

  CGUIDayTimeWidget(CUIWidget* parent, CXmlHandle& element);
  ~CGUIDayTimeWidget() override;

  void OnBroadcast(void* data) override;
  void OnConfigChanged(const std::string& section, const std::string& key, const SConfigValue& value) override;

  // The strip's window around the current time of day; nothing without a strip.
  void UpdateStrip();
  // The overlay's tooltip: the clock time to the quarter hour.
  void UpdateTimeText();
  // The clock text of a step of the day (0-14399) in either form.
  static std::u16string FormatTime(uint32_t stepOfDay, bool twentyFourHours);
  // The strip's texture rectangle (u left, v bottom, u right, v top) for a
  // day time and the part of the strip the window shows.
  static SUIRect StripRect(float dayTime, float visible);

  CUIWidget* GetDisplay() const { return m_display; }
  CUIWidget* GetOverlay() const { return m_overlay; }

 private:
  void SetDefaultProperties();
  void ReadLayout(CXmlHandle& element);

  CUIWidget* m_display = nullptr;  // a child
  CUIWidget* m_overlay = nullptr;  // a child of the display
  uint32_t m_strip = 0;            // a texture of the display services, released here
  float m_dayTime = 0.0f;
  int32_t m_twentyFourHours = 1;
};
