/*
 * Checks that a busy scope shows the busy cursor while it lives and on leaving puts back the
 * cursor it found, unless another was set in the meantime.
 */
#include <gtest/gtest.h>

#include <memory>

#include "gui/GUIBusy.h"
#include "support/PgTestGameFolder.h"
#include "support/UiTestDesktop.h"
#include "ui/UIDesktop.h"
#include "ui/UIMouseCursors.h"

TEST(GUIBusy, NestedScopesRestoreTheirCursorsAndACursorChosenMeanwhileStays) {
  CPgTestGameFolder game;
  game.WriteCursors({"Default_Cursor", "Busy_Cursor", "Attack_Cursor"});
  CUiTestDesktop ui;
  CUIDesktop& desktop = ui.Desktop();
  desktop.SetMouseCursors(std::make_unique<CUIMouseCursors>("base/gfx/ui/cursor/MouseCursors.xml"));
  desktop.SetMouseCursor("Default_Cursor");
  {
    CGUIBusy outer;
    EXPECT_EQ(desktop.GetCurrentCursorName(), "Busy_Cursor");
    {
      CGUIBusy inner;  // remembers the busy cursor and puts it back
    }
    // The inner scope found Busy_Cursor, so its end must not bring back Default_Cursor while the
    // outer one still lives.
    EXPECT_EQ(desktop.GetCurrentCursorName(), "Busy_Cursor");
  }
  EXPECT_EQ(desktop.GetCurrentCursorName(), "Default_Cursor");
  {
    CGUIBusy busy;
    desktop.SetMouseCursor("Attack_Cursor");  // chosen by someone else while busy
  }
  EXPECT_EQ(desktop.GetCurrentCursorName(), "Attack_Cursor");
}
