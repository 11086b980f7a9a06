#pragma once
// Joins a UI driver to the pre-game shell: the driver reads the menu id from
// the shell, and the starts every game widget is asked for (a map, a
// savegame, a replay) land in the driver's game-widget seam instead of a game,
// unless the real game is wanted (acceptance runs). The shell is asked for
// anew each time, so one driver outlives a cycle.

#include <functional>

#include "gui/GUIGameWidget.h"
#include "pg/PGMain.h"
#include "support/UiDriver.h"

class CPgDriverSeams {
 public:
  enum class EStarts { Seam, RealGame };

  CPgDriverSeams(CUiDriver& driver, std::function<CPGMain*()> shell, EStarts starts = EStarts::Seam) {
    driver.SetMenuIdHook([shell = std::move(shell)] {
      const CPGMain* main = shell();
      return main ? main->GetMenuId() : -1;
    });
    if (starts == EStarts::RealGame) return;
    CUiGameWidgetSeam* seam = &driver.GameWidget();
    CGUIGameWidget::SetStartHook([seam](CGUIGameWidget&, const SGUIGameStart& start) {
      switch (start.kind) {
        case SGUIGameStart::EKind::Map:
          seam->LoadMapFile(start.path);
          break;
        case SGUIGameStart::EKind::Savegame:
          seam->LoadSavegame(start.path);
          break;
        case SGUIGameStart::EKind::Replay:
          seam->StartReplay(start.path);
          break;
      }
    });
  }
  ~CPgDriverSeams() { CGUIGameWidget::SetStartHook(nullptr); }
  CPgDriverSeams(const CPgDriverSeams&) = delete;
  CPgDriverSeams& operator=(const CPgDriverSeams&) = delete;
};
