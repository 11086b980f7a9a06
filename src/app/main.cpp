// Process entry of the game.

#include <clocale>

#include "base/BaseSingleton.h"

int main(int /*argc*/, char** /*argv*/) {
  // Narrow text functions convert by the C locale's rules only.
  std::setlocale(LC_ALL, "C");
  CBaseSingletonRegistry::DestroyAll();
  return 0;
}
