// The first workers of a headquarters: map records of every version and the
// workers a start places.

#include <gtest/gtest.h>

#include <string>

#include "gd/aspect/GdAspectInitialWorkerSpawn.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdPlayerBase.h"
#include "content/GdSimHarness.h"
#include "support/GdTestAspectRecord.h"
#include "content/GdTestGameData.h"
#include "content/TestBytes.h"

namespace {

class GdAspectInitialWorkerSpawnTest : public ::testing::Test {
 protected:
  // Counts figures that match in unit, worker task and owner at once, so other figures in the
  // world do not disturb the result. The cast holds because the iterator visits the figure
  // category alone.
  uint32_t WorkersOf(uint32_t unit) {
    uint32_t n = 0;
    CGdEntityIterator it(kGdCategoryFigure);
    while (CGdEntity* e = it.Next()) {
      const auto* f = static_cast<CGdFigure*>(e);
      n += f->GetUnitId() == unit && f->GetTask() == CGdFigure::kTaskWorker && f->GetOwner() == owner->GetId();
    }
    return n;
  }

  CTestGameData data;
  CGdSimHarness sim;
  // Spawned through sim, which must therefore stay declared above it.
  CTestPlayer* owner = sim.Spawn<CTestPlayer>(1u);
};

TEST_F(GdAspectInitialWorkerSpawnTest, AMapRecordOfVersionTwoPlacesFiveFirstWorkers) {
  CGdBuilding* hq =
      CGdBuilding::Create(CGeoVector3{30, 0, 30}, 0.0f, gdtest::kHeadquarters, false, 1, owner->GetId(), true, 1);
  ASSERT_NE(hq, nullptr);
  auto* spawn = static_cast<CGdAspectInitialWorkerSpawn*>(hq->GetAspect(kGdAspectTypeInitialWorkerSpawn));
  ASSERT_NE(spawn, nullptr);
  const std::string saved = GdTestSaveAspect(*spawn, kGdModeMap);
  // The last three bytes are the version (u8) and the amount (u16); what remains is the head
  // shared by the records built below.
  const std::string head = saved.substr(0, saved.size() - 3);
  // Frees the building's place for this aspect before records are loaded onto it.
  delete spawn;
  // Version 2 carries a u32 before the amount; 1 and 3 do not.
  const std::string records[] = {head + CTestBytes().U8(1).U16(5).Bytes(), head + CTestBytes().U8(3).U16(5).Bytes(),
                                 head + CTestBytes().U8(2).U32(131).U16(5).Bytes()};
  for (const std::string& record : records) {
    SCOPED_TRACE(int(record[head.size()]));
    const SGdTestLoadedAspect loaded = GdTestLoadAspect(hq, record, kGdModeMap);
    ASSERT_NE(loaded.aspect, nullptr);
    // All bytes must be consumed, which shows that the extra u32 of version 2 is read and not
    // taken for the amount.
    EXPECT_EQ(loaded.read, record.size());
    // Version 2 comes last and its aspect stays on the building, so the start below works from
    // that record.
    if (record[head.size()] != 2) delete loaded.aspect;
  }
  EXPECT_NE(GdTestAspectLoadError(hq, head + CTestBytes().U8(4).U16(5).Bytes(), kGdModeMap).find("wrong version"),
            std::string::npos);
  hq->StartInitialWorkerSpawn();
  // Five is the amount from the record, not the 131 in front of it.
  EXPECT_EQ(WorkersOf(gdtest::kUnitFirstWorker), 5u);
  // The aspect goes once it has spawned.
  EXPECT_EQ(hq->GetAspect(kGdAspectTypeInitialWorkerSpawn), nullptr);
}

}  // namespace
