/*
 * Serialises the plain record descriptions field by field, with no names or sizes between the
 * fields, so the order of the statements is the stored format. Larger records call the Write
 * overloads of the records inside them. Each versioned record carries its own version byte and
 * chooses its fields by that byte alone, so an outer version never changes an inner layout. Lists
 * of variable length follow a 16-bit count, while fixed arrays are written without one.
 */
#include "support/RPGRecordWriter.h"

namespace rpgbuild {

namespace {

void U8(CBaseStreamOutput& out, uint8_t v) { StreamWrite<uint8_t>(out, v); }
void U16(CBaseStreamOutput& out, uint16_t v) { StreamWrite<uint16_t>(out, v); }
void U32(CBaseStreamOutput& out, uint32_t v) { StreamWrite<uint32_t>(out, v); }
// The count is cut to 16 bits while callers still write every element, so a list must stay within
// 65535 entries: 65536 would be stored as 0 with all the elements behind it.
template <class List>
void Count16(CBaseStreamOutput& out, const List& list) {
  U16(out, static_cast<uint16_t>(list.size()));
}

void WritePairs(CBaseStreamOutput& out, const std::vector<SpellPair>& pairs) {
  Count16(out, pairs);
  for (const SpellPair& p : pairs) {
    U16(out, p.slot);
    U32(out, p.value);
  }
}

}  // namespace

void Write(CBaseStreamOutput& out, const Container& r) {
  U8(out, r.version);
  U8(out, r.type);
  Count16(out, r.slots);
  for (const Slot& s : r.slots) {
    U16(out, s.number);
    resbuild::Write(out, s.item);
  }
}

// The container, with its own version byte, comes before the equipment's version, so the first
// byte of this record is the container's version.
void Write(CBaseStreamOutput& out, const Equipment& r) {
  Write(out, r.container);
  U8(out, r.version);
}

void Write(CBaseStreamOutput& out, const SpellBook& r) {
  U8(out, r.version);
  WritePairs(out, r.spells);
}

// The nested spell book comes first and this record's version only after it. With both lists empty
// the result is 6 bytes: version and count of the book, then version and count of the recast
// steps.
void Write(CBaseStreamOutput& out, const SpellMemory& r) {
  Write(out, r.spells);
  U8(out, r.version);
  WritePairs(out, r.recastSteps);
}

void Write(CBaseStreamOutput& out, const Skills& r) {
  U8(out, r.version);
  // The test names the version that lacks the field, not those that have it, which gives an
  // unknown version the newest layout; the other records do the same. With one id, version 1 takes
  // 7 bytes and version 2 takes 11.
  if (r.version != 1) U32(out, r.topSkillListed);
  Count16(out, r.ids);
  for (uint32_t id : r.ids) U32(out, id);
}

void Write(CBaseStreamOutput& out, const Figure& r) {
  U8(out, r.version);
  U32(out, r.templ);
  // The braced list sets the stored order of these six values; they must share one type for the
  // loop to compile.
  for (uint16_t v : {r.ac, r.health, r.mana, r.level, r.head, r.skillPoints}) U16(out, v);
  U32(out, r.female);
  if (r.version != 1) {
    U32(out, r.defensiveMode);
    U32(out, r.offensiveMode);
  }
  StreamWriteWString(out, r.name);
  // Version 1 lacks the two modes and this field, version 2 lacks only this field.
  if (r.version != 1 && r.version != 2) U32(out, r.attachedEntity);
  Write(out, r.equipment);
  Write(out, r.skills);
  Write(out, r.spellBook);
  Write(out, r.spellMemory);
}

// The figure precedes the hero's own version byte. Version 2 leaves out both autoSpellMemory and
// race, version 3 only autoSpellMemory.
void Write(CBaseStreamOutput& out, const Hero& r) {
  Write(out, r.figure);
  U8(out, r.version);
  U16(out, r.position);
  U32(out, r.autoSkill);
  if (r.version != 2 && r.version != 3) U32(out, r.autoSpellMemory);
  U32(out, r.companion);
  if (r.version != 2) U8(out, r.race);
  StreamWriteString(out, r.npcTag);
}

void Write(CBaseStreamOutput& out, const Avatar& r) {
  Write(out, r.figure);
  U8(out, r.version);
  if (r.version != 1) U8(out, r.attackMode);
  U32(out, r.xp);
}

void Write(CBaseStreamOutput& out, const Plans& r) {
  U8(out, r.version);
  // Version 1 stores only the first three lists; plans put into the last two are silently left
  // out.
  const size_t lists = r.version == 1 ? 3 : 5;
  for (size_t l = 0; l < lists; ++l) {
    Count16(out, r.lists[l]);
    for (const Plan& p : r.lists[l]) {
      U32(out, p.building);
      U32(out, p.upgrade);
    }
  }
}

void Write(CBaseStreamOutput& out, const Upgrades& r) {
  U8(out, r.version);
  for (const auto& list : r.lists) {
    Count16(out, list);
    for (uint32_t id : list) U32(out, id);
  }
}

// Each version extends the one before: version 2 adds the upgrades between plans and items,
// version 3 appends the mouse container and its state. The state's version byte is written but
// selects nothing.
void Write(CBaseStreamOutput& out, const Inventory& r) {
  U8(out, r.version);
  Write(out, r.plans);
  if (r.version != 1) Write(out, r.upgrades);
  Write(out, r.items);
  if (r.version != 1 && r.version != 2) {
    Write(out, r.mouse);
    U8(out, r.mouseState.version);
    U32(out, r.mouseState.spell);
    U32(out, r.mouseState.sourceContainer);
    U16(out, r.mouseState.sourceSlot);
    U32(out, r.mouseState.returnToSource);
  }
}

void Write(CBaseStreamOutput& out, const Quests& r) {
  U8(out, r.version);
  Count16(out, r.entries);
  for (const QuestEntry& e : r.entries) {
    U32(out, e.id);
    U8(out, e.state);
    // Rewards and counters are nested lists with counts of their own, so a quest without either
    // still takes two zero counts.
    Count16(out, e.rewards);
    for (const RewardItem& item : e.rewards) {
      U8(out, item.type);
      U32(out, item.itemId);
      resbuild::Write(out, item.generic);
      U16(out, item.count);
    }
    Count16(out, e.counters);
    for (const KillCounter& c : e.counters) {
      U32(out, c.unitId);
      U32(out, c.unitKind);
      U16(out, c.target);
      U16(out, c.count);
    }
  }
  if (r.version != 1) {
    for (uint16_t w : r.random) U16(out, w);
  }
}

// Text and value are both written whatever the type says, so the unused one still takes its place.
void Write(CBaseStreamOutput& out, const ScriptVariable& r) {
  U8(out, r.version);
  StreamWriteString(out, r.name);
  U8(out, r.type);
  StreamWriteString(out, r.text);
  StreamWrite<int32_t>(out, r.value);
}

void Write(CBaseStreamOutput& out, const ScriptData& r) {
  U8(out, r.version);
  Count16(out, r.variables);
  for (const ScriptVariable& v : r.variables) Write(out, v);
  Count16(out, r.stamps);
  for (const TimeStamp& t : r.stamps) {
    StreamWriteString(out, t.name);
    U32(out, t.time);
    U32(out, t.enabled);
  }
}

void Write(CBaseStreamOutput& out, const TravelStones& r) {
  U8(out, r.version);
  Count16(out, r.entries);
  for (const TravelStone& s : r.entries) {
    for (const std::string* t : {&s.text1, &s.text2, &s.text3, &s.text4}) StreamWriteString(out, *t);
    if (r.version != 1) U32(out, s.value);
  }
}

// The leading fields differ by version, and partyFollow is not simply added: version 3 has it, 4
// to 6 do not, and 7 has it again at the end. After the version byte they take 4 bytes in versions
// 1 and 2, 8 in version 3, then 9, 17, 21 and 25 in versions 4 to 7.
void Write(CBaseStreamOutput& out, const Record& r) {
  U8(out, r.version);
  switch (r.version) {
    case 1:
    case 2: U32(out, r.coins); break;
    case 3:
      U32(out, r.coins);
      U32(out, r.partyFollow);
      break;
    default:
      U8(out, r.flags);
      U32(out, r.cp);
      U32(out, r.coins);
      // This break leaves the whole switch, so an older version stops here and goes on with the
      // avatar; the two further down work the same way.
      if (r.version == 4) break;
      U32(out, r.mounted);
      U32(out, r.mountId);
      if (r.version == 5) break;
      U32(out, r.surianWithAvatar);
      if (r.version == 6) break;
      U32(out, r.partyFollow);
      break;
  }
  Write(out, r.avatar);
  Count16(out, r.heroes);
  for (const Hero& h : r.heroes) Write(out, h);
  Write(out, r.inventory);
  Write(out, r.quests);
  Write(out, r.scriptData);
  Write(out, r.travelStones);
  if (r.version != 1) {
    for (uint16_t w : r.random) U16(out, w);
  }
}

}  // namespace rpgbuild
