/*
 * Carries the life of a spell entity from cast or load to its end, plus the damage, heal, hate and
 * display steps that concrete spells build on. A new spell enters itself into its target's spell
 * list, may schedule triggers, and End undoes both and sets the ended flag, after which no further
 * trigger is accepted. Source and target are kept as ids and looked up in the registry on each
 * use, so a caster or target that has gone shows up as null, not as a stale pointer. Save, load
 * and checksum depend on one shared field order.
 */
#include "gd/spell/GdSpellBase.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "base/BaseChecksum32.h"
#include "gd/ability/GdAbilityEffectBonus.h"
#include "gd/aspect/GdAspectAttributesBase.h"
#include "gd/aspect/GdAspectHate.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtRandom.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdTerrain.h"
#include "gd/job/GdJob.h"
#include "gd/job/GdJobChainFreeze.h"
#include "gd/job/GdJobHitTargetMelee.h"
#include "gd/job/GdJobManager.h"
#include "gd/spell/GdCastSpell.h"
#include "res/ResMain.h"

namespace {
constexpr uint32_t kAbilityNoHeal = 442;
// Invisibility and the hypnosis spells, which a provocation ends.
constexpr uint32_t kProvokeEnds[] = {449, 86, 208, 260, 261, 87, 262, 321};

// The cast gives null for a null target and for an entity that is no figure, so callers need not
// test the kind first.
void MarkAttacksDirty(CGdEntity* target) {
  if (auto* figure = dynamic_cast<CGdFigure*>(target)) figure->GetAttackManager().SetDirty();
}

// Can be null; the callers test it before use, which lets a spell be built and ended without a
// running registry.
CGdIdAdministration* Registry() { return GetGdIdAdministration(); }

}  // namespace

uint32_t GdParamToCount(double value) {
  if (std::isnan(value) || value <= 0.0) return 0;
  if (value >= static_cast<double>(std::numeric_limits<uint32_t>::max())) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(value);
}

// The single constant 0.001f lies slightly above 0.001, so whole steps survive the truncation: 100
// ms gives 1.00000005 and thus 1, while 150 ms also gives 1.
uint32_t GdMsToSteps(float ms) {
  return GdParamToCount(static_cast<double>(ms) * static_cast<double>(10.0f) * static_cast<double>(0.001f));
}

// Here 0.01f lies slightly below 0.01: 1000 ms gives 9.9999998 and is cut to 9, where GdMsToSteps
// gives 10. The two are not interchangeable.
uint32_t GdMsToStepsCoarse(float ms) {
  return GdParamToCount(static_cast<double>(ms) * static_cast<double>(0.01f));
}

uint8_t GdSpellResistChance(const CGdEntity* attacker, const CGdEntity* victim) {
  return GdGetLevelResistChance(attacker, victim);
}

// Source stays 0 and team 255, so GetSourceEntity gives null: heals get no bonus and hate changes
// do nothing. No spell list is touched until AttachToTarget.
CGdSpellBase::CGdSpellBase(uint32_t spellId, float spellPower)
    : CGdEntity(kGdCategorySpell, 0), m_spellId(spellId), m_spellPower(spellPower) {}

CGdSpellBase::CGdSpellBase(uint32_t sourceId, uint8_t sourceTeam, uint32_t spellId, float spellPower,
                           const CGdTarget& target, bool showCastEffect)
    : CGdEntity(kGdCategorySpell, 0),
      m_source(sourceId),
      m_sourceTeam(sourceTeam),
      m_spellId(spellId),
      m_target(target),
      m_spellPower(spellPower) {
  // Only a living entity target gets a list entry; a spell on the ground, or on something dead or
  // unknown, is still built but belongs to no list.
  CGdIdAdministration* registry = Registry();
  CGdEntity* entity = nullptr;
  if (registry && target.ref.category != kGdCategoryWorld) entity = registry->GetEntityByRef(target.ref);
  if (entity && entity->IsAlive()) {
    const uint32_t stack = GdSpellStackCheck(spellId, spellPower, target);
    if (stack == kGdSpellStackNotThere || stack == kGdSpellStackStacks) {
      // An instance with the same id makes room before the new entry is added. The order matters:
      // the lookup must not find the spell being built. Only the first id found is ended, and with
      // any other stacking answer nothing is.
      std::vector<uint32_t> ids;
      if (entity->GetSpellsById(spellId, ids)) {
        if (auto* first = dynamic_cast<CGdSpellBase*>(registry->GetEntity(ids.front()))) first->End();
      }
    }
    entity->AddSpell(GetId(), spellId);
    CGdEntity* caster = registry->GetEntity(sourceId);
    if (caster && caster->GetRef().category == kGdCategoryBuilding) {
      registry->NotifySpellStarted(entity, caster, spellId);
    }
  }
  if (showCastEffect) ShowCastEffect();
}

CGdSpellBase::CGdSpellBase(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load,
                           uint32_t spellId)
    : CGdEntity(kGdCategorySpell, 0, in, mode, load), m_spellId(spellId) {
  // In other modes the block is absent from the stream, so source, target, flags and power keep
  // their defaults.
  if (mode != kGdModeSavegame) return;
  // The entity part is built: a throw from here on runs its destructor,
  // which takes the spell out of the scheduler.
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 1 && version != 2) throw std::runtime_error("CGdSpellBase::CGdSpellBase: save file: wrong version!");
  m_source = StreamRead<uint32_t>(in);
  m_sourceTeam = StreamRead<uint8_t>(in);
  m_target.Read(in);
  const uint32_t flags = StreamRead<uint32_t>(in);
  // Version 1 has no power field, so reading stops here and the power stays 1.0. Of the flags just
  // the ended bit is taken over: a stored 3 becomes 1.
  if (version == 1) {
    m_flags = flags & kFlagEnded;
    return;
  }
  m_flags = flags;
  m_spellPower = StreamRead<float>(in);
}

// The id goes out before the entity record, and the loading constructor receives it as an argument
// instead of reading it. Moving it would shift everything behind it.
void CGdSpellBase::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  StreamWrite<uint32_t>(out, m_spellId);
  CGdEntity::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  WriteFields(out);
}

// The saved block and the checksum share their fields and order.
void CGdSpellBase::WriteFields(CBaseStreamOutput& out) const {
  // The loading constructor reads these in exactly this order. A change here alters both the
  // savegame layout and the checksum, so it needs a new version and a matching read.
  StreamWrite<uint32_t>(out, m_source);
  StreamWrite<uint8_t>(out, m_sourceTeam);
  m_target.WriteCrc(out);
  StreamWrite<uint32_t>(out, m_flags);
  StreamWrite<float>(out, m_spellPower);
}

void CGdSpellBase::ComputeChecksum(CBaseStreamOutput& out) {
  CGdEntity::ComputeChecksum(out);
  StreamWrite<uint32_t>(out, m_spellId);
  WriteFields(out);
}

void CGdSpellBase::DumpBase(CBaseStreamTextOutput& out) {
  CBaseChecksum32 crc;
  // The qualified call keeps this checksum to the base fields even when the object is a derived
  // spell, so a difference can be pinned to the base or to the derived part.
  CGdSpellBase::ComputeChecksum(crc);
  out.Write("# CGdSpellBase #\n");
  GdDumpLine(out, "Crc", static_cast<int32_t>(crc.GetValue()));
  GdDumpLine(out, "SpellID", m_spellId);
  GdDumpLine(out, "SpellPower", m_spellPower);
  GdDumpLine(out, "Source", m_source);
  GdDumpLine(out, "SourceTeam", static_cast<uint32_t>(m_sourceTeam));
  m_target.Dump(out);
  GdDumpLine(out, "Flags", m_flags);
  out.Write("# \\CGdSpellBase #\n");
}

void CGdSpellBase::DumpDesync(CBaseStreamTextOutput& out) { DumpBase(out); }

void CGdSpellBase::DumpOpen(CBaseStreamTextOutput& out, const char* className) {
  CBaseChecksum32 crc;
  // This call is virtual, unlike the one in DumpBase, and so covers the derived class's fields as
  // well.
  ComputeChecksum(crc);
  out.Write(std::string("# ") + className + " #\n");
  GdDumpLine(out, "Crc", static_cast<int32_t>(crc.GetValue()));
  DumpBase(out);
}

void CGdSpellBase::DumpClose(CBaseStreamTextOutput& out, const char* className) {
  out.Write(std::string("# \\") + className + " #\n");
}

void CGdSpellBase::ThrowWrongVersion(const char* className) {
  throw std::runtime_error(std::string(className) + "::" + className + ": savefile: wrong version!");
}

CGdTarget CGdSpellBase::GetTarget() const {
  CGdTarget t;
  t.ref.Set(kGdCategorySpell, 0, GetId());
  return t;
}

// IsAttackModifier is virtual and gives the derived answer only once the derived constructor body
// has begun; called during base construction it would give false and the attacks would not be
// marked.
void CGdSpellBase::AttachToTarget(CGdEntity& target) {
  m_target.ref = target.GetRef();
  target.AddSpell(GetId(), m_spellId);
  if (IsAttackModifier()) MarkAttacksDirty(&target);
}

const CResSpell* CGdSpellBase::GetRecord() const {
  const CResMain* data = CResMain::Instance();
  return data->SpellExists(m_spellId) ? &data->SpellGet(m_spellId) : nullptr;
}

float CGdSpellBase::GetParam(uint32_t key, uint32_t subIndex) const {
  const CResSpell* record = GetRecord();
  // The record takes a one-byte key. Without the range test, key 256 would wrap to 0 and read
  // another parameter.
  if (!record || key > 0xFF) return 0.0f;
  return record->GetParameter(static_cast<uint8_t>(key), m_spellPower, static_cast<uint16_t>(subIndex));
}

CGdEntity* CGdSpellBase::GetSourceEntity() const {
  CGdIdAdministration* registry = Registry();
  return registry && m_source ? registry->GetEntity(m_source) : nullptr;
}

CGdEntity* CGdSpellBase::GetTargetEntity() const {
  CGdIdAdministration* registry = Registry();
  const uint32_t id = GetTargetId();
  return registry && id ? registry->GetEntity(id) : nullptr;
}

// With a total of 50 percent and a count of 4, each repetition gets 50 / 4 x 0.01 = 0.125.
float CGdSpellBase::GetParamShare(uint32_t total, uint32_t count) const {
  float n = GetParam(count);
  if (n == 0.0f) n = 1.0f;
  return GetParam(total) / n * 0.01f;
}

void CGdSpellBase::ScheduleTrigger(uint32_t delay, uint32_t reason) {
  if (IsEnded()) return;
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) {
    triggers->Schedule(this, delay, reason);
    m_flags |= kFlagTriggers;
  }
}

void CGdSpellBase::ScheduleTriggerAt(uint32_t step, uint32_t reason) {
  if (IsEnded()) return;
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) {
    // At step 500, a request for 500 or earlier is dropped without a sign to the caller, and 501
    // is taken.
    if (step <= triggers->GetCurrentStep()) return;
    triggers->ScheduleAt(this, step, reason);
    m_flags |= kFlagTriggers;
  }
}

// Can be called repeatedly: the flag makes later calls return at once. The target is looked up
// first and may be gone, in which case flag and triggers are still handled.
void CGdSpellBase::End() {
  if (IsEnded()) return;
  CGdEntity* target = GetTargetEntity();
  if (target) target->RemoveSpell(GetId());
  m_flags |= kFlagEnded;
  // Also the triggers the scheduler restored from a savegame: the flag bit
  // is not the only witness of them.
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->RemoveAll(this);
  m_flags &= ~kFlagTriggers;
  // Marked after the list entry is gone, so that a rebuild no longer finds this spell among the
  // figure's modifiers.
  if (target && IsAttackModifier()) MarkAttacksDirty(target);
}

// Immunity is asked first and answers without a random draw. Spell attacks then draw once even
// when the chance is 0; since each draw advances the generator, adding, removing or moving one
// changes later results. With a chance of 15, a draw of 14 resists and 15 hits.
uint32_t CGdSpellBase::TestResistance(CGdEntityPositioned* victim, uint32_t attackKind, const SGdDamageList& damage,
                                      CGdEntity* attacker, bool checkImmunity) const {
  if (checkImmunity && victim->IsImmune(attackKind, damage) != 0) return kImmune;
  if (attackKind == kGdAttackKindSpell) {
    const uint32_t chance = GdSpellResistChance(attacker, victim);
    const uint32_t draw = GetGdRandom()->Next(100);
    if (draw < chance) return kResisted;
  }
  return kHit;
}

// The attack kind matters for the test alone; damage is dealt as kind spell whatever was passed.
// Hate goes to the spell's source, which need not be the attacker given here.
void CGdSpellBase::ApplyDamage(CGdEntityPositioned* victim, uint32_t attackKind, SGdDamageList& damage,
                               CGdEntity* attacker, bool checkImmunity) {
  if (!attacker || !victim) return;
  const SGdDamageList copy = damage;
  switch (TestResistance(victim, attackKind, copy, attacker, checkImmunity)) {
    case kHit:
      ShowHitEffect(victim);
      victim->TakeDamage(attacker->GetId(), kGdAttackKindSpell, damage);
      break;
    case kImmune:
      if (victim->HasAspect(kGdAspectTypeHate)) ChangeHate(1, victim);
      ShowResistEffect(victim);
      break;
    default:
      if (victim->HasAspect(kGdAspectTypeHate)) ChangeHate(0, victim);
      if (CGdIdAdministration* registry = Registry()) registry->NotifyEntityEffect(attacker, victim, m_spellId);
      break;
  }
}

// Bonuses add up before they multiply: 0.1 and 0.25 make a factor of 1.35, so 100 heals 135.
// Without a caster the plain amount is healed, no hate is spread, and the result is still true.
bool CGdSpellBase::ApplyHeal(CGdEntity* entity, float amount, bool noHate) {
  if (!entity || entity->HasAbility(kAbilityNoHeal)) return false;
  auto* health = static_cast<CGdAspectAttributesBase*>(entity->GetAspect(kGdAspectTypeHealth));
  if (!health) return false;
  CGdEntity* caster = GetSourceEntity();
  if (caster) {
    float factor = 1.0f;
    for (CGdAbilityBase* ability : caster->GetAbilities()) {
      if (ability->IsEffectBonus()) factor += static_cast<CGdAbilityEffectBonus*>(ability)->GetHealthBonus();
    }
    amount *= factor;
  }
  health->ModifyCurrent(amount);
  if (!noHate && caster) CGdAspectHate::SpreadHateOnHeal(caster->GetRef(), entity->GetRef());
  return true;
}

// Does nothing when the entity has no hate aspect, when the caster can no longer be found, or for
// a kind above 2.
void CGdSpellBase::ChangeHate(uint32_t kind, CGdEntity* entity) {
  if (!entity) return;
  auto* hate = static_cast<CGdAspectHate*>(entity->GetAspect(kGdAspectTypeHate));
  CGdEntity* caster = GetSourceEntity();
  if (!hate || !caster) return;
  switch (kind) {
    case 0:
      hate->AddHate20(caster->GetRef());
      break;
    case 1:
      hate->AddHate10(caster->GetRef());
      break;
    case 2:
      hate->AddHate50(caster->GetRef());
      break;
    default:
      break;
  }
}

void CGdSpellBase::ProvokeTarget(CGdEntity* entity, bool showHit) {
  if (!entity) return;
  for (uint32_t id : kProvokeEnds) entity->EndSpellsById(id);
  ChangeHate(2, entity);
  if (showHit) ShowHitEffect(entity);
}

// A figure without a running chain is frozen too; talk is looked for just in the current job of
// the running chain. The job manager takes ownership of the new chain.
void CGdSpellBase::FreezeFigure(CGdFigure* figure, uint32_t argument) {
  if (!figure) return;
  CGdJobManager& jobs = figure->GetJobManager();
  const CGdJobChain* running = jobs.GetCurrentJobChain();
  if (running && running->GetCurrentJob() && running->GetCurrentJob()->GetType() == kGdJobTalk) return;
  jobs.PushJobChain(std::make_unique<CGdJobChainFreeze>(figure, argument));
}

// 100 over 3 gives 33.3; a maximum of 25 lowers that to 25, a maximum of 50 leaves it, and 0 means
// no limit.
float CGdSpellBase::DivideAmount(float total, uint32_t count, float maximum) {
  if (count == 0) return 0.0f;
  const float share = total / static_cast<float>(count);
  return maximum != 0.0f && maximum < share ? maximum : share;
}

bool CGdSpellBase::GetDamageType(uint32_t& type) const {
  const CResSpell* record = GetRecord();
  const uint8_t bits = record ? record->GetResistanceBits() : 0;
  // Clearing the lowest set bit leaves 0 only for a single bit, so 0 and mixed values such as 6
  // return false with the type untouched. The type is the bit's position counted from 1: 4 is
  // shifted twice and gives 3.
  if (bits == 0 || (bits & (bits - 1)) != 0) return false;
  type = 1;
  for (uint8_t b = bits; b > 1; b >>= 1) ++type;
  return true;
}

void CGdSpellBase::ShowHitEffect(CGdEntity* entity) {
  if (CGdIdAdministration* registry = Registry()) registry->NotifySpellHit(GetSourceEntity(), entity, m_spellId);
}

void CGdSpellBase::ShowResistEffect(CGdEntity* entity) {
  if (CGdIdAdministration* registry = Registry()) registry->NotifyEntityEffect(GetSourceEntity(), entity, m_spellId);
}

void CGdSpellBase::NotifySpellOnEntity(CGdEntity* entity) {
  if (CGdIdAdministration* registry = Registry()) {
    registry->NotifySpellHitSecondary(GetSourceEntity(), entity, m_spellId);
  }
}

void CGdSpellBase::ShowBuffEffect(CGdEntity* entity) {
  CGdIdAdministration* registry = Registry();
  // The category test is what makes the static cast below valid.
  if (!registry || !entity || entity->GetRef().category != kGdCategoryFigure) return;
  registry->NotifySpellOnFigure(static_cast<CGdFigure*>(entity), this);
}

void CGdSpellBase::ShowCastEffect(bool atAnyFigure) {
  CGdIdAdministration* registry = Registry();
  if (!registry) return;
  // The position is asked of a copy, so m_target, which is saved and checksummed, stays as it is.
  CGdTarget target = m_target;
  const SGdPoint2 ground = target.GetPosition(true);
  // Ground points are flat: their y is the world's z, and the height comes from the terrain.
  float x = ground.x;
  float y = GdTerrainHeightAt(ground.x, ground.y);
  float z = ground.y;
  if (target.ref.category == kGdCategoryFigure) {
    auto* figure = static_cast<CGdFigure*>(registry->GetEntity(target.ref.id));
    // The entity found is tested again because the reference's category alone does not prove what
    // the id now stands for. A flying figure keeps the ground point unless atAnyFigure is set.
    if (figure && figure->GetRef().category == kGdCategoryFigure && (atAnyFigure || !figure->IsFlying())) {
      const CGeoVector3& p = figure->GetPosition();
      x = p.x;
      y = p.y;
      z = p.z;
    }
  }
  registry->NotifySpellImpact(m_spellId, x, y, z);
}

void CGdSpellBase::ShakeCamera(float x, float y, float z, double strength) {
  if (CGdIdAdministration* registry = Registry()) registry->NotifyShakingEarth(x, y, z, strength);
}
