#include "gui/GUIGameConsole.h"

CGUIGameConsole::CGUIGameConsole(const SUIRect& rect) : CUIScreenLayer(kName, u"", rect, nullptr) { SetVisible(0); }

bool CGUIGameConsole::Open() { return false; }

void CGUIGameConsole::Close() {
  SetVisible(0);
  SetInputCapture(0);
}
