/*
 * Hands every caller one shared set, created on first use.
 */
#include "ui/UIPressedKeys.h"

std::set<int32_t>& UIPressedKeys() {
  static std::set<int32_t> keys;
  return keys;
}
