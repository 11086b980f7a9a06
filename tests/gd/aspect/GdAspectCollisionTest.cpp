// Collision aspects: eye and target heights, the cylinder test and their
// records, which are never read back.

#include "gd/aspect/GdAspectCollision.h"

#include <gtest/gtest.h>

#include <string>

#include "base/BaseChecksum32.h"
#include "content/GdSimHarness.h"
#include "support/GdTestAspectRecord.h"
#include "content/TestBytes.h"
#include "support/TestTextOutput.h"

namespace {

// Both cylinders have a radius of 0.5, so they touch up to a distance of 1.0 between footpoints,
// that limit included: 1.0 along x touches, 1.01 does not.
TEST(GdAspectCollisionTest, CylindersTouchByTheirFootpointDistanceInAllThreeAxes) {
  const struct {
    CGeoVector3 other;
    bool touch;
  } cases[] = {
      {{0, 0.9f, 0}, true},  {{0, 1.1f, 0}, false},  // the vertical offset counts
      {{1.0f, 0, 0}, true},  {{1.01f, 0, 0}, false}, {{0, 0, -1.0f}, true},
      {{0, 2.5f, 0}, false},  // the heights miss each other
  };
  CGdSimHarness sim{{.world = false}};
  CTestFigure* figure = sim.Spawn<CTestFigure>(CGeoVector3{});
  auto* cylinder = new CGdAspectCollisionCylinder(figure, 0.5f, 2.0f);
  for (const auto& c : cases) {
    // Weighting the axes by 1, 10 and 100 gives each row its own number: 0.9 upwards shows as 9,
    // -1.0 along z as -100.
    SCOPED_TRACE(c.other.x + c.other.y * 10 + c.other.z * 100);
    const SGdCylinder other{c.other, 0.5f, 2.0f};
    EXPECT_EQ(GdCylindersTouch(other, {{}, 0.5f, 2.0f}), c.touch);
    // The figure stands at the origin, so the method has to agree with the free function given an
    // origin footpoint.
    EXPECT_EQ(cylinder->IntersectsCylinder(other), c.touch);
  }
  // The owner's world position is the footpoint.
  figure->SetWorldPosition({10, 0, 10});
  EXPECT_FALSE(cylinder->IntersectsCylinder({{0, 0, 0}, 0.5f, 2.0f}));
  // The offset of 0.5 in both y and z is a distance of about 0.71, within 1.0. The cylinder was
  // built before the figure moved, so the position is read at the time of the call.
  EXPECT_TRUE(cylinder->IntersectsCylinder({{10, 0.5f, 10.5f}, 0.5f, 2.0f}));
}

TEST(GdAspectCollisionTest, HeightsRecordsChecksumsAndDumps) {
  CGdSimHarness sim{{.world = false}};
  CTestFigure* figure = sim.Spawn<CTestFigure>(CGeoVector3{});
  auto* standard = new CGdAspectCollisionCylinder(figure, 0.0f, 0.0f);
  // A radius and height of 0 are replaced by 0.5 and 2.0, yet the eye and target heights below
  // stay 0 instead of following the replaced height.
  EXPECT_EQ(standard->GetRadius(), 0.5f);
  EXPECT_EQ(standard->GetHeight(), 2.0f);
  EXPECT_EQ(standard->GetEyeHeight(), CGeoVector3());
  EXPECT_EQ(standard->GetTargetPointHeight(), CGeoVector3());
  // Filled with values other than the defaults, so that the reset by IntersectRay shows. A
  // cylinder reports no hit even for a ray straight up from the figure's position.
  SGdCollisionHit hit{1, 2.0f, 3.0f};
  standard->IntersectRay(hit, {}, {0, 10, 0});
  EXPECT_EQ(hit, SGdCollisionHit{});
  delete standard;

  auto* tall = new CGdAspectCollisionCylinder(figure, 0.75f, 3.0f);
  // Written as the product, not as 2.7, because the comparison of floats is exact.
  EXPECT_EQ(tall->GetEyeHeight().y, 3.0f * 0.9f);
  EXPECT_EQ(tall->GetTargetPointHeight().y, 3.0f * 0.6f);
  // Stored as the base record; the factory reads it over and builds nothing.
  const std::string save = GdTestSaveAspect(*tall, kGdModeSavegame);
  // The record starts with the aspect type, 11, and holds neither radius nor height; in map mode
  // the type is all there is.
  EXPECT_EQ(save, CTestBytes().U16(11).U8(1).U8(1).U16(0).Bytes());
  EXPECT_EQ(GdTestSaveAspect(*tall, kGdModeMap), CTestBytes().U16(11).Bytes());
  const SGdTestLoadedAspect loaded = GdTestLoadAspect(figure, save, kGdModeSavegame);
  EXPECT_EQ(loaded.aspect, nullptr);
  // All 6 bytes must be consumed although no aspect results, or whatever follows in a stream would
  // be read from the wrong place.
  EXPECT_EQ(loaded.read, save.size());

  const std::string head = CTestBytes().U16(11).U32(kGdCategoryFigure).U32(0).U32(figure->GetId()).Bytes();
  const std::string heights = CTestBytes().F32(0).F32(3.0f * 0.9f).F32(0).F32(0).F32(3.0f * 0.6f).F32(0).Bytes();
  // The checksum depends on the order of its input: 14 bytes of head, 24 of eye and target
  // heights, then height, radius and footpoint in 20 more.
  const std::string all = head + heights + CTestBytes().F32(3.0f).F32(0.75f).F32(0).F32(0).F32(0).Bytes();
  CBaseChecksum32 crc;
  tall->WriteCrc(crc);
  const uint32_t own = CBaseChecksum32::Compute(all.data(), static_cast<uint32_t>(all.size()));
  EXPECT_EQ(crc.GetValue(), own);
  CTestTextOutput dump;
  tall->Dump(dump);
  // The innermost section of the dump prints the checksum of the head alone, while the two around
  // it print the full one.
  const uint32_t base = CBaseChecksum32::Compute(head.data(), static_cast<uint32_t>(head.size()));
  const std::string crcLine = "Crc: " + std::to_string(own) + "\n";
  EXPECT_EQ(dump.Text(), "# AspectCollisionCylinder #\n" + crcLine + "# AspectCollisionBase #\n" + crcLine +
                             "# CGdAspect #\nCrc: " + std::to_string(base) + "\nType: 11\nOwner (Type, Category, "
                             "SubCategory): " + std::to_string(figure->GetId()) + ", 1, 0\n# \\CGdAspect #\n"
                             "EyeHeight: x, y, z: 0, 2.7, 0\nTargetPointHeight: x, y, z: 0, 1.8, 0\n"
                             "# \\AspectCollisionBase #\nHeight: 3\nRadius: 0.75\nFootpoint: x, y, z0, 0, 0\n"
                             "# \\AspectCollisionCylinder #\n");

  CTestBuilding* building = sim.Spawn<CTestBuilding>(CGeoVector3{});
  auto* mesh = new CGdAspectCollisionMesh(building, 5.0f, nullptr, nullptr);
  // The ray starts 10 above the building and points straight down at it, so only the absent tree
  // explains the miss.
  mesh->IntersectRay(hit, {0, 10, 0}, {0, -20, 0});
  EXPECT_EQ(hit, SGdCollisionHit{}) << "no tree, no hit";
  CBaseChecksum32 meshCrc;
  mesh->WriteCrc(meshCrc);
  // Unlike the cylinder, the mesh adds nothing to the head, so neither its heights nor the 5.0 it
  // was built with enter the checksum.
  const std::string meshHead = CTestBytes().U16(11).U32(kGdCategoryBuilding).U32(0).U32(building->GetId()).Bytes();
  EXPECT_EQ(meshCrc.GetValue(), CBaseChecksum32::Compute(meshHead.data(), static_cast<uint32_t>(meshHead.size())));
  CTestTextOutput meshDump;
  mesh->Dump(meshDump);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test. No checksum line stands between the two headings, as it does for the cylinder.
  EXPECT_EQ(meshDump.Text().rfind("# AspectCollisionMesh #\n# AspectCollisionBase #\n", 0), 0u);
}

}  // namespace
