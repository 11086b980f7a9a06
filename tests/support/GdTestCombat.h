#pragma once
// Stand-ins for fights in simulation tests that run without path finding: a
// follower that walks a figure straight at its target until it is in range
// (for every walking and flying kind). Also a combat observer that records
// what it hears.

#include <cstdint>
#include <string>
#include <vector>

#include "gd/GdPlugins.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/entity/GdTarget.h"
#include "gd/job/GdPathFollower.h"
#include "content/GdTestGameData.h"

class CGdFigure;

// Walks straight at the target's current place at the figure's run speed and
// arrives once in range: the range kinds by the range (the figures' radii
// when it is empty), the others within 0.25 m; a figure with no run speed is
// stuck. Its record: u8 kind, the target and the range.
class CTestStraightFollower : public IGdPathFollower {
 public:
  CTestStraightFollower(uint8_t kind, CGdFigure* figure, const CGdTarget& target, const SGdRange& range);
  CTestStraightFollower(uint8_t kind, CGdFigure* figure, CBaseStreamInputSeekable& in);

  bool IsFinished() const override { return m_finished; }
  uint32_t Update() override;
  float GetRemainingPathLength() override;
  uint32_t GetState() const override { return m_finished ? kGdPathStateArrived : kGdPathStateFollow; }
  void BeginSwap(const CGeoVector3& /*position*/) override {}
  void Save(CBaseStreamOutput& out, uint32_t mode) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Dump(CBaseStreamTextOutput& out) override;

 private:
  bool InRange();

  CGdFigure* m_figure;
  CGdTarget m_target;
  SGdRange m_range;
  bool m_finished = false;
};

// Registers the straight follower under every follower kind (0 to 10), and
// records the kinds asked for when `kinds` is given.
void GdTestRegisterStraightFollowers(SGdPlugins& plugins);
// The kinds of the followers made since the last call, in order (tests).
std::vector<uint8_t> GdTestTakeFollowerKinds();

// A figure of the test data's NPC unit (a wolf unless given) of the team at
// (x, z), of the owner; with `scanLocked` its combat never scans (tests that
// drive the chains themselves).
CGdFigure* GdTestCreateFighter(uint8_t team, float x, float z, uint32_t unit = gdtest::kUnitWolf, uint32_t owner = 0,
                               bool scanLocked = false);

// Records the notifications of a combat aspect by their names ("idle",
// "alert", "engaged", "enemies", "destroyed").
class CTestCombatWatcher : public CGdAspectCombatStateChangeListener {
 public:
  void OnCombatIdle(CGdAspectCombat* /*aspect*/) override { log.push_back("idle"); }
  void OnCombatAlert(CGdAspectCombat* /*aspect*/) override { log.push_back("alert"); }
  void OnCombatEngaged(CGdAspectCombat* /*aspect*/) override { log.push_back("engaged"); }
  void OnEnemiesSighted(CGdAspectCombat* /*aspect*/) override { log.push_back("enemies"); }
  void OnCombatAspectDestroyed(CGdAspectCombat* aspect) override {
    log.push_back("destroyed");
    aspect->RemoveListener(this);
  }
  std::vector<std::string> log;
};
