/*
 * Writes a small game database and two XML files into a temporary folder and has the resource
 * singleton built while that folder is the working folder. A use count shares the result: the
 * first CTestGameData sets it up, later ones only raise the count, and the last one destroyed
 * tears it down. Anything that needs these records must therefore run while one such object lives.
 */
#include "support/GdTestGameData.h"

#include <memory>

#include "res/ResMain.h"
#include "support/ResGameDataWriter.h"
#include "support/TempFolder.h"

namespace {
// A plain counter without locking, so these objects must be created and destroyed on one thread at
// a time.
int g_users = 0;
std::unique_ptr<CTestTempFolder> g_folder;

// Abilities 213 and 242 occur twice, once with their values and once bound to skill 160;
// renumbering one means changing both places.
const char kAbilityParameters[] = R"(<root><parameters>
  <AbilityLifestealer><LifestealerParameter abilityid="260" value="50"/></AbilityLifestealer>
  <AbilityDamagegain>
    <DamagegainParameter abilityid="230" value="50" DamagegainType="BUILDING"/>
    <DamagegainParameter abilityid="231" value="100" DamagegainType="HUMAN"/>
    <DamagegainParameter abilityid="232" value="100" DamagegainType="ANIMAL"/>
    <DamagegainParameter abilityid="233" value="100" DamagegainType="BEAST"/>
  </AbilityDamagegain>
  <AbilityRegeneration>
    <RegenerationParameter abilityid="240" ManaValue="10" HealthValue="20"/>
    <RegenerationParameter abilityid="241" ManaValue="0" HealthValue="30"/>
    <RegenerationParameter abilityid="242" ManaValue="0" HealthValue="40"/>
  </AbilityRegeneration>
  <AbilityKillResult>
    <KillresultParameter abilityid="250" ManaValue="0" HealthValue="10" type="PERMANENT"/>
    <KillresultParameter abilityid="251" ManaValue="50" HealthValue="20" type="CURRENT"/>
  </AbilityKillResult>
  <AbilityHateModifier><HateModfierParameter abilityid="270" value="100"/></AbilityHateModifier>
  <AbilityEffectbonus>
    <Effectbonus abilityid="210" value="25" BonusType="ALL"/>
    <Effectbonus abilityid="211" value="25" BonusType="RECAST"/>
    <Effectbonus abilityid="212" value="20" BonusType="ARMORPIERCE"/>
    <Effectbonus abilityid="213" value="10" BonusType="HEALTH"/>
  </AbilityEffectbonus>
  <AbilityResistance>
    <ResistanceParameter abilityid="72" value="40" ResistanceType="MELEE"/>
    <ResistanceParameter abilityid="73" value="50" ResistanceType="FIRE"/>
  </AbilityResistance>
  <BindAbilityToSkill>
    <BindAbilityToSkillParameter abilityid="213" skillid="160"/>
    <BindAbilityToSkillParameter abilityid="242" skillid="160"/>
  </BindAbilityToSkill>
</parameters></root>)";

const char kBaseValues[] = R"(<GdBaseValues><WalkSpeeds>
  <WalkType name="slow" speedwalk="0.5" speedrun="1"/>
  <WalkType name="fast" speedwalk="3" speedrun="6"/>
</WalkSpeeds></GdBaseValues>)";

resbuild::GameData Records() {
  using namespace gdtest;
  resbuild::GameData data;
  // The second number goes into the spell's ordering and need not be unique: both charm spells and
  // the heal share 5.
  const std::pair<uint32_t, uint32_t> spells[] = {{kSpellUnattackable, 1}, {kSpellUnattackableByTeams, 2},
                                                  {kSpellFrenzy, 3},       {kSpellCharm, 5},
                                                  {kSpellCharmLater, 5},   {kSpellHeal, 5},
                                                  {kSpellLifeStealer, 9}};
  for (const auto& [id, ordering] : spells) {
    resbuild::Spell s;
    s.id = id;
    s.ordering = ordering;
    data.spells.push_back(s);
  }
  resbuild::Race human;
  human.id = kRaceHuman;
  resbuild::Race animal;
  animal.id = kRaceAnimal;
  animal.flags = 0x08;
  data.races = {human, animal};

  resbuild::BuildingRTS headquarters;
  headquarters.base.buildingType = kHeadquarters;
  headquarters.unitSlots = 10;
  // The headquarters itself has 10 unit slots, while its two upgrade records carry 20 and 30.
  for (auto [id, slots] : {std::pair<uint16_t, uint16_t>{kLimitUpgrade1, 20}, {kLimitUpgrade2, 30}}) {
    resbuild::BuildingUpgrade upgrade;
    upgrade.id = id;
    upgrade.unitSlots = slots;
    headquarters.upgrades.push_back(upgrade);
  }
  resbuild::BuildingRTS stone;
  stone.base.buildingType = kStoneDropOff;
  stone.unitSlots = 5;
  resbuild::BuildingRTS silver;
  silver.base.buildingType = kSilverDropOff;
  data.buildingsRTS = {headquarters, stone, silver};

  // Each base unit has two competing upgrades: 12 becomes 13 or 14, and 20 becomes 21 or 22. A
  // unit id alone thus doesn't pick one record.
  const struct {
    uint32_t id, unit, upgraded;
  } upgrades[] = {{kUnitUpgradeA, 12, 13}, {kUnitUpgradeB, 12, 14}, {kUnitUpgradeC, 20, 21}, {kUnitUpgradeD, 20, 22}};
  for (const auto& u : upgrades) {
    resbuild::UnitUpgrade upgrade;
    // The table holds ids as 32 bits but the record takes 16, so a larger id would be cut off
    // silently.
    upgrade.id = static_cast<uint16_t>(u.id);
    upgrade.unitId = u.unit;
    upgrade.upgradedUnitId = u.upgraded;
    data.unitUpgrades.push_back(upgrade);
  }
  return data;
}
}  // namespace

CTestGameData::CTestGameData() {
  if (g_users++ > 0) return;
  // An instance left from earlier use has to go first, or Instance() below would hand back its old
  // data.
  CResMain::Destroy();
  g_folder = std::make_unique<CTestTempFolder>();
  g_folder->WriteFile(resbuild::DataFile("base", "GameData.cff"), resbuild::GameDataFile(Records()));
  g_folder->WriteFile(resbuild::DataFile("base", "AbilityParameters.xml"), kAbilityParameters);
  g_folder->WriteFile(resbuild::DataFile("base", "GdBaseValues.xml"), kBaseValues);
  // Lasts until the constructor returns, so it must be declared before the Instance() call it
  // serves.
  CTestWorkingFolder cwd(g_folder->Path());
  CResMain::Instance();
}

CTestGameData::~CTestGameData() {
  // With two users the first destructor lowers the count to 1 and leaves; the second reaches 0 and
  // goes on.
  if (--g_users > 0) return;
  CResMain::Destroy();
  g_folder.reset();
}
