/*
 * Reads both regeneration values from one entry on each call, health from its second value and
 * mana from its first.
 */
#include "gd/ability/GdAbilityRegeneration.h"

#include "gd/ability/GdAbilityEffectBonus.h"
#include "res/ResMain.h"

float CGdAbilityRegeneration::GetHealthRegeneration() const {
  SResAbilityParameter p;
  return CResMain::Instance()->RegenerationParameterGet(GetType(), p) ? p.GetFloatB() : 1.0f;
}

float CGdAbilityRegeneration::GetManaRegeneration() const {
  SResAbilityParameter p;
  return CResMain::Instance()->RegenerationParameterGet(GetType(), p) ? p.GetFloatA() : 1.0f;
}

float CGdAbilityRegenerationSkillBound::GetHealthRegeneration() const {
  // Inactive gives 0.0, whereas an active ability without an entry still gives the 1.0 of the base
  // class.
  return GdAbilityIsSkillBoundActive(*this) ? CGdAbilityRegeneration::GetHealthRegeneration() : 0.0f;
}

float CGdAbilityRegenerationSkillBound::GetManaRegeneration() const {
  return GdAbilityIsSkillBoundActive(*this) ? CGdAbilityRegeneration::GetManaRegeneration() : 0.0f;
}
