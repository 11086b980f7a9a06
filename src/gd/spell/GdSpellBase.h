#pragma once
// Base of the spell entities (category 16). An ended spell is deleted by the
// registry at the end of the step in which it ended. Saved spells carry their
// game-data spell id in front of the entity record, so that the spell
// factory can choose the class that reads the rest.
//
// A spell that acts on an entity enters itself into that entity's spell list
// (AttachToTarget); the entity runs the spell's damage and kill hooks in the
// list's order, and the spell takes its entry out again when it ends.

#include <cstdint>
#include <vector>

#include "base/BaseStream.h"
#include "gd/entity/GdEntity.h"

class CGdEntityPositioned;
class CGtAttack;
struct SGdDamageList;

class CGdSpellBase : public CGdEntity {
 public:
  static constexpr uint32_t kFlagEnded = 1;

  explicit CGdSpellBase(uint32_t spellId = 0, float spellPower = 1.0f)
      : CGdEntity(kGdCategorySpell, 0), m_spellId(spellId), m_spellPower(spellPower) {}
  // A saved spell, after the spell id, category and sub-category.
  CGdSpellBase(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, uint32_t spellId)
      : CGdEntity(kGdCategorySpell, 0, in, mode, load), m_spellId(spellId) {}

  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override {
    StreamWrite<uint32_t>(out, m_spellId);
    CGdEntity::Save(out, mode, save);
  }

  uint32_t GetSpellId() const { return m_spellId; }
  // The level at which the spell's parameters are read, set by the caster.
  float GetSpellPower() const { return m_spellPower; }
  void SetSpellPower(float power) { m_spellPower = power; }
  uint32_t GetFlags() const { return m_flags; }
  bool IsEnded() const { return (m_flags & kFlagEnded) != 0; }

  // Enters the spell into the spell list of the entity it acts on and
  // remembers it. A figure's attacks are rebuilt when an attack modifier
  // comes or goes.
  void AttachToTarget(CGdEntity& target);
  // The entity the spell acts on (0 for none); the spell classes that keep
  // their target in their records set it again when they are loaded.
  uint32_t GetTargetId() const { return m_targetId; }
  void SetTargetId(uint32_t id) { m_targetId = id; }
  // Ends the spell once: takes its entry out of its target's spell list and
  // forgets its triggers; the registry deletes it at the end of the step.
  virtual void End();

  // The hooks of the entity the spell acts on (see CGdEntityPositioned):
  // they may change the damage list. Nothing by default.
  virtual void OnTargetTakesDamage(CGdEntityPositioned* /*attacker*/, uint32_t /*attackKind*/, SGdDamageList& /*damage*/) {}
  virtual void OnTargetDealsDamage(CGdEntityPositioned* /*victim*/, uint32_t /*attackKind*/, SGdDamageList& /*damage*/) {}
  virtual void OnTargetKills(CGdEntityPositioned* /*victim*/) {}
  // The bearer struck the victim with a blow of the attack kind (the
  // special-attack hook of melee blows).
  virtual void OnTargetHits(CGdEntityPositioned* /*victim*/, uint32_t /*attackKind*/) {}
  // Spells that change the attacks of the figure they act on.
  virtual bool IsAttackModifier() const { return false; }
  virtual void ModifyAttacks(std::vector<CGtAttack>& /*attacks*/) {}
  virtual bool IsForcedBehaviour() const { return false; }
  // A summoning spell whose figures are still to come.
  virtual bool IsSummonPending() const { return false; }
  // The pet a summoning spell holds, 0 for none.
  virtual uint32_t GetSummonedPet() const { return 0; }
  // The spell's running value where it has one (the frenzy's fight-speed
  // reduction in percent).
  virtual float GetCurrentValue() const { return 0.0f; }

 private:
  uint32_t m_spellId;
  float m_spellPower = 1.0f;
  uint32_t m_flags = 0;
  uint32_t m_targetId = 0;
};
