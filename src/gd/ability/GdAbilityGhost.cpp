/*
 * Cuts weapon and holy entries of an incoming hit in place, 40 becoming 10; other entries keep
 * their amount.
 */
#include "gd/ability/GdAbilityGhost.h"

#include "gd/entity/GdDamageList.h"

void CGdAbilityGhost::OnDamageReceived(CGdEntityPositioned* /*attacker*/, uint32_t attackKind, SGdDamageList& damage) {
  if (attackKind == kGdAttackKindSpell) return;
  for (SGdDamage& d : damage.damage) {
    if (d.type == kGdDamageWeapon || d.type == kGdDamageHoly) d.amount = 0.25f * d.amount;
  }
}
