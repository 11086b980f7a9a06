/*
 * Exercises the slot containers for spells, the skill list and the rules for learning a skill. A
 * spell book fills its lowest free slot by itself, while a spell memory takes spells only at a
 * given slot and also keeps a recast step for each slot. The skill list remembers that a top skill
 * was once added, and the last tests show how that flag, the skills known and the points left
 * decide what a figure may learn. Only those last tests look up game data.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <functional>
#include <string>

#include "RPGTestFixture.h"
#include "res/ResMain.h"
#include "rpg/RPGFigureBase.h"
#include "rpg/RPGSkillManager.h"
#include "rpg/RPGSpellBase.h"
#include "support/RPGRecordWriter.h"

using namespace rpgtest;

namespace {

// Each slot gets a spell id of its own, 900 plus the slot number, none of which equals the 77
// added later.
CRPGSpellBook BookWithSlots(std::initializer_list<uint16_t> slots) {
  CRPGSpellBook book;
  for (uint16_t s : slots) book.SetSlot(s, 900 + s);
  return book;
}

}  // namespace

TEST(RPGSpellBaseTest, ANewSpellTakesTheFirstFreeSlot) {
  struct Case {
    std::initializer_list<uint16_t> slots;
    uint16_t expected;
  };
  // The lowest gap wins, wherever the highest used slot is: 0, 1, 3 gives 2, and 0 with 0xFFFE
  // gives 1. Without a gap the next slot follows, and an empty book starts at 0.
  for (const Case& c : {Case{{0, 1, 3}, 2}, Case{{0, 1, 2}, 3}, Case{{}, 0}, Case{{1, 2}, 0}, Case{{0, 0xFFFE}, 1}}) {
    CRPGSpellBook book = BookWithSlots(c.slots);
    SCOPED_TRACE(testing::PrintToString(std::vector<uint16_t>(c.slots)));
    EXPECT_EQ(book.AddSpell(77), c.expected);
    EXPECT_EQ(book.GetSpell(c.expected), 77u);
  }
}

TEST(RPGSpellBaseTest, AFullContainerRefusesInsteadOfWrappingOntoSlotZero) {
  CRPGSpellBook book;
  // The counter is wider than a slot number on purpose: a 16-bit one would wrap from 0xFFFF to 0
  // and the loop would not end.
  for (uint32_t s = 0; s <= 0xFFFF; ++s) book.SetSlot(static_cast<uint16_t>(s), 5);
  EXPECT_EQ(book.FindFreeSlot(), CRPGSpellBase::kNoSlot);
  EXPECT_EQ(book.AddSpell(77), CRPGSpellBase::kNoSlot);
  // Both ends of the range still hold spell 5, so the refused spell 77 has overwritten neither.
  EXPECT_EQ(book.GetSpell(0), 5u);
  EXPECT_EQ(book.GetSpell(0xFFFF), 5u);
}

TEST(RPGSpellBaseTest, SlotOperations) {
  CRPGSpellBook book;
  book.SetSlot(4, 10);
  book.SetSlot(2, 10);
  book.SetSlot(0xFFFF, 11);
  book.SetSlot(6, 0);  // a zero id is kept
  // Spell 10 is in slots 2 and 4, and the lower one is found although slot 4 was filled first.
  EXPECT_EQ(book.FindSpellSlot(10), 2u);
  EXPECT_TRUE(book.HasSpell(0));
  // The arguments are a first slot and a number of slots, so 3 and 4 cover slots 3 to 6.
  EXPECT_EQ(book.GetSlots(3, 4), (CRPGSpellBase::Slots{{4, 10}, {6, 0}}));
  // 0xFFF0 + 0x20 is 0x10010, beyond the last slot. The range ends at 0xFFFF and does not wrap
  // round to slots 2, 4 and 6.
  EXPECT_EQ(book.GetSlots(0xFFF0, 0x20), (CRPGSpellBase::Slots{{0xFFFF, 11}}));
  // Removing by spell id clears only the lowest slot that holds it, so the copy in slot 4 stays.
  EXPECT_TRUE(book.RemoveSpell(10));
  EXPECT_EQ(book.FindSpellSlot(10), 4u);
  EXPECT_EQ(book.RemoveSlot(4), 10u);
  // A slot that is already empty gives 0.
  EXPECT_EQ(book.RemoveSlot(4), 0u);
  EXPECT_FALSE(book.RemoveSpell(10));

  CRPGSpellMemory memory;
  // A memory has no automatic placing, so AddSpell stores nothing here.
  EXPECT_EQ(memory.AddSpell(10), CRPGSpellBase::kNoSlot);
  EXPECT_TRUE(memory.GetSpells().empty());
}

TEST(RPGSpellBaseTest, TheChecksumCoversSlotNumbersNotSpells) {
  // Both containers use slots 0 and 3, with spells 900 and 903 here and 1 and 2 in the other.
  CRPGSpellBook a = BookWithSlots({0, 3});
  CRPGSpellBook b;
  b.SetSlot(0, 1);
  b.SetSlot(3, 2);
  EXPECT_EQ(CrcOf(a), CrcOf(b));
  b.SetSlot(4, 2);
  EXPECT_NE(CrcOf(a), CrcOf(b));
}

TEST(RPGSpellBaseTest, RecastStepsBelongToSlots) {
  CRPGSpellMemory memory;
  memory.SetSlot(0, 10);
  memory.SetSlot(1, 11);
  memory.SetSlot(2, 10);
  memory.SetRecastStep(99, 500);  // not in the memory
  EXPECT_TRUE(memory.GetRecastSteps().empty());
  // Spell 10 is in slots 0 and 2, and the step is noted for the lower one only.
  memory.SetRecastStep(10, 500);
  memory.SetRecastStep(11, 600);
  EXPECT_EQ(memory.GetRecastStep(10), 500u);
  EXPECT_EQ(memory.GetSpellRecastSteps(), (std::map<uint32_t, uint32_t>{{10, 500}, {11, 600}}));

  // Cleared and refilled with another spell, the slot keeps its step.
  memory.RemoveSlot(0);
  memory.SetSlot(0, 12);
  // Spell 12 takes over the 500 that was set for spell 10, because the step is looked up by slot.
  EXPECT_EQ(memory.GetRecastStep(12), 500u);
  EXPECT_EQ(memory.GetRecastStep(10), 0u);  // slot 2 has no entry

  memory.ResetRecastSteps();
  // Resetting sets the steps to 0 but keeps their entries, so slots 0 and 1 are still listed.
  EXPECT_EQ(memory.GetRecastSteps(), (CRPGSpellMemory::RecastSteps{{0, 0}, {1, 0}}));
}

TEST(RPGSpellBaseTest, ContainersRoundTripAndDump) {
  CRPGSpellMemory memory;
  memory.SetSlot(1, 10);
  memory.SetSlot(3, 11);
  memory.SetRecastStep(11, 42);
  const std::string bytes = SaveBytes(memory);
  rpgbuild::SpellMemory written;
  // The spells are stored first and the recast steps after them. Only slot 3 has a step, so there
  // is one entry for two spells.
  written.spells.spells = {{1, 10}, {3, 11}};
  written.recastSteps = {{3, 42}};
  EXPECT_EQ(bytes, rpgbuild::Bytes(written));
  const CRPGSpellMemory loaded = LoadFrom<CRPGSpellMemory>(bytes);
  EXPECT_EQ(SaveBytes(loaded), bytes);
  EXPECT_EQ(CrcOf(loaded), CrcOf(memory));

  const std::string crc = std::to_string(CrcOf(memory));
  // The memory and its base part show the same checksum. The closing lines repeat the opening ones
  // without a backslash, unlike those of the quest and plan dumps.
  EXPECT_EQ(DumpOf(memory), "# CRPGSpellMemory #\nCrc: " + crc + "\n# CRPGSpellBase #\nCrc: " + crc +
                                "\nSize: 2\nSlot, Spell : 1, 10\nSlot, Spell : 3, 11\n# CRPGSpellBase #\n"
                                "Size: 1\nSlot, ReCastStep: 3, 42\n# CRPGSpellMemory #\n");
  CRPGSpellBook book = BookWithSlots({2});
  EXPECT_EQ(Lines(DumpOf(book)).front(), "# CRPGSpellBook #");
  EXPECT_EQ(Lines(DumpOf(book)).back(), "# CRPGSpellBook #");
}

TEST(RPGSpellBaseTest, LoadingAddsToPresentSlotsAndRefusesUnknownVersions) {
  rpgbuild::SpellBook written;
  written.spells = {{1, 10}, {2, 20}};
  CRPGSpellBook book;
  book.SetSlot(1, 5);
  auto in = InputOf(rpgbuild::Bytes(written));
  book.Load(*in);
  // Slot 1 keeps the 5 it had and the stored 10 is dropped; slot 2 was free and is filled from the
  // record.
  EXPECT_EQ(book.GetSpells(), (CRPGSpellBase::Slots{{1, 5}, {2, 20}}));

  written.version = 2;
  // The expected message ends with a line feed.
  EXPECT_EQ(ErrorOf([&] { LoadFrom<CRPGSpellBook>(rpgbuild::Bytes(written)); }),
            "CRPGSpellBase::Load: wrong file version! (Version: 2)\n");
  rpgbuild::SpellMemory memory;
  memory.version = 0;
  EXPECT_EQ(ErrorOf([&] { LoadFrom<CRPGSpellMemory>(rpgbuild::Bytes(memory)); }),
            "CRPGSpellMemory::Load: wrong file version! (Version: 0)\n");
  // A count beyond the bytes left is refused before anything is read.
  std::string truncated = rpgbuild::Bytes(rpgbuild::SpellBook{1, {{1, 10}}});
  // The count starts right after the version byte, so the record now claims more spells than the
  // one it holds.
  truncated[1] = 9;
  EXPECT_THROW(LoadFrom<CRPGSpellBook>(truncated), CBaseStreamException);
}

TEST(RPGSkillManagerTest, TopSkillStoreAndVersions) {
  CRPGSkillManager skills;
  skills.AddSkill(5, false);
  skills.AddSkill(3, true);
  EXPECT_EQ(skills.GetTopSkillListed(), 1u);
  skills.RemoveSkill(3);
  // Removing the top skill does not take the flag back, and adding the same skill as an ordinary
  // one below leaves it set too.
  EXPECT_EQ(skills.GetTopSkillListed(), 1u);
  skills.AddSkill(3, false);

  const std::string bytes = SaveBytes(skills);
  // The skills are stored in ascending order, although 5 was added before 3.
  EXPECT_EQ(bytes, rpgbuild::Bytes(rpgbuild::Skills{2, 1, {3, 5}}));
  const CRPGSkillManager loaded = LoadFrom<CRPGSkillManager>(bytes);
  EXPECT_EQ(loaded.GetSkills(), skills.GetSkills());
  EXPECT_EQ(loaded.GetTopSkillListed(), 1u);
  EXPECT_EQ(DumpOf(skills), "# CRPGSkillManager #\nCrc: " + std::to_string(CrcOf(skills)) +
                                "\nListSize: 2\nSkill: 3\nSkill: 5\nTopSkillListed: 1\n# CRPGSkillManager #\n");
  // The flag is not part of the checksum.
  CRPGSkillManager plain;
  plain.AddSkill(3, false);
  plain.AddSkill(5, false);
  EXPECT_EQ(CrcOf(plain), CrcOf(skills));

  // A version 1 record loads with the flag at 0.
  const CRPGSkillManager old = LoadFrom<CRPGSkillManager>(rpgbuild::Bytes(rpgbuild::Skills{1, 0, {7}}));
  EXPECT_EQ(old.GetTopSkillListed(), 0u);
  EXPECT_TRUE(old.HasSkill(7));
  EXPECT_EQ(ErrorOf([] { LoadFrom<CRPGSkillManager>(rpgbuild::Bytes(rpgbuild::Skills{3, 0, {}})); }),
            "CRPGSkillManager::Load: wrong file version! (Version: 3)\n");
}

class RPGCanLearnSkillTest : public RPGGameDataTest {};

TEST_F(RPGCanLearnSkillTest, TheRulesInTheirOrder) {
  struct Case {
    const char* name;
    std::vector<uint32_t> known;
    uint16_t points;
    uint32_t skill;
    bool expected;
  };
  // The required number of skills is waived for a figure that knows none, which is why the first
  // case passes and the second, with one skill, fails. A prerequisite must be the very skill
  // named: knowing kSkillTier2 does not open kSkillFollowUp, knowing kSkillBasic does.
  const Case cases[] = {
      {"no skills pass any count", {}, 1, rpgdata::kSkillNeedsThree, true},
      {"one skill is not enough for three", {rpgdata::kSkillBasic}, 1, rpgdata::kSkillNeedsThree, false},
      {"four skills are", {1, 2, 3, 4}, 1, rpgdata::kSkillNeedsThree, true},
      {"no point left", {}, 0, rpgdata::kSkillBasic, false},
      {"known already", {rpgdata::kSkillBasic}, 1, rpgdata::kSkillBasic, false},
      {"prerequisite missing", {rpgdata::kSkillTier2}, 1, rpgdata::kSkillFollowUp, false},
      {"prerequisite known", {rpgdata::kSkillBasic}, 1, rpgdata::kSkillFollowUp, true},
      {"unknown to the game data", {}, 1, 4711, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRPGAvatar figure;
    figure.AddSkillPoints(c.points);
    // The skills go straight into the list, without passing the rules under test or using up
    // points.
    for (uint32_t id : c.known) figure.GetSkills().AddSkill(id, false);
    EXPECT_EQ(figure.CanLearnSkill(c.skill), c.expected);
  }
}

TEST_F(RPGCanLearnSkillTest, NoSecondTopSkillEvenAfterTheFirstIsGone) {
  // The reference points into the game data that the fixture loaded, so it may be used only while
  // the fixture lives.
  const CResSkill& skill = CResMain::Instance()->SkillGet(rpgdata::kSkillBasic);
  CRPGAvatar figure;
  figure.AddSkillPoints(2);
  EXPECT_TRUE(figure.CanLearnSkill(skill, true));
  figure.GetSkills().AddSkill(rpgdata::kSkillTier2, true);
  EXPECT_FALSE(figure.CanLearnSkill(skill, true));
  // Only a second top skill is barred; the same skill is still open as an ordinary one.
  EXPECT_TRUE(figure.CanLearnSkill(skill, false));
  figure.GetSkills().RemoveSkill(rpgdata::kSkillTier2);
  // The rule looks at the flag, which outlives the removed skill, and not at the skills now in the
  // list.
  EXPECT_FALSE(figure.CanLearnSkill(skill, true));
}
