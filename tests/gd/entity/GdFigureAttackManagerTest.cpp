// A figure's attack list: base and effective attacks, what spells change,
// the savegame record, checksum and dump.

#include "gd/entity/GdFigureAttackManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/BaseChecksum32.h"
#include "base/BaseMemoryStream.h"
#include "content/GdSimHarness.h"
#include "content/GdTestGameData.h"
#include "content/TestBytes.h"
#include "support/TestTextOutput.h"

namespace {

using namespace gdtest;

// Every attack starts from the same numbers: damage 2 to 4, range up to 2, spell factor 1. The
// expected values in the tests are worked out from these, so a change here changes them too.
CGtAttack Attack(uint8_t weaponType, uint32_t rightHanded = 1) {
  CGtAttack a;
  a.FightDuration = 1000;
  a.WeaponType = weaponType;
  a.Range[1] = 2.0f;
  a.ProcSpellPowerFactor = 1.0f;
  a.RightHanded = rightHanded;
  a.Damage = {{1, 2.0f, 4.0f}};
  return a;
}

// Doubles the range of every attack while it acts on the figure.
class CLongArms : public CTestSpell {
 public:
  using CTestSpell::CTestSpell;
  bool IsAttackModifier() const override { return true; }
  // Works in place on the list it is handed. The base attacks keep their range only because the
  // manager hands over the effective list, which the first spell test checks.
  void ModifyAttacks(std::vector<CGtAttack>& attacks) override {
    for (CGtAttack& a : attacks) a.Range[1] *= 2.0f;
  }
};

// Members are built in the order written: the figure is spawned from sim, and attacks is a
// reference into that figure, so neither line may move up.
class GdFigureAttackManagerTest : public ::testing::Test {
 protected:
  CTestGameData data;
  CGdSimHarness sim{CGdSimHarness::RegistryOnly()};
  CTestFigure* figure = sim.Spawn<CTestFigure>(CGeoVector3{});
  CGdFigureAttackManager& attacks = figure->GetAttackManager();
};

TEST_F(GdFigureAttackManagerTest, RecordAttacksAreScaledAndFoundByKind) {
  EXPECT_EQ(attacks.GetDirty(), 1u);
  attacks.Clear();
  attacks.SetAttacks({});
  EXPECT_EQ(attacks.GetDirty(), 0u) << "an empty record list changes nothing";
  attacks.SetAttacks({Attack(3)});
  // Both new attacks go before the one already there and keep their own order, which gives weapon
  // types 1, 2, 3. Types 1 and 2 are found as melee attacks, type 3 as a ranged one.
  attacks.SetAttacks({Attack(1, 0), Attack(2)});
  EXPECT_EQ(attacks.GetDirty(), 1u);
  ASSERT_EQ(attacks.GetBaseAttacks().size(), 3u);
  EXPECT_EQ(attacks.GetBaseAttacks()[2].WeaponType, 3) << "new attacks go in front";
  EXPECT_TRUE(attacks.HasMeleeAttack());
  EXPECT_TRUE(attacks.HasRangedAttack());

  // Scaling multiplies and the later additions come on top: melee 2 to 4 becomes 4 to 8, then 5 to
  // 18; the ranged minimum is 2 * 2 + 0.5 = 4.5. The spell factor is scaled as well, from 1 to 2.
  attacks.ScaleByLevel(2.0f);
  attacks.AddMeleeDamage(1.0f, 10.0f);
  attacks.AddRangedDamage(0.5f, 0.5f);
  // Reading rebuilds the effective list and clears the dirty mark, so the mark is 0 only after
  // this call.
  const std::vector<CGtAttack>& effective = attacks.GetAttacks();
  EXPECT_EQ(attacks.GetDirty(), 0u);
  EXPECT_EQ(effective[0].Damage[0].MinDamage, 5.0f);
  EXPECT_EQ(effective[0].Damage[0].MaxDamage, 18.0f);
  EXPECT_EQ(effective[2].Damage[0].MinDamage, 4.5f);
  EXPECT_EQ(effective[0].ProcSpellPowerFactor, 2.0f);

  CGtAttack out;
  ASSERT_TRUE(attacks.GetFirstMeleeAttack(out, false));
  EXPECT_EQ(out.WeaponType, 1);
  // With true, the attack built with RightHanded 0 is passed over and the next melee attack is
  // given.
  ASSERT_TRUE(attacks.GetFirstMeleeAttack(out, true));
  EXPECT_EQ(out.WeaponType, 2);
  ASSERT_TRUE(attacks.GetFirstRangedAttack(out));
  EXPECT_EQ(out.WeaponType, 3);
  attacks.Clear();
  attacks.SetAttacks({Attack(1, 0)});
  // No attack in the list has weapon type 9, so a failed search that wrote to out would show.
  out = Attack(9);
  EXPECT_FALSE(attacks.GetFirstMeleeAttack(out, true));
  EXPECT_EQ(out.WeaponType, 9) << "left as it was";
  EXPECT_FALSE(attacks.GetFirstRangedAttack(out));
}

TEST_F(GdFigureAttackManagerTest, SpellsChangeTheEffectiveListAndALostOneKeepsItStale) {
  attacks.SetAttacks({Attack(1)});
  auto* spell = sim.Spawn<CLongArms>(kSpellCharm);
  spell->AttachToTarget(*figure);
  EXPECT_EQ(attacks.GetAttacks()[0].Range[1], 4.0f);
  EXPECT_EQ(attacks.GetBaseAttacks()[0].Range[1], 2.0f);
  // Ending the spell marks the list stale by itself, and the next read goes back to the base range
  // of 2.
  spell->End();
  EXPECT_EQ(attacks.GetDirty(), 1u);
  EXPECT_EQ(attacks.GetAttacks()[0].Range[1], 2.0f);

  // A modifier deleted without ending: its entry names nothing, and every
  // read rebuilds until the entry is gone.
  auto* lost = sim.Spawn<CLongArms>(kSpellCharm);
  lost->AttachToTarget(*figure);
  // Taken before the delete, because the entry left on the figure is removed by this id later.
  const uint32_t lostId = lost->GetId();
  delete lost;
  attacks.SetDirty();
  EXPECT_EQ(attacks.GetAttacks()[0].Range[1], 2.0f);
  EXPECT_EQ(attacks.GetDirty(), 1u);
  EXPECT_EQ(attacks.GetAttacks()[0].Range[1], 2.0f);
  EXPECT_EQ(attacks.GetDirty(), 1u);
  figure->RemoveSpell(lostId);
  attacks.GetAttacks();
  EXPECT_EQ(attacks.GetDirty(), 0u);
}

TEST_F(GdFigureAttackManagerTest, RecordChecksumAndDump) {
  CTestTextOutput none;
  attacks.Dump(none);
  // With no attacks the closing mark follows the count on the same line, and the checksum is 0.
  EXPECT_EQ(none.Text(), "# CGdFigureAttackManager #\nCrc: 0\n# of attacks: 0# \\CGdFigureAttackManager #\n");

  attacks.SetAttacks({Attack(1), Attack(4)});
  CBaseMemoryStreamOutput out;
  attacks.Save(out);
  const std::string record(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  CBaseMemoryStreamOutput blocks;
  for (const CGtAttack& a : attacks.GetBaseAttacks()) a.Save(blocks);
  // The record is a 16-bit count and then the bytes of each base attack, with nothing between or
  // after them.
  EXPECT_EQ(record, CTestBytes().U16(2).Bytes() +
                        std::string(reinterpret_cast<const char*>(blocks.GetData()), blocks.GetSize()));

  CTestFigure* other = sim.Spawn<CTestFigure>(CGeoVector3{});
  CGdFigureAttackManager& loaded = other->GetAttackManager();
  loaded.Clear();
  CBaseMemoryStreamInput in(record.data(), static_cast<uint32_t>(record.size()), false);
  loaded.Load(in);
  EXPECT_TRUE(in.IsEof());
  // Only base attacks are in the record, so after a load the effective list still has to be built.
  EXPECT_EQ(loaded.GetDirty(), 1u);
  EXPECT_EQ(loaded.GetBaseAttacks(), attacks.GetBaseAttacks());
  CBaseChecksum32 a, b;
  attacks.WriteCrc(a);
  loaded.WriteCrc(b);
  EXPECT_EQ(a.GetValue(), b.GetValue());
  CTestTextOutput dump;
  loaded.Dump(dump);
  EXPECT_NE(dump.Text().find("# of attacks: 2 # CGtAttack #\n"), std::string::npos);

  // A count the bytes cannot hold is refused before anything is read.
  const std::string lying = CTestBytes().U16(60000).Raw(record.substr(2)).Bytes();
  CBaseMemoryStreamInput bad(lying.data(), static_cast<uint32_t>(lying.size()), false);
  EXPECT_ANY_THROW(loaded.Load(bad));
  // The failed load leaves the two attacks from the good record in place.
  EXPECT_EQ(loaded.GetBaseAttacks().size(), 2u);
}

TEST_F(GdFigureAttackManagerTest, ChecksumBytesFollowEveryChangeOfTheBaseList) {
  // The bytes every attack writes itself, against what the manager writes
  // (it keeps them between changes), after each kind of change.
  auto fresh = [this] {
    CBaseMemoryStreamOutput out;
    for (const CGtAttack& a : attacks.GetBaseAttacks()) a.WriteCrc(out);
    return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  };
  auto kept = [this] {
    CBaseMemoryStreamOutput out;
    attacks.WriteCrc(out);
    return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  };
  std::string saved;
  // The order matters: the save must come before the clear, and the load reads what the save left
  // in saved.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"set", [&] { attacks.SetAttacks({Attack(1), Attack(4)}); }},
      {"scale", [&] { attacks.ScaleByLevel(1.5f); }},
      {"melee", [&] { attacks.AddMeleeDamage(1.0f, 2.0f); }},
      {"ranged", [&] { attacks.AddRangedDamage(3.0f, 4.0f); }},
      {"set more", [&] { attacks.SetAttacks({Attack(2)}); }},
      {"save", [&] {
         CBaseMemoryStreamOutput out;
         attacks.Save(out);
         saved.assign(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
       }},
      {"clear", [&] { attacks.Clear(); }},
      {"load", [&] {
         CBaseMemoryStreamInput in(saved.data(), static_cast<uint32_t>(saved.size()), false);
         attacks.Load(in);
       }},
  };
  attacks.Clear();
  EXPECT_EQ(kept(), "");
  for (const auto& [name, change] : changes) {
    change();
    EXPECT_EQ(kept(), fresh()) << name;
    // The second write has no change before it, so it also covers bytes that were kept from the
    // first.
    EXPECT_EQ(kept(), fresh()) << name << ", written again";
  }
  // Two attacks from the first set and one from the second, brought back by the load after the
  // clear.
  EXPECT_EQ(attacks.GetBaseAttacks().size(), 3u);
}

}  // namespace
