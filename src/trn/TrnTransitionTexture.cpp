/*
 * Rasterizes the slot codes into one square of layer weights. Each usable code becomes a triangle
 * through CornerOf; the builder then takes each texel centre, picks the triangle that fits it best
 * and packs its weights into a colour. A size of 0 yields an empty vector.
 */
#include "trn/TrnTransitionTexture.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "trn/TrnSectorAtom.h"

namespace {

struct SCornerPoint {
  float u = 0.0f, v = 0.0f;
  uint32_t rank = 0;
};

// The transition coordinates the vertex program makes of a slot value.
SCornerPoint CornerOf(uint32_t code, uint32_t corner) {
  // Code 36 is 100100 in binary, so its corners 0, 1 and 2 have ranks 0, 1 and 2. A slot value of
  // 2.25 gives u 0.25 and v 0.666666.
  const float s = CTrnSectorAtom::SlotValue(code, corner);
  const float whole = std::floor(s);
  const uint32_t rank = (code >> (2 * corner)) & 3u;
  return {s - whole, whole * 0.333333f, rank};
}

}  // namespace

std::vector<uint32_t> TrnBuildTransitionTexels(uint32_t size) {
  std::vector<std::array<SCornerPoint, 3>> triangles;
  for (uint32_t code = 0; code < CTrnSectorAtom::kSlotCodes; ++code) {
    // A corner of rank 3 has no colour channel and would index past the end of weights below.
    if (((code & 3u) == 3u) || (((code >> 2) & 3u) == 3u) || (((code >> 4) & 3u) == 3u)) continue;
    triangles.push_back({CornerOf(code, 0), CornerOf(code, 1), CornerOf(code, 2)});
  }
  std::vector<uint32_t> texels(size_t(size) * size);
  for (uint32_t row = 0; row < size; ++row) {
    const float v = (float(row) + 0.5f) / float(size);
    for (uint32_t column = 0; column < size; ++column) {
      const float u = (float(column) + 0.5f) / float(size);
      // The triangle the texel lies deepest in (outside all of them, the
      // nearest): its barycentric weights, clamped to the triangle.
      float best = -1e30f;
      float weights[3] = {1.0f, 0.0f, 0.0f};
      for (const auto& t : triangles) {
        const float ax = t[1].u - t[0].u, ay = t[1].v - t[0].v;
        const float bx = t[2].u - t[0].u, by = t[2].v - t[0].v;
        const float det = ax * by - ay * bx;
        // A triangle without area has no barycentric weights; dividing by its det would give
        // infinities or NaN.
        if (std::fabs(det) < 1e-9f) continue;
        const float px = u - t[0].u, py = v - t[0].v;
        const float l1 = (px * by - py * bx) / det;
        const float l2 = (ax * py - ay * px) / det;
        const float l0 = 1.0f - l1 - l2;
        const float inside = std::min({l0, l1, l2});
        if (inside <= best) continue;
        best = inside;
        const float l[3] = {std::max(l0, 0.0f), std::max(l1, 0.0f), std::max(l2, 0.0f)};
        // Weights of 0.6, 0.6 and -0.2 are clamped to a sum of 1.2 and become 0.5, 0.5 and 0.
        // Corners of equal rank add up in one channel.
        const float sum = l[0] + l[1] + l[2];
        weights[0] = weights[1] = weights[2] = 0.0f;
        for (int k = 0; k < 3; ++k) weights[t[size_t(k)].rank] += l[k] / sum;
      }
      auto byte = [](float w) { return uint32_t(std::lround(std::clamp(w, 0.0f, 1.0f) * 255.0f)); };
      // Rank 0 red, rank 1 blue, rank 2 green: the order the program reads.
      texels[size_t(row) * size + column] =
          0xFF000000u | (byte(weights[0]) << 16) | (byte(weights[2]) << 8) | byte(weights[1]);
    }
  }
  return texels;
}
