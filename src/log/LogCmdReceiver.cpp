/*
 * Carries out the commands of the game's players, each given as an id and a stream holding its
 * record. ExecuteCommand sets the float mode, finds the handler for the id and lets it read the
 * record; the handler then resolves the player, owner or group and passes the order on to
 * CGdCommands, the role-playing data, the scripts or the entity registry. Group orders share the
 * receiver's group table, which is keyed by global player and group number. An order whose player
 * or figure is gone is mostly dropped in silence, while an unknown id throws.
 */
#include "log/LogCmdReceiver.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "base/BaseConstants.h"
#include "base/DbgLogger.h"
#include "base/FsFile.h"
#include "base/FsFileSystem.h"
#include "gd/GdMain.h"
#include "gd/GdPlugins.h"
#include "gd/ability/GdAbilityFactory.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/command/GdCommands.h"
#include "gd/core/GdScriptRuntime.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdFigureToolBox.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayer.h"
#include "gd/entity/GdTarget.h"
#include "gd/job/GdJob.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobChainIdle.h"
#include "gd/job/GdJobManager.h"
#include "gd/spell/GdSpellFactory.h"
#include "gd/world/GdFreeSpot.h"
#include "log/LogCommands.h"
#include "log/LogPlayers.h"
#include "platform/PlatformFloat.h"
#include "rpg/RPGData.h"

namespace {
// Cheat code 2 gives this ability to the avatar or takes it away.
constexpr uint32_t kGodModeAbility = 90;

// The current step for log lines and dump file names, or 0 while there is no trigger manager.
uint32_t Step() {
  const CGdTriggerManager* t = GetGdTriggerManager();
  return t ? t->GetCurrentStep() : 0;
}

// The player entity of the record, or null.
CGdPlayerBase* PlayerOf(uint32_t id) { return LogGetPlayer(id); }

// The global player and id of an existing player; false when none.
bool GlobalOf(uint32_t playerId, uint32_t& global) {
  // Records name a player either by entity id or by global player, and the group table knows only
  // the latter. On failure the output is left untouched.
  CGdPlayerBase* p = PlayerOf(playerId);
  if (!p) return false;
  global = p->GetGlobalPlayer();
  return true;
}

// The player entity's id for a global player, 0 when none.
uint32_t ActorOfGlobal(uint32_t global) {
  // The way back from GlobalOf: CGdCommands wants the entity id as the actor. Callers take 0 as
  // "no such player" and drop the order.
  const CGdEntity* p = LogGetPlayerByGlobalPlayer(global);
  return p ? p->GetId() : 0;
}

// Null when the player is missing, so the role-playing handlers need just one check.
CRPGData* RPGOf(uint32_t playerId) {
  CGdPlayerBase* p = PlayerOf(playerId);
  return p ? LogGetRPGData(*p) : nullptr;
}

void ModifyValue(const std::string& tag, const std::string& name, int32_t value) {
  if (CGdScriptRuntime* s = LogGetScripts()) s->ModifyValue(tag, name, value, kLogValueAssign);
}

using Handler = void (*)(CLogCmdReceiver&, CGdMain*, CBaseStreamInput&);

// Each handler calls this before any other check, so the record is taken from the stream even when
// the order is then refused.
template <class T>
T Read(CBaseStreamInput& in) {
  return LogCmdRead<T>(in);
}

// --- group orders --------------------------------------------------------------
// The members of the player's group; the actor is 0 when the player is gone.
template <class T>
bool GroupOf(CLogCmdReceiver& r, const T& c, CLogCmdReceiverGroup::Ids& members) {
  // Turns the record's entity id into the global player the group table is keyed by. When the
  // player is gone it returns false and the handler stops before any command runs.
  uint32_t global = 0;
  if (!GlobalOf(c.player, global)) return false;
  members = r.GetGroups().GetGroup(global, c.group);
  return true;
}

// The optional arguments start with an empty one, which supplies the comma after m: "GroupFollow,
// , c.figure" becomes DoCmdGroupFollow(c.player, m , c.figure), while GroupStop, with none,
// becomes DoCmdGroupStop(c.player, m).
#define LOG_GROUP_HANDLER(Name, ...)                                      \
  void DoCmd##Name(CLogCmdReceiver& r, CGdMain*, CBaseStreamInput& in) { \
    const auto c = Read<SLogCmd##Name>(in);                               \
    CLogCmdReceiverGroup::Ids m;                                          \
    if (!GroupOf(r, c, m)) return;                                        \
    CGdCommands::DoCmd##Name(c.player, m __VA_ARGS__);                    \
  }
// The name given here must match the record type SLogCmd..., the CGdCommands method DoCmd... and
// the id kLogCmd... alike, since the macros paste it into all of them.
LOG_GROUP_HANDLER(GroupCollectResource, , c.deposit)
LOG_GROUP_HANDLER(GroupGoto, , c.wayPoints, c.mode, c.option, c.extra)
LOG_GROUP_HANDLER(GroupFollow, , c.figure)
LOG_GROUP_HANDLER(GroupKill)
LOG_GROUP_HANDLER(GroupStop)
LOG_GROUP_HANDLER(GroupHoldPosition)
LOG_GROUP_HANDLER(GroupSwitchLever, , c.lever)
LOG_GROUP_HANDLER(GroupWalkToPortal, , c.portal)
LOG_GROUP_HANDLER(GroupWalkToMerchant, , c.merchant)

void DoCmdGroupAddEntities(CLogCmdReceiver& r, CGdMain*, CBaseStreamInput& in) {
  const auto c = Read<SLogCmdGroupAddEntities>(in);
  // Only figures the acting player owns join its group.
  const uint32_t actor = ActorOfGlobal(c.globalPlayer);
  if (actor == 0) return;
  CGdIdAdministration* registry = GetGdIdAdministration();
  // Ids that no longer exist, are not figures or belong to someone else are skipped one by one;
  // the rest still join. Of 10, 11 and 12, with 11 owned by another player, the group receives 10
  // and 12.
  CLogCmdReceiverGroup::Ids own;
  for (uint32_t id : c.ids) {
    const CGdEntity* e = registry ? registry->GetEntity(id) : nullptr;
    if (e && e->GetCategory() == kGdCategoryFigure && e->GetOwner() == actor) own.push_back(id);
  }
  r.GetGroups().AddEntities(c.globalPlayer, c.group, own);
}
// Removing and deleting change only the group table, so unlike adding they look up neither the
// player entity nor the figures.
void DoCmdGroupRemoveEntities(CLogCmdReceiver& r, CGdMain*, CBaseStreamInput& in) {
  const auto c = Read<SLogCmdGroupRemoveEntities>(in);
  r.GetGroups().RemoveEntities(c.globalPlayer, c.group, c.ids);
}
void DoCmdGroupDelete(CLogCmdReceiver& r, CGdMain*, CBaseStreamInput& in) {
  const auto c = Read<SLogCmdGroupDelete>(in);
  r.GetGroups().DeleteGroup(c.globalPlayer, c.group);
}
void DoCmdGroupBuildHouse(CLogCmdReceiver& r, CGdMain*, CBaseStreamInput& in) {
  const auto c = Read<SLogCmdGroupBuildHouse>(in);
  const uint32_t actor = ActorOfGlobal(c.globalPlayer);
  if (actor == 0) return;
  // Two ids of the same player are in use: the group is looked up by the global player, the
  // command acts under the entity id.
  const CLogCmdReceiverGroup::Ids m = r.GetGroups().GetGroup(c.globalPlayer, c.group);
  CGdCommands::DoCmdGroupBuildHouse(actor, m, c.position, c.rotation, c.buildingType);
}
void DoCmdGroupStartWorkAtBuilding(CLogCmdReceiver& r, CGdMain*, CBaseStreamInput& in) {
  const auto c = Read<SLogCmdGroupStartWorkAtBuilding>(in);
  const uint32_t actor = ActorOfGlobal(c.globalPlayer);
  if (actor == 0) return;
  const CLogCmdReceiverGroup::Ids m = r.GetGroups().GetGroup(c.globalPlayer, c.group);
  // The check runs on every execution, because the building or the group may have changed since
  // the order was given. A failed check leaves just a log line with the step.
  if (CGdCommands::CheckCmdGroupStartWorkAtBuilding(actor, m, c.building)) {
    CGdCommands::DoCmdGroupStartWorkAtBuilding(actor, m, c.building);
  } else {
    CDbgLogger::Instance()->LogFormatted(
        kLogInfo, "GD", "[%i] CLogCmdReceiver::DoCmdGroupStartWorkAtBuilding: check failed (GdPlayer %u/Group %u/ Building %u)",
        Step(), c.globalPlayer, uint32_t{c.group}, c.building);
  }
}
void DoCmdGroupAttack(CLogCmdReceiver& r, CGdMain*, CBaseStreamInput& in) {
  const auto c = Read<SLogCmdGroupAttack>(in);
  const uint32_t actor = ActorOfGlobal(c.globalPlayer);
  if (actor == 0) return;
  const CLogCmdReceiverGroup::Ids m = r.GetGroups().GetGroup(c.globalPlayer, c.group);
  CGdCommands::DoCmdGroupAttack(actor, m, c.target, c.attackFlag);
}
void DoCmdGroupLoot(CLogCmdReceiver& r, CGdMain*, CBaseStreamInput& in) {
  const auto c = Read<SLogCmdGroupLoot>(in);
  uint32_t global = 0;
  if (!GlobalOf(c.player, global)) return;
  CLogCmdReceiverGroup::Ids m;
  // A missing group is no reason to stop: the loot order then goes on with an empty member list.
  if (r.GetGroups().HasGroup(global, c.group)) m = r.GetGroups().GetGroup(global, c.group);
  CGdCommands::DoCmdGroupLoot(c.player, m, c.container);
}

// --- orders for a player ----------------------------------------------------------
// Handlers that pass the record's player and fields on.
#define LOG_PLAYER_HANDLER(Name, ...)                                \
  void DoCmd##Name(CLogCmdReceiver&, CGdMain*, CBaseStreamInput& in) { \
    const auto c = Read<SLogCmd##Name>(in);                          \
    CGdCommands::DoCmd##Name(c.player __VA_ARGS__);                  \
  }
// These handlers look nothing up and pass the ids on as they came; what to do about a missing
// player or target is up to the CGdCommands method. The empty second argument supplies the comma,
// as in the group handlers.
LOG_PLAYER_HANDLER(KillBuilding, , c.building)
LOG_PLAYER_HANDLER(ResurrectHero, , c.building, c.heroIndex)
LOG_PLAYER_HANDLER(ResurrectAvatar, , c.building)
LOG_PLAYER_HANDLER(FigureStop, , c.figure)
LOG_PLAYER_HANDLER(CancelUnitProduction, , c.building, c.queueIndex)
LOG_PLAYER_HANDLER(KillFigure, , c.figure)
LOG_PLAYER_HANDLER(TalkTo, , c.npc)
LOG_PLAYER_HANDLER(DialogEnd)
LOG_PLAYER_HANDLER(LootClose, , c.container)
LOG_PLAYER_HANDLER(LootTake, , c.container, c.slot, c.all)
LOG_PLAYER_HANDLER(MerchantSell, , c.merchant, c.container, c.slot, c.count)
LOG_PLAYER_HANDLER(MerchantBuy, , c.merchant, c.stockIndex, c.count, c.standardStock)
LOG_PLAYER_HANDLER(MerchantEndTrade, , c.merchant)
LOG_PLAYER_HANDLER(SetThirdPersonView, , c.view)
LOG_PLAYER_HANDLER(InventoryClose)
LOG_PLAYER_HANDLER(SetAvatarBehaviour, , c.option)
LOG_PLAYER_HANDLER(PlayerLeft)
LOG_PLAYER_HANDLER(PlayerQuit)

void DoCmdSetRallyPoint(CLogCmdReceiver&, CGdMain*, CBaseStreamInput& in) {
  const auto c = Read<SLogCmdSetRallyPoint>(in);
  // Unlike the handlers above, this one drops the order itself when the player is gone.
  if (!PlayerOf(c.player)) return;
  CGdCommands::DoCmdSetRallyPoint(c.player, c.building, SGdPoint2{c.x, c.y}, c.all);
}

// --- orders that name only a figure or building: its owner acts --------------------
void DoCmdCastSpell(CLogCmdReceiver&, CGdMain*, CBaseStreamInput& in) {
  // The record carries no player, so the acting player is looked up from the caster when the
  // command runs, not when it was sent. The handlers below do the same with their figure or
  // building.
  const auto c = Read<SLogCmdCastSpell>(in);
  CGdCommands::DoCmdCastSpell(LogGetOwner(c.caster), c.caster, c.spell, c.target, c.checkFlag);
}
void DoCmdProduceUnit(CLogCmdReceiver&, CGdMain*, CBaseStreamInput& in) {
  const auto c = Read<SLogCmdProduceUnit>(in);
  CGdIdAdministration* registry = GetGdIdAdministration();
  // A building that is gone by now ends the order here, before its owner is asked for.
  if (!registry || !registry->GetEntity(c.building)) return;
  CGdCommands::DoCmdProduceUnit(LogGetOwner(c.building), c.building, c.unit, c.queueValue);
}
void DoCmdBuildingUpgrade(CLogCmdReceiver&, CGdMain*, CBaseStreamInput& in) {
  const auto c = Read<SLogCmdBuildingUpgrade>(in);
  CGdCommands::DoCmdBuildingUpgrade(LogGetOwner(c.building), c.building, c.upgrade);
}
void DoCmdCancelBuildingUpgrade(CLogCmdReceiver&, CGdMain*, CBaseStreamInput& in) {
  const auto c = Read<SLogCmdCancelBuildingUpgrade>(in);
  CGdCommands::DoCmdCancelBuildingUpgrade(LogGetOwner(c.building), c.building);
}
void DoCmdUnitUpgrade(CLogCmdReceiver&, CGdMain*, CBaseStreamInput& in) {
  const auto c = Read<SLogCmdUnitUpgrade>(in);
  CGdCommands::DoCmdUnitUpgrade(LogGetOwner(c.building), c.building, c.upgrade);
}
void DoCmdCancelUnitUpgrade(CLogCmdReceiver&, CGdMain*, CBaseStreamInput& in) {
  const auto c = Read<SLogCmdCancelUnitUpgrade>(in);
  CGdCommands::DoCmdCancelUnitUpgrade(LogGetOwner(c.building), c.building);
}
void DoCmdCastResurrect(CLogCmdReceiver&, CGdMain*, CBaseStreamInput& in) {
  const auto c = Read<SLogCmdCastResurrect>(in);
  CGdCommands::DoCmdCastResurrect(LogGetOwner(c.caster), c.caster, c.figure);
}
void DoCmdSummonHeroes(CLogCmdReceiver&, CGdMain*, CBaseStreamInput& in) {
  const auto c = Read<SLogCmdSummonHeroes>(in);
  CGdCommands::DoCmdSummonHeroes(LogGetOwner(c.caster), c.caster, c.target);
}
void DoCmdThirdPersonMove(CLogCmdReceiver&, CGdMain*, CBaseStreamInput& in) {
  const auto c = Read<SLogCmdThirdPersonMove>(in);
  CGdCommands::DoCmdThirdPersonMove(LogGetOwner(c.figure), c.figure, SGdPoint2{c.x, c.y}, c.yaw);
}
void DoCmdThirdPersonControl(CLogCmdReceiver&, CGdMain*, CBaseStreamInput& in) {
  const auto c = Read<SLogCmdThirdPersonControl>(in);
  CGdCommands::DoCmdThirdPersonControl(LogGetOwner(c.figure), c.figure, c.control);
}
void DoCmdPlaceUnit(CLogCmdReceiver&, CGdMain*, CBaseStreamInput& in) {
  const auto c = Read<SLogCmdPlaceUnit>(in);
  // Checked after the record is read. The unit is placed with 0 as the actor, and its owner and
  // team come from the names in the record.
  if (!CLogCmdReceiver::CheatsAllowed()) return;
  CGdCommands::DoCmdPlaceUnit(0, c.unit, SGdPoint2{c.x, c.y}, c.ownerTag, c.teamName, c.level, c.count);
}

// --- role-playing data ---------------------------------------------------------------
#define LOG_RPG_HANDLER(Name, call)                                   \
  void DoCmd##Name(CLogCmdReceiver&, CGdMain*, CBaseStreamInput& in) { \
    const auto c = Read<SLogCmd##Name>(in);                           \
    CRPGData* rpg = RPGOf(c.player);                                  \
    if (!rpg) return;                                                 \
    (void)c;                                                          \
    rpg->call;                                                        \
  }
// The second macro argument is pasted behind "rpg->" and may use the record c. Command and method
// names can differ: SpellSlotSelect clears a spell memory slot, and SetHeroFlagA sets a hero's
// auto skill. Both ReturnCursorItem commands do the same thing.
LOG_RPG_HANDLER(ContainerSlotAction, ClickContainerSlot(c.container, c.slot, c.count, c.partFlag))
LOG_RPG_HANDLER(LearnSkill, LearnSkill(c.figure, c.skill))
LOG_RPG_HANDLER(ReturnCursorItem, ReturnMouseContent())
LOG_RPG_HANDLER(ReturnCursorItemAlt, ReturnMouseContent())
LOG_RPG_HANDLER(SetHeroFlagA, SetHeroAutoSkill(c.hero, c.flag))
LOG_RPG_HANDLER(SortInventory, SortInventory())
LOG_RPG_HANDLER(SetPartyFollow, SetPartyFollow(c.value))
LOG_RPG_HANDLER(SetHeroAutoSpellMemory, SetHeroAutoSpellMemory(c.hero, c.flag))
LOG_RPG_HANDLER(SpellSlotSelect, ClearSpellMemorySlot(c.container, c.slot))

// The extinction scroll, released at the avatar as if by the unit its
// record names, so that no peer's drawing decides where or when it falls.
constexpr uint32_t kExtinctSpell = 55;
constexpr uint32_t kExtinctSource = 2959;
constexpr uint8_t kExtinctTeam = 4;
constexpr float kExtinctPower = 80.0f;
constexpr const char* kExtinctEffect = "base/gfx/effects/Effect_Extinct_Impact.xml";

// Works from the avatar's place in the simulation at this step. A player without a living avatar
// gets neither effect nor spell.
void ReleaseExtinctSpell(const CGdPlayerBase& player) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  auto* avatar = dynamic_cast<CGdFigure*>(registry ? registry->GetEntity(player.GetAvatarFigure()) : nullptr);
  if (!avatar || !avatar->IsAlive()) return;
  // The effect hook is optional; without it the spell is still created.
  if (const GdFigureEffectAttacher attach = GdGetPlugins().attachFigureEffect) attach(*avatar, kExtinctEffect);
  // The avatar's position is turned into a point target, so the spell is aimed at the ground there
  // and not at the figure.
  CGdTarget at = avatar->GetTarget();
  GdCreateSpellById(kExtinctSource, kExtinctTeam, kExtinctPower, kExtinctSpell,
                    CGdTarget::AtPoint(at.GetPosition(true)));
}

// Equipping; the one usable miscellaneous item is used up instead.
void DoCmdMoveEquipment(CLogCmdReceiver&, CGdMain*, CBaseStreamInput& in) {
  const auto c = Read<SLogCmdMoveEquipment>(in);
  CGdPlayerBase* p = PlayerOf(c.player);
  CRPGData* rpg = p ? LogGetRPGData(*p) : nullptr;
  if (!rpg) return;
  // The answer decides the whole command: if the item was taken for use, nothing is equipped;
  // otherwise the same container and slot go to EquipItem.
  if (rpg->TakeUsableItem(c.sourceContainer, c.sourceSlot)) {
    ReleaseExtinctSpell(*p);
    return;
  }
  rpg->EquipItem(c.figure, c.slot, c.sourceContainer, c.sourceSlot);
}
void DoCmdSetCombatMode(CLogCmdReceiver&, CGdMain*, CBaseStreamInput& in) {
  const auto c = Read<SLogCmdSetCombatMode>(in);
  CRPGData* rpg = RPGOf(c.player);
  if (!rpg) return;
  // Kind 2 sets the defensive and kind 1 the offensive mode; any other kind changes nothing.
  if (c.kind == 2) rpg->SetDefensiveMode(c.figure, c.value);
  if (c.kind == 1) rpg->SetOffensiveMode(c.figure, c.value);
}
void DoCmdDialogAnswer(CLogCmdReceiver&, CGdMain*, CBaseStreamInput& in) {
  const auto c = Read<SLogCmdDialogAnswer>(in);
  // Only a CGdPlayer takes dialog answers. The cast gives null for other player types as well as
  // for a missing player, and the answer is dropped.
  if (auto* p = dynamic_cast<CGdPlayer*>(PlayerOf(c.player))) p->NotifyDialogAnswer(c.tag, c.answer);
}
// Getting on or off the mount: the avatar flies while it rides and steps
// aside by (1, -1, 0); on getting off only when it is not walking. Part of
// the command, so that every peer moves it alike at the same step.
void MoveAvatarOnMount(CGdPlayerBase& player, bool wasMounted, bool mounted) {
  // Without a real change nothing moves, so a repeated toggle cannot push the avatar aside again.
  if (wasMounted == mounted) return;
  CGdIdAdministration* registry = GetGdIdAdministration();
  auto* avatar = dynamic_cast<CGdFigure*>(registry ? registry->GetEntity(player.GetAvatarFigure()) : nullptr);
  if (!avatar) return;
  constexpr uint32_t kFlying = 0x1;
  const CGeoVector3 step{1.0f, -1.0f, 0.0f};
  if (mounted) {
    // Adds the one bit and keeps the avatar's other flags.
    avatar->SetFlags(avatar->GetFlags() | kFlying);
    // The step has the same direction both ways and does not undo itself: mounting at (10, 20, 0)
    // leads to (11, 19, 0), and getting off there while standing leads to (12, 18, 0).
    avatar->SetPosition(avatar->GetPosition() + step);
    return;
  }
  // The flag goes in every case; just the step aside depends on the current job.
  avatar->ClearFlags(kFlying);
  const CGdJobChain* chain = avatar->GetJobManager().GetCurrentJobChain();
  const CGdJob* job = chain ? chain->GetCurrentJob() : nullptr;
  // An avatar without a job chain or a current job counts as standing. One with a goto job keeps
  // its position, so its walk is not disturbed.
  if (!job || job->GetType() != kGdJobGoto) avatar->SetPosition(avatar->GetPosition() + step);
}

void DoCmdTutorialAnswer(CLogCmdReceiver&, CGdMain*, CBaseStreamInput& in) {
  const auto c = Read<SLogCmdTutorialAnswer>(in);
  if (!PlayerOf(c.player)) return;
  if (CGdScriptRuntime* s = LogGetScripts()) s->SetTutorialAnswer(c.player, c.key, c.value);
}

void DoCmdDragonToggle(CLogCmdReceiver&, CGdMain*, CBaseStreamInput& in) {
  const auto c = Read<SLogCmdDragonToggle>(in);
  CGdPlayerBase* p = PlayerOf(c.player);
  if (!p || !p->IsAlive()) return;
  CRPGData* rpg = LogGetRPGData(*p);
  if (!rpg) return;
  // Must be read before SetMount. The state is read again afterwards instead of being taken from
  // the record, since the role-playing data decides whether the party is mounted.
  const bool wasMounted = rpg->IsMounted();
  rpg->SetMount(c.mount);
  MoveAvatarOnMount(*p, wasMounted, rpg->IsMounted());
  // The mounted state of the party's data, the same on every peer.
  const int32_t value = c.mount != 0 && rpg->IsMounted() ? 1 : 0;
  // All four variables receive the same value: 1 only if a mount was asked for and the party is
  // now mounted, else 0.
  for (const char* name : {"av_P501_OnDragon", "av_P502_OnDragon", "av_P503_OnDragon", "av_P504_OnDragon"}) {
    ModifyValue("pl_Human", name, value);
  }
}

// --- session -------------------------------------------------------------------------------
void DoCmdChangeMap(CLogCmdReceiver&, CGdMain*, CBaseStreamInput& in) {
  const auto c = Read<SLogCmdChangeMap>(in);
  // Both travel commands assign this script value before they hand over to CGdCommands.
  ModifyValue("", "av_P501_MapChanged", 1);
  CGdCommands::DoCmdChangeMap(c.player, c.portal);
}
void DoCmdWorldMapTravel(CLogCmdReceiver&, CGdMain*, CBaseStreamInput& in) {
  const auto c = Read<SLogCmdWorldMapTravel>(in);
  ModifyValue("", "av_P501_MapChanged", 1);
  CGdCommands::DoCmdWorldMapTravel(c.player, c.mapName, c.stoneName);
}
// The record is read but not used, since skipping concerns the whole game and not one player.
void DoCmdSkipCutscene(CLogCmdReceiver&, CGdMain*, CBaseStreamInput& in) {
  (void)Read<SLogCmdSkipCutscene>(in);
  if (CGdIdAdministration* registry = GetGdIdAdministration()) registry->NotifySkipCutscene();
}
void DoCmdSetDifficulty(CLogCmdReceiver&, CGdMain*, CBaseStreamInput& in) {
  const auto c = Read<SLogCmdSetDifficulty>(in);
  if (CGtGameSettings* settings = GetGdGameSettings()) settings->SetDifficulty(c.difficulty);
}
void DoCmdDesyncDump(CLogCmdReceiver&, CGdMain* main, CBaseStreamInput& in) {
  const auto c = Read<SLogCmdDesyncDump>(in);
  // Bits are tried in this fixed order, and each one set gives a file of its own: a mask of 0x0006
  // writes the figure dump, then the building dump. Bits outside the list are ignored.
  for (uint16_t bit : {0x0400, 0x0800, 0x0002, 0x0004, 0x0008, 0x0010, 0x0020, 0x0040, 0x0200, 0x0080}) {
    if (c.mask & bit) LogWriteDesyncDump(bit, Step());
  }
  // Set even if no dump was written; the game object may be null.
  if (main) main->SetDesynced();
}

void DoCmdActivateCheat(CLogCmdReceiver&, CGdMain*, CBaseStreamInput& in) {
  const auto c = Read<SLogCmdActivateCheat>(in);
  if (!CLogCmdReceiver::CheatsAllowed()) return;
  CGdPlayerBase* p = PlayerOf(c.player);
  // The player may be null here, so each code that needs one tests it for itself.
  switch (c.code) {
    case 1:
      if (!p) return;
      // The full amount goes to each of the three goods; it is not split among them.
      for (uint32_t good : {1u, 4u, 5u}) p->AddGood(good, c.amount);
      return;
    case 2: {
      CGdIdAdministration* registry = GetGdIdAdministration();
      CGdEntity* avatar = p && registry ? registry->GetEntity(p->GetAvatarFigure()) : nullptr;
      if (!avatar) return;
      // The flag states the wanted end state, so sending the same cheat twice neither stacks the
      // ability nor fails.
      if (!c.flag) {
        avatar->RemoveAbility(kGodModeAbility);
      } else if (!avatar->HasAbility(kGodModeAbility)) {
        CGdAbilityFactory::Create(avatar, kGodModeAbility);
      }
      return;
    }
    case 4: {
      // The debug move of the avatar to a point of the map (Ctrl+Y).
      CGdIdAdministration* registry = GetGdIdAdministration();
      auto* avatar = p && registry ? dynamic_cast<CGdFigure*>(registry->GetEntity(p->GetAvatarFigure())) : nullptr;
      if (!avatar || !avatar->IsAlive()) return;
      SGdPoint2 spot;
      // Searched before anything is changed: without a free spot the avatar keeps its jobs and its
      // place.
      if (!FindFreeSpotForUnitType({c.x, c.y}, 0, {0.0f, 15.0f}, 1, 0.0f, false, spot, false)) return;
      // The old activity is cleared and an idle chain set before the avatar is moved, so it does
      // not go on with its former order from the new place.
      ResetFigureActivity(*avatar, 1);
      avatar->GetJobManager().SetNextJobChain(std::make_unique<CGdJobChainIdle>(avatar), false);
      // The spot lies in the ground plane, so its y becomes the world's z, and the height is set
      // to 0.
      avatar->SetPosition(CGeoVector3{spot.x, 0.0f, spot.y});
      CGdFigureToolBox::StopBlockedFollowers(*avatar);
      return;
    }
    case 3:
      if (p) p->SetManaCheat(c.flag);
      return;
    // Code 5 is accepted without effect; without this case it would be logged as unknown.
    case 5:
      return;
    case 6:
      if (CRPGData* rpg = p ? LogGetRPGData(*p) : nullptr) rpg->AddCoins(c.amount);
      return;
    case 7:
      if (CRPGData* rpg = p ? LogGetRPGData(*p) : nullptr) rpg->AddXP(c.amount);
      return;
    default:
      CDbgLogger::Instance()->LogFormatted(kLogInfo, "GD", "[%i] CGdControllerBase::DoCmdActivateCheat: unknown cheat: %u",
                                           Step(), uint32_t{c.code});
  }
}

void DoCmdScriptCheat(CLogCmdReceiver&, CGdMain*, CBaseStreamInput& in) {
  const auto c = Read<SLogCmdScriptCheat>(in);
  if (!CLogCmdReceiver::CheatsAllowed()) return;
  CGdScriptRuntime* scripts = LogGetScripts();
  if (!scripts) return;
  // The tag comes from the player's tag aspect and stays empty if the player or the aspect is
  // missing. Codes 1 and 2 then do nothing, while 3 to 5 do not use the player's tag and run
  // anyway.
  std::string tag;
  if (CGdPlayerBase* p = PlayerOf(c.player)) {
    if (const auto* aspect = dynamic_cast<const CGdAspectNPCTag*>(p->GetAspect(kGdAspectTypeNPCTag))) {
      tag = aspect->GetTag();
    }
  }
  switch (c.code) {
    case 1:
      if (!tag.empty()) scripts->SetVariable(c.text1, c.text2, tag);
      return;
    case 2:
      // The state is narrowed to eight bits, so only values from 0 to 255 arrive unchanged.
      if (!tag.empty()) scripts->SetQuestState(tag, c.text1, static_cast<uint8_t>(c.value));
      return;
    case 3:
      scripts->RestartScripts();
      return;
    case 4:
      scripts->SetVariable(c.text1, c.text2, "");
      return;
    case 5:
      scripts->SetMachineState(c.text1, c.text2);
      return;
    default:
      CDbgLogger::Instance()->LogFormatted(kLogInfo, "GD", "[%i] CGdControllerBase::DoCmdScriptCheat: unknown cheat: %u",
                                           Step(), uint32_t{c.code});
  }
}

// The cases come from the command list, one for each entry. A command added to LOG_CMD_ALL without
// a DoCmd handler above, or with an id already taken, does not compile.
Handler FindHandler(uint32_t id) {
  switch (id) {
#define LOG_HANDLER_CASE(Name) \
  case kLogCmd##Name:          \
    return &DoCmd##Name;
    LOG_CMD_ALL(LOG_HANDLER_CASE)
#undef LOG_HANDLER_CASE
    default:
      return nullptr;
  }
}
}  // namespace

// The group table belongs to the receiver and starts anew with it. The game object is only pointed
// to and may be null; the desync handler tests for that.
CLogCmdReceiver::CLogCmdReceiver(CGdMain* main) : m_main(main), m_groups(std::make_unique<CLogCmdReceiverGroup>()) {}

CLogCmdReceiver::~CLogCmdReceiver() = default;

// Missing settings count as a single-player game. Cheats are refused in the coop and versus modes
// and allowed in any other.
bool CLogCmdReceiver::CheatsAllowed() {
  const CGtGameSettings* settings = GetGdGameSettings();
  const uint32_t mode = settings ? settings->GetGameMode() : kGdGameModeSingle;
  return mode != kGdGameModeCoop && mode != kGdGameModeVersus;
}

void CLogCmdReceiver::ExecuteCommand(uint32_t id, CBaseStreamInput& in) {
  // Comes before the handler, because handlers compute positions and the peers must get the same
  // results from the same command.
  plat::SetSimulationFloatMode();
  const Handler handler = FindHandler(id);
  // An unknown id cannot be skipped, as the length of its record is not known here. It throws
  // before anything is read from the stream.
  if (!handler) throw std::runtime_error("CLogCmdReceiver::ExecuteCommand: unknown command " + std::to_string(id));
  handler(*this, m_main, in);
}

// Writes one category of entities to a text file. Returns false, without creating a file, when
// there is no registry or the bit is none of those below; a combined mask matches no case, so
// callers pass single bits.
bool LogWriteDesyncDump(uint16_t bit, uint32_t step) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return false;
  const char* name = nullptr;
  uint32_t category = 0;
  switch (bit) {
    case 0x0002: name = "DesyncFigureDump"; category = kGdCategoryFigure; break;
    case 0x0004: name = "DesyncBuildingDump"; category = kGdCategoryBuilding; break;
    case 0x0008: name = "DesyncObjectDump"; category = kGdCategoryObject; break;
    case 0x0010: name = "DesyncObjectResourceDump"; category = kGdCategoryObjectResource; break;
    case 0x0020: name = "DesyncPlayerDump"; category = kGdCategoryPlayer; break;
    case 0x0040: name = "DesyncProjectileDump"; category = kGdCategoryProjectile; break;
    case 0x0080: name = "DesyncWoldDump"; category = kGdCategoryWorld; break;
    case 0x0200: name = "DesyncSpellDump"; category = kGdCategorySpell; break;
    case 0x0400: name = "DesyncAIGroupDump"; category = kGdCategoryAiGroup; break;
    case 0x0800: name = "DesyncClanDump"; category = kGdCategoryAiClan; break;
    default: return false;
  }
  // The dumps go to the diagnostics folder of the user folder.
  if (!CFsFileSystem::HasDiagnosticsFolder()) CFsFileSystem::Instance()->GetUserFolder(std::string(kUserFolderName));
  // The step is part of the name, so dumps of different steps do not overwrite each other: bit
  // 0x0002 at step 120 gives DesyncFigureDump120.txt.
  CFsFileTextOutput out(CFsFileSystem::MakeUserFilePath(std::string(name) + std::to_string(step) + ".txt"), false);
  // Figures have a dump of their own, the world is a single entity that writes itself, and the
  // other categories share the general dump.
  if (category == kGdCategoryFigure) {
    registry->DumpFigures(out);
  } else if (category == kGdCategoryWorld) {
    if (CGdEntity* world = registry->GetWorldEntity()) world->DumpDesync(out);
  } else {
    registry->DumpCategory(out, category);
  }
  return true;
}
