/*
 * Gives the pre-game screens their own names for the toolkit's layout loading and required-widget
 * lookup, passing the arguments through unchanged.
 */
#pragma once
// The menus' layout files: the toolkit's, logging on the pre-game channel.

#include <string>

#include "ui/UILayoutFile.h"

class CPGLayoutFile : public CUILayoutFile {
 public:
  CPGLayoutFile(const std::string& file, bool wide) : CUILayoutFile(file, wide, "PREGAME") {}
};

// Control must not come back from the forwarded call, since returning from a noreturn function is
// undefined behaviour.
[[noreturn]] inline void PGThrowMissingWidget(const std::string& layout, const std::string& name, const char* wanted) {
  UIThrowMissingWidget(layout, name, wanted);
}

template <class T = CUIWidget>
T& PGRequireWidget(const CUIWidget& root, const std::string& layout, const std::string& name) {
  return UIRequireWidget<T>(root, layout, name);
}
