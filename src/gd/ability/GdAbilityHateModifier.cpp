/*
 * Multiplies the caller's hate amount in place: 10 with a factor of 1.5 becomes 15.
 */
#include "gd/ability/GdAbilityHateModifier.h"

#include "res/ResMain.h"

void CGdAbilityHateModifier::ModifyHate(float& amount) const {
  SResAbilityParameter p;
  if (CResMain::Instance()->HateModifierParameterGet(GetType(), p)) amount = amount * p.GetFloatA();
}
