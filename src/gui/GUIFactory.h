#pragma once
// The widget factory of the game's own widget classes, for the layout files:
// the toolkit's classes and, as they are built, the game's. The pre-game
// keeps it for the application cycle; it owns the lobby chat panel that its
// layouts share.

#include "ui/UIFactory.h"

class CGUIFactory : public CUIFactory {
 public:
  CGUIFactory();
  // Ends the shared lobby chat panel.
  ~CGUIFactory() override;
};
