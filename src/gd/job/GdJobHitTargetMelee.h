#pragma once
// One melee blow: a timed job as long as the attack's fight duration that
// lands its blow a little past the middle (55 %) and then waits for the end
// of the swing. The blow rolls the hit chance, finds cleave victims, builds
// the damage lists from the attack, applies them, runs the attacker's hit
// hooks and may cast the attack's proc spell. The melee chain runs it as job
// type 5; the cast-spell chain's special blows as type 28, without the hit
// roll and with a spell to end with the job.

#include <cstdint>
#include <vector>

#include "gd/entity/GdEntity.h"
#include "gd/entity/GdTarget.h"
#include "gd/job/GdJob.h"
#include "res/GtAttack.h"

class CGdEntityPositioned;
class CGdFigure;

class CGdJobHitTargetMelee : public CGdJob {
 public:
  static constexpr uint8_t kVersion = 4;
  static constexpr uint32_t kTriggerEnd = 1;
  static constexpr uint32_t kTriggerHit = 3;

  // The figure stops; the blow falls at 55 % of the swing, at the earliest
  // in the next step (both logged when the swing is too short).
  CGdJobHitTargetMelee(CGdJobChain* chain, const CGdTarget& target, const CGtAttack& attack, uint32_t type,
                       uint32_t ignoreHitChance);
  // After the job record: u8 version 4 (2 and 3 without CancelSpellToo);
  // another version throws std::runtime_error.
  CGdJobHitTargetMelee(CGdJobChain* chain, uint32_t type, CBaseStreamInputSeekable& in, uint32_t mode,
                       CGdListenerLoadSaveLoad* load);

  int Trigger(uint32_t reason) override;
  // Before the blow the job ends at once (2); after it the swing ends.
  void RequestEnd() override;
  void Cancel() override;
  void Dump(CBaseStreamTextOutput& out) override;
  bool IsInterruptible() const override { return true; }
  bool IsCancelable() const override { return m_hitTriggerCalled == 0; }
  void WriteCrc(CBaseStreamOutput& out) override;
  uint32_t GetStartStep() const override { return m_startStep; }
  uint32_t GetEndStep() const override { return m_endStep; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;

  void SetCancelSpellToo(uint32_t spellId) { m_cancelSpellToo = spellId; }
  uint32_t GetCancelSpellToo() const { return m_cancelSpellToo; }
  const CGdTarget& GetTarget() const { return m_target; }

  // The blow: public for the chains that strike at once.
  void DoHit();

 private:
  // Hostile figures of the attacker's flying state within its reach: in
  // front of it, or all around.
  static void CollectVictims(CGdFigure& attacker, const CGdEntityPositioned& target,
                             std::vector<uint32_t>& victims, bool allAround);
  static void CallHitHooks(CGdEntityPositioned& victim, const std::vector<SGdSpellEntry>& spells);
  static void EndCancelSpells(const std::vector<SGdSpellEntry>& spells, uint32_t spellId);
  void EndOwnCancelSpells();

  uint32_t m_hitTriggerCalled = 0;
  CGdTarget m_target;
  CGtAttack m_attack;
  uint32_t m_startStep = 0;
  uint32_t m_endStep = 0;
  uint32_t m_ignoreHitChance = 0;
  uint32_t m_cancelSpellToo = 0;
};

// The chance in percent that a melee blow of the attacker hits the victim:
// 50 while the victim carries spell 215 or 292, else 100.
uint32_t GdGetMeleeHitChance(const CGdEntity* attacker, const CGdEntity* victim);
// The chance in percent that the second resists a spell of the first, by
// the ratio of their levels; 0 when either is missing.
uint8_t GdGetLevelResistChance(const CGdEntity* first, const CGdEntity* second);
