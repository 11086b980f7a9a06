/*
 * Drives the packer through Insert and Remove and reads the resulting tree through GetRoot. A
 * placed item sits in a leaf of a binary tree of rectangles, inserting cuts a leaf in two until
 * one fits exactly, and removing a name frees its leaf and joins free neighbours again. The
 * expected coordinates therefore pin down the order of the cuts as well as the absence of overlap.
 */
#include <gtest/gtest.h>

#include "base/BaseRectPacker.h"

namespace {
// The origin of 100, 100 shows that only the extent counts: Size(64, 64) is still placed at 0, 0.
SBaseRectF Size(float w, float h) { return {100, 100, 100 + w, 100 + h}; }
}  // namespace

TEST(BaseRectPacker, ExactFitTakesTheLeafAndRemovalMergesBack) {
  CBaseRectPacker packer({0, 0, 64, 64});
  SBaseRectF placed;
  EXPECT_FALSE(packer.Insert(Size(65, 1), placed, "too wide"));
  EXPECT_TRUE(packer.GetRoot().IsFreeLeaf());
  ASSERT_TRUE(packer.Insert(Size(64, 64), placed, "a"));
  EXPECT_EQ(placed, (SBaseRectF{0, 0, 64, 64}));
  EXPECT_TRUE(packer.GetRoot().IsLeaf()) << "no split for an exact fit";
  EXPECT_FALSE(packer.Insert(Size(1, 1), placed, "b"));
  packer.Remove("a");
  EXPECT_TRUE(packer.GetRoot().IsFreeLeaf());
}

TEST(BaseRectPacker, SplitsAlongTheLargerLeftoverAndPacksWithoutOverlap) {
  CBaseRectPacker packer({0, 0, 256, 256});
  SBaseRectF placed;
  ASSERT_TRUE(packer.Insert(Size(64, 64), placed, "a"));
  EXPECT_EQ(placed, (SBaseRectF{0, 0, 64, 64}));
  // Equal leftovers split across the height first, then across the width.
  const SBaseRectPackNode& root = packer.GetRoot();
  EXPECT_EQ(root.left->rect, (SBaseRectF{0, 0, 256, 64}));
  EXPECT_EQ(root.right->rect, (SBaseRectF{0, 64, 256, 256}));
  EXPECT_EQ(root.left->left->rect, (SBaseRectF{0, 0, 64, 64}));
  EXPECT_EQ(root.left->right->rect, (SBaseRectF{64, 0, 256, 64}));

  struct {
    float w, h;
    SBaseRectF expected;
  } const next[] = {
      {192, 64, {64, 0, 256, 64}},   // the rest of the first row, exactly
      {100, 50, {0, 64, 100, 114}},  // below
      {150, 10, {100, 64, 250, 74}},  // to the right of it
  };
  // Below the first row, the 100 by 50 item leaves 156 of width and 142 of height, so the cut at x
  // = 100 comes first.
  for (const auto& n : next) {
    ASSERT_TRUE(packer.Insert(Size(n.w, n.h), placed, "x"));
    EXPECT_EQ(placed, n.expected);
  }
  // That cut leaves free areas at most 156 wide, so a width of 200 fails though much area is free.
  EXPECT_FALSE(packer.Insert(Size(200, 10), placed, "nowhere wide enough"));

  packer.Remove("a");
  EXPECT_TRUE(packer.Insert(Size(64, 64), placed, "again"));
  EXPECT_EQ(placed, (SBaseRectF{0, 0, 64, 64}));
}

TEST(BaseRectPacker, RemovingEverythingMergesToOneFreeRoot) {
  CBaseRectPacker packer({0, 0, 128, 128});
  SBaseRectF placed;
  const char* names[] = {"a", "b", "c", "d"};
  for (const char* n : names) ASSERT_TRUE(packer.Insert(Size(64, 64), placed, n));
  EXPECT_FALSE(packer.Insert(Size(1, 1), placed, "full"));
  // After c and a go, b and d still hold their places, so the last merges wait for the later
  // removals.
  for (const char* n : {"c", "a", "d", "b"}) packer.Remove(n);
  EXPECT_TRUE(packer.GetRoot().IsFreeLeaf());
  packer.Remove("unknown");
  EXPECT_TRUE(packer.GetRoot().IsFreeLeaf());
}
