/*
 * Checks the tree code's random numbers and its text-built Bezier splines against fixed values and
 * replayed sequences. CTreeRandom hands out a generator that the tests seed, draw from and
 * compare, and the Normal and bare Random objects are built on such an owner too. The spline tests
 * parse a text through a cache into points and a table, then read the curve directly or through
 * Evaluate, which also takes a CTreeRandom. The two halves meet there: an evaluation uses up a
 * draw, so a test reseeds before it compares sequences.
 */
#include "pln/TreeRT/TreeRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "pln/TreeRT/BezierSpline.h"
#include "pln/TreeRT/FrondEngine.h"

namespace {

// Reseeds before drawing, so the result does not depend on what earlier calls drew and one
// CTreeRandom can serve several comparisons.
std::vector<double> TreeRandomDraws(CTreeRandom& random, int seed, int count) {
  random.Seed(seed);
  std::vector<double> out;
  for (int i = 0; i < count; ++i) out.push_back(random.Generator().Draw());
  return out;
}

TEST(TreeRandom, SeedsGiveTheirOwnSequences) {
  CTreeRandom random([] { return 1700000000u; });
  const auto five = TreeRandomDraws(random, 5, 50);
  EXPECT_EQ(TreeRandomDraws(random, 5, 50), five);
  // 0, -7 and 1 all seed from the integer 1.
  const auto one = TreeRandomDraws(random, 1, 50);
  EXPECT_EQ(TreeRandomDraws(random, 0, 50), one);
  EXPECT_EQ(TreeRandomDraws(random, -7, 50), one);
  EXPECT_NE(one, five);
  for (double d : five) {
    EXPECT_GT(d, 0.0);
    EXPECT_LE(d, 1.0);
  }
}

TEST(TreeRandom, IntegerSeedFillsTheShuffleTableAndFractionSeedsAreChecked) {
  CTreeRandom random;
  Random& r = random.Generator();
  r.SeedInteger(1);
  // From seed 1 the integers are 1 * 16807 = 16807, then 16807 * 16807 = 282475249. Each is scaled
  // in double and narrowed to float once, which the exact comparison relies on.
  EXPECT_EQ(random.ShuffleTable()[0], static_cast<float>(16807 * 4.656612873077393e-10));
  EXPECT_EQ(random.ShuffleTable()[1], static_cast<float>(282475249 * 4.656612873077393e-10));
  EXPECT_THROW(r.SeedFraction(1.0), std::logic_error);
  EXPECT_THROW(r.SeedFraction(0.0), std::logic_error);
  // EXPECT_THROW discards the exception, so a second call is needed to read its message.
  try {
    r.SeedFraction(1.0);
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Newran: seed out of range");
  }
  for (int i = 0; i < 200; ++i) {
    // The bounds come in reversed on purpose: the result must still lie between the smaller and
    // the larger one.
    const float v = random.Range(2.0f, 1.0f);
    EXPECT_GE(v, 1.0f);
    EXPECT_LE(v, 2.0f);
  }
}

TEST(TreeRandom, ClockSeedUsesTheOwnersClock) {
  CTreeRandom a([] { return 123456789u; });
  CTreeRandom b([] { return 123456789u; });
  a.Seed(-1);
  b.Seed(-1);
  EXPECT_EQ(a.Generator().Draw(), b.Generator().Draw());
  // A clock equal to the first seed value would make the fraction 1.
  CTreeRandom c([] { return 12345u; });
  EXPECT_NO_THROW(c.Seed(-1));
}

TEST(TreeRandom, GeneratorFamilyAnswersItsQueries) {
  CTreeRandom random;
  Normal normal(random);
  EXPECT_STREQ(normal.Name(), "Normal");
  EXPECT_STREQ(random.Generator().Name(), "Uniform");
  EXPECT_EQ(normal.Mean().kind, 0u);
  EXPECT_FLOAT_EQ(normal.Variance().value, 1.0f);
  // The peak of the standard normal curve, 1 / sqrt(2 * pi).
  EXPECT_NEAR(normal.Density(0.0f), 0.3989423f, 1e-6f);
  EXPECT_EQ(normal.Density(9.0f), 0.0f);
  // The symmetric table stops at the first abscissa past 8 (density 0).
  EXPECT_EQ(static_cast<int>(normal.GetXi()) % 2, 0);
  EXPECT_GT(normal.GetXi(), 100.0f);
  EXPECT_THROW(normal.Combine(normal), std::logic_error);
  random.Seed(3);
  double sum = 0.0, squares = 0.0;
  const int n = 4000;
  for (int i = 0; i < n; ++i) {
    const double v = normal.Draw();
    sum += v;
    squares += v * v;
  }
  // With 4000 draws the standard error of the mean is about 1 / sqrt(4000) = 0.016, and that of
  // the mean square about 0.022, so both tolerances leave more than six of them.
  EXPECT_NEAR(sum / n, 0.0, 0.1);
  EXPECT_NEAR(squares / n, 1.0, 0.15);
  CTreeRandom unseeded;
  Random bare(unseeded);
  bare.SeedInteger(0);  // 0 steps to the modulus, never to 0
  EXPECT_NO_THROW(bare.Draw());
}

TEST(BezierSpline, DefaultFrondProfileTable) {
  CBezierSplineCache cache;
  const CBezierSpline s = CBezierSpline::CreateFromText(cache, CFrondEngine::kDefaultProfile);
  ASSERT_EQ(s.points.size(), 3u);
  ASSERT_EQ(s.table.size(), 500u);
  EXPECT_EQ(s.table[0][0], 0.0f);
  EXPECT_EQ(s.table[0][1], 0.00138887f);
  EXPECT_EQ(s.table[499][0], 1.0f);
  EXPECT_EQ(s.table[499][1], -6.24607e-8f);
  // Three points plus two handles in each of the two gaps between them: 3 + 2 * 2 = 7.
  EXPECT_EQ(s.controlPolygon.size(), 7u);
  // Interior entries rise then fall: the profile is a hump.
  EXPECT_GT(s.table[250][1], 0.9f);
}

TEST(BezierSpline, EvaluationDrawsOnceAndClamps) {
  CTreeRandom random;
  CBezierSpline empty;
  empty.min = 5.0f;
  random.Seed(9);
  EXPECT_EQ(empty.Evaluate(0.5f, random), 0.0f);
  CBezierSplineCache cache;
  // Minimum 2, maximum 4 and variance 0, then two points of five numbers each. The last point has
  // y = 1, which maps to 2 + 1 * (4 - 2) = 4.
  const CBezierSpline s = CBezierSpline::CreateFromText(cache, "BezierSpline 2 4 0 { 2 0 0 1 0 0.1 1 1 1 0 0.1 }");
  // Evaluate(1) maps the last control point's y; one draw per call even with variance 0.
  random.Seed(9);
  const double first = random.Generator().Draw();
  random.Seed(9);
  EXPECT_FLOAT_EQ(s.Evaluate(1.0f, random), 4.0f);
  random.Generator().Draw();
  random.Seed(9);
  // Evaluate takes draw 1 of seed 9, so the next draw must be draw 2. The replay throws its own
  // draw 1 away and must then give the same number.
  s.Evaluate(0.3f, random);
  CTreeRandom replay;
  replay.Seed(9);
  replay.Generator().Draw();
  EXPECT_EQ(random.Generator().Draw(), replay.Generator().Draw());
  EXPECT_NE(first, 0.0);
  const CFloatTuple low = s.EvaluateCurve(-1.0f), zero = s.EvaluateCurve(0.0f);
  EXPECT_EQ(low[0], zero[0]);
  EXPECT_EQ(low[1], zero[1]);
  const CFloatTuple high = s.EvaluateCurve(2.0f), one = s.EvaluateCurve(1.0f);
  EXPECT_EQ(high[1], one[1]);
}

TEST(BezierSpline, CacheParsesOnceAndIncompleteTextsAreFlagged) {
  CBezierSplineCache cache;
  bool complete = false;
  const std::string text = "BezierSpline 0 1 0 { 2 0 0 1 0 0.1 1 1 1 0 0.1 }";
  CBezierSpline::CreateFromText(cache, text, &complete);
  EXPECT_TRUE(complete);
  CBezierSpline::CreateFromText(cache, text, &complete);
  EXPECT_EQ(cache.Size(), 1u);
  cache.Clear();
  EXPECT_EQ(cache.Size(), 0u);
  struct SCase {
    const char* text;
  };
  const SCase kIncomplete[] = {
      {"BezierSpline 0 1 0 { 2 0 0 1 0 0.1 1 1"},   // ends early
      {"BezierSpline 0 1 0 { 1 0 0 1 0 0.1 }"},     // one point
      {"Spline 0 1 0 { 2 0 0 1 0 0.1 1 1 1 0 0.1 }"},
      {"BezierSpline 0 1 0 ( 2 0 0 1 0 0.1 1 1 1 0 0.1 }"},
      {"BezierSpline 0 1 0 { -2 }"},
      {""},
  };
  for (const SCase& c : kIncomplete) {
    SCOPED_TRACE(c.text);
    const CBezierSpline s = CBezierSpline::CreateFromText(cache, c.text, &complete);
    EXPECT_FALSE(complete);
    // Never a table without an interval to interpolate in.
    EXPECT_TRUE(s.table.empty() || s.points.size() >= 2);
  }
  // Differs from the complete text above just in its last number, now 300 digits long, so the flag
  // can only turn false because of that token.
  const std::string longToken = "BezierSpline 0 1 0 { 2 0 0 1 0 0.1 1 1 1 0 " + std::string(300, '1') + " }";
  CBezierSpline::CreateFromText(cache, longToken, &complete);
  EXPECT_FALSE(complete);
}

}  // namespace
