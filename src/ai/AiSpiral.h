#pragma once
// The square spiral on which normal buildings look for a site: ring by
// ring around the centre cell, which is never visited.

#include <cstdint>

struct SAiSpiral {
  int32_t round = 1;
  int32_t x = 1;
  int32_t y = 1;
  int32_t counter = 0;

  // Moves to the next cell: counter-clockwise along the ring, then out to
  // the next ring's corner (round + 1, round + 1).
  void Step();
};
