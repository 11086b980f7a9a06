/*
 * Checks the production request that CAiProductionBase keeps for a planner: it survives a savegame
 * round trip, shows up in the desync dump and is left out of maps. The clan reference is handed to
 * the loading constructor again, as it is not taken from the stream.
 */
#include "ai/AiProduction.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "base/BaseMemoryStream.h"
#include "gd/entity/GdEntity.h"
#include "support/TestTextOutput.h"

namespace {

// Its hooks do nothing, so all that the test sees comes from the base class.
class CPlainPlanner : public CAiProductionBase {
 public:
  using CAiProductionBase::CAiProductionBase;
  void OnBuildingAdded(CGdBuilding&) override {}
  void OnBuildingRemoved(CGdBuilding&) override {}
  void OnUpgradeDone(uint32_t) override {}
  void Decide() override {}
};

TEST(AiProductionTest, TheRequestIsStoredDumpedAndRefusedInUnknownVersions) {
  SGdEntityRef clan;
  clan.Set(kGdCategoryAiClan, 0, 77);
  CPlainPlanner planner(clan);
  planner.SetRequest({3, 14, 900, 2});
  CBaseMemoryStreamOutput out;
  planner.Save(out, kGdModeSavegame, nullptr);
  const std::string bytes(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  // Two version bytes and four request fields of 4 bytes each: 2 + 4 * 4 = 18.
  ASSERT_EQ(bytes.size(), 18u);
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  const CPlainPlanner loaded(clan, in, kGdModeSavegame);
  EXPECT_EQ(loaded.GetRequest(), (SAiProductionRequest{3, 14, 900, 2}));

  CTestTextOutput dump;
  loaded.DumpDesync(dump);
  EXPECT_NE(dump.Text().find("# CAiProductionBase #\nToBeBuild ID : 14 Rank : 2 Type : 3 Parameter : 900\n"
                             "Clan ID : 77 Category : 11\n# \\CAiProductionBase #\n"),
            std::string::npos);

  // Maps hold nothing of the planners.
  CBaseMemoryStreamOutput map;
  planner.Save(map, 1, nullptr);
  EXPECT_EQ(map.GetSize(), 0u);
  // Spoils one of the two version bytes at a time, so each has to be checked on its own.
  for (const size_t at : {size_t{0}, size_t{1}}) {
    std::string bad = bytes;
    bad[at] = 2;
    CBaseMemoryStreamInput badIn(bad.data(), static_cast<uint32_t>(bad.size()), false);
    EXPECT_THROW(CPlainPlanner(clan, badIn, kGdModeSavegame), std::runtime_error) << at;
  }
}

}  // namespace
