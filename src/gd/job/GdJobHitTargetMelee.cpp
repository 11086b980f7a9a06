/*
 * Carries out one melee swing as a job with two timed events: the blow a little past the middle
 * and the end of the swing. The first constructor works out both steps and schedules them, and
 * Trigger then runs DoHit at the blow and ends the job at the end. DoHit gathers the victims,
 * rolls for hits, deals the damage and calls the hooks of the attacker's spells. RequestEnd and
 * Cancel stop the swing early, and whether the blow has already fallen decides what RequestEnd
 * does. Victims and spells are looked up by id at each use, because damage and hooks can remove
 * entities in the middle of a blow.
 */
#include "gd/job/GdJobHitTargetMelee.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "base/BaseStream.h"
#include "base/DbgLogger.h"
#include "gd/ability/GdAbilityBase.h"
#include "gd/ability/GdAbilityEffectBonus.h"
#include "gd/aspect/GdAspectAttributesBase.h"
#include "gd/aspect/GdAspectCollision.h"
#include "gd/aspect/GdAspectHate.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtRandom.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/job/GdJobChain.h"
#include "gd/spell/GdSpellBase.h"
#include "gd/spell/GdSpellFactory.h"
#include "gd/world/GdSpatialQuery.h"
#include "res/ResUnitBase.h"

namespace {
// Ten steps to the second, so 1000 ms become 10 steps. The float constant is widened to double,
// which keeps its rounding in the product.
constexpr double kHitTargetMeleeMsToSteps = 10.0 * static_cast<double>(0.001f);
constexpr double kHitShare = static_cast<double>(0.55f);
// A swing longer than this many steps (over three years of play) is cut.
constexpr double kLongestSwing = 1.0e9;
constexpr uint32_t kAbilityCleave = 52;
constexpr uint32_t kAbilityTripleBlow = 448;
constexpr float kCleaveHeight = 2.0f;

// Any one of these spells makes DoHit turn the weapon part of the damage into kGdDamageHoly.
bool IsConverting(const CGdEntity& attacker) {
  return attacker.HasSpell(89) || attacker.HasSpell(256) || attacker.HasSpell(130) || attacker.HasSpell(294);
}

// A victim without the armour aspect counts as having armour 0.
float Armour(const CGdEntity& victim) {
  const auto* armour = static_cast<const CGdAspectAttributesBase*>(victim.GetAspect(kGdAspectTypeArmorClass));
  return armour ? armour->GetCurrent() : 0.0f;
}

// The message needs exactly one %i, which receives the current step.
void Warn(const char* message) {
  CDbgLogger::Instance()->LogFormatted(kLogWarn, "GD", message, static_cast<int>(GdCurrentStep()));
}
}  // namespace

CGdJobHitTargetMelee::CGdJobHitTargetMelee(CGdJobChain* chain, const CGdTarget& target, const CGtAttack& attack,
                                           uint32_t type, uint32_t ignoreHitChance)
    : CGdJob(chain, type, true), m_target(target), m_attack(attack), m_ignoreHitChance(ignoreHitChance) {
  const uint32_t now = GdCurrentStep();
  m_startStep = now;
  const CGdFigure* figure = GetFigure();
  // Dual wielding shortens the swing to four fifths. With FightDuration 1000 and a speed factor of
  // 1 it takes 8 steps instead of 10, and the blow falls at step 4 instead of 5, since fractions
  // are dropped.
  const float f = figure && (figure->GetFlags() & CGdFigure::kFlagDualWield) ? 0.8f : 1.0f;
  const float s = figure ? figure->GetMeleeSpeedFactor() : 1.0f;
  double steps = static_cast<double>(m_attack.FightDuration) * static_cast<double>(f) * static_cast<double>(s) *
                 kHitTargetMeleeMsToSteps;
  // NaN and infinity are sorted out first because clamp would let a NaN through. The upper limit
  // keeps the value within what the cast to uint32_t can hold.
  steps = std::isfinite(steps) ? std::clamp(steps, 0.0, kLongestSwing) : 0.0;
  m_endStep = m_startStep + static_cast<uint32_t>(steps);
  // Reached when the duration comes to less than one step; the end is then moved one step ahead so
  // that it lies in the future.
  if (!(m_endStep > now)) {
    Warn("[%i] CGdJobHitTargetMelee::CGdJobHitTargetMelee: JobDuration <= 0!");
    m_endStep = m_startStep + 1;
  }
  uint32_t hit = m_startStep + static_cast<uint32_t>(static_cast<double>(m_endStep - m_startStep) * kHitShare);
  // A swing of one step gives 0.55, cut to 0, so the blow would fall on the current step. It is
  // moved to the next one, where the end falls too; a swing of two steps already gives 1.
  if (!(hit > now)) {
    Warn("[%i] CGdJobHitTargetMelee::CGdJobHitTargetMelee: JobDuration less then 150ms!");
    hit = now + 1;
  }
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) {
    triggers->ScheduleAt(this, hit, kTriggerHit);
    triggers->ScheduleAt(this, m_endStep, kTriggerEnd);
  }
}

CGdJobHitTargetMelee::CGdJobHitTargetMelee(CGdJobChain* chain, uint32_t type, CBaseStreamInputSeekable& in,
                                           uint32_t mode, CGdListenerLoadSaveLoad* load)
    : CGdJob(chain, type, in, mode, load) {
  // Fields are read in exactly the order Save writes them. No trigger is scheduled in this
  // constructor.
  if (mode != kGdModeSavegame) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version < 2 || version > kVersion) {
    throw std::runtime_error("CGdJobHitTargetMelee::CGdJobHitTargetMelee: savefile: wrong version!");
  }
  m_hitTriggerCalled = StreamRead<uint32_t>(in);
  m_target.Read(in);
  m_attack.Load(in);
  m_startStep = StreamRead<uint32_t>(in);
  m_endStep = StreamRead<uint32_t>(in);
  m_ignoreHitChance = StreamRead<uint32_t>(in);
  // Older records end before this field, and the member then keeps its initial value.
  if (version >= 4) m_cancelSpellToo = StreamRead<uint32_t>(in);
}

void CGdJobHitTargetMelee::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdJob::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint32_t>(out, m_hitTriggerCalled);
  m_target.Write(out);
  m_attack.Save(out);
  for (uint32_t v : {m_startStep, m_endStep, m_ignoreHitChance, m_cancelSpellToo}) StreamWrite<uint32_t>(out, v);
}

// Covers the same fields in the same order as Save, without the version byte. A new field belongs
// in Save, the loading constructor, Dump and here.
void CGdJobHitTargetMelee::WriteCrc(CBaseStreamOutput& out) {
  // Without the job type.
  StreamWrite<uint32_t>(out, m_hitTriggerCalled);
  m_target.WriteCrc(out);
  m_attack.WriteCrc(out);
  for (uint32_t v : {m_startStep, m_endStep, m_ignoreHitChance, m_cancelSpellToo}) StreamWrite<uint32_t>(out, v);
}

void CGdJobHitTargetMelee::Dump(CBaseStreamTextOutput& out) {
  const uint32_t crc = ComputeCrc();
  out.Write("# CGdJobHitTargetMelee #\n");
  GdDumpLine(out, "Crc", crc);
  CGdJob::Dump(out);
  GdDumpLine(out, "HitTriggerCalled", m_hitTriggerCalled);
  m_target.Dump(out);
  m_attack.Dump(out);
  GdDumpLine(out, "StartStep", m_startStep);
  GdDumpLine(out, "EndStep", m_endStep);
  GdDumpLine(out, "IgnoreHitChance", m_ignoreHitChance);
  GdDumpLine(out, "CancelSpellToo", m_cancelSpellToo);
  out.Write("# \\CGdJobHitTargetMelee #\n");
}

int CGdJobHitTargetMelee::Trigger(uint32_t reason) {
  if (reason == kTriggerEnd) {
    EndJob(kGdJobResultDone);
  } else if (reason == kTriggerHit) {
    // Set before the blow so that a RequestEnd arriving while DoHit runs lets the swing finish
    // instead of ending the job.
    m_hitTriggerCalled = 1;
    DoHit();
  }
  return 1;
}

void CGdJobHitTargetMelee::EndOwnCancelSpells() {
  if (const CGdFigure* figure = GetFigure()) EndCancelSpells(figure->GetSpellList(), m_cancelSpellToo);
  // With the id at 0 a later call does nothing, so RequestEnd followed by Cancel ends the spells
  // once.
  m_cancelSpellToo = 0;
}

// Before the blow the job ends at once and no damage is dealt. After it the swing plays on until
// its end trigger, which reports it as done.
void CGdJobHitTargetMelee::RequestEnd() {
  EndOwnCancelSpells();
  if (m_hitTriggerCalled) {
    if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->Remove(this, kTriggerHit);
    return;
  }
  EndJob(kGdJobResultEndedEarly);
}

// Unlike RequestEnd, this does not wait for the swing to play out after the blow.
void CGdJobHitTargetMelee::Cancel() {
  EndOwnCancelSpells();
  EndJob(kGdJobResultEndedEarly);
}

void CGdJobHitTargetMelee::EndCancelSpells(const std::vector<SGdSpellEntry>& spells, uint32_t spellId) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (spellId == 0 || !registry) return;
  // Ending a spell takes it out of the bearer's list: walk a copy.
  const std::vector<SGdSpellEntry> copy = spells;
  for (const SGdSpellEntry& e : copy) {
    if (e.spellId != spellId) continue;
    // The lookup is repeated for each entry, and an id that no longer leads to a spell is passed
    // over.
    if (auto* spell = dynamic_cast<CGdSpellBase*>(registry->GetEntity(e.spellEntityId))) spell->End();
  }
}

// Expects a registry, which DoHit has checked, and a list that the hooks cannot change, which is
// why DoHit passes its own copy.
void CGdJobHitTargetMelee::CallHitHooks(CGdEntityPositioned& victim, const std::vector<SGdSpellEntry>& spells) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  for (const SGdSpellEntry& e : spells) {
    if (auto* spell = dynamic_cast<CGdSpellBase*>(registry->GetEntity(e.spellEntityId))) {
      spell->OnTargetHits(&victim, kGdAttackKindMelee);
    }
  }
}

// Adds the ids of hostile figures within reach that share the attacker's flying state. Unless
// allAround is set, only those in the half circle toward the target count. The target gets no
// special treatment and must pass the same tests.
void CGdJobHitTargetMelee::CollectVictims(CGdFigure& attacker, const CGdEntityPositioned& target,
                                          std::vector<uint32_t>& victims, bool allAround) {
  // A radius of 0.6 gives a reach of (0.6 + 0.4) * 2 = 2.0.
  const float reach = (SizeClassToRadius(attacker.GetRadiusClass()) + 0.4f) * 2.0f;
  const CGeoVector3& a = attacker.GetWorldPosition();
  const CGeoVector3& t = target.GetWorldPosition();
  float dx = t.x - a.x;
  float dz = t.z - a.z;
  const float length = std::sqrt(dx * dx + dz * dz);
  // When both stand on the same spot the direction stays zero, every product below is 0, and
  // nobody is dropped for standing behind.
  if (length > 0.0f) {
    dx /= length;
    dz /= length;
  }
  CGdSpatialQuery query;
  query.QueryCircle({a.x, a.z}, reach, SGdCategoryMask{0x2, 0});
  const SGdCylinder cylinder{a, reach, kCleaveHeight};
  while (CGdEntityPositioned* e = query.Next()) {
    auto* figure = dynamic_cast<CGdFigure*>(e);
    if (!figure || figure == &attacker) continue;
    if (!figure->IsHostileTeam(attacker.GetTeam()) || figure->IsFlying() != attacker.IsFlying()) continue;
    const auto* collision = dynamic_cast<const CGdAspectCollisionCylinder*>(figure->GetAspect(kGdAspectTypeCollision));
    if (!collision || !collision->IntersectsCylinder(cylinder)) continue;
    if (!allAround) {
      const CGeoVector3& p = figure->GetWorldPosition();
      float fx = p.x - a.x;
      float fz = p.z - a.z;
      const float fl = std::sqrt(fx * fx + fz * fz);
      if (fl > 0.0f) {
        fx /= fl;
        fz /= fl;
      }
      // The product is negative for figures behind the attacker. One exactly to the side gives 0
      // and is still hit.
      if (dx * fx + dz * fz < 0.0f) continue;
    }
    victims.push_back(figure->GetId());
  }
}

void CGdJobHitTargetMelee::DoHit() {
  if (m_attack.Damage.empty()) return;
  CGdFigure* attacker = GetFigure();
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!attacker || !registry) return;
  // Taken before any damage, so the hooks and the final EndCancelSpells work on the spells the
  // attacker bore when the blow began.
  const std::vector<SGdSpellEntry> spells = attacker->GetSpellList();
  const uint32_t cancelSpell = m_cancelSpellToo;
  auto* victim = dynamic_cast<CGdEntityPositioned*>(registry->GetEntityByRef(m_target.ref));
  if (victim) {
    CGtAttack converted;
    const bool converting = IsConverting(*attacker);
    if (converting) {
      // Converts a copy, so that m_attack keeps its own damage types for saving and for the report
      // of a miss.
      converted = m_attack;
      for (SGtAttackDamage& d : converted.Damage) {
        if (d.DamageType == kGdDamageWeapon) d.DamageType = kGdDamageHoly;
      }
    }
    const uint32_t attackerId = attacker->GetId();
    if (victim->GetCategory() == kGdCategoryFigure) {
      // By id: a blow may end a figure the search found.
      std::vector<uint32_t> victims;
      // An attack that ignores the hit chance does not cleave either.
      if (attacker->HasAbility(kAbilityCleave) && !m_ignoreHitChance) CollectVictims(*attacker, *victim, victims, false);
      if (attacker->HasSpell(130) || attacker->HasSpell(294) || attacker->HasSpell(347)) {
        CollectVictims(*attacker, *victim, victims, true);
      }
      // Without an area search, or when it finds nobody, the blow goes to the target alone. An
      // attacker aiming at itself hits no one.
      if (victims.empty() && victim != attacker) victims.push_back(victim->GetId());
      CGtRandom& random = GdRequireRandom("CGdJobHitTargetMelee::DoHit");
      // Rolled once for the whole blow, so the spell is cast on every victim hit or on none.
      // Without a ProcSpell no number is drawn.
      const bool proc = m_attack.ProcSpell != 0 && random.Next(100) <= m_attack.ProcChance;
      // The share of armour that still counts. Bonuses of 0.2 and 0.1 leave 0.7, so armour 50
      // protects like 35.
      float pierce = 1.0f;
      for (const CGdAbilityBase* ability : attacker->GetAbilities()) {
        if (ability->IsEffectBonus()) pierce -= static_cast<const CGdAbilityEffectBonus*>(ability)->GetArmorPierceBonus();
      }
      for (uint32_t id : victims) {
        // The attacker can die from what its blow sets off. The break leaves only the victim loop,
        // so the cancel spells are still ended below.
        if (!attacker->IsAlive()) break;
        auto* m = dynamic_cast<CGdEntityPositioned*>(registry->GetEntity(id));
        if (!m || !m->IsAttackable(attacker) || !m->IsAlive()) continue;
        if (!m_ignoreHitChance) {
          const uint32_t chance = GdGetMeleeHitChance(attacker, m);
          if (random.Next(100) > chance) {
            // A miss still draws hate to the attacker and is reported to the figure, but deals no
            // damage and skips the hooks and the proc spell.
            if (auto* hate = static_cast<CGdAspectHate*>(m->GetAspect(kGdAspectTypeHate))) {
              hate->AddHate1(attacker->GetRef());
            }
            const SGdDamageList missed = SGdDamageList::FromAttack(m_attack, 0.0f);
            if (auto* figure = dynamic_cast<CGdFigure*>(m)) {
              figure->NotifyHealthChanged(attackerId, kGdAttackKindMelee, missed, 1);
            }
            continue;
          }
        }
        const float armour = pierce * Armour(*m);
        SGdDamageList damage = SGdDamageList::FromAttack(m_attack, armour);
        if (converting) damage.Fill(converted, armour);
        m->TakeDamage(attackerId, kGdAttackKindMelee, damage);
        if (!attacker->IsAlive()) break;
        // Only the chosen target takes the two extra blows, not others caught in the sweep. They
        // reuse the same damage list without another hit roll.
        if (attacker->HasAbility(kAbilityTripleBlow) && id == m_target.ref.id) {
          bool died = false;
          for (int blow = 0; blow < 2 && !died; ++blow) {
            if (!m->IsAlive()) continue;
            m->TakeDamage(attackerId, kGdAttackKindMelee, damage);
            died = !attacker->IsAlive();
          }
          if (died) break;
        }
        // Called once per victim, even after three blows and even if the victim has died from
        // them.
        CallHitHooks(*m, spells);
        if (proc) {
          GdCreateSpellById(attackerId, attacker->GetTeam(), m_attack.ProcSpellPowerFactor,
                            m_attack.ProcSpell, m->GetTarget());
        }
      }
    } else if (victim->GetCategory() == kGdCategoryBuilding && victim->IsAttackable(attacker)) {
      // Buildings are hit without a roll and with their full armour; abilities, pierce bonuses and
      // the proc spell play no part.
      const float armour = Armour(*victim);
      SGdDamageList damage = SGdDamageList::FromAttack(m_attack, armour);
      if (converting) damage.Fill(converted, armour);
      victim->TakeDamage(attackerId, kGdAttackKindMelee, damage);
      CallHitHooks(*victim, spells);
    }
  }
  // Also reached when the target is gone or the attacker has died.
  EndCancelSpells(spells, cancelSpell);
}

// The result is a percentage, halved by either spell on the victim. The attacker has no influence,
// and a null victim gives 100.
uint32_t GdGetMeleeHitChance(const CGdEntity* /*attacker*/, const CGdEntity* victim) {
  return victim && (victim->HasSpell(215) || victim->HasSpell(292)) ? 50 : 100;
}

uint8_t GdGetLevelResistChance(const CGdEntity* first, const CGdEntity* second) {
  if (!first || !second) return 0;
  auto level = [](const CGdEntity* e) {
    const auto* positioned = dynamic_cast<const CGdEntityPositioned*>(e);
    const bool leveled = e->GetCategory() == kGdCategoryFigure || e->GetCategory() == kGdCategoryBuilding;
    // Anything but a figure or building counts as level 0.
    return positioned && leveled ? static_cast<float>(positioned->GetLevel()) : 0.0f;
  };
  const float l1 = level(first);
  const float l2 = level(second);
  struct SRow {
    float factor;
    uint8_t result;
  };
  // The factors must rise from row to row because the first match wins. With levels 20 and 24, 24
  // is above 20 * 1.0 but not above 20 * 1.25 = 25, so the result is 20. From level 46 on, beyond
  // 20 * 2.25 = 45, it is 100.
  constexpr SRow kRows[] = {{0.5f, 0}, {0.75f, 3}, {1.0f, 10}, {1.25f, 20}, {1.5f, 35}, {1.75f, 50}, {2.0f, 70},
                            {2.25f, 85}};
  for (const SRow& row : kRows) {
    if (l2 <= l1 * row.factor) return row.result;
  }
  return 100;
}
