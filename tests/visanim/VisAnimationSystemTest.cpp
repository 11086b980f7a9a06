// The animation system: loops and their variants, cross-fades, step ranges,
// walk cycles and the walk/run switch, job ranges, emotes and speech.

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/BaseTimer.h"
#include "base/DbgLogger.h"
#include "dsp/sk/SkAnimation.h"
#include "dsp/sk/SkSkeleton.h"
#include "dsp/sk/SkSkeletonPose.h"
#include "content/DspTestSkeletons.h"
#include "content/TempFolder.h"
#include "support/VisTestAnimationSets.h"
#include "vis/anim/VisAnimationSystem.h"
#include "vis/sound/VisCharacterSoundSet.h"
#include "vis/base/VisCache.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisTime.h"

namespace {

// The test's visual manager serves the systems; no visual world runs.
SVisRoomContext TestRooms() { return {CVisManager::Instance(), nullptr}; }

// count goes up on every request, including those made after the queue has run dry, so a test can
// show that a draw was not asked for as well as that one was.
struct SDraws {
  std::deque<uint32_t> values;
  uint32_t count = 0;
};

// An empty queue yields 0, so a test that scripts nothing still runs the same way each time: a
// loop starts at its beginning and a weighted choice falls on the first variant.
uint32_t NextDraw(SDraws* draws) {
  ++draws->count;
  if (draws->values.empty()) return 0;
  const uint32_t v = draws->values.front();
  draws->values.pop_front();
  return v;
}

// The events become the clip's extra words, and the text is stored in its name block, which the
// event offsets index.
std::string ClipBytes(float length, std::vector<std::array<uint32_t, 2>> events = {}, std::string text = {}) {
  STestSkClip clip;
  clip.length = length;
  clip.extra = std::move(events);
  clip.name = std::move(text);
  return TestWriteSkClip(clip);
}

// A lip-sync event: time fraction, then offset and length in the text.
std::array<uint32_t, 2> Event(float fraction, uint32_t offset, uint32_t length) {
  // The clip stores events as 32-bit words, so the fraction travels as its bit pattern, not as a
  // converted number. The second word holds the offset in its low 16 bits and the length above
  // them: offset 7 and length 7 give 7 + 7 * 65536 = 458759.
  uint32_t bits;
  std::memcpy(&bits, &fraction, sizeof bits);
  return {bits, offset | (length << 16)};
}

// Stands in for the figure whose job decides what follows an emote. Changing lastJob while an
// emote plays imitates a figure that has moved on to something else.
class CTestFigure : public IVisAnimatedFigure {
 public:
  uint32_t GetLastJobType() const override { return lastJob; }
  bool IsAnimationFogHidden() const override { return false; }
  uint32_t lastJob = 1;
};

// Clips and a set in a game folder, the manager's caches, a visual clock set
// by hand and scripted draws.
class CVisAnimationSystemTest : public testing::Test {
 protected:
  // The files must be on disk before SetAnimationSet names them, and the manager and the clock
  // must exist before the system is built on them. The relative names work because cwd, a member,
  // is already set up when this body runs.
  CVisAnimationSystemTest() {
    // Clips of one second make a loop's phase equal to the fractional part of its elapsed seconds,
    // which keeps the expected values easy to read.
    for (const char* name : {"a.ska", "b.ska", "c.ska", "walk.ska", "onesec.ska", "cast.ska", "aim.ska", "shoot.ska",
                             "mouth.ska", "brow.ska", "blink.ska", "wave.ska"})
      tmp.WriteFile(name, ClipBytes(1.0f));
    tmp.WriteFile("idle.ska", ClipBytes(2.0f));
    tmp.WriteFile("twosec.ska", ClipBytes(2.0f));
    tmp.WriteFile("run.ska", ClipBytes(0.8f));
    tmp.WriteFile("tiny.ska", ClipBytes(0.005f));
    // The entry without a job answers for job 0. Job 4 has three variants weighted 50, 30 and 20,
    // and jobs 1 and 2 carry the speeds 2 and 5 from which strides and the run threshold follow.
    // Jobs 7 and 8 have no distance, and job 17 is absent; tests below rely on both gaps.
    tmp.WriteFile("unit.ams", CTestAmsWriter()
                                  .Animation({}, {{"idle.ska", ""}})
                                  .Animation({{"job", "3"}}, {{"a.ska", ""}})
                                  .Animation({{"job", "4"}}, {{"a.ska", "50"}, {"b.ska", "30"}, {"c.ska", "20"}})
                                  .Animation({{"job", "1"}, {"distance", "2"}}, {{"walk.ska", ""}})
                                  .Animation({{"job", "2"}, {"distance", "5"}}, {{"run.ska", ""}})
                                  .Animation({{"job", "7"}}, {{"onesec.ska", ""}})
                                  .Animation({{"job", "8"}}, {{"twosec.ska", ""}})
                                  .Animation({{"job", "9"}}, {{"tiny.ska", ""}})
                                  .Animation({{"job", "15"}}, {{"cast.ska", ""}})
                                  .Animation({{"job", "16"}}, {{"aim.ska", ""}})
                                  .Animation({{"job", "10"}}, {{"shoot.ska", ""}})
                                  .Animation({{"job", "26"}, {"spell", "397"}, {"attitude", "1"}}, {{"cast.ska", ""}})
                                  .Facial("mouthAnimation", "mouth.ska")
                                  .Facial("eyebrowAnimation", "brow.ska")
                                  .Facial("eyeblinkAnimation", "blink.ska")
                                  .Emote("wave", "wave.ska")
                                  .Build());
    manager = CVisManager::CreateInstance();
    CVisTime::CreateInstance(0);
    // The hook reads the fixture's queue at the moment of the draw, so a test may fill draws after
    // construction. Other systems made in a test draw from the same queue, since the hook belongs
    // to the manager.
    manager->GetHooks().animationDraw = [this] { return NextDraw(&draws); };
    system =
        std::make_unique<CVisAnimationSystem>(&figure, 0.0f, 10, TestRooms());
    system->SetAnimationSet("unit.ams");
  }
  // The system goes first because it was built on the manager's services and the visual clock;
  // members would otherwise be destroyed only after this body, when both are gone.
  ~CVisAnimationSystemTest() override {
    system.reset();
    CVisTime::DestroyInstance();
    CVisManager::DestroyInstance();
    CBaseTimer::Destroy();
  }
  // The visual time (seconds; ten steps a second) for the next update.
  void SetTime(double t) { CVisTime::Instance()->Update(t, 1u << 30, 0.0, 10.0f); }
  // The visual clock does not move here, so a test that needs time to pass calls SetTime first.
  // The distance matters only to clips played by distance.
  void Update(float distance = 0.0f) { system->Update({}, distance, 1); }
  // Tests compare the returned pointer with the one held by a tree element, so a match means the
  // same cached clip and not merely an equal one.
  const CSkAnimation* Clip(const std::string& name) { return manager->GetAnimation(name); }

  // Must stay declared before cwd, which is initialised from its path and is destroyed before it.
  CTestTempFolder tmp;
  CTestWorkingFolder cwd{tmp.Path()};
  CVisManager* manager = nullptr;
  SDraws draws;
  CTestFigure figure;
  std::unique_ptr<CVisAnimationSystem> system;
};

}  // namespace

TEST_F(CVisAnimationSystemTest, AFirstLoopStartsAtADrawnHundredthAndALaterOneCrossFades) {
  draws.values = {337};
  system->PlayAnimation(6, 0, 0, 0.3f, 0, 1);
  CVisAnimationNode* first = system->GetMain();
  EXPECT_EQ(draws.count, 1u);
  // 337 modulo the 200 hundredths of a 2 s clip.
  EXPECT_DOUBLE_EQ(first->GetElapsed(), 1.37);
  // The clock still stands at 0, so only the drawn start counts: 1.37 s of a 2 s clip is phase
  // 0.685.
  Update();
  EXPECT_NEAR(first->GetInElement()->parameter, 0.685f, 1e-6f);
  EXPECT_EQ(first->GetInElement()->clip, Clip("idle.ska"));

  // The system already has a loop in its main node, so this one takes no start draw and the count
  // stays at 1. The old node becomes the left child, the side that fades away.
  system->PlayAnimation(6, 0, 3, 0.3f, 0, 1);
  EXPECT_EQ(draws.count, 1u);
  EXPECT_NE(system->GetMain(), first);
  EXPECT_EQ(system->GetMain()->GetLeft(), first);

  // A loop shorter than a hundredth starts at 0 without a draw.
  CVisAnimationSystem fresh(&figure, 0.0f, 10, TestRooms());
  // The 0.005 s clip holds no whole hundredth, so a draw would have to be reduced modulo 0. This
  // system shares the scripted draws, hence the count is still 1.
  fresh.SetAnimationSet("unit.ams");
  fresh.PlayAnimation(6, 0, 9, 0.0f, 0, 1);
  EXPECT_EQ(draws.count, 1u);
  EXPECT_EQ(fresh.GetMain()->GetElapsed(), 0.0);
}

// Follows a 0.3 s fade begun at 0.5: the weight is 0.15 / 0.3 = 0.5 at 0.65 and reaches 1 at 0.8.
TEST_F(CVisAnimationSystemTest, ACrossFadeRisesLinearlyAndDropsTheOldSubtreeWhenItEnds) {
  SetTime(0.5);
  system->PlayAnimation(6, 0, 0, 0.0f, 0, 1);
  CVisAnimationNode* old = system->GetMain();
  Update();
  system->PlayAnimation(6, 0, 3, 0.3f, 0, 1);
  CVisAnimationNode* fade = system->GetMain();
  ASSERT_EQ(fade->GetLeft(), old);
  EXPECT_EQ(fade->GetTopElement()->kind, kVisElementBlend);
  // The blend refers to the old node's top element itself, so the old subtree has to stay alive
  // until the fade ends.
  EXPECT_EQ(fade->GetTopElement()->left, old->GetTopElement());
  const uint32_t during = system->CountElements();

  SetTime(0.65);
  Update();
  EXPECT_NEAR(fade->GetTopElement()->parameter, 0.5f, 1e-5f);
  EXPECT_EQ(fade->GetLeft(), old);
  // No body pose was created to take over the tree, so the changed mark stays set after the
  // update.
  EXPECT_TRUE(system->IsBodyTreeChanged());

  SetTime(0.8);
  Update();
  // The finished node turns its top from a blend into a plain pass-through of its own clip and
  // lets go of the old subtree, which is why fewer elements are counted.
  EXPECT_EQ(fade->GetTopElement()->kind, kVisElementSingle);
  EXPECT_EQ(fade->GetTopElement()->left, fade->GetInElement());
  EXPECT_EQ(fade->GetLeft(), nullptr);
  EXPECT_EQ(fade->GetOutElement(), nullptr);
  EXPECT_LT(system->CountElements(), during);
}

// The weights 50, 30 and 20 put the limits at 50, 80 and 100, and the draws sit on both sides of
// them: 49 picks a, 50 and 79 pick b, 80 picks c.
TEST_F(CVisAnimationSystemTest, ALoopDrawsItsVariantAtEachWrapAndKeepsThePhase) {
  system->SetSoundSet("unit");
  // The start, then one draw at the first evaluation and at every wrap.
  draws.values = {0, 49, 50, 79, 80};
  SetTime(0.0);
  system->PlayAnimation(6, 0, 4, 0.0f, 0, 1);
  CVisAnimationNode* loop = system->GetMain();
  const struct {
    double time;
    const char* clip;
    float phase;
  } steps[] = {{0.5, "a.ska", 0.5f}, {1.25, "b.ska", 0.25f}, {2.1, "b.ska", 0.1f}, {3.05, "c.ska", 0.05f}};
  // From one step to the next the time passes exactly one whole second, so each update takes one
  // draw. The phase keeps the remainder: 1.25 s gives 0.25 in the newly drawn clip, not 0.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.time);
    SetTime(s.time);
    Update();
    EXPECT_EQ(loop->GetInElement()->clip, Clip(s.clip));
    EXPECT_NEAR(loop->GetInElement()->parameter, s.phase, 1e-5f);
    EXPECT_EQ(system->GetSoundSet()->GetAnimationName(), s.clip);
  }
  // One draw for the start and four for the variants; a sixth would mean that a variant was drawn
  // without a wrap.
  EXPECT_EQ(draws.count, 5u);
}

// The threshold 3.5 lies midway between the speeds 2 and 5. A switch converts the distance so that
// the phase carries over from one stride to the other.
TEST_F(CVisAnimationSystemTest, WalkAndRunCyclesKeepOnePhaseAcrossTheSwitch) {
  // Walk: 1 s at speed 2 (stride 2); run: 0.8 s at speed 5 (stride 4).
  EXPECT_FLOAT_EQ(system->GetRunThreshold(6, 0), 3.5f);
  system->PlayWalkJob(6, 0, 1, 0.0f);
  CVisAnimationNode* walk = system->GetMain();
  EXPECT_EQ(walk->InRecord().mode, kVisPlayDistance);
  EXPECT_FLOAT_EQ(walk->InRecord().stride, 2.0f);
  // A distance of 3 over a stride of 2 is one and a half cycles, and only the half remains as
  // phase.
  Update(3.0f);
  EXPECT_FLOAT_EQ(walk->GetInElement()->parameter, 0.5f);

  float distance = 3.0f;
  // A speed equal to the threshold does not switch, and a refused switch leaves the caller's
  // distance alone.
  EXPECT_FALSE(system->SwitchToRun(3.5f, distance, 6, 0));
  EXPECT_EQ(system->GetMain(), walk);
  EXPECT_EQ(distance, 3.0f);
  // The distance is passed by reference and rewritten: 3 on stride 2 is phase 0.5, and 0.5 of the
  // run's stride 4 is 2. The caller must go on counting from the new value, or the feet would
  // jump.
  ASSERT_TRUE(system->SwitchToRun(3.6f, distance, 6, 0));
  EXPECT_FLOAT_EQ(distance, 2.0f);
  CVisAnimationNode* run = system->GetMain();
  ASSERT_EQ(run->GetLeft(), walk);
  // The clock stands still, so the fade does not end and the walk stays in the tree. By its own
  // stride 2 the walk would show 0.3 at distance 2.6; it takes the run's 0.65 instead.
  for (float d : {2.0f, 2.6f, 3.1f}) {
    SCOPED_TRACE(d);
    Update(d);
    // The first cycle of the tree fixes the phase of the others.
    EXPECT_FLOAT_EQ(run->GetInElement()->parameter, d / 4.0f);
    EXPECT_FLOAT_EQ(walk->GetInElement()->parameter, d / 4.0f);
  }
  // The way back: 2 on stride 4 is phase 0.5, which is 1 on the walk's stride 2.
  distance = 2.0f;
  ASSERT_TRUE(system->SwitchToWalk(1.0f, distance, 6, 0));
  EXPECT_FLOAT_EQ(distance, 1.0f);
}

TEST_F(CVisAnimationSystemTest, AWalkVariantWithoutWalkSpeedOnAOneSecondClipIsReportedNotPlayed) {
  // The logger is shared by the whole process, so lines left by earlier tests could otherwise
  // satisfy the search below.
  CDbgLogger::Instance()->ClearHistory();
  system->PlayWalkJob(6, 0, 7, 0.0f);
  // The main node exists even when nothing has been played; it is its missing clip element that
  // shows the refusal.
  EXPECT_EQ(system->GetMain()->GetInElement(), nullptr);
  bool reported = false;
  for (size_t i = 0; i < CDbgLogger::Instance()->GetHistoryCount(); ++i)
    reported |= CDbgLogger::Instance()->GetHistoryLine(i).find("no animWalkSpeed set for animation onesec.ska.") !=
                std::string::npos;
  EXPECT_TRUE(reported);
  // On a 2 s clip the same missing speed gives stride -2, which plays.
  system->PlayWalkJob(6, 0, 8, 0.0f);
  // Stride is clip length times speed, so -2 over 2 s shows that a missing speed counts as -1. The
  // one-second clip comes to -1 instead.
  ASSERT_NE(system->GetMain()->GetInElement(), nullptr);
  EXPECT_FLOAT_EQ(system->GetMain()->InRecord().stride, -2.0f);
}

TEST_F(CVisAnimationSystemTest, PhasesOfStepRangesAndEmptyCycles) {
  SVisAnimationPlay cycle;
  cycle.mode = kVisPlayDistance;
  // A phase is distance over stride, so a stride of 0 needs its own answer: the clip rests at
  // phase 0 whatever the distance.
  cycle.stride = 0.0f;
  system->Play(Clip("a.ska"), cycle, 1);
  Update(5.0f);
  EXPECT_EQ(system->GetMain()->GetInElement()->parameter, 0.0f);

  CVisAnimationSystem range(&figure, 0.0f, 10, TestRooms());
  SetTime(1.5);  // step 15
  range.PlayStepRange(Clip("a.ska"), 10.0, 20.0, 0.0f);
  range.Update({}, 0.0f, 0);
  // Step 15 in the range 10 to 20 is (15 - 10) / (20 - 10) = 0.5.
  EXPECT_FLOAT_EQ(range.GetMain()->GetInElement()->parameter, 0.5f);
  // Empty ranges and missing clips play nothing.
  CVisAnimationNode* main = range.GetMain();
  range.PlayStepRange(Clip("b.ska"), 20.0, 20.0, 0.0f);
  range.PlayStepRange(nullptr, 0.0, 20.0, 0.0f);
  range.PlayJobRange(6, 0, 3, 30, 30, 0.0f, 0, 0.0f);
  // The unchanged node shows that a refused play leaves the running one in place instead of
  // cutting to an empty node.
  EXPECT_EQ(range.GetMain(), main);
}

// A job with a partner becomes a pair under the right side of the fade: the job's own clip on the
// out side, the partner's on the in side, mixed by the given weight.
TEST_F(CVisAnimationSystemTest, JobRangesBlendInThePartnerJobsClipWhenTheSetHasOne) {
  SetTime(1.0);
  system->PlayJobRange(6, 0, 15, 10, 30, 0.25f, 0, 0.2f);
  CVisAnimationNode* fade = system->GetMain();
  ASSERT_NE(fade->GetRight(), nullptr);
  const CVisAnimationNode* pair = fade->GetRight();
  EXPECT_EQ(pair->GetOutElement()->clip, Clip("cast.ska"));
  EXPECT_EQ(pair->GetInElement()->clip, Clip("aim.ska"));
  EXPECT_FLOAT_EQ(pair->GetTopElement()->parameter, 0.25f);
  Update();
  // The pair's weight is a fixed mix that updates do not advance, unlike the weight of the fade
  // above it.
  EXPECT_FLOAT_EQ(pair->GetTopElement()->parameter, 0.25f);

  // Job 10's partner (17) is not in the set: its clip plays alone, over its
  // own length (ten steps a second).
  system->PlayJobRange(6, 0, 10, 40, 41, 0.25f, 1, 0.2f);
  CVisAnimationNode* alone = system->GetMain();
  EXPECT_EQ(alone->GetRight(), nullptr);
  EXPECT_EQ(alone->GetInElement()->clip, Clip("shoot.ska"));
  // The length replaces the requested end of 41: 40 plus one second at ten steps is 50.
  EXPECT_EQ(alone->InRecord().endStep, 50.0);
}

TEST_F(CVisAnimationSystemTest, NothingPlaysWithoutASetOrAKey) {
  CVisAnimationSystem bare(&figure, 0.0f, 10, TestRooms());
  bare.PlayAnimation(6, 0, 0, 0.3f, 0, 1);
  bare.PlayLoop(6, 0, 0, 0.3f);
  bare.PlayWalkJob(6, 0, 1, 0.3f);
  bare.PlayVariantRange(6, 0, 12, 0, 10, 0.0f);
  bare.PlaySpellRange(397, 0, 10, 6, 0, 0, 0.0f);
  bare.PlayEmoteByName("wave");
  float distance = 1.0f;
  // A speed of 100 would be far over a threshold, so it is the lack of a set that refuses the
  // switch.
  EXPECT_FALSE(bare.SwitchToRun(100.0f, distance, 6, 0));
  bare.Update({}, 0.0f, 1);
  EXPECT_EQ(bare.GetMain()->GetTopElement(), nullptr);
  EXPECT_EQ(bare.CountElements(), 0u);
}

TEST_F(CVisAnimationSystemTest, ARingShorterThanTheChainReusesItsOldestNodesSafely) {
  SetTime(0.0);
  // The clock does not move between the plays, so none of the one-second fades can finish and the
  // chain keeps growing. Alternating the jobs makes consecutive plays ask for different clips.
  for (int i = 0; i < 40; ++i) system->PlayAnimation(6, 0, i % 2 ? 3 : 0, 1.0f, 0, 1);
  Update();
  // Every node reachable once: no cycles, no node reached through a reused one.
  EXPECT_LE(system->CountElements(), 3u * system->GetPoolSize());
  SetTime(2.0);
  Update();
  // The root alone: its clip and its top.
  EXPECT_EQ(system->CountElements(), 2u);
}

TEST_F(CVisAnimationSystemTest, TheBodyPoseTakesTheTreeWhenItChanged) {
  STestSkSkeleton spec = TestSkTreeSkeleton(3);
  const std::string bytes = TestWriteSkSkeleton(spec);
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  const CSkSkeleton skeleton(in);
  CSkSkeletonPose* pose = system->CreateBodyPose(&skeleton);
  ASSERT_NE(pose, nullptr);
  system->PlayAnimation(6, 0, 0, 0.0f, 0, 1);
  Update();
  EXPECT_EQ(pose->GetAnimation(), system->GetMain()->GetTopElement());
  // Handing the tree to the pose is what clears the changed mark.
  EXPECT_FALSE(system->IsBodyTreeChanged());
  // Freezing stops the handover, not the playing: the new tree is built and stays marked until the
  // first update after the thaw gives it to the pose.
  system->SetFrozen(1);
  system->PlayAnimation(6, 0, 3, 0.2f, 0, 1);
  Update();
  EXPECT_TRUE(system->IsBodyTreeChanged());
  system->SetFrozen(0);
  Update();
  EXPECT_EQ(pose->GetAnimation(), system->GetMain()->GetTopElement());
}

TEST_F(CVisAnimationSystemTest, LipSyncTagsBlinkPlayEmotesOrArePassedOver) {
  // "<blink>" 0-6, "<ehigh>" 7-13, "wave" 14-17, "<esad>" 18-23.
  const std::string text = "<blink><ehigh>wave<esad>";
  tmp.WriteFile("speech.ska", ClipBytes(2.0f,
                                       {Event(0.1f, 0, 7), Event(0.2f, 7, 7), Event(0.3f, 14, 4), Event(0.36f, 200, 5),
                                        Event(0.4f, 18, 6)},
                                       text));
  // The speech starts at 1.0 and its clip lasts 2 s, so a fraction is (time - 1) / 2. The 5 s
  // passed to StartSpeech do not enter into it, or the blink at fraction 0.1 would not be due at
  // 1.3.
  SetTime(1.0);
  system->PlayAnimation(6, 0, 0, 0.0f, 0, 1);
  system->StartSpeech("speech.ska", 5.0f);
  ASSERT_NE(system->GetSpeechRoot(), nullptr);
  // While a speech clip plays, its root lies above the main node and is the root of the whole
  // tree.
  EXPECT_EQ(system->GetRoot(), system->GetSpeechRoot());
  CVisAnimationNode* body = system->GetMain();

  SetTime(1.3);  // fraction 0.15: the blink
  Update();
  // The value is the index of the next event to handle, so it equals the number already passed.
  EXPECT_EQ(system->GetSpeechEvent(), 1u);
  EXPECT_NEAR(system->GetLastBlink(), 1.3, 1e-6);
  SetTime(1.5);  // 0.25: "<ehigh>" plays nothing
  Update();
  EXPECT_EQ(system->GetSpeechEvent(), 2u);
  EXPECT_EQ(system->GetMain(), body);
  EXPECT_FALSE(system->IsEmotePending());
  SetTime(1.7);  // 0.35: the emote "wave"; the next event is not yet due
  Update();
  EXPECT_EQ(system->GetSpeechEvent(), 3u);
  EXPECT_TRUE(system->IsEmotePending());
  EXPECT_EQ(system->GetMain()->GetInElement()->clip, Clip("wave.ska"));
  // The speech root stays over the new main node.
  EXPECT_EQ(system->GetSpeechRoot()->GetLeft(), system->GetMain());
  SetTime(1.9);  // an event outside the text block is skipped, then "<esad>"
  Update();
  EXPECT_EQ(system->GetSpeechEvent(), 5u);
  // The last tag moves the index on without touching the blink time.
  EXPECT_NEAR(system->GetLastBlink(), 1.3, 1e-6);

  system->StopSpeech();
  EXPECT_EQ(system->GetSpeechRoot(), nullptr);
  EXPECT_EQ(system->GetRoot(), system->GetMain());
  EXPECT_EQ(system->GetSpeechClip(), nullptr);
}

// The emote outlasts the speech, and the speech counts as running until the emote has handed back.
TEST_F(CVisAnimationSystemTest, SpeechEndsOnlyOnceAPendingEmoteHasReturned) {
  SetTime(1.0);  // step 10
  system->PlayAnimation(6, 0, 0, 0.0f, 0, 1);
  // An unreadable clip gives no speech root, but the figure still speaks for the given 0.1 s,
  // until 1.1.
  system->StartSpeech("no_such_speech.ska", 0.1f);
  EXPECT_TRUE(system->IsSpeaking());
  EXPECT_EQ(system->GetSpeechRoot(), nullptr);
  system->PlayEmote("wave.ska", 6, 0, 0);  // ends at step 20
  ASSERT_TRUE(system->IsEmotePending());
  // The speech time ran out at 1.1; only the emote, pending until step 20, keeps the speech open.
  SetTime(1.5);
  Update();
  EXPECT_TRUE(system->IsSpeaking());
  EXPECT_TRUE(system->IsEmotePending());
  SetTime(2.0);
  Update();
  EXPECT_FALSE(system->IsEmotePending());
  EXPECT_FALSE(system->IsSpeaking());
  // The figure's job did not change: the idle clip came back.
  EXPECT_EQ(system->GetMain()->GetInElement()->clip, Clip("idle.ska"));
}

TEST_F(CVisAnimationSystemTest, DrawnVariantsPlayOverTheirStepRangesAndLeadTheSoundSet) {
  system->SetSoundSet("unit");
  // The callable lets three different play methods share one set of checks.
  struct SCase {
    const char* what;
    std::function<void()> play;
    const char* clip;
    double start, end;
  };
  const SCase cases[] = {
      {"range", [&] { system->PlayVariantRange(6, 0, 3, 100, 120, 0.0f); }, "a.ska", 100, 120},
      {"once", [&] { system->PlayVariantOnce(6, 0, 8, 200, 0.0f); }, "twosec.ska", 200, 220},
      {"spell", [&] { system->PlaySpellRange(397, 300, 310, 6, 1, 0, 0.0f); }, "cast.ska", 300, 310},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    // No update follows, so the checks read what the call itself recorded, and the sound set
    // already knows the clip. In the "once" case the end comes from the clip: 200 plus 2 s at ten
    // steps is 220.
    c.play();
    const CVisAnimationNode* main = system->GetMain();
    EXPECT_EQ(main->GetInElement()->clip, Clip(c.clip));
    EXPECT_EQ(main->InRecord().mode, kVisPlayStepRange);
    EXPECT_EQ(main->InRecord().startStep, c.start);
    EXPECT_EQ(main->InRecord().endStep, c.end);
    EXPECT_EQ(system->GetSoundSet()->GetAnimationName(), c.clip);
  }
  // The sound set follows the cycle's phase at the figure, when asked to.
  system->PlayWalkJob(6, 0, 1, 0.0f);
  // The last argument of Update decides whether the sound set follows. With 0 its time stays as it
  // was; with 1 it becomes the phase, 3 over stride 2, which leaves 0.5.
  const float before = system->GetSoundSet()->GetLastTime();
  system->Update({1, 2, 3}, 3.0f, 0);
  EXPECT_EQ(system->GetSoundSet()->GetLastTime(), before);
  system->Update({1, 2, 3}, 3.0f, 1);
  EXPECT_FLOAT_EQ(system->GetSoundSet()->GetLastTime(), 0.5f);
}

TEST_F(CVisAnimationSystemTest, AnEmoteReturnsToIdleOnlyWhenTheFiguresJobStayed) {
  SetTime(1.0);
  system->PlayAnimation(6, 0, 3, 0.0f, 0, 1);
  system->PlayEmoteByName("wave");
  ASSERT_TRUE(system->IsEmotePending());
  CVisAnimationNode* emote = system->GetMain();
  EXPECT_EQ(emote->GetInElement()->clip, Clip("wave.ska"));
  // The emote began while the job was 1. The change makes its end at step 20 clear the pending
  // mark without starting the idle clip, so the emote's node stays the main one.
  figure.lastJob = 2;
  SetTime(2.0);
  Update();
  EXPECT_FALSE(system->IsEmotePending());
  EXPECT_EQ(system->GetMain(), emote);
  // An emote whose clip cannot be read plays nothing and leaves nothing
  // pending.
  system->PlayEmote("no_such_emote.ska", 6, 0, 0);
  EXPECT_FALSE(system->IsEmotePending());
  EXPECT_EQ(system->GetMain(), emote);
}
