/*
 * Computes the pyramid of maxima from the raw heights, then writes it after a header whose shape
 * depends on the version. The stored sample count is the sum over all levels, so a 4 x 4 field
 * counts 16 + 16 + 4 + 1 = 37.
 */
#include "support/HeightFieldWriter.h"

#include <algorithm>

#include "content/TestBytes.h"

std::vector<std::vector<float>> TestHeightPyramid(const STestHeightField& f) {
  const uint32_t w = f.width;
  const uint32_t h = f.height;
  // Wraps at the far edges: column w reads column 0 again.
  auto at = [&](uint32_t c, uint32_t r) { return f.heights[(r % h) * w + (c % w)]; };
  std::vector<std::vector<float>> levels{f.heights, std::vector<float>(size_t(w) * h)};
  for (uint32_t r = 0; r < h; ++r) {
    for (uint32_t c = 0; c < w; ++c) {
      levels[1][r * w + c] = std::max({at(c, r), at(c + 1, r), at(c, r + 1), at(c + 1, r + 1)});
    }
  }
  uint32_t lw = w;
  uint32_t lh = h;
  while (lw > 1 || lh > 1) {
    const uint32_t nw = std::max(1u, lw / 2);
    const uint32_t nh = std::max(1u, lh / 2);
    const std::vector<float>& prev = levels.back();
    std::vector<float> next(size_t(nw) * nh, -1e30f);
    for (uint32_t r = 0; r < lh; ++r) {
      for (uint32_t c = 0; c < lw; ++c) {
        // An odd last row or column joins the final block. With five columns halved to two, column
        // 4 falls into block 1 with columns 2 and 3.
        float& m = next[(r / 2 < nh ? r / 2 : nh - 1) * nw + (c / 2 < nw ? c / 2 : nw - 1)];
        m = std::max(m, prev[r * lw + c]);
      }
    }
    levels.push_back(next);
    lw = nw;
    lh = nh;
  }
  return levels;
}

std::string WriteTestHeightField(const STestHeightField& f, uint32_t version, int32_t sampleCountDelta) {
  CTestBytes out;
  // The old form stores level 0 only and no sample count, so sampleCountDelta has no effect on it.
  if (version == 0) {
    out.U32(f.width).U32(f.height).F32(f.extentX).F32(123.0f).F32(f.extentY);
    for (float v : f.heights) out.F32(v);
    return out.Bytes();
  }
  out.U32(0x0046451D).U32(version);
  if (version == 2) out.U64(f.changeCounter);
  out.U32(f.width).U32(f.height).F32(f.extentX).F32(f.extentY);
  const auto levels = TestHeightPyramid(f);
  uint32_t count = 0;
  for (const auto& l : levels) count += static_cast<uint32_t>(l.size());
  // Only the stored number shifts, not the samples that follow; a delta of -1 wraps through
  // unsigned addition to one less.
  out.U32(count + static_cast<uint32_t>(sampleCountDelta));
  for (const auto& l : levels) {
    for (float v : l) out.F32(v);
  }
  return out.Bytes();
}
