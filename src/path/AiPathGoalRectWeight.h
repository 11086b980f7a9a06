#pragma once
// The computer player's extra cost of entering an area of the path grid,
// which its rect searches add to the distances (FindPathAi). The computer
// player implements it over its influence maps.

#include <cstdint>

class CAiPathGoalRectWeight {
 public:
  virtual ~CAiPathGoalRectWeight() = default;
  // Cells x0 <= x < x1, y0 <= y < y1 of a rect -> extra cost >= 0 (0 for an
  // area that covers no tile of the maps).
  virtual float GetCost(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1) const = 0;
};
