// The attack-this effect: how long it lives, that it forces its bearer's
// behaviour, and its records of both versions.

#include "gd/spell/GdSpellAttackThis.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "base/BaseChecksum32.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "gd/entity/GdFigure.h"
#include "content/GdSimHarness.h"
#include "content/GdTestGameData.h"
#include "content/GdTestSpells.h"
#include "support/TestTextOutput.h"

namespace {

// An attack-this effect is put on one warrior with another as its target, then followed step by
// step and through its saved record. Make creates effects in the running simulation; Bytes saves
// one, and Load rebuilds it from those bytes as a separate object, so the two can be compared by
// fields, by checksum and by saving again. The record test edits the bytes in between, which ties
// it to the exact size and order of the class block.
class GdSpellAttackThisTest : public ::testing::Test {
 protected:
  GdSpellAttackThisTest() {
    GdTestSpellTeams(sim.Teams());
    bearer = GdTestSpellFigure(gdtest::kUnitWarrior, 0, {10, 10}, kGdTestWest);
    foe = GdTestSpellFigure(gdtest::kUnitWarrior, 0, {20, 10}, kGdTestEast);
    for (CGdFigure* f : {bearer, foe}) f->GetAspectCombat()->SwitchOn(false);
  }
  CGdSpellAttackThisEffect* Make(uint32_t endStep, uint32_t type) {
    return GdCreateSpellAttackThisEffect(foe->GetId(), kGdTestEast, 1.0f, bearer->GetTarget(), endStep, type,
                                         foe->GetTarget());
  }
  static std::vector<uint8_t> Bytes(CGdSpellBase& spell) {
    CBaseMemoryStreamOutput out;
    spell.Save(out, kGdModeSavegame, nullptr);
    // With two pointers the braces select the range constructor, so the bytes are copied out
    // before the stream is destroyed.
    return {out.GetData(), out.GetData() + out.GetSize()};
  }
  // The class's own block read from a record (after id, category, sub-category).
  static std::unique_ptr<CGdSpellAttackThisEffect> Load(const std::vector<uint8_t>& bytes) {
    CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    const uint32_t spellId = StreamRead<uint32_t>(in);
    StreamRead<uint32_t>(in);
    StreamRead<uint32_t>(in);
    return std::make_unique<CGdSpellAttackThisEffect>(in, kGdModeSavegame, nullptr, spellId);
  }

  CTestGameData data;
  // Declared after data, so it is built second and destroyed first.
  CGdSimHarness sim{{.hills = 0.0f}};
  CGdFigure* bearer = nullptr;
  CGdFigure* foe = nullptr;
};

TEST_F(GdSpellAttackThisTest, LivesUntilItsEndStepOrTwentyStepsAndForcesItsBearer) {
  // An end step of 0 means no end step: the effect is a one-shot of 20 steps. The other rows name
  // a step, so 50 ahead lives 50 steps, while the current step itself still leaves the effect
  // alive until the next one.
  const struct {
    int32_t endAhead;  // end step relative to now; -1: an end step of 0
    uint32_t oneShot;
    uint32_t endsAfter;  // steps
  } cases[] = {{-1, 1, 20}, {50, 0, 50}, {0, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.endAhead);
    const uint32_t now = sim.Scheduler().GetCurrentStep();
    CGdSpellAttackThisEffect* spell = Make(c.endAhead < 0 ? 0 : now + static_cast<uint32_t>(c.endAhead), 3);
    EXPECT_EQ(spell->GetSpellId(), gdtest::kSpellAttackThis);
    EXPECT_EQ(spell->GetOneShot(), c.oneShot);
    EXPECT_EQ(spell->GetAttackTarget(), foe->GetTarget());
    EXPECT_TRUE(bearer->HasForcedBehaviourSpell());
    // An end step that is not ahead ends the effect at the next step.
    while (sim.Scheduler().GetCurrentStep() < now + c.endsAfter - 1) sim.Step();
    EXPECT_TRUE(bearer->HasSpell(gdtest::kSpellAttackThis)) << "alive one step before its end";
    sim.Step();
    EXPECT_FALSE(bearer->HasSpell(gdtest::kSpellAttackThis));
    sim.Step();
    // Checked one step after the spell has left the list, not in the same step.
    EXPECT_FALSE(bearer->HasForcedBehaviourSpell());
  }
}

TEST_F(GdSpellAttackThisTest, RecordsOfBothVersionsWithChecksumAndDump) {
  CGdSpellAttackThisEffect* spell = Make(0, 4);
  std::vector<uint8_t> bytes = Bytes(*spell);
  // The class block: version 3, OneShot u32, Type u16, the target's 20 bytes.
  ASSERT_GE(bytes.size(), 27u);
  // 27 is 1 + 4 + 2 + 20. OneShot therefore starts at offset 1, Type at 5 with its low byte first,
  // and the target at 7 with its category.
  const size_t version = bytes.size() - 27;
  EXPECT_EQ(bytes[version], 3);
  EXPECT_EQ(bytes[version + 5], 4);
  EXPECT_EQ(bytes[version + 6], 0);
  EXPECT_EQ(bytes[version + 7], kGdCategoryFigure);
  auto crc = [](CGdSpellBase& s) {
    CBaseChecksum32 sum;
    s.ComputeChecksum(sum);
    return sum.GetValue();
  };
  std::unique_ptr<CGdSpellAttackThisEffect> loaded = Load(bytes);
  EXPECT_EQ(crc(*loaded), crc(*spell));
  EXPECT_EQ(loaded->GetOneShot(), 1u);
  EXPECT_EQ(loaded->GetType(), 4u);
  EXPECT_EQ(loaded->GetAttackTarget(), foe->GetTarget());
  EXPECT_EQ(Bytes(*loaded), bytes);

  // Version 2 has no target.
  std::vector<uint8_t> old(bytes.begin(), bytes.end() - 20);
  old[version] = 2;
  loaded = Load(old);
  EXPECT_EQ(loaded->GetType(), 4u);
  EXPECT_FALSE(loaded->GetAttackTarget().IsValid());
  EXPECT_EQ(loaded->GetAttackTarget(), CGdTarget());
  EXPECT_NE(crc(*loaded), crc(*spell)) << "the target counts";
  // These are the neighbours of the accepted versions 2 and 3. The rest of the record stays whole,
  // so the version byte alone causes the throw.
  for (uint8_t wrong : {1, 4}) {
    bytes[version] = wrong;
    try {
      Load(bytes);
      ADD_FAILURE() << "version " << int{wrong} << " loaded";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "CGdSpellAttackThisEffect::CGdSpellAttackThisEffect: savefile: wrong version!");
    }
  }

  // The dump shows OneShot and Type, not the target.
  CTestTextOutput dump;
  spell->DumpDesync(dump);
  EXPECT_EQ(dump.Text().rfind("# CGdSpellAttackThisEffect #\n", 0), 0u);
  // Type must be followed directly by the closing line, so a field dumped after it would break
  // this match.
  EXPECT_NE(dump.Text().find("OneShot: 1\nType: 4\n# \\CGdSpellAttackThisEffect #\n"), std::string::npos);
}

}  // namespace
