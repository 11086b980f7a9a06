/*
 * Drives the battle analyser on a started test map, with figures ordered to attack one another,
 * and checks what its listener is told. Each Update ages the raised alerts by the frame time
 * passed in, then walks a slice of the figure list under a time budget measured on a separate
 * clock. A finished walk hands one record per side to the listeners, and an attacked own figure
 * may raise an alert. The fixture's clock moves only when told to, so a test chooses between a
 * whole scan in one Update and a scan cut into slices. The last test needs no fixture: it plays
 * the same game twice and compares the step checksums.
 */
#include "log/LogCheckBattleAnalyser.h"

#include <gtest/gtest.h>

#include "gd/GdMain.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdTeamManager.h"
#include "log/LogCmdSender.h"
#include "log/LogGameStart.h"
#include "log/LogPlayers.h"
#include "log/LogTrigger.h"
#include "log/LogTypeBase.h"
#include "platform/PlatformClock.h"
#include "support/GdTestCombat.h"
#include "support/LogTestSession.h"
#include "content/TempFolder.h"

namespace {

// Microseconds that move by `perRead` at every read.
class CStepClock : public plat::IPlatClock {
 public:
  // Returns the value after the advance. With perRead at 0 no time passes inside an Update, so the
  // budget never runs out and each Update finishes a whole scan.
  int64_t GetCounter() override { return now += perRead; }
  int64_t GetFrequency() override { return 1000000; }
  int64_t now = 0;
  int64_t perRead = 0;
};

// Both lists grow by one entry at each finished scan, so their size counts the scans and equal
// indexes belong to the same scan.
struct SHeard : CLogCheckBattleAnalyserListener {
  void OnBattleState(CLogCheckBattleAnalyser*, const SLogBattleSide& o, const SLogBattleSide& e) override {
    own.push_back(o);
    enemy.push_back(e);
  }
  void OnAttackAlert(CLogCheckBattleAnalyser*, float x, float y) override { alerts.push_back({x, y}); }
  std::vector<SLogBattleSide> own;
  std::vector<SLogBattleSide> enemy;
  std::vector<SGdPoint2> alerts;
};

// A session on the test map with its human player (the local one), a team
// hostile to it, and helpers that set figures fighting one another.
class CLogBattleAnalyserTest : public testing::Test {
 protected:
  void SetUp() override {
    CLogTeamSetupList teams;
    teams.Add(LogTestTeamSetup());
    const std::string map = tmp.Path() + "/m.map";
    LogTestWriteMap(map, 3, &teams);
    session.StartMap(map, LogTestGameSetup(1, false));
    s = &session.Game().GetSession();
    // The player lookup below takes no game argument, so this game is made the current one first.
    s->GetGdMain()->MakeCurrent();
    human = LogGetPlayerByGlobalPlayer(100);
    ASSERT_NE(human, nullptr);
    ASSERT_EQ(s->GetCmdSender()->GetLocalPlayer(), human);
    const CGdTeamManager& tm = *s->GetGdMain()->GetIdAdministration().GetTeamManager();
    // Takes the lowest team number that is hostile in both directions, as a relation could hold
    // one way only. 0 stands for none found and fails the assertion after the loop.
    for (uint32_t t = 1; t < 255 && hostile == 0; ++t) {
      if (tm.IsHostile(static_cast<uint8_t>(t), human->GetTeam()) && tm.IsHostile(human->GetTeam(), static_cast<uint8_t>(t))) {
        hostile = static_cast<uint8_t>(t);
      }
    }
    ASSERT_NE(hostile, 0);
    analyser = std::make_unique<CLogCheckBattleAnalyser>(*s, &clock);
    analyser->AddListener(&heard);
  }

  CGdFigure* Own(float x, float z) { return GdTestCreateFighter(human->GetTeam(), x, z, gdtest::kUnitWolf, human->GetId(), true); }
  CGdFigure* Enemy(float x, float z) { return GdTestCreateFighter(hostile, x, z, gdtest::kUnitWolf, 0, true); }
  // The target carries the victim's id and its position at the time of the call. A failed ASSERT
  // leaves only this helper; the test that called it runs on.
  static void Attack(CGdFigure* attacker, CGdFigure* victim) {
    CGdTarget t;
    t.InitEntity(kGdCategoryFigure, victim->GetId(), victim->GetPosition().x, victim->GetPosition().z);
    attacker->GetAspectCombat()->CommandAttack(t, true);
    ASSERT_TRUE(attacker->GetAspectCombat()->IsFighting());
    ASSERT_EQ(attacker->GetAspectCombat()->GetBestCombat().Target.ref.id, victim->GetId());
  }
  // The seconds are frame time and only age the alerts. The scan budget is measured on the clock
  // member instead.
  void Update(float seconds = 0.1f) { analyser->Update(&session.Game().GetTrigger(), seconds); }

  CTestTempFolder tmp{true};
  CTestLogSession session;
  CLogTypeBase* s = nullptr;
  CGdPlayerBase* human = nullptr;
  uint8_t hostile = 0;
  CStepClock clock;
  SHeard heard;
  // Declared last, so it is destroyed first, while the session, clock and listener it was given
  // still exist.
  std::unique_ptr<CLogCheckBattleAnalyser> analyser;
};

TEST_F(CLogBattleAnalyserTest, CountsBothSidesAndAlertsOncePerPlace) {
  CGdFigure* mine = Own(10.0f, 10.0f);
  CGdFigure* other = Own(25.0f, 10.0f);  // 15 m away: within the first alert's radius
  CGdFigure* a = Enemy(12.0f, 10.0f);
  CGdFigure* b = Enemy(27.0f, 10.0f);
  CGdFigure* far = Enemy(42.0f, 42.0f);  // its target lies 45 m away, beyond 30 m: not fighting here
  Attack(a, mine);
  Attack(b, other);
  Attack(far, mine);
  Attack(mine, a);
  mine->SetTask(CGdFigure::kTaskAvatar);
  // Taken before the scan. Of the two own figures only this one was ordered to attack; the other
  // is merely a victim, so the own record is expected to hold this health alone.
  const uint32_t health = static_cast<uint32_t>(mine->GetAspectHealth()->GetCurrent());

  Update();
  ASSERT_EQ(heard.enemy.size(), 1u);
  EXPECT_EQ(heard.enemy[0].figureCount, 2u);
  EXPECT_EQ(heard.enemy[0].levelSum, uint32_t(a->GetLevel()) + b->GetLevel());
  EXPECT_EQ(heard.enemy[0].avatarFighting, 0u);
  EXPECT_GT(heard.enemy[0].healthSum, 0u);
  EXPECT_EQ(heard.own[0], (SLogBattleSide{1, 1, 0, health}));
  // One alert, at the first attacked figure; the second attack lies within 40 m of it.
  ASSERT_EQ(heard.alerts.size(), 1u);
  EXPECT_FLOAT_EQ(heard.alerts[0].x, 10.0f);
  EXPECT_FLOAT_EQ(heard.alerts[0].y, 10.0f);
  // The radius is exclusive: 49.9 is 39.9 m from the alert at 10 and counts as near, 50.0 is
  // exactly 40 m away and does not.
  EXPECT_TRUE(analyser->IsNearAlert(10.0f, 49.9f));
  EXPECT_FALSE(analyser->IsNearAlert(10.0f, 50.0f));

  // The live alert silences the next scans, which still count.
  Update(59.0f);
  EXPECT_EQ(heard.alerts.size(), 1u);
  EXPECT_EQ(heard.enemy.back().figureCount, 2u);
  // 60 s of frame time after it was raised the alert is gone: the next attack alerts again.
  Update(1.0f);
  EXPECT_EQ(heard.alerts.size(), 1u);
  EXPECT_EQ(analyser->GetAlerts().size(), 1u);  // exactly 0 s left is not yet negative
  // The alert has gone 60 - 59 - 1 = 0 and now falls to -0.5, so it is dropped. The scan in this
  // same Update then raises a new one, which still shows the full 60 s because ageing comes before
  // scanning.
  Update(0.5f);
  EXPECT_EQ(heard.alerts.size(), 2u);
  ASSERT_EQ(analyser->GetAlerts().size(), 1u);
  EXPECT_FLOAT_EQ(analyser->GetAlerts()[0].remaining, 60.0f);
}

TEST_F(CLogBattleAnalyserTest, WithoutALocalPlayerScansCompleteWithZeroRecords) {
  CGdFigure* mine = Own(10.0f, 10.0f);
  Attack(Enemy(12.0f, 10.0f), mine);
  // Removed only after the fight is set up, so there are fighters to count. Listeners must still
  // be called at each finished scan, with default records.
  s->GetCmdSender()->SetLocalPlayer(nullptr);
  Update();
  Update();
  ASSERT_EQ(heard.own.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(heard.own[i], SLogBattleSide{});
    EXPECT_EQ(heard.enemy[i], SLogBattleSide{});
  }
  EXPECT_TRUE(heard.alerts.empty());
}

TEST_F(CLogBattleAnalyserTest, PausedNeitherAgesAlertsNorScans) {
  CGdFigure* mine = Own(10.0f, 10.0f);
  Attack(Enemy(12.0f, 10.0f), mine);
  Update();
  ASSERT_EQ(heard.alerts.size(), 1u);
  session.Game().GetTrigger().SetPaused(true);
  // 100 s would carry the 60 s alert well below zero, so an untouched 60 shows that the pause
  // stops ageing as well as scanning.
  Update(100.0f);
  EXPECT_EQ(heard.own.size(), 1u);
  ASSERT_EQ(analyser->GetAlerts().size(), 1u);
  EXPECT_FLOAT_EQ(analyser->GetAlerts()[0].remaining, 60.0f);
  // No trigger at all: the same.
  analyser->Update(nullptr, 100.0f);
  EXPECT_EQ(heard.own.size(), 1u);
  session.Game().GetTrigger().SetPaused(false);
  // The same 100 s now takes effect: the alert falls to -40 and goes, and the scan that follows
  // raises the second one.
  Update(100.0f);
  EXPECT_EQ(heard.own.size(), 2u);
  EXPECT_EQ(heard.alerts.size(), 2u);
}

TEST_F(CLogBattleAnalyserTest, ASliceOfTheScanPerUpdateOverTheListTakenAtItsStart) {
  CGdFigure* mine = Own(10.0f, 10.0f);
  CGdFigure* enemy = Enemy(12.0f, 10.0f);
  Attack(enemy, mine);
  Attack(mine, enemy);
  // 25 µs a read: the 40 µs budget is passed after two figures.
  clock.perRead = 25;
  Update();
  const size_t listed = analyser->GetFigureList().size();
  // Only two figures were made here, so the list also holds others. It must be longer than the two
  // entries of the first slice, or the scan would already be finished below.
  ASSERT_GT(listed, 4u);
  // One figure costs 25 µs and stays within the budget, two cost 50 µs and pass it, so the next
  // slice starts at index 2.
  EXPECT_EQ(analyser->GetScanIndex(), 2u);
  EXPECT_EQ(analyser->GetScanState(), CLogCheckBattleAnalyser::kStateScanning);
  EXPECT_TRUE(heard.own.empty());

  // Made during the scan: not listed until the next one. Deleted: skipped.
  CGdFigure* late = Own(30.0f, 30.0f);
  Attack(Enemy(32.0f, 30.0f), late);
  // The list taken at the start of the scan still names this figure, so a later slice has to cope
  // with an entry that no longer exists.
  delete enemy;
  while (heard.own.empty()) Update();
  EXPECT_EQ(analyser->GetFigureList().size(), listed);
  // Zero on both sides also depends on neither fighter lying in the first slice, which ran before
  // the deletion.
  EXPECT_EQ(heard.enemy.back().figureCount, 0u);
  EXPECT_EQ(heard.own.back().figureCount, 0u);  // its target is gone

  clock.perRead = 0;  // the whole scan in one update
  Update();
  EXPECT_EQ(heard.enemy.back().figureCount, 1u);
  // The new list has lost the deleted enemy and gained the late figure and its attacker: -1 + 2 =
  // +1.
  EXPECT_EQ(analyser->GetFigureList().size(), listed + 1);
}

TEST_F(CLogBattleAnalyserTest, RemovedListenersHearNothing) {
  SHeard second;
  analyser->AddListener(&second);
  // Adding a listener again has no effect: after two scans it has heard two records, not four.
  analyser->AddListener(&second);
  Update();
  analyser->RemoveListener(&heard);
  Update();
  EXPECT_EQ(heard.own.size(), 1u);
  EXPECT_EQ(second.own.size(), 2u);
}

}  // namespace

// The analyser only reads: a fight watched every frame sums alike step by step.
TEST(CLogCheckBattleAnalyser, PerStepChecksumsAreEqualWithAndWithoutAnAnalyser) {
  CTestTempFolder tmp(true);
  CLogTeamSetupList teams;
  teams.Add(LogTestTeamSetup());
  const std::string map = tmp.Path() + "/m.map";
  LogTestWriteMap(map, 3, &teams);
  // Plays 60 steps in a fresh session from the same map file and returns the checksums. The
  // highest enemy count heard goes out through the reference.
  auto run = [&](bool watched, uint32_t& enemies) {
    CTestLogSession session;
    session.StartMap(map, LogTestGameSetup(1, false));
    CLogTypeBase& s = session.Game().GetSession();
    s.GetGdMain()->MakeCurrent();
    CGdPlayerBase* human = LogGetPlayerByGlobalPlayer(100);
    const CGdTeamManager& tm = *s.GetGdMain()->GetIdAdministration().GetTeamManager();
    uint8_t hostile = 1;
    while (!tm.IsHostile(hostile, human->GetTeam())) ++hostile;
    // Four pairs at x 10, 12, 14 and 16, each 4 m apart in z, so that fighting starts without any
    // order.
    for (int i = 0; i < 4; ++i) {
      GdTestCreateFighter(human->GetTeam(), 10.0f + 2.0f * float(i), 10.0f, gdtest::kUnitWolf, human->GetId());
      GdTestCreateFighter(hostile, 10.0f + 2.0f * float(i), 14.0f);
    }
    CLogCheckBattleAnalyser analyser(s);
    SHeard heard;
    analyser.AddListener(&heard);
    std::vector<uint32_t> sums;
    for (int step = 0; step < 60; ++step) {
      const std::vector<uint32_t> one = session.Run(1);
      sums.insert(sums.end(), one.begin(), one.end());
      // The analyser and its listener exist in both runs; only this call differs, so a difference
      // in the sums can come from nothing else.
      if (watched) analyser.Update(&session.Game().GetTrigger(), 0.1f);
    }
    // Without a watched scan the list is empty and the caller's 0 stays. The caller checks for
    // more than 0 after the watched run, as equal sums would prove little if no fight had been
    // seen.
    for (const SLogBattleSide& e : heard.enemy) enemies = std::max(enemies, e.figureCount);
    return sums;
  };
  uint32_t seen = 0;
  uint32_t unseen = 0;
  const std::vector<uint32_t> a = run(true, seen);
  const std::vector<uint32_t> b = run(false, unseen);
  EXPECT_EQ(a, b);
  EXPECT_GT(seen, 0u);  // the fight was watched
}
