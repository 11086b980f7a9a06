#pragma once
// Where workers gather: the deposit of a good nearest to a point (by path,
// crowding counted), searched in rings of growing radius; and, for a new
// worker, also around its player's gathering buildings and headquarters.

#include <cstdint>

#include "gd/core/GdPoint2.h"

class CGdFigure;
class CGdObjectResource;

// The deposit of the good with a free load in the point's sector within the
// radius, by the lowest of path length plus 15 per worker heading there;
// null for none.
CGdObjectResource* FindResourceDeposit(const SGdPoint2& point, float radius, uint32_t good);
// The same, else around the owner's finished gathering buildings of the
// good and headquarters, nearest by path first (those without a path last).
CGdObjectResource* FindResourceDepositForWorker(const CGdFigure& figure, const SGdPoint2& point, float radius,
                                                uint32_t good);
