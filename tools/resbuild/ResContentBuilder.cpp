/*
 * Turns each record description into its stored bytes by writing field after field with no
 * padding, so the order of the calls is the format. A record's Write calls the Write of the pieces
 * it holds, down to the small width helpers; a Skill, for instance, ends with the bytes of its
 * SpellManager. Lists of varying length go out as a count and their entries, while fixed arrays
 * have no count. Nothing is validated: ids, versions and values go out as given.
 */
#include "resbuild/ResContentBuilder.h"

namespace resbuild {

namespace {

// The helper sets the stored width, not the member's type. An argument is converted without an
// error, so passing a u32 member to U8 would keep its low byte and shift every later field by
// three bytes.
void U8(CBaseStreamOutput& out, uint8_t v) { StreamWrite<uint8_t>(out, v); }
void U16(CBaseStreamOutput& out, uint16_t v) { StreamWrite<uint16_t>(out, v); }
void U32(CBaseStreamOutput& out, uint32_t v) { StreamWrite<uint32_t>(out, v); }
void F32(CBaseStreamOutput& out, float v) { StreamWrite<float>(out, v); }
void Str(CBaseStreamOutput& out, const std::string& s) { StreamWriteString(out, s); }

template <class T>
void Count(CBaseStreamOutput& out, const std::vector<T>& v) {
  // An empty vector still writes its four-byte zero, which keeps the next field in its place.
  U32(out, static_cast<uint32_t>(v.size()));
}

// Nine bytes an entry, 1+4+4: two entries give 4 + 18 = 22 bytes. Attack and ItemGenericSuffix
// share this layout, so a change here alters both.
void WriteDamage(CBaseStreamOutput& out, const std::vector<Damage>& list) {
  Count(out, list);
  for (const Damage& d : list) {
    U8(out, d.type);
    F32(out, d.minDamage);
    F32(out, d.maxDamage);
  }
}

void WriteU16List(CBaseStreamOutput& out, const std::vector<uint16_t>& list) {
  // This count has 16 bits, unlike Count's 32, so a list can hold at most 65535 entries.
  U16(out, static_cast<uint16_t>(list.size()));
  for (uint16_t v : list) U16(out, v);
}

}  // namespace

void WriteAbilityList(CBaseStreamOutput& out, const AbilityList& ids) {
  Count(out, ids);
  for (uint32_t id : ids) {
    U32(out, id);
    // Makes each entry eight bytes: two ids give 4 + 2 * 8 = 20 bytes, where WriteIdList gives 12.
    // A reader that does not skip the word takes it for the next id.
    U32(out, kDroppedAbilityWord);
  }
}

void WriteIdList(CBaseStreamOutput& out, const IdList& ids) {
  Count(out, ids);
  for (uint32_t id : ids) U32(out, id);
}

// --- spells, skills, abilities -------------------------------------------

void Write(CBaseStreamOutput& out, const Spell& r) {
  // No layout depends on the version here, so another number changes this byte alone.
  U8(out, r.version);
  U32(out, r.id);
  U8(out, r.factionType);
  U8(out, r.castFlags);
  U8(out, r.targetFlags);
  U8(out, r.resistanceBits);
  U32(out, r.ordering);
  U8(out, r.stacking);
  U32(out, r.instantCast);
  U8(out, r.weaponRequirement);
  Str(out, r.internalName);
  Count(out, r.parameters);
  for (const SpellParameter& p : r.parameters) {
    U32(out, p.key);
    U32(out, p.value);
    U32(out, p.formula);
  }
  Count(out, r.effects);
  for (const SpellEffect& e : r.effects) {
    U8(out, e.slot);
    Str(out, e.name);
  }
  WriteIdList(out, r.equipmentRequirements);
}

void Write(CBaseStreamOutput& out, const SpellManager& r) {
  // The manager has its own version byte, independent of the record around it; with no spells it
  // takes five bytes.
  U8(out, r.version);
  Count(out, r.spells);
  for (const SpellEntry& e : r.spells) {
    U32(out, e.spellId);
    F32(out, e.powerFactor);
    U32(out, e.enabled);
  }
}

void Write(CBaseStreamOutput& out, const Skill& r) {
  U8(out, r.version);
  U32(out, r.id);
  U32(out, r.prerequisite);
  U16(out, r.acBonus);
  U16(out, r.healthBonus);
  U16(out, r.manaBonus);
  U16(out, r.requiredSkillCount);
  Str(out, r.iconName);
  Str(out, r.secondTexture);
  WriteAbilityList(out, r.abilities);
  Write(out, r.spells);
}

void Write(CBaseStreamOutput& out, const Ability& r) {
  U8(out, r.version);
  U32(out, r.id);
  // The test names the old version, so 2 and an unknown 9 both write the flags byte and only 1
  // leaves it out. Attack, ItemSet and Head use the same test.
  if (r.version != 1) U8(out, r.flags);
  Str(out, r.firstText);
  Str(out, r.secondText);
}

// --- attacks ---------------------------------------------------------------

void Write(CBaseStreamOutput& out, const Attack& r) {
  U8(out, r.version);
  U32(out, r.fightDuration);
  U8(out, r.weaponType);
  U8(out, r.weaponFlags);
  F32(out, r.range[0]);
  F32(out, r.range[1]);
  U32(out, r.procSpell);
  U16(out, r.procChance);
  F32(out, r.procSpellPowerFactor);
  // An attack without damage entries takes 41 bytes, in version 1 eight fewer, 33. rightHanded
  // follows in both layouts, at offset 33 or 25.
  if (r.version != 1) {
    U32(out, r.rodSpell);
    F32(out, r.rodSpellPower);
  }
  U32(out, r.rightHanded);
  WriteDamage(out, r.damage);
}

void Write(CBaseStreamOutput& out, const AttackManager& r) {
  U8(out, r.version);
  Count(out, r.attacks);
  // Each attack brings its own version byte, so one manager can mix version 1 and version 2
  // attacks.
  for (const Attack& a : r.attacks) Write(out, a);
}

// --- shared unit and building pieces --------------------------------------

void Write(CBaseStreamOutput& out, const ModelList& r) {
  Count(out, r);
  for (const Model& m : r) {
    U32(out, m.value);
    U8(out, m.kind);
    U8(out, m.flags);
    Str(out, m.fileName);
    Str(out, m.second);
  }
}

void Write(CBaseStreamOutput& out, const Requirements& r) {
  // Both lists are written even when empty, so a record without requirements still spends four
  // bytes on two 16-bit zeros.
  WriteU16List(out, r.unitTypes);
  WriteU16List(out, r.buildingTypes);
}

void Write(CBaseStreamOutput& out, const CostList& r) {
  Count(out, r);
  for (const Cost& c : r) {
    U8(out, c.resource);
    U16(out, c.amount);
  }
}

void Write(CBaseStreamOutput& out, const GenericItemID& r) {
  U32(out, r.base);
  U32(out, r.prefix);
  U32(out, r.suffix);
  U16(out, r.level);
}

void Write(CBaseStreamOutput& out, const std::vector<EquipmentEntry>& r) {
  Count(out, r);
  for (const EquipmentEntry& e : r) {
    U16(out, e.slot);
    U32(out, e.itemId);
    Write(out, e.generic);
  }
}

// --- units -----------------------------------------------------------------

void Write(CBaseStreamOutput& out, const UnitBase& r) {
  // Unlike Spell or Skill, this record does not start with its version: id and kind come first and
  // put it at offset 8.
  U32(out, r.id);
  U32(out, r.kind);
  U8(out, r.version);
  U16(out, r.health);
  U16(out, r.mana);
  U16(out, r.ac);
  F32(out, r.scaling);
  U8(out, r.race);
  U8(out, r.flags);
  U16(out, r.size);
  U8(out, r.sizeClass);
  U16(out, r.rotationSpeed);
  U32(out, r.detailViewId);
  // Seven strings without a count: the reader must know the number, and a change to the array's
  // size would displace the models behind it.
  for (const std::string& t : r.texts) Str(out, t);
  // Units store models ahead of spells; BuildingBase stores spells ahead of models.
  Write(out, r.models);
  Write(out, r.spells);
  WriteAbilityList(out, r.abilities);
}

void Write(CBaseStreamOutput& out, const UnitNPC& r) {
  // The whole base comes first, with its strings and lists of varying length, so the version byte
  // below has no fixed offset.
  Write(out, r.base);
  U8(out, r.version);
  for (float v : r.vector) F32(out, v);
  Write(out, r.attacks);
}

void Write(CBaseStreamOutput& out, const UnitRTS& r) {
  Write(out, r.base);
  U8(out, r.version);
  U8(out, r.unitSlots);
  U32(out, r.productionTime);
  U8(out, r.fraction);
  for (float v : r.vector) F32(out, v);
  U8(out, r.buttonRow);
  U8(out, r.buttonColumn);
  Write(out, r.attacks);
  // Costs stand before requirements here, while BuildingUpgrade, BuildingRTS and UnitUpgrade store
  // requirements first. Aligning the two orders would break one of the formats.
  Write(out, r.costs);
  Write(out, r.requirements);
}

void Write(CBaseStreamOutput& out, const UnitAvatar& r) {
  Write(out, r.base);
  U8(out, r.version);
  U16(out, r.head);
  U16(out, r.level);
  U8(out, r.skillPoints);
  U32(out, r.experience);
  StreamWriteWString(out, r.name);
  Write(out, r.equipment);
  WriteIdList(out, r.skills);
  Write(out, r.startSpells);
}

void Write(CBaseStreamOutput& out, const UnitHero& r) {
  Write(out, r.base);
  U8(out, r.version);
  U16(out, r.head);
  U8(out, r.skillPoints);
  U32(out, r.special);
  Str(out, r.npcTag);
  StreamWriteWString(out, r.name);
  Write(out, r.equipment);
  // One loop serves both tables, since they share the entry type: autoSkills first, then
  // autoSpells, each with its own count and 12 bytes an entry.
  for (const auto* table : {&r.autoSkills, &r.autoSpells}) {
    Count(out, *table);
    for (const Triple& t : *table) {
      U32(out, t.a);
      U32(out, t.b);
      U32(out, t.c);
    }
  }
}

// --- items -----------------------------------------------------------------

void Write(CBaseStreamOutput& out, const ItemEquipment& r) {
  U8(out, r.version);
  U32(out, r.id);
  U8(out, r.equipmentType);
  U16(out, r.acBonus);
  U16(out, r.healthBonus);
  U16(out, r.manaBonus);
  F32(out, r.unnamedFloat);
  U16(out, r.level);
  U32(out, r.unnamedWord);
  U32(out, r.value);
  U32(out, r.tradePrice);
  // Only version 2 omits the byte; its names follow directly after tradePrice.
  if (r.version != 2) U8(out, r.flags);
  for (const std::string& n : r.names) Str(out, n);
  WriteAbilityList(out, r.abilities);
  Write(out, r.attacks);
  Write(out, r.models);
  WriteIdList(out, r.kinds);
}

void Write(CBaseStreamOutput& out, const ItemGenericBase& r) {
  U8(out, r.version);
  U32(out, r.id);
  U32(out, r.groupId);
  U8(out, r.baseType);
  F32(out, r.healthPerLevel);
  F32(out, r.manaPerLevel);
  F32(out, r.acPerLevel);
  U16(out, r.recordLevel);
  U32(out, r.unnamedWord);
  U32(out, r.valueFactor);
  U32(out, r.priceFactor);
  U16(out, r.percentAt30);
  U16(out, r.minimumLevel);
  U16(out, r.drawWeight);
  // Version numbers are counted for each record type apart: here 6 is the layout without flags, in
  // ItemEquipment it is 2.
  if (r.version != 6) U8(out, r.flags);
  for (const std::string& n : r.names) Str(out, n);
  Write(out, r.attacks);
  Write(out, r.models);
  WriteIdList(out, r.kinds);
}

void Write(CBaseStreamOutput& out, const ItemGenericPrefix& r) {
  U8(out, r.version);
  U32(out, r.id);
  F32(out, r.acPercent);
  F32(out, r.healthPercent);
  F32(out, r.manaPercent);
  F32(out, r.damagePercent);
  F32(out, r.speedPercent);
  F32(out, r.rating);
  U16(out, r.drawWeight);
  U8(out, r.flags);
  Str(out, r.name);
  WriteIdList(out, r.groups);
}

void Write(CBaseStreamOutput& out, const ItemGenericSuffix& r) {
  U8(out, r.version);
  U32(out, r.id);
  F32(out, r.rating);
  U32(out, r.procSpell);
  U16(out, r.procChance);
  F32(out, r.procSpellPowerFactor);
  // Unlike in Attack, the rod fields are stored whatever the version.
  U32(out, r.rodSpell);
  F32(out, r.rodSpellPower);
  U16(out, r.drawWeight);
  U8(out, r.flags);
  Str(out, r.name);
  WriteIdList(out, r.groups);
  WriteDamage(out, r.extraDamage);
  WriteAbilityList(out, r.abilities);
}

void Write(CBaseStreamOutput& out, const ItemGenericGroup& r) {
  U32(out, r.id);
  U8(out, r.unnamed);
  U8(out, r.weight);
}

void Write(CBaseStreamOutput& out, const ItemMisc& r) {
  U8(out, r.version);
  U32(out, r.id);
  U8(out, r.flag);
  U32(out, r.value);
  U32(out, r.tradePrice);
  for (const std::string& n : r.names) Str(out, n);
}

void Write(CBaseStreamOutput& out, const ItemSet& r) {
  U8(out, r.version);
  U32(out, r.id);
  // Fixed order and no count: three bonuses of three bytes each, nine in total.
  for (const SetBonus* b : {&r.ac, &r.health, &r.mana}) {
    U8(out, b->requiredCount);
    U16(out, b->bonus);
  }
  // Version 1 goes from the mana bonus straight to the ability list, 1+4+1+4 = 10 bytes less.
  // procChance is one byte here but two in Attack and ItemGenericSuffix.
  if (r.version != 1) {
    U8(out, r.procRequiredCount);
    U32(out, r.procSpell);
    U8(out, r.procChance);
    F32(out, r.procSpellPowerFactor);
  }
  Count(out, r.abilityBoni);
  for (const auto& [ability, required] : r.abilityBoni) {
    U32(out, ability);
    U8(out, required);
  }
  WriteIdList(out, r.members);
}

void Write(CBaseStreamOutput& out, const ItemSlot& r) {
  U8(out, r.version);
  U8(out, r.itemType);
  U32(out, r.itemId);
  // Written for every itemType, so the count behind it stands at a fixed offset: 1+1+4+14 = 20.
  Write(out, r.generic);
  U16(out, r.count);
}

// --- buildings -------------------------------------------------------------

void Write(CBaseStreamOutput& out, const BuildingBase& r) {
  U8(out, r.version);
  U16(out, r.buildingType);
  U8(out, r.race);
  U16(out, r.health);
  U16(out, r.ac);
  U16(out, r.value);
  U32(out, r.detailViewId);
  F32(out, r.healthBarWidth);
  F32(out, r.selectionRing);
  U8(out, r.nameFlags);
  for (const std::string& t : r.texts) Str(out, t);
  Write(out, r.spells);
  Write(out, r.models);
  WriteAbilityList(out, r.abilities);
}

void Write(CBaseStreamOutput& out, const BuildingNPC& r) {
  Write(out, r.base);
  U8(out, r.version);
}

void Write(CBaseStreamOutput& out, const BuildingUpgrade& r) {
  U8(out, r.version);
  U16(out, r.id);
  U16(out, r.healthBonus);
  U16(out, r.acBonus);
  U32(out, r.upgradeTime);
  U16(out, r.unitSlots);
  U8(out, r.buttonRow);
  U8(out, r.buttonColumn);
  for (const std::string& t : r.texts) Str(out, t);
  WriteAbilityList(out, r.abilities);
  Write(out, r.requirements);
  Write(out, r.costs);
  Write(out, r.models);
  // A second list with a count of its own; it is not merged with models, and when empty it still
  // writes its zero.
  Write(out, r.models2);
  Write(out, r.spells);
}

void Write(CBaseStreamOutput& out, const BuildingRTS& r) {
  Write(out, r.base);
  U8(out, r.version);
  U8(out, r.fraction);
  U32(out, r.parameter);
  U8(out, r.buttonRow);
  U8(out, r.buttonColumn);
  U16(out, r.unitSlots);
  Str(out, r.icon);
  Count(out, r.upgrades);
  // Upgrades are nested whole, with strings and lists of varying length, so a reader reaches the
  // requirements only by reading through each upgrade.
  for (const BuildingUpgrade& u : r.upgrades) Write(out, u);
  Write(out, r.requirements);
  Write(out, r.costs);
  WriteIdList(out, r.producibleUnits);
}

void Write(CBaseStreamOutput& out, const UnitUpgrade& r) {
  U8(out, r.version);
  U16(out, r.id);
  U16(out, r.buildingType);
  U32(out, r.researchTime);
  U32(out, r.unitId);
  U32(out, r.upgradedUnitId);
  U8(out, r.buttonRow);
  U8(out, r.buttonColumn);
  for (const std::string& t : r.texts) Str(out, t);
  Write(out, r.requirements);
  Write(out, r.costs);
  Write(out, r.costsAlternative);
}

void Write(CBaseStreamOutput& out, const LocatorList& r) {
  U32(out, r.skipped);
  U32(out, r.formatVersion);
  // Here another version does not get the newest layout: the record ends after eight bytes, even
  // if locators is filled. In format 2 a locator takes 12 * 4 + 4 = 52 bytes, so two make 8 + 4 +
  // 104 = 116.
  if (r.formatVersion != 2) return;
  Count(out, r.locators);
  for (const Locator& l : r.locators) {
    for (float v : l.transform) F32(out, v);
    U32(out, l.kind);
  }
}

// --- other world records ---------------------------------------------------

void Write(CBaseStreamOutput& out, const Object& r) {
  U8(out, r.version);
  U32(out, r.id);
  U8(out, r.objectFlags);
  U8(out, r.visualFlag);
  for (const std::string& t : r.texts) Str(out, t);
  Write(out, r.models);
}

void Write(CBaseStreamOutput& out, const Resource& r) {
  U32(out, r.id);
  U8(out, r.resourceKind);
  U16(out, r.amount);
  F32(out, r.height);
  F32(out, r.radius);
  for (const std::string& t : r.texts) Str(out, t);
  Write(out, r.models);
}

void Write(CBaseStreamOutput& out, const Head& r) {
  U8(out, r.version);
  U32(out, r.id);
  // Version 1 has selectable right behind the id, at offset 5; otherwise headKind moves it to 6.
  if (r.version != 1) U8(out, r.headKind);
  U32(out, r.selectable);
  U32(out, r.female);
  Str(out, r.animationSet);
  Write(out, r.models);
}

void Write(CBaseStreamOutput& out, const Race& r) {
  U8(out, r.version);
  U8(out, r.id);
  for (uint8_t b : r.bytes2to4) U8(out, b);
  U8(out, r.searchRange);
  U8(out, r.byte6);
  U8(out, r.hatePercent);
  U8(out, r.flags);
  for (uint8_t b : r.bytes9to10) U8(out, b);
  // The numbers in the member names match the stored offsets only up to bytes9to10. The mask is
  // stored at offset 11, so bytes14to17 starts at 13, words18to22 at 17 and factor at 23.
  U16(out, r.mask);
  for (uint8_t b : r.bytes14to17) U8(out, b);
  for (uint16_t w : r.words18to22) U16(out, w);
  F32(out, r.factor);
  WriteAbilityList(out, r.abilities);
}

void Write(CBaseStreamOutput& out, const XPTableEntry& r) {
  U16(out, r.level);
  U32(out, r.experience);
}

void Write(CBaseStreamOutput& out, const WeaponType& r) { U16(out, r.id); }

void Write(CBaseStreamOutput& out, const UIDetailView& r) {
  U32(out, r.id);
  for (const Vec3* v : {&r.vector1, &r.cameraPosition, &r.cameraTarget}) {
    for (float f : *v) F32(out, f);
  }
}

void Write(CBaseStreamOutput& out, const PlayerTemplate& r) {
  U8(out, r.version);
  U32(out, r.id);
  U32(out, r.avatarUnitId);
  Str(out, r.title);
  Count(out, r.buildingPlans);
  for (const BuildingPlan& p : r.buildingPlans) {
    U16(out, p.buildingType);
    U32(out, p.upgradeId);
  }
  // Version 3 has nothing here, not even a count, so the inventory count follows the building
  // plans directly.
  if (r.version != 3) WriteIdList(out, r.unitUpgrades);
  Count(out, r.inventory);
  for (const InventoryEntry& e : r.inventory) {
    U8(out, e.itemType);
    U32(out, e.itemId);
    Write(out, e.generic);
    U8(out, e.count);
  }
  Count(out, r.quests);
  for (const QuestState& q : r.quests) {
    U32(out, q.questId);
    U8(out, q.state);
  }
  WriteIdList(out, r.heroes);
}

// --- quests ----------------------------------------------------------------

void Write(CBaseStreamOutput& out, const Quest& r) {
  U8(out, r.version);
  U32(out, r.id);
  U32(out, r.parent);
  U32(out, r.group);
  U8(out, r.bookFlag);
  U32(out, r.rewardExperience);
  U32(out, r.rewardCoins);
  U8(out, r.noticeFlags);
  Str(out, r.name);
  Str(out, r.tag);
  // Five counted lists close the record, and only their order tells a reader which is which.
  // Reward items and reward units both take 10 bytes an entry but split them differently, 4+2+4
  // against 4+4+2, so a swap would keep the length and garble the values.
  Count(out, r.itemConditions);
  for (const ItemCount& c : r.itemConditions) {
    U32(out, c.itemId);
    U16(out, c.count);
  }
  Count(out, r.rewardItems);
  for (const RewardItem& i : r.rewardItems) {
    U32(out, i.itemId);
    U16(out, i.level);
    U32(out, i.kind);
  }
  Count(out, r.rewardMiscItems);
  for (const ItemCount& c : r.rewardMiscItems) {
    U32(out, c.itemId);
    U16(out, c.count);
  }
  Count(out, r.mapMarkers);
  for (const MapMarker& m : r.mapMarkers) {
    Str(out, m.mapName);
    Str(out, m.entityTag);
  }
  Count(out, r.rewardUnits);
  for (const RewardUnit& u : r.rewardUnits) {
    U32(out, u.unitId);
    U32(out, u.unitKind);
    U16(out, u.value);
  }
}

// --- the game settings chunk (900) -----------------------------------------

void Write(CBaseStreamOutput& out, const GameSettings& r) {
  // The version itself is not written; the body's length follows from it: 12 bytes for version 1,
  // 13 for version 2, 19 for versions 3 and 4.
  for (uint16_t w : r.words) U16(out, w);
  if (r.version >= 2) U8(out, r.difficulty);
  U8(out, r.gameMode);
  U32(out, r.platformTravelEnabled);
  // The layout grows in two steps, hence thresholds in place of the inequality tests used above.
  // This step adds 1+4+1 = 6 bytes, and a version above 4 gets it too.
  if (r.version >= 3) {
    U8(out, r.shadowRenderByScript);
    U32(out, r.reserved);
    U8(out, r.dragonCall);
  }
  U8(out, r.humanPlayerCount);
}

}  // namespace resbuild
