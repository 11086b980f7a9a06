#pragma once
// What path finding reads of figures, kept in one place: which standing
// figures a cell search walks round, which figures it may pass through, and
// the first figure on a ray.

#include <cstdint>
#include <vector>

#include "gd/core/GdPoint2.h"

class CGdEntityPositioned;
class CGdFigure;

// A figure as the cell searches see it: centre (x, z) and radius in metres.
struct SGdPathCircle {
  float x = 0.0f;
  float y = 0.0f;
  float radius = 0.0f;
  bool operator==(const SGdPathCircle&) const = default;
};

// Positioned flag bits of figures that path finding reads.
inline constexpr uint32_t kGdPathFlagIdleJob = 0x1000;
inline constexpr uint32_t kGdPathFlagGotoJob = 0x2000;
inline constexpr uint32_t kGdPathFlagNeverSwapped = 0x8000;
inline constexpr float kGdPathBlockerRange = 20.0f;

// A figure the searches of `mover` need not walk round: one that runs an
// idle or goto job and may be swapped with, not hostile to the mover's team,
// without merchant and without an enabled dialog.
bool GdPathIsPassableFigure(const CGdFigure& figure, const CGdFigure* mover);

// The figures within 20 m of the point that stand in a search's way: alive,
// flying exactly when `flying`, neither the mover nor `skip`, standing (no
// current walk speed), not passable, and not covering the target position
// (radius² + their radius² > squared distance to it); appended in the
// spatial index's order.
void GdPathCollectStandingFigures(const SGdPoint2& point, const CGdFigure* mover, const CGdEntityPositioned* skip,
                                  bool flying, float radius, const SGdPoint2& targetPosition,
                                  std::vector<SGdPathCircle>& out);

// Distance along the ray from the origin to the first living figure of the
// same flying state that a figure of this size would touch (3.4028235e38 and
// no hit when none; 1.1754944e-38 at once when the origin lies inside one).
float GdPathFindFirstFigureOnRay(const CGdFigure& figure, const SGdPoint2& origin, const SGdPoint2& direction,
                                 CGdFigure*& hit);
