// Map objects and deposits: old map records, keeping to the ground, gates
// and switches, and deposits emptied load by load.

#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <string>

#include "gd/aspect/GdAspectLever.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdObject.h"
#include "gd/entity/GdObjectResource.h"
#include "gd/entity/GdTerrain.h"
#include "content/GdSimHarness.h"
#include "support/GdTestEntityRecord.h"
#include "content/GdTestGameData.h"
#include "content/TestBytes.h"

namespace {

class GdObjectTest : public ::testing::Test {
 protected:
  // A ground point whose terrain is above 1 m.
  CGeoVector3 Hill() const {
    for (float x = 2.0f; x < 80.0f; x += 1.0f) {
      for (float z = 2.0f; z < 80.0f; z += 1.0f) {
        if (GdTerrainHeightAt(x, z) > 1.0f) return CGeoVector3{x, 0.0f, z};
      }
    }
    return CGeoVector3{};
  }

  CTestGameData data;
  CGdSimHarness sim;
};

TEST_F(GdObjectTest, AVersionOneMapRecordStoresItsTypeInSixteenBits) {
  auto* object = sim.Spawn<CGdObject>(gdtest::kObjectType, CGeoVector3{10, 0, 10}, 0.0f);
  const std::string saved = GdTestSaveEntity(*object, kGdModeMap);
  // Version 4: u32 Type, HeightDelta, Scale after the positioned block.
  const std::string record = saved.substr(0, saved.size() - 13) + CTestBytes().U8(1).U8(0x2A).U8(0).Bytes();
  const SGdTestLoadedEntity loaded = GdTestLoadEntity(record, kGdModeMap);
  auto* read = dynamic_cast<CGdObject*>(loaded.entity);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(loaded.read, record.size());
  EXPECT_EQ(read->GetType(), 42u);
  EXPECT_EQ(read->GetHeightDelta(), 0.0f);
  EXPECT_EQ(read->GetScale(), 1.0f);
  // Without a shape: the small box, blocking nothing.
  EXPECT_EQ(read->GetPathBlocked(), 0u);
  delete read;
  const std::string wrong = saved.substr(0, saved.size() - 13) + CTestBytes().U8(5).Bytes();
  EXPECT_EQ(GdTestEntityLoadError(wrong, kGdModeMap), "CGdObject::CGdObject: mapfile: wrong version!");
  const std::string unknown = saved.substr(0, saved.size() - 13) + CTestBytes().U8(1).U8(0x63).U8(0).Bytes();
  EXPECT_NE(GdTestEntityLoadError(unknown, kGdModeMap).find("(Type: 99)"), std::string::npos);
}

TEST_F(GdObjectTest, ObjectsStayOnTheGroundAndNeverSinkBelowZero) {
  const CGeoVector3 at = Hill();
  const float h = GdTerrainHeightAt(at.x, at.z);
  ASSERT_GT(h, 1.0f);
  auto* object = sim.Spawn<CGdObject>(gdtest::kObjectType, CGeoVector3{at.x, 77.0f, at.z}, 0.0f);
  EXPECT_FLOAT_EQ(object->GetWorldPosition().y, h) << "the y given has no effect";
  object->SetHeightDelta(-(h + 2.0f));
  EXPECT_EQ(object->GetWorldPosition().y, 0.0f);
  EXPECT_FLOAT_EQ(object->GetHeightDelta(), -h);
  object->SetHeightDelta(1.5f);
  EXPECT_FLOAT_EQ(object->GetWorldPosition().y, h + 1.5f);
  EXPECT_EQ(object->GetHeightDelta(), 1.5f);
}

TEST_F(GdObjectTest, ANewGateIsOpenAndOneLoadedClosedBlocks) {
  auto* gate = sim.Spawn<CGdObject>(gdtest::kGateType, CGeoVector3{10, 0, 10}, 0.0f);
  auto* lever = static_cast<CGdAspectLever*>(gate->GetAspect(kGdAspectTypeLever));
  ASSERT_NE(lever, nullptr);
  EXPECT_EQ(lever->GetLeverType(), uint32_t{CGdAspectLever::kTypeGate});
  EXPECT_EQ(lever->GetSwitchState(), 0u);
  EXPECT_EQ(gate->GetPathBlocked(), 0u);
  lever->SetSwitchState(1);
  const std::string saved = GdTestSaveEntity(*gate, kGdModeSavegame);
  delete gate;
  auto* read = dynamic_cast<CGdObject*>(GdTestLoadEntity(saved, kGdModeSavegame).entity);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(static_cast<CGdAspectLever*>(read->GetAspect(kGdAspectTypeLever))->GetSwitchState(), 1u);
  EXPECT_EQ(read->GetPathBlocked(), 1u);
  delete read;
  // Bits 0 and 1 make a switch, not a gate.
  auto* other = sim.Spawn<CGdObject>(gdtest::kSwitchType, CGeoVector3{12, 0, 10}, 0.0f);
  EXPECT_EQ(static_cast<CGdAspectLever*>(other->GetAspect(kGdAspectTypeLever))->GetLeverType(),
            uint32_t{CGdAspectLever::kTypeSwitch});
}

TEST_F(GdObjectTest, ADepositIsEmptiedLoadByLoad) {
  auto* deposit = sim.Spawn<CGdObjectResource>(gdtest::kDepositType, CGeoVector3{10, 0, 10}, 0.0f, uint16_t{25},
                                               uint16_t{25}, 1u);
  EXPECT_EQ(deposit->GetGood(), 1u);
  EXPECT_EQ(deposit->TakeAmount(CGdObjectResource::kLoad), 15u);
  EXPECT_EQ(deposit->TakeAmount(CGdObjectResource::kLoad), 5u);
  // A load is kept back for every worker at it, never below 0.
  deposit->AddWorker(1);
  EXPECT_EQ(deposit->GetResourceAmountFree(), 0u);
  deposit->RemoveWorker(1);
  EXPECT_EQ(deposit->GetResourceAmountFree(), 5u);
  EXPECT_EQ(deposit->TakeAmount(CGdObjectResource::kLoad), 0u);
  deposit->SetAmount(25);
  // Incoming workers never go below 0.
  deposit->DecIncoming();
  EXPECT_EQ(deposit->GetIncoming(), 0u);
  // A map record starts full from the record and reads back exactly.
  const std::string map = GdTestSaveEntity(*deposit, kGdModeMap);
  const SGdTestLoadedEntity loaded = GdTestLoadEntity(map, kGdModeMap);
  auto* read = dynamic_cast<CGdObjectResource*>(loaded.entity);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(loaded.read, map.size());
  EXPECT_EQ(read->GetResourceAmountCurrent(), 25u);
  EXPECT_EQ(read->GetGood(), 1u);
  delete read;
}

}  // namespace

namespace {

// The record with every copy of the coordinate `from` (its world and visual
// x) replaced by `to`.
std::string WithCoordinate(std::string record, float from, float to) {
  const std::string a = CTestBytes().F32(from).Bytes();
  const std::string b = CTestBytes().F32(to).Bytes();
  for (size_t at = record.find(a); at != std::string::npos; at = record.find(a, at + b.size())) {
    record.replace(at, a.size(), b);
  }
  return record;
}

}  // namespace

// Buildings, objects and deposits from outside whose position has no cells
// (not a number, infinite, or past the range of every grid) end their load
// naming the record; positions a map may use, partly past an edge, load.
TEST_F(GdObjectTest, RecordsWithoutCellsForTheirPositionEndTheLoad) {
  constexpr float kAt = 21.25f;  // x, unique among the record's floats
  const CGeoVector3 at{kAt, 0.0f, 30.0f};
  CGdEntity* entities[] = {
      CGdBuilding::Create(at, 0.0f, gdtest::kStoneDropOff, false, 1, 0, true, 1),
      sim.Spawn<CGdObject>(gdtest::kObjectType, at, 0.0f),
      sim.Spawn<CGdObjectResource>(gdtest::kDepositType, at, 0.0f, 10, 10, 1),
  };
  const char* names[] = {"CGdBuilding::CGdBuilding", "CGdObject::CGdObject", "CGdObjectResource::CGdObjectResource"};
  std::string records[std::size(entities)][2];
  for (size_t k = 0; k < std::size(entities); ++k) {
    ASSERT_NE(entities[k], nullptr);
    records[k][0] = GdTestSaveEntity(*entities[k], kGdModeMap);
    records[k][1] = GdTestSaveEntity(*entities[k], kGdModeSavegame);
    delete entities[k];  // a savegame record comes back with its id
  }
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (size_t k = 0; k < std::size(entities); ++k) {
    for (const uint32_t mode : {kGdModeMap, kGdModeSavegame}) {
      const std::string& saved = records[k][mode == kGdModeSavegame ? 1 : 0];
      for (const float bad : {1e30f, -1e30f, nan, inf, -inf, 2e9f, 3e7f}) {
        SCOPED_TRACE(testing::Message() << names[k] << " mode " << mode << " x " << bad);
        const std::string error = GdTestEntityLoadError(WithCoordinate(saved, kAt, bad), mode);
        EXPECT_EQ(error.rfind(std::string(names[k]) + ": position out of range (", 0), 0u) << error;
      }
      for (const float fine : {-3.0f, 0.0f, 130.0f, 46000.0f}) {
        SCOPED_TRACE(testing::Message() << names[k] << " mode " << mode << " x " << fine);
        EXPECT_EQ(GdTestEntityLoadError(WithCoordinate(saved, kAt, fine), mode), "");
      }
    }
  }
}
