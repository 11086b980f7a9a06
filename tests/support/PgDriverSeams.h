#pragma once
// Joins a UI driver to the pre-game shell: the driver reads the menu id from
// the shell, and the starts every game widget is asked for (a map, a
// savegame, a replay) land in the driver's game-widget seam instead of a game,
// unless the real game is wanted (acceptance runs). The shell is asked for
// anew each time, so one driver outlives a cycle.

#include <functional>

#include "gui/GUIGameWidget.h"
#include "pg/PGMain.h"
#include "pg/PGMenuBase.h"
#include "ui/UIDesktop.h"
#include "support/UiDriver.h"

// The id of the menu the player sees: the last visible one on the desktop (a
// switch shows the new one before the old is deleted), -1 for none.
inline int32_t PgVisibleMenuId() {
  CUIDesktop* desktop = CUIDesktop::Instance();
  if (!desktop) return -1;
  int32_t id = -1;
  for (CUIWidget* child : desktop->GetChildren()) {
    if (auto* menu = dynamic_cast<CPGMenuBase*>(child); menu && menu->IsVisible()) id = menu->GetMenuId();
  }
  return id;
}

class CPgDriverSeams {
 public:
  enum class EStarts { Seam, RealGame };

  CPgDriverSeams(CUiDriver& driver, std::function<CPGMain*()> shell, EStarts starts = EStarts::Seam) {
    driver.SetMenuIdHook([shell = std::move(shell)] { return shell() ? PgVisibleMenuId() : -1; });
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
