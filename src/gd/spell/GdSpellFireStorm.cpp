/*
 * Runs a timed area spell that spreads outward from its target. The constructor registers for a
 * trigger on every step and runs the first step itself; after that, Trigger runs Step until the
 * spell has ended. Each step widens the radius, queries the circle and burns whatever is reached
 * for the first time. The radius, the step count and the set of ids already handled carry over
 * between steps, so a savegame stores all three.
 */
#include "gd/spell/GdSpellFireStorm.h"

#include <stdexcept>

#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtRandom.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdTeamManager.h"
#include "gd/spell/GdSpellBreath.h"
#include "gd/world/GdSpatialQuery.h"

namespace {
constexpr uint8_t kFireStormBlockVersion = 3;
constexpr uint8_t kVersionUnmarked = 2;
constexpr float kFireStormStepMs = 100.0f;
constexpr uint32_t kFireStormFiguresAndBuildings = (1u << kGdCategoryFigure) | (1u << kGdCategoryBuilding);

bool IsMarkedFigure(const CGdEntityPositioned& e) {
  // The category test has to come first: it is what makes the unchecked cast to CGdFigure valid.
  return e.GetCategory() == kGdCategoryFigure && static_cast<const CGdFigure&>(e).IsFlying();
}

CGdEntity* Create(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId, uint32_t) {
  return new CGdSpellFireStorm(source, team, power, target, spellId);
}
CGdEntity* Load(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, uint32_t spellId) {
  return new CGdSpellFireStorm(in, mode, load, spellId);
}
}  // namespace

CGdSpellFireStorm::CGdSpellFireStorm(uint32_t source, uint8_t team, float power, const CGdTarget& target,
                                     uint32_t spellId)
    : CGdSpellBase(source, team, spellId, power, target, false) {
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->ScheduleEveryStep(this, kTrigger);
  // With its own id already in the set, the caster can never be burned by its storm.
  m_hit.insert(source);
  if (target.ref.category == kGdCategoryFigure) {
    if (const auto* figure = dynamic_cast<const CGdFigure*>(GetTargetEntity())) m_targetMarked = figure->IsFlying();
  }
  // The storm's cast effect shows at the figure it is cast on, in the air too.
  ShowCastEffect(true);
  // The hit set and the target mark must be in place before this call, since the step reads both.
  // It can already end the spell, for example when the caster is gone.
  Step();
}

CGdSpellFireStorm::CGdSpellFireStorm(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load,
                                     uint32_t spellId)
    : CGdSpellBase(in, mode, load, spellId) {
  if (mode != kGdModeSavegame) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kFireStormBlockVersion && version != kVersionUnmarked) {
    throw std::runtime_error("CGdSpellFireStorm::CGdSpellFireStorm: save file: wrong version!");
  }
  m_radius = StreamRead<float>(in);
  m_triggerCount = StreamRead<uint32_t>(in);
  // Version 2 blocks have no word for the mark, so it keeps its default of 0, as for a target that
  // was not flying. The reads must follow the order of the writes in Save.
  if (version == kFireStormBlockVersion) m_targetMarked = StreamRead<uint32_t>(in);
  m_hit = GdReadIdSet(in);
}

CGdSpellFireStorm::~CGdSpellFireStorm() {
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->RemoveEveryStep(this, kTrigger);
}

void CGdSpellFireStorm::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdSpellBase::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kFireStormBlockVersion);
  StreamWrite<float>(out, m_radius);
  StreamWrite<uint32_t>(out, m_triggerCount);
  StreamWrite<uint32_t>(out, m_targetMarked);
  GdWriteIdSet(out, m_hit);
}

void CGdSpellFireStorm::ComputeChecksum(CBaseStreamOutput& out) {
  CGdSpellBase::ComputeChecksum(out);
  StreamWrite<uint32_t>(out, m_triggerCount);
}

void CGdSpellFireStorm::DumpDesync(CBaseStreamTextOutput& out) {
  DumpOpen(out, "CGdSpellFireStorm");
  GdDumpLine(out, "TriggerCount", m_triggerCount);
  DumpClose(out, "CGdSpellFireStorm");
}

int CGdSpellFireStorm::Trigger(uint32_t /*reason*/) {
  if (!IsEnded()) Step();
  return 1;
}

void CGdSpellFireStorm::Step() {
  ++m_triggerCount;
  const float duration = GetParam(20);
  // With a duration of 3000 and parameter 10 at 6, each step adds 6 * 100 / 3000 = 0.2, which
  // makes 6 after 30 steps.
  m_radius += GetParam(10) * kFireStormStepMs / duration;
  const float damage = GetParam(9);
  const uint32_t burn = GetParamCount(19);
  CGdEntity* caster = GetSourceEntity();
  CGdIdAdministration* registry = GetGdIdAdministration();
  // Without its caster the storm has no side to burn for.
  if (!caster || !registry) {
    End();
    return;
  }
  const uint32_t category = GetSpellTarget().ref.category;
  CGdTarget target = GetSpellTarget();
  CGdSpatialQuery query;
  query.QueryCircle(target.GetPosition(true), m_radius, SGdCategoryMask{kFireStormFiguresAndBuildings, 0});
  // By id: a burn may end an entity the query found.
  std::vector<uint32_t> ids;
  for (CGdEntityPositioned* e : query.GetResults()) ids.push_back(e->GetId());
  for (uint32_t id : ids) {
    auto* e = dynamic_cast<CGdEntityPositioned*>(registry->GetEntity(id));
    // The id is stored before the tests below, so an entity that is skipped or resists now is not
    // tried again on a later step.
    if (!e || !m_hit.insert(id).second) continue;
    const bool marked = IsMarkedFigure(*e);
    if (category == kGdCategoryWorld && marked) continue;
    if (category == kGdCategoryFigure) {
      // A storm cast on a flying figure reaches flying figures and no buildings; cast on a
      // grounded one, it reaches grounded figures and buildings.
      if (e->GetCategory() == kGdCategoryFigure ? marked != (m_targetMarked != 0) : m_targetMarked == 1) continue;
    }
    if (!e->IsAttackable() || !e->IsAlive()) continue;
    if (!registry->GetTeamManager()->IsHostile(e->GetTeam(), caster->GetTeam())) continue;
    if (e->IsImmune(kGdAttackKindSpell, SGdDamageList{{{kGdDamageFire, 0.0f}}}) != 0) {
      ChangeHate(1, e);
      ShowResistEffect(e);
      continue;
    }
    // Buildings skip this roll and are stopped by immunity alone.
    if (e->GetCategory() == kGdCategoryFigure) {
      const uint32_t chance = GdSpellResistChance(caster, e);
      if (GetGdRandom()->Next(100) < chance) {
        ChangeHate(0, e);
        ShowResistEffect(e);
        continue;
      }
    }
    SGdDamageList hit{{{kGdDamageFire, damage}}};
    e->TakeDamage(GetSource(), kGdAttackKindSpell, hit);
    GdCreateSpellById(GetSource(), GetTeam(), GetSpellPower(), burn, e->GetTarget());
  }
  // Checked after the sweep, so the last step still burns at full radius. A duration of 3000 ends
  // on step 30, as 30 * 100 reaches it.
  if (static_cast<float>(m_triggerCount) * kFireStormStepMs >= duration) End();
}

void GdRegisterFireStormSpell(CGdSpellFactory::Table& table) {
  CGdSpellFactory::Register(table, EGdSpellClass::FireStorm, {&Create, &Load});
}
