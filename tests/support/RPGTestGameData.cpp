/*
 * Builds a small, fixed campaign in memory and writes it out as the game-data files of the base
 * game and two add-ons. Small helpers fill in the values that entries share, and BaseGameData then
 * sets what makes each entry special. The entries refer to one another by id: the template names
 * the avatar, a hero, a quest and upgrades, and those name skills, items and spells. An id or
 * number changed here must therefore be changed in the entries that refer to it and in the
 * header's constants and descriptions.
 */
#include "support/RPGTestGameData.h"

#include "content/TempFolder.h"

namespace rpgdata {

using namespace resbuild;

namespace {

Attack MeleeAttack(float minDamage, float maxDamage) {
  Attack a;
  a.fightDuration = 1000;
  a.weaponType = 1;
  a.damage = {{1, minDamage, maxDamage}};
  return a;
}

ItemEquipment Equipment(uint32_t id, uint8_t type, uint16_t level = 1) {
  ItemEquipment e;
  e.id = id;
  e.equipmentType = type;
  e.level = level;
  return e;
}

ItemGenericBase GenericBase(uint32_t id, uint8_t baseType, uint32_t group, uint8_t flags = 0) {
  ItemGenericBase b;
  b.id = id;
  b.baseType = baseType;
  b.groupId = group;
  b.drawWeight = 10;
  b.flags = flags;
  b.kinds = {3};
  return b;
}

Skill MakeSkill(uint32_t id, std::vector<SpellEntry> spells) {
  Skill s;
  s.id = id;
  s.spells.spells = std::move(spells);
  return s;
}

// Gives heroes the same base values, 80 health, 40 mana and armour 4, so that they differ only in
// id, tag, skill points and what the caller sets afterwards.
UnitHero Hero(uint32_t id, const std::string& tag, uint8_t skillPoints) {
  UnitHero h;
  h.base.id = id;
  h.base.health = 80;
  h.base.mana = 40;
  h.base.ac = 4;
  h.skillPoints = skillPoints;
  h.npcTag = tag;
  h.name = u"Hero";
  return h;
}

}  // namespace

GameData BaseGameData() {
  GameData d;
  // One entry per level, read at level - 1: level 3 needs 250. Raising kLastLevel needs a further
  // entry here, or the loop reads past the array.
  const uint32_t xp[] = {0, 100, 250, 450, 700, 1000, 1400, 1900, 2500, kLastLevelXP};
  for (uint16_t level = 1; level <= kLastLevel; ++level) d.xpTable.push_back({level, xp[level - 1]});

  Skill basic = MakeSkill(kSkillBasic, {{kSpellBasic, 1.0f, 1}});
  basic.acBonus = 2;
  basic.healthBonus = 3;
  basic.manaBonus = 4;
  basic.abilities = {500};
  Skill followUp = MakeSkill(kSkillFollowUp, {{kSpellFollowUp, 1.0f, 1}});
  followUp.prerequisite = kSkillBasic;
  Skill needsThree = MakeSkill(kSkillNeedsThree, {});
  needsThree.requiredSkillCount = 3;
  // The last number of a spell entry tells granting (1) from taking away (0): skill 102 removes
  // spell 1000 and brings 1002 in its place.
  d.skills = {basic, followUp, MakeSkill(kSkillReplacing, {{kSpellBasic, 1.0f, 0}, {kSpellReplacement, 1.0f, 1}}),
              needsThree, MakeSkill(kSkillTier2, {{kSpellTier2, 1.0f, 1}})};

  ItemEquipment sword = Equipment(kSword, 5);
  sword.attacks.attacks = {MeleeAttack(4.0f, 8.0f)};
  ItemEquipment shield = Equipment(kShield, 8);
  shield.attacks.attacks = {MeleeAttack(1.0f, 2.0f)};
  ItemEquipment armour = Equipment(kArmour, 4);
  armour.acBonus = 10;
  ItemEquipment bow = Equipment(kBow, 7);
  bow.attacks.attacks = {MeleeAttack(3.0f, 6.0f)};
  // The helper makes a melee attack; this weapon type turns the bow's into a ranged one.
  bow.attacks.attacks[0].weaponType = 3;
  d.equipment = {sword,
                 Equipment(kAxe, 6),
                 shield,
                 Equipment(kRing, 3),
                 armour,
                 Equipment(kHelmet, 1),
                 bow,
                 Equipment(kRod, 10),
                 Equipment(kDualBlade, 9),
                 Equipment(kHighSword, 5, 20),
                 Equipment(kOwnSlotItem, 11),
                 Equipment(kAmulet, 2),
                 Equipment(kIlwenArmour, 4)};
  ItemSet set;
  set.id = kItemSet;
  // Each pair is the number of pieces worn and the bonus from then on. Two pieces give armour 7,
  // three add health 8 and the weapon bonus. The set has three members, so wearing each once never
  // reaches the mana bonus, which asks for four.
  set.ac = {2, 7};
  set.health = {3, 8};
  set.mana = {4, 9};
  set.procRequiredCount = 3;
  set.procSpell = 700;
  set.procChance = 25;
  set.procSpellPowerFactor = 1.5f;
  // Here the order is reversed: the ability comes first, then the pieces needed, so 600 comes with
  // two and 601 with four.
  set.abilityBoni = {{600, 2}, {601, 4}};
  set.members = {kSword, kShield, kArmour};
  d.itemSets = {set};
  ItemMisc potion;
  potion.id = kPotion;
  d.miscItems = {potion};

  d.genericGroups = {{.id = 1, .unnamed = 0, .weight = 10}};
  // The sword base is in group 1, the group that the prefix and suffix below list; the shield and
  // two-handed bases are in group 2.
  d.genericBases = {GenericBase(kGenericSwordBase, 1, 1), GenericBase(kGenericShieldBase, 9, 2, 1),
                    GenericBase(kGenericTwoHandedBase, 10, 2, 1)};
  ItemGenericPrefix prefix;
  prefix.id = 2;
  prefix.rating = 30.0f;
  prefix.drawWeight = 5;
  prefix.groups = {1};
  d.genericPrefixes = {prefix};
  ItemGenericSuffix suffix;
  suffix.id = 3;
  suffix.rating = 30.0f;
  suffix.drawWeight = 5;
  suffix.groups = {1};
  d.genericSuffixes = {suffix};

  UnitAvatar avatar;
  avatar.base.id = kAvatarUnit;
  avatar.base.health = 100;
  avatar.base.mana = 50;
  avatar.base.ac = 5;
  avatar.head = 3;
  avatar.level = 1;
  avatar.skillPoints = 2;
  avatar.name = u"Arin";
  avatar.equipment = {{6, kSword, {}}};
  avatar.skills = {kSkillBasic};
  avatar.startSpells.spells = {{kSpellBasic, 1.0f, 1}};
  d.avatars = {avatar};

  UnitHero ilwen = Hero(kHeroIlwen, "HeroIlwen", 1);
  ilwen.base.flags = 1;
  ilwen.base.race = 2;
  ilwen.head = 7;
  ilwen.name = u"Ilwen";
  ilwen.equipment = {{7, kIlwenArmour, {}}, {1, kHelmet, {}}, {6, kSword, {}}};
  ilwen.autoSkills = {{kSkillBasic, 1, 0}};
  // Pairs of tier and spell. Spell 1005 of tier 2 comes from skill 105, which is not in her plan,
  // so the plan alone does not teach it.
  ilwen.autoSpells = {{1, kSpellBasic, 0}, {2, kSpellTier2, 0}};
  UnitHero special = Hero(kHeroSpecial, "HeroSpecial", 0);
  special.special = 1;
  UnitHero planner = Hero(kHeroPlanner, "HeroPlanner", 3);
  // The second number is 1 for a skill learned in any case and 0 for one that depends on
  // AutoSkill. Skill 101 requires 100, which stands before it.
  planner.autoSkills = {{kSkillBasic, 1, 0}, {kSkillFollowUp, 0, 0}};
  d.heroes = {ilwen, Hero(kHeroBran, "HeroBran", 2), special, planner};

  BuildingRTS realm;
  realm.base.buildingType = kRealmBuilding;
  realm.fraction = 1;
  realm.upgrades = {BuildingUpgrade()};
  realm.upgrades[0].id = kRealmBuildingUpgrade;
  BuildingRTS demon;
  demon.base.buildingType = kDemonBuilding;
  demon.fraction = 9;
  demon.upgrades = {BuildingUpgrade()};
  demon.upgrades[0].id = 6;
  d.buildingsRTS = {realm, demon};
  UnitRTS clan;
  clan.base.id = kClanUnit;
  clan.fraction = 2;
  UnitRTS demonUnit;
  demonUnit.base.id = 78;
  demonUnit.fraction = 9;
  d.unitsRTS = {clan, demonUnit};
  // The first pair is spelled out so that the list's type can be deduced; the bare braces after it
  // convert to that type. Upgrades 7 and 8 go to unit 77, 9 and 10 to unit 78.
  for (auto [id, unit] : {std::pair<uint16_t, uint32_t>{7, 77}, {8, 77}, {9, 78}, {10, 78}}) {
    UnitUpgrade upgrade;
    upgrade.id = id;
    upgrade.unitId = unit;
    d.unitUpgrades.push_back(upgrade);
  }

  Quest rewards;
  rewards.id = kQuestWithRewards;
  rewards.rewardExperience = 150;
  rewards.rewardCoins = 30;
  rewards.rewardMiscItems = {{kPotion, 2}};
  // The first reward names the ring by id; the second has id 0 and level 5, which asks for a
  // generic item of that level.
  rewards.rewardItems = {{kRing, 0, 0}, {0, 5, 0}};
  // Despite the field's name this is the kill goal: unit 77, kind 2, three kills.
  rewards.rewardUnits = {{kClanUnit, 2, 3}};
  Quest simple;
  simple.id = kQuestSimple;
  simple.rewardCoins = 5;
  d.quests = {rewards, simple};

  PlayerTemplate templ;
  templ.id = kPlayerTemplate;
  templ.avatarUnitId = kAvatarUnit;
  // Each plan fills one half and leaves the other 0: first a building, then an upgrade.
  templ.buildingPlans = {{kRealmBuilding, 0}, {0, kRealmBuildingUpgrade}};
  templ.unitUpgrades = {kClanUnitUpgrade};
  templ.inventory = {{3, kPotion, {}, 5}};
  // The 2 marks the quest as completed.
  templ.quests = {{kQuestSimple, 2}};
  templ.heroes = {kHeroBran};
  d.playerTemplates = {templ};
  return d;
}

void WriteRPGTestGameData(const CTestTempFolder& folder) {
  folder.WriteFile(DataFile("base", "GameData.cff"), GameDataFile(BaseGameData()));
  // Bases of the add-ons, so that every content selector of the random draw finds one.
  for (auto [root, id] : {std::pair<const char*, uint32_t>{"addon1", 11}, {"addon2", 21}}) {
    // Each add-on file holds a single one-handed base, 11 or 21, in group 1, and nothing else; the
    // group itself is defined only in the base game's data.
    GameData addon;
    addon.genericBases = {GenericBase(id, 1, 1)};
    folder.WriteFile(DataFile(root, "GameData.cff"), GameDataFile(addon));
  }
}

}  // namespace rpgdata
