#pragma once
// One melee strike of a figure: the chain walks the figure into striking
// range of a figure or a building (onto one of the building's melee places),
// switches its combat off for the blow, runs one melee hit job and finishes.
// Choosing the next strike is the combat aspect's business; the chain tells
// it why it ended. It watches its target, so that a dead target ends the walk
// and a target that is gone ends the chain.

#include <cstdint>

#include "gd/entity/GdBuildingListener.h"
#include "gd/entity/GdEntityPositionList.h"
#include "gd/entity/GdFigureListener.h"
#include "gd/entity/GdTarget.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobChainCombat.h"
#include "gd/job/GdPathFollower.h"
#include "res/GtAttack.h"

class CGdJobChainAttackMelee : public CGdJobChainCombatBase {
 public:
  static constexpr uint8_t kVersion = 2;
  // Within this distance of its building place an attacker walks straight onto it.
  static constexpr float kPlaceReach = 5.0f;

  CGdJobChainAttackMelee(CGdFigure* figure, const CGdTarget& target, const CGtAttack& attack, bool useForceGoto);
  // After the chain record, in savegames: u8 version 2 (1: without
  // UseForceGoto), the target, the attack, the place index and three u32
  // flags; another version throws std::runtime_error. A place index beyond
  // the building's places counts as none when it is used.
  CGdJobChainAttackMelee(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode,
                         CGdListenerLoadSaveLoad* load);
  // Lets go of the target if the chain never finished.
  ~CGdJobChainAttackMelee() override;

  void Dump(CBaseStreamTextOutput& out) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  // Without a job true, else the job's answer.
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void Start(CGdJobManager* manager) override;
  // Marks the chain cancelled and passes the request to the job; a chain
  // without a job waits.
  // Lets go of the target and cancels the job: an interrupted attack is
  // never continued.
  void Interrupt() override;
  void OnJobEnded(uint32_t result) override;
  // Tells the combat aspect (0) and finishes with 1.
  // Lets go of the target and gives the combat back, once.

  // The distance range a walk toward a figure target keeps: melee contact,
  // or for a ground attacker the far reach of the giant of unit 1692.
  static SGdRange FigureWalkRange(const CGdFigure& attacker, const CGdFigure& victim);
  // Whether the walk toward a figure target would fail at once: the attacker
  // is out of that range and no spot around the target is free for it (the
  // melee followers' own test when they are made). `sector`: the attacker's
  // path-grid sector.
  static bool IsFigureTargetCrowded(const CGdFigure& attacker, uint32_t sector, const CGdFigure& victim);

  const CGdTarget& GetCombatTarget() const override { return m_target; }
  const CGtAttack& GetCombatAttack() const override { return m_attack; }
  uint32_t GetCombatSpell() const override { return 0; }

  const CGdTarget& GetTarget() const { return m_target; }
  uint8_t GetBuildingPlace() const { return m_placeIndex; }
  uint32_t GetUseForceGoto() const { return m_useForceGoto; }

 private:
  // The parts that listen to the target.
  class CFigurePart : public CGdFigureListener {
   public:
    explicit CFigurePart(CGdJobChainAttackMelee& chain) : m_chain(chain) {}
    void OnFigureDestroyed(CGdFigure* /*figure*/) override { m_chain.Cancel(); }
    void OnFigureDied(CGdFigure* /*figure*/, uint32_t /*kind*/) override { m_chain.OnTargetDied(); }

   private:
    CGdJobChainAttackMelee& m_chain;
  };
  class CBuildingPart : public CGdBuildingListener {
   public:
    explicit CBuildingPart(CGdJobChainAttackMelee& chain) : m_chain(chain) {}
    void OnBuildingDying(CGdBuilding* /*building*/, uint32_t /*steps*/) override { m_chain.OnTargetDied(); }
    void OnBuildingDestroyed(CGdBuilding* /*building*/) override { m_chain.Cancel(); }

   private:
    CGdJobChainAttackMelee& m_chain;
  };

  void OnTargetDied();
  void InitTarget();
  void ReleaseTarget() override;
  bool IsTargetAttackable() const;
  void NextStep(bool afterWalk);
  void NextStepBuilding(bool afterWalk, CGdBuilding& building);
  // A walking job toward the target of the follower just made.
  void Walk();
  void Strike();
  // The place index, 255 when it lies beyond the building's places.
  uint8_t PlaceIndex(const CGdEntityPositionList& places);

  CBuildingPart m_buildingPart{*this};
  CFigurePart m_figurePart{*this};
  CGdTarget m_target;
  CGtAttack m_attack;
  uint8_t m_placeIndex = CGdEntityPositionList::kNone;
  uint32_t m_rangeWalk = 0;
  uint32_t m_useForceGoto = 0;
};
