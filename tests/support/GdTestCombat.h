#pragma once
// Stand-ins for fights in simulation tests that run without path finding or
// without buildings: a follower that walks a figure straight at its target
// until it is in range (for every walking and flying kind), and a building
// that offers melee and ranged places around it and tells its attackers of
// its end. Also a combat observer that records what it hears.

#include <cstdint>
#include <string>
#include <vector>

#include "gd/GdPlugins.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdCombatBuildingSite.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdTarget.h"
#include "gd/job/GdPathFollower.h"

class CGdFigure;

// Walks straight at the target's current place at the figure's run speed and
// arrives once in range: the range kinds by the range (the figures' radii
// when it is empty), the others within 0.25 m. Its record: u8 kind, the
// target and the range.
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

// A building with melee places (a transform per size class) and ranged
// places; it keeps their occupants and counts and tells its combat
// listeners when it dies or goes. It is attackable and has health and
// armour, so that figures fight it. Not stored.
class CTestCombatBuilding : public CGdBuilding, public IGdBuildingCombatSite {
 public:
  struct SPlace {
    SGdBuildingPlace place;
    uint16_t incomingEnemy = 0;
  };

  CTestCombatBuilding(const CGeoVector3& position, uint8_t team, float health);
  ~CTestCombatBuilding() override;

  int Trigger(uint32_t /*reason*/) override { return 1; }
  CGdTarget GetTarget() const override;
  bool IsAlive() const override;
  float TakeDamage(uint32_t attackerId, uint32_t attackKind, SGdDamageList& damage) override;

  // A place with the class-1 point (the other classes at the same point
  // unless given) facing along the forward axis.
  void AddPlace(const CGeoVector3& point, const CGeoVector3& forward, bool allClasses = true);
  void AddRangedPlace(const CGeoVector3& point);
  const std::vector<SPlace>& GetPlaces() const { return m_places; }
  void SetOccupant(uint8_t index, uint32_t id) { m_places[index].place.entity = id; }
  // Kills it: its listeners hear that it dies.
  void Kill();
  // Calls that named a place beyond the list (a caller's fault).
  uint32_t GetBadPlaceCalls() const { return m_badPlaceCalls; }

  uint32_t GetPlaceCount() const override { return static_cast<uint32_t>(m_places.size()); }
  SGdBuildingPlace GetPosition(uint8_t index) const override;
  SGdBuildingPlace FindPosition(const CGdFigure& figure, bool onlyFree, uint8_t& index, bool checkCrowd) override;
  SGdBuildingPlace GetFirstPosition(uint8_t sizeClass, uint32_t sector) override;
  bool Occupy(uint8_t index, const CGdFigure& figure) override;
  bool Release(uint32_t figureId) override;
  void IncIncomingEnemy(uint8_t index) override;
  void DecIncomingEnemy(uint8_t index) override;
  std::vector<CGeoTransform> GetRangedPlaces() const override { return m_ranged; }
  void AddCombatListener(IGdBuildingCombatListener* listener, const char* tag) override {
    m_listeners.Add(listener, tag);
  }
  void RemoveCombatListener(IGdBuildingCombatListener* listener) override { m_listeners.Remove(listener); }
  const CGdListenerList<IGdBuildingCombatListener>& GetCombatListeners() const { return m_listeners; }

 private:
  std::vector<SPlace> m_places;
  std::vector<CGeoTransform> m_ranged;
  CGdListenerList<IGdBuildingCombatListener> m_listeners;
  bool m_dead = false;
  uint32_t m_badPlaceCalls = 0;
};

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
