#pragma once
// Base of the spell entities (category 16). An ended spell is deleted by the
// registry at the end of the step in which it ended. Saved spells carry their
// game-data spell id in front of the entity record, so that the spell
// factory can choose the class that reads the rest.
//
// A spell that acts on an entity enters itself into that entity's spell list;
// the entity runs the spell's damage and kill hooks in the list's order, and
// the spell takes its entry out again when it ends.

#include <cstdint>
#include <string>
#include <vector>

#include "base/BaseStream.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdTarget.h"

class CGdEntityPositioned;
class CGdFigure;
class CGtAttack;
class CResSpell;
struct SGdDamageList;

// Parameters become counts, steps and levels through this one conversion:
// NaN and negatives give 0, values past the range the largest u32.
uint32_t GdParamToCount(double value);
// Milliseconds of a parameter as steps: trunc(ms x 10 x 0.001), the single
// constants evaluated in double.
uint32_t GdMsToSteps(float ms);
// The coarser form of the take-over spells and endure: trunc(ms x 0.01) with
// the single constant, so whole multiples of 100 ms give one step less.
uint32_t GdMsToStepsCoarse(float ms);

// The level table of spell resistance (GdGetLevelResistChance): the
// percentage of a spell of the attacker that the victim resists (0 when
// either is missing).
uint8_t GdSpellResistChance(const CGdEntity* attacker, const CGdEntity* victim);

class CGdSpellBase : public CGdEntity {
 public:
  static constexpr uint32_t kFlagEnded = 1;
  static constexpr uint32_t kFlagTriggers = 2;
  static constexpr uint8_t kVersion = 2;

  // A spell shell without caster or target (the engine's own spells that
  // take their target through AttachToTarget).
  explicit CGdSpellBase(uint32_t spellId = 0, float spellPower = 1.0f);
  // A new spell: applies the stacking rule on an entity target, enters the
  // spell into its spell list and shows the cast effect. The creator
  // registers the spell after the derived constructor returns.
  CGdSpellBase(uint32_t sourceId, uint8_t sourceTeam, uint32_t spellId, float spellPower, const CGdTarget& target,
               bool showCastEffect);
  // A saved spell, after the spell id, category and sub-category.
  CGdSpellBase(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, uint32_t spellId);

  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
  void DumpDesync(CBaseStreamTextOutput& out) override;
  uint8_t GetTeam() const override { return m_sourceTeam; }
  uint32_t GetOwner() const override { return 0; }
  void SetTeam(uint8_t /*team*/) override {}
  bool IsAlive() const override { return true; }
  // Names the spell itself, without a point.
  CGdTarget GetTarget() const override;

  uint32_t GetSpellId() const { return m_spellId; }
  uint32_t GetSource() const { return m_source; }
  const CGdTarget& GetSpellTarget() const { return m_target; }
  // The level at which the spell's parameters are read, set by the caster.
  float GetSpellPower() const { return m_spellPower; }
  void SetSpellPower(float power) { m_spellPower = power; }
  uint32_t GetFlags() const { return m_flags; }
  bool IsEnded() const { return (m_flags & kFlagEnded) != 0; }

  // Enters the spell into the spell list of the entity it acts on and
  // remembers it. A figure's attacks are rebuilt when an attack modifier
  // comes or goes.
  void AttachToTarget(CGdEntity& target);
  // The entity the spell acts on (0 for none).
  uint32_t GetTargetId() const { return m_target.ref.category == kGdCategoryWorld ? 0 : m_target.ref.id; }
  void SetTargetId(uint32_t id) { m_target.ref.id = id; }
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
  // What a live spell of the mana-regeneration id multiplies its bearer's
  // mana regeneration by: its power, unless the class keeps a factor.
  virtual float GetManaRegenFactor() const { return GetSpellPower(); }

  // --- shared operations of the spell classes ---
  // The game-data record, null when the data lacks the id.
  const CResSpell* GetRecord() const;
  float GetParam(uint32_t key, uint32_t subIndex = 0) const;
  uint32_t GetParamCount(uint32_t key, uint32_t subIndex = 0) const { return GdParamToCount(GetParam(key, subIndex)); }
  uint32_t GetParamSteps(uint32_t key, uint32_t subIndex = 0) const { return GdMsToSteps(GetParam(key, subIndex)); }
  // The share of parameter `total` (percent) per repetition of parameter
  // `count`, as a fraction; a count of 0 would divide by zero: it counts as 1.
  float GetParamShare(uint32_t total, uint32_t count) const;
  CGdEntity* GetSourceEntity() const;
  CGdEntity* GetTargetEntity() const;

  // Schedules a trigger of the spell `delay` steps ahead; End cancels it.
  void ScheduleTrigger(uint32_t delay, uint32_t reason);
  // Schedules a trigger at an absolute step; nothing when that step is not
  // after the current one. End cancels it.
  void ScheduleTriggerAt(uint32_t step, uint32_t reason);

  enum EResist : uint32_t { kHit = 0, kImmune = 1, kResisted = 2 };
  uint32_t TestResistance(CGdEntityPositioned* victim, uint32_t attackKind, const SGdDamageList& damage,
                          CGdEntity* attacker, bool checkImmunity) const;
  // Deals the list as a spell hit (kind 3) unless resisted.
  void ApplyDamage(CGdEntityPositioned* victim, uint32_t attackKind, SGdDamageList& damage, CGdEntity* attacker,
                   bool checkImmunity);
  // Heals with the caster's effect bonuses; false for an entity without
  // health or with ability 442.
  bool ApplyHeal(CGdEntity* entity, float amount, bool noHate);
  // Hate for the caster: kind 0 +20, 1 +10, 2 +50.
  void ChangeHate(uint32_t kind, CGdEntity* entity);
  // Ends invisibility and hypnosis, then hate +50 for the caster.
  void ProvokeTarget(CGdEntity* entity, bool showHit);
  // Hands a unit the spell made to the caster's unit-count limit of this
  // spell (made on the first unit, from parameter 46).
  void AddToUnitCountLimit(CGdFigure& unit);
  // Pushes a freeze chain in front of the figure's running chain (not while
  // it talks).
  void FreezeFigure(CGdFigure* figure, uint32_t argument);
  // total / count, at most the maximum when it is not 0; 0 for no count.
  static float DivideAmount(float total, uint32_t count, float maximum);
  // Damage type of the record's damage-type byte (exactly one bit).
  bool GetDamageType(uint32_t& type) const;

  void ShowHitEffect(CGdEntity* entity);
  void ShowResistEffect(CGdEntity* entity);
  void NotifySpellOnEntity(CGdEntity* entity);
  void ShowBuffEffect(CGdEntity* entity);
  // At the target's ground point, or at a walking figure target; with
  // `atAnyFigure` at any figure target, flying ones too.
  void ShowCastEffect(bool atAnyFigure = false);
  void ShakeCamera(float x, float y, float z, double strength);

 protected:
  // For the derived dumps: the header, "Crc: " over the whole checksum, then
  // the base dump; the class closes with DumpClose.
  void DumpOpen(CBaseStreamTextOutput& out, const char* className);
  static void DumpClose(CBaseStreamTextOutput& out, const char* className);
  // "<cls>::<cls>: savefile: wrong version!"
  [[noreturn]] static void ThrowWrongVersion(const char* className);
  void DumpBase(CBaseStreamTextOutput& out);

 private:
  void WriteFields(CBaseStreamOutput& out) const;

  uint32_t m_source = 0;
  uint8_t m_sourceTeam = 255;
  uint32_t m_spellId;
  CGdTarget m_target;
  uint32_t m_flags = 0;
  float m_spellPower = 1.0f;
};
