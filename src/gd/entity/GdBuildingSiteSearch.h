#pragma once
// The nearest free building site around a ground point, shared by the build
// tool of the interface and the computer players: the point snapped to the
// 0.7 m cells, else the nearest passing cell of the 15 x 15 cells around it,
// searched ring by ring. The caller's test decides what passes, so the tool
// can test every cell against one spatial query.

#include <cmath>

#include "base/GeoVector3.h"

// The remembered site: the search settles on it while new finds lie within
// 2.8 m, so a ghost does not jitter between near sites.
struct SGdSiteMemory {
  static constexpr float kNone = 3.4028235e38f;
  static constexpr float kKeepWithin = 2.8f;
  float site[3] = {kNone, kNone, kNone};

  bool IsSet() const { return site[0] != kNone; }
  void Set(const CGeoVector3& p) {
    site[0] = p.x;
    site[1] = p.y;
    site[2] = p.z;
  }
  void Reset() { site[0] = site[1] = site[2] = kNone; }
  CGeoVector3 Get() const { return {site[0], site[1], site[2]}; }
};

// The snapped coordinate of a ground coordinate.
inline float GdSnapToSiteCell(float v) { return std::floor(v * 1.4285715f) * 0.7f; }

// test(x, z, site) answers whether the building may stand at (x, z) and then
// fills the site (x, ground height, z). With the snapped point free the
// result is that site when `snap` is set, else the ground point itself (the
// ghost follows the cursor smoothly). Otherwise the nearest free cell of
// rings 1 to 7: ring r is (-r, k) then (+r, k) for k = -r..r, then (k, -r)
// and (k, +r); a cell is tested only when it lies more than 0.1 m nearer
// than the best so far, so the first of nearly equal cells wins. A find
// within 2.8 m of the remembered site answers the remembered site while
// stillFree(site) agrees (so a site built on since is not answered again).
// The zero vector when nothing passes.
template <class Test, class StillFree>
CGeoVector3 GdFindBuildingSite(const CGeoVector3& p, bool snap, SGdSiteMemory& memory, Test&& test,
                               StillFree&& stillFree) {
  const float sx = GdSnapToSiteCell(p.x);
  const float sz = GdSnapToSiteCell(p.z);
  CGeoVector3 site;
  if (test(sx, sz, site)) {
    memory.Set(site);
    return snap ? site : p;
  }
  CGeoVector3 best;
  float bestDistance = SGdSiteMemory::kNone;
  bool found = false;
  const auto visit = [&](int dx, int dz) {
    const float ox = static_cast<float>(dx) * 0.7f, oz = static_cast<float>(dz) * 0.7f;
    const float d = std::sqrt(ox * ox + oz * oz);
    if (!(d < bestDistance - 0.1f)) return;
    CGeoVector3 candidate;
    if (!test(sx + ox, sz + oz, candidate)) return;
    best = candidate;
    bestDistance = d;
    found = true;
  };
  for (int r = 1; r <= 7; ++r) {
    for (int k = -r; k <= r; ++k) {
      visit(-r, k);
      visit(r, k);
    }
    for (int k = -r; k <= r; ++k) {
      visit(k, -r);
      visit(k, r);
    }
  }
  if (!found) {
    memory.Reset();
    return {};
  }
  if (memory.IsSet()) {
    const float lx = best.x - memory.site[0], ly = best.y - memory.site[1], lz = best.z - memory.site[2];
    if (std::sqrt(lx * lx + ly * ly + lz * lz) <= SGdSiteMemory::kKeepWithin && stillFree(memory.Get())) {
      return memory.Get();
    }
  }
  memory.Set(best);
  return best;
}
