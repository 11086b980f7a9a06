// The job manager, the chain and job bases and their records: the order in
// which chains start, end, are interrupted and resumed, and what a savegame
// keeps of them.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "gd/entity/GdTarget.h"
#include "gd/job/GdJob.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobChainIdle.h"
#include "gd/job/GdJobFactory.h"
#include "gd/job/GdJobManager.h"
#include "content/GdSimHarness.h"
#include "support/GdTestJobs.h"
#include "content/TestBytes.h"
#include "support/TestTextOutput.h"

namespace {

using Log = std::vector<std::string>;

// A chain that tells what is done to it and runs one timed job of its
// length (none for 0). Its job ignores requests to end and ends at its
// step (with 1) or when cancelled (with 2).
class CLogChain : public CGdJobChain {
 public:
  CLogChain(CGdFigure* figure, Log& log, std::string name, uint32_t jobSteps = 0, uint16_t type = kGdJobChainGoto)
      : CGdJobChain(type, figure), m_log(log), m_name(std::move(name)), m_steps(jobSteps) {}
  ~CLogChain() override { m_log.push_back(m_name + " deleted"); }
  void Start(CGdJobManager* manager) override {
    CGdJobChain::Start(manager);
    m_log.push_back(m_name + " start");
    if (m_steps) SetCurrentJob(std::make_unique<CTestTimedJob>(this, kGdJobGoto, m_steps, false));
  }
  void Resume() override {
    CGdJobChain::Resume();
    m_log.push_back(m_name + " resume");
  }
  void Interrupt() override {
    CGdJobChain::Interrupt();
    m_log.push_back(m_name + " interrupt");
  }
  void Abort() override { m_log.push_back(m_name + " abort"); }
  void OnJobEnded(uint32_t result) override {
    m_log.push_back(m_name + " ended " + std::to_string(result));
    DeleteCurrentJob();
    Finish(IsCancelled() ? kGdJobResultEndedEarly : result);
  }

 private:
  Log& m_log;
  std::string m_name;
  uint32_t m_steps;
};

class GdJobManagerTest : public ::testing::Test {
 protected:
  GdJobManagerTest() {
    plugins.Edit(&GdTestRegisterJobKit);
    figure = sim.Spawn<CTestFigure>(CGeoVector3{10, 0, 10});
  }
  CGdJobManager& Jobs() { return figure->GetJobManager(); }
  std::unique_ptr<CLogChain> Chain(const std::string& name, uint32_t jobSteps = 0) {
    return std::make_unique<CLogChain>(figure, log, name, jobSteps);
  }
  Log Take() { return std::exchange(log, {}); }
  std::vector<uint32_t> Types() const {
    std::vector<uint32_t> types;
    figure->GetJobManager().GetJobChainTypes(types);
    return types;
  }

  // Before the game: chains still write to it as the game goes.
  Log log;
  CGdSimHarness sim{CGdSimHarness::RegistryOnly()};
  CTestPluginScope plugins;
  CTestFigure* figure = nullptr;
};

TEST_F(GdJobManagerTest, OfTwoOrdersInOneStepOnlyTheSecondRunsWhenTheJobEnds) {
  Jobs().SetNextJobChain(Chain("a", 5), false);
  Jobs().GetCurrentJobChain()->Start(&Jobs());
  Jobs().SetNextJobChain(Chain("b"), false);
  Jobs().SetNextJobChain(Chain("c"), false);
  // The running job ignores the request; the first order is dropped by the
  // second.
  EXPECT_EQ(Take(), (Log{"a start", "b deleted"}));
  EXPECT_EQ(Jobs().GetChainCount(), 2u);
  EXPECT_EQ(Jobs().GetCurrentJobChain()->IsCancelled(), 1u);
  for (int i = 0; i < 5; ++i) sim.Step();
  EXPECT_EQ(Take(), (Log{"a ended 1", "a deleted", "c start"}));
  EXPECT_EQ(Jobs().GetChainCount(), 1u);
}

TEST_F(GdJobManagerTest, AJoblessChainFinishesInsideTheCallAndTheLastEndStartsAnIdleChain) {
  Jobs().SetNextJobChain(Chain("a"), false);
  Jobs().GetCurrentJobChain()->Start(&Jobs());
  Jobs().SetNextJobChain(Chain("b"), true);
  EXPECT_EQ(Take(), (Log{"a start", "a ended 2", "a deleted", "b start"}));
  // RequestEnd without a job runs OnJobEnded (2) and answers 0; the last
  // chain's end brings an idle chain that runs at once.
  EXPECT_EQ(Jobs().GetCurrentJobChain()->RequestEnd(), 0);
  EXPECT_EQ(Take(), (Log{"b ended 2", "b deleted"}));
  ASSERT_EQ(Types(), (std::vector<uint32_t>{kGdJobChainIdle}));
  const CGdJobChain* idle = Jobs().GetCurrentJobChain();
  EXPECT_TRUE(idle->HasFlag(CGdJobChain::kFlagStarted));
  ASSERT_NE(idle->GetCurrentJob(), nullptr);
  EXPECT_TRUE(idle->GetCurrentJob()->IsIdle());
  EXPECT_FALSE(Jobs().IsAttacking());
}

TEST_F(GdJobManagerTest, APushedChainsEndResumesTheInterruptedOneAndNeverRestartsIt) {
  Jobs().SetNextJobChain(Chain("a", 50), false);
  Jobs().GetCurrentJobChain()->Start(&Jobs());
  sim.StepTo(7);
  Jobs().GetCurrentJobChain()->SetCancelled(1);
  Jobs().PushJobChain(Chain("p", 3));
  EXPECT_EQ(Take(), (Log{"a start", "a interrupt", "p start"}));
  const CGdJobChain* a = Jobs().GetChain(1);
  EXPECT_TRUE(a->HasFlag(CGdJobChain::kFlagInterrupted | CGdJobChain::kFlagStarted));
  EXPECT_EQ(a->GetInterruptStep(), 7u);
  // The base interruption keeps the job running behind the pushed chain.
  EXPECT_NE(a->GetCurrentJob(), nullptr);
  for (int i = 0; i < 3; ++i) sim.Step();
  EXPECT_EQ(Take(), (Log{"p ended 1", "p deleted", "a resume"}));
  EXPECT_EQ(Jobs().GetCurrentJobChain(), a);
  EXPECT_FALSE(a->HasFlag(CGdJobChain::kFlagInterrupted));
  EXPECT_EQ(a->IsCancelled(), 0u) << "Resume clears the cancel flag";
}

TEST_F(GdJobManagerTest, QueueOperationsAndAbort) {
  Jobs().SetNextJobChain(Chain("a", 50), false);
  Jobs().GetCurrentJobChain()->Start(&Jobs());
  Jobs().AppendJobChain(Chain("b"));
  Jobs().InsertNextJobChain(Chain("c"));
  Jobs().AppendJobChain(Chain("d"));
  EXPECT_EQ(Jobs().GetChainCount(), 4u);
  Take();
  // Queued chains go, the running one only hears of the abort.
  Jobs().AbortJobChains();
  EXPECT_EQ(Take(), (Log{"c deleted", "b deleted", "d deleted", "a abort"}));
  EXPECT_EQ(Jobs().GetChainCount(), 1u);
  // Inserted behind and the current one cancelled: the new chain runs next.
  Jobs().AppendJobChain(Chain("e"));
  Jobs().InsertJobChainAndCancel(Chain("f"));
  EXPECT_EQ(Take(), (Log{"a ended 2", "a deleted", "f start"}));
  Jobs().RequestEndCurrentJobChain();
  EXPECT_EQ(Take(), (Log{"f ended 2", "f deleted", "e start"}));
}

TEST_F(GdJobManagerTest, TheManagerGoingCancelsItsChainsWithoutNewIdleOnes) {
  auto* other = sim.Spawn<CTestFigure>(CGeoVector3{1, 0, 1});
  other->GetJobManager().SetNextJobChain(std::make_unique<CLogChain>(other, log, "a", 20), false);
  other->GetJobManager().GetCurrentJobChain()->Start(&other->GetJobManager());
  other->GetJobManager().AppendJobChain(std::make_unique<CLogChain>(other, log, "b"));
  Take();
  delete other;
  EXPECT_EQ(Take(), (Log{"b deleted", "a ended 2", "a deleted"}));
  sim.Step();
}

// --- records -----------------------------------------------------------------------

// A follower that stays unfinished unless asked, stored as its kind and a value.
class CTestFollower : public IGdPathFollower {
 public:
  explicit CTestFollower(uint32_t v, bool finished = false) : IGdPathFollower(0), value(v), done(finished) {}
  bool IsFinished() const override { return done; }
  uint32_t Update() override { return kGdPathFollowRunning; }
  float GetRemainingPathLength() override { return -1.0f; }
  uint32_t GetState() const override { return kGdPathStateFollow; }
  void BeginSwap(const CGeoVector3&) override {}
  void Save(CBaseStreamOutput& out, uint32_t) override {
    StreamWrite<uint8_t>(out, GetKind());
    StreamWrite<uint32_t>(out, value);
  }
  void WriteCrc(CBaseStreamOutput& out) override { StreamWrite<uint32_t>(out, value); }
  void Dump(CBaseStreamTextOutput& out) override { out.Write("follower " + std::to_string(value) + "\n"); }
  uint32_t value;
  bool done;
};

class GdJobRecordTest : public GdJobManagerTest {
 protected:
  GdJobRecordTest() {
    plugins.Edit([](SGdPlugins& p) {
      CGdJobFactory::RegisterFollower(p.pathFollowers, 0,
                                      {[](CGdFigure*, const CGdTarget& t, const SGdRange& r) -> IGdPathFollower* {
                                         // Reached at once when the target lies at the range's end.
                                         return new CTestFollower(static_cast<uint32_t>(t.x), t.x == r.maximum);
                                       },
                                       [](CGdFigure*, CBaseStreamInputSeekable& in, uint32_t) -> IGdPathFollower* {
                                         return new CTestFollower(StreamRead<uint32_t>(in));
                                       }});
      // A job class standing under two types keeps the type it was read with.
      for (uint32_t type : {5u, 28u}) {
        CGdJobFactory::RegisterJob(
            p.jobs, type,
            [](CGdJobChain* chain, uint32_t t, CBaseStreamInputSeekable& in, uint32_t mode,
               CGdListenerLoadSaveLoad* load) -> CGdJob* { return new CTestTimedJob(chain, t, true, in, mode, load); });
      }
    });
  }
  std::string Saved() {
    CBaseMemoryStreamOutput out;
    Jobs().Save(out, kGdModeSavegame, nullptr);
    return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  }
  // A manager of another figure reading the bytes.
  CTestFigure* Load(const std::string& bytes) {
    auto* other = sim.Spawn<CTestFigure>(CGeoVector3{1, 0, 1});
    CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    other->GetJobManager().Load(in, kGdModeSavegame, nullptr);
    return other;
  }
};

TEST_F(GdJobRecordTest, ChainsWithJobsAndFollowersComeBackAsSavedAndGoOn) {
  plugins.Edit([](SGdPlugins& p) { p.createIdleChain = nullptr; });
  Jobs().SetNextJobChain(std::make_unique<CGdJobChainIdle>(figure), false);
  auto* chain = Jobs().GetCurrentJobChain();
  chain->Start(&Jobs());
  CGdTarget target = CGdTarget::AtPoint({7, 3});
  EXPECT_TRUE(chain->CreatePathFollower(target, {0, 9}, 0));
  EXPECT_FALSE(chain->CreatePathFollower(CGdTarget::AtPoint({9, 1}), {0, 9}, 0)) << "finished on creation";
  EXPECT_EQ(chain->GetPathFollower(), nullptr);
  EXPECT_FALSE(chain->CreatePathFollower(target, {0, 9}, 4)) << "no class for the kind";
  ASSERT_TRUE(chain->CreatePathFollower(target, {0, 9}, 0));
  for (int i = 0; i < 4; ++i) sim.Step();
  Jobs().AppendJobChain(std::make_unique<CGdJobChainIdle>(figure));
  const std::string bytes = Saved();
  CTestBytes expected;
  expected.U8(1).U16(2);
  // The running idle chain: type, version, flags, cancel flag, interrupt
  // step, one job (type, version, its trigger due at step 10, the idle
  // job's version), the follower, the idle chain's version.
  expected.U8(1).U8(1).U16(1).U32(0).U32(0).U16(1).U8(1).U8(1).U8(1).U16(1).U32(10).U8(1).U8(1);
  expected.U8(1).U8(0).U32(7).U8(1);
  // The queued one, never started.
  expected.U8(1).U8(1).U16(0).U32(0).U32(0).U16(0).U8(0).U8(1);
  EXPECT_EQ(bytes, expected.Bytes());

  CTestFigure* other = Load(bytes);
  CGdJobManager& loaded = other->GetJobManager();
  ASSERT_EQ(loaded.GetChainCount(), 2u);
  EXPECT_TRUE(loaded.GetCurrentJobChain()->HasFlag(CGdJobChain::kFlagStarted));
  EXPECT_EQ(loaded.GetCurrentJobChain()->GetJobManager(), &loaded);
  ASSERT_NE(loaded.GetCurrentJobChain()->GetPathFollower(), nullptr);
  CBaseMemoryStreamOutput a, b;
  Jobs().WriteCrc(a);
  loaded.WriteCrc(b);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.GetData()), b.GetSize()),
            std::string(reinterpret_cast<const char*>(a.GetData()), a.GetSize()));
  // The loaded job fires after its remaining delay, not a fresh one.
  const CGdJob* job = loaded.GetCurrentJobChain()->GetCurrentJob();
  EXPECT_EQ(sim.Scheduler().GetObjectTriggers(job), (std::vector<SGdObjectTrigger>{{10, 1}}));
  for (int i = 4; i < 10; ++i) sim.Step();
  job = loaded.GetCurrentJobChain()->GetCurrentJob();
  EXPECT_EQ(sim.Scheduler().GetObjectTriggers(job), (std::vector<SGdObjectTrigger>{{20, 1}}));
}

TEST_F(GdJobRecordTest, DumpsAndChecksumsOfChainsAndJobs) {
  plugins.Edit([](SGdPlugins& p) { p.createIdleChain = nullptr; });
  Jobs().SetNextJobChain(Chain("a"), false);
  CTestTextOutput text;
  Jobs().Dump(text);
  const std::string dump = text.Text();
  EXPECT_EQ(dump.find("# CGdJobManager #\nvJobChain size: 1\n# CGdJobChain #\nCrc: "), 0u);
  EXPECT_NE(dump.find("\nType: 2\nOwner: id, category: " + std::to_string(figure->GetId()) +
                      ", 1\nFlags: 0\nno current job\nCancelJobChain: 0\nInterruptStep: 0\n# \\CGdJobChain #\n" +
                      std::string(89, '-') + "\nOwner: id, category: "),
            std::string::npos);
  EXPECT_EQ(dump.rfind("# \\CGdJobManager #\n"), dump.size() - 19);
  // The manager's checksum is its chains' only: type byte, flags, cancel
  // flag and interrupt step.
  CBaseMemoryStreamOutput crc;
  Jobs().WriteCrc(crc);
  CTestBytes expected;
  expected.U8(2).U16(0).U32(0).U32(0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(crc.GetData()), crc.GetSize()), expected.Bytes());
}

TEST_F(GdJobRecordTest, AJobRecordOfType28KeepsItsType) {
  CTestBytes bytes;
  bytes.U8(1).U16(1);
  bytes.U8(1).U8(1).U16(0).U32(0).U32(0).U16(1).U8(28).U8(1).U8(1).U16(0).U8(0).U8(1);
  CTestFigure* other = Load(bytes.Bytes());
  const CGdJob* job = other->GetJobManager().GetCurrentJobChain()->GetCurrentJob();
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->GetType(), 28u);
  CTestTextOutput text;
  const_cast<CGdJob*>(job)->Dump(text);
  EXPECT_NE(text.Text().find("\nType: 28\n"), std::string::npos);
}

TEST_F(GdJobRecordTest, UnknownTypesAndVersionsEndTheLoad) {
  // Every chain type has a class in the game; this one goes without here.
  plugins.Edit([](SGdPlugins& p) { p.chains[9] = nullptr; });
  const struct {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"manager version", CTestBytes().U8(2).U16(0).Bytes(),
       "CGdJobManager::Load: savegame: unhandled version! (Version: 2)"},
      {"chain type 18", CTestBytes().U8(1).U16(1).U8(18).Fill(20, 0).Bytes(), "unhandled chain type! (Type: 18)"},
      {"chain without a class", CTestBytes().U8(1).U16(1).U8(9).Fill(20, 0).Bytes(), "(Type: 9)"},
      {"chain version", CTestBytes().U8(1).U16(1).U8(1).U8(2).Fill(20, 0).Bytes(),
       "CGdJobChain::CGdJobChain: Savegame: unhandled version! (Version: 2)"},
      {"two jobs", CTestBytes().U8(1).U16(1).U8(1).U8(1).U16(0).U32(0).U32(0).U16(2).Fill(20, 0).Bytes(),
       "bad job count"},
      {"job type 18", CTestBytes().U8(1).U16(1).U8(1).U8(1).U16(0).U32(0).U32(0).U16(1).U8(18).Fill(20, 0).Bytes(),
       "unhandled job type! (Type: 18)"},
      {"job version", CTestBytes().U8(1).U16(1).U8(1).U8(1).U16(0).U32(0).U32(0).U16(1).U8(1).U8(3).Fill(9, 0).Bytes(),
       "CGdJob::CGdJob: savefile: wrong version! (Version: 3)"},
      {"follower kind",
       CTestBytes().U8(1).U16(1).U8(1).U8(1).U16(0).U32(0).U32(0).U16(0).U8(1).U8(5).Fill(9, 0).Bytes(),
       "unhandled follower kind! (Kind: 5)"},
      {"count past the end", CTestBytes().U8(1).U16(900).Fill(20, 0).Bytes(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      Load(c.bytes);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
