/*
 * Checks a wrapping height field against answers worked out a second way: planes solved by
 * Cramer's rule, a separately built pyramid of maxima, a separate record writer and a ray test
 * over each triangle. The field holds its samples in level 0 and maxima derived from them in the
 * levels above. Code that writes samples directly must then call UpdateMaxima or UpdateLevels,
 * since the pyramid, the minimum and the ray casts depend on them. Grid x and y run along world x
 * and z, and heights along world y.
 */
#include "geo/TrnHeightField.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "base/BaseMemoryStream.h"
#include "base/FastRandom.h"
#include "base/GeoRay.h"
#include "support/HeightFieldWriter.h"

namespace {

// 4 x 4 heights with no two cells alike, so that each triangle of each cell
// has its own plane.
const float kHeights4[16] = {0, 1, 4, 9,  //
                             2, 7, 3, 5,  //
                             8, 6, 11, 2, //
                             3, 10, 1, 12};

// GetSamples hands out the raw storage, so the copy alone leaves the levels above and the minimum
// as they were; UpdateMaxima brings them in line.
std::unique_ptr<CTrnHeightField> Field4() {
  auto f = std::make_unique<CTrnHeightField>(4, 4);
  std::copy(kHeights4, kHeights4 + 16, f->GetSamples());
  f->UpdateMaxima();
  return f;
}

// The remainder is taken twice because % keeps the sign in C++: column -1 gives (-1 + 4) % 4 = 3,
// the last column, and column 4 gives 0.
float H4(int c, int r) { return kHeights4[((r % 4 + 4) % 4) * 4 + ((c % 4 + 4) % 4)]; }

// Height at (x, y) of the plane through three grid corners, by Cramer's rule.
float PlaneThrough(const int (&p)[3][2], int c, int r, float x, float y) {
  // Solves k0 * x + k1 * y + k2 = height for the three corners. Positions stay unwrapped while H4
  // wraps the heights, so cells off the grid still get a proper plane. For the lower triangle of
  // cell (0, 0) the heights 0, 1 and 7 give k = (1, 6, 0), so (0.7, 0.2) lies at 0.7 + 1.2 = 1.9.
  double m[3][3], v[3];
  for (int i = 0; i < 3; ++i) {
    m[i][0] = c + p[i][0];
    m[i][1] = r + p[i][1];
    m[i][2] = 1;
    v[i] = H4(c + p[i][0], r + p[i][1]);
  }
  auto det = [](double a[3][3]) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  };
  // Never zero here: the corners are three of a unit cell's four, so the determinant is 1 or -1.
  const double d = det(m);
  double k[3];
  for (int j = 0; j < 3; ++j) {
    double t[3][3];
    for (int i = 0; i < 3; ++i) {
      // Cramer's rule: column j of the matrix is replaced by the heights.
      for (int q = 0; q < 3; ++q) t[i][q] = q == j ? v[i] : m[i][q];
    }
    k[j] = det(t) / d;
  }
  return static_cast<float>(k[0] * x + k[1] * y + k[2]);
}

// The stream must be used up exactly, so a loader that leaves bytes behind fails as well. EXPECT
// is used because the ASSERT macros need a function returning void.
std::unique_ptr<CTrnHeightField> LoadField(const std::string& bytes) {
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  auto f = std::make_unique<CTrnHeightField>(in);
  EXPECT_TRUE(in.IsEof());
  return f;
}

// Compares exactly, since a maximum is a copy of some sample and involves no rounding. The size
// check has to come before the loop that indexes both arrays. A failed ASSERT leaves only this
// helper, and the calling test goes on.
void ExpectPyramid(const CTrnHeightField& f, const STestHeightField& src) {
  const auto levels = TestHeightPyramid(src);
  ASSERT_EQ(f.GetLevelCount(), levels.size());
  for (uint32_t k = 0; k < levels.size(); ++k) {
    ASSERT_EQ(size_t(f.GetLevelWidth(k)) * f.GetLevelHeight(k), levels[k].size()) << k;
    for (size_t i = 0; i < levels[k].size(); ++i) ASSERT_EQ(f.GetLevel(k)[i], levels[k][i]) << k << " " << i;
  }
}

STestHeightField RandomSource(uint32_t w, uint32_t h, uint32_t seed, float offset) {
  STestHeightField s{w, h, w * 1.4f, h * 1.4f, 0, {}};
  CFastRandom rnd(seed);
  for (uint32_t i = 0; i < w * h; ++i) s.heights.push_back(rnd.NextFloat() * 10.0f + offset);
  return s;
}

// Every cell's two triangles, as the surface is defined; the nearest hit.
SGeoHit BruteForce(const CTrnHeightField& f, const CGeoRay& ray, uint32_t& column, uint32_t& row) {
  // Starts as a miss at t = 1. The column and row are written only on a hit, so callers must set
  // them beforehand. The strict comparison below keeps the first triangle found when two are
  // equally near, as on a shared edge.
  SGeoHit best{0, 1.0f, 0.0f};
  const float sx = f.GetCellSizeX();
  const float sy = f.GetCellSizeY();
  for (uint32_t r = 0; r < f.GetRows(); ++r) {
    for (uint32_t c = 0; c < f.GetColumns(); ++c) {
      const CGeoVector3 p0(c * sx, f.GetSample(c, r), r * sy), p1((c + 1) * sx, f.GetSample(c + 1, r), r * sy),
          p2(c * sx, f.GetSample(c, r + 1), (r + 1) * sy), p3((c + 1) * sx, f.GetSample(c + 1, r + 1), (r + 1) * sy);
      // Cells alternate like a chessboard: where column and row differ in parity the cell is split
      // from p1 to p2, otherwise from p0 to p3. Cell (1, 0) is odd, cell (3, 3) even.
      const bool odd = ((c ^ r) & 1) != 0;
      // All four triangles wind the same way, with the cross product of their edges pointing up.
      // That order matters: the cast from straight below expects no hit, so ground counts only
      // when met from above.
      const SGeoHit a = odd ? ray.IntersectTriangle(1.0f, p0, p2, p1, false) : ray.IntersectTriangle(1.0f, p0, p2, p3, false);
      const SGeoHit b = odd ? ray.IntersectTriangle(1.0f, p3, p1, p2, false) : ray.IntersectTriangle(1.0f, p3, p1, p0, false);
      for (const SGeoHit& h : {a, b}) {
        if (h.IsHit() && (!best.IsHit() || h.GetT() < best.GetT())) {
          best = h;
          column = c;
          row = r;
        }
      }
    }
  }
  return best;
}

}  // namespace

// Level 0 holds the samples and level 1 has the same size, with one maximum per cell over its four
// corners. From there the sides halve, stopping at 1, until the level is 1 x 1. The count is
// therefore log2 of the longer side plus 2: 256 gives 10 and 4096 gives 14.
TEST(CTrnHeightField, LevelTables) {
  const CTrnHeightField square(256, 256);
  ASSERT_EQ(square.GetLevelCount(), 10u);
  const uint32_t sides[10] = {256, 256, 128, 64, 32, 16, 8, 4, 2, 1};
  for (uint32_t k = 0; k < 10; ++k) {
    EXPECT_EQ(square.GetLevelWidth(k), sides[k]);
    EXPECT_EQ(square.GetLevelHeight(k), sides[k]);
  }
  const CTrnHeightField wide(256, 128);
  ASSERT_EQ(wide.GetLevelCount(), 10u);
  EXPECT_EQ(wide.GetLevelHeight(1), 128u);
  EXPECT_EQ(wide.GetLevelWidth(8), 2u);
  // The shorter side reaches 1 first and stays there: at level 8 the width is 256 / 128 = 2 and
  // the height 128 / 128 = 1.
  EXPECT_EQ(wide.GetLevelHeight(8), 1u);
  EXPECT_EQ(wide.GetLevelWidth(9), 1u);

  CTrnHeightField two(2, 1);
  ASSERT_EQ(two.GetLevelCount(), 3u);
  // Two samples, two cell maxima and one top node.
  EXPECT_EQ(two.GetSampleCount(), 5u);
  two.GetSamples()[0] = -3.0f;
  two.GetSamples()[1] = 4.5f;
  two.UpdateMaxima();
  EXPECT_EQ(two.GetLevel(2)[0], 4.5f);
  EXPECT_EQ(two.GetMinHeight(), -3.0f);
  EXPECT_EQ(two.GetChangeCounter(), 1u);
  EXPECT_EQ(two.GetBoundingBox(), CGeoBox(0, -3.0f, 0, 2, 4.5f, 1));
  EXPECT_EQ(CTrnHeightField(1, 1).GetLevelCount(), 2u);
  EXPECT_EQ(CTrnHeightField(4096, 1).GetLevelCount(), 14u);

  // 3 is not a power of two, 0 is no size, and 8192 is past the 4096 accepted above.
  for (auto [w, h] : {std::pair{3u, 4u}, {4u, 0u}, {8192u, 4u}, {0u, 0u}}) {
    EXPECT_THROW(CTrnHeightField(w, h), std::invalid_argument) << w << " x " << h;
  }
}

TEST(CTrnHeightField, HeightsFollowTheTriangleOfEachCell) {
  const auto f = Field4();
  // Corner offsets of the triangles, as the cell parity splits them.
  const int oddLow[3][2] = {{0, 0}, {1, 0}, {0, 1}};
  const int oddHigh[3][2] = {{1, 1}, {0, 1}, {1, 0}};
  const int evenLow[3][2] = {{0, 0}, {1, 0}, {1, 1}};
  const int evenHigh[3][2] = {{0, 0}, {0, 1}, {1, 1}};
  struct {
    float x, y;
    int c, r;  // the cell whose plane holds (wrapped, for points off the grid)
    const int (*tri)[2];
  } const cases[] = {
      {0.7f, 0.2f, 0, 0, evenLow},    {0.2f, 0.7f, 0, 0, evenHigh},   {0.5f, 0.5f, 0, 0, evenLow},  // on the diagonal
      {1.2f, 0.3f, 1, 0, oddLow},     {1.8f, 0.7f, 1, 0, oddHigh},    {1.5f, 0.5f, 1, 0, oddHigh},  // fx + fy = 1
      {2.75f, 3.5f, 2, 3, oddHigh},   {3.9f, 3.9f, 3, 3, evenLow},    {3.1f, 3.8f, 3, 3, evenHigh},
      {4.0f, 1.0f, 4, 1, oddLow},     {3.5f, 1.25f, 3, 1, evenLow},   {4.25f, 2.5f, 4, 2, evenHigh},  // wrap
      {-0.5f, 0.25f, 0, 0, evenHigh}, {-0.25f, -0.5f, 0, 0, evenLow},  // extrapolated cell 0
      {-1.5f, 0.25f, -1, 0, oddLow},  {0.25f, -1.25f, 0, -1, oddLow},  // cell W - 1 and H - 1
      {-1.5f, -1.5f, -1, -1, evenLow},
  };
  // The cell is found by truncating towards zero, which shapes the negative cases: -0.5 stays in
  // cell 0 with fraction -0.5, and -1.5 falls in cell -1, also with fraction -0.5. The plane is
  // thus carried on beyond its cell instead of moving to the next one down.
  for (const auto& k : cases) {
    // The table keeps only a pointer to the first corner, as an array decays to. The cast restores
    // the bound, so an entry must point to exactly three corners.
    const float expected = PlaneThrough(reinterpret_cast<const int(&)[3][2]>(*k.tri), k.c, k.r, k.x, k.y);
    EXPECT_NEAR(f->GetHeight(k.x, k.y), expected, 1e-4f) << k.x << ", " << k.y;
  }
  // Corners are the samples; both triangles agree on the diagonal.
  EXPECT_EQ(f->GetHeight(2, 1), 3.0f);
  EXPECT_EQ(f->GetHeight(4, 4), 0.0f);
  // x = W - 0.5 lies between the last column and column 0.
  EXPECT_NEAR(f->GetHeight(3.5f, 0.0f), (H4(3, 0) + H4(0, 0)) / 2, 1e-6f);

  // World coordinates go through the cell size.
  CTrnHeightField scaled(4, 4);
  std::copy(kHeights4, kHeights4 + 16, scaled.GetSamples());
  scaled.SetExtent(5.6f, 5.6f);
  EXPECT_FLOAT_EQ(scaled.GetCellSizeX(), 1.4f);
  // The y of 99 plays no part: world x and z are divided by the cell size of 1.4, giving grid
  // point (2.25, 3.5).
  EXPECT_NEAR(scaled.GetHeightAtWorld({1.4f * 2.25f, 99.0f, 1.4f * 3.5f}), f->GetHeight(2.25f, 3.5f), 1e-4f);
}

TEST(CTrnHeightField, NormalsRangesAndBoxes) {
  CTrnHeightField flat(8, 8);
  EXPECT_EQ(flat.GetNormal(3, 3), CGeoVector3(0, 1, 0));
  // A normal is not wrapped: an index equal to the side gives a default vector.
  EXPECT_EQ(flat.GetNormal(8, 0), CGeoVector3());
  EXPECT_EQ(flat.GetNormal(0, 8), CGeoVector3());

  CTrnHeightField slope(8, 8);
  for (uint32_t r = 0; r < 8; ++r) {
    for (uint32_t c = 0; c < 8; ++c) slope.Sample(c, r) = 2.0f * c + 0.5f * r;
  }
  // Columns rise by 2 over cells 2 wide, a slope of 1, and rows by 0.5 over cells 1 deep. The
  // point (2, 3) lies away from the border, where the heights along x jump from 14 back to 0.
  slope.SetExtent(16, 8);  // cells 2 x 1
  // Rises 1 per metre along x and 0.5 along z.
  const CGeoVector3 n = slope.GetNormal(2, 3);
  const CGeoVector3 expected = VectorNormalize({-1.0f, 1.0f, -0.5f});
  EXPECT_NEAR(n.x, expected.x, 1e-6f);
  EXPECT_NEAR(n.y, expected.y, 1e-6f);
  EXPECT_NEAR(n.z, expected.z, 1e-6f);

  const auto f = Field4();
  float lo, hi;
  // Column range first, then row range, each without its upper bound: columns 1 and 2, rows 1 and
  // 2.
  f->GetMinMax(1, 3, 1, 3, lo, hi);  // 7, 3, 6, 11
  EXPECT_EQ(lo, 3.0f);
  EXPECT_EQ(hi, 11.0f);
  f->GetMinMax(3, 5, 3, 5, lo, hi);  // wraps: 12, 3, 9, 0
  EXPECT_EQ(lo, 0.0f);
  EXPECT_EQ(hi, 12.0f);
  f->GetMinMax(2, 2, 1, 3, lo, hi);  // empty: the first sample twice
  EXPECT_EQ(lo, 3.0f);
  EXPECT_EQ(hi, 3.0f);
  // Unlike GetMinMax, a box takes in the samples on its far edges, as the surface reaches them: 1,
  // 4, 7 and 3 give heights from 1 to 7.
  EXPECT_EQ(f->GetBox(1, 2, 0, 1), CGeoBox(1, 1, 0, 2, 7, 1));
  EXPECT_EQ(f->GetNodeBox(1, 0, 2), CGeoBox(2, 0, 0, 4, 11, 2));  // level 2 is 2 x 2
  EXPECT_EQ(f->GetNodeBox(0, 0, 1), CGeoBox(0, 0, 0, 1, 7, 1));

  // Level 2 of Field4 is {{11, 11}, {11, 12}}: bilinear between node centres.
  EXPECT_FLOAT_EQ(f->SampleMaxima(1.0f, 1.0f, 2), 11.0f);
  // Level 2 nodes are 2 cells wide with centres at 1 and 3. The point (2, 2) is halfway between
  // all four, so (11 + 11 + 11 + 12) / 4 = 11.25. At (2.5, 3) the weight is 0.75 between 11 and
  // 12.
  EXPECT_FLOAT_EQ(f->SampleMaxima(2.0f, 2.0f, 2), 11.25f);
  EXPECT_FLOAT_EQ(f->SampleMaxima(2.5f, 3.0f, 2), 11.75f);
  EXPECT_FLOAT_EQ(f->SampleMaxima(3.0f, 3.0f, 2), 12.0f);
  EXPECT_FLOAT_EQ(f->SampleMaxima(7.0f, 7.0f, 2), 12.0f);  // wraps
}

TEST(CTrnHeightField, MaximaMatchAnIndependentPyramid) {
  for (auto [w, h] : {std::pair{32u, 32u}, {64u, 8u}, {2u, 1u}, {1u, 16u}}) {
    const STestHeightField src = RandomSource(w, h, w * 7 + h, -5.0f);
    CTrnHeightField f(w, h);
    std::copy(src.heights.begin(), src.heights.end(), f.GetSamples());
    f.UpdateMaxima();
    ExpectPyramid(f, src);
    EXPECT_EQ(f.GetMinHeight(), *std::min_element(src.heights.begin(), src.heights.end()));
  }

  // A local edit across the wrap corner rebuilds what the whole rebuild would.
  STestHeightField src = RandomSource(32, 16, 3, 0.0f);
  CTrnHeightField f(32, 16);
  std::copy(src.heights.begin(), src.heights.end(), f.GetSamples());
  f.UpdateMaxima();
  // Rows -2 to 1 land on 14, 15, 0 and 1, and columns 29 to 33 on 29, 30, 31, 0 and 1, so the edit
  // touches all four corners of the field.
  for (int r = -2; r <= 1; ++r) {
    for (int c = 29; c <= 33; ++c) {
      f.Sample(c, r) = 40.0f + c - r;
      src.heights[((r + 16) % 16) * 32 + c % 32] = 40.0f + c - r;
    }
  }
  f.Sample(5, 7) = -20.0f;  // lowered outside the rectangle: not seen by the local update
  src.heights[7 * 32 + 5] = -20.0f;
  // The rectangle is given with its larger corner first and reaches past both edges; either order
  // of corners must work.
  f.UpdateLevels(33, 1, 29, -2);
  f.UpdateLevels(5, 7, 5, 7);
  ExpectPyramid(f, src);
  EXPECT_EQ(f.GetMinHeight(), -20.0f);
  // One full rebuild and two local ones, each adding 1.
  EXPECT_EQ(f.GetChangeCounter(), 3u);
}

TEST(CTrnHeightField, RecordsRoundTrip) {
  STestHeightField src = RandomSource(16, 8, 11, -7.0f);
  src.extentX = 22.4f;
  src.extentY = 11.2f;
  // Needs more than 32 bits, so a counter cut short in the record would show.
  src.changeCounter = 0x123456789ull;

  for (uint32_t version : {0u, 1u, 2u}) {
    const auto f = LoadField(WriteTestHeightField(src, version));
    ExpectPyramid(*f, src);
    EXPECT_EQ(f->GetExtendU(), 22.4f);
    EXPECT_EQ(f->GetExtendV(), 11.2f);
    EXPECT_FLOAT_EQ(f->GetCellSizeX(), 1.4f);
    // The minimum is known after every load, so that rays reach ground below 0.
    EXPECT_EQ(f->GetMinHeight(), *std::min_element(src.heights.begin(), src.heights.end())) << version;
    EXPECT_LT(f->GetMinHeight(), 0.0f);
    // Only version 2 brings the stored counter back. Version 0 ends at 1, the same as a new field
    // after one UpdateMaxima, and version 1 at 0.
    EXPECT_EQ(f->GetChangeCounter(), version == 2 ? src.changeCounter : (version == 0 ? 1u : 0u)) << version;
  }
  // Saving writes version 2, byte for byte as the independent writer does.
  const auto f = LoadField(WriteTestHeightField(src, 2));
  CBaseMemoryStreamOutput out;
  f->Save(out);
  // Building the string with an explicit size keeps zero bytes in the comparison.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize()), WriteTestHeightField(src, 2));
}

TEST(CTrnHeightField, BrokenRecordsAreRefused) {
  const STestHeightField src = RandomSource(8, 4, 5, 0.0f);
  const std::string good = WriteTestHeightField(src, 2);
  // Only a stream exception counts as a refusal; an exception of another type escapes and fails
  // the test.
  auto refused = [](const std::string& bytes) {
    CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    try {
      CTrnHeightField f(in);
    } catch (const CBaseStreamException&) {
      return true;
    }
    return false;
  };
  // The intact record must load, or the refusals below would prove nothing.
  EXPECT_FALSE(refused(good));
  std::string v3 = good;
  v3[4] = 3;
  EXPECT_TRUE(refused(v3));
  EXPECT_TRUE(refused(WriteTestHeightField(src, 2, 1)));
  EXPECT_TRUE(refused(WriteTestHeightField(src, 1, -1)));
  EXPECT_TRUE(refused(good.substr(0, good.size() - 1)));
  EXPECT_TRUE(refused(good.substr(0, 20)));
  EXPECT_TRUE(refused(WriteTestHeightField(src, 0).substr(0, 8 * 4 * 4 + 19)));
  STestHeightField odd = src;
  odd.width = 6;
  odd.heights.resize(24);
  // The 24 heights match 6 x 4, so the width, not a power of two, is what is wrong.
  EXPECT_TRUE(refused(WriteTestHeightField(odd, 0)));
  EXPECT_TRUE(refused(WriteTestHeightField(odd, 1)));
  STestHeightField flat = src;
  flat.extentY = 0.0f;
  EXPECT_TRUE(refused(WriteTestHeightField(flat, 2)));
  // A huge forged size is refused before anything is allocated.
  STestHeightField huge{4096, 4096, 1, 1, 0, {}};
  // 4096 is an allowed side, so the size alone is no ground for refusal; the record claims
  // 16777216 heights, or 64 MiB, and holds none.
  EXPECT_TRUE(refused(WriteTestHeightField(huge, 0)));
}

TEST(CTrnHeightField, RayCastAgreesWithEveryTriangle) {
  struct {
    uint32_t w, h;
    float offset;
  } const grids[] = {{32, 32, -6.0f}, {64, 16, 2.0f}, {2, 1, -1.0f}, {1, 1, 0.0f}};
  int hits = 0;
  for (const auto& g : grids) {
    CTrnHeightField f(g.w, g.h);
    f.SetExtent(g.w * 1.4f, g.h * 1.4f);
    f.Generate(12.0f, 0.4f, 2, 1.5f, static_cast<int32_t>(g.w + g.h));
    for (uint32_t i = 0; i < g.w * g.h; ++i) f.GetSamples()[i] += g.offset;
    // Must follow the offset loop: the casts descend through the maxima, which would otherwise
    // still describe the ground before it was shifted.
    f.UpdateMaxima();

    CFastRandom rnd(g.w * 31 + g.h);
    const float ex = f.GetExtendU();
    const float ey = f.GetExtendV();
    for (int i = 0; i < 700; ++i) {
      const int kind = i % 7;
      // Starting points spread a fifth of the extent beyond each side, so some rays enter from
      // beside the field.
      CGeoVector3 o{rnd.NextFloat() * ex * 1.4f - ex * 0.2f, 0, rnd.NextFloat() * ey * 1.4f - ey * 0.2f};
      CGeoVector3 to{rnd.NextFloat() * ex, 0, rnd.NextFloat() * ey};
      switch (kind) {
        case 0:  // from above down into the ground
        case 1:
          o.y = 20.0f + rnd.NextFloat() * 10;
          to.y = -20.0f;
          break;
        case 2:  // from below, slanted: may still enter a hill from above
          o.y = -30.0f;
          to.y = 40.0f;
          break;
        case 3:  // straight up from below
          o = {to.x, -30.0f, to.z};
          to.y = 40.0f;
          break;
        case 6:  // straight down, ending just above the ground
          // Only x and z of the target are used for the lookup, so its y can be set from the
          // result.
          to.y = f.GetHeightAtWorld(to) + 0.5f;
          o = {to.x, 25.0f, to.z};
          break;
        case 4:  // grazing, nearly level
          o.y = 8.0f + rnd.NextSignedFloat() * 6;
          to.y = o.y - 2.0f;
          break;
        default:  // straight down, or along a grid axis
          // Odd i gives a vertical ray and even i one that also moves along x, so one or two
          // components of the direction are exactly zero.
          o = {to.x + (i % 2 ? 0.0f : 1.3f), 30.0f, to.z};
          to.y = -30.0f;
          break;
      }
      // A ray ends at t = 1, so the factor 1.5 carries it past its target. Kind 6 keeps its length
      // and must stop 0.5 above the ground.
      const CGeoRay ray(o, (to - o) * (kind == 6 ? 1.0f : 1.5f));
      uint32_t bc = 0, br = 0;
      const SGeoHit brute = BruteForce(f, ray, bc, br);
      const STrnRayHit hit = f.IntersectRay(ray);
      ASSERT_EQ(hit.hit, brute.hit) << g.w << "x" << g.h << " ray " << i;
      if (kind == 3 || kind == 6) {
        EXPECT_EQ(hit.hit, 0u) << i;
      }
      if (kind == 6) {
        // Twice the length does reach the ground: over a height of 10 the ray falls from 25 by 29,
        // to -4.
        EXPECT_EQ(f.IntersectRay(CGeoRay(o, (to - o) * 2.0f)).hit, 1u) << i;
      }
      if (!brute.IsHit()) continue;
      ++hits;
      EXPECT_NEAR(hit.t, brute.GetT(), 1e-4f) << i;
      EXPECT_EQ(hit.column, bc) << i;
      EXPECT_EQ(hit.row, br) << i;
      EXPECT_NEAR(hit.point.y, f.GetHeightAtWorld(hit.point), 1e-3f) << i;
    }
  }
  // Guards against a run in which both methods merely agree on misses: of 2800 rays, the 800 of
  // kinds 3 and 6 must miss, leaving 2000 that may hit.
  EXPECT_GT(hits, 800);
}

TEST(CTrnHeightField, RayCastStopLevelsAndMisses) {
  CTrnHeightField f(16, 16);
  f.Generate(5.0f, 0.5f, 1, 1.0f, 9);
  const CGeoRay down({4.3f, 20, 9.6f}, {0, -40, 0});
  const STrnRayHit exact = f.IntersectRay(down);
  ASSERT_EQ(exact.hit, 1u);
  EXPECT_EQ(exact.column, 4u);
  EXPECT_EQ(exact.row, 9u);
  EXPECT_NEAR(exact.point.y, f.GetHeight(4.3f, 9.6f), 1e-4f);
  // A stop level reports the node of that level on the way down.
  const STrnRayHit node = f.IntersectRay(down, 3);  // level 3 is 4 x 4
  // With a stop level, column and row count nodes, not cells. A level 3 node covers 4 x 4 cells,
  // so cell (4, 9) lies in node (1, 2).
  EXPECT_EQ(node.hit, 1u);
  EXPECT_EQ(node.column, 1u);
  EXPECT_EQ(node.row, 2u);
  // The field has levels 0 to 5; a stop level past the top is accepted and still reports a hit.
  EXPECT_EQ(f.IntersectRay(down, 99).hit, 1u);
  // Above the highest point, or beside the field: nothing.
  EXPECT_EQ(f.IntersectRay(CGeoRay({0, 20, 0}, {16, 0, 16})).hit, 0u);
  EXPECT_EQ(f.IntersectRay(CGeoRay({-5, 20, 5}, {0, -40, 0})).hit, 0u);
  // A ray without length hits nothing, even over the field.
  EXPECT_EQ(f.IntersectRay(CGeoRay({5, 20, 5}, {0, 0, 0})).hit, 0u);
}

TEST(CTrnHeightField, GeneratedTerrainIsSeededAndAboveZero) {
  CTrnHeightField a(32, 16);
  CTrnHeightField b(32, 16);
  CTrnHeightField c(32, 16);
  a.Generate(10.0f, 0.3f, 3, 2.0f, 42);
  b.Generate(10.0f, 0.3f, 3, 2.0f, 42);
  c.Generate(10.0f, 0.3f, 3, 2.0f, 43);
  EXPECT_TRUE(std::equal(a.GetSamples(), a.GetSamples() + 512, b.GetSamples()));
  EXPECT_FALSE(std::equal(a.GetSamples(), a.GetSamples() + 512, c.GetSamples()));
  // The lowest value any column pass wrote becomes 0, so the ground never
  // lies below it.
  EXPECT_GE(a.GetMinHeight(), 0.0f);
  EXPECT_LT(a.GetMinHeight(), 2.0f);
  EXPECT_GT(a.GetBoundingBox().max.y, 0.0f);
  EXPECT_LE(a.GetBoundingBox().max.y, 10.0f);
  // Generate rebuilds the maxima itself, which is why the box and minimum can be read straight
  // away and the counter stands at 1.
  EXPECT_EQ(a.GetChangeCounter(), 1u);
  // The third argument must not be 0.
  EXPECT_THROW(a.Generate(1, 0.5f, 0, 1, 1), std::invalid_argument);
}
