/*
 * Checks how attack records are read, written, compared and dumped, using bytes made by the
 * builder structs. A sample goes from its builder struct through Bytes into Load, and the result
 * is compared field by field. Saved runs the other way, so a loaded attack can be held against the
 * builder's own bytes. The two stored versions differ in the rod fields and in the rounding of the
 * duration, which is why both are tried.
 */
#include <gtest/gtest.h>

#include "base/BaseChecksum32.h"
#include "base/BaseMemoryStream.h"
#include "res/GtAttack.h"
#include "res/ResAttackManager.h"
#include "ResTestUtil.h"

using namespace resbuild;

namespace {

// Neighbouring fields get different values, so a swap in the reading order shows. The duration is
// a multiple of 100 and passes the rounding of version 2 unchanged.
Attack SampleAttack(uint8_t version) {
  Attack a;
  a.version = version;
  a.fightDuration = 1500;
  a.weaponType = 3;
  a.weaponFlags = 0x81;
  a.range[0] = 1.5f;
  a.range[1] = 12.25f;
  a.procSpell = 44;
  a.procChance = 15;
  a.procSpellPowerFactor = 0.75f;
  a.rodSpell = 300;
  a.rodSpellPower = 2.5f;
  a.rightHanded = 1;
  a.damage = {{1, 4.0f, 9.5f}, {0xFF, 0.0f, 1.0f}};
  return a;
}

CGtAttack LoadAttack(const std::string& bytes) {
  return ReadAll<CGtAttack>(bytes, [](CBaseStreamInput& in) {
    CGtAttack a;
    a.Load(in);
    return a;
  });
}

}  // namespace

TEST(CGtAttack, ReadsBothVersions) {
  for (uint8_t version : {1, 2}) {
    const std::string bytes = Bytes(SampleAttack(version));
    // The two damage entries take 9 bytes each: 33 + 18 = 51 bytes in version 1 and 41 + 18 = 59
    // in version 2.
    EXPECT_EQ(bytes.size(), (version == 1 ? 33u : 41u) + 2 * 9);
    const CGtAttack a = LoadAttack(bytes);
    EXPECT_EQ(a.FightDuration, 1500u);
    EXPECT_EQ(a.WeaponType, 3);
    EXPECT_EQ(a.WeaponFlags, 0x81);
    EXPECT_EQ(a.Range[0], 1.5f);
    EXPECT_EQ(a.Range[1], 12.25f);
    EXPECT_EQ(a.ProcSpell, 44u);
    EXPECT_EQ(a.ProcChance, 15);
    EXPECT_EQ(a.ProcSpellPowerFactor, 0.75f);
    // The sample sets the rod fields for both versions, but a version 1 block does not store them,
    // so they read as zero.
    EXPECT_EQ(a.RodSpell, version == 2 ? 300u : 0u);
    EXPECT_EQ(a.RodSpellPower, version == 2 ? 2.5f : 0.0f);
    EXPECT_EQ(a.RightHanded, 1u);
    ASSERT_EQ(a.Damage.size(), 2u);
    EXPECT_EQ(a.Damage[0].DamageType, 1u);
    EXPECT_EQ(a.Damage[0].MinDamage, 4.0f);
    EXPECT_EQ(a.Damage[0].MaxDamage, 9.5f);
    EXPECT_EQ(a.Damage[1].DamageType, 255u);
    ExpectEveryPrefixFails<CGtAttack>(bytes, [](CBaseStreamInput& in) {
      CGtAttack x;
      x.Load(in);
      return x;
    });
  }
  for (uint8_t v : {0, 3}) {
    Attack a;
    a.version = v;
    ExpectRecordError([&] { LoadAttack(Bytes(a)); },
                      "CGtAttack::Load: unhandled version (Version: " + std::to_string(v) + ")");
  }
}

TEST(CGtAttack, Version2RoundsTheDurationToHundreds) {
  // Rounding is to the nearest hundred with halves going up: 1249 gives 1200 but 1250 gives 1300,
  // and a duration below 50 becomes 0.
  const std::pair<uint32_t, uint32_t> cases[] = {{1249, 1200}, {1250, 1300}, {49, 0}, {50, 100}, {2000, 2000}};
  for (const auto& [stored, held] : cases) {
    Attack a;
    a.fightDuration = stored;
    EXPECT_EQ(LoadAttack(Bytes(a)).FightDuration, held) << stored;
  }
  Attack old;
  // A version 1 block keeps its duration to the unit.
  old.version = 1;
  old.fightDuration = 1249;
  EXPECT_EQ(LoadAttack(Bytes(old)).FightDuration, 1249u);
}

TEST(CResAttackManager, ReadsAttacksInOrder) {
  AttackManager m;
  // The version belongs to each attack and not to the list, so blocks of different length can
  // follow one another.
  m.attacks = {SampleAttack(1), SampleAttack(2)};
  m.attacks[1].weaponType = 9;
  const CResAttackManager attacks = ReadAll<CResAttackManager>(Bytes(m), [](CBaseStreamInput& in) {
    CResAttackManager a;
    a.Load(in);
    return a;
  });
  ASSERT_EQ(attacks.GetAttacks().size(), 2u);
  EXPECT_EQ(attacks.GetAttacks()[0].RodSpell, 0u);
  EXPECT_EQ(attacks.GetAttacks()[1].WeaponType, 9);

  // A list without attacks is valid and leaves the manager empty.
  const std::string empty = Bytes(AttackManager());
  CBaseMemoryStreamInput in(empty.data(), static_cast<uint32_t>(empty.size()), false);
  CResAttackManager none;
  none.Load(in);
  EXPECT_TRUE(none.GetAttacks().empty());

  AttackManager wrong;
  wrong.version = 2;
  ExpectRecordError(
      [&] {
        const std::string bytes = Bytes(wrong);
        CBaseMemoryStreamInput w(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
        CResAttackManager a;
        a.Load(w);
      },
      "CResAttackManager::Load: unhandled version (Version: 2)");
}

namespace {
std::string Saved(const CGtAttack& a) {
  CBaseMemoryStreamOutput out;
  a.Save(out);
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

// Collects the narrow text of a dump in one string to compare; wide text is dropped.
class CTextOut : public CBaseStreamTextOutput {
 public:
  void Write(const std::string& text) override { m_text += text; }
  void WriteWide(const std::u16string&) override {}
  std::string m_text;
};
}  // namespace

TEST(CGtAttack, SavedBlocksReadBackAndTheChecksumIsTheBlockWithoutItsVersion) {
  const CGtAttack a = LoadAttack(Bytes(SampleAttack(2)));
  const std::string saved = Saved(a);
  EXPECT_EQ(saved, Bytes(SampleAttack(2)));
  const CGtAttack again = LoadAttack(saved);
  EXPECT_EQ(Saved(again), saved);
  CBaseChecksum32 crc;
  a.WriteCrc(crc);
  // The version is the first saved byte, so the sum over the block starts at offset 1 and is one
  // byte shorter.
  EXPECT_EQ(crc.GetValue(), CBaseChecksum32::Compute(saved.data() + 1, static_cast<uint32_t>(saved.size() - 1)));

  // Only the low byte of a damage type is kept.
  CGtAttack wide = a;
  // 300 is 0x12C, whose low byte 0x2C is 44.
  wide.Damage = {{300, 1.0f, 2.0f}};
  EXPECT_EQ(LoadAttack(Saved(wide)).Damage[0].DamageType, 44u);
  // Damage does not make attacks different; anything else does.
  EXPECT_TRUE(wide == a);
  // The damage list still differs from the original here, so only the flags can turn the
  // comparison.
  wide.WeaponFlags = 0;
  EXPECT_FALSE(wide == a);
}

TEST(CGtAttack, KindsUsabilityAndTheDump) {
  CGtAttack a;
  for (uint8_t t = 0; t < 12; ++t) {
    a.WeaponType = t;
    // Types 0, 8, 9 and 11 are neither melee nor ranged. The loop leaves the type at 11, which the
    // dump below prints.
    EXPECT_EQ(a.IsMelee(), t == 1 || t == 2 || t == 5 || t == 6 || t == 7) << int(t);
    EXPECT_EQ(a.IsRanged(), t == 3 || t == 4 || t == 10) << int(t);
  }
  EXPECT_FALSE(a.IsUsable()) << "no damage";
  a.FightDuration = 1200;
  a.Range[0] = 1.5f;
  a.Range[1] = 3.0f;
  CTextOut empty;
  a.Dump(empty);
  // With no damage the count is the last line before the closing mark.
  EXPECT_NE(empty.m_text.find("AttackDamageCount: 0\n # \\CGtAttack #\n"), std::string::npos);
  EXPECT_EQ(empty.m_text.find("Damage: "), std::string::npos);

  a.Damage = {{4, 2.5f, 7.0f}};
  EXPECT_TRUE(a.IsUsable());
  // The minimum of 1.5 now lies above the maximum of 1, which alone makes the attack unusable.
  a.Range[1] = 1.0f;
  EXPECT_FALSE(a.IsUsable()) << "inverted range";
  CBaseChecksum32 crc;
  a.WriteCrc(crc);
  CTextOut dump;
  a.Dump(dump);
  // The dump prints the checksum right after its opening line, so the expected text needs the sum
  // of the same state.
  EXPECT_EQ(dump.m_text, " # CGtAttack #\n" + std::to_string(crc.GetValue()) +
                             "\nFightDuration: 1200\nWeaponType: 11\nRange: 1.5, 1\nProcSpell: 0\nProcChance: 0\n"
                             "ProcSpellPowerFactor: 0\nRodSpell: 0\nRodSpellPower: 0\nRightHanded: 0\n"
                             "AttackDamageCount: 1\nDamage: 4: 2.5, 7\n # \\CGtAttack #\n");
}
