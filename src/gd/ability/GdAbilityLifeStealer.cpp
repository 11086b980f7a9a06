/*
 * Steals life in two steps: OnDamageDealt puts an effect on the victim and hands it this ability,
 * and Drain turns an amount passed to it into health for the owner. The damage list of the hit
 * itself is neither read nor changed.
 */
#include "gd/ability/GdAbilityLifeStealer.h"

#include "gd/aspect/GdAspectAttributesBase.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/spell/GdSpellFactory.h"
#include "res/ResMain.h"

void CGdAbilityLifeStealer::OnDamageDealt(CGdEntityPositioned* victim, uint32_t attackKind, SGdDamageList& /*damage*/) {
  if (attackKind != kGdAttackKindMelee && attackKind != kGdAttackKindProjectile && attackKind != kGdAttackKindThrown) {
    return;
  }
  const CGdEntity* owner = GetOwner();
  if (!owner || !victim || victim->GetCategory() != kGdCategoryFigure ||
      !CResMain::Instance()->LifestealerParameterExists(GetType())) {
    return;
  }
  GdCreateSpellLifeStealerEffect(owner->GetId(), owner->GetTeam(), 1.0f, victim->GetTarget(), kEffectSpell, this);
}

void CGdAbilityLifeStealer::Drain(float amount) {
  CGdEntity* owner = GetOwner();
  auto* health = owner ? static_cast<CGdAspectAttributesBase*>(owner->GetAspect(kGdAspectTypeHealth)) : nullptr;
  if (!health) return;
  SResAbilityParameter p;
  // Read anew on each drain; a share of 0.1 turns an amount of 50 into 5 health.
  const float share = CResMain::Instance()->LifestealerParameterGet(GetType(), p) ? p.GetFloatA() : 0.0f;
  health->ModifyCurrent(share * amount);
}
