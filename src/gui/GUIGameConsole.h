#pragma once
// Stands in for the in-game console until it is built: a hidden layer of the
// game widget that the base keys look up. The console runs code outside the
// command stream, so it may open only in debug mode; the stand-in never opens.

#include "ui/UIScreenLayer.h"

class CGUIGameConsole : public CUIScreenLayer {
 public:
  static constexpr const char* kName = "gui_game_console";
  explicit CGUIGameConsole(const SUIRect& rect);

  // Shows the console and takes the input first; false when it cannot open.
  virtual bool Open();
  // Hides it and gives the input back.
  void Close();
};
