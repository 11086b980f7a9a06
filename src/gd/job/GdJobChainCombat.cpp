/*
 * Gives attack chains their shared ending: Finish first has the subclass let go of its target,
 * then restores combat if needed, and only then passes the result to the base chain.
 */
#include "gd/job/GdJobChainCombat.h"

#include "gd/aspect/GdAspectCombat.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdTarget.h"
#include "gd/job/GdJob.h"

bool CGdJobChainCombatBase::IsInterruptible() const {
  return GetCurrentJob() ? GetCurrentJob()->IsInterruptible() : true;
}

bool CGdJobChainCombatBase::IsCancelable() const { return GetCurrentJob() ? GetCurrentJob()->IsCancelable() : true; }

int CGdJobChainCombatBase::RequestEnd() {
  // The mark is set before the job is told, so a job that ends inside this call finds its chain
  // already cancelled.
  SetCancelled(1);
  if (CGdJob* job = GetCurrentJob()) job->RequestEnd();
  return 1;
}

void CGdJobChainCombatBase::Resume() {
  CGdJobChain::Resume();
  const CGdIdAdministration* registry = GetGdIdAdministration();
  if (registry && registry->GetState() == kGdStateRunning) TellCombat(0);
  Finish(kGdJobResultDone);
}

void CGdJobChainCombatBase::Finish(uint32_t result) {
  ReleaseTarget();
  // The flag is cleared before SwitchOn, so combat is switched on only once even if that call
  // leads back here.
  if (m_combatSwitchedOff) {
    m_combatSwitchedOff = 0;
    if (CGdAspectCombat* combat = GetOwner() ? GetOwner()->GetAspectCombat() : nullptr) combat->SwitchOn(true);
  }
  CGdJobChain::Finish(result);
}

void CGdJobChainCombatBase::TellCombat(uint32_t reason) {
  if (CGdAspectCombat* combat = GetOwner() ? GetOwner()->GetAspectCombat() : nullptr) combat->OnAttackEnded(reason);
}

CGdEntity* CGdJobChainCombatBase::EntityOf(const CGdTarget& target) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry || !target.IsValid() || target.ref.category == kGdCategoryWorld) return nullptr;
  return registry->GetEntityByRef(target.ref);
}
