/*
 * Checks how the array grows, aligns and reuses its storage, and how elements come through
 * insertion, removal, copying and moving. Plain numbers show the capacity policy, records with
 * nonzero defaults show construction, and strings show ownership.
 */
#include "base/BaseArray.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// Nonzero defaults tell a default-constructed element from zero-filled memory.
struct SRecord {
  int a = 7;
  float b = 2.5f;
};
}  // namespace

TEST(CBaseArray, GrowthAlignmentAndStorageReuse) {
  CBaseArray<uint32_t> a;
  a.Add(1);
  EXPECT_EQ(a.GetCapacity(), 16u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a.GetData()) % 64, 0u);
  for (uint32_t i = 2; i <= 17; ++i) a.Add(i);
  EXPECT_EQ(a.GetCapacity(), 16u * 3 / 2 + 16);  // 40
  // Growth by the policy would give 40 * 3 / 2 + 16 = 76, too few for 100.
  a.Resize(100);                                  // the needed count wins over the policy
  EXPECT_EQ(a.GetCapacity(), 100u);
  EXPECT_EQ(a[99], 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a.GetData()) % 64, 0u);
  a.Clear();
  EXPECT_EQ(a.GetCount(), 0u);
  EXPECT_EQ(a.GetCapacity(), 100u);
  a.Add(a.GetCapacity());  // adding keeps the storage
  EXPECT_EQ(a.GetCapacity(), 100u);
}

TEST(CBaseArray, InsertOpensDefaultElementsAndRemoveCloses) {
  CBaseArray<SRecord> r;
  r.Add({1, 1.0f});
  r.Add({2, 2.0f});
  // The values of a become 1, 7, 7, 7, 2.
  SRecord* opened = r.Insert(1, 3);
  EXPECT_EQ(opened, r.GetData() + 1);
  ASSERT_EQ(r.GetCount(), 5u);
  EXPECT_EQ(r[0].a, 1);
  EXPECT_EQ(r[1].a, 7);
  EXPECT_EQ(r[3].b, 2.5f);
  EXPECT_EQ(r[4].a, 2);
  r.Remove(1, 3);
  ASSERT_EQ(r.GetCount(), 2u);
  EXPECT_EQ(r[1].a, 2);
  // With two elements, index 2 is the last valid insertion point, and removing two from index 1
  // would end at 3.
  EXPECT_THROW(r.Insert(3, 1), std::out_of_range);
  EXPECT_THROW(r.Remove(1, 2), std::out_of_range);

  // Owning elements survive moves across growth, insertion and copies.
  CBaseArray<std::string> s;
  for (int i = 0; i < 20; ++i) s.Add(std::string(30, char('a' + i)));
  s.Insert(0, 2);
  // The first insertion moved the t string to 21; this one moves it to 22.
  s.Insert(21, 1);
  s.Add(s[2]);  // an element of the array itself, across a reallocation
  const CBaseArray<std::string> copy = s;
  ASSERT_EQ(copy.GetCount(), 24u);
  EXPECT_EQ(copy[0], "");
  EXPECT_EQ(copy[2], std::string(30, 'a'));
  EXPECT_EQ(copy[21], "");
  EXPECT_EQ(copy[22], std::string(30, 't'));
  EXPECT_EQ(copy[23], std::string(30, 'a'));
  CBaseArray<std::string> moved = std::move(s);
  EXPECT_EQ(s.GetCount(), 0u);
  EXPECT_EQ(moved.GetCount(), 24u);
}
