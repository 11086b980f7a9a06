#pragma once
// Two-dimensional segments of path finding: by end points, or by centre,
// unit direction and half length.

#include <cmath>

struct SGeoSegment2 {
  float x0 = 0.0f;
  float y0 = 0.0f;
  float x1 = 1.0f;
  float y1 = 0.0f;

  SGeoSegment2() = default;
  SGeoSegment2(float ax, float ay, float bx, float by) : x0(ax), y0(ay), x1(bx), y1(by) {}
  bool operator==(const SGeoSegment2&) const = default;
};

struct SGeoCenteredSegment2 {
  float cx = 0.0f;
  float cy = 0.0f;
  float dx = 1.0f;
  float dy = 0.0f;
  float halfLength = 0.0f;

  SGeoCenteredSegment2() = default;
  SGeoCenteredSegment2(float centerX, float centerY, float dirX, float dirY, float half)
      : cx(centerX), cy(centerY), dx(dirX), dy(dirY), halfLength(half) {}
  // From two points: the middle, the unit direction a -> b and half the length.
  static SGeoCenteredSegment2 FromPoints(float ax, float ay, float bx, float by) {
    SGeoCenteredSegment2 s;
    s.cx = (ax + bx) / 2.0f;
    s.cy = (ay + by) / 2.0f;
    const float ex = bx - ax;
    const float ey = by - ay;
    const float len = std::sqrt(ex * ex + ey * ey);
    s.dx = ex / len;
    s.dy = ey / len;
    const float hx = bx - s.cx;
    const float hy = by - s.cy;
    s.halfLength = std::sqrt(hx * hx + hy * hy);
    return s;
  }
  bool operator==(const SGeoCenteredSegment2&) const = default;
};
