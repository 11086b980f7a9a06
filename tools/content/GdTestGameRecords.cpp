/*
 * Builds the test database in memory and turns it into the files a test loads. Records() fills one
 * resbuild::GameData table by table, lets helpers from other files add theirs, and returns it by
 * value; GameDataFiles() serialises that set and pairs it with the localized names and two XML
 * texts. No state is kept between calls, so two calls yield separate copies. Order inside
 * Records() matters, since later steps patch or append to tables filled earlier.
 * GdTestBuildingModel() stands apart and writes the bytes of one building model from a few
 * measures.
 */
#include "content/GdTestGameRecords.h"

#include "base/BaseMemoryStream.h"
#include "content/DrwResourceWriter.h"
#include "content/GdTestBuildingModels.h"
#include "content/GdTestGameData.h"
#include "content/GdTestSpellArena.h"
#include "content/GdTestUnitModels.h"
#include "content/GdTestXmlFiles.h"
#include "content/GdTestProtectSummon.h"
#include "content/OBBTreeWriter.h"
#include "content/ResContentBuilder.h"
#include "content/ResGameDataWriter.h"

namespace {

// Sets the upper range alone, so range[0] keeps its default, and gives one damage entry of kind 1.
// Ranged attacks start as a copy of this and replace the weapon type and reach.
resbuild::Attack Melee(float minimum, float maximum, uint32_t rightHanded) {
  resbuild::Attack a;
  a.fightDuration = 1000;
  a.weaponType = 1;
  a.range[1] = 2.0f;
  a.rightHanded = rightHanded;
  a.damage = {{1, minimum, maximum}};
  return a;
}

// Fills the values most test units share; callers override what differs afterwards, as the beast
// does with its armour (2 becomes 1) and the avatar with its mana (10 becomes 50). The callers
// pass kind 1 for NPC units, 2 for RTS units, 3 for the hero and 4 for the avatar.
resbuild::UnitBase Unit(uint32_t id, uint32_t kind, uint16_t health, uint8_t race, uint8_t sizeClass) {
  resbuild::UnitBase u = resbuild::BaseOfKind(kind);
  u.id = id;
  u.health = health;
  u.mana = 10;
  u.ac = 2;
  u.race = race;
  u.size = 2;
  u.sizeClass = sizeClass;
  u.rotationSpeed = 180;
  return u;
}

// Local records are copied when they enter a table, so a change made to one after that point is
// lost. Tables set with "=" are replaced whole: anything to be appended to them has to come after
// the assignment.
resbuild::GameData Records() {
  using namespace gdtest;
  resbuild::GameData data;
  // Spell 2 enters here as kSpellHeal. kSpellCast is the same id, so it has no row in the next
  // table, which would make a second record; its parameters are filled in further down.
  const std::pair<uint32_t, uint32_t> spells[] = {{kSpellUnattackable, 1}, {kSpellUnattackableByTeams, 2},
                                                  {kSpellFrenzy, 3},       {kSpellCharm, 5},
                                                  {kSpellCharmLater, 5},   {kSpellHeal, 5},
                                                  {kSpellLifeStealer, 9},  {kSpellCriticalStrike, 5}};
  for (const auto& [id, ordering] : spells) {
    resbuild::Spell s;
    s.id = id;
    s.ordering = ordering;
    data.spells.push_back(s);
  }
  // The formula column applies to the cooldown alone: 3 is a constant, 1 binds it to the power.
  const struct {
    uint32_t id, cooldown, formula;
    uint8_t stacking, flags;
  } casts[] = {{kSpellCastPower, 5000, 1, 0, 0},      {kSpellStackStronger, 5000, 3, 1, 0},
               {kSpellStackOnce, 5000, 3, 3, 0},      {kSpellStackAlways, 5000, 3, 2, 0},
               {kSpellShared1, 5000, 3, 0, 0x4},      {kSpellShared2, 1000, 3, 0, 0x4},
               {kSpellOneInstance, 5000, 3, 0, 0x2},  {kSpellShortCooldown, 1000, 3, 0, 0},
               {kSpellTinyCooldown, 100, 3, 0, 0},    {kSpellNeverWidened, 5000, 3, 0, 0}};
  for (const auto& c : casts) {
    resbuild::Spell s;
    s.id = c.id;
    s.ordering = 5;
    s.stacking = c.stacking;
    s.castFlags = c.flags;
    // A parameter is its number, its value and its formula. {3, 5, 4} is the mana cost of 5 per
    // level, so a level 3 cast costs 15; {7, 5000, 3} stays at 5000 ms on any level.
    s.parameters = {{7, c.cooldown, c.formula}, {3, 5, 4}};
    data.spells.push_back(s);
  }
  // Ordering is left at its default here, as for the other spells below that set target flags or
  // equipment and no ordering.
  resbuild::Spell school;
  school.id = kSpellSchool08;
  school.factionType = 1;
  school.targetFlags = 0x01;
  school.resistanceBits = 0x08;
  data.spells.push_back(school);
  // In the damage-over-time rows parameter 11 is the number of ticks, 12 the interval in ms and 13
  // the damage of a tick: the fire-ball burn deals 4 at 500 ms intervals, three times, 12 in all.
  // The soul-exchange row has no 11, so its record sets no tick count. Rows that leave out the
  // last column get resistance bits 0.
  const struct {
    uint32_t id;
    std::vector<resbuild::SpellParameter> parameters;
    uint8_t school = 0;
  } fights[] = {
      {kSpellLifeTap, {{9, 50, 3}}},
      {kSpellPetLeech, {{9, 50, 3}}},
      {kSpellTeleport, {{10, 8, 3}, {17, 5, 3}}},
      {kSpellRock, {{9, 10, 3}, {2, 4, 3}, {10, 5, 3}, {17, 5, 3}}},
      {kSpellFireBall, {{8, 40, 3}, {2, 5, 3}, {10, 6, 3}, {17, 4, 3}}},
      {kSpellTowerArrow, {{9, 12, 3}}},
      {kSpellSalvoEffect, {{10, 5, 3}, {17, 3, 3}, {9, 2, 3}}},
      {kSpellSlowCast, {{6, 1200, 3}}},
      {kSpellWarCry, {{6, 1000, 3}}},
      {kSpellFireBallLobbed, {}},
      {kSpellIceComet, {}},
      {kSpellElementalBolt, {}},
      {kSpellSilence, {}},
      {kSpellAttackThis, {}},
      {kSpellHalfHitChance, {}},
      {kSpellHalfHitChanceToo, {{21, 5000, 3}}},
      {kSpellPenetrate, {{32, 15, 3}, {21, 5000, 3}}},
      {kSpellShock, {{18, 10, 3}}},
      {kSpellManaTap, {{14, 20, 3}}},
      {kSpellSimpleDamage, {{9, 5, 3}}, 0x04},
      {kSpellSimpleDamageByMelee, {{9, 5, 3}}, 0x04},
      {kSpellFireBallDOT, {{11, 3, 3}, {12, 500, 3}, {13, 4, 3}}},
      {kSpellIceCometDOT, {{11, 3, 3}, {12, 1500, 3}, {13, 2, 3}}},
      {kSpellSoulExchangeDOT, {{12, 50, 3}, {13, 1, 3}}},
      {kSpellPoisonStingDOT, {{11, 2, 3}, {12, 1000, 3}, {13, 1, 3}}},
      {kSpellFreeze, {{11, 2, 3}, {12, 1000, 3}, {13, 1, 3}, {16, 0, 3}, {22, 20, 3}}},
      {kSpellHallow, {{11, 2, 3}, {12, 1000, 3}, {13, 3, 3}, {48, 2, 3}}},
  };
  for (const auto& f : fights) {
    resbuild::Spell s;
    s.id = f.id;
    s.ordering = 5;
    s.parameters = f.parameters;
    s.resistanceBits = f.school;
    data.spells.push_back(s);
  }
  // Dispatched blows: two with the capped damage bonus, one plain.
  for (uint32_t id : {kSpellBlowBonus, kSpellBlowBonusSpell, kSpellBlowOnTarget}) {
    resbuild::Spell s;
    s.id = id;
    s.ordering = 5;
    s.instantCast = 1;
    // The three ids start from the same parameters; the bare blow ends up with five, the other two
    // keep three.
    s.parameters = {{9, 5, 3}, {23, 8, 3}, {31, 50, 3}};
    // The bare blow makes no spell object but costs mana and a cooldown.
    if (id == kSpellBlowBonus) s.parameters.insert(s.parameters.end(), {{7, 5000, 3}, {3, 5, 4}});
    data.spells.push_back(s);
  }
  // Spells the cast chain dispatches by id: the war cry, the evisceration, a
  // special-ability cast, the salvo and a plain instant cast.
  for (resbuild::Spell& s : data.spells) {
    // The war cry already has a record from the fights table, so it is changed in place and keeps
    // its 1000 ms cast time. The loop has to run after that table is pushed; with no match it
    // would change nothing and report nothing.
    if (s.id == kSpellWarCry) s.instantCast = 1;
  }
  for (uint32_t id : {kSpellEvisceration, kSpellAbilityCast, kSpellSalvo, kSpellInstantPlain}) {
    resbuild::Spell s;
    s.id = id;
    s.ordering = 5;
    s.instantCast = 1;
    data.spells.push_back(s);
  }
  // One of each damage-over-time class the fights above lack: three ticks a
  // second apart.
  for (uint32_t id : kSpellMoreDOTs) {
    resbuild::Spell s;
    s.id = id;
    s.ordering = 5;
    // Three ticks of 2 make 6 damage if the effect runs its full course.
    s.parameters = {{11, 3, 3}, {12, 1000, 3}, {13, 2, 3}};
    data.spells.push_back(s);
  }
  resbuild::Spell shown;
  shown.id = kSpellShownEffects;
  shown.ordering = 5;
  shown.parameters = {{9, 10, 3}, {2, 4, 3}, {10, 5, 3}, {17, 5, 3}};
  // std::to_string takes the uint8_t as an int, so slot 1 gives "fx/spell_1.xml" and not a control
  // character.
  for (uint8_t slot = 1; slot <= 6; ++slot) shown.effects.push_back({slot, "fx/spell_" + std::to_string(slot) + ".xml"});
  data.spells.push_back(shown);
  // Bit 0x01 of the flags puts a spell in the list. The faction type is 2 unless a row names
  // another, which the hostile one does with 1. The pet row names a unit in parameter 29, so that
  // id has to stay among the RTS units below.
  const struct {
    uint32_t id;
    uint8_t flags;
    std::vector<resbuild::SpellParameter> parameters;
    uint8_t factionType = 2;
  } listed[] = {{kSpellListedBusy, 0x01, {{6, 4000, 3}, {7, 1000, 3}}},
                {kSpellListedMana, 0x01, {{3, 20, 3}, {7, 3000, 3}}},
                {kSpellUnlisted, 0x00, {{6, 1000, 3}}},
                {kSpellListedHostile, 0x01, {{6, 1000, 3}}, 1},
                {kSpellListedPet, 0x03, {{29, kUnitPlain, 3}}}};
  for (const auto& l : listed) {
    resbuild::Spell s;
    s.id = l.id;
    s.ordering = 5;
    s.factionType = l.factionType;
    s.castFlags = l.flags;
    s.parameters = l.parameters;
    data.spells.push_back(s);
  }
  resbuild::Spell shadow;
  shadow.id = kSpellShadowBlow;
  shadow.ordering = 5;
  shadow.instantCast = 1;
  shadow.parameters = {{6, 1000, 3}, {9, 5, 3}, {23, 5, 3}};
  data.spells.push_back(shadow);
  // Both item ids go into the one requirement list, so a figure holding just kItemHeld does not
  // meet it.
  resbuild::Spell equipped;
  equipped.id = kSpellNeedsItems;
  equipped.equipmentRequirements = {kItemHeld, kItemMissing};
  data.spells.push_back(equipped);
  for (uint32_t id : kSpellUntargeted) {
    resbuild::Spell s;
    s.id = id;
    s.targetFlags = 0x80;
    data.spells.push_back(s);
  }
  for (uint32_t id : {kSpellAtEnemyFigures, kSpellFireBreathThree}) {
    resbuild::Spell s;
    s.id = id;
    s.targetFlags = 0x01;
    data.spells.push_back(s);
  }
  {
    // One local serves for three records, since push_back copies it. The parameters are set last
    // for that reason: set earlier, they would also end up on the two ground spells. 0x09 joins
    // 0x01 (enemy figures) and 0x08 (ground).
    resbuild::Spell s;
    s.id = kSpellAtFiguresOrGround;
    s.targetFlags = 0x09;
    data.spells.push_back(s);
    s.id = kSpellAtGround;
    s.targetFlags = 0x08;
    data.spells.push_back(s);
    s.id = kSpellBoltAtEnemies;
    s.targetFlags = 0x01;
    // Formula 3 makes the 5 mana a constant here, unlike the per-level cost of the cast spells.
    s.parameters = {{7, 5000, 3}, {3, 5, 3}, {5, 40, 3}};
    data.spells.push_back(s);
  }
  // The cast spell is the heal of the ordering table above.
  for (resbuild::Spell& s : data.spells) {
    if (s.id == kSpellCast) s.parameters = {{7, 5000, 3}, {3, 5, 4}};
  }
  AddArenaSpellRecords(data);
  data.races = gdtest::Races();
  // Records of the humans' ability 72 and of a hidden one, 73.
  for (auto [id, flags] : {std::pair<uint32_t, uint8_t>{72, 0}, {73, 1}}) {
    resbuild::Ability a;
    a.id = id;
    a.flags = flags;
    data.abilities.push_back(a);
  }

  // The slots of an upgrade are stored as totals and not as additions: 10 without one, 20 with
  // upgrade 11, 30 with upgrade 12.
  resbuild::BuildingRTS headquarters;
  headquarters.base.buildingType = kHeadquarters;
  headquarters.unitSlots = 10;
  for (auto [id, slots] : {std::pair<uint16_t, uint16_t>{kLimitUpgrade1, 20}, {kLimitUpgrade2, 30}}) {
    resbuild::BuildingUpgrade upgrade;
    upgrade.id = id;
    upgrade.unitSlots = slots;
    if (id == kLimitUpgrade2) {
      upgrade.upgradeTime = 1000;
      // A cost is a pair of good and amount; good 1 is Stone, good 4 Silver.
      upgrade.costs = {{1, 125}};
    }
    headquarters.upgrades.push_back(upgrade);
  }
  headquarters.base.health = 100;
  // These ids point at unit records filled further down; a unit taken out there has to leave this
  // list and that of the barracks too.
  headquarters.producibleUnits = {kUnitWarrior, kUnitWorker};
  headquarters.base.ac = 2;
  // With the entry of good 0 in the middle of its costs, a refund can reach the 200 Stone but not
  // the 50 Silver behind it.
  resbuild::BuildingRTS stone;
  stone.base.buildingType = kStoneDropOff;
  stone.base.health = 50;
  stone.unitSlots = 5;
  stone.parameter = 100;
  // Costs after an entry of good 0 are never refunded.
  stone.costs = {{1, 200}, {0, 0}, {4, 50}};
  resbuild::BuildingRTS silver;
  silver.base.buildingType = kSilverDropOff;
  resbuild::BuildingRTS house;
  house.base.buildingType = kModelledHouse;
  house.base.health = 30;
  house.parameter = 40;
  // The name has no extension and is shared with the gate object below, so a test that places
  // either one needs the same model file laid out.
  resbuild::Model model;
  model.kind = 1;
  model.fileName = kModelledHouseModel;
  house.base.models = {model};
  resbuild::BuildingRTS guardianHall;
  guardianHall.base.buildingType = kGuardianHall;
  guardianHall.base.health = 50;
  // 12.5 s of one worker's work: a build time the tooltip shows.
  guardianHall.parameter = 12500;
  resbuild::BuildingUpgrade guardianUpgrade;
  guardianUpgrade.id = kGuardianUpgrade;
  resbuild::BuildingUpgrade gatedUpgrade;
  gatedUpgrade.id = kGatedUpgrade;
  guardianHall.upgrades = {guardianUpgrade, gatedUpgrade};
  resbuild::BuildingRTS barracks;
  barracks.base.buildingType = kBarracks;
  barracks.base.health = 60;
  barracks.producibleUnits = {kUnitWarrior, kUnitTitan};
  resbuild::BuildingRTS shrine;
  shrine.base.buildingType = kShrine;
  shrine.base.health = 40;
  // The buildings are copied here, so their upgrades, models and costs must be complete by this
  // line.
  data.buildingsRTS = {headquarters, stone, silver, house, guardianHall, barracks, shrine};
  resbuild::BuildingNPC tower;
  tower.base.buildingType = kNpcBuilding;
  tower.base.health = 40;
  data.buildingsNPC = {tower};
  resbuild::Object prop;
  prop.id = kObjectType;
  resbuild::Object gate;
  gate.id = kGateType;
  gate.objectFlags = 0x02;
  resbuild::Model gateModel;
  gateModel.kind = 1;
  gateModel.fileName = kModelledHouseModel;
  gate.models = {gateModel};
  // The lever, portal and travel stone have no model; their object flags are what tells them apart
  // from the plain prop.
  resbuild::Object lever;
  lever.id = kSwitchType;
  lever.objectFlags = 0x03;
  resbuild::Object portal;
  portal.id = kPortalType;
  portal.objectFlags = 0x04;
  resbuild::Object travelStone;
  travelStone.id = kTravelStoneType;
  travelStone.objectFlags = 0x20;
  data.objects = {prop, gate, lever, portal, travelStone};
  // At the bare record prices, buying one of these for 10 and selling it for 7 loses 3; the cheap
  // item loses 1. The differing amounts show which item and which price a trade used.
  resbuild::ItemMisc goods;
  goods.id = kTradeItem;
  goods.value = 10;
  goods.tradePrice = 7;
  resbuild::ItemMisc cheap;
  cheap.id = kTradeItemCheap;
  cheap.value = 3;
  cheap.tradePrice = 2;
  data.miscItems = {goods, cheap};
  resbuild::Resource quarry;
  quarry.id = kDepositType;
  quarry.resourceKind = 1;
  quarry.amount = 25;
  quarry.height = 2.0f;
  quarry.radius = 1.5f;
  // Copied once the quarry is complete, so amount, height and radius stay the same for both
  // deposits when one of them is changed.
  resbuild::Resource source = quarry;
  source.id = kVerdinDepositType;
  source.resourceKind = 5;
  data.resources = {quarry, source};

  // Rows come in partner pairs that start from the same unit. The last one is written as offsets:
  // upgrade 106 turns unit 196 into 198.
  const struct {
    uint32_t id, unit, upgraded;
  } upgrades[] = {{kUnitUpgradeA, 12, 13},
                  {kUnitUpgradeB, 12, 14},
                  {kUnitUpgradeC, 20, 21},
                  {kUnitUpgradeD, 20, 22},
                  {kGuardianUnitUpgrade, kUnitGuardian, kUnitGuardianUpgraded},
                  {kGuardianUnitUpgrade + 1, kUnitGuardian, kUnitGuardianUpgraded + 1}};
  for (const auto& u : upgrades) {
    resbuild::UnitUpgrade upgrade;
    // Record ids are 16 bits wide; the highest here is 106, while one above 65535 would be cut off
    // silently.
    upgrade.id = static_cast<uint16_t>(u.id);
    upgrade.unitId = u.unit;
    upgrade.upgradedUnitId = u.upgraded;
    // The other upgrades keep the default building type and research time, so the headquarters
    // offers this one alone.
    if (u.id == kUnitUpgradeA) {
      upgrade.buildingType = kHeadquarters;
      upgrade.researchTime = 1000;
    }
    data.unitUpgrades.push_back(upgrade);
  }

  // The ids in the spell and cost lists refer to records above: the warrior carries spell 2 at
  // level 1 and costs 10 of good 1.
  resbuild::UnitRTS warrior;
  warrior.base = Unit(kUnitWarrior, 2, 30, kRaceHuman, 1);
  warrior.base.spells.spells = {{kSpellCast, 1.0f, 1}};
  warrior.unitSlots = 1;
  warrior.productionTime = 50;
  warrior.costs = {{1, 10}};
  warrior.attacks.attacks = {Melee(4.0f, 12.0f, 1)};
  resbuild::UnitRTS worker;
  worker.base = Unit(kUnitWorker, 2, 20, kRaceHuman, 1);
  worker.unitSlots = 1;
  worker.productionTime = 2000;
  worker.costs = {{1, 20}};
  resbuild::UnitRTS plain;
  plain.base = Unit(kUnitPlain, 2, 20, kRaceHuman, 1);
  // Its size class of 4 is the largest given to a unit in this function. It has no cost or
  // production time of its own, so the record defaults apply when the barracks train it.
  resbuild::UnitRTS titan;
  titan.base = Unit(kUnitTitan, 2, 200, kRaceHuman, 4);
  titan.attacks.attacks = {Melee(20.0f, 40.0f, 1)};
  resbuild::UnitRTS firstWorker;
  firstWorker.base = Unit(kUnitFirstWorker, 2, 20, kRaceHuman, 1);
  resbuild::UnitRTS guardian;
  guardian.base = Unit(kUnitGuardian, 2, 40, kRaceHuman, 1);
  guardian.costs = {{1, 30}};
  resbuild::UnitRTS guardianUpgraded;
  guardianUpgraded.base = Unit(kUnitGuardianUpgraded, 2, 60, kRaceHuman, 1);
  guardianUpgraded.costs = {{1, 50}};
  data.unitsRTS = {warrior, worker, plain, titan, firstWorker, guardian, guardianUpgraded};

  resbuild::UnitNPC beast;
  beast.base = Unit(kUnitBeast, 1, 60, kRaceAnimal, 2);
  beast.base.ac = 1;
  resbuild::Attack bite = Melee(3.0f, 9.0f, 0);
  // Keeps the bite's damage of 3 to 9 and its duration of 1000 ms; weapon type 3 and the reach of
  // 12 m make it the ranged attack.
  resbuild::Attack spit = bite;
  spit.weaponType = 3;
  spit.range[1] = 12.0f;
  beast.attacks.attacks = {bite, spit};
  resbuild::UnitNPC bird;
  bird.base = Unit(kUnitBird, 1, 20, kRaceAnimal, 1);
  bird.base.flags = 0x2;
  bird.attacks.attacks = {Melee(1.0f, 3.0f, 1)};
  resbuild::UnitNPC manaless;
  manaless.base = Unit(kUnitManaless, 1, 40, kRaceHuman, 1);
  manaless.attacks.attacks = {Melee(2.0f, 4.0f, 1)};
  resbuild::UnitNPC raceless;
  // Race 5 is missing on purpose from Races(), which returns ids 1 and 9, so looking up this
  // unit's race finds no record there.
  raceless.base = Unit(kUnitRaceless, 1, 40, 5, 1);
  resbuild::UnitNPC wolf;
  wolf.base = Unit(kUnitWolf, 1, 50, kRaceAnimal, 2);
  wolf.base.ac = 1;
  wolf.attacks.attacks = {Melee(3.0f, 9.0f, 1)};
  // Differs from the wolf in its id alone, so whatever sets it apart in a fight has to be keyed to
  // that id.
  resbuild::UnitNPC farReach = wolf;
  farReach.base.id = kUnitFarReach;
  // Takes health, armour and race from the beast, then replaces the attack list so that the bite
  // is gone. The vector is stored unscaled: times the scaling of 2 it comes to 1.0, 3.0 and 0.5 m.
  resbuild::UnitNPC spitter = beast;
  spitter.base.id = kUnitSpitter;
  spitter.base.scaling = 2.0f;
  spitter.vector = {0.5f, 1.5f, 0.25f};
  spitter.attacks.attacks = {spit};
  data.unitsNPC = {beast, bird, manaless, raceless, wolf, farReach, spitter};
  // The wolf serves as the pattern for these units. They are appended after the assignment above,
  // which would otherwise drop them.
  for (const resbuild::UnitNPC& modelled : gdtest::ModelledUnits(wolf)) data.unitsNPC.push_back(modelled);
  data.detailViews.push_back(gdtest::ModelledDetailView());
  gdtest::AddAvatarModelRecords(data);

  resbuild::UnitAvatar avatar;
  avatar.base = Unit(kUnitAvatar, 4, 100, kRaceHuman, 1);
  avatar.base.mana = 50;
  resbuild::UnitHero hero;
  hero.base = Unit(kUnitHero, 3, 80, kRaceHuman, 1);
  hero.base.mana = 40;
  hero.npcTag = "Hero";
  data.avatars = {avatar};
  data.heroes = {hero};
  resbuild::Skill skill;
  skill.id = kSkillRegeneration;
  // Abilities are given by id. The records made above cover 72 and 73; the values of 240 and 270
  // belong to the ability parameters, which are a file of their own.
  skill.abilities = {240, 270};
  data.skills = {skill};
  // The skill tree's: the starting skill, the Fight line (each level needs
  // the one before), HeavyWarfare and Magic (needing Fight level 1).
  for (const auto& [id, prerequisite] : std::vector<std::pair<uint32_t, uint32_t>>{
           {kSkillStarting, 0}, {kSkillFight1, 0}, {kSkillFight2, kSkillFight1}, {kSkillFight3, kSkillFight2},
           {kSkillHeavyWarfare1, kSkillFight1}, {kSkillMagic1, kSkillFight1}}) {
    resbuild::Skill tree;
    tree.id = id;
    // A prerequisite of 0 means none. Fight 8 needs 7, 7 needs 6 and 6 needs nothing, so the line
    // can be learnt in that order alone.
    tree.prerequisite = prerequisite;
    tree.iconName = "base/gfx/ui/skilltree/skill_" + std::to_string(id) + ".tga";
    data.skills.push_back(tree);
  }
  // The helpers run last: records they add to a table assigned above would be lost if they ran
  // before its assignment.
  AddProtectSummonRecords(data);
  GdTestAddBuildingModels(data);
  return data;
}
}  // namespace

namespace gdtest {
// Kept apart from Records() so that the two races can be had without building the whole set. The
// human entry refers to ability 72, which has its record there.
std::vector<resbuild::Race> Races() {
  resbuild::Race human;
  human.id = kRaceHuman;
  human.abilities = {72};
  human.searchRange = 15;
  human.hatePercent = 50;
  resbuild::Race animal;
  animal.id = kRaceAnimal;
  animal.flags = 0x08;
  animal.searchRange = 12;
  animal.hatePercent = 80;
  return {human, animal};
}

// Localized names of a few records, so that name look-ups can tell the
// tables apart.
resbuild::LanguageFile Names() {
  // Entries are an id, a name and a description. The unlisted spell and the hidden ability 73 have
  // names too, so when a list leaves them out, the cause is their flags and not a missing text.
  resbuild::LanguageFile f;
  f.unitsRTS = {{kUnitWarrior, u"Warrior", u""}};
  f.unitsNPC = {{kUnitBeast, u"Beast", u""}};
  f.heroes = {{kUnitHero, u"Hero", u""}};
  f.buildingsRTS = {{kHeadquarters, u"Headquarters", u""}, {kShrine, u"Shrine", u""}};
  f.buildingsNPC = {{kNpcBuilding, u"Tower", u""}};
  f.buildingUpgrades = {{kLimitUpgrade1, u"Keep", u""}, {kLimitUpgrade2, u"Citadel", u""}};
  f.objects = {{kObjectType, u"Prop", u""}};
  f.abilities = {{72, u"Guard", u"Blocks blows"}, {73, u"Secret", u""}};
  f.spells = {{kSpellListedBusy, u"Busy", u""}, {kSpellListedMana, u"Costly", u""}, {kSpellUnlisted, u"Hidden", u""}};
  // Format texts whose values the interface tests look for.
  f.uiStrings = {{1, "ABRTSUnitRecast", u"binds %1% s"},
                 {1, "DVTTFigureMeleeFmt", u"%1%-%2% every %3% s"},
                 {1, "DVTTFigureRangedFmt", u"%1%-%2% every %3% s"}};
  return f;
}

resbuild::GameData GameDataRecords() { return Records(); }

// The pairs are a path and the full content, ready to be written to a data folder. The two XML
// texts pass through unchanged and are not derived from the records, so an ability id changed in
// one place has to be changed in the other.
std::vector<std::pair<std::string, std::string>> GameDataFiles() {
  return {{resbuild::DataFile("base", "GameData.cff"), resbuild::GameDataFile(Records())},
          {resbuild::DataFile("base", "english.cff"), resbuild::LanguageFileBytes(Names())},
          {resbuild::DataFile("base", "AbilityParameters.xml"), kGdTestAbilityParameters},
          {resbuild::DataFile("base", "GdBaseValues.xml"), kGdTestBaseValues}};
}
}  // namespace gdtest

// Builds the model file of a square building with sides of twice "half", 3 m high: a collision
// mesh, the box tree over it and a list of places. With half 2, work 3 and shoot 8 the base is 4 m
// wide, the work places lie 3 m east and west and the ranged place 8 m north.
std::string GdTestBuildingModel(float half, float work, float shoot, float spawnHeight, uint32_t treeVersion) {
  const float h = half;
  // Three triangles over five points: the first two form the base at height 0, the third stands on
  // the edge at -h and rises to 3 m.
  const std::string mesh =
      WriteTestGeoMesh({0, 1, 2, 0, 2, 3, 0, 1, 4}, {{-h, 0, -h, 1}, {h, 0, -h, 1}, {h, 0, h, 1}, {-h, 0, h, 1}, {0, 3, -h, 1}});
  resbuild::LocatorList locators;
  // A locator holds nine values of an identity rotation, three of its position, and its type. The
  // one at +work comes first, and that order is what tests see when they ask for the first work
  // place.
  locators.locators = {{{1, 0, 0, 0, 1, 0, 0, 0, 1, work, 0, 0}, 4},
                       {{1, 0, 0, 0, 1, 0, 0, 0, 1, -work, 0, 0}, 4},
                       {{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, shoot}, 7}};
  // Zero stands for no such locator, so a place at height 0 cannot be asked for.
  if (spawnHeight != 0.0f) locators.locators.push_back({{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, spawnHeight, 0}, 1});
  CBaseMemoryStreamOutput out;
  resbuild::Write(out, locators);
  CTestDrwResourceWriter w;
  // The number returned by Add is the parent handed to the next call, which puts the shape data
  // under its geometry; 0 stands for the top level.
  const int shapes = w.Add(0, "CGeoMesh");
  w.Add(shapes, "collisionShape", mesh);
  const int tree = w.Add(0, "CGeoOBBTree");
  // The single box spans the same base and height as the mesh, so both have to change together.
  w.Add(tree, "collisionShape", WriteTestOBBTree(treeVersion, {STestOBBNode::Box(-h, 0, -h, h, 3, h)}));
  // The length is passed because the bytes may contain zeros, at which a string built from the
  // pointer alone would end.
  w.Add(0, "CGdLocatorList", std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize()));
  return w.Build();
}
