#include "trn/TrnCoverageMap.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <thread>

#include "base/BaseStream.h"
#include "base/GeoMatrix.h"
#include "base/GeoTransform.h"
#include "base/ThrTeam.h"
#include "geo/TrnHeightField.h"
#include "platform/PlatformCycles.h"
#include "platform/PlatformThread.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

uint32_t AngularSector(float x, float y) {
  const float turn = std::atan2(y, x) / (2.0f * std::numbers::pi_v<float>);
  return static_cast<uint32_t>(static_cast<int32_t>((turn + 0.5f) * 256.0f + 0.5f)) & 0xFFu;
}

// Cells of one explored-state record are read in pieces: a stored size is
// only trusted as far as the stream really holds bytes.
constexpr uint32_t kReadChunk = 4096;

// Reciprocals for dividing n < 2^16 by d in 1..255 with a multiply:
// ceil(2^32 / d) errs by less than n / 2^32 < 1 / 65536 above n / d, while
// n / d's fraction stays at least 1 / d below the next integer, so the
// floor is exactly the quotient.
constexpr std::array<uint64_t, 256> kReciprocals = [] {
  std::array<uint64_t, 256> r{};
  for (uint64_t d = 1; d < 256; ++d) r[d] = ((uint64_t(1) << 32) + d - 1) / d;
  return r;
}();

// The viewer's cell. Reveals come from savegames too: a centre that is no
// number, or that no cell index can hold, is no cell rather than being
// converted to one.
bool ViewerCell(const STrnViewer& viewer, int32_t& cx, int32_t& cy) {
  if (!(std::fabs(viewer.x) < 1.0e9f) || !(std::fabs(viewer.y) < 1.0e9f)) return false;
  cx = static_cast<int32_t>(viewer.x + 0.5f);
  cy = static_cast<int32_t>(viewer.y + 0.5f);
  return true;
}

// The horizon and open flags of the angular sectors, with room for an
// eight-wide step past the last sector.
constexpr uint32_t kSectorRoom = CTrnCoverageMap::kSectors + 8;

#ifdef __SSE2__
// Lane caps of an eight-wide step over n sectors: the lanes below n keep the
// cell's slopes (+inf), the others get a top of -inf (the horizon keeps its
// value) and a margin of NaN (never seen). Their open flags are kept too.
struct SLaneCaps {
  alignas(16) float top[8];
  alignas(16) float margin[8];
  uint64_t open;
};
constexpr std::array<SLaneCaps, 9> kLaneCaps = [] {
  std::array<SLaneCaps, 9> caps{};
  constexpr float inf = std::numeric_limits<float>::infinity();
  for (uint32_t n = 0; n <= 8; ++n) {
    for (uint32_t k = 0; k < 8; ++k) {
      caps[n].top[k] = k < n ? inf : -inf;
      caps[n].margin[k] = k < n ? inf : std::numeric_limits<float>::quiet_NaN();
    }
    caps[n].open = n == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * n)) - 1;
  }
  return caps;
}();
constexpr std::array<uint8_t, 256> kBitCounts = [] {
  std::array<uint8_t, 256> counts{};
  for (uint32_t m = 0; m < 256; ++m) counts[m] = uint8_t(std::popcount(m));
  return counts;
}();
#endif

// The sweep over sectors s .. s + n - 1 (inside the table) of a cell
// without occluder: every sector opens, the sectors whose horizon lies at
// or below the margin are seen, and the horizon rises to the top.
inline __attribute__((always_inline)) uint32_t SweepOpenRun(float* horizon, uint8_t* open, uint32_t s, uint32_t n, float top, float margin) {
  uint32_t seen = 0;
#ifdef __SSE2__
  // Eight sectors a step, so that the cells past a few cells from the
  // viewer (eight sectors or fewer) take one step with no branch on their
  // sector count. h > top keeps h, else top: the scalar rule, signed zeros
  // alike.
  const __m128 tops = _mm_set1_ps(top);
  const __m128 margins = _mm_set1_ps(margin);
  for (uint32_t k = 0; k < n; k += 8) {
    const SLaneCaps& caps = kLaneCaps[std::min(n - k, 8u)];
    float* h = horizon + s + k;
    const __m128 h0 = _mm_loadu_ps(h);
    const __m128 h1 = _mm_loadu_ps(h + 4);
    const __m128 m0 = _mm_min_ps(margins, _mm_load_ps(caps.margin));
    const __m128 m1 = _mm_min_ps(margins, _mm_load_ps(caps.margin + 4));
    const uint32_t lanes = uint32_t(_mm_movemask_ps(_mm_cmple_ps(h0, m0))) | uint32_t(_mm_movemask_ps(_mm_cmple_ps(h1, m1))) << 4;
    seen += kBitCounts[lanes];
    _mm_storeu_ps(h, _mm_max_ps(h0, _mm_min_ps(tops, _mm_load_ps(caps.top))));
    _mm_storeu_ps(h + 4, _mm_max_ps(h1, _mm_min_ps(tops, _mm_load_ps(caps.top + 4))));
    uint64_t flags;
    std::memcpy(&flags, open + s + k, 8);
    flags = (flags & ~caps.open) | (0x0202020202020202ull & caps.open);
    std::memcpy(open + s + k, &flags, 8);
  }
#else
  for (uint32_t k = 0; k < n; ++k) {
    open[s + k] = 2;
    float& sector = horizon[s + k];
    seen += sector <= margin ? 1u : 0u;
    sector = sector <= top ? top : sector;
  }
#endif
  return seen;
}

}  // namespace

CTrnCoverageMap::CTrnCoverageMap()
    : m_offsets(std::make_unique<SOffset[]>(kOffsetCount)),
      m_distances(std::make_unique<float[]>(kOffsetCount)),
      m_ranks(std::make_unique<uint16_t[]>(kOffsetCount)),
      m_helpers(CThrTeam::AutomaticHelpers(plat::ProcessorCount())) {
  BuildOffsets();
  UpdateFade();
}

CTrnCoverageMap::~CTrnCoverageMap() = default;

void CTrnCoverageMap::BuildOffsets() {
  uint32_t n = 0;
  for (int32_t dy = -64; dy < 64; ++dy) {
    for (int32_t dx = -64; dx < 64; ++dx) {
      const float fx = float(dx);
      const float fy = float(dy);
      const uint32_t s[4] = {AngularSector(fx + 0.5f, fy - 0.5f), AngularSector(fx - 0.5f, fy - 0.5f),
                             AngularSector(fx - 0.5f, fy + 0.5f), AngularSector(fx + 0.5f, fy + 0.5f)};
      // Smallest and largest in circular order, relative to the first corner.
      int32_t lo = 0;
      int32_t hi = 0;
      for (uint32_t k = 1; k < 4; ++k) {
        const int32_t d = static_cast<int8_t>(static_cast<uint8_t>(s[k] - s[0]));
        lo = std::min(lo, d);
        hi = std::max(hi, d);
      }
      SOffset& o = m_offsets[n++];
      o.dx = static_cast<int8_t>(dx);
      o.dy = static_cast<int8_t>(dy);
      o.first = static_cast<uint8_t>(int32_t(s[0]) + lo);
      o.count = static_cast<uint8_t>(hi - lo + 1);
    }
  }
  std::stable_sort(m_offsets.get(), m_offsets.get() + kOffsetCount, [](const SOffset& a, const SOffset& b) {
    return a.dx * a.dx + a.dy * a.dy < b.dx * b.dx + b.dy * b.dy;
  });
  for (uint32_t i = 0; i < kOffsetCount; ++i) {
    const SOffset& o = m_offsets[i];
    m_distances[i] = std::sqrt(float(o.dx * o.dx + o.dy * o.dy));
    m_ranks[size_t(o.dy + 64) * 128 + size_t(o.dx + 64)] = uint16_t(i);
  }
}

void CTrnCoverageMap::Init(const CTrnHeightField& heights, ITrnCoverageTexture* texture) {
  m_heights = &heights;
  m_texture = texture;
  m_width = heights.GetColumns();
  m_height = heights.GetRows();
  const size_t cells = size_t(m_width) * m_height;
  m_planes = std::make_unique<uint8_t[]>(cells * 4);
  m_visibility = m_planes.get();
  m_explored = m_visibility + cells;
  m_shown = m_explored + cells;
  m_shownBefore = m_shown + cells;
  m_occluders = std::make_unique<uint8_t[]>(cells);
  m_occluderVersion.fetch_add(1, std::memory_order_relaxed);
  m_caches.clear();
  m_viewersDone = 0;
  m_rasterizer.SetViewport(0, 0, int32_t(m_width), int32_t(m_height));
  // Ground x and z onto the viewport; the height is dropped.
  CGeoMatrix44 projection;
  projection.m[0][0] = 2.0f / heights.GetExtendU();
  projection.m[1][1] = 0.0f;
  projection.m[2][1] = 2.0f / heights.GetExtendV();
  projection.m[2][2] = 0.0f;
  projection.m[3][0] = -1.0f;
  projection.m[3][1] = -1.0f;
  m_rasterizer.SetTransform(1, projection);
  m_state.store(kCycleComplete, std::memory_order_release);
}

void CTrnCoverageMap::DrawMesh(const CGeoMesh& mesh, const CGeoTransform& world, float height, uint8_t flag) {
  if (GetState() == kNotSetUp) return;
  m_rasterizer.ClearSpans();
  m_rasterizer.SetTransform(0, MatrixFrom4x3(world));
  m_rasterizer.DrawMesh(mesh);
  const float units = std::clamp(height / kOccluderUnit, 0.0f, 255.0f);
  // Seven bits of height: a tall building keeps the highest storable height
  // instead of wrapping to a low one.
  const uint8_t value = static_cast<uint8_t>(std::min(static_cast<uint32_t>(units), 127u) | flag);
  const CBaseArray<SGeoSpan>& spans = m_rasterizer.GetSpans();
  for (uint32_t i = 0; i < spans.GetCount(); ++i) {
    const SGeoSpan& span = spans[i];
    if (span.row < 0 || span.row >= int32_t(m_height)) continue;
    const int32_t first = std::max(span.first, 0);
    const int32_t end = std::min<int64_t>(int64_t(span.first) + span.length, m_width);
    for (int32_t x = first; x < end; ++x) SetOccluder(uint32_t(x), uint32_t(span.row), value);
  }
}

template <class F>
void CTrnCoverageMap::ForEachDiscRow(int32_t cx, int32_t cy, uint32_t count, F&& visit) const {
  if (count == 0) return;
  const int32_t w = int32_t(m_width);
  const int32_t h = int32_t(m_height);
  // No offset reaches further along x or y than the last one's distance;
  // the rows and columns are those of the table and of the map. The offsets
  // inside are those with dx² + dy² up to the last one's: each row of the
  // disc is one run of columns, so no cell is tested.
  const SOffset& last = m_offsets[count - 1];
  const uint32_t limit = uint32_t(last.dx * last.dx + last.dy * last.dy) + 1;
  const int32_t far = int32_t(std::ceil(m_distances[count - 1]));
  const int32_t dyFirst = std::max({-far, -64, -cy});
  const int32_t dyEnd = std::min({far, 63, h - 1 - cy});
  for (int32_t dy = dyFirst; dy <= dyEnd; ++dy) {
    const uint32_t dy2 = uint32_t(dy * dy);
    if (dy2 >= limit) continue;
    // Largest dx with dx² + dy² < limit, for this row.
    int32_t k = far;
    while (uint32_t(k * k) + dy2 >= limit) --k;
    const int32_t dxFirst = std::max({-k, -64, -cx});
    const int32_t dxEnd = std::min({k, 63, w - 1 - cx});
    if (dxFirst > dxEnd) continue;
    visit((cy + dy) * w + cx, dxFirst, dxEnd, m_ranks.get() + (dy + 64) * 128 + 64);
  }
}

void CTrnCoverageMap::SetHelperThreads(uint32_t helpers) {
  helpers = std::min(helpers, 64u);
  if (helpers == m_helpers) return;
  m_helpers = helpers;
  m_team.reset();
}

void CTrnCoverageMap::Reveal(const STrnViewer& viewer) {
  if (GetState() == kNotSetUp) return;
  if (m_scratch.empty()) m_scratch.resize(1);
  Sweep(viewer, m_scratch[0], m_single);
  Apply(m_single);
}

void CTrnCoverageMap::SweepViewer(uint32_t i, uint32_t member) {
  const STrnViewer& v = m_viewers[i];
  SViewerCache& c = m_caches[i];
  // Read before the sweep reads the heights and occluders: a change made
  // meanwhile leaves an older count, and the record is swept again.
  const uint64_t heights = m_heights->GetChangeCounter();
  const uint64_t occluders = m_occluderVersion.load(std::memory_order_relaxed);
  int32_t cx = 0;
  int32_t cy = 0;
  const bool cell = ViewerCell(v, cx, cy);
  const bool holds = c.valid && cell && c.cx == cx && c.cy == cy && c.radius == v.radius &&
                     c.eyeHeight == v.eyeHeight && c.lineOfSight == v.lineOfSight && c.heights == heights &&
                     c.occluders == occluders;
  if (!holds) {
    Sweep(v, m_scratch[member], c);
    c.valid = cell;
    c.cx = cx;
    c.cy = cy;
    c.radius = v.radius;
    c.eyeHeight = v.eyeHeight;
    c.lineOfSight = v.lineOfSight;
    c.heights = heights;
    c.occluders = occluders;
  }
  m_stamps[i].store(m_run, std::memory_order_release);
}

void CTrnCoverageMap::SweepAhead(uint32_t member) {
  while (!m_stop.load(std::memory_order_relaxed) && m_claim.load(std::memory_order_relaxed) < m_claimEnd) {
    const uint32_t j = m_claim.fetch_add(1, std::memory_order_relaxed);
    if (j >= m_claimEnd) return;
    SweepViewer(j, member);
  }
}

void CTrnCoverageMap::RevealViewers(bool bounded, uint64_t deadline) {
  const uint32_t end = uint32_t(m_viewers.size());
  if (m_viewersDone >= end) return;
  if (m_caches.size() < end) m_caches.resize(end);
  if (m_stamps.size() < end) m_stamps = std::vector<std::atomic<uint32_t>>(end);
  // A stamp from a run 2^32 runs ago must not pass for this run's.
  if (++m_run == 0) {
    for (std::atomic<uint32_t>& stamp : m_stamps) stamp.store(0, std::memory_order_relaxed);
    m_run = 1;
  }
  const bool team = m_helpers > 0 && end - m_viewersDone >= 2;
  if (m_scratch.size() < (team ? m_helpers + 1 : 1)) m_scratch.resize(team ? m_helpers + 1 : 1);
  if (team) {
    if (!m_team) m_team = std::make_unique<CThrTeam>(m_helpers);
    m_claim.store(m_viewersDone, std::memory_order_relaxed);
    m_claimEnd = end;
    m_stop.store(false, std::memory_order_relaxed);
    m_team->Start([this](uint32_t member) { SweepAhead(member); });
  }
  while (m_viewersDone < end) {
    const uint32_t i = m_viewersDone;
    const SViewerCache* record = &m_caches[i];
    if (team) {
      // Until the helper that took this viewer is done, sweep the next ones;
      // with none left, wait a little, then sweep this one again here (into
      // a record of the caller's): a helper the system has put aside must
      // not hold the slice up.
      std::chrono::steady_clock::time_point waitEnd{};
      while (m_stamps[i].load(std::memory_order_acquire) != m_run) {
        const uint32_t j = m_claim.load(std::memory_order_relaxed) < end ? m_claim.fetch_add(1, std::memory_order_relaxed) : end;
        if (j < end) {
          SweepViewer(j, 0);
          continue;
        }
        const auto now = std::chrono::steady_clock::now();
        if (waitEnd == std::chrono::steady_clock::time_point{}) {
          waitEnd = now + std::chrono::microseconds(5);
        } else if (now >= waitEnd) {
          Sweep(m_viewers[i], m_scratch[0], m_retaken);
          record = &m_retaken;
          break;
        }
        std::this_thread::yield();
      }
    } else {
      SweepViewer(i, 0);
    }
    // A record a helper swept in this run is applied as it is: the main
    // thread's changes while a slice runs may land before or after any sweep
    // anyway. Records of earlier runs are checked when claimed again.
    Apply(*record);
    ++m_viewersDone;
    if (bounded && plat::ReadCycles() >= deadline) break;
  }
  // Helpers still sweeping viewers past the slice's end finish that one
  // sweep: once the slice returns, nothing reads the heights and occluders
  // the caller may change next.
  if (team) {
    m_stop.store(true, std::memory_order_relaxed);
    m_team->Wait();
  }
}

void CTrnCoverageMap::Apply(const SViewerCache& record) {
  uint8_t* visibility = m_visibility;
  for (uint32_t k = 0; k < record.runCount; ++k) std::memset(visibility + record.runs[k].cell, 255, record.runs[k].length);
  for (uint32_t k = 0; k < record.partialCount; ++k) {
    const SPartial& p = record.partial[k];
    const uint32_t v = visibility[p.cell];
    visibility[p.cell] = static_cast<uint8_t>(v + uint32_t((uint64_t(255 - v) * p.share) >> 32));
  }
}

void CTrnCoverageMap::Sweep(const STrnViewer& viewer, SSweepScratch& scratch, SViewerCache& record) const {
  record.runCount = 0;
  record.partialCount = 0;
  int32_t cx = 0;
  int32_t cy = 0;
  if (!ViewerCell(viewer, cx, cy) || std::isnan(viewer.radius)) return;
  // The table ends at 64 cells: a larger radius reveals no more.
  const uint32_t limit = static_cast<uint32_t>(std::min(viewer.radius * viewer.radius, 65536.0f));
  // Offsets run outward, so those inside the radius come first.
  const SOffset* offsets = m_offsets.get();
  const uint32_t count = uint32_t(std::partition_point(offsets, offsets + kOffsetCount, [&](const SOffset& o) {
                                    return uint32_t(o.dx * o.dx + o.dy * o.dy) < limit;
                                  }) - offsets);
  // Room for every cell (at most one run per cell); the sizes only grow.
  if (record.runs.size() < count + 1) record.runs.resize(count + 1);
  if (record.partial.size() < count + 1) record.partial.resize(count + 1);
  if (count == 0) {
    // Radius 0: the centre alone.
    if (cx >= 0 && cy >= 0 && cx < int32_t(m_width) && cy < int32_t(m_height)) {
      record.runs[record.runCount++] = {uint32_t(cy) * m_width + uint32_t(cx), 1};
    }
    return;
  }
  if (!viewer.lineOfSight) {
    // Every cell of the disc: one run per row.
    ForEachDiscRow(cx, cy, count, [&](int32_t row, int32_t dxFirst, int32_t dxEnd, const uint16_t*) {
      record.runs[record.runCount++] = {uint32_t(row + dxFirst), uint32_t(dxEnd - dxFirst + 1)};
    });
    return;
  }
  SweepLineOfSight(viewer, cx, cy, count, scratch, record);
}

void CTrnCoverageMap::SweepLineOfSight(const STrnViewer& viewer, int32_t cx, int32_t cy, uint32_t count,
                                       SSweepScratch& scratch, SViewerCache& record) const {
  const int32_t w = int32_t(m_width);
  const int32_t h = int32_t(m_height);
  // The eye stands on the centre cell; a viewer off the map sees from the
  // nearest cell's ground.
  const uint32_t ex = uint32_t(std::clamp(cx, 0, w - 1));
  const uint32_t ey = uint32_t(std::clamp(cy, 0, h - 1));
  const float eye = m_heights->GetSample(ex, ey) + viewer.eyeHeight;
  // The height field's first level is laid out like the cells.
  const float* samples = m_heights->GetLevel(0);
  const uint8_t* occluders = m_occluders.get();

  // The sweep takes the cells outward, which scatters its reads over the
  // disc's rows: the cells' values are gathered row by row into arrays by
  // offset first (what rises above the eye, in the order of the sum as
  // written; the occluder), and the record is written row by row.
  if (scratch.kind.size() < count + 3) {
    scratch.kind.resize(count + 3);
    scratch.seen.resize(count + 3);
    scratch.top.resize(count + 3);
    scratch.margin.resize(count + 3);
  }
  uint8_t* kind = scratch.kind.data();
  uint8_t* seenSectors = scratch.seen.data();
  float* top = scratch.top.data();
  float* margin = scratch.margin.data();
  // Cells off the map are never gathered: only then are there offsets to
  // mark as such (0: off the map, 1: open, 2: occluder).
  const int32_t far = int32_t(std::ceil(m_distances[count - 1]));
  if (cx - far < 0 || cy - far < 0 || cx + far >= w || cy + far >= h) {
    std::fill_n(kind, count, uint8_t(0));
    std::fill_n(top, count, 0.0f);
  }
  ForEachDiscRow(cx, cy, count, [&](int32_t row, int32_t dxFirst, int32_t dxEnd, const uint16_t* ranks) {
    for (int32_t dx = dxFirst; dx <= dxEnd; ++dx) {
      const uint32_t i = ranks[dx];
      const uint32_t index = uint32_t(row + dx);
      const uint8_t occluderUnits = occluders[index] & 0x7F;
      kind[i] = occluderUnits != 0 ? 2 : 1;
      top[i] = float(occluderUnits) * kOccluderUnit + samples[index] - eye;
    }
  });
  // The two slopes of each cell, the top's and the top raised 2 m.
  {
    const float* distance = m_distances.get();
    uint32_t k = 1;
#ifdef __SSE2__
    const __m128 two = _mm_set1_ps(2.0f);
    for (; k + 4 <= count; k += 4) {
      const __m128 rise = _mm_loadu_ps(top + k);
      const __m128 d = _mm_loadu_ps(distance + k);
      _mm_storeu_ps(margin + k, _mm_div_ps(_mm_add_ps(rise, two), d));
      _mm_storeu_ps(top + k, _mm_div_ps(rise, d));
    }
#endif
    for (; k < count; ++k) {
      const float rise = top[k];
      margin[k] = (rise + 2.0f) / distance[k];
      top[k] = rise / distance[k];
    }
  }

  float horizon[kSectorRoom];
  uint8_t open[kSectorRoom];
  const uint8_t startOpen = (occluders[size_t(ey) * m_width + ex] & 0x80) ? 0 : 2;
  std::fill_n(horizon, kSectorRoom, -std::numeric_limits<float>::infinity());
  std::fill_n(open, kSectorRoom, startOpen);
  const SOffset* offsets = m_offsets.get();
  // The centre is seen whole.
  seenSectors[0] = offsets[0].count;
  for (uint32_t i = 1; i < count; ++i) {
    const SOffset& o = offsets[i];
    if (kind[i] == 0) continue;
    uint32_t seen = 0;
    if (kind[i] == 2) {
      for (uint32_t j = 0; j < o.count; ++j) {
        const uint8_t s = static_cast<uint8_t>(o.first + j);
        if (horizon[s] <= margin[i]) open[s] |= 1;
        if ((open[s] & 1) || horizon[s] <= margin[i]) ++seen;
        if ((open[s] & 2) && horizon[s] <= top[i]) horizon[s] = top[i];
      }
    } else {
      // Without occluder every sector opens: no tests of the open flags.
      const uint32_t end = uint32_t(o.first) + o.count;
      if (end <= kSectors) {
        seen = SweepOpenRun(horizon, open, o.first, o.count, top[i], margin[i]);
      } else {
        seen = SweepOpenRun(horizon, open, o.first, kSectors - o.first, top[i], margin[i]) +
               SweepOpenRun(horizon, open, 0, end - kSectors, top[i], margin[i]);
      }
    }
    seenSectors[i] = uint8_t(seen);
  }
  // The record, row by row: the runs of cells seen whole, and the cells seen
  // in part with their share. A cell seen in no sector keeps its value.
  SRun* runs = record.runs.data();
  SPartial* partial = record.partial.data();
  uint32_t runCount = 0;
  uint32_t partialCount = 0;
  ForEachDiscRow(cx, cy, count, [&](int32_t row, int32_t dxFirst, int32_t dxEnd, const uint16_t* ranks) {
    uint32_t runLength = 0;
    for (int32_t dx = dxFirst; dx <= dxEnd; ++dx) {
      const uint32_t i = ranks[dx];
      const uint32_t seen = seenSectors[i];
      const uint32_t sectors = offsets[i].count;
      if (seen == sectors) {
        ++runLength;
        continue;
      }
      if (runLength != 0) {
        runs[runCount++] = {uint32_t(row + dx) - runLength, runLength};
        runLength = 0;
      }
      if (seen != 0) partial[partialCount++] = {uint32_t(row + dx), uint32_t(seen * kReciprocals[sectors])};
    }
    if (runLength != 0) runs[runCount++] = {uint32_t(row + dxEnd + 1) - runLength, runLength};
  });
  record.runCount = runCount;
  record.partialCount = partialCount;
}

void CTrnCoverageMap::Upload(float now, float fadeDuration) {
  if (GetState() == kNotSetUp) return;
  const uint32_t decay = static_cast<uint32_t>(255.0f * std::clamp((now - m_fadeStart) * 0.1f, 0.0f, 1.0f));
  uint32_t format = 0;
  uint16_t* texels = m_texture != nullptr ? m_texture->LockCoverage(format) : nullptr;
  if (format != kTextureFormatA8L8) texels = nullptr;
  // The shown values are kept even when the texture cannot take them, so
  // that visibility queries still follow the game (a lost device, no display).
  // What was shown becomes the value shown before; its old plane takes the
  // new values.
  std::swap(m_shown, m_shownBefore);
  SpreadAndShow(decay, texels);
  if (m_texture != nullptr) m_texture->UnlockCoverage();
  m_viewersDone = 0;
  if (now > m_fadeEnd + fadeDuration * 0.5f) {
    m_fadeStart = now;
  } else {
    m_fadeStart = now + (m_fadeNow - m_fadeEnd);
  }
  m_fadeNow = now;
  m_fadeEnd = m_fadeStart + fadeDuration;
  UpdateFade();
  m_state.store(kCycleRunning, std::memory_order_release);
}

void CTrnCoverageMap::SpreadAndShow(uint32_t decay, uint16_t* texels) {
  // A cell between visible neighbours is not left dark: in row order, a
  // cell whose four neighbours (as already spread) sum above 511 gets at
  // least their mean. Then every cell shows what it has (and decays). One
  // sweep: a row is shown once the spread no longer reads it, the row after
  // the next one spread, so each row passes through the cache once.
  const uint32_t w = m_width;
  const auto show = [&](uint32_t row) {
    const size_t first = size_t(row) * w;
    Show(first, w, decay, texels != nullptr ? texels + first : nullptr);
  };
  if (m_height < 3 || w < 3) {
    for (uint32_t y = 0; y < m_height; ++y) show(y);
    return;
  }
  for (uint32_t y = 1; y + 1 < m_height; ++y) {
    const uint8_t* up = m_visibility + size_t(y - 1) * w;
    uint8_t* mid = m_visibility + size_t(y) * w;
    const uint8_t* down = mid + w;
    // The rule for one cell; true when the cell was raised.
    const auto raise = [&](uint32_t x) {
      const uint32_t sum = uint32_t(mid[x - 1]) + mid[x + 1] + up[x] + down[x];
      if (sum <= 511 || mid[x] >= sum / 4) return false;
      mid[x] = static_cast<uint8_t>(sum / 4);
      return true;
    };
    uint32_t x = 1;
#ifdef __SSE2__
    // Sixteen cells at a time: a cell can be raised only where the mean of
    // its neighbours, rounded up here, is above both 127 and its own value.
    // Until a cell is raised its right neighbour's left value is the one the
    // test saw, so only the cells the test finds and the ones right after a
    // raised cell need the exact rule; the result is that of the plain sweep.
    const __m128i floor127 = _mm_set1_epi8(127);
    const __m128i zero = _mm_setzero_si128();
    bool carry = false;  // the cell before the block was raised
    for (; x + 17 <= w; x += 16) {
      const auto at = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
      const __m128i mean = _mm_avg_epu8(_mm_avg_epu8(at(mid + x - 1), at(mid + x + 1)), _mm_avg_epu8(at(up + x), at(down + x)));
      const __m128i over = _mm_subs_epu8(mean, _mm_max_epu8(at(mid + x), floor127));
      uint32_t candidates = ~uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(over, zero))) & 0xFFFFu;
      if (carry) candidates |= 1u;
      carry = false;
      while (candidates != 0) {
        uint32_t k = uint32_t(__builtin_ctz(candidates));
        candidates &= candidates - 1;
        while (raise(x + k)) {
          if (++k == 16) {
            carry = true;
            break;
          }
          candidates &= ~(1u << k);
        }
      }
    }
#endif
    for (; x + 1 < w; ++x) raise(x);
    show(y - 1);
  }
  show(m_height - 2);
  show(m_height - 1);
}

void CTrnCoverageMap::Show(size_t first, size_t cells, uint32_t decay, uint16_t* texels) {
  uint8_t* visibility = m_visibility + first;
  uint8_t* explored = m_explored + first;
  uint8_t* shown = m_shown + first;
  const uint8_t* before = m_shownBefore + first;
  size_t i = 0;
#ifdef __SSE2__
  const __m128i five = _mm_set1_epi16(5);
  const __m128i zero = _mm_setzero_si128();
  const __m128i decayBytes = _mm_set1_epi8(static_cast<char>(std::min<uint32_t>(decay, 255)));
  const auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  const auto store = [](void* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); };
  for (; i + 16 <= cells; i += 16) {
    const __m128i v = load(visibility + i);
    const __m128i e = _mm_max_epu8(load(explored + i), v);
    store(explored + i, e);
    const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(e, zero), five), 4);
    const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(e, zero), five), 4);
    const __m128i s = _mm_max_epu8(v, _mm_packus_epi16(lo, hi));
    store(shown + i, s);
    if (texels != nullptr) {
      const __m128i b = load(before + i);
      store(texels + i, _mm_unpacklo_epi8(s, b));
      store(texels + i + 8, _mm_unpackhi_epi8(s, b));
    }
    store(visibility + i, _mm_subs_epu8(v, decayBytes));
  }
#endif
  for (; i < cells; ++i) {
    const uint8_t v = visibility[i];
    explored[i] = std::max(explored[i], v);
    const uint8_t s = std::max<uint8_t>(v, static_cast<uint8_t>(explored[i] * 5 / 16));
    shown[i] = s;
    if (texels != nullptr) texels[i] = static_cast<uint16_t>(before[i] * 256 + s);
    visibility[i] = static_cast<uint8_t>(v > decay ? v - decay : 0);
  }
}

void CTrnCoverageMap::Process(uint64_t budget, float now) {
  if (GetState() != kCycleRunning) return;
  const uint64_t deadline = plat::ReadCycles() + budget;
  RevealViewers(true, deadline);
  if (m_fadeNow < m_fadeEnd) {
    m_fadeNow = now;
    UpdateFade();
  } else if (m_viewersDone == m_viewers.size()) {
    m_state.store(kCycleComplete, std::memory_order_release);
  }
}

void CTrnCoverageMap::RevealAll() { RevealViewers(false, 0); }

void CTrnCoverageMap::ProcessAll(float now) {
  if (GetState() == kNotSetUp) return;
  Upload(now, 0.0f);
  RevealAll();
  Upload(now, 0.0f);
  RevealAll();
  m_state.store(kCycleComplete, std::memory_order_release);
}

void CTrnCoverageMap::UpdateFade() {
  // A fade of no length is over at once (no 0 / 0).
  const float span = m_fadeEnd - m_fadeStart;
  const float fraction = span > 0.0f ? std::clamp((m_fadeNow - m_fadeStart) / span, 0.0f, 1.0f) : 1.0f;
  m_fadeFraction.store(fraction, std::memory_order_relaxed);
  m_fadeFixed.store(static_cast<int32_t>(fraction * 65536.0f), std::memory_order_relaxed);
}

uint32_t CTrnCoverageMap::GetVisibility(const CGeoVector3& point) const {
  if (m_width == 0 || m_height == 0 || GetState() == kNotSetUp) return 0;
  float fx = point.x * m_heights->GetInvCellSizeX();
  float fy = point.z * m_heights->GetInvCellSizeY();
  // NaN reads the first cell, like any point before the map.
  fx = fx >= 0.0f ? std::min(fx, float(m_width - 1)) : 0.0f;
  fy = fy >= 0.0f ? std::min(fy, float(m_height - 1)) : 0.0f;
  const size_t i = size_t(fy) * m_width + size_t(fx);
  const int32_t shown = m_shown[i];
  const int32_t before = m_shownBefore[i];
  const int32_t fixed = m_fadeFixed.load(std::memory_order_relaxed);
  return uint32_t(before + (((shown - before) * fixed) >> 16));
}

void CTrnCoverageMap::ClearExplored() {
  if (GetState() == kNotSetUp) return;
  std::fill_n(m_explored, size_t(m_width) * m_height, uint8_t(0));
}

void CTrnCoverageMap::ExploreAll() {
  if (GetState() == kNotSetUp) return;
  std::fill_n(m_explored, size_t(m_width) * m_height, uint8_t(255));
}

void CTrnCoverageMap::Save(CBaseStreamOutput& out) const {
  if (GetState() == kNotSetUp) {
    StreamWrite<uint32_t>(out, kNotSetUpMarker);
    return;
  }
  StreamWriteRun<uint32_t, uint32_t, uint32_t>(out, kSavedMarker, m_width, m_height);
  StreamWriteArray(out, m_explored, size_t(m_width) * m_height);
}

void CTrnCoverageMap::Load(CBaseStreamInput& in) {
  const uint32_t marker = StreamRead<uint32_t>(in);
  if (marker == kNotSetUpMarker) {
    ClearExplored();
    return;
  }
  // Anything else would leave the rest of the savegame misread.
  if (marker != kSavedMarker) {
    throw CBaseStreamException(3, "CTrnCoverageMap: unknown explored-state marker " + std::to_string(marker));
  }
  const uint32_t width = StreamRead<uint32_t>(in);
  const uint32_t height = StreamRead<uint32_t>(in);
  const uint64_t count = uint64_t(width) * height;
  const uint64_t left = in.GetRemaining();
  if (left != kStreamSizeUnknown && count > left) {
    throw CBaseStreamException(1, "Stored length exceeds the data left!");
  }
  const bool same = GetState() != kNotSetUp && width == m_width && height == m_height;
  std::vector<uint8_t> explored;
  if (same) explored.reserve(size_t(count));
  uint8_t chunk[kReadChunk];
  for (uint64_t done = 0; done < count;) {
    const uint32_t n = uint32_t(std::min<uint64_t>(kReadChunk, count - done));
    in.Read(chunk, n);
    if (same) explored.insert(explored.end(), chunk, chunk + n);
    done += n;
  }
  if (!same) {
    ClearExplored();
    return;
  }
  std::copy(explored.begin(), explored.end(), m_explored);
}
