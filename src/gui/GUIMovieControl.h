#pragma once
// The controls of a replay: a progress bar over the replay's length, the
// elapsed and total time, pause and resume, three speeds, a restart and the
// way back to the menus. The game widget shows it only while a replay plays.

#include <cstdint>
#include <string>

#include "ui/UIScreenLayer.h"

class CGUIGameWidget;
class CLogTriggerMoviePlayer;
class CUILayoutFile;
class CUIMouseEvent;
class CUIProgressBar;

class CGUIMovieControl : public CUIScreenLayer {
 public:
  static constexpr const char* kLayout = "base\\ui\\dialogs\\gui_movie_control.xml";

  // The replay's length is read from its file: an unreadable file throws.
  CGUIMovieControl(CGUIGameWidget* gameWidget, CLogTriggerMoviePlayer* trigger);
  // The speed chosen here ends with the replay.
  ~CGUIMovieControl() override;

  void Update() override;
  void OnBroadcast(void* data) override;

  // "hh:mm:ss / hh:mm:ss" of two step counts (10 steps a second).
  static std::u16string TimeText(uint32_t current, uint32_t length);

 private:
  CGUIMovieControl(CGUIGameWidget* gameWidget, CLogTriggerMoviePlayer* trigger, CUILayoutFile&& layout);
  void InitControls(const CUILayoutFile& layout);
  void UpdateTime();
  std::u16string PauseText() const;

  void OnPauseResumeClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnMainMenuClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnSingleSpeedClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnDoubleSpeedClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnTripleSpeedClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnRestartClick(CUIWidget* sender, const CUIMouseEvent* e);

  CGUIGameWidget* m_gameWidget;         // not owned
  CLogTriggerMoviePlayer* m_trigger;    // not owned
  CUIProgressBar* m_progress = nullptr;
  CUIWidget* m_pauseButton = nullptr;
  CUIWidget* m_timeLabel = nullptr;
};
