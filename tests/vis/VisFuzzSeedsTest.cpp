// The seeds of VisTablesFuzz and VisCameraRecordFuzz, which only the fuzz
// build reads otherwise: written here with the project's writers (the table
// writers and the cameras' own records), so each committed seed must equal
// what the writers make now and load whole as its target reads it. With
// MB2_FUZZ_SEEDS set to a folder they are also written below it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "base/BaseMemoryStream.h"
#include "base/Config.h"
#include "content/TempFolder.h"
#include "content/VisTestTables.h"
#include "support/VisTestHeights.h"
#include "vis/base/VisManager.h"
#include "vis/camera/VisIsoCameraController.h"

// Named apart: the test program is built in unity batches.
namespace vis_fuzz_seeds {

using Seeds = std::map<std::string, std::string>;

Seeds TableSeeds() {
  return {
      {"teamColors.xml", VisTestTeamColorsXml("3", "0.75", {{"0x336699", "0x996633"}, {"336699", "0x112233"}, {"", ""}},
                                              {{"0x00FF00", "2"}, {"0x0000FF", "4"}})},
      {"teamColorsNoNum.xml", VisTestTeamColorsXml("", "", {{"0x112233", "0x445566"}})},
      {"crossfade.xml", VisTestCrossFadeXml({{"kVisJobWalk", "0.5", "kVisJobRun kVisJobIdle"},
                                             {"kVisJobDie", "0.7", "kVisJobHit"},
                                             {"", "0.9", "kVisJobBuild"}})},
      {"workerTools.xml", VisTestWorkerToolsXml({{"2", {{"1", "a.drs"}, {"3", ""}, {"4", "x.drs"}}},
                                                 {"", {{"0", "b.drs"}}},
                                                 {"10", {{"0", "z.drs"}}}})},
  };
}

// A base and a look-at camera as the fuzz target makes them.
class CSeedBaseCamera : public CVisCameraController {
 public:
  explicit CSeedBaseCamera(CBaseStreamInput& in) : CVisCameraController(kVisCameraDebug, nullptr, in) {}
  void Pan(float, float, float) override {}
  void Update() override {}
  void SetAngles(float*, float*, float*) override {}
};
class CSeedLookAtCamera : public CVisLookAtCameraController {
 public:
  explicit CSeedLookAtCamera(CBaseStreamInput& in) : CVisLookAtCameraController(kVisCameraFree, nullptr, in) {}
  void Update() override {}
};

// The target's input: the kind byte (0 base, 1 look-at, 2 iso), then the
// record. An iso camera's record is the base record, the look-at record and
// its own, so the first two kinds take its prefixes.
Seeds CameraSeeds() {
  CVisIsoCameraController iso(nullptr, "game_widget_isocamera", CGeoVector3(150, 30, 150), VisTestHeightField());
  iso.SetFocus(CGeoVector3(20, 1, 30));
  iso.SetTarget(CGeoVector3(21, 1, 31));
  iso.SetZoomStep(6);
  iso.Update();
  CBaseMemoryStreamOutput out;
  iso.Save(out);
  const std::string record(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  constexpr size_t kBase = 69, kLookAt = 45;
  return {{"base.bin", std::string(1, '\0') + record.substr(0, kBase)},
          {"lookat.bin", std::string(1, '\1') + record.substr(0, kBase + kLookAt)},
          {"iso.bin", std::string(1, '\2') + record}};
}

// True when the record loads whole as the target's camera of its kind.
bool LoadsWhole(const std::string& seed) {
  if (seed.empty()) return false;
  CBaseMemoryStreamInput in(seed.data() + 1, static_cast<uint32_t>(seed.size() - 1), false);
  switch (seed[0] % 3) {
    case 0: {
      CSeedBaseCamera camera(in);
      break;
    }
    case 1: {
      CSeedLookAtCamera camera(in);
      break;
    }
    default: {
      CVisIsoCameraController camera(nullptr, in);
      break;
    }
  }
  return in.IsEof();
}

std::string Read(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Writes the seeds below $MB2_FUZZ_SEEDS/<target> when set; compares them
// with the committed ones.
void CheckCommitted(const char* target, const Seeds& seeds) {
  if (const char* folder = std::getenv("MB2_FUZZ_SEEDS")) {
    const std::filesystem::path dir = std::filesystem::path(folder) / target;
    std::filesystem::create_directories(dir);
    for (const auto& [name, bytes] : seeds) std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  const std::filesystem::path committed = std::filesystem::path(MB2_FUZZ_DIR) / "seeds" / target;
  for (const auto& [name, bytes] : seeds) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(std::filesystem::exists(committed / name));
    EXPECT_EQ(Read(committed / name), bytes);
  }
}

}  // namespace vis_fuzz_seeds

TEST(VisFuzzSeeds, TableSeedsAreTheWritersTablesAndEachLoadsItsTable) {
  using namespace vis_fuzz_seeds;
  const Seeds seeds = TableSeeds();
  CheckCommitted("VisTablesFuzz", seeds);
  CTestTempFolder tmp(true);
  CVisManager* manager = CVisManager::CreateInstance();
  for (const auto& [name, bytes] : seeds) tmp.WriteFile(name, bytes);
  EXPECT_TRUE(manager->LoadTeamColors(tmp.Path() + "/teamColors.xml"));
  EXPECT_EQ(manager->GetTeamColorCount(), 3u);
  EXPECT_TRUE(manager->LoadCrossFadeDurations(tmp.Path() + "/crossfade.xml"));
  EXPECT_TRUE(manager->LoadWorkerTools(tmp.Path() + "/workerTools.xml"));
  EXPECT_EQ(manager->GetWorkerToolName(2, 1), "a.drs");
  CVisManager::DestroyInstance();
}

TEST(VisFuzzSeeds, CameraSeedsAreTheCamerasOwnRecordsAndLoadWhole) {
  using namespace vis_fuzz_seeds;
  CTestTempFolder tmp(true);  // the iso camera's settings
  const Seeds seeds = CameraSeeds();
  CheckCommitted("VisCameraRecordFuzz", seeds);
  for (const auto& [name, bytes] : seeds) EXPECT_TRUE(LoadsWhole(bytes)) << name;
  CConfig::Destroy();
}
