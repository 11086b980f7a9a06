#pragma once
// Choosing a screen's layout: the wide-screen ("_01") constructors and the
// helper that calls the one the wide-screen flag asks for.

#include "ui/UIScreenLayout.h"

// Marker of the wide-screen ("_01") constructors.
enum EPGWideLayout { kPGWideLayout };

// A screen through the constructor the wide-screen flag asks for.
template <class T, class... A>
T* PGCreateForScreen(A... args) {
  if (UIIsWideScreen()) return new T(args..., kPGWideLayout);
  return new T(args...);
}
