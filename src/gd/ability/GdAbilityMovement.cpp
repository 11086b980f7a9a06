/*
 * Changes the owner from within the constructors for new abilities; the inherited loading
 * constructors bypass that code. Only fight speed has a destructor that undoes its change.
 */
#include "gd/ability/GdAbilityMovement.h"

#include "gd/entity/GdFigure.h"
#include "res/ResMain.h"

namespace {
bool IsFightSpeedType(uint32_t type) { return type >= 61 && type <= 64; }
}  // namespace

CGdAbilityWalkSpeed::CGdAbilityWalkSpeed(CGdEntity* owner, uint32_t type) : CGdAbilityBase(owner, type) {
  // Buildings carry abilities too; only figures walk.
  auto* figure = dynamic_cast<CGdFigure*>(owner);
  if (!figure) return;
  SResWalkSpeed speed;
  // The ability type itself is the key of the walk-speed entry.
  CResMain::Instance()->WalkSpeedGet(type, speed);
  figure->SetWalkSpeedRun(speed.Run);
  figure->SetWalkSpeedWalk(speed.Walk);
}

CGdAbilityFightSpeed::CGdAbilityFightSpeed(CGdEntity* owner, uint32_t type) : CGdAbilityBase(owner, type) {
  if (auto* figure = dynamic_cast<CGdFigure*>(owner)) figure->SetFlags(figure->GetFlags() | CGdFigure::kFlagFightSpeed);
}

CGdAbilityFightSpeed::~CGdAbilityFightSpeed() {
  auto* figure = dynamic_cast<CGdFigure*>(GetOwner());
  if (!figure) return;
  // While another fight-speed ability stays, its factor still holds.
  for (const CGdAbilityBase* other : figure->GetAbilities()) {
    // This ability is left out of the search, since finding itself in the list would keep the flag
    // set for good.
    if (other != this && IsFightSpeedType(other->GetType())) return;
  }
  figure->ClearFlags(CGdFigure::kFlagFightSpeed);
}

CGdAbilityCatapult::CGdAbilityCatapult(CGdEntity* owner, uint32_t type) : CGdAbilityBase(owner, type) {
  if (auto* positioned = dynamic_cast<CGdEntityPositioned*>(owner)) {
    // The flag is added to those already set, so the others survive.
    positioned->SetPositionedFlags(positioned->GetPositionedFlags() | kGdPositionedFlagAlignNormal);
  }
}
