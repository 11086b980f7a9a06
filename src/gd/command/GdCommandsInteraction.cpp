// Talking, looting, levers, walks to merchants and portals, trading and the
// inventory: the checks and the commands.

#include <cmath>
#include <memory>
#include <vector>

#include "gd/aspect/GdAspectDialog.h"
#include "gd/aspect/GdAspectLever.h"
#include "gd/aspect/GdAspectLoot.h"
#include "gd/aspect/GdAspectMerchant.h"
#include "gd/aspect/GdAspectPortal.h"
#include "gd/command/GdCommandsCommon.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdObject.h"
#include "gd/entity/GdPlayer.h"
#include "gd/entity/GdRPGInteraction.h"
#include "gd/job/GdJobChainGoto.h"
#include "gd/job/GdJobChainLoot.h"
#include "gd/job/GdJobChainSwitchLever.h"
#include "gd/job/GdJobChainTalk.h"
#include "gd/job/GdJobChainWalkToMerchant.h"
#include "gd/world/GdPathGrid.h"
#include "gd/world/GdSpatialQuery.h"
#include "res/ResItemMisc.h"
#include "res/ResMain.h"

using namespace gdcommands;

// Null comes back for a null player, for an avatar id of 0 and for an id that finds no figure, so
// callers test the result before using it. The id is looked up afresh on each call.
CGdFigure* gdcommands::AvatarOf(const CGdPlayerBase* player) {
  return player && player->GetAvatarFigure() ? FigureById(player->GetAvatarFigure()) : nullptr;
}

namespace {
// Serves both as the limit for the walking path and as the straight-line limit for flyers and for
// walkers without a path length, so changing it moves all these tests for loot and levers alike.
constexpr float kReach = 5.0f;
constexpr float kLootSearch = 5.0f;
// Twice the reach, so a walker 7 m from a lever is near without being within reach. For loot both
// radii are 5 m, and that case arises only when the path is longer than the straight line.
constexpr float kLeverSearch = 10.0f;
// A member under this spell loots where enemies are near.
constexpr uint32_t kSpellLootAnyway = 449;

// The cast is unchecked: the type constant must be the one belonging to TAspect, or the aspect
// would be read as the wrong class. A null entity gives null, so lookups by id can be passed
// straight in.
template <class TAspect>
TAspect* InteractionAspectOf(CGdEntity* e, uint16_t type) {
  return e ? static_cast<TAspect*>(e->GetAspect(type)) : nullptr;
}

// Height is left out, so a figure on a ledge above the target counts as close. Offsets of 3 and 4
// m give exactly 5, which still passes the <= kReach tests.
float Flat(const CGeoVector3& a, const CGeoVector3& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// Whether a walker reaches the target within 5 m of path. The grid measures
// a missing path as 0: only a figure standing within reach already counts
// then, never one that cannot get there.
bool WalksWithinReach(const CGdFigure& figure, const CGeoVector3& target) {
  const CGeoVector3& at = figure.GetWorldPosition();
  IGdPathGrid* grid = GetGdPathGrid();
  // Without a grid only the straight line decides, so obstacles between figure and target do not
  // count.
  if (!grid) return Flat(at, target) <= kReach;
  const float length = grid->GetRangePathLength(at.x, at.z, target.x, target.z, 0.0f, kReach);
  if (length > kReach) return false;
  // With a length of 0, a figure 2 m away counts and one 8 m away does not. Any positive length
  // that gets here is already known to be at most kReach.
  return length > 0.0f || Flat(at, target) <= kReach;
}

// The outcome of the search around a loot container or a lever.
struct SNearby {
  // Set once a suitable figure of the player is in the search circle. withinReach is only set in
  // the same pass of the loop, so it never holds without near.
  bool near = false;
  bool withinReach = false;
};

// Gives null for a player that is not a CGdPlayer; callers then skip the notification but still
// change the loot state.
CGdPlayer* HumanOf(CGdPlayerBase* player) { return dynamic_cast<CGdPlayer*>(player); }

// Closes the player's open loot: its own claim on it ends and it is told.
void CloseOpenLoot(CGdPlayerBase& player) {
  const uint32_t open = player.GetCurrentLootTarget();
  if (open == 0) return;
  // The claim is released only while this player still holds it. A container that is gone, or that
  // someone else is looting by now, is left alone, yet the player's own target is cleared below in
  // either case.
  if (auto* loot = InteractionAspectOf<CGdAspectLoot>(EntityById(open), kGdAspectTypeLoot);
      loot && loot->GetCurrentLooter() == player.GetId()) {
    loot->SetCurrentLooter(0);
  }
  player.SetCurrentLootTarget(0);
  // Uses the id saved at the start, because the player's loot target has already been reset to 0.
  if (CGdPlayer* human = HumanOf(&player)) human->NotifyLootChanged(open);
}

// A true result guarantees a loot aspect, which CheckCmdGroupLootRequest relies on when it uses
// the aspect without a null test. Living figures are refused even if they have one.
bool IsLootable(const CGdEntity* e) {
  if (!e || !e->HasAspect(kGdAspectTypeLoot)) return false;
  return e->GetCategory() == kGdCategoryObject || (e->GetCategory() == kGdCategoryFigure && !e->IsAlive());
}

bool MayBeDropped(const CResItemSlot& item) {
  if (item.ItemType == CResItemSlot::kEquipment || item.ItemType == CResItemSlot::kGeneric) return true;
  // The resource table is consulted only for misc items, and the instance test must come first.
  // With no CResMain instance a misc item counts as not droppable, as does any type not named
  // here.
  return item.ItemType == CResItemSlot::kMisc && CResMain::HasInstance() &&
         CResMain::Instance()->ItemMiscGet(item.ItemID).GetFlag() == 0;
}

void WalkGroup(uint32_t actor, const CGdCommands::Ids& members, uint32_t target,
               void (*figureCommand)(uint32_t, uint32_t)) {
  CGdCommands::Ids rest;
  for (uint32_t id : members) {
    CGdFigure* figure = OwnFigure(actor, id);
    if (!figure) continue;
    // Only the avatar gets the special walk with its own job chain; the other members merely go to
    // where the target stands.
    if (figure->GetTask() == CGdFigure::kTaskAvatar) {
      figureCommand(id, target);
    } else {
      rest.push_back(id);
    }
  }
  // Looked up after the avatar's command has run. A target that no longer exists by then means no
  // order for the rest.
  CGdEntity* entity = EntityById(target);
  if (rest.empty() || !entity) return;
  // The group order has its own conditions: if the remaining walkers stand in different sectors
  // none of them moves, while the avatar's order stays in force.
  CGdCommands::DoCmdGroupGoto(actor, rest, {entity->GetTarget().GetPosition(true)}, kGdGotoUndisturbed, 1, 0);
}
}  // namespace

// --- talking --------------------------------------------------------------------------------

int CGdCommands::CheckCmdTalkTo(uint32_t player, uint32_t partner) {
  const CGdFigure* avatar = AvatarOf(CGdPlayerBase::GetPlayerById(player));
  // The avatar must be alive, not acting as a pet and free of a forced behaviour spell. Distance
  // is not tested, so a partner far away passes too.
  if (!avatar || !avatar->IsAlive() || avatar->GetTask() == CGdFigure::kTaskPet || avatar->HasForcedBehaviourSpell())
    return 0;
  const auto* dialog = InteractionAspectOf<CGdAspectDialog>(EntityById(partner), kGdAspectTypeDialog);
  return dialog && dialog->IsEnabled() ? 1 : 0;
}

void CGdCommands::DoCmdTalkTo(uint32_t actor, uint32_t npc) {
  Trace("DoCmdTalkTo", actor, npc);
  if (!CheckCmdTalkTo(actor, npc)) return;
  // Needs no null test, since the check just found the avatar through the same lookup.
  CGdFigure* avatar = AvatarOf(CGdPlayerBase::GetPlayerById(actor));
  avatar->GetJobManager().SetNextJobChain(std::make_unique<CGdJobChainTalk>(avatar, npc, 1, 1), false);
}

void CGdCommands::DoCmdDialogEnd(uint32_t actor) {
  Trace("DoCmdDialogEnd", actor);
  CGdFigure* avatar = AvatarOf(CGdPlayerBase::GetPlayerById(actor));
  // The cast gives null both when there is no current chain and when it is of another kind, so the
  // command only acts during a talk. The partner comes from the chain, which is why the caller
  // names no NPC.
  const auto* talk = avatar ? dynamic_cast<CGdJobChainTalk*>(avatar->GetJobManager().GetCurrentJobChain()) : nullptr;
  if (!talk) return;
  if (auto* dialog = InteractionAspectOf<CGdAspectDialog>(EntityById(talk->GetPartner()), kGdAspectTypeDialog)) dialog->EndDialog();
}

// --- loot ---------------------------------------------------------------------------------

uint8_t CGdCommands::CheckCmdGroupLootRequest(uint32_t player, const Ids& members, uint32_t lootId) {
  CGdPlayerBase* owner = CGdPlayerBase::GetPlayerById(player);
  CGdEntity* container = EntityById(lootId);
  bool safe = true;
  SNearby found;
  if (owner && IsLootable(container)) {
    auto* positioned = static_cast<CGdEntityPositioned*>(container);
    const CGeoVector3& at = positioned->GetWorldPosition();
    safe = IsSpotSafeFromEnemies({at.x, at.z}, player) != 0;
    const uint32_t looter = InteractionAspectOf<CGdAspectLoot>(container, kGdAspectTypeLoot)->GetCurrentLooter();
    // While another player holds the claim the search is skipped, so the answer cannot be kAtOnce;
    // members may still be sent to walk there.
    if (looter == 0 || looter == player) {
      CGdSpatialQuery query;
      query.QueryCircle({at.x, at.z}, kLootSearch, SGdCategoryMask::Of(kGdCategoryFigure));
      // Looks at all commandable figures of the player in the circle, not just the given members,
      // so a figure outside the group can make the loot open at once.
      while (CGdEntityPositioned* e = query.Next()) {
        auto* figure = static_cast<CGdFigure*>(e);
        if (figure->GetOwner() != player || !IsCommandable(figure)) continue;
        found.near = true;
        // Flyers are measured in a straight line because the path grid's lengths concern walkers.
        const bool reach = figure->IsFlying() ? Flat(figure->GetWorldPosition(), at) <= kReach
                                              : WalksWithinReach(*figure, at);
        found.withinReach = found.withinReach || reach;
      }
    }
  }
  bool anyway = false;
  for (uint32_t id : members) {
    const CGdFigure* figure = OwnFigure(player, id);
    // Unlike the search above, this asks only the given members. One of them under the spell is
    // enough to override an unsafe spot for the whole request.
    anyway = anyway || (figure && figure->HasSpell(kSpellLootAnyway));
  }
  const bool mayGo = safe || anyway;
  if (found.withinReach) return mayGo ? kAtOnce : kRefused;
  if (found.near) return !members.empty() && mayGo ? kWalkFirst : kRefused;
  // Nobody was found near. With members and a safe spot they walk first: a group 30 m away gets
  // kWalkFirst, while an empty list is refused because there is nobody to send.
  return members.empty() || !mayGo ? kRefused : kWalkFirst;
}

void CGdCommands::DoCmdGroupLoot(uint32_t actor, const Ids& members, uint32_t container) {
  Trace("DoCmdGroupLoot", actor, members, container);
  const uint8_t code = CheckCmdGroupLootRequest(actor, members, container);
  if (code == kAtOnce) {
    CGdPlayerBase* player = CGdPlayerBase::GetPlayerById(actor);
    auto* loot = InteractionAspectOf<CGdAspectLoot>(EntityById(container), kGdAspectTypeLoot);
    // The check also answers kAtOnce when the actor is already the looter. Leaving here keeps a
    // repeated request from closing and reopening the same loot.
    if (!player || !loot || loot->GetCurrentLooter() != 0) return;
    loot->SetCurrentLooter(actor);
    CloseOpenLoot(*player);
    // Has to follow CloseOpenLoot, which resets the player's target to 0 and would otherwise wipe
    // the new one.
    player->SetCurrentLootTarget(container);
    if (CGdPlayer* human = HumanOf(player)) human->NotifyLootOpened(container);
  } else if (code == kWalkFirst) {
    for (uint32_t id : members) {
      CGdFigure* figure = OwnFigure(actor, id);
      // Each chain belongs to one figure, so every living member gets its own instead of sharing
      // one.
      if (figure && figure->IsAlive()) HandOver(*figure, std::make_unique<CGdJobChainLoot>(figure, container), 0);
    }
  }
}

int CGdCommands::CheckCmdLootTake(uint32_t player, uint32_t lootId, uint32_t /*slot*/, uint32_t /*all*/) {
  // Only the player looting the container takes from it.
  const auto* loot = InteractionAspectOf<CGdAspectLoot>(EntityById(lootId), kGdAspectTypeLoot);
  // The test for player 0 matters because an unclaimed container has looter 0; without it, player
  // 0 would match every unclaimed container.
  return loot && player != 0 && loot->GetCurrentLooter() == player ? 1 : 0;
}

void CGdCommands::DoCmdLootTake(uint32_t actor, uint32_t container, uint16_t slot, uint32_t all) {
  Trace("DoCmdLootTake", actor, container, uint32_t{slot}, all);
  CGdPlayerBase* player = CGdPlayerBase::GetPlayerById(actor);
  CGdEntity* entity = EntityById(container);
  auto* loot = InteractionAspectOf<CGdAspectLoot>(entity, kGdAspectTypeLoot);
  if (!player || !loot || !CheckCmdLootTake(actor, container, slot, all)) return;
  std::vector<CResItemSlot> taken;
  if (all) {
    for (const auto& [index, item] : loot->GetSlots()) taken.push_back(item);
    // The indexes are gathered before anything is removed, since removing slots while walking
    // through them could invalidate the loop.
    std::vector<uint16_t> indexes;
    for (const auto& entry : loot->GetSlots()) indexes.push_back(entry.first);
    for (uint16_t index : indexes) loot->RemoveLootSlot(index);
  } else if (loot->HasLootSlot(slot)) {
    taken.push_back(loot->GetLootSlot(slot));
    loot->RemoveLootSlot(slot);
  }
  if (taken.empty()) {
    // The result codes are 1 when every item was added, 2 when at least one was not, and 3 when
    // there was nothing to take, such as an index without a slot.
    if (CGdPlayer* human = HumanOf(player)) human->NotifyLootTakeResult(container, 3);
  } else {
    // In co-operative games every player of the team receives the items.
    std::vector<CGdPlayerBase*> receivers;
    const CGtGameSettings* settings = GetGdGameSettings();
    if (settings && settings->GetGameMode() == kGdGameModeCoop) {
      CGdEntityIterator it(*GetGdIdAdministration(), kGdCategoryPlayer);
      while (CGdEntity* e = it.Next()) {
        auto* other = static_cast<CGdPlayerBase*>(e);
        // The acting player is found by this loop as well, because its team equals itself; it
        // needs no separate entry.
        if (other->GetTeam() == player->GetTeam()) receivers.push_back(other);
      }
    } else {
      receivers.push_back(player);
    }
    // Items are copied, not shared out: with two items taken and three players in the team, each
    // of the three is given both.
    for (CGdPlayerBase* receiver : receivers) {
      IGdRPGInteraction* rpg = GdRPGInteraction(receiver);
      bool all_added = rpg != nullptr;
      // AddItem stands before all_added so that it still runs after an earlier failure. With the
      // operands swapped, the first item that did not fit would stop the rest from being tried.
      for (const CResItemSlot& item : taken) all_added = (rpg && rpg->AddItem(item)) && all_added;
      if (CGdPlayer* human = HumanOf(receiver)) human->NotifyLootTakeResult(container, all_added ? 1 : 2);
    }
  }
  // A container that still holds something stays open and claimed, so the player can go on taking
  // from it.
  if (!loot->IsEmpty()) return;
  player->SetCurrentLootTarget(0);
  if (CGdPlayer* human = HumanOf(player)) human->NotifyLootChanged(container);
  // A dead figure's job chains are ended while the figure still exists, before it is deleted.
  if (entity->GetCategory() == kGdCategoryFigure) static_cast<CGdFigure*>(entity)->GetJobManager().AbortJobChains();
  // Must stay the last step: entity dangles from here on, and loot, which was obtained from it,
  // may not be used either.
  delete entity;
}

void CGdCommands::DoCmdLootClose(uint32_t actor, uint32_t container) {
  Trace("DoCmdLootClose", actor, container);
  CGdPlayerBase* player = CGdPlayerBase::GetPlayerById(actor);
  auto* loot = InteractionAspectOf<CGdAspectLoot>(EntityById(container), kGdAspectTypeLoot);
  // Only the current looter can close, so a late or repeated close does not end another player's
  // claim.
  if (!player || !loot || loot->GetCurrentLooter() != actor) return;
  loot->SetCurrentLooter(0);
  player->SetCurrentLootTarget(0);
  if (CGdPlayer* human = HumanOf(player)) human->NotifyLootChanged(container);
}

// --- levers ---------------------------------------------------------------------------------

uint8_t CGdCommands::CheckCmdGroupSwitchLever(uint32_t player, const Ids& members, uint32_t leverId) {
  // Starts true and skips ids that find no figure, so a list with no known figure counts as all
  // flying and is refused at the end.
  bool allFly = true;
  for (uint32_t id : members) {
    if (const CGdFigure* figure = FigureById(id)) allFly = allFly && figure->IsFlying();
  }
  CGdEntity* object = EntityById(leverId);
  // Only entities of the object category can serve as levers; for others the aspect is not even
  // asked for.
  const auto* lever = object && object->GetCategory() == kGdCategoryObject
                          ? InteractionAspectOf<CGdAspectLever>(object, kGdAspectTypeLever)
                          : nullptr;
  bool safe = true;
  SNearby found;
  if (lever && lever->IsEnabled()) {
    const CGeoVector3& at = static_cast<CGdEntityPositioned*>(object)->GetWorldPosition();
    safe = IsSpotSafeFromEnemies({at.x, at.z}, player) != 0;
    CGdSpatialQuery query;
    query.QueryCircle({at.x, at.z}, kLeverSearch, SGdCategoryMask::Of(kGdCategoryFigure));
    while (CGdEntityPositioned* e = query.Next()) {
      auto* figure = static_cast<CGdFigure*>(e);
      // Flyers are passed over entirely, so a flying figure right beside the lever makes it
      // neither near nor within reach.
      if (figure->GetOwner() != player || figure->IsFlying() || !IsCommandable(figure)) continue;
      found.near = true;
      found.withinReach = found.withinReach || WalksWithinReach(*figure, at);
    }
  }
  // In a safe spot, a walker with a 4 m path gives kAtOnce. One 7 m away gives kWalkFirst if
  // members were passed. Unlike looting, no spell lifts the refusal at an unsafe spot.
  if (found.withinReach) return safe ? kAtOnce : kRefused;
  if (found.near) return safe && !members.empty() ? kWalkFirst : kRefused;
  return members.empty() || allFly || !safe ? kRefused : kWalkFirst;
}

void CGdCommands::DoCmdGroupSwitchLever(uint32_t actor, const Ids& members, uint32_t lever) {
  Trace("DoCmdGroupSwitchLever", actor, members, lever);
  const uint8_t code = CheckCmdGroupSwitchLever(actor, members, lever);
  if (code == kAtOnce) {
    auto* aspect = InteractionAspectOf<CGdAspectLever>(EntityById(lever), kGdAspectTypeLever);
    // The toggle happens directly, without a job for any figure; being within reach is all that is
    // needed.
    if (aspect && aspect->IsEnabled()) aspect->Toggle();
  } else if (code == kWalkFirst) {
    for (uint32_t id : members) {
      CGdFigure* figure = OwnFigure(actor, id);
      if (figure && figure->IsAlive()) HandOver(*figure, std::make_unique<CGdJobChainSwitchLever>(figure, lever), 0);
    }
  }
}

// --- merchants and portals ------------------------------------------------------------------

int CGdCommands::CheckCmdWalkToMerchant(uint32_t figureId, uint32_t merchant) {
  const CGdFigure* figure = FigureById(figureId);
  // Only a figure with the avatar task passes, so companions fail here and are handled by
  // WalkGroup instead.
  if (!figure || figure->GetTask() != CGdFigure::kTaskAvatar || !IsCommandable(figure)) return 0;
  const auto* aspect = InteractionAspectOf<CGdAspectMerchant>(EntityById(merchant), kGdAspectTypeMerchant);
  return aspect && aspect->IsEnabled() ? 1 : 0;
}

int CGdCommands::CheckCmdGroupWalkToMerchant(const Ids& members, uint32_t merchant) {
  for (uint32_t id : members) {
    // One passing member is enough, since the others just walk along.
    if (CheckCmdWalkToMerchant(id, merchant)) return 1;
  }
  return 0;
}

void CGdCommands::DoCmdFigureWalkToMerchant(uint32_t figureId, uint32_t merchant) {
  if (!CheckCmdWalkToMerchant(figureId, merchant)) return;
  CGdFigure* figure = FigureById(figureId);
  HandOver(*figure, std::make_unique<CGdJobChainWalkToMerchant>(figure, merchant), 1);
}

void CGdCommands::DoCmdGroupWalkToMerchant(uint32_t actor, const Ids& members, uint32_t merchant) {
  Trace("DoCmdGroupWalkToMerchant", actor, members, merchant);
  // The merchant is checked per avatar inside the passed command; the other members need only that
  // the target exists.
  WalkGroup(actor, members, merchant, &DoCmdFigureWalkToMerchant);
}

int CGdCommands::CheckCmdWalkToPortal(uint32_t figureId, uint32_t portal) {
  const CGdFigure* figure = FigureById(figureId);
  if (!figure || figure->GetTask() != CGdFigure::kTaskAvatar || !IsCommandable(figure)) return 0;
  const auto* aspect = InteractionAspectOf<CGdAspectPortal>(EntityById(portal), kGdAspectTypePortal);
  return aspect && aspect->IsEnabled() ? 1 : 0;
}

int CGdCommands::CheckCmdGroupWalkToPortal(const Ids& members, uint32_t portal) {
  for (uint32_t id : members) {
    if (CheckCmdWalkToPortal(id, portal)) return 1;
  }
  return 0;
}

void CGdCommands::DoCmdFigureWalkToPortal(uint32_t figureId, uint32_t portal) {
  if (!CheckCmdWalkToPortal(figureId, portal)) return;
  CGdFigure* figure = FigureById(figureId);
  // The figure is used without a null test because the check above has already found it by the
  // same id.
  HandOver(*figure, std::make_unique<CGdJobChainWalkToPortal>(figure, portal), 1);
}

void CGdCommands::DoCmdGroupWalkToPortal(uint32_t actor, const Ids& members, uint32_t portal) {
  Trace("DoCmdGroupWalkToPortal", actor, members, portal);
  WalkGroup(actor, members, portal, &DoCmdFigureWalkToPortal);
}

// --- trading and the inventory --------------------------------------------------------------

int CGdCommands::CheckCmdMerchantSell(uint32_t player, uint32_t merchant, uint32_t container, uint32_t slot,
                                      uint32_t /*count*/) {
  // The slot is narrowed to 16 bits below, so larger values must be refused first: 0x10000 would
  // otherwise turn into slot 0 and sell a different item.
  if (!EntityById(merchant) || !EntityById(merchant)->HasAspect(kGdAspectTypeMerchant) || slot > 0xFFFF) return 0;
  IGdRPGInteraction* rpg = GdRPGInteraction(CGdPlayerBase::GetPlayerById(player));
  if (!rpg) return 0;
  const CResItemSlot item = rpg->GetItemSlot(container, static_cast<uint16_t>(slot));
  // Selling follows the same rule as dropping, so a misc item with a nonzero flag can be neither
  // sold nor dropped from the mouse.
  return item.ItemType != CResItemSlot::kEmpty && item.Count != 0 && MayBeDropped(item) ? 1 : 0;
}

void CGdCommands::DoCmdMerchantSell(uint32_t actor, uint32_t merchant, uint8_t container, uint16_t slot,
                                    uint16_t count) {
  Trace("DoCmdMerchantSell", actor, merchant, uint32_t{container}, uint32_t{slot}, uint32_t{count});
  if (!CheckCmdMerchantSell(actor, merchant, container, slot, count)) return;
  // The aspect is used without a null test because the check has confirmed it. The count was not
  // part of that check and reaches SellItem as given.
  InteractionAspectOf<CGdAspectMerchant>(EntityById(merchant), kGdAspectTypeMerchant)->SellItem(actor, container, slot, count);
}

void CGdCommands::DoCmdMerchantBuy(uint32_t actor, uint32_t merchant, uint16_t stockIndex, uint16_t count,
                                   uint32_t standardStock) {
  Trace("DoCmdMerchantBuy", actor, merchant, uint32_t{stockIndex}, uint32_t{count}, standardStock);
  // Buying has no check of its own here: stock index and count go to BuyItem untested, and a
  // missing merchant simply ends the command.
  if (auto* aspect = InteractionAspectOf<CGdAspectMerchant>(EntityById(merchant), kGdAspectTypeMerchant)) {
    aspect->BuyItem(actor, stockIndex, count, standardStock);
  }
}

void CGdCommands::DoCmdMerchantEndTrade(uint32_t actor, uint32_t merchant) {
  Trace("DoCmdMerchantEndTrade", actor, merchant);
  if (auto* aspect = InteractionAspectOf<CGdAspectMerchant>(EntityById(merchant), kGdAspectTypeMerchant)) aspect->EndTrade(actor);
}

int CGdCommands::CheckCmdInventoryClose(uint32_t player) {
  IGdRPGInteraction* rpg = GdRPGInteraction(CGdPlayerBase::GetPlayerById(player));
  if (!rpg) return 0;
  const CResItemSlot held = rpg->GetItemSlot(IGdRPGInteraction::kContainerMouse, 0);
  // An empty mouse slot gives 0 as well, so closing the inventory then does nothing, and an item
  // that may not be dropped stays held.
  return held.ItemType != CResItemSlot::kEmpty && MayBeDropped(held) ? 1 : 0;
}

void CGdCommands::DoCmdInventoryClose(uint32_t actor) {
  Trace("DoCmdInventoryClose", actor);
  if (!CheckCmdInventoryClose(actor)) return;
  GdRPGInteraction(CGdPlayerBase::GetPlayerById(actor))->ClearMouseInventory();
}
