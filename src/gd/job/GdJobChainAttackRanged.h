#pragma once
// One ranged attack of a figure: the chain walks the figure into the range of
// its attack (toward a building's nearest ranged place), switches its combat
// off, aims and shoots with the first ranged hit job, recovers with the
// second and finishes. The combat aspect chooses the next attack.

#include <cstdint>

#include "gd/entity/GdBuildingListener.h"
#include "gd/entity/GdFigureListener.h"
#include "gd/entity/GdTarget.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobChainCombat.h"
#include "res/GtAttack.h"

class CGdJobChainAttackRanged : public CGdJobChainCombatBase {
 public:
  static constexpr uint8_t kVersion = 2;
  static constexpr uint8_t kNoPosition = 255;

  CGdJobChainAttackRanged(CGdFigure* figure, const CGdTarget& target, const CGtAttack& attack, bool useForceGoto);
  // After the chain record: u8 version 2 (1: without UseForceGoto); another
  // version throws std::runtime_error.
  CGdJobChainAttackRanged(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode,
                          CGdListenerLoadSaveLoad* load);
  ~CGdJobChainAttackRanged() override;

  void Dump(CBaseStreamTextOutput& out) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void Start(CGdJobManager* manager) override;
  // Cancels the running job; the target is kept until the chain finishes.
  void Interrupt() override;
  void OnJobEnded(uint32_t result) override;

  const CGdTarget& GetCombatTarget() const override { return m_target; }
  const CGtAttack& GetCombatAttack() const override { return m_attack; }
  uint32_t GetCombatSpell() const override { return 0; }

 private:
  class CFigurePart : public CGdFigureListener {
   public:
    explicit CFigurePart(CGdJobChainAttackRanged& chain) : m_chain(chain) {}
    void OnFigureDestroyed(CGdFigure* /*figure*/) override { m_chain.Cancel(); }
    void OnFigureDied(CGdFigure* /*figure*/, uint32_t /*kind*/) override { m_chain.OnTargetDied(false); }

   private:
    CGdJobChainAttackRanged& m_chain;
  };
  class CBuildingPart : public CGdBuildingListener {
   public:
    explicit CBuildingPart(CGdJobChainAttackRanged& chain) : m_chain(chain) {}
    void OnBuildingDying(CGdBuilding* /*building*/, uint32_t /*steps*/) override { m_chain.OnTargetDied(true); }
    void OnBuildingDestroyed(CGdBuilding* /*building*/) override { m_chain.Cancel(); }

   private:
    CGdJobChainAttackRanged& m_chain;
  };

  void OnTargetDied(bool building);
  void ReleaseTarget() override;
  bool IsTargetAttackable() const;
  // Walks when the follower needs to, else shoots; false when the chain
  // finished instead.
  void Approach(const CGdTarget& aim);
  void Shoot();

  CBuildingPart m_buildingPart{*this};
  CFigurePart m_figurePart{*this};
  CGdTarget m_target;
  CGtAttack m_attack;
  uint8_t m_position = kNoPosition;
  uint32_t m_useForceGoto = 0;
};
