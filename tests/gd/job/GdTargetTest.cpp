// Targets and way points: what a target names and where it lies as its
// entity moves and dies, and the order in which walks and patrols visit
// their points.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/BaseChecksum32.h"
#include "base/BaseMemoryStream.h"
#include "gd/entity/GdTarget.h"
#include "gd/job/GdWayPointManager.h"
#include "content/GdSimHarness.h"
#include "content/TestBytes.h"
#include "support/TestTextOutput.h"

namespace {

// Each call moves the manager on by one, so a later call goes on where this one stopped. It does
// not stop at the end of a walk: the (0, 0) points handed out after it are part of the result.
std::vector<SGdPoint2> Walk(CGdWayPointManager& m, int n) {
  std::vector<SGdPoint2> points;
  for (int i = 0; i < n; ++i) points.push_back(m.NextWayPoint());
  return points;
}

TEST(GdWayPointManagerTest, WalksPatrolsAndRemainingPoints) {
  // None of the three points may be (0, 0), since that is also the answer for "no point" and the
  // counts below tell the two apart by value.
  const SGdPoint2 p0{1, 1}, p1{2, 2}, p2{3, 3}, none{};
  CGdWayPointManager walk;
  EXPECT_EQ(walk.NextWayPoint(), none) << "an empty list";
  EXPECT_EQ(walk.GetCurrentIndex(), CGdWayPointManager::kNotBegun);
  walk.SetWayPoints({p0, p1, p2});
  std::vector<SGdPoint2> remaining;
  walk.GetRemainingWayPoints(remaining);
  EXPECT_TRUE(remaining.empty()) << "before the walk begins";
  EXPECT_EQ(walk.GetCurrentWayPoint(), none);
  // 0, 1, 2, then (0, 0) for ever: the index never comes round to the start.
  const std::vector<SGdPoint2> once = Walk(walk, 300);
  EXPECT_EQ(std::vector<SGdPoint2>(once.begin(), once.begin() + 4), (std::vector<SGdPoint2>{p0, p1, p2, none}));
  EXPECT_EQ(std::count(once.begin(), once.end(), none), 297);

  CGdWayPointManager patrol;
  patrol.SetWayPoints({p0, p1, p2});
  patrol.SetPatrol(1);
  // The ends are not visited twice when the patrol turns: the indexes run 0, 1, 2, 1, 0, 1, 2, 1,
  // 0.
  EXPECT_EQ(Walk(patrol, 9), (std::vector<SGdPoint2>{p0, p1, p2, p1, p0, p1, p2, p1, p0}));
  remaining.clear();
  patrol.GetRemainingWayPoints(remaining);
  // After nine steps the patrol stands on p0 again. The current point counts as remaining, so the
  // list starts with it and runs to the end of the stored points.
  EXPECT_EQ(remaining, (std::vector<SGdPoint2>{p0, p1, p2}));

  CGdWayPointManager single;
  single.SetWayPoints({p1});
  single.SetPatrol(1);
  // With one point there is no other to turn to, so a patrol of one ends as a plain walk does.
  EXPECT_EQ(Walk(single, 3), (std::vector<SGdPoint2>{p1, none, none}));
}

TEST(GdWayPointManagerTest, RecordAndChecksum) {
  CGdWayPointManager m;
  m.SetWayPoints({{1, 2}, {3, 4}});
  m.SetPatrol(1);
  // Three steps over two points visit 0, 1, 0, which leaves index 0 with the backward flag set: a
  // state that a fresh manager does not have, so a field lost in the record would show.
  Walk(m, 3);
  CBaseMemoryStreamOutput out;
  m.Save(out);
  CTestBytes expected;
  // Version, point count, the points as x and y, then the index in one byte, and patrol and
  // backward in four bytes each.
  expected.U8(1).U16(2).F32(1).F32(2).F32(3).F32(4).U8(0).U32(1).U32(1);
  const std::string bytes(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  EXPECT_EQ(bytes, expected.Bytes());
  CGdWayPointManager loaded;
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  loaded.Load(in);
  EXPECT_EQ(loaded.GetWayPoints(), m.GetWayPoints());
  // Both stand on index 0 and must step to (3, 4). This moves m as well, which does not matter
  // below, where just the size is compared.
  EXPECT_EQ(loaded.NextWayPoint(), m.NextWayPoint());
  CBaseMemoryStreamOutput crc;
  m.WriteCrc(crc);
  // 1 + 4 + 4 bytes: the points themselves do not enter the checksum.
  EXPECT_EQ(crc.GetSize(), 9u) << "index, patrol and backward only";

  // Another version, or more points than the record holds, ends the load.
  for (const std::string& bad :
       {CTestBytes().U8(2).Fill(20, 0).Bytes(), CTestBytes().U8(1).U16(60000).Fill(20, 0).Bytes()}) {
    // The second record claims 60000 points of 8 bytes, 480000 in all, with 20 bytes behind the
    // count.
    CGdWayPointManager broken;
    CBaseMemoryStreamInput badIn(bad.data(), static_cast<uint32_t>(bad.size()), false);
    EXPECT_THROW(broken.Load(badIn), std::runtime_error);
  }
}

TEST(GdTargetTest, ValidityEntitiesAndPositions) {
  CGdSimHarness sim{CGdSimHarness::RegistryOnly()};
  auto* figure = sim.Spawn<CTestFigure>(CGeoVector3{5, 0, 6});
  auto* building = sim.Spawn<CTestBuilding>(CGeoVector3{20, 0, 30});
  auto* player = sim.Spawn<CTestPlayer>(0u);

  CGdTarget empty;
  EXPECT_FALSE(empty.IsValid());
  EXPECT_EQ(empty.GetPosition(true), SGdPoint2{});

  // A world position (id 0) is valid and keeps its point.
  CGdTarget ground = CGdTarget::AtPoint({7, 8});
  EXPECT_TRUE(ground.IsValid());
  EXPECT_EQ(ground.GetPosition(true), (SGdPoint2{7, 8}));

  // A figure's target follows the figure, and its corpse.
  CGdTarget t = figure->GetTarget();
  // The target holds a category and an id, not a pointer, so the entity is looked up anew when it
  // is asked for.
  EXPECT_EQ(t.ref, (SGdEntityRef{kGdCategoryFigure, 0, figure->GetId()}));
  figure->SetPosition({9, 0, 4});
  // With false the answer is the point stored when the target was taken, with true the place of
  // the figure now. World x and z become the point's x and y.
  EXPECT_EQ(t.GetPosition(false), (SGdPoint2{5, 6}));
  EXPECT_EQ(t.GetPosition(true), (SGdPoint2{9, 4}));
  figure->alive = false;
  figure->SetPosition({11, 0, 12});
  // Death hides the figure from GetEntity but leaves the target valid, so a caller cannot take a
  // valid target to mean a non-null entity.
  EXPECT_EQ(t.GetEntity(), nullptr);
  EXPECT_TRUE(t.IsValid());
  EXPECT_EQ(t.GetPosition(true), (SGdPoint2{11, 12}));

  // Buildings keep their stored point; other categories have none.
  CGdTarget b;
  // The stored point differs from the building's own place (20, 30) on purpose, to show which of
  // the two is returned.
  b.InitEntity(kGdCategoryBuilding, building->GetId(), 21, 31);
  EXPECT_EQ(b.GetEntity(), building);
  EXPECT_EQ(b.GetPosition(true), (SGdPoint2{21, 31}));
  CGdTarget p;
  p.InitEntity(kGdCategoryPlayer, player->GetId(), 1, 1);
  EXPECT_TRUE(p.IsValid());
  // The target is valid, yet the stored (1, 1) is not given out: a valid target alone does not
  // promise a usable position.
  EXPECT_EQ(p.GetPosition(true), SGdPoint2{});
  // A reference whose category no longer matches is not valid.
  CGdTarget wrong;
  wrong.InitEntity(kGdCategoryBuilding, figure->GetId(), 1, 1);
  EXPECT_FALSE(wrong.IsValid());
  EXPECT_EQ(wrong.GetPosition(true), SGdPoint2{});
  delete building;
  // Unlike the dead figure, a deleted entity can no longer be found by its id, so the target loses
  // its validity and its stored point with it.
  EXPECT_FALSE(b.IsValid());
  EXPECT_EQ(b.GetPosition(true), SGdPoint2{});
}

TEST(GdTargetTest, ChecksumRecordAndDump) {
  CGdTarget t;
  // No simulation is set up here: naming an entity, writing and reading do not need id 42 to
  // exist.
  t.InitEntity(kGdCategoryFigure, 42, 1.5f, -2.0f);
  CBaseMemoryStreamOutput out;
  t.Write(out);
  CTestBytes expected;
  expected.U32(1).U32(0).U32(42).F32(1.5f).F32(-2.0f);
  const std::string bytes(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  EXPECT_EQ(bytes, expected.Bytes());
  CGdTarget read;
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  read.Read(in);
  EXPECT_EQ(read, t);
  CBaseChecksum32 crc;
  t.WriteCrc(crc);
  CTestTextOutput text;
  t.Dump(text);
  // The checksum is computed from the same target instead of being spelled out, so the text pins
  // the layout and not a checksum value.
  EXPECT_EQ(text.Text(), "# CGdTarget #\nCrc: " + std::to_string(crc.GetValue()) +
                             "\nID (ID, Category): 42, 1\nPosition x, y: 1.5, -2\n# \\CGdTarget #\n");
}

}  // namespace
