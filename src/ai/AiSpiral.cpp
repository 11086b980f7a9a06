/*
 * Walks square rings cell by cell; ring r has 8 * r cells, so ring 1 ends at counter 7.
 */
#include "ai/AiSpiral.h"

void SAiSpiral::Step() {
  const int32_t r = round;
  if (counter == 8 * r - 1) {
    round = r + 1;
    x = y = r + 1;
    counter = 0;
    return;
  }
  ++counter;
  if (y == r) {
    if (x == -r) {
      --y;
    } else {
      --x;
    }
  } else if (y == -r) {
    if (x == r) {
      ++y;
    } else {
      ++x;
    }
  } else if (x == -r) {
    --y;
  } else if (x == r) {
    ++y;
  }
}
