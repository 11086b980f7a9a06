// The seeds of GdJobRecordFuzz, which only the fuzz build reads otherwise:
// every committed seed loads whole (each byte read, no exception) as the
// target reads it (GdJobRecordLoad.h, with the game's core classes and the
// path followers installed as the target installs them). The seeds of the
// interaction chains (talk 9 with its talk job 13, loot 10, lever 11,
// script talk 12, portal 15, merchant 16) walked and flown, and of the
// flying followers 6-10, are written here from a running game with the
// path grid; with MB2_FUZZ_SEEDS set to a folder they are also written
// below it, in GdJobRecordFuzz/.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GdJobRecordLoad.h"
#include "GdPathTestGrid.h"
#include "base/BaseMemoryStream.h"
#include "gd/GdPlugins.h"
#include "gd/aspect/GdAspectDialog.h"
#include "gd/aspect/GdAspectLoot.h"
#include "gd/entity/GdObject.h"
#include "gd/job/GdJob.h"
#include "gd/job/GdJobManager.h"
#include "gd/job/GdJobChainLoot.h"
#include "gd/job/GdJobChainSwitchLever.h"
#include "gd/job/GdJobChainTalk.h"
#include "gd/job/GdJobChainWalkToMerchant.h"
#include "path/GdPathFollowerFlyto.h"
#include "path/PathPlugins.h"
#include "content/GdTestEntities.h"
#include "content/GdTestGameData.h"
#include "content/GdTestPlugins.h"

// Named apart: the test program is built in unity batches.
namespace job_record_seeds {

SGdPlugins TargetPlugins() {
  SGdPlugins plugins = GdCorePlugins();
  PathRegisterPlugins(plugins);
  return plugins;
}

// Loads an input as GdJobRecordFuzz does; "" when it loaded whole, else why not.
std::string LoadAsTheTarget(const std::string& input) {
  const CTestPluginScope plugins(TargetPlugins());
  return GdJobRecordLoad(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

std::filesystem::path SeedFolder() {
  return std::filesystem::path(MB2_FUZZ_DIR) / "seeds" / "GdJobRecordFuzz";
}

TEST(GdJobRecordSeedsTest, EveryCommittedSeedLoadsWholeAsTheTargetReadsIt) {
  std::set<std::filesystem::path> seeds;  // in name order
  for (const auto& entry : std::filesystem::directory_iterator(SeedFolder())) seeds.insert(entry.path());
  ASSERT_FALSE(seeds.empty());
  for (const auto& path : seeds) {
    SCOPED_TRACE(path.filename().string());
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(LoadAsTheTarget(bytes), "");
  }
}

class GdJobRecordSeedsWriteTest : public GdPathGridFixture {
 protected:
  GdJobRecordSeedsWriteTest() : GdPathGridFixture(WideWorld()), plugins(TargetPlugins()) {}

  static CGdSimHarness::SOptions WideWorld() {
    CGdSimHarness::SOptions o = GdPathTestOptions();
    o.sizeX = 128;
    o.sizeY = 128;
    return o;
  }
  CTestFigure* Figure(float x, float z, bool flier) {
    auto* f = sim.Spawn<CTestFigure>(CGeoVector3{x, 0.0f, z});
    f->SetWalkSpeedWalk(3.0f);
    f->SetWalkSpeedRun(3.0f);
    f->SetAcceleration(10.0f);
    f->SetRotationSpeed(20.0f);
    if (flier) f->SetFlags(f->GetFlags() | CGdFigure::kFlagFlying);
    f->GetJobManager().EnsureChain();
    return f;
  }
  // The job manager's record with the mode byte of job records.
  static std::string Chains(CGdFigure& f) {
    CBaseMemoryStreamOutput out;
    f.GetJobManager().Save(out, kGdModeSavegame, nullptr);
    return std::string(1, '\0') + std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  }
  static std::string Follower(IGdPathFollower& f) {
    CBaseMemoryStreamOutput out;
    f.Save(out, kGdModeSavegame);
    return std::string(1, '\1') + std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  }
  // Checks that the seed loads whole and writes it when asked to.
  void Seed(const std::string& name, const std::string& bytes) {
    SCOPED_TRACE(name);
    EXPECT_EQ(LoadAsTheTarget(bytes), "");
    if (const char* folder = std::getenv("MB2_FUZZ_SEEDS")) {
      const std::filesystem::path target = std::filesystem::path(folder) / "GdJobRecordFuzz";
      std::filesystem::create_directories(target);
      std::ofstream(target / name, std::ios::binary) << bytes;
    }
  }

  CTestGameData data;
  CTestPluginScope plugins;
};

TEST_F(GdJobRecordSeedsWriteTest, InteractionChainsWalkedAndFlownAndTheTalkJob) {
  CTestFigure* partner = Figure(60.0f, 60.0f, false);
  new CGdAspectDialog(partner, 1);
  CTestFigure* merchant = Figure(60.0f, 20.0f, false);
  CTestFigure* portal = Figure(20.0f, 60.0f, false);
  CGdObject* chest = sim.Spawn<CGdObject>(gdtest::kObjectType, CGeoVector3{40.0f, 0.0f, 70.0f}, 0.0f);
  new CGdAspectLoot(chest);
  CGdObject* lever = sim.Spawn<CGdObject>(gdtest::kSwitchType, CGeoVector3{70.0f, 0.0f, 40.0f}, 0.0f);

  struct SChain {
    const char* name;
    uint16_t type;
    std::function<std::unique_ptr<CGdJobChain>(CGdFigure*)> make;
  };
  const SChain chains[] = {
      {"chain9_talk", kGdJobChainTalk,
       [&](CGdFigure* f) { return std::make_unique<CGdJobChainTalk>(f, partner->GetId(), 1, 1); }},
      {"chain10_loot", kGdJobChainLoot, [&](CGdFigure* f) { return std::make_unique<CGdJobChainLoot>(f, chest->GetId()); }},
      {"chain11_lever", kGdJobChainSwitchLever,
       [&](CGdFigure* f) { return std::make_unique<CGdJobChainSwitchLever>(f, lever->GetId()); }},
      {"chain12_script_talk", kGdJobChainScriptTalk,
       [&](CGdFigure* f) { return std::make_unique<CGdJobChainScriptTalk>(f, 1); }},
      {"chain15_portal", kGdJobChainWalkToPortal,
       [&](CGdFigure* f) { return std::make_unique<CGdJobChainWalkToPortal>(f, portal->GetId()); }},
      {"chain16_merchant", kGdJobChainWalkToMerchant,
       [&](CGdFigure* f) { return std::make_unique<CGdJobChainWalkToMerchant>(f, merchant->GetId()); }},
  };
  float z = 5.0f;
  for (const SChain& c : chains) {
    for (bool flier : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (flier ? " flown" : " walked"));
      CTestFigure* f = Figure(5.0f, z, flier);
      z += 4.0f;
      f->GetJobManager().PushJobChain(c.make(f));
      sim.Step();
      ASSERT_EQ(f->GetJobManager().GetCurrentJobChain()->GetType(), c.type);
      Seed(std::string(c.name) + (flier ? "_flown" : "_walked"), Chains(*f));
    }
  }
  // Beside its partner the talker talks at once: the talk job.
  CTestFigure* talker = Figure(61.0f, 62.0f, false);
  talker->GetJobManager().PushJobChain(std::make_unique<CGdJobChainTalk>(talker, partner->GetId(), 1, 1));
  sim.Step();
  CGdJobChain* talk = talker->GetJobManager().GetCurrentJobChain();
  ASSERT_EQ(talk->GetType(), kGdJobChainTalk);
  ASSERT_NE(talk->GetCurrentJob(), nullptr);
  ASSERT_EQ(talk->GetCurrentJob()->GetType(), kGdJobTalk);
  Seed("chain9_talk_job13", Chains(*talker));
}

TEST_F(GdJobRecordSeedsWriteTest, FlyingFollowersOfEveryKind) {
  CTestFigure* f = Figure(10.0f, 10.0f, true);
  CTestFigure* t = Figure(40.0f, 30.0f, false);
  std::vector<std::pair<std::string, std::unique_ptr<IGdPathFollower>>> followers;
  followers.emplace_back("follower6_flyto", new CGdPathFollowerFlyto(f, CGdTarget::AtPoint({50.0f, 50.0f})));
  followers.emplace_back("follower7_flyto_simple",
                         new CGdPathFollowerFlytoSimple(f, CGdTarget::AtPoint({50.0f, 50.0f})));
  followers.emplace_back("follower8_flyto_melee", new CGdPathFollowerFlytoRangeMelee(f, t->GetTarget(), {}));
  followers.emplace_back("follower9_flyto_range",
                         new CGdPathFollowerFlytoRangeRange(f, t->GetTarget(), {2.0f, 6.0f}));
  followers.emplace_back("follower10_flyto_other",
                         new CGdPathFollowerFlytoRangeOther(f, t->GetTarget(), {1.0f, 5.0f}));
  for (auto& [name, follower] : followers) {
    sim.Step();
    follower->Update();
    Seed(name, Follower(*follower));
  }
}

}  // namespace job_record_seeds
