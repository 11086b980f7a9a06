// Team colours, cross-fade durations and worker tools, read from tables the
// kit writes into a game folder.

#include <gtest/gtest.h>

#include <string>

#include "dsp/DspDiffSpecMaterials.h"
#include "content/TempFolder.h"
#include "content/VisTestTables.h"
#include "vis/base/VisContent.h"
#include "vis/base/VisManager.h"

uint32_t VisJobFromName(const std::string& name);

namespace {

// A game folder as the working folder, and the manager made in it (which
// reads the team colours at once).
class CVisTablesTest : public testing::Test {
 protected:
  ~CVisTablesTest() override { CVisManager::DestroyInstance(); }
  CVisManager& Manager() { return *CVisManager::CreateInstance(); }

  CTestTempFolder tmp;
  CTestWorkingFolder cwd{tmp.Path()};
};

const float* Mask(const CMtlDiffuseSpecularMaskedColorRuntimeData* data) { return data->slots.get(); }

}  // namespace

TEST_F(CVisTablesTest, WithoutNumTheTableHas256RecordsAndUnsetIndicesAreYellow) {
  VisTestWriteTable(tmp, viscontent::kTeamColors, VisTestTeamColorsXml("", "", {{"0x112233", "0x445566"}}));
  CVisManager& m = Manager();
  EXPECT_EQ(m.GetTeamColorCount(), 255u);
  EXPECT_EQ(m.GetTeamColor(1, true), 0x112233u);
  EXPECT_EQ(m.GetTeamColor(1, false), 0x445566u);
  // Every index up to 255 is a record of its own; those the file did not
  // reach, index 0 and every index above the count are the default.
  for (uint32_t index : {0u, 2u, 255u, 256u, 1000u}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(m.GetTeamColor(index, true), CVisManager::kUnsetColor);
    EXPECT_EQ(m.GetTeamColor(index, false), CVisManager::kUnsetColor);
  }
  EXPECT_NE(m.GetTeamColorData(255, 0, true), m.GetTeamColorData(0, 0, true));
}

TEST_F(CVisTablesTest, ColoursNeedTheirPrefixAndGiveMaskColoursWithTheEmissive) {
  VisTestWriteTable(tmp, viscontent::kTeamColors,
                    VisTestTeamColorsXml("3", "0.75", {{"336699", "0x336699"}, {"0x336699", ""}, {"0xFFFFFFFF", "junk"}},
                                         {{"0x00FF00", "2"}, {"0x0000FF", "4"}, {"zz", "1"}}));
  CVisManager& m = Manager();
  EXPECT_EQ(m.GetTeamColorCount(), 3u);
  // Index 1: "colorRTS" without "0x" stays unset, "colorRPG" is set.
  EXPECT_EQ(m.GetTeamColor(1, true), CVisManager::kUnsetColor);
  EXPECT_EQ(m.GetTeamColor(1, false), 0x336699u);
  const float* rpg = Mask(m.GetTeamColorData(1, 0, false));
  EXPECT_NEAR(rpg[0], 0.2f, 1e-6f);
  EXPECT_NEAR(rpg[1], 0.4f, 1e-6f);
  EXPECT_NEAR(rpg[2], 0.6f, 1e-6f);
  EXPECT_EQ(rpg[3], 0.75f);
  // The RTS records of index 1 keep the unset mask colour, and the flat
  // shade of their figures the constructed magenta; the RPG records take
  // their tints.
  EXPECT_EQ(Mask(m.GetTeamColorData(1, 0, true))[0], 1.3f);
  const float magenta[4] = {1.0f, 0.0f, 1.0f, 1.0f};
  for (uint32_t c = 0; c < 4; ++c) EXPECT_EQ(m.GetTeamColorData(1, 0x81, true)->flatshade[c], magenta[c]);
  EXPECT_EQ(m.GetTeamColorData(1, 0x81, false)->flatshade[0], 0.61f);
  // Index 2: the RTS colour reaches records 0-2 and the object record.
  EXPECT_NEAR(Mask(m.GetObjectColorData(2))[2], 0.6f, 1e-6f);
  EXPECT_EQ(m.GetTeamColor(3, true), CVisManager::kUnsetColor);  // 0xFFFFFFFF counts as unset
  EXPECT_EQ(m.GetDigitColor(2), 0x00FF00u);
  EXPECT_EQ(m.GetDigitColor(1), 0xFFFFFFFFu);  // a value that does not parse
  EXPECT_EQ(m.GetDigitColor(0), 0xFFFFFFFFu);
}

TEST_F(CVisTablesTest, RelationPicksTheRecordAndTheRoleTheRecordSet) {
  VisTestWriteTable(tmp, viscontent::kTeamColors, VisTestTeamColorsXml("1", "", {{"0x336699", "0x996633"}}));
  CVisManager& m = Manager();
  // Relation 0, the hostile bit, anything else; RTS and RPG: six records.
  const uint8_t relations[3] = {0x00, 0x81, 0x01};
  const void* seen[6];
  for (uint32_t role = 0; role < 2; ++role) {
    for (uint32_t r = 0; r < 3; ++r) {
      const auto* data = m.GetTeamColorData(1, relations[r], role == 0);
      seen[role * 3 + r] = data;
      for (uint32_t k = 0; k < role * 3 + r; ++k) EXPECT_NE(seen[k], data);
    }
  }
  EXPECT_EQ(m.GetTeamColorData(1, 0xFF, true), seen[1]);
  EXPECT_EQ(m.GetTeamColorData(1, 0x7F, false), seen[5]);
  // RPG records carry the RPG colour, 0x99 / 255 = 0.6 in red.
  EXPECT_NEAR(Mask(m.GetTeamColorData(1, 0, false))[0], 0.6f, 1e-6f);
  EXPECT_NEAR(Mask(m.GetTeamColorData(1, 0, true))[0], 0.2f, 1e-6f);
  // The tints are the records' flat-shade values: own blue, hostile red,
  // other green, objects yellow.
  const float tints[3][3] = {{0.19f, 0.43f, 0.62f}, {0.61f, 0.14f, 0.14f}, {0.19f, 0.52f, 0.19f}};
  for (uint32_t r = 0; r < 6; ++r) {
    const auto* data = m.GetTeamColorData(1, relations[r % 3], r < 3);
    for (uint32_t c = 0; c < 3; ++c) EXPECT_EQ(data->flatshade[c], tints[r % 3][c]);
  }
  EXPECT_EQ(m.GetObjectColorData(1)->flatshade[0], 0.79f);
  EXPECT_EQ(m.GetTeamColorTint(1, 6)[0], 0.79f);
}

TEST_F(CVisTablesTest, CrossFadePairsKeepTheirFirstDuration) {
  const std::string longName(300, 'x');
  VisTestWriteTable(tmp, viscontent::kCrossFadeTable,
                    VisTestCrossFadeXml({{"kVisJobWalk", "0.5", "kVisJobRun kVisJobIdle"},
                                         {"kVisJobDie", "0.7", "kVisJobHit  " + longName},
                                         {"", "0.9", "kVisJobBuild"}}));
  CVisManager& m = Manager();
  m.LoadCrossFadeDurations(viscontent::kCrossFadeTable);
  struct SCase {
    uint32_t from, to;
    float duration;
  };
  const SCase cases[] = {
      {1, 2, 0.5f}, {1, 0, 0.5f},  // the two targets of the text
      {3, 4, 0.3f},                // no such pair: the default
      {12, 11, 0.7f},              // the double space and the 300-character name both insert (12, 0)
      {12, 0, 0.7f},
      {0, 4, 0.9f},                // no "startJob": job 0
  };
  for (const SCase& k : cases) {
    SCOPED_TRACE(testing::Message() << k.from << " -> " << k.to);
    EXPECT_EQ(m.GetCrossFadeDuration(k.from, k.to), k.duration);
  }
  EXPECT_EQ(VisJobFromName("kVisJobRodNegative65Degree"), 30u);
  EXPECT_EQ(VisJobFromName("kvisjobwalk"), 0u);  // exact, case-sensitive
  // A reload keeps known pairs and adds new ones.
  VisTestWriteTable(tmp, viscontent::kCrossFadeTable,
                    VisTestCrossFadeXml({{"kVisJobWalk", "2.0", "kVisJobRun kVisJobHit"}}));
  m.ReloadCrossFadeDurations();
  EXPECT_EQ(m.GetCrossFadeDuration(1, 2), 0.5f);
  EXPECT_EQ(m.GetCrossFadeDuration(1, 11), 2.0f);
}

TEST_F(CVisTablesTest, WorkerToolsFillTheTenByFourCells) {
  VisTestWriteTable(tmp, viscontent::kWorkerTools,
                    VisTestWorkerToolsXml({{"2", {{"1", "a.drs"}, {"3", ""}, {"4", "x.drs"}, {"", "y.drs"}}},
                                           {"", {{"0", "b.drs"}}},  // the previous element's faction
                                           {"10", {{"0", "z.drs"}}},
                                           {"-1", {{"0", "w.drs"}}},
                                           {"9", {{"3", "c.drs"}, {"3", "d.drs"}}}}));
  CVisManager& m = Manager();
  m.LoadWorkerTools(viscontent::kWorkerTools);
  EXPECT_EQ(m.GetWorkerToolName(2, 1), "a.drs");
  EXPECT_EQ(m.GetWorkerToolName(2, 3), "");  // no "fn": the empty name
  EXPECT_EQ(m.GetWorkerToolName(2, 0), "b.drs");
  EXPECT_EQ(m.GetWorkerToolName(9, 3), "d.drs");  // a later element replaces
  for (uint32_t f = 0; f < 10; ++f) {
    for (uint32_t s = 0; s < 4; ++s) {
      if (!(f == 2 && (s == 0 || s == 1)) && !(f == 9 && s == 3)) {
        EXPECT_EQ(m.GetWorkerToolName(f, s), "") << f << s;
      }
    }
  }
}

TEST_F(CVisTablesTest, MissingTablesLeaveTheDefaults) {
  CVisManager& m = Manager();
  EXPECT_EQ(m.GetTeamColorCount(), 0u);
  EXPECT_EQ(m.GetTeamColor(1, true), CVisManager::kUnsetColor);
  EXPECT_FALSE(m.LoadCrossFadeDurations(viscontent::kCrossFadeTable));
  EXPECT_EQ(m.GetCrossFadeDuration(1, 2), 0.3f);
  tmp.WriteFile("base/data/workerTools.xml", "<workerTools><fraction id=");
  EXPECT_FALSE(m.LoadWorkerTools(viscontent::kWorkerTools));
}
