#pragma once
// A rectangle of the interface: {left, top, right, bottom}. Texture
// rectangles use the same four floats for u left, v bottom, u right, v top.

struct SUIRect {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;

  float Width() const { return right - left; }
  float Height() const { return bottom - top; }
  static SUIRect FromSize(float x, float y, float w, float h) { return {x, y, x + w, y + h}; }
  bool operator==(const SUIRect&) const = default;
};
