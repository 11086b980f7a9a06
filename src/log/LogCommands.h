/*
 * Defines the fields of each in-game order and the templates that carry them between a struct and
 * a stream. A sender fills a record and passes it to LogCmdWriteFrame; a receiver reads the id
 * itself, picks the record type from it and calls LogCmdRead, or LogCmdSkip to step over the
 * record. The types share no state, and the struct's field list alone fixes the bytes. A wrong
 * width or order in one record therefore shifts the reading of every frame behind it.
 */
#pragma once
// The commands of a running game: one numbered parameter record per order,
// as they sit in a step's command stream, in replays, in savegames and on the
// wire. A frame is the u32 id followed directly by the record; there is no
// length field, so the length follows from the id, the counts and the string
// lengths. Integers are little-endian, strings a u32 byte count and the
// bytes, lists a u16 count and the entries, targets 20 bytes.
//
// Each record lists its fields once (Fields); LogCmdWrite and LogCmdRead
// walk that list, so writer and reader are exact mirrors. Records are plain
// aggregates: brace-initialise them with the fields in stream order.

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "base/GeoVector3.h"
#include "gd/core/GdPoint2.h"
#include "gd/entity/GdTarget.h"
#include "res/ResUnitID.h"

class CBaseStreamInput;
class CBaseStreamOutput;

// These numbers are stored in replays and savegames, so changing one makes existing data read as a
// different record. The part after kLogCmd must equal the part after SLogCmd in the struct's name,
// because the macros below and LogCmdSkip build both from one word.
inline constexpr uint32_t kLogCmdGroupCollectResource = 4001;
inline constexpr uint32_t kLogCmdGroupAddEntities = 4002;
inline constexpr uint32_t kLogCmdGroupRemoveEntities = 4003;
inline constexpr uint32_t kLogCmdGroupDelete = 4004;
inline constexpr uint32_t kLogCmdGroupGoto = 4005;
inline constexpr uint32_t kLogCmdKillBuilding = 4006;
inline constexpr uint32_t kLogCmdCastSpell = 4007;
inline constexpr uint32_t kLogCmdResurrectHero = 4008;
inline constexpr uint32_t kLogCmdProduceUnit = 4009;
inline constexpr uint32_t kLogCmdGroupBuildHouse = 4010;
inline constexpr uint32_t kLogCmdFigureStop = 4011;
inline constexpr uint32_t kLogCmdGroupStartWorkAtBuilding = 4012;
inline constexpr uint32_t kLogCmdGroupAttack = 4013;
inline constexpr uint32_t kLogCmdGroupFollow = 4014;
inline constexpr uint32_t kLogCmdCancelUnitProduction = 4015;
inline constexpr uint32_t kLogCmdSetRallyPoint = 4016;
inline constexpr uint32_t kLogCmdTalkTo = 4017;
inline constexpr uint32_t kLogCmdActivateCheat = 4018;
inline constexpr uint32_t kLogCmdGroupKill = 4019;
inline constexpr uint32_t kLogCmdGroupStop = 4021;
inline constexpr uint32_t kLogCmdGroupHoldPosition = 4022;
inline constexpr uint32_t kLogCmdBuildingUpgrade = 4023;
inline constexpr uint32_t kLogCmdCancelBuildingUpgrade = 4024;
inline constexpr uint32_t kLogCmdContainerSlotAction = 4025;
inline constexpr uint32_t kLogCmdDesyncDump = 4026;
inline constexpr uint32_t kLogCmdLearnSkill = 4027;
inline constexpr uint32_t kLogCmdGroupLoot = 4028;
inline constexpr uint32_t kLogCmdLootClose = 4029;
inline constexpr uint32_t kLogCmdLootTake = 4030;
inline constexpr uint32_t kLogCmdReturnCursorItem = 4031;
inline constexpr uint32_t kLogCmdSpellSlotSelect = 4032;
inline constexpr uint32_t kLogCmdResurrectAvatar = 4033;
inline constexpr uint32_t kLogCmdDialogEnd = 4034;
inline constexpr uint32_t kLogCmdDialogAnswer = 4035;
inline constexpr uint32_t kLogCmdGroupSwitchLever = 4036;
inline constexpr uint32_t kLogCmdCastResurrect = 4037;
inline constexpr uint32_t kLogCmdPlaceUnit = 4038;
inline constexpr uint32_t kLogCmdSetThirdPersonView = 4039;
inline constexpr uint32_t kLogCmdSetHeroFlagA = 4040;
inline constexpr uint32_t kLogCmdSummonHeroes = 4041;
inline constexpr uint32_t kLogCmdGroupWalkToPortal = 4042;
inline constexpr uint32_t kLogCmdScriptCheat = 4043;
inline constexpr uint32_t kLogCmdChangeMap = 4044;
inline constexpr uint32_t kLogCmdWorldMapTravel = 4045;
inline constexpr uint32_t kLogCmdThirdPersonMove = 4046;
inline constexpr uint32_t kLogCmdReturnCursorItemAlt = 4047;
inline constexpr uint32_t kLogCmdThirdPersonControl = 4048;
inline constexpr uint32_t kLogCmdInventoryClose = 4049;
inline constexpr uint32_t kLogCmdSkipCutscene = 4050;
inline constexpr uint32_t kLogCmdGroupWalkToMerchant = 4051;
inline constexpr uint32_t kLogCmdPlayerLeft = 4052;
inline constexpr uint32_t kLogCmdPlayerQuit = 4053;
inline constexpr uint32_t kLogCmdMerchantSell = 4054;
inline constexpr uint32_t kLogCmdMerchantBuy = 4057;
inline constexpr uint32_t kLogCmdMerchantEndTrade = 4058;
inline constexpr uint32_t kLogCmdSetDifficulty = 4059;
inline constexpr uint32_t kLogCmdSetCombatMode = 4060;
inline constexpr uint32_t kLogCmdSortInventory = 4061;
inline constexpr uint32_t kLogCmdSetPartyFollow = 4062;
inline constexpr uint32_t kLogCmdSetHeroAutoSpellMemory = 4063;
inline constexpr uint32_t kLogCmdSetAvatarBehaviour = 4064;
inline constexpr uint32_t kLogCmdMoveEquipment = 4065;
inline constexpr uint32_t kLogCmdUnitUpgrade = 4066;
inline constexpr uint32_t kLogCmdCancelUnitUpgrade = 4067;
inline constexpr uint32_t kLogCmdKillFigure = 4068;
inline constexpr uint32_t kLogCmdDragonToggle = 4069;
inline constexpr uint32_t kLogCmdTutorialAnswer = 4070;

inline constexpr uint32_t kLogCmdFirst = 4001;
// Both bounds are inclusive. A command numbered above this stays unassigned for LogCmdIsAssigned
// until the bound is raised.
inline constexpr uint32_t kLogCmdLast = 4070;
// Ids in the range that no command uses.
inline bool LogCmdIsAssigned(uint32_t id) {
  // 4001 to 4070 are 70 numbers; less the three holes that leaves 67, which is the number of names
  // in LOG_CMD_ALL. A new command needs its id, its record and its entry in that list, and a
  // reused hole must also be taken out of this test.
  return id >= kLogCmdFirst && id <= kLogCmdLast && id != 4020 && id != 4055 && id != 4056;
}

using SLogIdList = std::vector<uint32_t>;
using SLogPointList = std::vector<SGdPoint2>;

// Both forms of the field list from one line.
#define LOG_CMD_FIELDS(...)                                   \
  auto Fields() { return std::tie(__VA_ARGS__); }             \
  auto Fields() const { return std::tie(__VA_ARGS__); }

// For a command without parameters. The empty tuple makes std::apply call the lambda with no
// arguments, so nothing is written or read and the frame is just the 4-byte id.
#define LOG_CMD_RECORD_0(Name)                          \
  struct SLogCmd##Name {                                \
    static constexpr uint32_t kId = kLogCmd##Name;      \
    auto Fields() { return std::tie(); }                \
    auto Fields() const { return std::tie(); }          \
  }

// --- group orders and membership --------------------------------------------
struct SLogCmdGroupCollectResource {
  // Static, so it takes no part in brace initialisation and is not in the field list;
  // LogCmdWriteFrame writes it in front of the record.
  static constexpr uint32_t kId = kLogCmdGroupCollectResource;
  uint32_t player = 0;
  uint16_t group = 0;
  uint32_t deposit = 0;
  // Stream order is the order given here, not the order of declaration, so keep the two alike.
  // This record takes 4 + 2 + 4 = 10 bytes.
  LOG_CMD_FIELDS(player, group, deposit)
};
// The owner is held as a global player here and as a player entity in records that say player.
// Both are u32, so the compiler does not catch a mix-up. With three ids the record is 4 + 2 + 2 +
// 12 = 20 bytes.
struct SLogCmdGroupAddEntities {
  static constexpr uint32_t kId = kLogCmdGroupAddEntities;
  uint32_t globalPlayer = 0;
  uint16_t group = 0;
  SLogIdList ids;
  LOG_CMD_FIELDS(globalPlayer, group, ids)
};
// Byte for byte the same layout as SLogCmdGroupAddEntities. Only the id in the frame separates
// adding from removing, so a wrong id still reads without an error.
struct SLogCmdGroupRemoveEntities {
  static constexpr uint32_t kId = kLogCmdGroupRemoveEntities;
  uint32_t globalPlayer = 0;
  uint16_t group = 0;
  SLogIdList ids;
  LOG_CMD_FIELDS(globalPlayer, group, ids)
};
struct SLogCmdGroupDelete {
  static constexpr uint32_t kId = kLogCmdGroupDelete;
  uint32_t globalPlayer = 0;
  uint16_t group = 0;
  LOG_CMD_FIELDS(globalPlayer, group)
};
// The list sits in the middle, so the offset of mode depends on the number of way points. Two
// points give 4 + 2 + (2 + 16) + 1 + 4 + 4 = 33 bytes; with none, mode follows the zero count
// directly.
struct SLogCmdGroupGoto {
  static constexpr uint32_t kId = kLogCmdGroupGoto;
  uint32_t player = 0;
  uint16_t group = 0;
  SLogPointList wayPoints;
  uint8_t mode = 0;
  uint32_t option = 0;
  uint32_t extra = 0;
  LOG_CMD_FIELDS(player, group, wayPoints, mode, option, extra)
};
// The position goes out as three floats, so the record has a fixed 4 + 2 + 12 + 4 + 2 = 24 bytes.
struct SLogCmdGroupBuildHouse {
  static constexpr uint32_t kId = kLogCmdGroupBuildHouse;
  uint32_t globalPlayer = 0;
  uint16_t group = 0;
  CGeoVector3 position;
  float rotation = 0.0f;
  uint16_t buildingType = 0;
  LOG_CMD_FIELDS(globalPlayer, group, position, rotation, buildingType)
};
struct SLogCmdGroupStartWorkAtBuilding {
  static constexpr uint32_t kId = kLogCmdGroupStartWorkAtBuilding;
  uint32_t globalPlayer = 0;
  uint16_t group = 0;
  uint32_t building = 0;
  LOG_CMD_FIELDS(globalPlayer, group, building)
};
// The target contributes its 20 bytes whether it names an entity or a point, so the record stays
// at 4 + 2 + 20 + 1 = 27 bytes.
struct SLogCmdGroupAttack {
  static constexpr uint32_t kId = kLogCmdGroupAttack;
  uint32_t globalPlayer = 0;
  uint16_t group = 0;
  CGdTarget target;
  uint8_t attackFlag = 0;
  LOG_CMD_FIELDS(globalPlayer, group, target, attackFlag)
};
// Orders of one player's group with one entity argument.
#define LOG_CMD_GROUP_ENTITY(Name, field)          \
  struct SLogCmd##Name {                           \
    static constexpr uint32_t kId = kLogCmd##Name; \
    uint32_t player = 0;                           \
    uint16_t group = 0;                            \
    uint32_t field = 0;                            \
    LOG_CMD_FIELDS(player, group, field)           \
  }
// The form without an argument: owner and group, 6 bytes. Like the other record macros it leaves
// off the final semicolon, which each use supplies.
#define LOG_CMD_GROUP(Name)                        \
  struct SLogCmd##Name {                           \
    static constexpr uint32_t kId = kLogCmd##Name; \
    uint32_t player = 0;                           \
    uint16_t group = 0;                            \
    LOG_CMD_FIELDS(player, group)                  \
  }
// The second macro argument only names the member. Follow, loot, lever, portal and merchant orders
// share one 10-byte layout, so renaming the member leaves the stream unchanged.
LOG_CMD_GROUP_ENTITY(GroupFollow, figure);
LOG_CMD_GROUP(GroupKill);
LOG_CMD_GROUP(GroupStop);
LOG_CMD_GROUP(GroupHoldPosition);
LOG_CMD_GROUP_ENTITY(GroupLoot, container);
LOG_CMD_GROUP_ENTITY(GroupSwitchLever, lever);
LOG_CMD_GROUP_ENTITY(GroupWalkToPortal, portal);
LOG_CMD_GROUP_ENTITY(GroupWalkToMerchant, merchant);

// Records of one u32, and of a u32 and a second u32.
#define LOG_CMD_1(Name, a)                         \
  struct SLogCmd##Name {                           \
    static constexpr uint32_t kId = kLogCmd##Name; \
    uint32_t a = 0;                                \
    LOG_CMD_FIELDS(a)                              \
  }
// The names passed for a and b replace them as members: LOG_CMD_2(KillBuilding, player, building)
// yields a struct with player and building, 8 bytes in the stream. A field of another width needs
// a struct written out by hand.
#define LOG_CMD_2(Name, a, b)                      \
  struct SLogCmd##Name {                           \
    static constexpr uint32_t kId = kLogCmd##Name; \
    uint32_t a = 0;                                \
    uint32_t b = 0;                                \
    LOG_CMD_FIELDS(a, b)                           \
  }

// --- orders to single figures and buildings ---------------------------------
LOG_CMD_2(KillBuilding, player, building);
// There is no player field; the acting entity is the caster. The record takes 4 + 4 + 20 + 4 = 32
// bytes.
struct SLogCmdCastSpell {
  static constexpr uint32_t kId = kLogCmdCastSpell;
  uint32_t caster = 0;
  uint32_t spell = 0;
  CGdTarget target;
  // Starts at 1, so a record brace-initialised with just the first three fields has the flag set.
  // When reading, the stream's value replaces it.
  uint32_t checkFlag = 1;
  LOG_CMD_FIELDS(caster, spell, target, checkFlag)
};
struct SLogCmdResurrectHero {
  static constexpr uint32_t kId = kLogCmdResurrectHero;
  uint32_t player = 0;
  uint32_t building = 0;
  uint16_t heroIndex = 0;
  LOG_CMD_FIELDS(player, building, heroIndex)
};
// Carries no player, so the owner has to be found through the building. The unit id takes two u32,
// which makes 4 + 8 + 1 = 13 bytes.
struct SLogCmdProduceUnit {
  static constexpr uint32_t kId = kLogCmdProduceUnit;
  uint32_t building = 0;
  CResUnitID unit;
  uint8_t queueValue = 0;
  LOG_CMD_FIELDS(building, unit, queueValue)
};
LOG_CMD_2(FigureStop, player, figure);
// The index is one byte, so it can address queue positions 0 to 255.
struct SLogCmdCancelUnitProduction {
  static constexpr uint32_t kId = kLogCmdCancelUnitProduction;
  uint32_t player = 0;
  uint32_t building = 0;
  uint8_t queueIndex = 0;
  LOG_CMD_FIELDS(player, building, queueIndex)
};
// The coordinates are two plain floats instead of a CGdTarget, and the flag takes a full u32,
// giving five fields of 4 bytes, 20 in all.
struct SLogCmdSetRallyPoint {
  static constexpr uint32_t kId = kLogCmdSetRallyPoint;
  uint32_t player = 0;
  uint32_t building = 0;
  float x = 0.0f;
  float y = 0.0f;
  uint32_t all = 0;
  LOG_CMD_FIELDS(player, building, x, y, all)
};
// The upgrade is 16 bits wide here but 32 bits in UnitUpgrade below, so the records take 6 and 8
// bytes and cannot stand in for each other.
struct SLogCmdBuildingUpgrade {
  static constexpr uint32_t kId = kLogCmdBuildingUpgrade;
  uint32_t building = 0;
  uint16_t upgrade = 0;
  LOG_CMD_FIELDS(building, upgrade)
};
LOG_CMD_1(CancelBuildingUpgrade, building);
LOG_CMD_2(ResurrectAvatar, player, building);
// The caster comes first and the figure second. Both are u32, so swapped values compile and read
// back without an error.
LOG_CMD_2(CastResurrect, caster, figure);
LOG_CMD_2(SummonHeroes, caster, target);
LOG_CMD_2(UnitUpgrade, building, upgrade);
LOG_CMD_1(CancelUnitUpgrade, building);
LOG_CMD_2(KillFigure, player, figure);

// --- role-playing data ----------------------------------------------------------
struct SLogCmdContainerSlotAction {
  // The fields are written one after another without padding: 4 + 1 + 2 + 2 + 4 = 13 bytes.
  // Alignment can make the struct larger in memory, so it must not be copied to a stream as a
  // block.
  static constexpr uint32_t kId = kLogCmdContainerSlotAction;
  uint32_t player = 0;
  uint8_t container = 0;
  uint16_t slot = 0;
  uint16_t count = 0;
  uint32_t partFlag = 0;
  LOG_CMD_FIELDS(player, container, slot, count, partFlag)
};
// The figure is a single byte here, not the u32 that KillFigure or FigureStop carry. An entity id
// does not fit: 300 cast to this field would become 44.
struct SLogCmdLearnSkill {
  static constexpr uint32_t kId = kLogCmdLearnSkill;
  uint32_t player = 0;
  uint8_t figure = 0;
  uint32_t skill = 0;
  LOG_CMD_FIELDS(player, figure, skill)
};
LOG_CMD_1(ReturnCursorItem, player);
// The same start as ContainerSlotAction, player, container and slot, but it ends there after 7
// bytes.
struct SLogCmdSpellSlotSelect {
  static constexpr uint32_t kId = kLogCmdSpellSlotSelect;
  uint32_t player = 0;
  uint8_t container = 0;
  uint16_t slot = 0;
  LOG_CMD_FIELDS(player, container, slot)
};
// A per-hero flag: 8-bit hero position and a u32.
#define LOG_CMD_HERO_FLAG(Name)                    \
  struct SLogCmd##Name {                           \
    static constexpr uint32_t kId = kLogCmd##Name; \
    uint32_t player = 0;                           \
    uint8_t hero = 0;                              \
    uint32_t flag = 0;                             \
    LOG_CMD_FIELDS(player, hero, flag)             \
  }
LOG_CMD_HERO_FLAG(SetHeroFlagA);
LOG_CMD_HERO_FLAG(SetHeroAutoSpellMemory);
// The same single field as ReturnCursorItem under another id, so a handler must tell the two apart
// by command and not by content.
LOG_CMD_1(ReturnCursorItemAlt, player);
LOG_CMD_1(InventoryClose, player);
// Two single bytes follow each other, so swapping figure and kind in an initialiser changes the
// meaning but not the 10-byte length.
struct SLogCmdSetCombatMode {
  static constexpr uint32_t kId = kLogCmdSetCombatMode;
  uint32_t player = 0;
  uint8_t figure = 0;
  uint8_t kind = 0;
  uint32_t value = 0;
  LOG_CMD_FIELDS(player, figure, kind, value)
};
LOG_CMD_1(SortInventory, player);
LOG_CMD_2(SetPartyFollow, player, value);
struct SLogCmdSetAvatarBehaviour {
  static constexpr uint32_t kId = kLogCmdSetAvatarBehaviour;
  uint32_t player = 0;
  uint8_t option = 0;
  LOG_CMD_FIELDS(player, option)
};
// The source container and slot come last, after the figure and its slot. The slots are 16 bits
// and the figure and container 8, which gives 4 + 1 + 2 + 1 + 2 = 10 bytes.
struct SLogCmdMoveEquipment {
  static constexpr uint32_t kId = kLogCmdMoveEquipment;
  uint32_t player = 0;
  uint8_t figure = 0;
  uint16_t slot = 0;
  uint8_t sourceContainer = 0;
  uint16_t sourceSlot = 0;
  LOG_CMD_FIELDS(player, figure, slot, sourceContainer, sourceSlot)
};
// The flag is one byte and the mount a u32, so the record is 4 + 1 + 4 = 9 bytes.
struct SLogCmdDragonToggle {
  static constexpr uint32_t kId = kLogCmdDragonToggle;
  uint32_t player = 0;
  uint8_t dragonFlag = 0;
  uint32_t mount = 0;
  LOG_CMD_FIELDS(player, dragonFlag, mount)
};

// --- dialogue, loot and trade --------------------------------------------------
LOG_CMD_2(TalkTo, player, npc);
LOG_CMD_2(LootClose, player, container);
// The slot is in the stream even when the all flag is set, so the length stays at 4 + 4 + 2 + 4 =
// 14 bytes.
struct SLogCmdLootTake {
  static constexpr uint32_t kId = kLogCmdLootTake;
  uint32_t player = 0;
  uint32_t container = 0;
  uint16_t slot = 0;
  uint32_t all = 0;
  LOG_CMD_FIELDS(player, container, slot, all)
};
LOG_CMD_1(DialogEnd, player);
// The tag makes the length vary: two characters give 4 + (4 + 2) + 4 = 14 bytes, and an empty tag
// still takes its 4-byte length, for a minimum of 12.
struct SLogCmdDialogAnswer {
  static constexpr uint32_t kId = kLogCmdDialogAnswer;
  uint32_t player = 0;
  std::string tag;
  uint32_t answer = 0;
  LOG_CMD_FIELDS(player, tag, answer)
};
// Names the goods by container and slot, where MerchantBuy below uses an index into the stock. The
// two records are 13 and 16 bytes long.
struct SLogCmdMerchantSell {
  static constexpr uint32_t kId = kLogCmdMerchantSell;
  uint32_t player = 0;
  uint32_t merchant = 0;
  uint8_t container = 0;
  uint16_t slot = 0;
  uint16_t count = 0;
  LOG_CMD_FIELDS(player, merchant, container, slot, count)
};
struct SLogCmdMerchantBuy {
  static constexpr uint32_t kId = kLogCmdMerchantBuy;
  uint32_t player = 0;
  uint32_t merchant = 0;
  uint16_t stockIndex = 0;
  uint16_t count = 0;
  uint32_t standardStock = 0;
  LOG_CMD_FIELDS(player, merchant, stockIndex, count, standardStock)
};
LOG_CMD_2(MerchantEndTrade, player, merchant);

// --- avatar control and travel ---------------------------------------------------
LOG_CMD_2(SetThirdPersonView, player, view);
LOG_CMD_2(ChangeMap, player, portal);
// Each string has its own length in front, so the second one can only be found by reading the
// first. Two empty names leave 12 bytes.
struct SLogCmdWorldMapTravel {
  static constexpr uint32_t kId = kLogCmdWorldMapTravel;
  uint32_t player = 0;
  std::string mapName;
  std::string stoneName;
  LOG_CMD_FIELDS(player, mapName, stoneName)
};
// Holds the moved figure and no player, so a check of the sender has to start from the figure. It
// is four fields of 4 bytes.
struct SLogCmdThirdPersonMove {
  static constexpr uint32_t kId = kLogCmdThirdPersonMove;
  uint32_t figure = 0;
  float x = 0.0f;
  float y = 0.0f;
  float yaw = 0.0f;
  LOG_CMD_FIELDS(figure, x, y, yaw)
};
LOG_CMD_2(ThirdPersonControl, figure, control);

// --- session and debug -------------------------------------------------------------
struct SLogCmdActivateCheat {
  static constexpr uint32_t kId = kLogCmdActivateCheat;
  uint32_t player = 0;
  uint8_t code = 0;
  uint8_t flag = 0;
  float x = 0.0f;
  float y = 0.0f;
  uint32_t amount = 0;
  // Part of the stored layout like the other fields. Leaving it out would shorten the 22-byte
  // record and break the reading of existing streams.
  uint32_t spare = 0;
  LOG_CMD_FIELDS(player, code, flag, x, y, amount, spare)
};
struct SLogCmdDesyncDump {
  static constexpr uint32_t kId = kLogCmdDesyncDump;
  uint32_t globalPlayer = 0;
  uint16_t mask = 0;
  LOG_CMD_FIELDS(globalPlayer, mask)
};
// Has no sender field; the owner is given as a text tag. With both strings empty the record takes
// 8 + 4 + 4 + 4 + 4 + 2 + 4 = 30 bytes.
struct SLogCmdPlaceUnit {
  static constexpr uint32_t kId = kLogCmdPlaceUnit;
  CResUnitID unit;
  float x = 0.0f;
  float y = 0.0f;
  std::string ownerTag;
  std::string teamName;
  uint16_t level = 0;
  uint32_t count = 0;
  LOG_CMD_FIELDS(unit, x, y, ownerTag, teamName, level, count)
};
// The first seven fields have the widths and order of SLogCmdActivateCheat, 22 bytes; the two
// strings then add at least 4 bytes each.
struct SLogCmdScriptCheat {
  static constexpr uint32_t kId = kLogCmdScriptCheat;
  uint32_t player = 0;
  uint8_t code = 0;
  uint8_t flag = 0;
  float x = 0.0f;
  float y = 0.0f;
  uint32_t value = 0;
  uint32_t spare = 0;
  std::string text1;
  std::string text2;
  LOG_CMD_FIELDS(player, code, flag, x, y, value, spare, text1, text2)
};
LOG_CMD_RECORD_0(SkipCutscene);
// The local interface's answer to a tutorial question (its key in the
// script runtime's table), or the avatar portrait's right click.
struct SLogCmdTutorialAnswer {
  // The same field types in the same order as SLogCmdDialogAnswer, so only the frame id separates
  // the two.
  static constexpr uint32_t kId = kLogCmdTutorialAnswer;
  uint32_t player = 0;
  std::string key;
  uint32_t value = 0;
  LOG_CMD_FIELDS(player, key, value)
};
LOG_CMD_1(PlayerLeft, player);
LOG_CMD_1(PlayerQuit, player);
// The shortest record with a parameter, one byte and no player, so its frame is 5 bytes.
struct SLogCmdSetDifficulty {
  static constexpr uint32_t kId = kLogCmdSetDifficulty;
  uint8_t difficulty = 0;
  LOG_CMD_FIELDS(difficulty)
};

// --- reading and writing -------------------------------------------------------------
void LogCmdWriteField(CBaseStreamOutput& out, uint8_t v);
// The field's exact type decides its width in the stream. A field of type int or bool does not
// compile, since its conversions to these overloads are ambiguous; give it one of the listed
// types.
void LogCmdWriteField(CBaseStreamOutput& out, uint16_t v);
void LogCmdWriteField(CBaseStreamOutput& out, uint32_t v);
void LogCmdWriteField(CBaseStreamOutput& out, float v);
void LogCmdWriteField(CBaseStreamOutput& out, const std::string& v);
// The low 16 bits of the size as the count; entries past 65535 are not written.
void LogCmdWriteField(CBaseStreamOutput& out, const SLogIdList& v);
void LogCmdWriteField(CBaseStreamOutput& out, const SLogPointList& v);
void LogCmdWriteField(CBaseStreamOutput& out, const CGdTarget& v);
void LogCmdWriteField(CBaseStreamOutput& out, const CResUnitID& v);
void LogCmdWriteField(CBaseStreamOutput& out, const CGeoVector3& v);
// Readers check counts and lengths against the bytes left before they
// allocate; a short stream throws its read error.
void LogCmdReadField(CBaseStreamInput& in, uint8_t& v);
// These overloads must be declared above the templates. Argument-dependent lookup finds nothing
// for built-in types such as uint32_t, so one declared later would not be seen there.
void LogCmdReadField(CBaseStreamInput& in, uint16_t& v);
void LogCmdReadField(CBaseStreamInput& in, uint32_t& v);
void LogCmdReadField(CBaseStreamInput& in, float& v);
void LogCmdReadField(CBaseStreamInput& in, std::string& v);
void LogCmdReadField(CBaseStreamInput& in, SLogIdList& v);
void LogCmdReadField(CBaseStreamInput& in, SLogPointList& v);
void LogCmdReadField(CBaseStreamInput& in, CGdTarget& v);
void LogCmdReadField(CBaseStreamInput& in, CResUnitID& v);
void LogCmdReadField(CBaseStreamInput& in, CGeoVector3& v);

// Writes the record without its id, for callers that place the id themselves.
template <class T>
void LogCmdWrite(CBaseStreamOutput& out, const T& record) {
  // The comma fold runs strictly from left to right, which is what makes the order in Fields the
  // order in the stream.
  std::apply([&](const auto&... f) { (LogCmdWriteField(out, f), ...); }, record.Fields());
}
template <class T>
T LogCmdRead(CBaseStreamInput& in) {
  T record{};
  // The tuple holds references into record, so the readers fill its members directly. If one
  // throws, the partly filled record is lost with the exception, but the stream has already moved
  // on.
  std::apply([&](auto&... f) { (LogCmdReadField(in, f), ...); }, record.Fields());
  return record;
}
// A whole frame: the id, then the record.
template <class T>
void LogCmdWriteFrame(CBaseStreamOutput& out, const T& record) {
  // kId is a uint32_t and so takes the 4-byte overload. A GroupDelete of player 7 and group 2
  // becomes A4 0F 00 00, 07 00 00 00, 02 00, ten bytes in all.
  LogCmdWriteField(out, T::kId);
  LogCmdWrite(out, record);
}

// Reads the record of an assigned id and discards it: the stream is left
// behind it. False for an id without a record (nothing is read).
bool LogCmdSkip(uint32_t id, CBaseStreamInput& in);

// Every command by name, for tables over all of them.
#define LOG_CMD_ALL(X)                                                                                          \
  X(GroupCollectResource) X(GroupAddEntities) X(GroupRemoveEntities) X(GroupDelete) X(GroupGoto)              \
  X(KillBuilding) X(CastSpell) X(ResurrectHero) X(ProduceUnit) X(GroupBuildHouse) X(FigureStop)               \
  X(GroupStartWorkAtBuilding) X(GroupAttack) X(GroupFollow) X(CancelUnitProduction) X(SetRallyPoint)          \
  X(TalkTo) X(ActivateCheat) X(GroupKill) X(GroupStop) X(GroupHoldPosition) X(BuildingUpgrade)                \
  X(CancelBuildingUpgrade) X(ContainerSlotAction) X(DesyncDump) X(LearnSkill) X(GroupLoot) X(LootClose)       \
  X(LootTake) X(ReturnCursorItem) X(SpellSlotSelect) X(ResurrectAvatar) X(DialogEnd) X(DialogAnswer)          \
  X(GroupSwitchLever) X(CastResurrect) X(PlaceUnit) X(SetThirdPersonView) X(SetHeroFlagA) X(SummonHeroes)     \
  X(GroupWalkToPortal) X(ScriptCheat) X(ChangeMap) X(WorldMapTravel) X(ThirdPersonMove)                       \
  X(ReturnCursorItemAlt) X(ThirdPersonControl) X(InventoryClose) X(SkipCutscene) X(GroupWalkToMerchant)       \
  X(PlayerLeft) X(PlayerQuit) X(MerchantSell) X(MerchantBuy) X(MerchantEndTrade) X(SetDifficulty)             \
  X(SetCombatMode) X(SortInventory) X(SetPartyFollow) X(SetHeroAutoSpellMemory) X(SetAvatarBehaviour)         \
  X(MoveEquipment) X(UnitUpgrade) X(CancelUnitUpgrade) X(KillFigure) X(DragonToggle) X(TutorialAnswer)
