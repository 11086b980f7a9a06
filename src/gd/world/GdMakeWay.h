#pragma once
// Moves a figure out of the way of another: the first free spot on rings
// around the moving figure, behind it (against its direction), in the same
// path sector, with enough clearance and not overlapping other figures. The
// figure stands there at once and glides there in a pushed swap walk.

#include <cstdint>

#include "base/GeoVector3.h"
#include "gd/core/GdPoint2.h"

class CGdFigure;

class CGdMakeWay {
 public:
  static constexpr int kRings = 10;

  // `figure` makes way for `mover`, which heads along `direction` (x, z).
  // Unless `testOnly`, the figure is placed at the spot and walks there.
  CGdMakeWay(CGdFigure* figure, CGdFigure* mover, const SGdPoint2& direction, bool testOnly);

  bool GetResult() const { return m_found; }
  const SGdPoint2& GetSpot() const { return m_spot; }

 private:
  bool m_found = false;
  SGdPoint2 m_spot;
};
