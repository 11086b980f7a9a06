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
using C = EGdAbilityClass;

// Types bound to their class by number, tested before the parameter tables.
const struct {
  EGdAbilityClass cls;
  std::initializer_list<uint16_t> types;
} kFixedTypes[] = {
    {C::WalkSpeed, {42, 44, 45, 46}},
    {C::SimpleReusable, {52, 54, 55, 57, 58, 60, 90, 91, 92, 94, 95, 102, 442, 448}},
    {C::FightSpeed, {61, 62, 63, 64}},
    {C::ProtectionX, {67, 68, 69, 70, 71}},
    {C::ResistantX, {72, 73, 74, 75, 76}},
    {C::VulnerableX, {77, 78, 79, 80, 81, 500}},
    {C::ImmuneX, {82, 83, 84, 85, 86, 499}},
    {C::Catapult, {93}},
    {C::ShadowCreature, {101}},
    {C::Ghost, {438}},
};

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
  EResAbilityParameterKind kind;
  EGdAbilityClass cls;
  EGdAbilityClass skillBound;
} kTableClasses[] = {
    {kParamLifestealer, C::LifeStealer, C::LifeStealer},
    {kParamDamagegain, C::DamageGain, C::DamageGain},
    {kParamRegeneration, C::Regeneration, C::RegenerationSkillBound},
    {kParamOnBuildingCrush, C::OnBuildingCrush, C::OnBuildingCrush},
    {kParamOnFigureDie, C::OnFigureDie, C::OnFigureDie},
    {kParamHitback, C::HitBack, C::HitBack},
    {kParamSalvoSpell, C::SalvoSpells, C::SalvoSpells},
    {kParamAuraSpell, C::AuraSpells, C::AuraSpells},
    {kParamPermaSpell, C::PermaSpells, C::PermaSpells},
    {kParamKillResult, C::KillResult, C::KillResult},
    {kParamHateModifier, C::HateModifier, C::HateModifier},
    {kParamDeathSummoning, C::DeathSummoning, C::DeathSummoning},
    {kParamSalvoProjectiles, C::SalvoProjectiles, C::SalvoProjectiles},
    {kParamEffectbonus, C::EffectBonus, C::EffectBonusSkillBound},
    {kParamResistance, C::ResistantX, C::ResistantX},
};

const CGdAbilityFactory::Table& Classes() { return GdGetPlugins().abilities; }

const char* const kClassNames[] = {
#define MB2_GD_ABILITY_NAME(name) "CGdAbility" #name,
    MB2_GD_ABILITY_CLASSES(MB2_GD_ABILITY_NAME)
#undef MB2_GD_ABILITY_NAME
};
}  // namespace

const char* GdAbilityClassName(EGdAbilityClass cls) {
  const auto i = static_cast<size_t>(cls);
  return i < kGdAbilityClassCount ? kClassNames[i] : "?";
}

bool CGdAbilityFactory::Classify(uint32_t type, EGdAbilityClass& out) {
  if (FixedClass(type, out)) return true;
  const CResMain& data = *CResMain::Instance();
  for (const auto& row : kTableClasses) {
    if (!data.AbilityParameterExists(row.kind, type)) continue;
    out = data.AbilityBoundSkillGet(type) != 0 ? row.skillBound : row.cls;
    return true;
  }
  return false;
}

namespace {
template <class T>
CGdAbilityBase* CreateAbility(CGdEntity* owner, uint32_t type) {
  return new T(owner, type);
}
template <class T>
CGdAbilityBase* LoadAbility(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode,
                            CGdListenerLoadSaveLoad* load, uint32_t type) {
  return new T(owner, type, in, mode, load);
}
template <class T>
constexpr CGdAbilityFactory::SClass kClass{&CreateAbility<T>, &LoadAbility<T>};
}  // namespace

CGdAbilityFactory::Table CGdAbilityFactory::CoreClasses() {
  Table table{};
  Register(table, C::WalkSpeed, kClass<CGdAbilityWalkSpeed>);
  Register(table, C::SimpleReusable, kClass<CGdAbilitySimpleReusable>);
  Register(table, C::FightSpeed, kClass<CGdAbilityFightSpeed>);
  Register(table, C::ProtectionX, kClass<CGdAbilityProtectionX>);
  Register(table, C::ResistantX, kClass<CGdAbilityResistantX>);
  Register(table, C::VulnerableX, kClass<CGdAbilityVulnerableX>);
  Register(table, C::ImmuneX, kClass<CGdAbilityImmuneX>);
  Register(table, C::Catapult, kClass<CGdAbilityCatapult>);
  Register(table, C::ShadowCreature, kClass<CGdAbilityShadowCreature>);
  Register(table, C::Ghost, kClass<CGdAbilityGhost>);
  Register(table, C::LifeStealer, kClass<CGdAbilityLifeStealer>);
  Register(table, C::DamageGain, kClass<CGdAbilityDamageGain>);
  Register(table, C::Regeneration, kClass<CGdAbilityRegeneration>);
  Register(table, C::RegenerationSkillBound, kClass<CGdAbilityRegenerationSkillBound>);
  Register(table, C::KillResult, kClass<CGdAbilityKillResult>);
  Register(table, C::HateModifier, kClass<CGdAbilityHateModifier>);
  Register(table, C::EffectBonus, kClass<CGdAbilityEffectBonus>);
  Register(table, C::EffectBonusSkillBound, kClass<CGdAbilityEffectBonusSkillBound>);
  GdRegisterSpellCastingAbilities(table);
  return table;
}

void CGdAbilityFactory::Register(Table& table, EGdAbilityClass cls, const SClass& entry) {
  if (cls < EGdAbilityClass::Count) table[static_cast<size_t>(cls)] = entry;
}

bool CGdAbilityFactory::IsRegistered(EGdAbilityClass cls) {
  return cls < EGdAbilityClass::Count && Classes()[static_cast<size_t>(cls)].create != nullptr;
}

CGdAbilityBase* CGdAbilityFactory::Create(CGdEntity* owner, uint32_t type) {
  EGdAbilityClass cls;
  if (!owner || !Classify(type, cls)) return nullptr;
  const GdAbilityCreator create = Classes()[static_cast<size_t>(cls)].create;
  return create ? create(owner, type) : nullptr;
}

CGdAbilityBase* CGdAbilityFactory::CreateFromStream(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode,
                                                    CGdListenerLoadSaveLoad* load) {
  if (mode != kGdModeSavegame) return nullptr;
  const uint16_t type = StreamRead<uint16_t>(in);
  EGdAbilityClass cls;
  const GdAbilityLoader loader = Classify(type, cls) ? Classes()[static_cast<size_t>(cls)].load : nullptr;
  if (!loader) {
    throw std::runtime_error("CGdAbilityFactory::CreateFromStream: SaveGame, unhandled type! (Type: " +
                             std::to_string(type) + ")\n");
  }
  return loader(owner, in, mode, load, type);
}
