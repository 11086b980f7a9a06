/*
 * Two approach chains that share all their walking with CGdJobChainApproach and differ in chain
 * type, name table and whom they report to the player. Each can be built fresh for a target id or
 * from a savegame record, and the base calls back into Arrive, where the owning player is told
 * which target was reached.
 */
#include "gd/job/GdJobChainWalkToMerchant.h"

#include "gd/entity/GdPlayerBase.h"

namespace {
// The entries are matched by position, so their order must follow SNames. The merchant fills the
// third and fourth slots, the portal the fifth and sixth, and the pair not used stays null.
const CGdJobChainApproach::SNames kMerchantNames{
    "CGdJobChainWalkToMerchant",
    "CGdJobChainWalkToMerchant::Start",
    "CGdJobChainWalkToMerchant::Save/Object",
    "CGdJobChainWalkToMerchant::Load/Object",
    nullptr,
    nullptr,
    "CGdJobChainWalkToMerchant::CGdJobChainWalkToMerchant: savefile: wrong version!"};
const CGdJobChainApproach::SNames kPortalNames{
    "CGdJobChainWalkToPortal",
    "CGdJobChainWalkToPortal::Start",
    nullptr,
    nullptr,
    "CGdJobChainWalkToPortal::Save/Object",
    "CGdJobChainWalkToPortal::Load/Object",
    "CGdJobChainWalkToPortal::CGdJobChainWalkToPortal: savefile: wrong version!"};
}  // namespace

CGdJobChainWalkToMerchant::CGdJobChainWalkToMerchant(CGdFigure* figure, uint32_t merchant)
    : CGdJobChainApproach(kGdJobChainWalkToMerchant, figure, merchant, kMerchantNames) {}

CGdJobChainWalkToMerchant::CGdJobChainWalkToMerchant(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode,
                                                     CGdListenerLoadSaveLoad* load)
    : CGdJobChainApproach(kGdJobChainWalkToMerchant, figure, in, mode, load, kMerchantNames) {
  // Runs after the base constructor has read its own part, so the link is taken from the stream
  // last; in other modes nothing is read.
  if (mode == kGdModeSavegame) ReadLinks(load);
}

void CGdJobChainWalkToMerchant::Arrive() {
  if (CGdPlayerBase* player = GdFigureOwnerPlayer(GetOwner())) player->NotifyMerchantReached(GetTarget());
}

CGdJobChainWalkToPortal::CGdJobChainWalkToPortal(CGdFigure* figure, uint32_t portal)
    : CGdJobChainApproach(kGdJobChainWalkToPortal, figure, portal, kPortalNames) {}

CGdJobChainWalkToPortal::CGdJobChainWalkToPortal(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode,
                                                 CGdListenerLoadSaveLoad* load)
    : CGdJobChainApproach(kGdJobChainWalkToPortal, figure, in, mode, load, kPortalNames) {
  if (mode == kGdModeSavegame) ReadLinks(load);
}

void CGdJobChainWalkToPortal::Arrive() {
  // A figure without an owning player arrives without telling anyone.
  if (CGdPlayerBase* player = GdFigureOwnerPlayer(GetOwner())) player->NotifyPortalReached(GetTarget());
}
