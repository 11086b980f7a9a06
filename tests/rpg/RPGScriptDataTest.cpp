/*
 * Checks script variables on their own and then the container that holds them with the time
 * stamps. A variable carries a type, a text and an integer, and the type decides which of the two
 * its value is read from. The container keeps variables in byte order of their names, so the bytes
 * saved and the checksum do not depend on the order of insertion. Loading treats its two parts
 * differently: variables are merged and time stamps replaced.
 */
#include <gtest/gtest.h>

#include <climits>

#include "RPGTestFixture.h"
#include "rpg/RPGScriptData.h"
#include "support/RPGRecordWriter.h"

using namespace rpgtest;

// The reader skips leading white space, takes one sign and stops at the first character that is no
// digit. Values out of range stick at the nearest limit, where the result of C's atoi would be
// undefined.
TEST(RPGScriptVariableTest, TextReadsAsCsAtoiWithoutOverflow) {
  struct Case {
    const char* text;
    int32_t expected;
  };
  // In "- 3" the space after the sign ends the number before any digit, giving 0. 2147483648 is
  // one above the maximum and is held there, while -2147483648 just fits. Leading zeros do not
  // count towards overflow, so the long text ending in 12 still reads as 12.
  for (const Case& c : {Case{"12abc", 12}, Case{"  -7x", -7}, Case{"abc", 0}, Case{"", 0}, Case{"+5", 5},
                        Case{" \t\n42", 42}, Case{"- 3", 0}, Case{"2147483647", INT32_MAX},
                        Case{"2147483648", INT32_MAX}, Case{"-2147483648", INT32_MIN},
                        Case{"-99999999999999999999", INT32_MIN}, Case{"000000000000000000012", 12}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RPGTextToInt(c.text), c.expected);
    EXPECT_EQ(CRPGScriptVariable("v", c.text).GetIntegerValue(), c.expected);
  }
  // For type 9 neither the text "12" nor the integer 5 is used, and the value is 0.
  EXPECT_EQ(CRPGScriptVariable("v", 9, "12", 5).GetIntegerValue(), 0);
}

TEST(RPGScriptVariableTest, ValueTextsEqualityAndOrder) {
  // The four cover no value, an integer, a text and a type the class does not know, whose value
  // text is empty.
  const CRPGScriptVariable nil("a"), ten("b", 10), nine("c", std::string("9")), odd("d", 7, "x", 1);
  EXPECT_EQ(nil.GetValueText(), "nil");
  EXPECT_EQ(ten.GetValueText(), "10");
  EXPECT_EQ(nine.GetValueText(), "9");
  EXPECT_EQ(odd.GetValueText(), "");
  // Different types compare their texts: "10" before "9".
  EXPECT_TRUE(ten < nine);
  EXPECT_FALSE(nine < ten);
  EXPECT_TRUE(CRPGScriptVariable("x", -3) < CRPGScriptVariable("y", 2));
  // A text that is the beginning of another sorts before it.
  EXPECT_TRUE(CRPGScriptVariable("x", std::string("ab")) < CRPGScriptVariable("y", std::string("abc")));
  // Two variables without a value are equivalent, so neither is less than the other, as a strict
  // ordering needs.
  EXPECT_FALSE(nil < CRPGScriptVariable("z"));
  EXPECT_TRUE(CRPGScriptVariable("x", 10) == ten);  // names are not compared
  // Name and integer agree with ten here, but type and text differ, and that makes them unequal.
  EXPECT_FALSE(CRPGScriptVariable("b", 10, "t", 10) == ten);
}

TEST(RPGScriptDataTest, SettingFromTextKeepsTheTypeOfAVariable) {
  CRPGScriptData data;
  data.AddVariable("text", CRPGScriptVariable("text", std::string("old")));
  // The variable holds text, so all of "12abc" is kept, and the 12 appears only when it is read as
  // an integer.
  data.SetVariableFromText("text", "12abc");
  // A name not yet present becomes an integer variable, and only the number read from the text is
  // kept.
  data.SetVariableFromText("fresh", "  -7x");
  data.AddVariable("fresh", CRPGScriptVariable("fresh", 99));  // an existing name stays
  const CRPGScriptVariable* text = data.FindVariable("text");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetType(), CRPGScriptVariable::kText);
  EXPECT_EQ(text->GetStringValue(), "12abc");
  EXPECT_EQ(text->GetIntegerValue(), 12);
  const CRPGScriptVariable* fresh = data.FindVariable("fresh");
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->GetType(), CRPGScriptVariable::kInteger);
  EXPECT_EQ(fresh->GetIntegerValue(), -7);
  EXPECT_EQ(fresh->GetStringValue(), "");
  // Names are case-sensitive, and an absent one gives a null pointer.
  EXPECT_EQ(data.FindVariable("Fresh"), nullptr);
}

TEST(RPGScriptDataTest, NamesAreOrderedByTheirBytesWhateverTheHistory) {
  // Bytes compare as unsigned, so 0xE9 sorts after all the ASCII letters; compared as signed it
  // would be negative and come first. "B" (0x42) precedes "a" (0x61) for the same reason of plain
  // byte order.
  const std::vector<std::string> names = {"b", "a", "\xE9t\xE9", "B", "ab"};
  CRPGScriptData forward, backward;
  for (const std::string& n : names) forward.AddVariable(n, CRPGScriptVariable(n, 1));
  for (auto it = names.rbegin(); it != names.rend(); ++it) backward.AddVariable(*it, CRPGScriptVariable(*it, 1));
  std::vector<std::string> order;
  for (const auto& entry : forward.GetVariables()) order.push_back(entry.first);
  EXPECT_EQ(order, (std::vector<std::string>{"B", "a", "ab", "b", "\xE9t\xE9"}));
  EXPECT_EQ(SaveBytes(forward), SaveBytes(backward));
  EXPECT_EQ(CrcOf(forward), CrcOf(backward));
}

TEST(RPGScriptDataTest, LoadingMergesVariablesAndReplacesTimeStamps) {
  rpgbuild::ScriptData first;
  // The fields are version, name, type, text and integer.
  first.variables = {{0, "v", 1, "", 1}, {3, "w", 2, "t", 0}};  // any variable version is read
  first.stamps = {{"s", 10, 1}, {"s", 11, 0}};
  rpgbuild::ScriptData second;
  // The second record repeats "v" with 2 and brings a new "x".
  second.variables = {{0, "v", 1, "", 2}, {0, "x", 0, "", 0}};
  second.stamps = {{"u", 20, 0}};

  CRPGScriptData data;
  for (const rpgbuild::ScriptData* record : {&first, &second}) {
    auto in = InputOf(rpgbuild::Bytes(*record));
    data.Load(*in);
    EXPECT_TRUE(in->IsEof());
  }
  // The variable already present wins, so "v" stays 1. With "w" and "x" that makes three
  // variables.
  EXPECT_EQ(data.FindVariable("v")->GetIntegerValue(), 1);
  EXPECT_EQ(data.GetVariables().size(), 3u);
  // Both stamps named "s" are gone, and only "u" from the second record is left.
  ASSERT_EQ(data.GetTimeStamps().size(), 1u);
  EXPECT_EQ(data.GetTimeStamps().begin()->second.Time, 20u);

  CRPGScriptData once = LoadFrom<CRPGScriptData>(rpgbuild::Bytes(first));
  EXPECT_EQ(once.GetTimeStamps().at("s").Time, 10u);  // a repeated name keeps the first
  // Reset clears the enabled flag, and setting a time raises it again.
  once.GetTimeStamps().at("s").Reset();
  EXPECT_EQ(once.GetTimeStamps().at("s").Enabled, 0u);
  once.GetTimeStamps().at("s").Set(30);
  EXPECT_EQ(once.GetTimeStamps().at("s").Enabled, 1u);
  // The round trip starts from a changed stamp, so time 30 and the flag have to be stored as well.
  const CRPGScriptData again = LoadFrom<CRPGScriptData>(SaveBytes(once));
  EXPECT_EQ(SaveBytes(again), SaveBytes(once));
  EXPECT_EQ(DumpOf(again), DumpOf(once));

  first.version = 1;
  // Caught by hand because the text of the message is checked too; EXPECT_THROW would only check
  // the type.
  try {
    LoadFrom<CRPGScriptData>(rpgbuild::Bytes(first));
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "CRPGScriptData::Load: wrong version!");
  }
}

TEST(RPGScriptDataTest, DumpSeparatesVariablesWithDashes) {
  CRPGScriptData data;
  data.AddVariable("a", CRPGScriptVariable("a", -4));
  // A stamp built with a name and a time starts enabled, as the dump below shows.
  data.GetTimeStamps().emplace("t", CRPGScriptData::SRPGScriptTimeStamp("t", 7));
  const CRPGScriptVariable& a = *data.FindVariable("a");
  const std::string dashes(89, '-');
  // The checksums are computed, not written out, so this test fixes the layout of the dump and
  // leaves their values to others.
  const std::string stampCrc = std::to_string(CrcOf(data.GetTimeStamps().at("t")));
  EXPECT_EQ(DumpOf(data), "# CRPGScriptData #\nCrc: " + std::to_string(CrcOf(data)) +
                              "\nNum script variables: 1\nScript variable name: a # CRPGScriptVariable #\nCrc: " +
                              std::to_string(CrcOf(a)) +
                              "\nName: a\nType: 1\nStringValue: \nIntegerValue: -4\n# \\CRPGScriptVariable #\n" + dashes +
                              "\nNum time stamps: 1\ntime stamp name: t # CRPGScriptData::SRPGScriptTimeStamp #\nCrc: " +
                              stampCrc + "\nName: t\nTime: 7\nEnabled: 1\n# \\CRPGScriptData::SRPGScriptTimeStamp #\n"
                              "# \\CRPGScriptData #\n");
}

TEST(RPGScriptDataTest, WatchListAndLogs) {
  CRPGScriptData data;
  data.AddVariable("mf_Dom_Map", CRPGScriptVariable("mf_Dom_Map", 3));
  data.AddVariable("mf_Gold", CRPGScriptVariable("mf_Gold", std::string("12 coins")));
  // A variable without a value; the log below writes it as 0.
  data.AddVariable("other", CRPGScriptVariable("other"));
  data.SetWatchFilter("mf_");
  EXPECT_EQ(data.GetWatchList(), (std::vector<std::string>{"mf_Dom_Map", "mf_Gold"}));
  EXPECT_EQ(data.GetWatchFilter(), "mf_");
  // The description uses the value text, so "12 coins" appears whole, whereas the logs further
  // down write the integer 12.
  EXPECT_EQ(data.DescribeWatchedVariables(), "\nmf_Dom_Map: 3\nmf_Gold: 12 coins");
  data.ClearWatchList();
  EXPECT_EQ(data.DescribeWatchedVariables(), "");

  CTestTextOutput log;
  // The log covers variables outside the watch filter too, and its first column repeats the number
  // passed in.
  data.WriteVariablesLog(log, -2);
  EXPECT_EQ(log.Text(), "-2;mf_Dom_Map;3\n-2;mf_Gold;12\n-2;other;0\n");
  CTestTextOutput matching;
  // "Gold" stands at the end of "mf_Gold", so the match is not tied to the start of a name.
  data.WriteMatchingVariables(matching, "Gold");
  EXPECT_EQ(matching.Text(), "mf_Gold == 12\n");
}
