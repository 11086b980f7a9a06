/*
 * Holds two XML documents as raw string literals, one keyed by ability id, the other by walk type
 * name and job id. The arrays are inline, so several sources can include them and share one
 * object. Their size counts the closing zero byte, one more than the text is long. Inside the
 * literals quotes need no escapes, but a closing parenthesis directly followed by a quote would
 * end the text early. Abilities 213 and 242 each occur twice, once with their values and once
 * bound to skill 160, so a changed id must be changed in both places.
 */
#pragma once
// The XML files of the test game data that the database reads beside its
// chunk files: the ability parameters and the base values (job durations and
// walk speeds). Plain text, so that fuzz targets seed from the same files.

inline constexpr char kGdTestAbilityParameters[] = R"(<root><parameters>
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
    <Effectbonus abilityid="214" value="20" BonusType="RECAST"/>
  </AbilityEffectbonus>
  <AbilityResistance>
    <ResistanceParameter abilityid="72" value="40" ResistanceType="MELEE"/>
    <ResistanceParameter abilityid="73" value="50" ResistanceType="FIRE"/>
  </AbilityResistance>
  <AbilityHitback><HitbackParameter abilityid="300" spellid="11"/></AbilityHitback>
  <AbilityPermaSpell><PermaSpellParameter abilityid="301" spellid="135"/></AbilityPermaSpell>
  <AbilitySalvoSpell><SalvoSpellParameter abilityid="302" targets="3"/><SalvoSpellParameter abilityid="303" targets="0"/></AbilitySalvoSpell>
  <AbilityDeathSummoning><DeathSummoningParameter abilityid="304" npc_unit_id="43" count="4"/></AbilityDeathSummoning>
  <AbilityAuraSpell><AuraSpellParameter abilityid="305" recasttime="1" range="10" spellid="0"/></AbilityAuraSpell>
  <AbilityOnFigureDie><Parameter abilityid="306" spellid="53"/></AbilityOnFigureDie>
  <AbilityOnBuildingCrush><Parameter abilityid="307" spellid="53"/></AbilityOnBuildingCrush>
  <BindAbilityToSkill>
    <BindAbilityToSkillParameter abilityid="213" skillid="160"/>
    <BindAbilityToSkillParameter abilityid="242" skillid="160"/>
  </BindAbilityToSkill>
</parameters></root>)";

// Only "normal" states an acceleration, so a reader of these walk types meets the attribute both
// present and absent. In each type running is faster than walking, for example 4 against 1.5 for
// "normal". The job ids 7, 10, 11 and 15 leave gaps, so a duration has to be found by its id and
// not by its position in the list.
inline constexpr char kGdTestBaseValues[] = R"(<GdBaseValues><WalkSpeeds>
  <WalkType name="slow" speedwalk="0.5" speedrun="1"/>
  <WalkType name="normal" speedwalk="1.5" speedrun="4" acceleration="2"/>
  <WalkType name="fast" speedwalk="3" speedrun="6"/>
</WalkSpeeds><JobData>
  <Job id="7" duration="500"/>
  <Job id="10" duration="2000"/>
  <Job id="11" duration="60000"/>
  <Job id="15" duration="1500"/>
</JobData></GdBaseValues>)";
