#pragma once
// Writes role-playing records (a party's CRPGData and every record inside it)
// in their stored form for test fixtures, from plain descriptions of every
// stored field, apart from the engine's own readers and writers. Each
// description defaults to the newest version; one whose version field names
// an older version is written in that version's layout (an unknown version
// gets the newest layout after its version byte).
//
//   rpgbuild::Record r;
//   r.version = 3;
//   r.partyFollow = 1;
//   CRPGData data(*InputOf(rpgbuild::Bytes(r)));

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "content/ResContentBuilder.h"

namespace rpgbuild {

struct Slot {
  uint16_t number = 0;
  resbuild::ItemSlot item;
};
struct Container {
  uint8_t version = 1;
  uint8_t type = 0;
  std::vector<Slot> slots;
};
inline Container ContainerOfType(uint8_t type) {
  Container c;
  c.type = type;
  return c;
}
struct Equipment {
  Container container;
  uint8_t version = 1;
};

struct SpellPair {
  uint16_t slot = 0;
  uint32_t value = 0;
};
struct SpellBook {
  uint8_t version = 1;
  std::vector<SpellPair> spells;
};
struct SpellMemory {
  SpellBook spells;
  uint8_t version = 1;
  std::vector<SpellPair> recastSteps;
};
struct Skills {
  uint8_t version = 2;
  uint32_t topSkillListed = 0;  // version 2 only
  std::vector<uint32_t> ids;
};

struct Figure {
  uint8_t version = 3;
  uint32_t templ = 0;
  uint16_t ac = 0;
  uint16_t health = 0;
  uint16_t mana = 0;
  uint16_t level = 0;
  uint16_t head = 0;
  uint16_t skillPoints = 0;
  uint32_t female = 0;
  uint32_t defensiveMode = 0;  // versions 2 and 3
  uint32_t offensiveMode = 0;  // versions 2 and 3
  std::u16string name;
  uint32_t attachedEntity = 0;  // version 3
  Equipment equipment;
  Skills skills;
  SpellBook spellBook;
  SpellMemory spellMemory;
};
struct Hero {
  Figure figure;
  uint8_t version = 4;
  uint16_t position = 0;
  uint32_t autoSkill = 1;
  uint32_t autoSpellMemory = 1;  // version 4
  uint32_t companion = 0;
  uint8_t race = 0;  // versions 3 and 4
  std::string npcTag;
};
struct Avatar {
  Figure figure;
  uint8_t version = 2;
  uint8_t attackMode = 3;  // version 2
  uint32_t xp = 0;
};

struct Plan {
  uint32_t building = 0;
  uint32_t upgrade = 0;
};
struct Plans {
  uint8_t version = 2;
  std::array<std::vector<Plan>, 5> lists;  // Realm, Clan, Pact, Draveth, Demon (version 2)
};
struct Upgrades {
  uint8_t version = 1;
  std::array<std::vector<uint32_t>, 4> lists;  // Realm, Clan, Pact, Draveth
};
struct MouseState {
  uint8_t version = 1;
  uint32_t spell = 0;
  uint32_t sourceContainer = 0;
  uint16_t sourceSlot = 0;
  uint32_t returnToSource = 1;
};
struct Inventory {
  uint8_t version = 3;
  Plans plans;
  Upgrades upgrades;  // versions 2 and 3
  Container items = ContainerOfType(2);
  Container mouse = ContainerOfType(1);  // version 3, with its state
  MouseState mouseState;
};

struct RewardItem {
  uint8_t type = 0;
  uint32_t itemId = 0;
  resbuild::GenericItemID generic;
  uint16_t count = 1;
};
struct KillCounter {
  uint32_t unitId = 0;
  uint32_t unitKind = 0;
  uint16_t target = 0;
  uint16_t count = 0;
};
struct QuestEntry {
  uint32_t id = 0;
  uint8_t state = 0;
  std::vector<RewardItem> rewards;
  std::vector<KillCounter> counters;
};
struct Quests {
  uint8_t version = 2;
  std::vector<QuestEntry> entries;
  std::array<uint16_t, 3> random{0xF0F0, 0xF0F0 + 1000, 0xF0F0 + 2000};  // version 2
};

struct ScriptVariable {
  uint8_t version = 0;
  std::string name;
  uint8_t type = 0;
  std::string text;
  int32_t value = 0;
};
struct TimeStamp {
  std::string name;
  uint32_t time = 0;
  uint32_t enabled = 1;
};
struct ScriptData {
  uint8_t version = 0;
  std::vector<ScriptVariable> variables;
  std::vector<TimeStamp> stamps;
};

struct TravelStone {
  std::string text1, text2, text3, text4;
  uint32_t value = 0;  // version 2
};
struct TravelStones {
  uint8_t version = 2;
  std::vector<TravelStone> entries;
};

inline Avatar AvatarOfType11() {
  Avatar a;
  a.figure.equipment.container.type = 11;
  return a;
}

struct Record {
  uint8_t version = 7;
  uint8_t flags = 1;  // versions 4 to 7
  uint32_t cp = 0;  // versions 4 to 7
  uint32_t coins = 0;
  uint32_t mounted = 0;  // versions 5 to 7
  uint32_t mountId = 0;  // versions 5 to 7
  uint32_t surianWithAvatar = 0;  // versions 6 and 7
  uint32_t partyFollow = 0;  // versions 3 and 7
  Avatar avatar = AvatarOfType11();
  std::vector<Hero> heroes;
  Inventory inventory;
  Quests quests;
  ScriptData scriptData;
  TravelStones travelStones;
  std::array<uint16_t, 3> random{0, 1000, 2000};  // versions 2 to 7
};

void Write(CBaseStreamOutput& out, const Container& r);
void Write(CBaseStreamOutput& out, const Equipment& r);
void Write(CBaseStreamOutput& out, const SpellBook& r);
void Write(CBaseStreamOutput& out, const SpellMemory& r);
void Write(CBaseStreamOutput& out, const Skills& r);
void Write(CBaseStreamOutput& out, const Figure& r);
void Write(CBaseStreamOutput& out, const Hero& r);
void Write(CBaseStreamOutput& out, const Avatar& r);
void Write(CBaseStreamOutput& out, const Plans& r);
void Write(CBaseStreamOutput& out, const Upgrades& r);
void Write(CBaseStreamOutput& out, const Inventory& r);
void Write(CBaseStreamOutput& out, const Quests& r);
void Write(CBaseStreamOutput& out, const ScriptVariable& r);
void Write(CBaseStreamOutput& out, const ScriptData& r);
void Write(CBaseStreamOutput& out, const TravelStones& r);
void Write(CBaseStreamOutput& out, const Record& r);

template <class T>
std::string Bytes(const T& record) {
  CBaseMemoryStreamOutput out;
  Write(out, record);
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

}  // namespace rpgbuild
