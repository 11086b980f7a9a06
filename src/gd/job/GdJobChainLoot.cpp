/*
 * Sends a figure to a container and opens it for the figure's owner on arrival. The walking comes
 * from the approach chain, which this class supplies with names, one extra saved field and the
 * Arrive and OnWalkFailed steps. An open loot is recorded on two sides, the looter in the
 * container's loot aspect and the loot target in the player, and both are set and released
 * together. m_signalEvent decides whether this chain may open or close loot at all.
 */
#include "gd/job/GdJobChainLoot.h"

#include "base/BaseStream.h"
#include "base/DbgLogger.h"
#include "gd/aspect/GdAspectLoot.h"
#include "gd/command/GdCommands.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayer.h"
#include "gd/job/GdJobManager.h"

namespace {
const CGdJobChainApproach::SNames kLootNames{"CGdJobChainLoot",
                                             "CGdJobChainLoot::Start",
                                             "CGdJobChainLoot::Save/Figure",
                                             "CGdJobChainLoot::Load/Figure",
                                             "CGdJobChainLoot::Save/Object",
                                             "CGdJobChainLoot::Load/Object",
                                             "CGdJobChainLoot::CGdJobChainLoot: savefile: wrong version!"};

// Gives null both for a null container and for one without a loot aspect, so callers need only one
// check.
CGdAspectLoot* LootOf(CGdEntity* container) {
  return container ? static_cast<CGdAspectLoot*>(container->GetAspect(kGdAspectTypeLoot)) : nullptr;
}
}  // namespace

CGdJobChainLoot::CGdJobChainLoot(CGdFigure* figure, uint32_t container)
    : CGdJobChainApproach(kGdJobChainLoot, figure, container, kLootNames) {}

CGdJobChainLoot::CGdJobChainLoot(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode,
                                 CGdListenerLoadSaveLoad* load)
    : CGdJobChainApproach(kGdJobChainLoot, figure, in, mode, load, kLootNames) {
  if (mode != kGdModeSavegame) return;
  // Has to have the same width as the value WriteExtra writes, and comes before the links.
  m_signalEvent = StreamRead<uint32_t>(in);
  ReadLinks(load);
}

void CGdJobChainLoot::WriteExtra(CBaseStreamOutput& out) const { StreamWrite<uint32_t>(out, m_signalEvent); }

void CGdJobChainLoot::DumpExtra(CBaseStreamTextOutput& out) const { GdDumpLine(out, "SigtnalEvent", m_signalEvent); }

void CGdJobChainLoot::Arrive() {
  CGdFigure* figure = GetOwner();
  if (!figure) return;
  const uint32_t owner = figure->GetOwner();
  // The request is checked again on arrival, since things may have changed during the walk. Any
  // answer other than 2 is logged and opens nothing.
  if (CGdCommands::CheckCmdGroupLootRequest(owner, {figure->GetId()}, GetTarget()) != 2) {
    CDbgLogger::Instance()->LogFormatted(kLogInfo, "GD",
                                         "[%i] CGdJobChainLoot::Loot: CheckCmdGroupLootRequest() failed! (Looter: %u / "
                                         "LootTarget: %u)",
                                         static_cast<int>(GdCurrentStep()), figure->GetId(), GetTarget());
    return;
  }
  CGdPlayerBase* player = CGdPlayerBase::GetPlayerById(owner);
  CGdAspectLoot* loot = LootOf(TargetEntity());
  // Both sides must be free: the player has no other loot open and nobody is looting this
  // container. Player 3 at container 120 then sets the looter to 3 and the loot target to 120.
  if (!player || !loot || player->GetCurrentLootTarget() != 0 || loot->GetCurrentLooter() != 0 || !m_signalEvent) {
    return;
  }
  loot->SetCurrentLooter(owner);
  player->SetCurrentLootTarget(GetTarget());
  if (auto* human = dynamic_cast<CGdPlayer*>(player)) human->NotifyLootOpened(GetTarget());
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return;
  CGdEntityIterator it(*registry, kGdCategoryFigure);
  while (CGdEntity* e = it.Next()) {
    auto* other = static_cast<CGdFigure*>(e);
    // The owner's other figures on their way to the same container are told to drop their signal
    // event; this figure keeps its own. A chain whose m_signalEvent is 0 neither opens the loot a
    // second time nor closes it in OnWalkFailed when its walk fails.
    if (other == figure || other->GetOwner() != owner) continue;
    auto* chain = dynamic_cast<CGdJobChainLoot*>(other->GetJobManager().GetCurrentJobChain());
    if (chain && chain->GetTarget() == GetTarget()) chain->ClearSignalEvent();
  }
}

void CGdJobChainLoot::OnWalkFailed() {
  CGdFigure* figure = GetOwner();
  CGdPlayerBase* player = figure ? CGdPlayerBase::GetPlayerById(figure->GetOwner()) : nullptr;
  if (!player || player->GetCurrentLootTarget() == 0 || !m_signalEvent) return;
  // The loot the player has open, whichever it is, and only its own claim
  // on it: another player's looting goes on.
  const uint32_t open = player->GetCurrentLootTarget();
  CGdIdAdministration* registry = GetGdIdAdministration();
  // Without a registry, entity or loot aspect this is null; the player's side is still released
  // below.
  CGdAspectLoot* loot = LootOf(registry ? registry->GetEntity(open) : nullptr);
  if (loot && loot->GetCurrentLooter() == player->GetId()) loot->SetCurrentLooter(0);
  player->SetCurrentLootTarget(0);
  // Uses the copy in `open`, because the player's own loot target is already 0 here.
  if (auto* human = dynamic_cast<CGdPlayer*>(player)) human->NotifyLootChanged(open);
}
