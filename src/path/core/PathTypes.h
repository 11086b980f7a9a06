#pragma once
// Small types shared by the path library: 2D points in cell units, the
// map's blocking bitmap as the rect world reads it, and float-to-cell
// conversions that never leave the integer range.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

// A 2D point (cell units unless said otherwise).
struct SPathPoint {
  float x = 0.0f;
  float y = 0.0f;

  bool operator==(const SPathPoint&) const = default;
};

// The map's blocking at 1.4 m resolution (2 by 2 path cells per map cell):
// `height` rows of `stride` u32 words; the bit of column c is bit (c & 31) of
// word (c >> 5); a set bit means blocked. Not owned.
struct SPathBlockingBitmap {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t stride = 0;
  std::span<const uint32_t> words;

  // Bits the bitmap does not hold (beyond its size or its words) read as free.
  bool IsBlocked(uint32_t column, uint32_t row) const {
    if (column >= width || row >= height) return false;
    const size_t i = static_cast<size_t>(row) * stride + (column >> 5);
    return i < words.size() && ((words[i] >> (column & 31)) & 1u) != 0;
  }
};

// Truncation toward zero of a float that may be non-finite or huge: values
// below `lo` or not a number give `lo`, values above `hi` give `hi`.
inline int64_t PathTruncClamp(float v, int64_t lo, int64_t hi) {
  if (!(v >= static_cast<float>(lo))) return lo;
  if (!(v <= static_cast<float>(hi))) return hi;
  return static_cast<int64_t>(v);
}

// The cell of a float cell coordinate in [0, limit); -1 outside (also for
// values that are not numbers).
inline int32_t PathCellIndex(float v, uint32_t limit) {
  if (!(v >= 0.0f) || !(v < static_cast<float>(limit))) return -1;
  return static_cast<int32_t>(v);
}
