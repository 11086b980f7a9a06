/*
 * Appends one spell record per table row to the caller's game data and overwrites the parameters
 * of two records it expects there already. One table carries parameters alone, the other adds cast
 * and target flags, and each is copied out by its own loop. Nothing is kept between calls.
 */
#include "content/GdTestProtectSummon.h"

#include <vector>

#include "content/ResContentBuilder.h"
#include "content/GdTestGameData.h"
#include "content/ResGameDataWriter.h"

namespace gdtest {
// Rows are appended without a search for the same id, so a second call on the same data would
// leave every row in it twice. AddArenaSpellRecords merges by id instead.
void AddProtectSummonRecords(resbuild::GameData& data) {
  const struct {
    uint32_t id;
    // Each triple is key, value and formula: {9, 50, 3} is p9 with the plain value 50.
    std::vector<resbuild::SpellParameter> parameters;
  } spells[] = {
      {kSpellElementalShield, {{9, 50, 3}, {21, 10000, 3}}},
      {kSpellEndure, {{9, 100, 3}, {31, 25, 3}, {10, 10, 3}, {26, 10, 3}, {21, 15000, 3}}},
      {kSpellEndureNoPeriod, {{9, 100, 3}, {31, 25, 3}, {10, 10, 3}, {26, 0, 3}, {21, 15000, 3}}},
      {kSpellChannelDamage, {{9, 1000, 3}, {31, 50, 3}, {10, 10, 3}, {17, 0, 3}, {21, 10000, 3}}},
      {kSpellVoodoo, {{9, 100, 3}, {31, 100, 3}, {21, 10000, 3}}},
      {kSpellRiposte, {{9, 50, 3}, {21, 10000, 3}}},
      {kSpellBloodOfAncestors, {{50, 100, 3}, {21, 10000, 3}}},
      {kSpellHolyRevenge, {{9, 5, 3}, {23, 15, 3}, {21, 10000, 3}}},
      {kSpellEdgedArmor, {{9, 3, 3}, {21, 5000, 3}}},
      {kSpellRedCloud, {{8, 25, 3}, {9, 10, 3}, {21, 10000, 3}}},
      {kSpellBloodCurse, {{9, 50, 3}, {21, 10000, 3}}},
      {kSpellPetDamageContingent, {{50, 100, 3}}},
      {kSpellGrandMasterCharm, {{17, 3, 3}, {21, 4000, 3}, {22, 12, 3}}},
      {kSpellAmok, {{21, 6000, 3}, {22, 12, 3}}},
      {kSpellTauntAnnounced, {{17, 5, 3}}},
      {kSpellTaunt, {{17, 5, 3}}},
      {kSpellEvade, {{10, 10, 3}, {22, 12, 3}}},
      {kSpellEvadeEffect, {}},
  };
  const struct {
    uint32_t id;
    // Cast flag 0x02 is the assisting pet's flag bit 1; target flag 0x01 marks the two bolts aimed
    // at enemies.
    uint8_t castFlags, targetFlags;
    std::vector<resbuild::SpellParameter> parameters;
  } flagged[] = {
      {kSpellPetManaBound, 0x00, 0x80, {{3, 1, 4}, {29, kUnitPlain, 3}}},
      {kSpellPetAssisting, 0x02, 0x80, {{30, 60, 3}, {19, kSpellElementalShield, 3}, {29, kUnitPlain, 3}}},
      {kSpellSelfSummonWait, 0x08, 0x80, {{7, 1000, 3}}},
      {kSpellSummonLimited, 0x00, 0x00, {{46, 2, 3}, {29, kUnitPlain, 3}}},
      {kSpellLimitUnitCount, 0x00, 0x00, {}},
      {kSpellLimitLifetime, 0x00, 0x00, {}},
      {kSpellRaiseDead, 0x00, 0x00, {{10, 10, 3}, {17, 3, 3}, {22, 5, 3}, {29, kUnitPlain, 3}, {30, 30, 3}}},
      {kSpellResurrect, 0x00, 0x00, {{10, 10, 3}, {17, 3, 3}, {22, 5, 3}, {29, kUnitPlain, 3}, {30, 30, 3}}},
      {kSpellAwaken, 0x00, 0x00, {}},
      {kSpellPartyResurrectionToo, 0x00, 0x00, {}},
      {kSpellSummonHero, 0x00, 0x00, {}},
      {kSpellSoulExchange, 0x00, 0x00, {{29, kUnitPlain, 3}, {19, kSpellSoulExchangeDOT, 3}}},
      {kSpellShortShield, 0x00, 0x00, {{21, 500, 3}, {9, 10, 3}}},
      {kSpellSalvoBolt, 0x00, 0x01, {{5, 20, 3}}},
      {kSpellAuraBolt, 0x00, 0x01, {{9, 5, 3}}},
  };
  for (const auto& r : flagged) {
    resbuild::Spell s;
    s.id = r.id;
    s.ordering = 5;
    s.castFlags = r.castFlags;
    s.targetFlags = r.targetFlags;
    s.parameters = r.parameters;
    // The simple damage needs its damage type.
    if (r.id == kSpellAuraBolt) s.resistanceBits = 0x04;
    data.spells.push_back(s);
  }
  // The charms are in the data already (for their ordering).
  for (resbuild::Spell& s : data.spells) {
    // The whole list is replaced, not merged, so other parameters of these two are lost. If an id
    // is absent nothing is created for it.
    if (s.id == 168 || s.id == 319) s.parameters = {{21, 4000, 3}, {22, 12, 3}};
  }
  // These rows set no flags, so both flag fields keep the defaults of resbuild::Spell.
  for (const auto& r : spells) {
    resbuild::Spell s;
    s.id = r.id;
    s.ordering = 5;
    s.parameters = r.parameters;
    data.spells.push_back(s);
  }
}
}  // namespace gdtest
