/*
 * Each spell does its work inside the constructor: the class picks one method, which gathers
 * entities around a centre, filters them, and creates a separate effect spell on each one left,
 * before End closes the area spell itself. The group is therefore fixed at cast time, and entities
 * that arrive later are not affected. The numbers that shape a cast, such as radius, target count
 * and effect id, are read from the spell's parameters by key. Decay and silence also pass each
 * enemy through the resistance test, which changes hate as a side effect.
 */
#include "gd/spell/GdSpellAreaEffect.h"

#include <cmath>
#include <set>
#include <tuple>
#include <vector>

#include "gd/GdPlugins.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectAttributesBase.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdTeamManager.h"
#include "gd/spell/GdCastSpell.h"
#include "gd/spell/GdSpellArea.h"
#include "gd/spell/GdSpellLasting.h"
#include "gd/spell/GdSpellLaunch.h"
#include "gd/spell/GdSpellTargetCollector.h"
#include "gd/spell/GdSpellTrance.h"
#include "gd/world/GdSpatialQuery.h"

namespace {
using C = EGdSpellClass;
constexpr uint32_t kAreaEffectFigures = 1u << kGdCategoryFigure;
constexpr uint32_t kSilenceMarker = 94;
constexpr uint32_t kSilenceStepsMax = 300;
constexpr uint32_t kAbilityNoRavage = 93;
// Effect ids that WarCry compares with parameter 19 to choose its replacement rule, and looks for
// on each candidate.
constexpr uint32_t kWarCryWeak = 47;
constexpr uint32_t kWarCryMiddle = 403;
constexpr uint32_t kWarCryStrong = 408;

// The cast is unchecked, so type must name an aspect that derives from CGdAspectAttributesBase. A
// null entity gives null.
CGdAspectAttributesBase* AreaEffectAttribute(CGdEntity* e, uint16_t type) {
  return e ? static_cast<CGdAspectAttributesBase*>(e->GetAspect(type)) : nullptr;
}

uint8_t AreaEffectRelation(uint8_t a, uint8_t b) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  return registry ? registry->GetTeamManager()->GetRelation(a, b) : 0;
}

// The factory table holds plain function pointers whose signature has no spell class, so each
// class gets its own instance with the class fixed at compile time. The last argument is ignored.
template <EGdSpellClass Cls>
CGdEntity* Create(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId, uint32_t) {
  return new CGdSpellAreaEffect(Cls, source, team, power, target, spellId);
}
}  // namespace

bool GdSpellPassesResistance(CGdSpellBase& spell, CGdEntityPositioned& entity, uint32_t damageType,
                             CGdEntity* caster) {
  // The amount is 0 because only the damage type matters to this test; no damage is dealt here. A
  // failed test changes hate and shows an effect, so call this once per target and cast.
  const SGdDamageList probe{{{damageType, 0.0f}}};
  const uint32_t answer = spell.TestResistance(&entity, kGdAttackKindSpell, probe, caster, true);
  if (answer == CGdSpellBase::kHit) return true;
  spell.ChangeHate(answer == CGdSpellBase::kImmune ? 1 : 0, &entity);
  spell.ShowResistEffect(&entity);
  return false;
}

bool GdCanApplySpell(uint32_t spellId, float power, const CGdTarget& target) {
  return GdIsCastAllowed(spellId, power, target);
}

CGdSpellAreaEffect::CGdSpellAreaEffect(EGdSpellClass cls, uint32_t source, uint8_t team, float power,
                                       const CGdTarget& target, uint32_t spellId)
    : CGdSpellBase(source, team, spellId, power, target, true) {
  // Without a source entity no effect is applied, but End below still runs. The methods called
  // here rely on this check: Ravage, for one, reads the caster's id without testing the pointer.
  if (GetSourceEntity()) {
    switch (cls) {
      case C::AreaHypnotize:
        AreaHypnotize();
        break;
      case C::AreaDecay:
        AreaArmour(true);
        break;
      case C::AreaShield:
        AreaArmour(false);
        break;
      case C::WarCry:
        WarCry();
        break;
      case C::Ravage:
        Ravage();
        break;
      case C::Silence:
        Silence();
        break;
      default:
        break;
    }
  }
  End();
}

uint32_t CGdSpellAreaEffect::SilenceSteps(float base, uint32_t level) {
  if (level == 0) return kSilenceStepsMax;
  const uint32_t steps = GdParamToCount(base / static_cast<float>(level) * 0.01f);
  return steps > kSilenceStepsMax ? kSilenceStepsMax : steps;
}

// Unlike decay and silence, this makes no resistance or stacking test of its own; the collector,
// the filter and the check for living entities decide who gets the hypnosis spell.
void CGdSpellAreaEffect::AreaHypnotize() {
  CGdTarget target = GetSpellTarget();
  const SGdPoint2 centre = target.GetPosition(true);
  if (!GdIsInsideMap(centre)) return;
  CCollectorHypnosis collector(GetTeam(), GetParamCount(22));
  CGdSpellTargetCollector::SFilter filter;
  filter.skipAbility442 = true;
  std::vector<SGdSpellTarget> found;
  collector.Collect(centre, GetParam(10), GetParamCount(17), found, kAreaEffectFigures, 0, filter);
  for (const SGdSpellTarget& t : found) {
    if (!t.entity || !t.entity->IsAlive()) continue;
    GdCreateSpellHypnotize(GetSource(), GetTeam(), GetSpellPower(), t.entity->GetTarget(), GetSpellId());
  }
}

// Decay and shield share the centre, the radius and the final effect spell, and differ in whom
// they collect and in the sign and source of the armour change.
void CGdSpellAreaEffect::AreaArmour(bool decay) {
  CGdTarget target = GetSpellTarget();
  const SGdPoint2 centre = target.GetPosition(true);
  if (!GdIsInsideMap(centre)) return;
  CGdEntity* caster = GetSourceEntity();
  std::vector<SGdSpellTarget> found;
  if (decay) {
    CCollectorEnemy collector(GetTeam());
    collector.Collect(centre, GetParam(10), GetParamCount(17), found, kAreaEffectFigures);
  } else {
    // One place more for the caster, its own friend.
    CCollectorFriend collector(caster);
    collector.Collect(centre, GetParam(10), GetParamCount(17) + 1, found, kAreaEffectFigures);
  }
  const uint32_t effect = GetParamCount(19);
  // Integer division drops the remainder: a parameter of 3050 gives 30 steps.
  const uint32_t steps = GetParamCount(21) / 100u;
  for (const SGdSpellTarget& t : found) {
    CGdEntityPositioned* e = t.entity;
    // The shield uses parameter 9 unchanged for everyone; decay replaces it with a value worked
    // out per enemy.
    float delta = GetParam(9);
    if (decay) {
      if (!GdSpellPassesResistance(*this, *e, kGdDamageMental, caster)) continue;
      // An enemy without armour loses none.
      const CGdAspectAttributesBase* armour = AreaEffectAttribute(e, kGdAspectTypeArmorClass);
      // Parameter 31 is a percentage of current armour and parameter 32 the largest loss. With 200
      // armour, 25 percent and a cap of 40, the reduction is 50, is cut to 40, and delta becomes
      // -40.
      const float reduction = armour ? armour->GetCurrent() * GetParam(31) * 0.01f : 0.0f;
      const float cap = GetParam(32);
      delta = -(reduction > cap ? cap : reduction);
    }
    // The stacking test asks about the effect spell that will be created, not about the area spell
    // that creates it.
    if (!GdCanApplySpell(effect, GetSpellPower(), e->GetTarget())) continue;
    ShowHitEffect(e);
    GdCreateSpellACEffect(GetSource(), GetTeam(), GetSpellPower(), e->GetTarget(), effect, steps, delta);
  }
}

void CGdSpellAreaEffect::WarCry() {
  auto* caster = dynamic_cast<CGdEntityPositioned*>(GetSourceEntity());
  if (!caster) return;
  const CGeoVector3& own = caster->GetPosition();
  // Fighting friends nearest first, then the caster, then idle friends;
  // one per (idle, distance).
  using SKey = std::tuple<int, float>;
  std::set<SKey> seen;
  std::vector<std::pair<SKey, CGdEntityPositioned*>> candidates;
  auto add = [&](int idle, float distance, CGdEntityPositioned* e) {
    // An entity whose state and distance both equal an earlier entry is dropped, so of two
    // fighting friends at exactly 5.0 only the one the query returned first is kept.
    if (seen.insert({idle, distance}).second) candidates.push_back({{idle, distance}, e});
  };
  // The caster goes in first at distance 0, so an idle friend standing on the very same spot
  // cannot take its place.
  add(1, 0.0f, caster);
  CGdSpatialQuery query;
  query.QueryCircle({own.x, own.z}, GetParam(10), SGdCategoryMask{kAreaEffectFigures, 0});
  for (CGdEntityPositioned* e : query.GetResults()) {
    // The query can return the caster too; it is skipped here because otherwise it could enter a
    // second time as a fighting figure.
    if (e == caster || !e->IsAlive() || !GdIsAlliedRelation(AreaEffectRelation(e->GetTeam(), caster->GetTeam()))) continue;
    const auto* combat = static_cast<const CGdAspectCombat*>(e->GetAspect(kGdAspectTypeCombat));
    if (!combat) continue;
    const bool fighting = (combat->GetStateFlags() & (CGdAspectCombat::kStateEngaged | CGdAspectCombat::kStatePursuing)) != 0;
    const CGeoVector3& p = e->GetPosition();
    const float dx = p.x - own.x;
    const float dy = p.z - own.z;
    add(fighting ? 0 : 1, std::sqrt(dx * dx + dy * dy), e);
  }
  // Keys compare by state first, then distance: a fighting friend at 8, the caster and an idle
  // friend at 3 sort as (0, 8), (1, 0), (1, 3). If parameter 17 is 1, two visits are allowed and
  // the idle friend goes without.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  const uint32_t effect = GetParamCount(19);
  uint32_t visits = GetParamCount(17) + 1;
  for (const auto& [key, e] : candidates) {
    // A visit is used up before the replacement rules run, so a candidate skipped below still
    // counts against the limit.
    if (visits-- == 0) break;
    // These two cries replace whichever of the three the target already carries. Only the first
    // one found is ended, which is enough as long as a target carries at most one.
    if (effect == kWarCryWeak || effect == kWarCryStrong) {
      for (uint32_t older : {kWarCryWeak, kWarCryMiddle, kWarCryStrong}) {
        if (e->HasSpell(older)) {
          e->EndSpellsById(older);
          break;
        }
      }
    } else if (effect == kWarCryMiddle) {
      if (e->HasSpell(kWarCryMiddle)) {
        e->EndSpellsById(kWarCryMiddle);
      } else if (e->HasSpell(kWarCryStrong) || e->HasSpell(kWarCryWeak)) {
        continue;
      }
    }
    ShowHitEffect(e);
    GdCreateSpellById(caster->GetId(), caster->GetTeam(), GetSpellPower(), effect, e->GetTarget());
  }
}

void CGdSpellAreaEffect::Ravage() {
  CGdTarget target = GetSpellTarget();
  const SGdPoint2 centre = target.GetPosition(true);
  if (!GdIsInsideMap(centre)) return;
  CGdEntity* caster = GetSourceEntity();
  CCollectorOwn collector(caster);
  CGdSpellTargetCollector::SFilter filter;
  filter.skipAbility442 = true;
  // The caster is excluded by id, so ravage reaches the collected figures but not the one who
  // casts it.
  filter.excludedId = caster->GetId();
  std::vector<SGdSpellTarget> found;
  collector.Collect(centre, GetParam(10), 0, found, kAreaEffectFigures, 0, filter);
  // The effect comes from the plugin table rather than a direct constructor call.
  // GdRegisterAttackModifierSpells supplies the creator for this class, and that spell starts
  // working in its own constructor, before RegisterEntity is reached here.
  const GdSpellCreator create = GdGetPlugins().spells[static_cast<size_t>(C::RavageEffect)].create;
  CGdIdAdministration* registry = GetGdIdAdministration();
  const uint32_t effect = GetParamCount(19);
  for (const SGdSpellTarget& t : found) {
    CGdEntityPositioned* e = t.entity;
    if (e->HasAbility(kAbilityNoRavage) || !GdCanApplySpell(GetSpellId(), GetSpellPower(), e->GetTarget())) continue;
    ShowHitEffect(e);
    // Both the creator and the registry are needed before anything is created, so no spell is
    // allocated that could not be registered.
    if (create && registry) {
      if (CGdEntity* spell = create(GetSource(), GetTeam(), GetSpellPower(), e->GetTarget(), effect, 0)) {
        registry->RegisterEntity(spell);
      }
    }
  }
}

void CGdSpellAreaEffect::Silence() {
  auto* caster = dynamic_cast<CGdEntityPositioned*>(GetSourceEntity());
  if (!caster) return;
  // Silence spreads from the caster's own position, whereas hypnosis, armour and ravage use the
  // position of the spell target.
  const SGdPoint2 centre{caster->GetPosition().x, caster->GetPosition().z};
  if (!GdIsInsideMap(centre)) return;
  // The product is the same for the whole cast; SilenceSteps then divides it by each victim's
  // level.
  const float base = GetParam(27) * GetParam(21);
  CCollectorEnemy collector(GetTeam());
  CGdSpellTargetCollector::SFilter filter;
  filter.skipAbility442 = true;
  std::vector<SGdSpellTarget> found;
  collector.Collect(centre, GetParam(10), GetParamCount(17), found, kAreaEffectFigures, 0, filter);
  for (const SGdSpellTarget& t : found) {
    CGdEntityPositioned* e = t.entity;
    // Resistance is tested before stacking, so an enemy that resists still reacts with hate even
    // if the silence could not have been placed on it.
    if (!GdSpellPassesResistance(*this, *e, kGdDamageMental, caster)) continue;
    const uint32_t steps = SilenceSteps(base, e->GetLevel());
    if (!GdCanApplySpell(kSilenceMarker, GetSpellPower(), e->GetTarget())) continue;
    ShowHitEffect(e);
    GdCreateSpellSilenceEffect(GetSource(), GetTeam(), GetSpellPower(), e->GetTarget(), steps);
    ProvokeTarget(e, false);
  }
}

void GdRegisterAreaEffectSpells(CGdSpellFactory::Table& table) {
// The second entry is the loader. It is null because these spells end in their constructor and
// leave nothing to restore.
#define MB2_AREA_EFFECT(name) CGdSpellFactory::Register(table, C::name, {&Create<C::name>, nullptr});
  MB2_AREA_EFFECT(AreaHypnotize)
  MB2_AREA_EFFECT(AreaDecay)
  MB2_AREA_EFFECT(AreaShield)
  MB2_AREA_EFFECT(WarCry)
  MB2_AREA_EFFECT(Ravage)
  MB2_AREA_EFFECT(Silence)
#undef MB2_AREA_EFFECT
}
