/*
 * Pins exact results of the case and encoding conversions, then of the shared constants. Text goes
 * between UTF-8, the ANSI code page and UTF-16 in both directions, with malformed input included.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "base/BaseConstants.h"
#include "base/StringConversion.h"

TEST(StringConversion, CaseAndRoundTrips) {
  EXPECT_EQ(StringToUpper("abc_1\xE9"), "ABC_1\xE9");  // bytes without a case in the C locale stay
  EXPECT_EQ(StringToLower("MiXeD"), "mixed");
  std::u16string w = u"\u00C9COLE Z";
  EXPECT_EQ(WideToLowerInPlace(w), u"\u00E9cole z");
  // U+00F7 lies in the lower-case range but has no case. Subtracting 0x20 across the range would
  // turn it into U+00D7.
  EXPECT_EQ(WideToUpper(u"\u00E9a\u00F7"), u"\u00C9A\u00F7");

  EXPECT_EQ(Utf8ToWide(""), u"");
  EXPECT_EQ(WideToUtf8(u""), "");
  EXPECT_EQ(AnsiToWide(""), u"");
  // U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give 0xD83D and its lower ten,
  // 0x200, give 0xDE00.
  EXPECT_EQ(Utf8ToWide("\xF0\x9F\x98\x80"), std::u16string({0xD83D, 0xDE00}));
  EXPECT_EQ(WideToUtf8(std::u16string({0xD83D, 0xDE00})), "\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf8ToWide("a\xC3\xA9\xE2\x82\xAC"), u"a\u00E9\u20AC");
  // The literal is split because "b" would otherwise be read as another hex digit of the escape.
  EXPECT_EQ(Utf8ToWide("a\xFF" "b"), u"a\uFFFD" "b");
  // A sequence cut short yields one replacement character, not one for each byte.
  EXPECT_EQ(Utf8ToWide("\xE2\x82"), u"\uFFFD");
  EXPECT_EQ(WideToUtf8(std::u16string({0xD800, 'x'})), "\xEF\xBF\xBDx");

  EXPECT_EQ(AnsiToWide("\x80\xE9"), u"\u20AC\u00E9");
  EXPECT_EQ(WideToAnsi(u"\u20AC\u00E9\u4E00"), "\x80\xE9?");
  EXPECT_TRUE(StringEqualsNoCase("Base\\Data", "bASE\\dATA"));
  EXPECT_FALSE(StringEqualsNoCase("abc", "abd"));
}

TEST(BaseConstants, FolderNamesAndVocabularies) {
  EXPECT_EQ(kUserFolderName, "Mythbinder2");
  EXPECT_EQ(kReplayFolderName, "replays");
  EXPECT_EQ(kRpgDataFolderName, "rpgdata");
  EXPECT_EQ(ProductSaveSubFolder(kProductBase), "");
  EXPECT_EQ(ProductSaveSubFolder(kProductAddon2), "addon2");
  EXPECT_EQ(VocabularyIndex(kRichTextEntities, std::u16string_view(u"gt")), 3);
  EXPECT_EQ(VocabularyIndex(kRichTextEntities, std::u16string_view(u"nbsp")), -1);
  EXPECT_EQ(VocabularyIndex(kEffectNodeKinds, std::string_view("WaterDecal")), 8);
  uint32_t bits;
  // Comparing the bits catches a difference in the last place that a tolerant float comparison
  // would accept.
  std::memcpy(&bits, &kBuildingRotationStep, 4);
  EXPECT_EQ(bits, 0x3EA0D97Cu);
  EXPECT_EQ(kLeafRockingOffsets[29], 15);
}

