/*
 * Chooses an implementing class from an ability type and calls that class's constructor through a
 * table of function pointers. Create and CreateFromStream both go through Classify and then index
 * the plug-in table by the class value, so new and loaded abilities of a type get the same class.
 * CoreClasses builds such a table; slots nobody registers stay null, and they are what the null
 * checks look for.
 */
#include "gd/ability/GdAbilityFactory.h"

#include <initializer_list>
#include <stdexcept>
#include <string>

#include "base/BaseStream.h"
#include "gd/GdPlugins.h"
#include "gd/ability/GdAbilityDamageGain.h"
#include "gd/ability/GdAbilityEffectBonus.h"
#include "gd/ability/GdAbilityGhost.h"
#include "gd/ability/GdAbilityShadowCreature.h"
#include "gd/ability/GdAbilitySpellCasting.h"
#include "gd/ability/GdAbilityHateModifier.h"
#include "gd/ability/GdAbilityIPRVBase.h"
#include "gd/ability/GdAbilityKillResult.h"
#include "gd/ability/GdAbilityLifeStealer.h"
#include "gd/ability/GdAbilityMovement.h"
#include "gd/ability/GdAbilityRegeneration.h"
#include "gd/entity/GdEntity.h"
#include "res/ResMain.h"

namespace {
using AC = EGdAbilityClass;

// Types bound to their class by number, tested before the parameter tables.
const struct {
  EGdAbilityClass cls;
  // A type listed here never reaches the parameter tables, so an entry there cannot change its
  // class.
  std::initializer_list<uint16_t> types;
} kFixedTypes[] = {
    {AC::WalkSpeed, {42, 44, 45, 46}},
    {AC::SimpleReusable, {52, 54, 55, 57, 58, 60, 90, 91, 92, 94, 95, 102, 442, 448}},
    {AC::FightSpeed, {61, 62, 63, 64}},
    {AC::ProtectionX, {67, 68, 69, 70, 71}},
    {AC::ResistantX, {72, 73, 74, 75, 76}},
    {AC::VulnerableX, {77, 78, 79, 80, 81, 500}},
    {AC::ImmuneX, {82, 83, 84, 85, 86, 499}},
    {AC::Catapult, {93}},
    {AC::ShadowCreature, {101}},
    {AC::Ghost, {438}},
};

// Scans row by row and stops at the first hit, so a number listed twice would take the class of
// the earlier row. The output is written only on success.
bool FixedClass(uint32_t type, EGdAbilityClass& out) {
  for (const auto& row : kFixedTypes) {
    for (uint16_t t : row.types) {
      if (t == type) {
        out = row.cls;
        return true;
      }
    }
  }
  return false;
}

// The parameter tables in the order they are asked; the skill-bound variant
// is chosen when the ability is bound to a skill.
const struct {
  // Row order is precedence: a type with both a life-stealer and an effect-bonus entry becomes a
  // LifeStealer, because that row is asked first. Rows without a skill-bound variant repeat the
  // same class.
  EResAbilityParameterKind kind;
  EGdAbilityClass cls;
  EGdAbilityClass skillBound;
} kTableClasses[] = {
    {kParamLifestealer, AC::LifeStealer, AC::LifeStealer},
    {kParamDamagegain, AC::DamageGain, AC::DamageGain},
    {kParamRegeneration, AC::Regeneration, AC::RegenerationSkillBound},
    {kParamOnBuildingCrush, AC::OnBuildingCrush, AC::OnBuildingCrush},
    {kParamOnFigureDie, AC::OnFigureDie, AC::OnFigureDie},
    {kParamHitback, AC::HitBack, AC::HitBack},
    {kParamSalvoSpell, AC::SalvoSpells, AC::SalvoSpells},
    {kParamAuraSpell, AC::AuraSpells, AC::AuraSpells},
    {kParamPermaSpell, AC::PermaSpells, AC::PermaSpells},
    {kParamKillResult, AC::KillResult, AC::KillResult},
    {kParamHateModifier, AC::HateModifier, AC::HateModifier},
    {kParamDeathSummoning, AC::DeathSummoning, AC::DeathSummoning},
    {kParamSalvoProjectiles, AC::SalvoProjectiles, AC::SalvoProjectiles},
    {kParamEffectbonus, AC::EffectBonus, AC::EffectBonusSkillBound},
    {kParamResistance, AC::ResistantX, AC::ResistantX},
};

// Fetched from the plug-ins on each use rather than copied, so lookups see the table installed at
// that moment.
const CGdAbilityFactory::Table& Classes() { return GdGetPlugins().abilities; }
}  // namespace

bool CGdAbilityFactory::Classify(uint32_t type, EGdAbilityClass& out) {
  if (FixedClass(type, out)) return true;
  const CResMain& data = *CResMain::Instance();
  for (const auto& row : kTableClasses) {
    if (!data.AbilityParameterExists(row.kind, type)) continue;
    // A bound skill of 0 means unbound. A type with a regeneration entry and skill 0 becomes
    // Regeneration, and with any other skill RegenerationSkillBound.
    out = data.AbilityBoundSkillGet(type) != 0 ? row.skillBound : row.cls;
    return true;
  }
  return false;
}

namespace {
template <class T>
CGdAbilityBase* CreateAbility(CGdEntity* owner, uint32_t type) {
  // Each registered class needs a constructor taking the owner and the type, in this order.
  return new T(owner, type);
}
template <class T>
CGdAbilityBase* LoadAbility(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode,
                            CGdListenerLoadSaveLoad* load, uint32_t type) {
  // The load constructor takes the type second, although the loader receives it last; the stream
  // already stands behind the type.
  return new T(owner, type, in, mode, load);
}
// Pairs both constructors of a class, so one registration covers creation and loading and neither
// can be forgotten.
template <class T>
constexpr CGdAbilityFactory::SClass kClass{&CreateAbility<T>, &LoadAbility<T>};
}  // namespace

CGdAbilityFactory::Table CGdAbilityFactory::CoreClasses() {
  // Value-initialised, so each slot starts with null pointers.
  Table table{};
  Register(table, AC::WalkSpeed, kClass<CGdAbilityWalkSpeed>);
  Register(table, AC::SimpleReusable, kClass<CGdAbilitySimpleReusable>);
  Register(table, AC::FightSpeed, kClass<CGdAbilityFightSpeed>);
  Register(table, AC::ProtectionX, kClass<CGdAbilityProtectionX>);
  Register(table, AC::ResistantX, kClass<CGdAbilityResistantX>);
  Register(table, AC::VulnerableX, kClass<CGdAbilityVulnerableX>);
  Register(table, AC::ImmuneX, kClass<CGdAbilityImmuneX>);
  Register(table, AC::Catapult, kClass<CGdAbilityCatapult>);
  Register(table, AC::ShadowCreature, kClass<CGdAbilityShadowCreature>);
  Register(table, AC::Ghost, kClass<CGdAbilityGhost>);
  Register(table, AC::LifeStealer, kClass<CGdAbilityLifeStealer>);
  Register(table, AC::DamageGain, kClass<CGdAbilityDamageGain>);
  Register(table, AC::Regeneration, kClass<CGdAbilityRegeneration>);
  Register(table, AC::RegenerationSkillBound, kClass<CGdAbilityRegenerationSkillBound>);
  Register(table, AC::KillResult, kClass<CGdAbilityKillResult>);
  Register(table, AC::HateModifier, kClass<CGdAbilityHateModifier>);
  Register(table, AC::EffectBonus, kClass<CGdAbilityEffectBonus>);
  Register(table, AC::EffectBonusSkillBound, kClass<CGdAbilityEffectBonusSkillBound>);
  GdRegisterSpellCastingAbilities(table);
  return table;
}

// Ignores a class value outside the table; registering a class again replaces its earlier entry.
void CGdAbilityFactory::Register(Table& table, EGdAbilityClass cls, const SClass& entry) {
  if (cls < EGdAbilityClass::Count) table[static_cast<size_t>(cls)] = entry;
}

bool CGdAbilityFactory::IsRegistered(EGdAbilityClass cls) {
  return cls < EGdAbilityClass::Count && Classes()[static_cast<size_t>(cls)].create != nullptr;
}

CGdAbilityBase* CGdAbilityFactory::Create(CGdEntity* owner, uint32_t type) {
  EGdAbilityClass cls;
  // The class value is uninitialised until Classify succeeds, so it must not be read on the
  // failing path.
  if (!owner || !Classify(type, cls)) return nullptr;
  const GdAbilityCreator create = Classes()[static_cast<size_t>(cls)].create;
  // A type can classify and still have no registered class; that also ends in null.
  return create ? create(owner, type) : nullptr;
}

CGdAbilityBase* CGdAbilityFactory::CreateFromStream(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode,
                                                    CGdListenerLoadSaveLoad* load) {
  // Tested before the first read, so in other modes the stream position does not move.
  if (mode != kGdModeSavegame) return nullptr;
  const uint16_t type = StreamRead<uint16_t>(in);
  EGdAbilityClass cls;
  // The record holds the type but not the class, which is worked out anew from the current tables.
  // Moving a type to another class therefore changes which constructor reads existing savegames.
  const GdAbilityLoader loader = Classify(type, cls) ? Classes()[static_cast<size_t>(cls)].load : nullptr;
  if (!loader) {
    throw std::runtime_error("CGdAbilityFactory::CreateFromStream: SaveGame, unhandled type! (Type: " +
                             std::to_string(type) + ")\n");
  }
  return loader(owner, in, mode, load, type);
}
