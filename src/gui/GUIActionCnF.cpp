/*
 * Checks and sends the group commands against a selected target, and answers what the first actor
 * is doing. Update and Execute of a command build their arguments from the same stored references,
 * so the button state and the order sent rest on the same actors and target. Figures are looked up
 * by id on each call, and a lookup that fails gives a neutral answer such as false or 0.
 * Third-person control affects the commands in two ways: the attack drops the steered avatar from
 * its list, while the other two are disabled.
 */
#include "gui/GUIActionCnF.h"

#include <algorithm>

#include "gd/core/GdServices.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdTarget.h"
#include "gd/job/GdJob.h"
#include "gd/job/GdJobCast.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobManager.h"
#include "gui/GUIActionMain.h"
#include "gui/GUIGameControls.h"
#include "gui/GUILocalization.h"
#include "gui/GUIMouseToolScroll.h"
#include "gui/GUIOrderChecks.h"
#include "gui/GUITooltipText.h"
#include "log/LogCmdSender.h"
#include "log/LogGroups.h"
#include "log/LogTypeBase.h"

namespace {
// Null for id 0, for an unknown id and for an entity that is not a figure.
const CGdFigure* CnFFigureOf(uint32_t id) {
  const CGdIdAdministration* ids = GetGdIdAdministration();
  return ids && id != 0 ? dynamic_cast<const CGdFigure*>(ids->GetEntity(id)) : nullptr;
}
}  // namespace

// One invalid actor fails the whole call, and `ids` may then hold the actors before it, so callers
// must not use the list after false. True can come with an empty list, for instance when the
// avatar is the only actor and is being steered.
bool CGUIActionCnF::GetActorIds(std::vector<uint32_t>& ids) const {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return false;
  ids.clear();
  for (const SGdEntityRef& ref : m_actors) {
    if (!registry->IsRefValid(ref)) return false;
    ids.push_back(ref.id);
  }
  const CGUIGameControls* controls = m_owner ? m_owner->GetControls() : nullptr;
  // Both conditions are needed: with another mouse tool active in third person, the avatar stays
  // in the list and takes part in the order.
  if (controls && controls->IsThirdPersonActive() &&
      dynamic_cast<const CGUIMouseToolScroll*>(controls->GetCurrentMouseTool())) {
    const CGdPlayerBase* player = GetLocalPlayer();
    const uint32_t figure = player ? player->GetAvatarFigure() : 0;
    std::erase(ids, figure);
  }
  return true;
}

CGdTarget CGUIActionCnF::GetTarget() const {
  CGdTarget target;
  if (!m_targets.empty()) target.ref = m_targets.front();
  return target;
}

// Looks only at the first actor, and its task must be that of the avatar, so a hero in front is
// not blocked.
bool CGUIActionCnF::IsThirdPersonBlocked() const {
  const CGdFigure* actor = CnFFigureOf(FirstActorId());
  const CGUIGameControls* controls = m_owner ? m_owner->GetControls() : nullptr;
  return actor && controls && controls->IsThirdPersonActive() &&
         dynamic_cast<const CGUIMouseToolScroll*>(controls->GetCurrentMouseTool()) &&
         actor->GetTask() == CGdFigure::kTaskAvatar;
}

uint32_t CGUIActionCnF::GetFirstActorJobType() const {
  const CGdFigure* actor = CnFFigureOf(FirstActorId());
  const CGdJobChain* chain = actor ? actor->GetJobManager().GetCurrentJobChain() : nullptr;
  const CGdJob* job = chain ? chain->GetCurrentJob() : nullptr;
  return job ? job->GetType() : 0;
}

// Only the current job of the current chain counts; a cast waiting later in the chain gives false.
// The type is compared besides the class, since other job types may share CGdJobCastTimed.
bool GUIIsFigureCasting(uint32_t figure, uint32_t spell) {
  const CGdFigure* actor = CnFFigureOf(figure);
  const CGdJobChain* chain = actor ? actor->GetJobManager().GetCurrentJobChain() : nullptr;
  const auto* cast = chain ? dynamic_cast<const CGdJobCastTimed*>(chain->GetCurrentJob()) : nullptr;
  return cast && cast->GetType() == kGdJobCast && cast->GetSpell() == spell;
}

bool CGUIActionCnF::IsCasting(uint32_t spell) const { return GUIIsFigureCasting(FirstActorId(), spell); }

// ---- attack ------------------------------------------------------------------------------

int CGUIActionCnFAttack::Update() {
  std::vector<uint32_t> ids;
  if (!GetActorIds(ids)) return 0;
  // Here a nonzero answer means the attack is allowed, the reverse of CheckCmdCastSpell.
  m_enabled = m_owner->GetOrderChecks().CheckCmdGroupAttack(ids, GetTarget()) != 0 ? 1u : 0u;
  m_tooltipText = GetColoredTooltipText(GetLocalizedText("CnFAttack"), 0xFFFFFFFF);
  return static_cast<int>(m_enabled);
}

// Collects the ids and runs the check again instead of relying on m_enabled, as actors or target
// may have changed since the last Update.
int CGUIActionCnFAttack::Execute() {
  std::vector<uint32_t> ids;
  if (!GetActorIds(ids)) return 0;
  const CGdTarget target = GetTarget();
  CLogCmdSender* sender = GetCmdSender();
  CLogGroups* groups = m_owner->GetLogType() ? m_owner->GetLogType()->GetGroups() : nullptr;
  if (!sender || !groups || m_owner->GetOrderChecks().CheckCmdGroupAttack(ids, target) == 0) return 0;
  // Done only after all checks have passed, so a refused attack leaves the groups untouched. It
  // must precede SetGroupEntities, whose result goes into the command.
  groups->Reset();
  sender->SendCmdGroupAttack(groups->SetGroupEntities(ids), target, 0);
  if (CGUIGameControls* controls = m_owner->GetControls()) controls->PlayUISound(kAttackSound);
  return 1;
}

// ---- summon heroes -----------------------------------------------------------------------

int CGUIActionCnFSummonHeroes::Update() {
  // The button is also disabled while the first actor's job is kGdJobCastResolve. An actor without
  // a job reports type 0 and is not held back by this.
  m_enabled = m_owner->GetOrderChecks().CheckCmdSummonHeroes(FirstActorId(), FirstTargetId(), 1) != 0 &&
                      GetFirstActorJobType() != kGdJobCastResolve && !IsThirdPersonBlocked()
                  ? 1u
                  : 0u;
  m_tooltipText = GetColoredTooltipText(GetLocalizedText("CnfSummon"), 0xFFFFFFFF);
  // Returns 1 even when disabled, unlike the attack, whose result follows m_enabled.
  return 1;
}

int CGUIActionCnFSummonHeroes::Execute() {
  CLogCmdSender* sender = GetCmdSender();
  if (!sender) return 0;
  sender->SendCmdSummonHeroes(FirstActorId(), FirstTargetId());
  return 1;
}

// ---- resurrect -----------------------------------------------------------------------------

int CGUIActionCnFAvatarHeroResurrect::Update() {
  // `ok` is kept apart from m_enabled: third-person control disables the button but does not
  // change the return value.
  const bool ok = !m_actors.empty() && m_owner->GetOrderChecks().CheckCmdCastResurrect(FirstActorId(), FirstTargetId()) != 0;
  m_enabled = ok && !IsThirdPersonBlocked() ? 1u : 0u;
  m_tooltipText = GetColoredTooltipText(GetLocalizedText("CnFResurrect"), 0xFFFFFFFF);
  return ok ? 1 : 0;
}

int CGUIActionCnFAvatarHeroResurrect::Execute() {
  CLogCmdSender* sender = GetCmdSender();
  // Repeats the order check but not the third-person test, which only Update applies.
  if (!sender || m_actors.empty() ||
      m_owner->GetOrderChecks().CheckCmdCastResurrect(FirstActorId(), FirstTargetId()) == 0) {
    return 0;
  }
  sender->SendCmdCastResurrect(FirstActorId(), FirstTargetId());
  return 1;
}
