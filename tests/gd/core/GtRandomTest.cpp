/*
 * Fixes the exact number sequence of the three-word generator, its seeding, its six-byte saved
 * state and its dump. The literal values matter because a saved generator has to continue the same
 * sequence after loading.
 */
#include "gd/core/GtRandom.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/BaseChecksum32.h"
#include "base/BaseMemoryStream.h"
#include "support/TestTextOutput.h"

namespace {

std::vector<uint16_t> Draws(CGtRandom& r, uint16_t bound, int n) {
  std::vector<uint16_t> out;
  for (int i = 0; i < n; ++i) out.push_back(r.Next(bound));
  return out;
}

void ExpectGeneratorWords(const CGtRandom& r, uint16_t w1, uint16_t w2, uint16_t w3) {
  EXPECT_EQ(r.GetWord1(), w1);
  EXPECT_EQ(r.GetWord2(), w2);
  EXPECT_EQ(r.GetWord3(), w3);
}

}  // namespace

TEST(CGtRandom, RawSequenceOfSeedOne) {
  CGtRandom r(1);
  ExpectGeneratorWords(r, 1, 1001, 2001);
  // With the bound 0xFFFF the result is the new first word unscaled, here 1083.
  EXPECT_EQ(r.Next(0xFFFF), 1083);
  ExpectGeneratorWords(r, 1083, 33833, 1501);
  EXPECT_EQ(Draws(r, 0xFFFF, 5), (std::vector<uint16_t>{36281, 20947, 37204, 60823, 7658}));
}

TEST(CGtRandom, BoundedSequenceFeedsTheScaledWordBack) {
  CGtRandom r(1);
  EXPECT_EQ(r.Next(99), 1);
  // Compared with the raw draw from the same seed, the second and third words are equal, but the
  // first holds the scaled result 1 instead of 1083. The bound of one draw therefore changes the
  // draws after it.
  ExpectGeneratorWords(r, 1, 33833, 1501);
  EXPECT_EQ(r.Next(99), 50);
  ExpectGeneratorWords(r, 50, 34583, 17667);
  EXPECT_EQ(Draws(r, 99, 4), (std::vector<uint16_t>{75, 76, 32, 40}));
}

TEST(CGtRandom, BoundsAndSeeds) {
  CGtRandom zero(5);
  EXPECT_EQ(zero.Next(0), 0);
  EXPECT_EQ(zero.GetWord1(), 0);

  CGtRandom near(7);
  // The bound is inclusive: 0xFFFE itself may come out, 0xFFFF may not.
  for (int i = 0; i < 2000; ++i) ASSERT_LT(near.Next(0xFFFE), 0xFFFF);

  // The words wrap at 16 bits: 65000 + 1000 - 65536 = 464, and 65000 + 2000 - 65536 = 1464.
  ExpectGeneratorWords(CGtRandom(65000), 65000, 464, 1464);

  CGtRandom byDefault;
  CGtRandom seeded(0);
  EXPECT_EQ(byDefault.Next(0xFFFF), 1080);
  EXPECT_EQ(seeded.Next(0xFFFF), 1080);
  EXPECT_EQ(Draws(byDefault, 50, 20), Draws(seeded, 50, 20));
}

TEST(CGtRandom, StateRoundTripsAndContinuesTheSequence) {
  CGtRandom a(1234);
  a.Next(10);
  CBaseMemoryStreamOutput out;
  a.SaveState(out);
  ASSERT_EQ(out.GetSize(), 6u);

  CGtRandom b;
  CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), false);
  b.LoadState(in);
  EXPECT_EQ(Draws(a, 1000, 10), Draws(b, 1000, 10));

  // A short stream throws and leaves the state as it was.
  CGtRandom c(9);
  // Four bytes would fill two of the three words, so the check below shows that no word is
  // replaced until all of them have been read.
  CBaseMemoryStreamInput shortIn(out.GetData(), 4, false);
  EXPECT_THROW(c.LoadState(shortIn), CBaseStreamException);
  ExpectGeneratorWords(c, 9, 1009, 2009);
}

TEST(CGtRandom, DumpOfSeedOne) {
  CTestTextOutput text;
  CGtRandom(1).Dump(text);
  EXPECT_EQ(text.Text(),
            "# CGtRandom #\nCrc: 1680474803\nRandom1 : 1\nRandom2 : 1001\nRandom3 : 2001\n# \\CGtRandom #\n");
  CBaseChecksum32 crc;
  CGtRandom(1).WriteCrc(crc);
  EXPECT_EQ(crc.GetValue(), 1680474803u);
}
