/*
 * Checks how spell records and spell lists are read and what they answer when asked. The spell
 * tests build bytes from one fully filled spell or from a bare parameter list, read them back and
 * evaluate parameters by key, power and level. The list tests look at repeated entries for one
 * spell and at a count larger than the data. Unknown versions and truncated bytes must fail with
 * the right kind of error, since a stream exception and a record error are told apart.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "res/ResSpell.h"
#include "res/ResSpellManager.h"
#include "ResTestUtil.h"

using namespace resbuild;

namespace {

Spell FullSpell() {
  Spell s;
  s.id = 77;
  s.factionType = 3;
  s.castFlags = 0x05;
  s.targetFlags = 0x88;
  s.resistanceBits = 0x21;
  s.ordering = 1234567;
  s.stacking = 2;
  s.instantCast = 9;
  s.weaponRequirement = 1;
  s.internalName = "fireball";
  s.parameters = {{3, 40, 3}, {5, 12, 1}, {3, 45, 3}};  // the later key 3 wins
  // Slot 0 appears twice and the later name replaces the earlier, as with the parameters. Slot 7
  // is the last one the reader accepts.
  s.effects = {{0, "fx_cast"}, {7, "fx_hit"}, {0, "fx_cast2"}};
  s.equipmentRequirements = {4, 9};
  return s;
}

// Leaves the other fields at the builder's defaults, so a result depends on the given parameters
// alone.
Spell WithParameters(std::vector<SpellParameter> parameters) {
  Spell s;
  s.parameters = std::move(parameters);
  return s;
}

}  // namespace

TEST(CResSpell, ReadsWhatTheBuilderWrote) {
  const CResSpell spell = ReadAll<CResSpell>(Bytes(FullSpell()));
  EXPECT_EQ(spell.GetVersion(), 5);
  EXPECT_EQ(spell.GetID(), 77u);
  EXPECT_EQ(spell.GetKind(), 3u);
  EXPECT_EQ(spell.GetCastFlags(), 0x05);
  EXPECT_EQ(spell.GetTargetFlags(), 0x88);
  EXPECT_EQ(spell.GetResistanceBits(), 0x21);
  EXPECT_EQ(spell.GetOrderingValue(), 1234567u);
  EXPECT_EQ(spell.GetStackingRule(), 2u);
  EXPECT_EQ(spell.GetInstantCast(), 9u);
  EXPECT_EQ(spell.GetWeaponRequirement(), 1u);
  EXPECT_EQ(spell.GetInternalName(), "fireball");
  // Three parameters were stored, but the two with key 3 end up as one.
  ASSERT_EQ(spell.GetParameters().size(), 2u);
  EXPECT_EQ(spell.GetParameter(3, 1.0f, 1), 45.0f);
  // Formula 1 multiplies the value by the power: 12 x 2.0 = 24.
  EXPECT_EQ(spell.GetParameter(5, 2.0f, 1), 24.0f);
  EXPECT_EQ(GetSpellEffectName(spell.GetEffectNames(), 0), "fx_cast2");
  EXPECT_EQ(GetSpellEffectName(spell.GetEffectNames(), 7), "fx_hit");
  // An unused slot inside the table and a slot past its end both answer with an empty name, so
  // callers need no range check of their own.
  EXPECT_EQ(GetSpellEffectName(spell.GetEffectNames(), 3), "");
  EXPECT_EQ(GetSpellEffectName(spell.GetEffectNames(), 8), "");
  EXPECT_EQ(spell.GetEquipmentRequirements(), (std::vector<uint32_t>{4, 9}));
  EXPECT_EQ(spell.GetName(), u"no string");

  // A copy is deep and equal.
  CResSpell copy;
  copy = spell;
  EXPECT_EQ(copy.GetInternalName(), "fireball");
  EXPECT_EQ(copy.GetParameter(3, 1.0f, 1), 45.0f);

  const CResSpell empty = ReadAll<CResSpell>(Bytes(Spell()));
  EXPECT_TRUE(empty.GetParameters().empty());
  // A missing key evaluates to 0 whatever the power and level, and a missing range parameter does
  // not count as a zero range.
  EXPECT_EQ(empty.GetParameter(3, 5.0f, 5), 0.0f);
  EXPECT_FALSE(empty.HasZeroRange());

  ExpectEveryPrefixFails<CResSpell>(Bytes(FullSpell()));
}

TEST(CResSpell, RefusesWrongVersionsAndEffectSlotsPastTheTable) {
  for (uint8_t v : {0, 4, 6, 255}) {
    Spell s = FullSpell();
    s.version = v;
    ExpectReadError<CResSpell>(Bytes(s), "CResSpell::CResSpell: unhandled version (Version: " + std::to_string(v) + ")");
  }
  Spell s;
  // Slot 7 has to pass for the error to name slot 8, so this pins the exact end of the table.
  s.effects = {{7, "last"}, {8, "past"}};
  ExpectReadError<CResSpell>(Bytes(s), "CResSpell::CResSpell: effect slot out of range (Slot: 8)");
}

TEST(CResSpell, ParametersEvaluateByFormulaPowerAndLevel) {
  struct Case {
    uint32_t value;
    uint32_t formula;
    float power;
    uint16_t level;
    float expected;
  };
  const Case cases[] = {
      {12, 1, 2.5f, 9, 30.0f},                                      // linear
      {4294967295u, 1, 1.0f, 0, static_cast<float>(4294967295.0)},  // unsigned, never -1
      {10, 2, 4.0f, 9, 20.0f},                                      // square root
      {33, 3, 7.0f, 9, 33.0f},                                      // constant
      {7, 4, 99.0f, 3, 21.0f},                                      // per level, power ignored
      {1000, 5, 2.0f, 1, 20.0f},                                    // floor(10 x power + 0.5)
      {1000, 5, 0.5f, 1, 5.0f},
      {50, 5, 3.0f, 1, 2.0f},  // floor(1.5 + 0.5)
      {1001, 5, 7.0f, 1, 1.0f},  // constants above 1000
      {1250, 5, 0.0f, 1, 250.0f},
      {0, 5, 9.0f, 1, 0.0f},
      {5, 7, 1.0f, 1, 0.0f},  // unknown formula
      {5, 0, 1.0f, 1, 0.0f},
  };
  // Formula 5 has two meanings. Up to 1000 the value is a percentage of the power, rounded by
  // adding 0.5 and taking the floor: 50 at power 3 gives floor(1.5 + 0.5) = 2. Above 1000 the
  // power is ignored and the result is the value minus 1000, so 1250 gives 250.
  for (const Case& c : cases) {
    const CResSpell spell = ReadAll<CResSpell>(Bytes(WithParameters({{20, c.value, c.formula}})));
    EXPECT_EQ(spell.GetParameter(20, c.power, c.level), c.expected)
        << "value " << c.value << " formula " << c.formula << " power " << c.power << " level " << c.level;
  }

  // Derived keys 44 and 45 scale keys 9 and 23; nothing else derives.
  const CResSpell derived =
      ReadAll<CResSpell>(Bytes(WithParameters({{9, 5, 3}, {23, 4, 4}, {44, 2, 6}, {45, 3, 6}, {50, 2, 6}})));
  // The stored value multiplies the evaluated base key: 2 x 5 = 10. Key 45 shows that the caller's
  // level reaches the base key too: 3 x (4 x level 2) = 24.
  EXPECT_EQ(derived.GetParameter(44, 1.0f, 1), 10.0f);
  EXPECT_EQ(derived.GetParameter(45, 1.0f, 2), 24.0f);
  EXPECT_EQ(derived.GetParameter(50, 1.0f, 1), 0.0f);
  const CResSpell orphan = ReadAll<CResSpell>(Bytes(WithParameters({{44, 2, 6}})));
  // Without its base key 9, key 44 has nothing to scale and gives 0.
  EXPECT_EQ(orphan.GetParameter(44, 1.0f, 1), 0.0f);

  // A key past a byte is never found, not even as its low byte (300 = 256 + 44).
  const CResSpell wide = ReadAll<CResSpell>(Bytes(WithParameters({{300, 8, 3}})));
  EXPECT_FALSE(wide.HasParameter(44));
  EXPECT_EQ(wide.GetParameter(44, 1.0f, 1), 0.0f);
}

// Only a stored key 5 with value 0 makes a zero range. A zero under key 4 does not count, and the
// formula of key 5 makes no difference here.
TEST(CResSpell, ZeroRange) {
  EXPECT_FALSE(ReadAll<CResSpell>(Bytes(WithParameters({{4, 0, 3}}))).HasZeroRange());
  EXPECT_TRUE(ReadAll<CResSpell>(Bytes(WithParameters({{5, 0, 3}}))).HasZeroRange());
  EXPECT_TRUE(ReadAll<CResSpell>(Bytes(WithParameters({{5, 0, 1}}))).HasZeroRange());
  EXPECT_FALSE(ReadAll<CResSpell>(Bytes(WithParameters({{5, 10, 3}}))).HasZeroRange());
}

TEST(CResSpellManager, ReadsEntriesAndAnswersBySpell) {
  SpellManager m;
  // Spell 10 is first disabled, then enabled. HasSpell accepts an enabled entry at a later
  // position, while GetPowerFactor takes the first entry even though that one is disabled.
  m.spells = {{10, 1.5f, 0}, {11, 2.0f, 1}, {10, 3.0f, 1}};
  const CResSpellManager spells = ReadAll<CResSpellManager>(Bytes(m));
  EXPECT_EQ(spells.GetVersion(), 1);
  ASSERT_EQ(spells.GetSpells().size(), 3u);
  EXPECT_EQ(spells.GetSpells()[1].SpellID, 11u);
  EXPECT_TRUE(spells.HasSpells());
  EXPECT_TRUE(spells.HasSpell(10));  // the second entry of 10 is enabled
  EXPECT_FALSE(spells.HasSpell(12));
  EXPECT_EQ(spells.GetPowerFactor(10), 1.5f);  // the first entry's factor
  EXPECT_EQ(spells.GetPowerFactor(12), 0.0f);

  // An empty list is one version byte and a four-byte count.
  const std::string empty = Bytes(SpellManager());
  EXPECT_EQ(empty.size(), 5u);
  EXPECT_FALSE(ReadAll<CResSpellManager>(empty).HasSpells());

  for (uint8_t v : {0, 2}) {
    SpellManager wrong;
    wrong.version = v;
    ExpectReadError<CResSpellManager>(
        Bytes(wrong), "CResSpellManager::CResSpellManager: wrong file version! (Version: " + std::to_string(v) + ")\n");
  }
  ExpectEveryPrefixFails<CResSpellManager>(Bytes(m));
}

TEST(CResSpellManager, RefusesACountBeyondTheData) {
  // Version 1 and a count of a billion entries, with nothing behind it.
  const std::string forged = std::string("\x01", 1) + std::string("\x00\xCA\x9A\x3B", 4);
  CBaseMemoryStreamInput in(forged.data(), static_cast<uint32_t>(forged.size()), false);
  // The type matters: the read must end in the stream's own error, so a failed allocation for the
  // claimed count would fail this test.
  EXPECT_THROW(CResSpellManager{in}, CBaseStreamException);
}
