/*
 * Turns one game-data entry into either a damage factor or a queried number, depending on its
 * Kind. OnDamageDealt scales the entries of the hit that Affects accepts, while the three getters
 * go through BonusOfType and report 0 for a foreign Kind. The skill-bound class puts
 * GdAbilityIsSkillBoundActive in front of the damage and health paths, and asks it again on each
 * call, so a change of equipment takes effect without any stored state.
 */
#include "gd/ability/GdAbilityEffectBonus.h"

#include "gd/aspect/GdAspectHeroFigure.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdRPGRecord.h"
#include "res/ResMain.h"

namespace {
// Bonus types of the game data.
enum : uint8_t {
  // These numbers are compared directly with the Kind of an entry, so they must keep the values
  // the game data use.
  kHealth = 0,
  kFire = 1,
  kIce = 2,
  kMental = 3,
  kBlack = 4,
  kMelee = 5,
  kRanged = 6,
  kBlood = 7,
  kRecast = 8,
  kArmorPierce = 9,
  kAll = 10,
};

// Whether the bonus of the type touches an entry of the damage type in a
// hit of the attack kind.
bool Affects(uint8_t bonus, uint32_t attackKind, uint32_t damageType) {
  // Element bonuses look at the single damage entry, while melee and ranged look at the whole hit
  // and so accept all its entries. Health, recast and armour pierce fall to the default and change
  // no damage.
  switch (bonus) {
    case kFire:
      return damageType == kGdDamageFire;
    case kIce:
      return damageType == kGdDamageIce;
    case kMental:
      return damageType == kGdDamageMental;
    case kBlack:
      return damageType == kGdDamageBlack;
    case kBlood:
      return damageType == kGdDamageBlood;
    case kMelee:
      return attackKind == kGdAttackKindMelee;
    case kRanged:
      return attackKind == kGdAttackKindProjectile;
    case kAll:
      return true;
    default:
      return false;
  }
}

float BonusOfType(uint32_t ability, uint8_t bonus) {
  SResAbilityParameter p;
  if (!CResMain::Instance()->EffectbonusParameterGet(ability, p) || p.Kind != bonus) return 0.0f;
  return p.GetFloatA();
}
}  // namespace

void CGdAbilityEffectBonus::OnDamageDealt(CGdEntityPositioned* /*victim*/, uint32_t attackKind,
                                          SGdDamageList& damage) {
  SResAbilityParameter p;
  if (!CResMain::Instance()->EffectbonusParameterGet(GetType(), p)) return;
  const float value = p.GetFloatA();
  for (SGdDamage& d : damage.damage) {
    // The value is a share added to one: 0.2 turns 50 into 60, and 0 changes nothing.
    if (Affects(p.Kind, attackKind, d.type)) d.amount = (value + 1.0f) * d.amount;
  }
}

float CGdAbilityEffectBonus::GetArmorPierceBonus() const { return BonusOfType(GetType(), kArmorPierce); }
float CGdAbilityEffectBonus::GetHealthBonus() const { return BonusOfType(GetType(), kHealth); }
float CGdAbilityEffectBonus::GetRecastBonus() const { return BonusOfType(GetType(), kRecast); }

void CGdAbilityEffectBonusSkillBound::OnDamageDealt(CGdEntityPositioned* victim, uint32_t attackKind,
                                                    SGdDamageList& damage) {
  if (GdAbilityIsSkillBoundActive(*this)) CGdAbilityEffectBonus::OnDamageDealt(victim, attackKind, damage);
}

float CGdAbilityEffectBonusSkillBound::GetHealthBonus() const {
  return GdAbilityIsSkillBoundActive(*this) ? CGdAbilityEffectBonus::GetHealthBonus() : 0.0f;
}

// Looks up the player through the owner's owner id, then searches that player's campaign
// equipment. A missing link on the way, including an ability with no bound skill, counts as
// inactive.
bool GdAbilityIsSkillBoundActive(const CGdAbilityBase& ability) {
  const uint32_t skill = CResMain::Instance()->AbilityBoundSkillGet(ability.GetType());
  const CGdEntity* owner = ability.GetOwner();
  const CGdIdAdministration* registry = GetGdIdAdministration();
  if (skill == 0 || !owner || !registry) return false;
  const auto* player = dynamic_cast<const CGdPlayerBase*>(registry->GetEntity(owner->GetOwner()));
  const IGdRPGRecord* rpg = player ? player->GetRPGData() : nullptr;
  if (!rpg) return false;
  uint8_t figure = 0;
  const auto* ownerFigure = dynamic_cast<const CGdFigure*>(owner);
  // Equipment is indexed by figure: the avatar is 0 and heroes follow, so hero position 0 becomes
  // figure 1. An owner that is neither has no equipment to search.
  if (!ownerFigure || ownerFigure->GetTask() != CGdFigure::kTaskAvatar) {
    const auto* hero = dynamic_cast<const CGdAspectHeroFigure*>(owner->GetAspect(kGdAspectTypeHeroFigure));
    if (!hero) return false;
    figure = static_cast<uint8_t>(hero->GetHeroPosition() + 1);
  }
  return rpg->FindEquipmentSlot(figure, skill) != -1;
}
