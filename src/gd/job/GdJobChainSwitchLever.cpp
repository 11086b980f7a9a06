/*
 * Sends a figure to a lever through the shared approach chain and toggles the lever on arrival;
 * the base class does the walking and gets this chain's names from one table.
 */
#include "gd/job/GdJobChainSwitchLever.h"

#include "gd/aspect/GdAspectLever.h"
#include "gd/command/GdCommands.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdFigure.h"

namespace {
const CGdJobChainApproach::SNames kLeverNames{
    "CGdJobChainSwitchLever",
    "CGdJobChainSwitchLever::Start",
    nullptr,
    nullptr,
    "CGdJobChainSwitchLever::Save/Object",
    "CGdJobChainSwitchLever::Load/Object",
    "CGdJobChainSwitchLever::CGdJobChainSwitchLever: savefile: wrong version!"};
}  // namespace

CGdJobChainSwitchLever::CGdJobChainSwitchLever(CGdFigure* figure, uint32_t lever)
    : CGdJobChainApproach(kGdJobChainSwitchLever, figure, lever, kLeverNames) {}

CGdJobChainSwitchLever::CGdJobChainSwitchLever(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode,
                                               CGdListenerLoadSaveLoad* load)
    : CGdJobChainApproach(kGdJobChainSwitchLever, figure, in, mode, load, kLeverNames) {
  if (mode == kGdModeSavegame) ReadLinks(load);
}

void CGdJobChainSwitchLever::Arrive() {
  const CGdFigure* figure = GetOwner();
  if (!figure) return;
  // Things may have changed on the way, so the lever check runs again for this one figure; any
  // result but 2 leaves the lever alone.
  if (CGdCommands::CheckCmdGroupSwitchLever(figure->GetOwner(), {figure->GetId()}, GetTarget()) != 2) return;
  CGdEntity* target = TargetEntity();
  // A target that is gone or has no lever aspect is skipped.
  if (auto* lever = target ? static_cast<CGdAspectLever*>(target->GetAspect(kGdAspectTypeLever)) : nullptr) {
    lever->Toggle();
  }
}
