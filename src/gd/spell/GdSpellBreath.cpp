/*
 * Runs a breath that spreads from the caster's position towards the aim point and strikes each
 * entity it reaches at most once. The constructor fixes both points and the parameters, enters an
 * every-step trigger and makes the first step itself; each trigger then widens the reach and
 * strikes what is newly inside. The spell ends when its duration has passed or enough targets have
 * been dealt with. The three kinds share this code and differ in their row of one table. The
 * id-set helpers write and read the set of entities already struck.
 */
#include "gd/spell/GdSpellBreath.h"

#include <string>
#include <vector>

#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/spell/GdSpellTargetCollector.h"

struct SGdBreathKind {
  EGdSpellClass cls;
  const char* name;
  uint32_t damageType;
  uint32_t trigger;
  bool needsLiveCaster;
};

namespace {
using C = EGdSpellClass;
// Each spell keeps a pointer to its row for life, so the table must stay in static storage. The
// damage type comes from here, not from the spell's game-data record.
const SGdBreathKind kKinds[] = {
    {C::AcidBreath, "CGdSpellAcidBreath", kGdDamageBlood, 97, false},
    {C::FireBreath, "CGdSpellFireBreath", kGdDamageFire, 95, true},
    {C::IceBreath, "CGdSpellIceBreath", kGdDamageIce, 99, false},
};
constexpr uint8_t kBreathBlockVersion = 1;
constexpr float kHalfAngle = 45.0f;
constexpr float kStepMs = 100.0f;
constexpr uint32_t kBreathFiguresAndBuildings = (1u << kGdCategoryFigure) | (1u << kGdCategoryBuilding);

// Gives null for a class without a row. The constructors and the destructor use the result
// unchecked, so a class registered below must have a row above.
const SGdBreathKind* Find(EGdSpellClass cls) {
  for (const SGdBreathKind& k : kKinds) {
    if (k.cls == cls) return &k;
  }
  return nullptr;
}

// The factory's function signature has no place for the class, so the template argument carries it
// and each class gets its own plain function.
template <EGdSpellClass Cls>
CGdEntity* BreathCreate(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId, uint32_t) {
  return new CGdSpellBreath(Cls, source, team, power, target, spellId);
}
template <EGdSpellClass Cls>
CGdEntity* BreathLoad(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, uint32_t spellId) {
  return new CGdSpellBreath(Cls, in, mode, load, spellId);
}
}  // namespace

// A std::set is walked in ascending order, so equal sets give equal bytes however they were
// filled. The checksum relies on that.
void GdWriteIdSet(CBaseStreamOutput& out, const std::set<uint32_t>& ids) {
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(ids.size()));
  for (uint32_t id : ids) StreamWrite<uint32_t>(out, id);
}

std::set<uint32_t> GdReadIdSet(CBaseStreamInput& in) {
  const uint16_t count = StreamRead<uint16_t>(in);
  // The size is checked before the loop: a count of 3 needs 12 more bytes.
  StreamCheckRemaining(in, uint64_t{count} * 4u);
  std::set<uint32_t> ids;
  for (uint16_t i = 0; i < count; ++i) ids.insert(StreamRead<uint32_t>(in));
  return ids;
}


CGdSpellBreath::CGdSpellBreath(EGdSpellClass cls, uint32_t source, uint8_t team, float power,
                               const CGdTarget& target, uint32_t spellId)
    : CGdSpellBase(source, team, spellId, power, target, true), m_kind(Find(cls)) {
  // Entered before the caster is looked up, so even a breath that ends at once has an entry for
  // the destructor to remove.
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->ScheduleEveryStep(this, m_kind->trigger);
  const auto* caster = dynamic_cast<const CGdEntityPositioned*>(GetSourceEntity());
  if (!caster) {
    End();
    return;
  }
  // The caster's position is taken once; the breath does not follow a caster who moves. The flat
  // point's y holds the world's z.
  m_source = {caster->GetPosition().x, caster->GetPosition().z};
  CGdTarget aim = GetSpellTarget();
  m_aim = aim.GetPosition(true);
  if (GetSpellTarget().ref.category == kGdCategoryFigure) {
    if (const auto* figure = dynamic_cast<const CGdFigure*>(GetTargetEntity())) m_targetFlying = figure->IsFlying();
  }
  m_duration = GetParam(20);
  m_range = GetParam(10);
  m_burnSpell = GetParamCount(19);
  m_targetsMax = GetParamCount(17);
  m_lifeDelta = GetParam(9);
  // The caster counts as struck from the start, which keeps it out even apart from the collector's
  // filter.
  m_hit.insert(source);
  Step();
}

CGdSpellBreath::CGdSpellBreath(EGdSpellClass cls, CBaseStreamInputSeekable& in, uint32_t mode,
                               CGdListenerLoadSaveLoad* load, uint32_t spellId)
    : CGdSpellBase(in, mode, load, spellId), m_kind(Find(cls)) {
  if (mode != kGdModeSavegame) return;
  if (StreamRead<uint8_t>(in) != kBreathBlockVersion) {
    throw std::runtime_error(std::string(m_kind->name) + "::" + m_kind->name + ": save file: wrong version!");
  }
  // Must follow the order of WriteFields exactly, with the same widths; the number of targets done
  // is 16 bits wide.
  m_targetFlying = StreamRead<uint32_t>(in);
  m_targetsDone = StreamRead<uint16_t>(in);
  m_duration = StreamRead<float>(in);
  m_range = StreamRead<float>(in);
  m_lifeDelta = StreamRead<float>(in);
  m_burnSpell = StreamRead<uint32_t>(in);
  m_targetsMax = StreamRead<uint32_t>(in);
  m_currentRange = StreamRead<float>(in);
  m_triggerCount = StreamRead<uint32_t>(in);
  m_source.x = StreamRead<float>(in);
  m_source.y = StreamRead<float>(in);
  m_aim.x = StreamRead<float>(in);
  m_aim.y = StreamRead<float>(in);
  m_hit = GdReadIdSet(in);
}

CGdSpellBreath::~CGdSpellBreath() {
  // Must name the same trigger number as the constructor, or the scheduler would still hold an
  // entry for a deleted spell.
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->RemoveEveryStep(this, m_kind->trigger);
}

// Serves the savegame and the checksum alike, so a new field needs a new block version and a read
// in the loading constructor.
void CGdSpellBreath::WriteFields(CBaseStreamOutput& out) const {
  StreamWrite<uint32_t>(out, m_targetFlying);
  StreamWrite<uint16_t>(out, m_targetsDone);
  StreamWrite<float>(out, m_duration);
  StreamWrite<float>(out, m_range);
  StreamWrite<float>(out, m_lifeDelta);
  StreamWrite<uint32_t>(out, m_burnSpell);
  StreamWrite<uint32_t>(out, m_targetsMax);
  StreamWrite<float>(out, m_currentRange);
  StreamWrite<uint32_t>(out, m_triggerCount);
  StreamWrite<float>(out, m_source.x);
  StreamWrite<float>(out, m_source.y);
  StreamWrite<float>(out, m_aim.x);
  StreamWrite<float>(out, m_aim.y);
  GdWriteIdSet(out, m_hit);
}

void CGdSpellBreath::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdSpellBase::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kBreathBlockVersion);
  WriteFields(out);
}

void CGdSpellBreath::ComputeChecksum(CBaseStreamOutput& out) {
  CGdSpellBase::ComputeChecksum(out);
  WriteFields(out);
}

void CGdSpellBreath::DumpDesync(CBaseStreamTextOutput& out) {
  DumpOpen(out, m_kind->name);
  GdDumpLine(out, "TargetFlying", m_targetFlying);
  GdDumpLine(out, "TargetsDone", static_cast<uint32_t>(m_targetsDone));
  GdDumpLine(out, "ParameterImpactDuartion", m_duration);
  GdDumpLine(out, "ParameterImpactRange", m_range);
  GdDumpLine(out, "ParameterLifeDelta", m_lifeDelta);
  GdDumpLine(out, "ParameterSpellCastedBySpell", m_burnSpell);
  GdDumpLine(out, "ParameterTargetsMax", m_targetsMax);
  GdDumpLine(out, "CurrentRange", m_currentRange);
  GdDumpLine(out, "TriggerCount", m_triggerCount);
  GdDumpLine(out, "CoordSource", GdFormatFloat(m_source.x) + ", " + GdFormatFloat(m_source.y));
  GdDumpLine(out, "CoordTarget", GdFormatFloat(m_aim.x) + ", " + GdFormatFloat(m_aim.y));
  // The count line and the ids after it include the caster, which the constructor puts into the
  // set.
  GdDumpLine(out, "Hit", static_cast<uint32_t>(m_hit.size()));
  for (uint32_t id : m_hit) GdDumpLine(out, "ID", id);
  DumpClose(out, m_kind->name);
}

int CGdSpellBreath::Trigger(uint32_t /*reason*/) {
  // The every-step entry outlives the end until the spell is deleted.
  if (!IsEnded()) Step();
  return 1;
}

void CGdSpellBreath::Step() {
  // The reach grows before the search, so the first step already covers something. Range 20 over
  // 1000 ms adds 2 per step and arrives at 20 in step 10, the step that also ends the spell.
  m_currentRange += m_range * kStepMs / m_duration;
  ++m_triggerCount;
  CCollectorArc arc(GetTeam(), m_source, m_aim, kHalfAngle, false);
  CGdSpellTargetCollector::SFilter filter;
  filter.excludedId = GetSource();
  // At most one of the two skips is set, so a breath keeps to one layer of figures.
  filter.skipMarkedFigures = m_targetFlying == 0;
  filter.skipUnmarkedFigures = m_targetFlying == 1;
  std::vector<SGdSpellTarget> found;
  arc.Collect(m_source, m_currentRange, m_targetsMax, found, kBreathFiguresAndBuildings, 0, filter);
  CGdEntity* caster = GetSourceEntity();
  // For a kind that needs a live caster, strikes stop once the caster is dead or gone, yet reach
  // and time go on. The other kinds keep striking, with damage still credited to the source id.
  const bool strikes = !m_kind->needsLiveCaster || (caster && caster->IsAlive());
  for (size_t i = 0; strikes && i < found.size(); ++i) {
    CGdEntityPositioned* e = found[i].entity;
    // Aimed at the flying layer, it keeps to it: no buildings.
    if (m_targetFlying == 1 && e->GetCategory() != kGdCategoryFigure) continue;
    // Entered before the resistance test, so an entity that resisted or was immune is not tried
    // again in a later step.
    if (!m_hit.insert(e->GetId()).second) continue;
    SGdDamageList damage{{{m_kind->damageType, m_lifeDelta}}};
    const uint32_t answer = TestResistance(e, kGdAttackKindSpell, damage, caster, true);
    if (answer == kHit) {
      e->TakeDamage(GetSource(), kGdAttackKindSpell, damage);
      GdCreateSpellById(GetSource(), GetTeam(), GetSpellPower(), m_burnSpell, e->GetTarget());
    } else if (answer == kImmune || answer == kResisted) {
      // The answer is not itself the hate kind: immune (1) maps to kind 1, resisted (2) to kind 0.
      ChangeHate(answer == kImmune ? 1 : 0, e);
      ShowResistEffect(e);
    }
    // Immune and resisting entities use up the target limit as well as those hit.
    ++m_targetsDone;
    if (m_targetsDone >= m_targetsMax) {
      End();
      break;
    }
  }
  // Time is counted in whole steps: 1000 ms ends in step 10, 1050 ms in step 11. If the target
  // limit has already ended the spell above, this second End returns at once.
  if (static_cast<float>(m_triggerCount) * kStepMs >= m_duration) End();
}

namespace {
// The fold registers a create and load pair per listed class, so a further breath needs its name
// in the list below and a row in kKinds.
template <EGdSpellClass... Cls>
void RegisterBreathSpells(CGdSpellFactory::Table& table) {
  (CGdSpellFactory::Register(table, Cls, {&BreathCreate<Cls>, &BreathLoad<Cls>}), ...);
}
}  // namespace

void GdRegisterBreathSpells(CGdSpellFactory::Table& table) {
  RegisterBreathSpells<C::AcidBreath, C::FireBreath, C::IceBreath>(table);
}
