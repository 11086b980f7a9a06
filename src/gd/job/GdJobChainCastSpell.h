#pragma once
// One cast of a figure: the chain walks the caster into the spell's range of
// its target, switches its combat off and either winds up and releases the
// spell (cast job, then resolve job in whose first step the spell appears) or,
// for spells the game data marks for dispatch, runs the job the spell id
// selects: war cry, special-ability cast, evisceration, salvo shot, special
// melee blow or instant cast.

#include <cstdint>

#include "gd/entity/GdBuildingListener.h"
#include "gd/entity/GdFigureListener.h"
#include "gd/entity/GdTarget.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobChainCombat.h"
#include "res/GtAttack.h"

// The damage bonus of the special melee blows: every weapon-damage entry
// gains the smaller of the cap and its own share `percent` / 100.
void GdApplyBlowBonus(CGtAttack& attack, float minCap, float maxCap, float percent);

class CGdJobChainCastSpell : public CGdJobChainCombatBase {
 public:
  static constexpr uint8_t kVersion = 2;

  CGdJobChainCastSpell(CGdFigure* figure, const CGdTarget& target, uint32_t spell, bool useForceGoto);
  // After the chain record: u8 version 2 (1: without UseForceGoto); another
  // version throws std::runtime_error.
  CGdJobChainCastSpell(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);
  ~CGdJobChainCastSpell() override;

  void Dump(CBaseStreamTextOutput& out) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void Start(CGdJobManager* manager) override;
  void Interrupt() override;
  void OnJobEnded(uint32_t result) override;
  void Resume() override;

  uint32_t GetSpell() const { return m_spell; }
  const CGdTarget& GetCombatTarget() const override { return m_target; }
  const CGtAttack& GetCombatAttack() const override { return m_noAttack; }
  uint32_t GetCombatSpell() const override { return m_spell; }

 private:
  class CFigurePart : public CGdFigureListener {
   public:
    explicit CFigurePart(CGdJobChainCastSpell& chain) : m_chain(chain) {}
    void OnFigureDestroyed(CGdFigure* figure) override { m_chain.OnTargetDestroyed(figure, nullptr); }
    void OnFigureDied(CGdFigure* /*figure*/, uint32_t /*kind*/) override { m_chain.OnTargetDied(); }

   private:
    CGdJobChainCastSpell& m_chain;
  };
  class CBuildingPart : public CGdBuildingListener {
   public:
    explicit CBuildingPart(CGdJobChainCastSpell& chain) : m_chain(chain) {}
    void OnBuildingDying(CGdBuilding* /*building*/, uint32_t /*steps*/) override { m_chain.RequestEnd(); }
    void OnBuildingDestroyed(CGdBuilding* building) override { m_chain.OnTargetDestroyed(nullptr, building); }

   private:
    CGdJobChainCastSpell& m_chain;
  };

  void OnTargetDied();
  // Exactly one of the two is given.
  void OnTargetDestroyed(CGdFigure* figure, CGdBuilding* building);
  bool IsTargetValid() const;
  void ReleaseTarget() override;
  bool WalkToRange();
  void StartCasting();
  void DispatchInstant();
  void SpecialBlow();
  // A shadowed shadow creature's blow built from the spell itself.
  void ShadowBlow();
  void Salvo();
  void CastNow();
  void AvatarSpellHit();
  void EndAttack();
  void ForgetIncoming();

  CBuildingPart m_buildingPart{*this};
  CFigurePart m_figurePart{*this};
  CGdTarget m_target;
  uint32_t m_spell = 0;
  uint32_t m_useForceGoto = 0;
  CGtAttack m_noAttack;
};
