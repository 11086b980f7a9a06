#pragma once
// The game-data command functions that the orders of human players reach at
// their step. Each takes first the player on whose behalf it acts (its entity
// id; computer players pass their own) and acts only on that player's
// figures: ownership can change between the moment an order is relayed and
// the step that runs it. Check functions (CheckCmd...) change nothing and
// answer 1 allowed, 0 refused; executions (DoCmd...) run their check first.
//
// A command must never reach an assertion whatever its arguments, so none of
// them asserts. An observer, when one is installed on the thread, hears every
// call as a line of text (the function's name and its arguments), so that
// tests can follow what the game logic passes on.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gd/core/GdPoint2.h"
#include "gd/entity/GdTarget.h"
#include "res/ResUnitID.h"

class CGdFigure;
class CGeoVector3;
struct SGdRange;

class CGdCommandsObserver {
 public:
  virtual ~CGdCommandsObserver() = default;
  virtual void OnCommand(const std::string& call) = 0;
};

class CGdCommands {
 public:
  using Ids = std::vector<uint32_t>;
  using Points = std::vector<SGdPoint2>;

  // Way-point lists longer than this are refused.
  static constexpr size_t kMaxWayPoints = 255;

  // The observer of this thread, or null; returns the previous one.
  static CGdCommandsObserver* SetObserver(CGdCommandsObserver* observer);
  static CGdCommandsObserver* GetObserver();
  static void AppendTrace(std::string& call, uint32_t v);
  static void AppendTrace(std::string& call, const Ids& v);
  static void AppendTrace(std::string& call, const Points& v);
  static void AppendTrace(std::string& call, const CGdTarget& v);
  static void AppendTrace(std::string& call, float v);
  static void AppendTrace(std::string& call, const SGdPoint2& v);
  static void AppendTrace(std::string& call, const CGeoVector3& v);
  static void AppendTrace(std::string& call, const CResUnitID& v);
  static void AppendTrace(std::string& call, const std::string& v);

  // --- movement ---------------------------------------------------------------------
  // Alive, not a pet, without a spell that forces its behaviour.
  static int IsCommandable(const CGdFigure* figure);
  // 1 when a way point differs from the figure's position and, unless it
  // flies or the test is skipped, lies in its sector (others are skipped and,
  // unless quiet, logged); 0 at once for a point outside the world or a list
  // over 255 points.
  static int CheckCmdGoto(uint32_t figure, const Points& wayPoints, uint32_t quiet, uint32_t scriptWalk,
                          uint32_t skipSectorTest);
  static int CheckCmdGroupGoto(const Ids& members, const Points& wayPoints, uint32_t scriptWalk, uint32_t quiet);
  // A new goto chain for one figure of the actor.
  static void DoCmdFigureGoto(uint32_t actor, uint32_t figure, const Points& wayPoints, uint32_t mode,
                              uint32_t runMode, uint32_t walkStraight, const SGdRange& range,
                              uint32_t skipSectorTest);
  static void DoCmdFigureGotoPoint(uint32_t actor, uint32_t figure, const SGdPoint2& point, uint32_t mode,
                                   uint32_t runMode, uint32_t walkStraight, const SGdRange& range,
                                   uint32_t skipSectorTest);
  static int CheckCmdFigureStop(uint32_t actor, uint32_t figure, uint32_t unused);
  static void DoCmdFigureHoldPosition(uint32_t actor, uint32_t figure);
  static int CheckCmdFollow(uint32_t figure, uint32_t leader, uint32_t unused);
  static int CheckCmdGroupFollow(uint32_t actor, const Ids& members, uint32_t leader);
  static int CheckCmdGroupAttack(const Ids& members, const CGdTarget& target);

  // --- work and economy ---------------------------------------------------------------
  // A commandable worker that finds a spot at the deposit in its sector.
  static int CheckCmdCollectResource(uint32_t figure, uint32_t deposit);
  static int CheckCmdGroupCollectResource(const Ids& members, uint32_t deposit);
  // Gathers at the deposit when the owner has a building to deliver to
  // (else its player hears that it has none).
  static void DoCmdFigureCollectResource(uint32_t actor, uint32_t figure, uint32_t deposit);
  // A commandable worker of the building's owner, the building alive and
  // unfinished or damaged, a work place for it in its sector.
  static int CheckCmdFigureWorkAtBuilding(uint32_t figure, uint32_t building);
  static void DoCmdFigureWorkAtBuilding(uint32_t actor, uint32_t figure, uint32_t building);
  // The player may build the type there (a finite point inside the world,
  // an RTS type, the requirements and the site) and a commandable member
  // stands in the position's sector.
  static int CheckCmdBuildHouse(uint32_t player, const Ids& members, const CGeoVector3& position, float rotation,
                                uint16_t buildingType);
  static int CheckCmdBuildingUpgrade(uint32_t building, uint32_t upgrade);
  // The building's unit-upgrade aspect is idle, the owner lacks the upgrade
  // (ids the game data lacks, or over 65535, are refused) and can pay for it,
  // its condition upgrade is done or absent, the requirements hold, and no
  // building upgrade runs there.
  static int CheckCmdUnitUpgrade(uint32_t building, uint32_t upgrade);
  static int CheckCmdSetRallyPoint(uint32_t player, uint32_t building, const SGdPoint2& point, uint32_t all);
  // A living figure of the player, not the avatar or a hero, not charmed.
  static int CheckCmdKillFigure(uint32_t player, uint32_t figure);
  static int CheckCmdGroupKill(uint32_t player, const Ids& members);

  static void DoCmdGroupCollectResource(uint32_t actor, const Ids& members, uint32_t deposit);
  static void DoCmdGroupGoto(uint32_t actor, const Ids& members, const Points& wayPoints, uint8_t mode,
                             uint32_t option, uint32_t extra);
  static void DoCmdGroupBuildHouse(uint32_t actor, const Ids& members, const CGeoVector3& position, float rotation,
                                   uint16_t buildingType);
  static bool CheckCmdGroupStartWorkAtBuilding(uint32_t actor, const Ids& members, uint32_t building);
  static void DoCmdGroupStartWorkAtBuilding(uint32_t actor, const Ids& members, uint32_t building);
  static void DoCmdGroupAttack(uint32_t actor, const Ids& members, const CGdTarget& target, uint8_t attackFlag);
  static void DoCmdGroupFollow(uint32_t actor, const Ids& members, uint32_t figure);
  static void DoCmdGroupKill(uint32_t actor, const Ids& members);
  static void DoCmdGroupStop(uint32_t actor, const Ids& members);
  static void DoCmdGroupHoldPosition(uint32_t actor, const Ids& members);
  static void DoCmdGroupLoot(uint32_t actor, const Ids& members, uint32_t container);
  static void DoCmdGroupSwitchLever(uint32_t actor, const Ids& members, uint32_t lever);
  static void DoCmdGroupWalkToPortal(uint32_t actor, const Ids& members, uint32_t portal);
  static void DoCmdGroupWalkToMerchant(uint32_t actor, const Ids& members, uint32_t merchant);
  static void DoCmdKillBuilding(uint32_t actor, uint32_t building);
  // --- spells ----------------------------------------------------------------------------
  // One required equipment item of a cast and whether the caster has it.
  struct SItemFound {
    uint32_t item = 0;
    uint32_t found = 0;
  };
  // The refusal bits of a cast (0: it may start): 0x1 illegal target, 0x2
  // mana, 0x4 attack kind, 0x8 equipment, 0x10 range (only with the range
  // test), 0x20 recharging or silenced, 0x40 no spell memory, 0x80 caster
  // missing, dead, a pet or forced, 0x100 no second instance, 0x200 summon
  // pending.
  static uint16_t CheckCmdCastSpell(uint32_t caster, uint32_t spell, const CGdTarget& target, uint32_t rangeTest,
                                    std::vector<SItemFound>& items);
  // A figure of the actor that passes the check is handed a cast-spell chain.
  static void DoCmdCastSpell(uint32_t actor, uint32_t caster, uint32_t spell, const CGdTarget& target,
                             uint32_t rangeTest);
  // Caster and dead figure avatars or heroes of one team, the caster owned and
  // with the resurrection's mana.
  static int CheckCmdCastResurrect(uint32_t caster, uint32_t dead);
  // A living avatar out of combat (with its mana when asked) and a living hero
  // at least 25 m away, straight, by path or in another sector.
  static int CheckCmdSummonHeroes(uint32_t avatar, uint32_t hero, uint32_t checkMana);
  // 1 when no enemy of the player is near the ground point: none guards a
  // point within 10 m of it, none within 30 m fights one of the player's
  // figures within 10 m of it, and none within 10 m flies or walks there in
  // at most 10 m. An unknown player gives 1.
  static uint32_t IsSpotSafeFromEnemies(const SGdPoint2& position, uint32_t player);

  // --- interactions: talking, loot, levers, merchants, portals ---------------------
  // Codes of the loot and lever checks.
  static constexpr uint8_t kRefused = 1;
  static constexpr uint8_t kAtOnce = 2;
  static constexpr uint8_t kWalkFirst = 3;
  // The player's living avatar may talk to a partner with an enabled dialog.
  static int CheckCmdTalkTo(uint32_t player, uint32_t partner);
  // A dead figure or an object with loot, opened by the player's figures near
  // it (1 refused, 2 at once, 3 walking first); an unsafe spot refuses unless
  // a member carries spell 449.
  static uint8_t CheckCmdGroupLootRequest(uint32_t player, const Ids& members, uint32_t loot);
  // Only the player looting the container takes from it.
  static int CheckCmdLootTake(uint32_t player, uint32_t loot, uint32_t slot, uint32_t all);
  // An enabled lever thrown by the player's walking figures near it.
  static uint8_t CheckCmdGroupSwitchLever(uint32_t player, const Ids& members, uint32_t lever);
  // A commandable avatar and an enabled merchant or portal.
  static int CheckCmdWalkToMerchant(uint32_t figure, uint32_t merchant);
  static int CheckCmdGroupWalkToMerchant(const Ids& members, uint32_t merchant);
  static void DoCmdFigureWalkToMerchant(uint32_t figure, uint32_t merchant);
  static int CheckCmdWalkToPortal(uint32_t figure, uint32_t portal);
  static int CheckCmdGroupWalkToPortal(const Ids& members, uint32_t portal);
  static void DoCmdFigureWalkToPortal(uint32_t figure, uint32_t portal);
  // A merchant and a party slot holding something that may be sold.
  static int CheckCmdMerchantSell(uint32_t player, uint32_t merchant, uint32_t container, uint32_t slot,
                                  uint32_t count);
  // Travel to the current map always, to another only while platform travel
  // is on; a living avatar with no enemy near.
  static int CheckCmdWorldMapTravel(uint32_t player, const std::string& mapName);
  // The mouse holds an item that may be dropped.
  static int CheckCmdInventoryClose(uint32_t player);
  // A finished resurrecting building whose owner has no avatar and 500 of
  // good 5; in single-player games at most 1800 steps after the death.
  static int CheckCmdResurrectAvatar(uint32_t building);
  // As for the avatar, for a hero of the owner's party whose slot is empty,
  // with 250 of good 5 and no time limit.
  static int CheckCmdResurrectHero(uint32_t building, uint16_t heroIndex);
  // The actor's own building spawns the figure at its spawn point and the
  // price is taken when a figure was made.
  static void DoCmdResurrectHero(uint32_t actor, uint32_t building, uint16_t heroIndex);
  static void DoCmdResurrectAvatar(uint32_t actor, uint32_t building);
  static void DoCmdProduceUnit(uint32_t actor, uint32_t building, const CResUnitID& unit, uint8_t queueValue);
  static void DoCmdFigureStop(uint32_t actor, uint32_t figure);
  static void DoCmdCancelUnitProduction(uint32_t actor, uint32_t building, uint8_t queueIndex);
  static void DoCmdSetRallyPoint(uint32_t actor, uint32_t building, const SGdPoint2& point, uint32_t all);
  static void DoCmdBuildingUpgrade(uint32_t actor, uint32_t building, uint16_t upgrade);
  static void DoCmdCancelBuildingUpgrade(uint32_t actor, uint32_t building);
  static void DoCmdUnitUpgrade(uint32_t actor, uint32_t building, uint32_t upgrade);
  static void DoCmdCancelUnitUpgrade(uint32_t actor, uint32_t building);
  static void DoCmdKillFigure(uint32_t actor, uint32_t figure);
  static void DoCmdCastResurrect(uint32_t actor, uint32_t caster, uint32_t figure);
  static void DoCmdSummonHeroes(uint32_t actor, uint32_t caster, uint32_t target);
  static void DoCmdTalkTo(uint32_t actor, uint32_t npc);
  static void DoCmdDialogEnd(uint32_t actor);
  static void DoCmdLootClose(uint32_t actor, uint32_t container);
  static void DoCmdLootTake(uint32_t actor, uint32_t container, uint16_t slot, uint32_t all);
  static void DoCmdMerchantSell(uint32_t actor, uint32_t merchant, uint8_t container, uint16_t slot,
                                uint16_t count);
  static void DoCmdMerchantBuy(uint32_t actor, uint32_t merchant, uint16_t stockIndex, uint16_t count,
                               uint32_t standardStock);
  static void DoCmdMerchantEndTrade(uint32_t actor, uint32_t merchant);
  static void DoCmdPlaceUnit(uint32_t actor, const CResUnitID& unit, const SGdPoint2& point,
                             const std::string& ownerTag, const std::string& teamName, uint16_t level,
                             uint32_t count);
  static void DoCmdSetThirdPersonView(uint32_t actor, uint32_t view);
  static void DoCmdThirdPersonMove(uint32_t actor, uint32_t figure, const SGdPoint2& point, float yaw);
  static void DoCmdThirdPersonControl(uint32_t actor, uint32_t figure, uint32_t control);
  // The move a figure can make from `start` towards start + wish, sliding
  // along the figures and walls it meets (three passes at most): 1 with the
  // move in `out`, 0 when the figure cannot move at all. An idle friend in
  // the way is asked to step aside; with flag 1 (the interface's test) it is
  // only asked whether it could, and nothing in the game changes.
  static int ComputeThirdPersonMove(CGdFigure& figure, const SGdPoint2& start, const SGdPoint2& wish,
                                    SGdPoint2& out, uint32_t flag);
  static void DoCmdChangeMap(uint32_t actor, uint32_t portal);
  static void DoCmdWorldMapTravel(uint32_t actor, const std::string& mapName, const std::string& stoneName);
  static void DoCmdInventoryClose(uint32_t actor);
  static void DoCmdSetAvatarBehaviour(uint32_t actor, uint8_t option);
  static void DoCmdPlayerLeft(uint32_t actor);
  static void DoCmdPlayerQuit(uint32_t actor);
  // The game widget parks a leaving human party: State 2, a player kit named
  // by its role-playing data (made unless one waits already), the avatar and
  // heroes killed and deleted, every other figure and building without an
  // owner in the kit, then the player deleted. 0 (nothing done) without the
  // player or its role-playing data.
  static int ConvertPlayerToPlayerKit(uint32_t actor);
};
