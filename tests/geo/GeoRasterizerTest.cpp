#include "geo/GeoRasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <vector>

#include "base/FastRandom.h"
#include "base/GeoTransform.h"
#include "geo/GeoMesh.h"

namespace {

struct SPoint {
  double x, y;
};

// The projection the world uses for a W x H grid of `cell`-metre tiles: world
// x to columns, world z to rows.
CGeoMatrix44 WorldProjection(int w, int h, float cell) {
  CGeoMatrix44 m;
  m.m[0][0] = 2.0f / (static_cast<float>(w) * cell);
  m.m[1][1] = 0.0f;
  m.m[2][1] = 2.0f / (static_cast<float>(h) * cell);
  m.m[2][2] = 0.0f;
  m.m[3][0] = -1.0f;
  m.m[3][1] = -1.0f;
  return m;
}

std::map<int32_t, SGeoSpan> ByRow(const CGeoRasterizer& r) {
  std::map<int32_t, SGeoSpan> rows;
  for (const SGeoSpan& s : r.GetSpans()) {
    EXPECT_EQ(rows.count(s.row), 0u) << "row " << s.row << " twice";
    rows[s.row] = s;
  }
  return rows;
}

bool NearInteger(double v) { return std::fabs(v - std::round(v)) < 1e-3; }

// The x range of a triangle along the horizontal line y, if it meets it.
std::optional<std::pair<double, double>> SliceAt(const SPoint (&t)[3], double y) {
  double lo = 1e30, hi = -1e30;
  for (int i = 0; i < 3; ++i) {
    const SPoint& a = t[i];
    const SPoint& b = t[(i + 1) % 3];
    if (y < std::min(a.y, b.y) || y > std::max(a.y, b.y)) continue;
    const double x = a.y == b.y ? a.x : a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
    lo = std::min({lo, x, a.y == b.y ? b.x : x});
    hi = std::max({hi, x, a.y == b.y ? b.x : x});
  }
  if (lo > hi) return std::nullopt;
  return std::make_pair(lo, hi);
}

// Expected spans by brute force over a W x H viewport at the origin; rows that
// a rounding could decide either way are marked and not compared.
struct SExpected {
  std::map<int32_t, SGeoSpan> rows;
  std::vector<int32_t> unsure;
};

SExpected CentreSampling(const SPoint (&t)[3], int w, int h) {
  SExpected e;
  const double top = std::min({t[0].y, t[1].y, t[2].y});
  const double bottom = std::max({t[0].y, t[1].y, t[2].y});
  for (int32_t j = 0; j < h; ++j) {
    const double yc = j + 0.5;
    if (std::fabs(yc - top) < 1e-3 || std::fabs(yc - bottom) < 1e-3) {
      e.unsure.push_back(j);
      continue;
    }
    if (yc <= top || yc > bottom) continue;
    const auto s = SliceAt(t, yc);
    const double lo = std::max(s->first, 0.0);
    const double hi = std::min(s->second, static_cast<double>(w));
    if (NearInteger(lo + 0.5) || NearInteger(hi + 0.5) || std::fabs(lo - hi) < 1e-3) {
      e.unsure.push_back(j);
      continue;
    }
    if (lo > hi) continue;
    const int32_t first = static_cast<int32_t>(std::floor(lo + 0.5));
    e.rows[j] = {j, first, static_cast<int32_t>(std::floor(hi + 0.5)) - first};
  }
  return e;
}

SExpected ConservativeCover(const SPoint (&t)[3], int w, int h) {
  SExpected e;
  const double top = std::min({t[0].y, t[1].y, t[2].y});
  const double bottom = std::max({t[0].y, t[1].y, t[2].y});
  for (int32_t j = 0; j < h; ++j) {
    if (NearInteger(top) && std::fabs(top - (j + 1)) < 1e-3) {
      e.unsure.push_back(j);
      continue;
    }
    if (NearInteger(bottom) && std::fabs(bottom - j) < 1e-3) {
      e.unsure.push_back(j);
      continue;
    }
    if (top >= j + 1 || bottom < j) continue;
    // The x range over the closed band: its border slices and the corners in it.
    double lo = 1e30, hi = -1e30;
    for (double y : {std::max<double>(j, top), std::min<double>(j + 1, bottom)}) {
      const auto s = SliceAt(t, y);
      if (s) lo = std::min(lo, s->first), hi = std::max(hi, s->second);
    }
    for (const SPoint& p : t) {
      if (p.y >= j && p.y <= j + 1) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
    }
    // Only borders inside the viewport can round either way; the viewport's
    // own are exact.
    auto unsure = [&](double v) { return NearInteger(v) && v > -1e-3 && v < w + 1e-3; };
    const bool edge = unsure(lo) || unsure(hi);
    lo = std::max(lo, 0.0);
    hi = std::min(hi, static_cast<double>(w));
    if (edge || std::fabs(lo - hi) < 1e-3) {
      e.unsure.push_back(j);
      continue;
    }
    if (lo > hi) continue;
    const int32_t first = static_cast<int32_t>(std::floor(lo));
    e.rows[j] = {j, first, static_cast<int32_t>(std::ceil(hi)) - first};
  }
  return e;
}

void ExpectSpans(const CGeoRasterizer& r, const SExpected& e, const char* what) {
  auto got = ByRow(r);
  for (int32_t j : e.unsure) got.erase(j);
  EXPECT_EQ(got.size(), e.rows.size()) << what;
  for (const auto& [row, span] : e.rows) {
    ASSERT_TRUE(got.count(row)) << what << " row " << row;
    EXPECT_EQ(got[row], span) << what << " row " << row << ": first " << got[row].first << " length " << got[row].length;
  }
}

// Draws a triangle given in cells through the world projection (1.4 m tiles).
void DrawCells(CGeoRasterizer& r, const SPoint (&t)[3]) {
  r.Begin(CGeoRasterizer::kTriangles);
  for (const SPoint& p : t) r.Vertex(static_cast<float>(p.x * 1.4), 7.0f, static_cast<float>(p.y * 1.4));
  r.End();
}

}  // namespace

TEST(CGeoRasterizer, TrianglesAgreeWithBruteForce) {
  constexpr int kW = 20, kH = 12;
  const SPoint table[][3] = {
      {{2.3, 1.2}, {14.7, 3.9}, {6.1, 10.6}},     // inside, one winding
      {{2.3, 1.2}, {6.1, 10.6}, {14.7, 3.9}},     // the other winding
      {{2.6, 0.2}, {2.9, 0.2}, {2.75, 3.8}},      // thin: row centres, no cell centre
      {{-5.2, -3.1}, {8.3, 2.7}, {3.4, 7.9}},     // across the top-left corner
      {{15.2, 6.3}, {27.7, 9.2}, {18.1, 16.4}},   // across the right and bottom edges
      {{-8.1, 5.3}, {30.2, 5.7}, {10.3, 5.6}},    // flat and wider than the grid
      {{21.3, 2.2}, {25.7, 4.4}, {23.1, 8.6}},    // entirely outside
      {{3.25, 4.75}, {9.75, 4.75}, {6.5, 9.9}},   // a flat top
      {{0.1, 0.1}, {19.9, 0.1}, {0.1, 11.9}},     // nearly the whole grid
  };
  CFastRandom rnd(2024);
  std::vector<std::array<SPoint, 3>> triangles;
  for (const auto& t : table) triangles.push_back({t[0], t[1], t[2]});
  for (int i = 0; i < 300; ++i) {
    std::array<SPoint, 3> t;
    const double cx = rnd.NextFloat() * 28 - 4, cy = rnd.NextFloat() * 20 - 4, size = 0.2 + rnd.NextFloat() * 9;
    for (SPoint& p : t) p = {cx + rnd.NextSignedFloat() * size, cy + rnd.NextSignedFloat() * size};
    triangles.push_back(t);
  }
  for (uint32_t mode : {CGeoRasterizer::kCentreSampling, CGeoRasterizer::kConservative}) {
    CGeoRasterizer r;
    r.coverageMode = mode;
    r.SetTransform(1, WorldProjection(kW, kH, 1.4f));
    r.SetViewport(0, 0, kW, kH);
    for (size_t i = 0; i < triangles.size(); ++i) {
      const SPoint(&t)[3] = *reinterpret_cast<const SPoint(*)[3]>(triangles[i].data());
      r.ClearSpans();
      DrawCells(r, t);
      const SExpected e = mode == CGeoRasterizer::kConservative ? ConservativeCover(t, kW, kH) : CentreSampling(t, kW, kH);
      ExpectSpans(r, e, (std::string(mode ? "cover" : "centre") + " triangle " + std::to_string(i)).c_str());
    }
    EXPECT_EQ(r.GetError(), 0);
  }
}

TEST(CGeoRasterizer, TrianglesOfExtremeCoordinatesEndAndStayInTheViewport) {
  // What clipping leaves of such triangles is imprecise; the walk must not
  // step through the billions of rows between them and the grid.
  const SPoint table[][3] = {
      {{1e8, 1e8}, {1e8 + 10, 1e8}, {1e8, 1e8 + 10}},
      {{-1e10, -3}, {1e10, 5}, {0.5, 1e12}},
      {{-1e12, -1e12}, {1e12, 2}, {3, 1e9}},
      {{2, -1e11}, {9, 4}, {3, 7}},
  };
  // A placement far out whose clipped remains span billions of rows: five
  // seconds of stepping before the walk passed them.
  const float model[16] = {-0x1.6f4b5ep+3f, -0x1.b7e4d4p+0f, 0x1.ccc826p-9f, 0.0f,
                           -0x1.07ba9ap-5f, -0x1.b3186ap+4f, 0x1.5412fcp+18f, 0.0f,
                           0x1.c77342p-4f, -0x1.fac274p-6f, 0x1.447b2cp+1f, 0.0f,
                           0x1.93fef6p+31f, 0x1.d99afp+30f, -0x1.2bddaep+30f, 1.0f};
  const float far[9] = {-0x1.c7b22ep+34f, -0x1.23bf8p+37f, 0x1.7c85dp+37f, 0x1.a64538p+37f, 0x1.43a336p+37f,
                        -0x1.0ae6b4p+38f, -0x1.4cc6e2p+37f, 0x1.036508p+38f, -0x1.36d5c4p+35f};
  for (uint32_t mode : {CGeoRasterizer::kCentreSampling, CGeoRasterizer::kConservative}) {
    CGeoRasterizer r;
    r.coverageMode = mode;
    r.SetTransform(1, WorldProjection(20, 12, 1.4f));
    r.SetViewport(0, 0, 20, 12);
    for (const auto& t : table) DrawCells(r, t);
    for (const SGeoSpan& span : r.GetSpans()) {
      EXPECT_TRUE(span.row >= 0 && span.row < 12) << span.row;
      EXPECT_TRUE(span.first >= 0 && span.first + span.length <= 20) << span.row;
    }

    CGeoRasterizer placed;
    placed.coverageMode = mode;
    placed.SetTransform(1, WorldProjection(64, 64, 0.7f));
    placed.SetViewport(0, 0, 64, 64);
    CGeoMatrix44 placement;
    for (int i = 0; i < 16; ++i) placement.m[i / 4][i % 4] = model[i];
    placed.SetTransform(0, placement);
    placed.Begin(CGeoRasterizer::kTriangles);
    for (int i = 0; i < 9; i += 3) placed.Vertex(far[i], far[i + 1], far[i + 2]);
    placed.End();
    for (const SGeoSpan& span : placed.GetSpans()) {
      EXPECT_TRUE(span.row >= 0 && span.row < 64) << span.row;
      EXPECT_TRUE(span.first >= 0 && span.first + span.length <= 64) << span.row;
    }
  }
}

TEST(CGeoRasterizer, ThinTriangleAndExactEdges) {
  CGeoRasterizer r;
  r.SetTransform(1, WorldProjection(8, 8, 1.4f));
  r.SetViewport(0, 0, 8, 8);
  const SPoint thin[3] = {{2.6, 0.2}, {2.9, 0.2}, {2.75, 3.8}};
  DrawCells(r, thin);
  EXPECT_EQ(std::vector<SGeoSpan>(r.GetSpans().begin(), r.GetSpans().end()),
            (std::vector<SGeoSpan>{{0, 3, 0}, {1, 3, 0}, {2, 3, 0}, {3, 3, 0}}));
  r.ClearSpans();
  r.coverageMode = CGeoRasterizer::kConservative;
  DrawCells(r, thin);
  EXPECT_EQ(std::vector<SGeoSpan>(r.GetSpans().begin(), r.GetSpans().end()),
            (std::vector<SGeoSpan>{{0, 2, 1}, {1, 2, 1}, {2, 2, 1}, {3, 2, 1}}));

  // Clip coordinates straight into an 8 x 8 viewport: screen = 4 + 4 x. A
  // rectangle whose left edge runs through the centres of column 2 and whose
  // right edge through those of column 5; its top through the centres of row 1.
  CGeoRasterizer exact;
  exact.SetViewport(0, 0, 8, 8);
  auto clip = [](float screen) { return (screen - 4.0f) / 4.0f; };
  exact.Begin(CGeoRasterizer::kQuads);
  exact.Vertex(clip(2.5f), clip(1.5f), 0);
  exact.Vertex(clip(5.5f), clip(1.5f), 0);
  exact.Vertex(clip(5.5f), clip(3.5f), 0);
  exact.Vertex(clip(2.5f), clip(3.5f), 0);
  exact.End();
  EXPECT_EQ(std::vector<SGeoSpan>(exact.GetSpans().begin(), exact.GetSpans().end()),
            (std::vector<SGeoSpan>{{2, 3, 3}, {3, 3, 3}}));
  // Conservative cover of the same square with borders on cell borders: the
  // bottom border row belongs to the band below (bands are [j, j + 1)).
  exact.ClearSpans();
  exact.coverageMode = CGeoRasterizer::kConservative;
  exact.Begin(CGeoRasterizer::kQuads);
  exact.Vertex(clip(2), clip(1), 0);
  exact.Vertex(clip(5), clip(1), 0);
  exact.Vertex(clip(5), clip(3), 0);
  exact.Vertex(clip(2), clip(3), 0);
  exact.End();
  EXPECT_EQ(std::vector<SGeoSpan>(exact.GetSpans().begin(), exact.GetSpans().end()),
            (std::vector<SGeoSpan>{{1, 2, 3}, {2, 2, 3}, {3, 2, 3}}));
}

TEST(CGeoRasterizer, QuadsPolygonsAndMeshes) {
  const SPoint quad[4] = {{1.3, 2.2}, {9.6, 1.1}, {11.2, 7.7}, {2.1, 9.4}};
  auto rasterise = [](auto&& draw) {
    CGeoRasterizer r;
    r.SetTransform(1, WorldProjection(12, 12, 1.4f));
    r.SetViewport(0, 0, 12, 12);
    draw(r);
    std::vector<std::pair<int32_t, int32_t>> cells;
    for (const SGeoSpan& s : r.GetSpans()) {
      for (int32_t i = 0; i < s.length; ++i) cells.emplace_back(s.row, s.first + i);
    }
    std::sort(cells.begin(), cells.end());
    EXPECT_EQ(r.GetError(), 0);
    return cells;
  };
  auto vertex = [](CGeoRasterizer& r, const SPoint& p) { r.Vertex(float(p.x * 1.4), 0, float(p.y * 1.4)); };
  // Centres on the shared diagonal belong to exactly one of the two triangles.
  const auto asQuad = rasterise([&](CGeoRasterizer& r) {
    r.Begin(CGeoRasterizer::kQuads);
    for (const SPoint& p : quad) vertex(r, p);
    r.End();
  });
  const auto asTriangles = rasterise([&](CGeoRasterizer& r) {
    r.Begin(CGeoRasterizer::kTriangles);
    for (int i : {0, 1, 2, 0, 2, 3}) vertex(r, quad[i]);
    vertex(r, quad[0]);  // an incomplete triangle is dropped at End
    r.End();
  });
  EXPECT_FALSE(asQuad.empty());
  EXPECT_EQ(asQuad, asTriangles);

  // A polygon of 20 vertices is drawn as 0-15, then 0, 15-19.
  std::vector<SPoint> ring;
  for (int i = 0; i < 20; ++i) {
    const double a = 2 * std::numbers::pi * i / 20;
    ring.push_back({6 + 5.3 * std::cos(a), 6 + 4.7 * std::sin(a)});
  }
  CGeoRasterizer whole, parts;
  for (CGeoRasterizer* r : {&whole, &parts}) {
    r->SetTransform(1, WorldProjection(12, 12, 1.4f));
    r->SetViewport(0, 0, 12, 12);
  }
  whole.Begin(CGeoRasterizer::kPolygon);
  for (const SPoint& p : ring) vertex(whole, p);
  whole.End();
  for (const std::vector<int>& part : {std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
                                       std::vector<int>{0, 15, 16, 17, 18, 19}}) {
    parts.Begin(CGeoRasterizer::kPolygon);
    for (int i : part) vertex(parts, ring[i]);
    parts.End();
  }
  EXPECT_EQ(std::vector<SGeoSpan>(whole.GetSpans().begin(), whole.GetSpans().end()),
            std::vector<SGeoSpan>(parts.GetSpans().begin(), parts.GetSpans().end()));
  EXPECT_GT(whole.GetSpans().GetCount(), 10u);

  // A mesh under a model transform: its triangles as drawn one by one.
  CGeoMesh box;
  for (auto [x, z] : {std::pair{-1.5f, -1.0f}, {1.5f, -1.0f}, {1.5f, 1.0f}, {-1.5f, 1.0f}}) box.GetVertices().Add({x, 0, z, 99});
  for (uint16_t i : {0, 1, 2, 0, 2, 3}) box.GetIndices().Add(i);
  const CGeoTransform place(MatrixRotationAxis(1, 0.6f), {8, 0, 7});
  const auto meshCells = rasterise([&](CGeoRasterizer& r) {
    r.SetTransform(0, MatrixFrom4x3(place));
    r.DrawMesh(box);
  });
  const auto handCells = rasterise([&](CGeoRasterizer& r) {
    r.Begin(CGeoRasterizer::kTriangles);
    for (int i : {0, 1, 2, 0, 2, 3}) {
      const SGeoMeshVertex& v = box.GetVertices()[i];
      const CGeoVector3 p = place.TransformPoint({v.x, v.y, v.z});
      r.Vertex(p.x, p.y, p.z);
    }
    r.End();
  });
  EXPECT_FALSE(meshCells.empty());
  EXPECT_EQ(meshCells, handCells);
}

TEST(CGeoRasterizer, ErrorsAreStickyAndSpansKeepTheirStorage) {
  CGeoRasterizer r;
  r.SetViewport(0, 0, 8, 8);
  r.Begin(CGeoRasterizer::kTriangles);
  r.Begin(CGeoRasterizer::kQuads);  // inside begin/end
  EXPECT_EQ(r.GetError(), CGeoRasterizer::kInvalidOperation);
  r.SetTransform(2, CGeoMatrix44());  // a second error does not replace the first
  EXPECT_EQ(r.GetError(), CGeoRasterizer::kInvalidOperation);
  r.End();

  CGeoRasterizer afterEnd;
  afterEnd.Begin(CGeoRasterizer::kTriangles);
  afterEnd.End();
  afterEnd.Vertex(0, 0, 0);
  EXPECT_EQ(afterEnd.GetError(), CGeoRasterizer::kInvalidOperation);
  CGeoRasterizer lines;
  lines.Begin(CGeoRasterizer::kLines);
  lines.Vertex(0, 0, 0);
  EXPECT_EQ(lines.GetError(), CGeoRasterizer::kInvalidEnum);
  CGeoRasterizer slot;
  slot.LoadIdentity(5);
  EXPECT_EQ(slot.GetError(), CGeoRasterizer::kInvalidEnum);
  CGeoRasterizer end;
  end.End();
  EXPECT_EQ(end.GetError(), CGeoRasterizer::kInvalidOperation);

  // DrawMesh inside begin/end records the error and draws anyway.
  CGeoMesh tri;
  for (auto [x, y] : {std::pair{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.0f, 0.5f}}) tri.GetVertices().Add({x, y, 0, 0});
  for (uint16_t i : {0, 1, 2}) tri.GetIndices().Add(i);
  CGeoRasterizer open;
  open.SetViewport(0, 0, 8, 8);
  open.Begin(CGeoRasterizer::kTriangles);
  open.DrawMesh(tri);
  EXPECT_EQ(open.GetError(), CGeoRasterizer::kInvalidOperation);
  EXPECT_GT(open.GetSpans().GetCount(), 0u);
  open.Begin(CGeoRasterizer::kTriangles);  // DrawMesh left begin/end closed
  open.End();
  EXPECT_EQ(open.GetError(), CGeoRasterizer::kInvalidOperation);

  // Outside the clip volume: nothing, and no error. Indices naming missing
  // vertices are skipped.
  CGeoRasterizer outside;
  outside.SetViewport(0, 0, 8, 8);
  outside.Begin(CGeoRasterizer::kTriangles);
  outside.Vertex(1.5f, 1.5f, 0);
  outside.Vertex(2.5f, 1.5f, 0);
  outside.Vertex(2.0f, 3.0f, 0);
  outside.End();
  tri.GetIndices().Add(0), tri.GetIndices().Add(1), tri.GetIndices().Add(7);
  const uint32_t before = open.GetSpans().GetCount();
  open.ClearSpans();
  open.DrawMesh(tri);
  EXPECT_EQ(open.GetSpans().GetCount(), before);
  EXPECT_EQ(outside.GetSpans().GetCount(), 0u);
  EXPECT_EQ(outside.GetError(), 0);

  const uint32_t capacity = open.GetSpans().GetCapacity();
  open.ClearSpans();
  EXPECT_EQ(open.GetSpans().GetCount(), 0u);
  EXPECT_EQ(open.GetSpans().GetCapacity(), capacity);
}
