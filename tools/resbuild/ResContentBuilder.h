/*
 * Supplies plain structs whose members all have defaults, so a fixture sets the fields it tests
 * and hands the struct to Write. Larger records hold smaller ones by value, each with its own
 * version where the stored piece has one. Bytes wraps Write for a single value and ChunkBody puts
 * a count in front of many; either string can serve as the content of CTestChunkWriter::Add. The
 * Write functions decide order and width, so a new member stays out of the output until its writer
 * names it, and stored sizes are not sizeof.
 */
#pragma once
// Writes game-data records in their stored form for test fixtures, from plain
// descriptions of every stored field. Written apart from the engine's readers
// (it never calls them), so that a reader fault cannot hide in a round trip.
// Each description defaults to the newest version; a record whose version
// field names another one is written in that version's layout (an unknown
// version gets the newest layout after its version byte).

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/BaseMemoryStream.h"

namespace resbuild {

// Word written after every ability id of an ability-id list; readers drop it.
inline constexpr uint32_t kDroppedAbilityWord = 0xA5A5A5A5;

using AbilityList = std::vector<uint32_t>;
using IdList = std::vector<uint32_t>;
using Vec3 = std::array<float, 3>;

// --- spells, skills, abilities -------------------------------------------

struct SpellParameter {
  uint32_t key = 0;
  uint32_t value = 0;
  uint32_t formula = 0;
};
struct SpellEffect {
  // Not derived from the position in the effects vector; two effects may carry the same slot.
  uint8_t slot = 0;
  std::string name;
};
struct Spell {
  uint8_t version = 5;
  uint32_t id = 0;
  uint8_t factionType = 1;
  uint8_t castFlags = 0;
  uint8_t targetFlags = 0;
  uint8_t resistanceBits = 0;
  uint32_t ordering = 0;
  uint8_t stacking = 0;
  uint32_t instantCast = 0;
  uint8_t weaponRequirement = 0;
  std::string internalName;
  std::vector<SpellParameter> parameters;
  std::vector<SpellEffect> effects;
  IdList equipmentRequirements;
};

struct SpellEntry {
  uint32_t spellId = 0;
  float powerFactor = 0.0f;
  // Starts at 0, so adding an entry does not set this word; it takes four stored bytes.
  uint32_t enabled = 0;
};
// Part of Skill, UnitBase, UnitAvatar, BuildingBase and BuildingUpgrade: a change to this layout
// changes all of them.
struct SpellManager {
  uint8_t version = 1;
  std::vector<SpellEntry> spells;
};

struct Skill {
  uint8_t version = 3;
  uint32_t id = 0;
  uint32_t prerequisite = 0;
  uint16_t acBonus = 0;
  uint16_t healthBonus = 0;
  uint16_t manaBonus = 0;
  uint16_t requiredSkillCount = 0;
  std::string iconName;
  std::string secondTexture;
  AbilityList abilities;
  SpellManager spells;
};

struct Ability {
  uint8_t version = 2;
  uint32_t id = 0;
  uint8_t flags = 0;  // version 2 only
  std::string firstText;
  std::string secondText;
};

// --- attacks ---------------------------------------------------------------

struct Damage {
  uint8_t type = 0;
  // Nothing orders the two bounds: a minimum above the maximum is written as it stands.
  float minDamage = 0.0f;
  float maxDamage = 0.0f;
};
struct Attack {
  uint8_t version = 2;
  uint32_t fightDuration = 0;
  uint8_t weaponType = 0;
  uint8_t weaponFlags = 0;
  float range[2] = {0.0f, 0.0f};
  uint32_t procSpell = 0;
  uint16_t procChance = 0;
  float procSpellPowerFactor = 0.0f;
  uint32_t rodSpell = 0;  // version 2 only
  // Tied to rodSpell: version 1 leaves both out, and a value set here is then ignored without
  // notice.
  float rodSpellPower = 0.0f;
  uint32_t rightHanded = 0;
  std::vector<Damage> damage;
};
struct AttackManager {
  uint8_t version = 1;
  std::vector<Attack> attacks;
};

// --- shared unit and building pieces --------------------------------------

struct Model {
  // A stored model is 4+1+1 bytes and two strings; both strings are written even when empty.
  uint32_t value = 0;
  uint8_t kind = 0;
  uint8_t flags = 0;
  std::string fileName;
  std::string second;
};
using ModelList = std::vector<Model>;

struct Requirements {
  std::vector<uint16_t> unitTypes;  // written as given, duplicates included
  std::vector<uint16_t> buildingTypes;
};

// Three stored bytes, though alignment makes the struct larger in memory, so a list cannot be
// copied out as one block.
struct Cost {
  uint8_t resource = 0;
  uint16_t amount = 0;
};
using CostList = std::vector<Cost>;

// Takes 14 stored bytes, 4+4+4+2, with no flag for an absent id: EquipmentEntry, ItemSlot and
// InventoryEntry write it even when every field is 0.
struct GenericItemID {
  uint32_t base = 0;
  uint32_t prefix = 0;
  uint32_t suffix = 0;
  uint16_t level = 0;
};

// 20 stored bytes: 2 + 4 + 14. itemId and generic are both written, whichever of them a fixture
// fills.
struct EquipmentEntry {
  uint16_t slot = 0;
  uint32_t itemId = 0;
  GenericItemID generic;
};

// --- units -----------------------------------------------------------------

struct UnitBase {
  uint32_t id = 0;
  // 0 in a bare UnitBase; the four unit records below preset it through BaseOfKind.
  uint32_t kind = 0;
  uint8_t version = 1;
  uint16_t health = 0;
  uint16_t mana = 0;
  uint16_t ac = 0;
  float scaling = 1.0f;
  uint8_t race = 0;
  uint8_t flags = 0;
  uint16_t size = 0;
  uint8_t sizeClass = 0;
  uint16_t rotationSpeed = 0;
  uint32_t detailViewId = 0;
  std::array<std::string, 7> texts;  // animation set, sound set, text 3, icon, texts 5 to 7
  ModelList models;
  SpellManager spells;
  AbilityList abilities;
};

// Lets a member initializer preset kind and keep every other default: 1 for UnitNPC, 2 for
// UnitRTS, 3 for UnitHero, 4 for UnitAvatar.
inline UnitBase BaseOfKind(uint32_t kind) {
  UnitBase b;
  b.kind = kind;
  return b;
}

struct UnitNPC {
  // Assigning a fresh UnitBase here would set kind back to 0; change single fields of base, or
  // start from BaseOfKind again.
  UnitBase base = BaseOfKind(1);
  // Separate from base.version: that byte lies inside the base, this one follows it. A fixture for
  // another version must pick the right one.
  uint8_t version = 1;
  Vec3 vector{};
  AttackManager attacks;
};

struct UnitRTS {
  UnitBase base = BaseOfKind(2);
  uint8_t version = 1;
  uint8_t unitSlots = 0;
  uint32_t productionTime = 0;
  uint8_t fraction = 0;
  Vec3 vector{};
  uint8_t buttonRow = 0;
  uint8_t buttonColumn = 0;
  AttackManager attacks;
  CostList costs;
  Requirements requirements;
};

struct UnitAvatar {
  UnitBase base = BaseOfKind(4);
  uint8_t version = 2;
  uint16_t head = 0;
  uint16_t level = 0;
  uint8_t skillPoints = 0;
  uint32_t experience = 0;
  std::u16string name;
  std::vector<EquipmentEntry> equipment;
  IdList skills;
  SpellManager startSpells;
};

// Gives both hero tables one shape, stored in the order a, b, c; what each word means depends on
// the table, as noted at the two members.
struct Triple {
  uint32_t a = 0;
  uint32_t b = 0;
  uint32_t c = 0;
};
struct UnitHero {
  UnitBase base = BaseOfKind(3);
  uint8_t version = 4;
  uint16_t head = 0;
  uint8_t skillPoints = 0;
  uint32_t special = 0;
  std::string npcTag;
  std::u16string name;
  std::vector<EquipmentEntry> equipment;
  std::vector<Triple> autoSkills;  // skill id, first value, second value
  std::vector<Triple> autoSpells;  // slot, spell id, value
};

// --- items -----------------------------------------------------------------

struct ItemEquipment {
  // 2 selects the layout without flags; any other number, 1 included, writes the byte.
  uint8_t version = 3;
  uint32_t id = 0;
  uint8_t equipmentType = 0;
  uint16_t acBonus = 0;
  uint16_t healthBonus = 0;
  uint16_t manaBonus = 0;
  float unnamedFloat = 0.0f;
  uint16_t level = 0;
  uint32_t unnamedWord = 0;
  uint32_t value = 0;
  uint32_t tradePrice = 0;
  uint8_t flags = 0;  // version 3 only
  std::array<std::string, 4> names;  // icon, then three further names
  AbilityList abilities;
  AttackManager attacks;
  ModelList models;
  IdList kinds;
};

struct ItemGenericBase {
  uint8_t version = 7;
  uint32_t id = 0;
  uint32_t groupId = 0;
  uint8_t baseType = 0;
  float healthPerLevel = 0.0f;
  float manaPerLevel = 0.0f;
  float acPerLevel = 0.0f;
  uint16_t recordLevel = 0;
  uint32_t unnamedWord = 0;
  uint32_t valueFactor = 0;
  uint32_t priceFactor = 0;
  uint16_t percentAt30 = 0;
  uint16_t minimumLevel = 0;
  uint16_t drawWeight = 0;
  uint8_t flags = 0;  // version 7 only
  std::array<std::string, 4> names;
  AttackManager attacks;
  ModelList models;
  IdList kinds;
};

struct ItemGenericPrefix {
  uint8_t version = 7;
  uint32_t id = 0;
  // Six floats in a row, 24 bytes: if two of them are swapped in the writer, the record keeps its
  // length and only the values show it.
  float acPercent = 0.0f;
  float healthPercent = 0.0f;
  float manaPercent = 0.0f;
  float damagePercent = 0.0f;
  float speedPercent = 0.0f;
  float rating = 0.0f;
  uint16_t drawWeight = 0;
  uint8_t flags = 0;
  std::string name;
  IdList groups;
};

struct ItemGenericSuffix {
  uint8_t version = 7;
  uint32_t id = 0;
  float rating = 0.0f;
  uint32_t procSpell = 0;
  uint16_t procChance = 0;
  float procSpellPowerFactor = 0.0f;
  uint32_t rodSpell = 0;
  float rodSpellPower = 0.0f;
  uint16_t drawWeight = 0;
  uint8_t flags = 0;
  std::string name;
  IdList groups;
  std::vector<Damage> extraDamage;
  AbilityList abilities;
};

// Six stored bytes, 4+1+1.
struct ItemGenericGroup {
  uint32_t id = 0;
  uint8_t unnamed = 0;
  uint8_t weight = 0;
};

struct ItemMisc {
  uint8_t version = 1;
  uint32_t id = 0;
  uint8_t flag = 0;
  uint32_t value = 0;
  uint32_t tradePrice = 0;
  std::array<std::string, 4> names;
};

// Three stored bytes. An unused bonus still goes out as zeros, since ItemSet writes all three.
struct SetBonus {
  uint8_t requiredCount = 0;
  uint16_t bonus = 0;
};
struct ItemSet {
  uint8_t version = 2;
  uint32_t id = 0;
  SetBonus ac;
  SetBonus health;
  SetBonus mana;
  // Version 2 only.
  uint8_t procRequiredCount = 0;
  uint32_t procSpell = 0;
  uint8_t procChance = 0;
  float procSpellPowerFactor = 0.0f;
  // Stored in every version again. A pair is an ability id and a required count, five bytes: two
  // pairs make 4 + 10 = 14. No dropped word follows the id, unlike in an AbilityList.
  std::vector<std::pair<uint32_t, uint8_t>> abilityBoni;
  IdList members;
};

// 22 stored bytes: 1+1+4+14+2. InventoryEntry looks alike but takes 20, having no version and a
// count of one byte.
struct ItemSlot {
  uint8_t version = 1;
  uint8_t itemType = 0;
  uint32_t itemId = 0;
  GenericItemID generic;
  uint16_t count = 0;
};

// --- buildings -------------------------------------------------------------

struct BuildingBase {
  uint8_t version = 6;
  uint16_t buildingType = 0;
  uint8_t race = 0;
  uint16_t health = 0;
  uint16_t ac = 0;
  uint16_t value = 0;
  uint32_t detailViewId = 0;
  float healthBarWidth = 0.0f;
  float selectionRing = 0.0f;
  uint8_t nameFlags = 0;
  std::array<std::string, 4> texts;
  SpellManager spells;
  ModelList models;
  AbilityList abilities;
};

// Adds a single byte to the base, so a fixture has two versions to set: base.version, 6 by
// default, and this one.
struct BuildingNPC {
  BuildingBase base;
  uint8_t version = 1;
};

struct BuildingUpgrade {
  uint8_t version = 1;
  uint16_t id = 0;
  uint16_t healthBonus = 0;
  uint16_t acBonus = 0;
  uint32_t upgradeTime = 0;
  uint16_t unitSlots = 0;
  uint8_t buttonRow = 0;
  uint8_t buttonColumn = 0;
  std::array<std::string, 3> texts;  // icon, text 2, text 3
  AbilityList abilities;
  Requirements requirements;
  CostList costs;
  ModelList models;
  ModelList models2;
  SpellManager spells;
};

struct BuildingRTS {
  BuildingBase base;
  uint8_t version = 1;
  uint8_t fraction = 0;
  uint32_t parameter = 0;
  uint8_t buttonRow = 0;
  uint8_t buttonColumn = 0;
  uint16_t unitSlots = 0;
  std::string icon;
  // Vector order is file order: upgrades are not sorted by id, and a repeated id is not merged.
  std::vector<BuildingUpgrade> upgrades;
  Requirements requirements;
  CostList costs;
  IdList producibleUnits;
};

struct UnitUpgrade {
  uint8_t version = 1;
  uint16_t id = 0;
  uint16_t buildingType = 0;
  uint32_t researchTime = 0;
  uint32_t unitId = 0;
  uint32_t upgradedUnitId = 0;
  uint8_t buttonRow = 0;
  uint8_t buttonColumn = 0;
  std::array<std::string, 3> texts;
  Requirements requirements;
  CostList costs;
  CostList costsAlternative;
};

// The "CGdLocatorList" entry of a model's display resource.
struct Locator {
  // Twelve zeros by default, which is no identity transform; a fixture that looks at placement
  // must fill it.
  std::array<float, 12> transform{};
  uint32_t kind = 0;
};
struct LocatorList {
  // Written first in every format, ahead of the version on which a reader has to branch.
  uint32_t skipped = 0;
  uint32_t formatVersion = 2;
  std::vector<Locator> locators;  // written for format version 2 only
};

// --- other world records ---------------------------------------------------

struct Object {
  uint8_t version = 3;
  uint32_t id = 0;
  uint8_t objectFlags = 0;
  uint8_t visualFlag = 0;
  std::array<std::string, 4> texts;
  ModelList models;
};

// No version here or in ItemGenericGroup, XPTableEntry, WeaponType and UIDetailView: each has a
// single layout.
struct Resource {
  uint32_t id = 0;
  uint8_t resourceKind = 0;
  uint16_t amount = 0;
  float height = 0.0f;
  float radius = 0.0f;
  std::array<std::string, 4> texts;
  ModelList models;
};

struct Head {
  uint8_t version = 2;
  uint32_t id = 0;
  uint8_t headKind = 0;  // version 2 only
  uint32_t selectable = 0;
  uint32_t female = 0;
  std::string animationSet;
  ModelList models;
};

struct Race {
  uint8_t version = 1;
  // One byte, the same width as UnitBase::race and BuildingBase::race; Spell, Object and Head ids
  // take four.
  uint8_t id = 0;
  std::array<uint8_t, 3> bytes2to4{};
  uint8_t searchRange = 0;
  uint8_t byte6 = 0;
  uint8_t hatePercent = 0;
  uint8_t flags = 0;
  std::array<uint8_t, 2> bytes9to10{};
  uint16_t mask = 0;
  std::array<uint8_t, 4> bytes14to17{};
  std::array<uint16_t, 3> words18to22{};
  float factor = 0.0f;
  AbilityList abilities;
};

// Six stored bytes, 2+4: ChunkBody over three entries gives 4 + 18 = 22 bytes.
struct XPTableEntry {
  uint16_t level = 0;
  uint32_t experience = 0;
};

struct WeaponType {
  uint16_t id = 0;
};

// 40 stored bytes: the id, then three vectors of three floats each.
struct UIDetailView {
  uint32_t id = 0;
  Vec3 vector1{};
  Vec3 cameraPosition{};
  Vec3 cameraTarget{};
};

struct BuildingPlan {
  uint16_t buildingType = 0;
  // Stored in four bytes, though BuildingUpgrade::id takes two.
  uint32_t upgradeId = 0;
};
struct InventoryEntry {
  uint8_t itemType = 0;
  uint32_t itemId = 0;
  GenericItemID generic;
  uint8_t count = 0;
};
struct QuestState {
  // Not looked up anywhere, so a template may name a quest that no fixture defines.
  uint32_t questId = 0;
  uint8_t state = 0;
};
struct PlayerTemplate {
  uint8_t version = 4;
  uint32_t id = 0;
  uint32_t avatarUnitId = 0;
  std::string title;
  std::vector<BuildingPlan> buildingPlans;
  IdList unitUpgrades;  // version 4 only
  std::vector<InventoryEntry> inventory;
  std::vector<QuestState> quests;
  IdList heroes;
};

// --- quests ----------------------------------------------------------------

struct ItemCount {
  uint32_t itemId = 0;
  uint16_t count = 0;
};
struct RewardItem {
  uint32_t itemId = 0;
  uint16_t level = 0;
  uint32_t kind = 0;
};
struct MapMarker {
  std::string mapName;
  std::string entityTag;
};
struct RewardUnit {
  uint32_t unitId = 0;
  uint32_t unitKind = 0;
  uint16_t value = 0;
};
struct Quest {
  uint8_t version = 2;
  uint32_t id = 0;
  uint32_t parent = 0;
  uint32_t group = 0;
  uint8_t bookFlag = 0;
  uint32_t rewardExperience = 0;
  uint32_t rewardCoins = 0;
  uint8_t noticeFlags = 0;
  std::string name;
  std::string tag;
  std::vector<ItemCount> itemConditions;
  std::vector<RewardItem> rewardItems;
  std::vector<ItemCount> rewardMiscItems;
  std::vector<MapMarker> mapMarkers;
  std::vector<RewardUnit> rewardUnits;
};

// --- the game settings chunk (900) -----------------------------------------

struct GameSettings {
  // Does not reach the body, so Bytes shows no trace of it: pass the same number as the type to
  // CTestChunkWriter::Add, or header and body disagree.
  uint16_t version = 4;  // the chunk type
  std::array<uint16_t, 3> words{};
  // This 2 and the three defaults of 1 below mean that a default body is not all zeros; a test
  // that needs zeros must set them.
  uint8_t difficulty = 2;  // versions 2 to 4
  uint8_t gameMode = 1;
  uint32_t platformTravelEnabled = 1;
  uint8_t shadowRenderByScript = 1;  // versions 3 and 4
  uint32_t reserved = 0;             // versions 3 and 4
  uint8_t dragonCall = 0;            // versions 3 and 4
  uint8_t humanPlayerCount = 0;
};

// --- writers ---------------------------------------------------------------

// u32 count, then per id the id and kDroppedAbilityWord.
void WriteAbilityList(CBaseStreamOutput& out, const AbilityList& ids);
// u32 count, then the ids.
void WriteIdList(CBaseStreamOutput& out, const IdList& ids);
// Overloads are chosen by element type, so vectors of EquipmentEntry, Model and Cost each get
// their own Write. AbilityList and IdList are the same vector type and could not be told apart,
// hence their named writers; mixing those up compiles but changes an entry from 8 bytes to 4.
void Write(CBaseStreamOutput& out, const std::vector<EquipmentEntry>& r);

void Write(CBaseStreamOutput& out, const Spell& r);
void Write(CBaseStreamOutput& out, const SpellManager& r);
void Write(CBaseStreamOutput& out, const Skill& r);
void Write(CBaseStreamOutput& out, const Ability& r);
void Write(CBaseStreamOutput& out, const Attack& r);
void Write(CBaseStreamOutput& out, const AttackManager& r);
void Write(CBaseStreamOutput& out, const ModelList& r);
void Write(CBaseStreamOutput& out, const Requirements& r);
void Write(CBaseStreamOutput& out, const CostList& r);
void Write(CBaseStreamOutput& out, const GenericItemID& r);
void Write(CBaseStreamOutput& out, const UnitBase& r);
void Write(CBaseStreamOutput& out, const UnitNPC& r);
void Write(CBaseStreamOutput& out, const UnitRTS& r);
void Write(CBaseStreamOutput& out, const UnitAvatar& r);
void Write(CBaseStreamOutput& out, const UnitHero& r);
void Write(CBaseStreamOutput& out, const ItemEquipment& r);
void Write(CBaseStreamOutput& out, const ItemGenericBase& r);
void Write(CBaseStreamOutput& out, const ItemGenericPrefix& r);
void Write(CBaseStreamOutput& out, const ItemGenericSuffix& r);
void Write(CBaseStreamOutput& out, const ItemGenericGroup& r);
void Write(CBaseStreamOutput& out, const ItemMisc& r);
void Write(CBaseStreamOutput& out, const ItemSet& r);
void Write(CBaseStreamOutput& out, const ItemSlot& r);
void Write(CBaseStreamOutput& out, const BuildingBase& r);
void Write(CBaseStreamOutput& out, const BuildingNPC& r);
void Write(CBaseStreamOutput& out, const BuildingUpgrade& r);
void Write(CBaseStreamOutput& out, const BuildingRTS& r);
void Write(CBaseStreamOutput& out, const UnitUpgrade& r);
void Write(CBaseStreamOutput& out, const LocatorList& r);
void Write(CBaseStreamOutput& out, const Object& r);
void Write(CBaseStreamOutput& out, const Resource& r);
void Write(CBaseStreamOutput& out, const Head& r);
void Write(CBaseStreamOutput& out, const Race& r);
void Write(CBaseStreamOutput& out, const XPTableEntry& r);
void Write(CBaseStreamOutput& out, const WeaponType& r);
void Write(CBaseStreamOutput& out, const UIDetailView& r);
void Write(CBaseStreamOutput& out, const PlayerTemplate& r);
void Write(CBaseStreamOutput& out, const Quest& r);
// The body of chunk 900 in the layout of `r.version`.
void Write(CBaseStreamOutput& out, const GameSettings& r);

// The stored bytes of one record (or of any value with a Write above).
template <class T>
std::string Bytes(const T& record) {
  CBaseMemoryStreamOutput out;
  // A type without a Write overload fails to compile here, a bare IdList among them.
  Write(out, record);
  // The length is passed because stored data holds zero bytes, at which construction from a plain
  // char pointer would stop.
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

// A chunk body as the game-data file holds it: u32 count, then the records.
template <class T>
std::string ChunkBody(const std::vector<T>& records) {
  CBaseMemoryStreamOutput out;
  // Taken from the vector, so it matches the records that follow; a false count needs a body put
  // together by hand from Bytes. An empty vector gives four zero bytes.
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(records.size()));
  // No sizes stand between records, so one field of the wrong width displaces every record behind
  // it. Chunk 900 has no count and goes through Bytes.
  for (const T& r : records) Write(out, r);
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

}  // namespace resbuild
