/*
 * Checks what the game-data database returns after reading three XML tables: base values, ability
 * parameters and projectile start positions. Each test writes its XML into data roots inside the
 * fixture's own working folder, calls Load() once and then queries the result, so all files must
 * exist before that call. The expected values pin down unit conversion, bit packing, the handling
 * of missing attributes and which folder wins when a key occurs twice.
 */
#include <gtest/gtest.h>

#include "ResMainFixture.h"

using ResMainBaseValues = ResMainFixture;

// Neither root here has a GameData.cff, so these values must load without one. Rows are replaced
// singly: addon1 changes job 2 and the titan walk type, while job 1 keeps its 500 from base.
TEST_F(ResMainBaseValues, JobDurationsAndWalkSpeeds) {
  WriteDataFile("base", "GdBaseValues.xml", R"(<GdBaseValues>
  <JobData>
    <Job id="1" duration="500"/>
    <!-- a comment between siblings -->
    <Job id="2" duration="700"/>
    <Job id="3"/>
    <Job id="70000" duration="9"/>
  </JobData>
  <WalkSpeeds>
    <WalkType name="Normal" speedwalk="1.5" speedrun="4.5" acceleration="0.25"/>
    <WalkType name="SLOW" speedwalk="0.5" speedrun="1"/>
    <WalkType name="run" speedwalk="9" speedrun="9" acceleration="9"/>
    <WalkType name="fast" speedwalk="3"/>
    <WalkType name="titan" speedwalk="5" speedrun="6" acceleration="1"/>
  </WalkSpeeds>
</GdBaseValues>)");
  // A later folder replaces single values.
  WriteDataFile("addon1", "GdBaseValues.xml", R"(<GdBaseValues><JobData><Job id="2" duration="800"/></JobData>
<WalkSpeeds><WalkType name="titan" speedwalk="7" speedrun="8" acceleration="2"/></WalkSpeeds></GdBaseValues>)");

  const CResMain& db = Load();
  EXPECT_EQ(db.JobDurationGet(1), 500u);
  EXPECT_EQ(db.JobDurationGet(2), 800u);
  EXPECT_EQ(db.JobDurationGet(3), 0u) << "a job without a duration leaves no entry";
  // 70000 & 0xFFFF is 4464. Getting 0 rather than 9 shows that the oversized id was not cut to 16
  // bits and stored under another job's number.
  EXPECT_EQ(db.JobDurationGet(70000 & 0xFFFF), 0u) << "ids above 16 bits cannot be asked for";

  SResWalkSpeed s;
  db.WalkSpeedGet(66, s);
  EXPECT_EQ(s.Walk, 1.5f);
  EXPECT_EQ(s.Run, 4.5f);
  EXPECT_EQ(s.Acceleration, 0.25f);
  // The same struct is reused on purpose. It still holds 0.25 from the lookup before, so the 0
  // expected below must be written by this call. The file spells the name "SLOW", others "Normal"
  // and "titan": letter case does not matter for walk types.
  db.WalkSpeedGet(kWalkTypeSlow, s);
  EXPECT_EQ(s.Walk, 0.5f);
  EXPECT_EQ(s.Acceleration, 0.0f) << "no acceleration in the file";
  db.WalkSpeedGet(kWalkTypeTitan, s);
  EXPECT_EQ(s.Run, 8.0f);

  // A walk type not in the table ("fast" lacked its run speed, "run" is no walk type).
  for (uint32_t missing : {uint32_t(kWalkTypeFast), 43u}) {
    // Start values differ from the fallback of 2.0, so the checks can tell a written field from
    // one left alone.
    SResWalkSpeed m{9.0f, 9.0f, 3.5f};
    db.WalkSpeedGet(missing, m);
    EXPECT_EQ(m.Walk, 2.0f);
    EXPECT_EQ(m.Run, 2.0f);
    EXPECT_EQ(m.Acceleration, 3.5f) << "the caller's acceleration stays";
  }
}

TEST_F(ResMainBaseValues, AbilityParameterSections) {
  WriteDataFile("base", "AbilityParameters.xml", R"(<root><parameters>
  <AbilityLifestealer><LifestealerParameter abilityid="1" value="25"/></AbilityLifestealer>
  <AbilityRegeneration><RegenerationParameter abilityid="2" ManaValue="50" HealthValue="10"/></AbilityRegeneration>
  <AbilityDamagegain>
    <DamagegainParameter abilityid="3" value="25" DamagegainType="UNDEAD"/>
    <DamagegainParameter abilityid="30" value="25" DamagegainType="undead"/>
    <DamagegainParameter abilityid="31" value="25" DamagegainType="DRAGON"/>
  </AbilityDamagegain>
  <AbilityHitback><HitbackParameter abilityid="4" spellid="400"/></AbilityHitback>
  <AbilityOnFigureDie><Parameter abilityid="5" spellid="500"/></AbilityOnFigureDie>
  <AbilityOnBuildingCrush><Parameter abilityid="6" spellid="600"/></AbilityOnBuildingCrush>
  <AbilitySalvoSpell><SalvoSpellParameter abilityid="7" targets="65539"/></AbilitySalvoSpell>
  <AbilityAuraSpell><AuraSpellParameter abilityid="8" recasttime="30" range="12" spellid="800"/></AbilityAuraSpell>
  <AbilityPermaSpell><PermaSpellParameter abilityid="9" spellid="900"/></AbilityPermaSpell>
  <AbilityKillResult>
    <KillresultParameter abilityid="10" ManaValue="25" HealthValue="5" type="PERMANENT"/>
    <KillresultParameter abilityid="32" ManaValue="1" HealthValue="1" type="current"/>
  </AbilityKillResult>
  <AbilityHateModifier><HateModfierParameter abilityid="11" value="-50"/></AbilityHateModifier>
  <AbilityDeathSummoning><DeathSummoningParameter abilityid="12" npc_unit_id="340" count="3"/></AbilityDeathSummoning>
  <AbilitySalvoProjectiles><SalvoProjectilesParameter abilityid="13" targets="4"/></AbilitySalvoProjectiles>
  <AbilityEffectbonus><Effectbonus abilityid="14" value="20" BonusType="ArmorPierce"/></AbilityEffectbonus>
  <AbilityResistance>
    <ResistanceParameter abilityid="15" value="40" ResistanceType="fire"/>
    <ResistanceParameter abilityid="33" ResistanceType="ICE"/>
  </AbilityResistance>
  <BindAbilityToSkill><BindAbilityToSkillParameter abilityid="16" skillid="160"/></BindAbilityToSkill>
</parameters></root>)");
  // A later folder replaces a record of the same ability.
  WriteDataFile("addon2", "AbilityParameters.xml", R"(<root><parameters>
  <AbilityLifestealer><LifestealerParameter abilityid="1" value="50"/></AbilityLifestealer>
</parameters></root>)");

  const CResMain& db = Load();
  // ASSERT_TRUE leaves only this lambda, so one missing record does not stop the checks after it;
  // the trace adds the ability id to a failure message. Floats are compared exactly, hence
  // expected values must be computed in single precision too.
  const auto expectFloats = [&](EResAbilityParameterKind kind, uint32_t id, uint8_t k, float a, float b) {
    SCOPED_TRACE(id);
    SResAbilityParameter p;
    ASSERT_TRUE(db.AbilityParameterGet(kind, id, p));
    EXPECT_EQ(p.Kind, k);
    EXPECT_EQ(p.GetFloatA(), a);
    EXPECT_EQ(p.GetFloatB(), b);
  };
  const auto expectWords = [&](EResAbilityParameterKind kind, uint32_t id, uint32_t a, uint32_t b) {
    SCOPED_TRACE(id);
    SResAbilityParameter p;
    ASSERT_TRUE(db.AbilityParameterGet(kind, id, p));
    EXPECT_EQ(p.Kind, 0u);
    EXPECT_EQ(p.A, a);
    EXPECT_EQ(p.B, b);
  };
  expectFloats(kParamLifestealer, 1, 0, 0.5f, 0.0f);  // the later folder's 50, not the 25
  // Single-precision products: 10 × 0.01f is not the float nearest 0.1.
  expectFloats(kParamRegeneration, 2, 0, 0.5f, 10 * 0.01f);
  // A gain is stored as a factor, 1 + 25/100 = 1.25, whereas life steal above is the plain
  // fraction. The kind 3 comes from "UNDEAD".
  expectFloats(kParamDamagegain, 3, 3, 1.25f, 0.0f);
  expectWords(kParamHitback, 4, 0, 400);
  expectWords(kParamOnFigureDie, 5, 0, 500);
  expectWords(kParamOnBuildingCrush, 6, 0, 600);
  // 65539 is 0x10003; the bits above the low 16 are dropped, which leaves 3.
  expectWords(kParamSalvoSpell, 7, 3, 0);
  // Two attributes share the first word: recast time 30 in the low half, range 12 in the high
  // half, giving 786462. The spell id has the second word to itself.
  expectWords(kParamAuraSpell, 8, 30 | (12 << 16), 800);
  expectWords(kParamPermaSpell, 9, 0, 900);
  // Kill results keep their raw numbers, with no division by 100, mana first and health second.
  expectFloats(kParamKillResult, 10, 1, 25.0f, 5.0f);
  expectFloats(kParamKillResult, 32, 2, 1.0f, 1.0f);
  // A factor as with damage gain: 1 + (-50)/100 = 0.5.
  expectFloats(kParamHateModifier, 11, 0, 0.5f, 0.0f);
  expectWords(kParamDeathSummoning, 12, 340 | (3 << 16), 0);
  expectWords(kParamSalvoProjectiles, 13, 4, 0);
  expectFloats(kParamEffectbonus, 14, 9, 20 * 0.01f, 0.0f);
  expectFloats(kParamResistance, 15, 0, 40 * 0.01f, 0.0f);
  EXPECT_EQ(db.AbilityBoundSkillGet(16), 160u);
  EXPECT_EQ(db.AbilityBoundSkillGet(15), 0u);

  // The sevens show that a failed lookup returns false and leaves the caller's record unchanged.
  SResAbilityParameter untouched{7, 7, 7};
  EXPECT_FALSE(db.DamagegainParameterGet(30, untouched)) << "damage-gain types keep their letter case";
  EXPECT_FALSE(db.DamagegainParameterExists(31));
  EXPECT_FALSE(db.ResistanceParameterExists(33)) << "a required attribute is missing";
  // Ability 4 exists only as a hitback record. Lookups go by kind and id together, so the same id
  // under another kind finds nothing.
  EXPECT_FALSE(db.LifestealerParameterExists(4));
  EXPECT_EQ(untouched.Kind, 7u);
  EXPECT_EQ(untouched.A, 7u);
  EXPECT_TRUE(db.HitbackParameterExists(4));
}

// Here the first row of a key wins, within a file and across folders, the reverse of the tables
// above. The key is race, isFemale and type.
TEST_F(ResMainBaseValues, ProjectileStartPositionsKeepTheFirstOfAKey) {
  // Empty game data is enough to have the folder's positions read.
  WriteGameData("base", {});
  WriteDataFile("base", "projectileStartPositions.xml", R"(<projectileStartPositionsTable>
  <position race="1" isFemale="0" type="2" x="0.5" y="1.5" z="2.5"/>
  <position race="1" isFemale="1" type="2" y="9"/>
  <position race="1" isFemale="0" type="2" x="7" y="7" z="7"/>
  <position race="258" isFemale="0" type="3" x="1" y="1" z="1"/>
</projectileStartPositionsTable>)");
  WriteGameData("addon1", {});
  WriteDataFile("addon1", "projectileStartPositions.xml", R"(<projectileStartPositionsTable>
  <position race="1" isFemale="0" type="2" x="8" y="8" z="8"/>
  <position race="3" isFemale="0" type="1" x="4" y="5" z="6"/>
</projectileStartPositionsTable>)");
  // Read only together with a folder's game data.
  WriteDataFile("addon2", "projectileStartPositions.xml", R"(<projectileStartPositionsTable>
  <position race="4" isFemale="0" type="1" x="1" y="1" z="1"/>
</projectileStartPositionsTable>)");

  const CResMain& db = Load();
  const auto expectAt = [&](uint8_t race, int32_t female, uint8_t type, CGeoVector3 expected) {
    const CGeoVector3 p = db.ProjectileStartPositionGet(race, female, type);
    EXPECT_EQ(p.x, expected.x);
    EXPECT_EQ(p.y, expected.y);
    EXPECT_EQ(p.z, expected.z);
  };
  expectAt(1, 0, 2, {0.5f, 1.5f, 2.5f});
  // This row gives only y="9", so x and z stay at 0.5 and 2.5 from the row before it. Reordering
  // the rows in the XML would change this result.
  expectAt(1, 1, 2, {0.5f, 9.0f, 2.5f});  // absent coordinates carry over
  // 258 is 0x102, which becomes race 2.
  expectAt(2, 0, 3, {1, 1, 1});           // the race's low 8 bits
  expectAt(3, 0, 1, {4, 5, 6});
  // The addon2 folder has positions but no game data, so its row is not loaded, and an unknown key
  // yields the zero vector.
  expectAt(4, 0, 1, {0, 0, 0});
  // A flag of 2 is not treated as 1, which would have returned 0.5, 9, 2.5.
  expectAt(1, 2, 2, {0, 0, 0});
}
