#pragma once
// The credits: the text of "credits.xml" scrolls slowly upwards over a slide
// show of the "*.jpg" pictures of the credits folder (a new one every ten
// seconds, in path order) while the credits music plays. Escape goes back to
// the main menu, and the menu music of the installed content comes back.

#include <cstdint>
#include <string>
#include <vector>

#include "pg/PGMenuBase.h"

class CUIScrollView;

class CPGMenuCredits final : public CPGMenuBase {
 public:
  static constexpr const char* kBackgroundFolder = "base/gfx/ui/credits/";
  static constexpr const char* kMusic = "./base/sound/00_music/mb2_credits.mp3";
  static constexpr float kBackgroundSeconds = 10.0f;
  static constexpr float kScrollPerSecond = 20.0f;

  CPGMenuCredits(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId);
  ~CPGMenuCredits() override;

  int32_t GetMenuId() const override { return kPGMenuCredits; }
  void Back() override;
  void Update() override;
  int32_t OnTimer(int32_t timerId) override;
  int32_t OnKeyUp(const CUIKeyboardEvent* e) override;

  const std::vector<std::string>& GetBackgrounds() const { return m_backgrounds; }
  CUIScrollView* GetView() const { return m_view; }

 private:
  void BindWidgets();
  void ScanBackgrounds();
  void NextBackground();

  CUIScrollView* m_view = nullptr;
  size_t m_current = 0;
  std::vector<std::string> m_backgrounds;
  int32_t m_timerId = 0;
};
