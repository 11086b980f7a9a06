#include "gd/world/GdSpatialIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <memory>
#include <random>
#include <map>
#include <set>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "base/GeoMatrix.h"
#include "base/GeoTransform.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/job/GdJobManager.h"
#include "gd/world/GdMakeWay.h"
#include "gd/world/GdSpatialQuery.h"
#include "content/GdTestEntities.h"

namespace {

// A 160 x 160 cell map: the index spans -32 .. 256 m, finest cells of 9 m.
constexpr uint16_t kSize = 160;
constexpr float kCell = 9.0f;

class GdSpatialIndexTest : public ::testing::Test {
 protected:
  GdSpatialIndexTest() { CreateGdSpatialIndex(kSize, kSize); }
  ~GdSpatialIndexTest() override {
    ids.reset();
    DestroyGdSpatialIndex();
  }

  CGdSpatialIndex& Index() { return *GetGdSpatialIndex(); }
  // An entity whose box is `box` at the origin, moved to `at`.
  CTestPositioned* Put(uint32_t category, const CGeoBox& box, const CGeoVector3& at = {}) {
    return GdTestSpawn<CTestPositioned>(category, box, at);
  }
  static std::vector<uint32_t> Ids(const CGdSpatialQuery& q) {
    std::vector<uint32_t> r;
    for (auto* e : q.GetResults()) r.push_back(e->GetId());
    return r;
  }
  std::vector<uint32_t> Circle(float x, float z, float r, SGdCategoryMask mask = SGdCategoryMask::All()) {
    CGdSpatialQuery q;
    q.QueryCircle({x, z}, r, mask);
    return Ids(q);
  }
  std::vector<uint32_t> All() {
    CGdSpatialQuery q;
    q.QueryAll(SGdCategoryMask::All());
    return Ids(q);
  }
  static uint32_t FinestSlot(uint32_t cx, uint32_t cz) { return CGdSpatialIndex::SlotOf(6, cx, cz); }

  CGdTriggerManager tm;
  std::unique_ptr<CGdIdAdministration> ids = std::make_unique<CGdIdAdministration>(1);
  CGdServicesScope services{SGdServices{.triggerManager = &tm, .idAdministration = ids.get()}};
};

TEST_F(GdSpatialIndexTest, LayoutOfTheTree) {
  EXPECT_EQ(Index().GetBox(), CGeoBox(-32, 0, -32, 256, 655.35f, 256));
  EXPECT_EQ(CGdSpatialIndex::SlotOf(1, 0, 0), 0u);
  EXPECT_EQ(CGdSpatialIndex::SlotOf(2, 1, 1), 4u);
  EXPECT_EQ(CGdSpatialIndex::SlotOf(6, 31, 31), 1364u);
  // A small box sits in its finest cell; one that crosses a cell border
  // climbs to the smallest node holding both cells.
  EXPECT_EQ(Index().SlotForBox(CGeoBox(0.5f, 0, 0.5f, 1, 1, 1)), FinestSlot(3, 3));
  EXPECT_EQ(Index().SlotForBox(CGeoBox(5, 0, 5, 14, 1, 14)), CGdSpatialIndex::SlotOf(5, 2, 2));
  EXPECT_EQ(Index().SlotForBox(CGeoBox(100, 0, 100, 110, 1, 101)), CGdSpatialIndex::SlotOf(5, 7, 7));
  // Cells 3 and 4 first meet in the node of cells 0 to 7.
  EXPECT_EQ(Index().SlotForBox(CGeoBox(3, 0, 3, 5, 1, 3)), CGdSpatialIndex::SlotOf(3, 0, 0));
  EXPECT_EQ(Index().GetNodeBox(2, 1, 0), CGeoBox(112, 0, -32, 256, 0, 112));
}

TEST_F(GdSpatialIndexTest, CircleQueriesTestTheBoundingSquare) {
  // Square [45, 55) x [45, 55) around (50, 50).
  const uint32_t touchesLow = Put(kGdCategoryObject, CGeoBox(-5, 0, -1, 0, 2, 1), {45, 0, 50})->GetId();
  Put(kGdCategoryObject, CGeoBox(0, 0, -1, 3, 2, 1), {55, 0, 50});  // min x = cx + r
  const uint32_t corner = Put(kGdCategoryObject, CGeoBox(), {54.9f, 1, 54.9f})->GetId();
  Put(kGdCategoryObject, CGeoBox(), {54.9f, 1, 55.0f});
  Put(kGdCategoryObject, CGeoBox(-1, 0, -1, 1, 2, 1), {44.5f, 0, 50});  // max x = 45.5 > 45: found
  // The first and last sit in the finest cell before the corner's.
  EXPECT_EQ(Circle(50, 50, 5), (std::vector<uint32_t>{touchesLow, 5, corner}));
  // Only the selected categories.
  EXPECT_TRUE(Circle(50, 50, 5, SGdCategoryMask::Of(kGdCategoryFigure)).empty());
}

TEST_F(GdSpatialIndexTest, ResultsComeNodeByNodeThenByCategoryThenInInsertionOrder) {
  // One per quadrant, inserted in reverse slot order, and one over all.
  const CGeoBox small(-1, 0, -1, 1, 2, 1);
  const uint32_t q3 = Put(kGdCategoryObject, small, {200, 0, 200})->GetId();
  const uint32_t q2 = Put(kGdCategoryObject, small, {0, 0, 200})->GetId();
  const uint32_t q1 = Put(kGdCategoryObject, small, {200, 0, 0})->GetId();
  const uint32_t q0 = Put(kGdCategoryObject, small, {0, 0, 0})->GetId();
  const uint32_t root = Put(kGdCategoryObject, CGeoBox(0, 0, 0, 200, 1, 200))->GetId();
  EXPECT_EQ(All(), (std::vector<uint32_t>{root, q0, q1, q2, q3}));
  // A box holding the whole index box returns the same order.
  CGdSpatialQuery q;
  q.QueryBox(CGeoBox(-100, -1, -100, 400, 1000, 400), SGdCategoryMask::All());
  EXPECT_EQ(Ids(q), All());

  // In one finest cell: figures before buildings, then insertion order; an
  // entity that arrives from another node goes to the end of its list.
  auto* a = Put(kGdCategoryBuilding, small, {140, 0, 140});
  auto* b = Put(kGdCategoryFigure, small, {141, 0, 140});
  auto* c = Put(kGdCategoryFigure, small, {142, 0, 141});
  const auto local = [&] { return Circle(141, 140, 3); };
  EXPECT_EQ(local(), (std::vector<uint32_t>{root, b->GetId(), c->GetId(), a->GetId()}));
  b->SetWorldPosition({60, 0, 60});
  b->SetWorldPosition({141, 0, 141});
  EXPECT_EQ(local(), (std::vector<uint32_t>{root, c->GetId(), b->GetId(), a->GetId()}));
  // A move inside the node keeps the place in the list.
  c->SetWorldPosition({140.5f, 0, 140.5f});
  EXPECT_EQ(local(), (std::vector<uint32_t>{root, c->GetId(), b->GetId(), a->GetId()}));
}

TEST_F(GdSpatialIndexTest, MovingUpRaisesTheNodeAndItsAncestors) {
  auto* e = Put(kGdCategoryFigure, CGeoBox(-1, 0, -1, 1, 2, 1), {0.5f, 10, 0.5f});
  const uint32_t slot = FinestSlot(3, 3);
  EXPECT_EQ(Index().GetNode(slot)->top, 12.0f);
  for (uint32_t level = 1; level < 6; ++level) {
    EXPECT_EQ(Index().GetNode(CGdSpatialIndex::SlotOf(level, 3 >> (6 - level), 3 >> (6 - level)))->top, 12.0f);
  }
  e->SetWorldPosition({0.5f, 100, 0.5f});
  EXPECT_EQ(Index().GetNode(slot)->top, 102.0f);
  for (uint32_t level = 1; level < 6; ++level) {
    EXPECT_GE(Index().GetNode(CGdSpatialIndex::SlotOf(level, 3 >> (6 - level), 3 >> (6 - level)))->top, 107.0f);
  }
  // Tops are never lowered; a query above everything skips the subtree.
  e->SetWorldPosition({0.5f, 0, 0.5f});
  EXPECT_EQ(Index().GetNode(slot)->top, 102.0f);
  CGdSpatialQuery q;
  q.QueryBox(CGeoBox(0, 200, 0, 5, 300, 5), SGdCategoryMask::All());
  EXPECT_EQ(q.Count(), 0u);
}

TEST_F(GdSpatialIndexTest, TheStoredOrderBringsBackEntriesBoxesAndTopsThatALoadWouldNotRebuild) {
  const CGeoBox small(-1, 0, -1, 1, 2, 1);
  auto* root = Put(kGdCategoryObject, CGeoBox(0, 0, 0, 200, 1, 200));
  auto* a = Put(kGdCategoryFigure, small, {141, 0, 140});
  auto* b = Put(kGdCategoryFigure, small, {142, 0, 141});
  auto* c = Put(kGdCategoryBuilding, small, {140, 0, 140});
  std::vector<CTestPositioned*> all{root, a, b, c};
  // History a load does not repeat: a left its node and came back (so it is
  // behind b), b turned after its last move (its entry keeps the box of the
  // old heading), and c climbed and came down (Tops stay raised).
  a->SetWorldPosition({60, 0, 60});
  a->SetWorldPosition({141, 0, 141});
  b->SetAngle(0.7f, true);
  c->SetWorldPosition({140, 50, 140});
  c->SetWorldPosition({140, 0, 140});
  auto snapshot = [&] {
    std::vector<std::string> s;
    for (uint32_t slot = 0; slot < CGdSpatialIndex::kSlotCount; ++slot) {
      const CGdSpatialNode* node = Index().GetNode(slot);
      if (!node) continue;
      std::string line = std::to_string(slot) + " top " + std::to_string(node->top) + ":";
      for (const SGdSpatialEntry& e : node->entries) {
        line += " " + std::to_string(e.entity->GetId()) + " [" + std::to_string(e.box.min.x) + " " +
                std::to_string(e.box.max.z) + "]";
      }
      s.push_back(line);
    }
    return s;
  };
  const std::vector<std::string> before = snapshot();
  const std::vector<uint32_t> order = Circle(141, 140, 3);
  ASSERT_EQ(order, (std::vector<uint32_t>{root->GetId(), b->GetId(), a->GetId(), c->GetId()}));
  CBaseMemoryStreamOutput out;
  Index().SaveOrder(out);
  auto rebuild = [&] {
    DestroyGdSpatialIndex();
    CreateGdSpatialIndex(kSize, kSize);
    for (auto* e : all) Index().Insert(e);
  };
  rebuild();
  ASSERT_NE(snapshot(), before);
  CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), false);
  Index().LoadOrder(in);
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(Circle(141, 140, 3), order);

  // Malformed blocks throw before anything changes.
  rebuild();
  const std::vector<std::string> plain = snapshot();
  std::vector<uint8_t> bytes(out.GetData(), out.GetData() + out.GetSize());
  auto load = [&](const std::vector<uint8_t>& data) {
    CBaseMemoryStreamInput bad(data.data(), data.size(), false);
    Index().LoadOrder(bad);
  };
  std::vector<uint8_t> version = bytes;
  version[0] = 2;
  EXPECT_THROW(load(version), std::runtime_error);
  std::vector<uint8_t> slot = bytes;
  slot[5] = 0xFF;  // the first node's slot, low byte
  slot[6] = 0xFF;
  EXPECT_THROW(load(slot), std::runtime_error);
  std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 3);
  EXPECT_THROW(load(cut), std::runtime_error);
  std::vector<uint8_t> farBox = bytes;
  // The first entry's box: minimum x far outside the index.
  CBaseMemoryStreamOutput farX;
  StreamWrite<float>(farX, 1e9f);
  std::copy(farX.GetData(), farX.GetData() + 4, farBox.begin() + 5 + 2 + 4 + 4 + 4);
  EXPECT_THROW(load(farBox), std::runtime_error);
  EXPECT_EQ(snapshot(), plain);
}

TEST_F(GdSpatialIndexTest, EntriesOutsideTheIndexAndRemoval) {
  auto* outside = Put(kGdCategoryObject, CGeoBox(-1, 0, -1, 1, 1, 1), {-100, 0, -100});
  EXPECT_FALSE(Index().Contains(outside));
  // An all-zero box is not indexed either.
  auto* zero = Put(kGdCategoryObject, CGeoBox(), {});
  EXPECT_FALSE(Index().Contains(zero));

  auto* e = Put(kGdCategoryObject, CGeoBox(-1, 0, -1, 1, 1, 1), {10, 0, 10});
  const CGeoBox before = *Index().FindEntryBox(e);
  e->SetWorldPosition({1000, 0, 1000});  // outside: the old entry stays
  EXPECT_EQ(*Index().FindEntryBox(e), before);
  Index().Remove(e);
  Index().Remove(e);
  Index().Remove(outside);
  EXPECT_FALSE(Index().Contains(e));
  EXPECT_TRUE(All().empty());
  // A move re-enters an entity without an entry.
  e->SetWorldPosition({20, 0, 20});
  EXPECT_EQ(All(), (std::vector<uint32_t>{e->GetId()}));
  // Replacing the local box takes the entry out and in again.
  e->SetBoundingBox(CGeoBox(-30, 0, -30, 30, 1, 30));
  EXPECT_EQ(Index().FindEntryBox(e)->min.x, -10.0f);
}

TEST_F(GdSpatialIndexTest, BoxesAtTheFarEdgeStayInTheLastCell) {
  // Clamped to the index box, this box ends exactly at the index maximum,
  // one past the last finest cell.
  auto* edge = Put(kGdCategoryObject, CGeoBox(-2, 0, -2, 50, 1, 50), {250, 0, 250});
  EXPECT_EQ(Index().FindEntryBox(edge)->max.x, 256.0f);
  EXPECT_EQ(Index().SlotForBox(*Index().FindEntryBox(edge)), FinestSlot(31, 31));
  EXPECT_EQ(Circle(255, 255, 1), (std::vector<uint32_t>{edge->GetId()}));
  EXPECT_EQ(Index().SlotForBox(Index().GetBox()), 0u);
}

TEST_F(GdSpatialIndexTest, NearPointCoversTwoMetresUpFromTheGround) {
  const uint32_t low = Put(kGdCategoryObject, CGeoBox(0, 1.5f, 0, 1, 3, 1), {10, 0, 10})->GetId();
  Put(kGdCategoryObject, CGeoBox(0, 2.5f, 0, 1, 3, 1), {10, 0, 10});
  CGdSpatialQuery q;
  q.QueryNearPoint(SGdPoint2{10.5f, 10.5f}, SGdCategoryMask::All());
  EXPECT_EQ(Ids(q), (std::vector<uint32_t>{low}));
  EXPECT_EQ(q.Next()->GetId(), low);
  EXPECT_EQ(q.Next(), nullptr);
  q.Rewind();
  EXPECT_NE(q.Next(), nullptr);
  q.Clear();
  EXPECT_EQ(q.Count(), 0u);
  EXPECT_EQ(q.Next(), nullptr);
}

// The entry box as the index is meant to compute it for a transform: false
// when the box lies outside the index (the entry then keeps its old box).
bool ExpectedBox(const CGdEntityPositioned& e, const CGeoTransform& t, const CGeoBox& index, CGeoBox& out) {
  CGeoBox b = BoundingBoxTransform(e.GetLocalBox(), t);
  for (int i = 0; i < 3; ++i) {
    if (b.min[i] > index.max[i] || b.max[i] < index.min[i]) return false;
    b.min[i] = std::max(b.min[i], index.min[i]);
    b.max[i] = std::min(b.max[i], index.max[i]);
  }
  out = b;
  return true;
}

// A move files the box of the local box under the entity's angles (about x,
// then y, then z) at the new position, bit for bit: zeros of either sign in
// the box, the angles or the position, turning and standing still alike.
TEST_F(GdSpatialIndexTest, MovesFileTheTransformedBoxBitForBit) {
  auto* e = Put(kGdCategoryFigure, CGeoBox(-0.5f, -0.0f, -0.0f, 0.0f, 2.0f, 0.75f), {10, 0, 10});
  struct SCase {
    float a0, a1, a2;
    CGeoVector3 at;
  };
  const SCase cases[] = {
      {0.0f, 0.0f, 0.0f, {10.0f, 0.0f, 10.0f}},     {0.0f, 0.0f, 0.0f, {10.0f, -0.0f, 10.0f}},
      {0.0f, 0.0f, 0.0f, {-0.0f, 1.0f, 0.0f}},      {0.0f, 1.25f, 0.0f, {12.5f, 0.0f, 11.0f}},
      {0.0f, 1.25f, 0.0f, {12.5f, 3.0f, 11.5f}},    {-0.0f, 3.1415927f, 0.0f, {0.5f, -0.0f, 0.25f}},
      {0.3f, 2.0f, -0.2f, {100.0f, 7.0f, 100.0f}},  {0.3f, 2.0f, -0.2f, {100.0f, 0.0f, -0.0f}},
      {0.0f, 4.7123890f, 0.0f, {-0.5f, 0.0f, 0.5f}}, {0.0f, 4.7123890f, 0.0f, {250.0f, 0.0f, 255.9f}},
  };
  auto bits = [](const CGeoBox& b) {
    std::vector<uint32_t> r;
    for (int i = 0; i < 3; ++i) r.push_back(std::bit_cast<uint32_t>(b.min[i]));
    for (int i = 0; i < 3; ++i) r.push_back(std::bit_cast<uint32_t>(b.max[i]));
    return r;
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a0 << " " << c.a1 << " " << c.a2 << " at " << c.at.x << " " << c.at.y
                                    << " " << c.at.z);
    e->SetAngleX(c.a0, true);
    e->SetAngle(c.a1, true);
    e->SetAngleZ(c.a2, true);
    e->SetWorldPosition(c.at);
    const CGeoTransform t(
        (MatrixRotationAxis(0, c.a0) * MatrixRotationAxis(1, c.a1)) * MatrixRotationAxis(2, c.a2), c.at);
    CGeoBox expected;
    ASSERT_TRUE(ExpectedBox(*e, t, Index().GetBox(), expected));
    ASSERT_NE(Index().FindEntryBox(e), nullptr);
    EXPECT_EQ(bits(*Index().FindEntryBox(e)), bits(expected));
  }
  // Random boxes, angles and places, with zeros of either sign among them;
  // a third of the moves keep the angles of the one before.
  std::mt19937 rng(99);
  auto pick = [&](float a, float b) {
    const float v = std::uniform_real_distribution<float>(a, b)(rng);
    const uint32_t roll = rng() % 8;
    return roll == 0 ? 0.0f : roll == 1 ? -0.0f : v;
  };
  float a0 = 0.0f, a1 = 0.0f, a2 = 0.0f;
  for (int i = 0; i < 400; ++i) {
    if (i % 40 == 0) {
      const float x = pick(0.0f, 3.0f), z = pick(0.0f, 3.0f);
      e->SetBoundingBox(CGeoBox(-x, pick(-1.0f, 0.0f), -z, pick(0.0f, 3.0f), pick(0.0f, 4.0f), z));
    }
    if (i % 3 != 0) {
      a0 = pick(-0.5f, 0.5f);
      a1 = pick(-7.0f, 7.0f);
      a2 = pick(-0.5f, 0.5f);
    }
    const CGeoVector3 at{pick(-20.0f, 250.0f), pick(-3.0f, 30.0f), pick(-20.0f, 250.0f)};
    e->SetAngleX(a0, true);
    e->SetAngle(a1, true);
    e->SetAngleZ(a2, true);
    e->SetWorldPosition(at);
    const CGeoTransform t((MatrixRotationAxis(0, a0) * MatrixRotationAxis(1, a1)) * MatrixRotationAxis(2, a2), at);
    CGeoBox expected;
    if (!ExpectedBox(*e, t, Index().GetBox(), expected)) continue;
    const CGeoBox* filed = Index().FindEntryBox(e);
    ASSERT_NE(filed, nullptr);
    ASSERT_EQ(bits(*filed), bits(expected)) << i;
  }
}

TEST_F(GdSpatialIndexTest, QueriesAgreeWithBruteForceOnRandomPlacements) {
  std::mt19937 rng(12345);
  auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
  const uint32_t categories[] = {kGdCategoryFigure, kGdCategoryBuilding, kGdCategoryObject, kGdCategoryWater};
  const CGeoBox indexBox = Index().GetBox();
  std::vector<CTestPositioned*> entities;
  std::map<const CTestPositioned*, CGeoBox> boxes;
  auto place = [&](CTestPositioned* e) {
    const float yaw = uni(-3.14f, 3.14f);
    const CGeoTransform t(MatrixRotationAxis(1, yaw), {uni(-40, 260), uni(0, 30), uni(-40, 260)});
    CGeoBox box;
    if (ExpectedBox(*e, t, indexBox, box)) boxes[e] = box;
    e->SetAngle(yaw, true);
    e->SetWorldPosition(t.translation);
  };
  for (int i = 0; i < 400; ++i) {
    const float s = i % 10 == 0 ? uni(10, 60) : uni(0.2f, 4);
    auto* e = Put(categories[i % 4], CGeoBox(-s, 0, -s * 0.5f, s, uni(0.5f, 8), s * 0.5f));
    ExpectedBox(*e, e->GetTransform(), indexBox, boxes[e]);
    place(e);
    entities.push_back(e);
  }

  auto check = [&](const char* what, auto&& run, auto&& accept, SGdCategoryMask mask) {
    CGdSpatialQuery q;
    run(q, mask);
    std::vector<uint32_t> got = Ids(q);
    const std::set<uint32_t> unique(got.begin(), got.end());
    ASSERT_EQ(unique.size(), got.size()) << what;
    std::sort(got.begin(), got.end());
    std::vector<uint32_t> expected;
    for (auto* e : entities) {
      if (!mask.Selects(e->GetCategory())) continue;
      if (accept(boxes.at(e))) expected.push_back(e->GetId());
    }
    ASSERT_EQ(got, expected) << what;
  };

  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 60; ++i) {
      const SGdCategoryMask mask = i % 3 == 0 ? SGdCategoryMask::All()
                                              : SGdCategoryMask{static_cast<uint32_t>(rng()) & 0x2006u, 0};
      const CGeoVector3 c{uni(-50, 270), uni(-5, 40), uni(-50, 270)};
      const float r = i % 7 == 0 ? uni(40, 200) : uni(0.5f, 30);
      const CGeoBox box(c.x - r, c.y - r * 0.2f, c.z - r * 0.7f, c.x + r, c.y + r, c.z + r * 0.3f);
      check("box", [&](CGdSpatialQuery& q, auto m) { q.QueryBox(box, m); },
            [&](const CGeoBox& b) { return box.Overlaps(b); }, mask);
      const CGeoCylinder cyl(c.x, indexBox.min.y, c.z, r, indexBox.max.y - indexBox.min.y);
      check("circle", [&](CGdSpatialQuery& q, auto m) { q.QueryCircleAt(c, r, m); },
            [&](const CGeoBox& b) { return cyl.OverlapsBox(b); }, mask);
      check("cylinder entries",
            [&](CGdSpatialQuery& q, auto m) {
              Index().VisitCylinderEntries(
                  cyl, m,
                  [](void* into, const SGdSpatialEntry& e) { static_cast<CGdSpatialQuery*>(into)->AddResult(e.entity); },
                  &q);
            },
            [&](const CGeoBox& b) { return cyl.OverlapsBox(b); }, mask);
      const CGeoSphere sphere(r, c);
      check("sphere", [&](CGdSpatialQuery& q, auto m) { Index().QuerySphere(q, sphere, m); },
            [&](const CGeoBox& b) { return sphere.OverlapsBox(b); }, mask);
      // A negative radius takes the boxes reaching that far round the centre.
      const CGeoSphere inverted(-r * 0.05f, c);
      check("inverted sphere", [&](CGdSpatialQuery& q, auto m) { Index().QuerySphere(q, inverted, m); },
            [&](const CGeoBox& b) { return inverted.OverlapsBox(b); }, mask);
      const CGeoOBB obb = CGeoOBB::FromBox(CGeoBox(-r, -2, -r * 0.3f, r, 5, r * 0.3f),
                                           CGeoTransform(MatrixRotationAxis(1, uni(-3, 3)), c));
      check("oriented box", [&](CGdSpatialQuery& q, auto m) { q.QueryOrientedBox(obb, m); },
            [&](const CGeoBox& b) { return obb.Classify(CGeoOBB::FromAxisBox(b)) != kGeoOutside; }, mask);
      const CGeoRay ray(c, {uni(-1, 1), uni(-0.5f, 0.1f), uni(-1, 1)});
      const float maxDistance = uni(5, 300);
      const float length = ray.direction.Length();
      check("ray", [&](CGdSpatialQuery& q, auto m) { q.QueryRay(ray, maxDistance, m); },
            [&](const CGeoBox& b) {
              const SGeoHit hit = ray.IntersectBox(b);
              return hit.IsHit() && hit.GetT() * length <= maxDistance;
            },
            mask);
    }
    // Shapes whose edges fall exactly on cell bounds (-32 + 9 k), from
    // either side: the walks skip only nodes their tests would refuse.
    for (int k = 0; k <= 32; k += 3) {
      for (float r : {4.0f, 4.5f, 9.0f, 0.0f}) {
        for (float side : {-1.0f, 1.0f}) {
          const float bound = -32.0f + kCell * static_cast<float>(k);
          const CGeoVector3 c{bound + side * r, 3.0f, -32.0f + kCell * static_cast<float>((k * 7) % 33) - side * r};
          const CGeoCylinder cyl(c.x, indexBox.min.y, c.z, r, indexBox.max.y - indexBox.min.y);
          check("aligned circle", [&](CGdSpatialQuery& q, auto m) { q.QueryCircleAt(c, r, m); },
                [&](const CGeoBox& b) { return cyl.OverlapsBox(b); }, SGdCategoryMask::All());
          const CGeoSphere sphere(r, c);
          check("aligned sphere", [&](CGdSpatialQuery& q, auto m) { Index().QuerySphere(q, sphere, m); },
                [&](const CGeoBox& b) { return sphere.OverlapsBox(b); }, SGdCategoryMask::All());
        }
      }
    }
    // Values that are not numbers fail their comparisons, as in the shapes'
    // own tests: a circle without a radius takes everything, a sphere
    // without a centre's x what its z and height reach.
    const CGeoVector3 lost{NAN, 1.0f, 50.0f};
    const CGeoCylinder noRadius(50.0f, indexBox.min.y, 50.0f, NAN, indexBox.max.y - indexBox.min.y);
    check("circle without a radius", [&](CGdSpatialQuery& q, auto m) { q.QueryCircleAt({50.0f, 0.0f, 50.0f}, NAN, m); },
          [&](const CGeoBox& b) { return noRadius.OverlapsBox(b); }, SGdCategoryMask::All());
    const CGeoSphere lostSphere(5.0f, lost);
    check("sphere without a centre", [&](CGdSpatialQuery& q, auto m) { Index().QuerySphere(q, lostSphere, m); },
          [&](const CGeoBox& b) { return lostSphere.OverlapsBox(b); }, SGdCategoryMask::All());
    // Move a third of them and ask again.
    for (size_t i = round; i < entities.size(); i += 3) place(entities[i]);
  }
}

TEST_F(GdSpatialIndexTest, AnUnchangedStampMeansAnUnchangedAnswer) {
  // Probes (spheres and rays, all categories and the seldom moving ones)
  // asked again after every random insert, move, turn or removal, mostly of
  // figures: whenever a probe's stamp stayed, its answer (in order) must
  // have stayed too; and every ray's answer is the brute-force one.
  std::mt19937 rng(777);
  auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
  const uint32_t categories[] = {kGdCategoryFigure, kGdCategoryBuilding, kGdCategoryObject,
                                 kGdCategoryObjectResource};
  std::vector<CTestPositioned*> entities;
  auto spawn = [&]() {
    const float s = uni(0.3f, 5.0f);
    auto* e = Put(categories[rng() % 8 < 5 ? 0 : 1 + rng() % 3], CGeoBox(-s, 0, -s, s, uni(1, 10), s));
    e->SetWorldPosition({uni(-40, 260), uni(0, 20), uni(-40, 260)});
    entities.push_back(e);
  };
  for (int i = 0; i < 150; ++i) spawn();
  const SGdCategoryMask masks[] = {SGdCategoryMask::All(), SGdCategoryMask{0x2C, 0}, SGdCategoryMask{0x08, 0}};
  struct SProbe {
    bool sphere;
    CGeoSphere shape;
    CGeoRay ray;
    float reach;
    SGdCategoryMask mask;
    uint64_t stamp;
    std::vector<uint32_t> answer;
  };
  std::vector<SProbe> probes;
  for (int i = 0; i < 60; ++i) {
    const CGeoVector3 c{uni(-40, 260), uni(0, 10), uni(-40, 260)};
    // Rays aim at an entity's foot, so that most of them hit something.
    const CGeoVector3 aim = entities[rng() % entities.size()]->GetWorldPosition() + CGeoVector3(0, 0.5f, 0);
    probes.push_back({i % 2 == 0, CGeoSphere(uni(2, 30), c), CGeoRay(c, aim - c), (aim - c).Length() * uni(1.0f, 1.5f),
                      masks[(i / 2) % 3], 0, {}});
  }
  auto ask = [&](const SProbe& p, uint64_t& stamp) {
    CGdSpatialQuery q;
    stamp = Index().ChangeStamp(p.mask);
    if (p.sphere) {
      Index().QuerySphere(q, p.shape, p.mask);
    } else {
      Index().QueryRay(q, p.ray, p.reach, p.mask);
      // The walk skips subtrees without entries of the mask, never one that
      // holds a hit: the filed boxes hit, as the query's own test takes them.
      std::vector<uint32_t> got = Ids(q), expected;
      std::sort(got.begin(), got.end());
      const float length = p.ray.direction.Length();
      for (auto* e : entities) {
        const CGeoBox* box = Index().FindEntryBox(e);
        if (!box || !p.mask.Selects(e->GetCategory())) continue;
        const SGeoHit hit = p.ray.IntersectBox(*box);
        if (hit.IsHit() && hit.GetT() * length <= p.reach) expected.push_back(e->GetId());
      }
      EXPECT_EQ(got, expected);
    }
    return Ids(q);
  };
  for (SProbe& p : probes) p.answer = ask(p, p.stamp);
  uint32_t kept = 0, moved = 0;
  for (int op = 0; op < 600; ++op) {
    const size_t i = rng() % entities.size();
    switch (rng() % 8) {
      case 0:
        spawn();
        break;
      case 1:
        delete entities[i];
        entities.erase(entities.begin() + static_cast<ptrdiff_t>(i));
        break;
      case 2:
        entities[i]->SetAngle(uni(-3, 3), false);
        break;
      default: {
        // Mostly small steps, some up a slope, some far.
        const CGeoVector3 at = entities[i]->GetWorldPosition();
        entities[i]->SetWorldPosition(op % 5 == 0 ? CGeoVector3{uni(-40, 260), uni(0, 60), uni(-40, 260)}
                                                  : CGeoVector3{at.x + uni(-2, 2), at.y, at.z + uni(-2, 2)});
      }
    }
    for (SProbe& p : probes) {
      uint64_t stamp = 0;
      const std::vector<uint32_t> answer = ask(p, stamp);
      if (stamp == p.stamp) {
        ASSERT_EQ(answer, p.answer) << "operation " << op;
        ++kept;
      } else {
        ++moved;
      }
      p.stamp = stamp;
      p.answer = answer;
    }
  }
  // Both kinds of outcome happened, so the comparison above was exercised.
  EXPECT_GT(kept, 1000u);
  EXPECT_GT(moved, 100u);
}

TEST_F(GdSpatialIndexTest, StampsSeeTheirCategoriesAndTurnsOfTheSeldomMovingOnly) {
  auto* figure = Put(kGdCategoryFigure, CGeoBox(-0.5f, 0, -0.5f, 0.5f, 2, 0.5f), {100, 0, 100});
  auto* house = Put(kGdCategoryBuilding, CGeoBox(-3, 0, -3, 3, 6, 3), {104, 0, 100});
  const SGdCategoryMask slow{0x2C, 0};
  const SGdCategoryMask crowd{0x6, 0};
  struct SStamps {
    uint64_t crowd, slow;
  };
  auto stamps = [&]() { return SStamps{Index().ChangeStamp(crowd), Index().ChangeStamp(slow)}; };
  const struct {
    const char* what;
    std::function<void()> change;
    bool crowdMoves, slowMoves;
  } cases[] = {
      {"figure moves", [&] { figure->SetWorldPosition({100.5f, 0, 100}); }, true, false},
      {"figure turns", [&] { figure->SetAngle(1.0f, false); }, false, false},
      {"figure climbs over every top", [&] { figure->SetWorldPosition({100.5f, 50, 100}); }, true, true},
      {"house turns", [&] { house->SetAngle(0.5f, false); }, true, true},
      {"house turns quietly", [&] { house->SetAngle(0.7f, true); }, true, true},
      {"house's body changes", [&] { Index().NoteShapeChanged(kGdCategoryBuilding); }, true, true},
      {"figure's body changes", [&] { Index().NoteShapeChanged(kGdCategoryFigure); }, false, false},
      {"house goes", [&] { delete house; }, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SStamps before = stamps();
    c.change();
    const SStamps after = stamps();
    EXPECT_EQ(after.crowd != before.crowd, c.crowdMoves);
    EXPECT_EQ(after.slow != before.slow, c.slowMoves);
  }
  // A new index never repeats an old one's stamps.
  const SStamps last = stamps();
  CreateGdSpatialIndex(kSize, kSize);
  EXPECT_NE(stamps().crowd, last.crowd);
  EXPECT_NE(stamps().slow, last.slow);
}

// Make-way: figures of radius class 1 (0.6 m) around a mover at (100, 100)
// heading +x, so the free spot must lie behind it (negative x).
class GdMakeWayTest : public GdSpatialIndexTest {
 protected:
  GdMakeWayTest() {
    GdGetServices().pathGrid = new CTestPathGrid(kSize, kSize, nullptr);
  }
  ~GdMakeWayTest() override { GdDestroyPathGrid(); }
  CTestPathGrid& Grid() { return *static_cast<CTestPathGrid*>(GetGdPathGrid()); }
  CTestFigure* Figure(float x, float z) { return GdTestSpawn<CTestFigure>(CGeoVector3{x, 0, z}, 0.5f); }
};

TEST_F(GdMakeWayTest, TakesTheFirstFreeSpotBehindTheMover) {
  CTestFigure* mover = Figure(100, 100);
  CTestFigure* figure = Figure(101, 100);
  // Ring 1: radius 0.6 + 0.3, steps of 45 degrees; the first spot with a
  // negative dot product is at 135 degrees.
  const float ring = 0.6f + 0.3f;
  const float step = std::atan(1.0f);
  auto spotAt = [&](int k) {
    const float a = static_cast<float>(k) * step;
    return SGdPoint2{100 + ring * std::cos(a), 100 + ring * std::sin(a)};
  };
  CGdMakeWay test(figure, mover, {2, 0}, true);
  ASSERT_TRUE(test.GetResult());
  EXPECT_EQ(test.GetSpot(), spotAt(3));
  EXPECT_EQ(figure->GetPosition(), CGeoVector3(101, 0, 100));  // test only
  EXPECT_EQ(figure->GetJobManager().GetChainCount(), 0u);

  // A live walking figure at 135 degrees also covers 180; a dead one at 180
  // would cover 225 but does not count, nor does a flying one.
  Figure(spotAt(3).x, spotAt(3).y);
  Figure(spotAt(4).x, spotAt(4).y)->alive = false;
  Figure(spotAt(5).x, spotAt(5).y)->SetFlags(CGdFigure::kFlagFlying);
  CGdMakeWay moved(figure, mover, {1, 0}, false);
  ASSERT_TRUE(moved.GetResult());
  EXPECT_EQ(moved.GetSpot(), spotAt(5));
  // The figure stands there at once and glides there in a pushed swap walk
  // (its chain is tested with the walks).
  EXPECT_EQ(figure->GetPosition(), CGeoVector3(moved.GetSpot().x, 0, moved.GetSpot().y));
  EXPECT_EQ(figure->GetVisPosition(), CGeoVector3(101, 0, 100));
}

TEST_F(GdMakeWayTest, SectorAndClearanceLimitTheSpots) {
  CTestFigure* mover = Figure(100, 100);
  CTestFigure* figure = Figure(101, 100);
  figure->SetSizeClass(3);
  // Only spots beyond 3 m are wide enough.
  Grid().clearance = [](const CGeoVector3& p) -> uint8_t {
    return std::hypot(p.x - 100, p.z - 100) > 3.0f ? 3 : 2;
  };
  CGdMakeWay far(figure, mover, {1, 0}, true);
  ASSERT_TRUE(far.GetResult());
  EXPECT_GT(std::hypot(far.GetSpot().x - 100, far.GetSpot().y - 100), 3.0f);
  // Everything around lies in another sector.
  Grid().sector = [](const CGeoVector3& p) -> uint32_t { return p.x == 100 && p.z == 100 ? 1 : 2; };
  EXPECT_FALSE(CGdMakeWay(figure, mover, {1, 0}, false).GetResult());
  EXPECT_EQ(figure->GetPosition(), CGeoVector3(101, 0, 100));
}

}  // namespace
