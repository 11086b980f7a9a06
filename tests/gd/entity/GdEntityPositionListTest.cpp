// Position lists around buildings: choosing a place by distance and the
// friends heading there, counts that stop at 0, and records that round-trip
// or end the load.

#include <gtest/gtest.h>

#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseMemoryStream.h"
#include "gd/entity/GdEntityPositionList.h"
#include "content/GdSimHarness.h"
#include "content/TestBytes.h"
#include "support/TestTextOutput.h"

namespace {

// A locator at (x, 0, z) with the identity orientation.
CResBuildingBase::Transform PlaceAt(float x, float z) { return {1, 0, 0, 0, 1, 0, 0, 0, 1, x, 0, z}; }

// Gives the savegame bytes as a string, so that two lists can be compared whole and single fields
// can be cut out and replaced by offset.
std::string SavedList(const CGdEntityPositionList& list) {
  CBaseMemoryStreamOutput out;
  list.Save(out, kGdModeSavegame);
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

class GdEntityPositionListTest : public ::testing::Test {
 protected:
  // The building stands at (20, 0, 20), so a figure on that spot is 3 m from place 0 and 7 m from
  // place 1.
  GdEntityPositionListTest() : list(CGeoTransform(CGeoMatrix33(), CGeoVector3{20, 0, 20})) {
    list.InitFromLocators({PlaceAt(3, 0), PlaceAt(-7, 0)});
  }
  CGdSimHarness sim;
  CGdEntityPositionList list;
};

TEST_F(GdEntityPositionListTest, AFriendHeadingToANearPlaceCostsFiveMetres) {
  auto* figure = sim.Spawn<CTestFigure>(CGeoVector3{20, 0, 20});
  uint8_t index = 0;
  list.FindPosition(*figure, false, index, false);
  EXPECT_EQ(index, 0u) << "3 m beats 7 m";
  list.IncIncomingSelf(0);
  list.FindPosition(*figure, false, index, false);
  EXPECT_EQ(index, 1u) << "3 m and one friend (8.0) lose to 7 m (7.0)";
  // Counts stop at 0 and indexes past the list change nothing.
  list.DecIncomingSelf(0);
  // The count is already back at 0 here, so this call would wrap an unsigned count if it were not
  // held there. Index 200 below lies far past the two places.
  list.DecIncomingSelf(0);
  list.IncIncomingSelf(200);
  list.DecIncomingEnemy(1);
  EXPECT_EQ(list.GetPosition(0).incomingSelf, 0u);
  EXPECT_EQ(list.GetPosition(1).incomingEnemy, 0u);
  EXPECT_EQ(list.GetPosition(200).entity, 0u);
  // A place taken is skipped when only free ones will do.
  ASSERT_TRUE(list.Occupy(0, *figure));
  // Place 0 has no friends heading to it any more and is again the nearer one at 3 m, so only its
  // being occupied can move the choice to place 1.
  list.FindPosition(*figure, true, index, false);
  EXPECT_EQ(index, 1u);
  EXPECT_TRUE(list.Release(figure->GetId()));
  // Release goes by the entity's id and reports whether a place was freed; the second call finds
  // none.
  EXPECT_FALSE(list.Release(figure->GetId()));
}

TEST_F(GdEntityPositionListTest, RecordsRoundTripAndDamagedOnesEndTheLoad) {
  list.IncIncomingEnemy(1);
  const std::string saved = SavedList(list);
  // One version byte, twelve floats of transform, a four-byte count, then two records. The count
  // therefore starts at offset 49 and the records at 53, which the damaged cases below rely on.
  EXPECT_EQ(saved.size(), 1u + 48u + 4u + 2u * CGdEntityPositionList::kRecordBytes);
  // Starts with another transform and no places, so everything compared below must have come from
  // the record.
  CGdEntityPositionList read{CGeoTransform()};
  CBaseMemoryStreamInput in(saved.data(), static_cast<uint32_t>(saved.size()), false);
  read.Load(in, kGdModeSavegame);
  EXPECT_EQ(SavedList(read), saved);
  CBaseChecksum32 a, b;
  list.WriteCrc(a);
  read.WriteCrc(b);
  EXPECT_EQ(a.GetValue(), b.GetValue());
  CTestTextOutput da, db;
  list.Dump(da);
  read.Dump(db);
  EXPECT_EQ(da.Text(), db.Text());

  // Each case changes one field and leaves the other bytes intact. 256 is the first count a
  // uint8_t index cannot cover, and a count of 3 promises one record more than the two that
  // follow.
  const struct {
    const char* what;
    std::string bytes;
  } bad[] = {
      {"version 2", std::string(1, '\2') + saved.substr(1)},
      {"count over 255", saved.substr(0, 49) + CTestBytes().U32(256).Bytes() + saved.substr(53)},
      {"count past the bytes", saved.substr(0, 49) + CTestBytes().U32(3).Bytes() + saved.substr(53)},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.what);
    // A new list for each case, so that a load broken off halfway cannot influence the next.
    CGdEntityPositionList target{CGeoTransform()};
    CBaseMemoryStreamInput bin(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), false);
    EXPECT_THROW(target.Load(bin, kGdModeSavegame), std::runtime_error);
  }
}

}  // namespace
