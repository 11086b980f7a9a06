/*
 * Tests the table of teams and their one-way relations, both as it is edited in memory and as it
 * goes through a stream. A team binds a name to a number, a kind and a common sight value, while
 * relations are kept per ordered pair of numbers, so edits by name and by number have to agree.
 * The load tests write records of versions 1 to 4 by hand and compare the resulting maps. The
 * failure test demands that a load that throws leaves the manager as it was.
 */
#include "gd/entity/GdTeamManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "base/BaseMemoryStream.h"

namespace {

// Loads a record into an empty manager and demands that the reader ends exactly at the end of the
// data, so a version that reads a field too few fails here even if the maps come out right.
CGdTeamManager Reload(const CBaseMemoryStreamOutput& out) {
  CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), false);
  CGdTeamManager loaded;
  loaded.Load(in);
  EXPECT_TRUE(in.IsEof());
  return loaded;
}

TEST(GdTeamManager, NewTeamsAreHostileToOthersAndAlliedToThemselves) {
  CGdTeamManager tm;
  tm.AddTeam("A", {10, 1, 0});
  tm.AddTeam("B", {11, 1, 0});
  EXPECT_EQ(tm.GetRelation(10, 11), 0xFF);
  EXPECT_EQ(tm.GetRelation(11, 10), 0xFF);
  EXPECT_EQ(tm.GetRelation(10, 10), 1);
  EXPECT_EQ(tm.GetRelation(11, 11), 1);
  EXPECT_TRUE(tm.IsHostile(10, 11));
  EXPECT_TRUE(tm.IsAllied(10, 10));
  EXPECT_EQ(tm.GetRelation(10, 99), 0);  // unknown pair: neutral

  // Adding an existing name or pair again changes nothing.
  tm.SetRelation(10, 11, 0);
  tm.AddTeam("A", {10, 5, 7});
  EXPECT_EQ(tm.GetRelation(10, 11), 0);
  EXPECT_EQ(tm.GetTeamByName("A"), (SGdTeam{10, 1, 0}));
}

TEST(GdTeamManager, StandardTeamsExistAndAreMutuallyNeutral) {
  CGdTeamManager tm;
  tm.AddStandardTeams();
  EXPECT_EQ(tm.GetTeamByName("tm_Neutral"), (SGdTeam{1, 41, 0}));
  EXPECT_EQ(tm.GetTeamByName("tm_Animal"), (SGdTeam{2, 42, 0}));
  EXPECT_EQ(tm.GetTeamByName("tm_Creep"), (SGdTeam{3, 43, 0}));
  for (uint8_t a = 1; a <= 3; ++a) {
    for (uint8_t b = 1; b <= 3; ++b) EXPECT_EQ(tm.GetRelation(a, b), a == b ? 1 : 0) << int(a) << "," << int(b);
  }
  // The standard teams are neutral only among themselves: a team added later starts hostile to
  // them in both directions.
  tm.AddTeam("tm_Player1", {4, 1, 0});
  EXPECT_TRUE(tm.IsHostile(4, 3));
  EXPECT_TRUE(tm.IsHostile(3, 4));
}

TEST(GdTeamManager, SetRelationChangesOnlyStoredPairsOneWay) {
  CGdTeamManager tm;
  tm.AddTeam("one", {1, 1, 0});
  tm.AddTeam("two", {2, 1, 0});
  tm.SetRelation(2, 2, 0xFF);  // a team is never hostile to itself
  EXPECT_EQ(tm.GetRelation(2, 2), 1);
  tm.SetRelation(1, 2, 0);
  EXPECT_EQ(tm.GetRelation(1, 2), 0);
  EXPECT_EQ(tm.GetRelation(2, 1), 0xFF);
  tm.SetRelation(1, 7, 1);  // unknown pair is not created
  EXPECT_EQ(tm.GetRelations().count({1, 7}), 0u);
}

TEST(GdTeamManager, RemoveRenameAndLookups) {
  CGdTeamManager tm;
  tm.AddTeam("b_first", {5, 9, 3});
  tm.AddTeam("a_dup", {5, 8, 4});  // same number: look-ups take the first name
  tm.AddTeam("other", {6, 1, 0});
  // "a_dup" was added second but sorts before "b_first", so the look-up by number goes by name
  // order and not by the order of adding.
  EXPECT_EQ(tm.GetTeamName(5), "a_dup");
  EXPECT_EQ(tm.GetCommonSight(5), 4u);
  EXPECT_EQ(tm.GetTeamName(42), "");
  EXPECT_EQ(tm.GetTeamByName("none"), SGdTeam{});

  tm.SetCommonSight(6, 77);
  EXPECT_EQ(tm.GetCommonSight(6), 77u);
  tm.RenameTeam(6, "renamed");
  EXPECT_EQ(tm.GetTeamByName("renamed"), (SGdTeam{6, 1, 0}));
  EXPECT_EQ(tm.GetTeamByName("other"), SGdTeam{});
  tm.RenameTeam(6, "b_first");  // taken: the team keeps its name
  EXPECT_EQ(tm.GetTeamName(6), "renamed");
  tm.SetCommonSightAll(2);
  EXPECT_EQ(tm.GetCommonSight(6), 2u);

  tm.RemoveTeam(5);
  EXPECT_EQ(tm.GetTeamName(5), "b_first");  // only the first team of the number goes
  // The pairs of number 5 go with the first team removed, although "b_first" still carries that
  // number. It then reads as neutral to team 6 and even to itself.
  EXPECT_EQ(tm.GetRelation(5, 6), 0);
  EXPECT_EQ(tm.GetRelation(6, 5), 0);
  EXPECT_EQ(tm.GetRelation(5, 5), 0);
  EXPECT_EQ(tm.GetRelation(6, 6), 1);
}

// Every pair read through GetRelation matches the stored pairs (neutral
// where none is stored), whichever change came last.
void ExpectRelationsMatchStoredPairs(const CGdTeamManager& tm, const char* after) {
  // The counters are wider than the team numbers because a uint8_t would wrap from 255 to 0 and
  // the loop would not end.
  for (uint32_t a = 0; a < 256; ++a) {
    for (uint32_t b = 0; b < 256; ++b) {
      const auto it = tm.GetRelations().find({uint8_t(a), uint8_t(b)});
      const uint8_t stored = it == tm.GetRelations().end() ? kGdRelationNeutral : it->second;
      // ASSERT stops at the first wrong pair instead of reporting up to 65536 of them. It leaves
      // only this helper, so the calling test goes on.
      ASSERT_EQ(tm.GetRelation(uint8_t(a), uint8_t(b)), stored) << after << ": " << a << "," << b;
    }
  }
}

TEST(GdTeamManager, RelationLookupFollowsEveryChange) {
  CGdTeamManager tm;
  ExpectRelationsMatchStoredPairs(tm, "empty");
  tm.AddStandardTeams();
  tm.AddTeam("p4", {4, 1, 0});
  // 255 is the highest number that fits, which puts the edge of the number range under test.
  tm.AddTeam("p255", {255, 1, 0});
  ExpectRelationsMatchStoredPairs(tm, "add");
  tm.SetRelation(4, 1, kGdRelationAllied);
  tm.SetRelation(4, 9, kGdRelationAllied);  // not stored: stays neutral
  ExpectRelationsMatchStoredPairs(tm, "set");
  tm.RemoveTeam(4);
  ExpectRelationsMatchStoredPairs(tm, "remove");
  EXPECT_EQ(tm.GetRelation(4, 255), kGdRelationNeutral);

  // The record is written after team 4 was removed, so the pairs of 4 found after the load come
  // from the receiving manager alone.
  CBaseMemoryStreamOutput out;
  tm.Save(out);
  CGdTeamManager loaded;
  loaded.AddTeam("p4", {4, 1, 0});  // kept: a load inserts without replacing
  loaded.SetRelation(4, 4, 0);
  CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), false);
  loaded.Load(in);
  ExpectRelationsMatchStoredPairs(loaded, "load");
  EXPECT_TRUE(loaded.IsHostile(1, 255));

  // The copy needs relations of its own for look-ups: removing team 255 from it must not show in
  // the manager it was copied from.
  CGdTeamManager copy = loaded;
  copy.RemoveTeam(255);
  ExpectRelationsMatchStoredPairs(copy, "copy");
  ExpectRelationsMatchStoredPairs(loaded, "original");
}

TEST(GdTeamManager, SaveWritesVersionFourAndLoadsBack) {
  CGdTeamManager tm;
  tm.AddStandardTeams();
  tm.AddTeam("tm_Player", {4, 2, 0});
  // Four different bytes, so a common sight value stored in a narrower field would not load back
  // equal.
  tm.SetCommonSight(4, 0x01020304);
  tm.SetRelation(4, 1, 1);
  CBaseMemoryStreamOutput out;
  tm.Save(out);
  // version, 16 relations x 3, 4 teams
  const uint32_t names = 10 + 9 + 8 + 9;
  // Besides its name each team takes 10 bytes: 4 for the name's length, 1 for the number, 1 for
  // the kind and 4 for the common sight. With 36 bytes of names the whole record has 129 bytes.
  ASSERT_EQ(out.GetSize(), 1u + 2 + 16 * 3 + 2 + 4 * 10 + names);
  EXPECT_EQ(out.GetData()[0], 4);
  EXPECT_EQ(Reload(out), tm);
}

struct SLoadCase {
  const char* name;
  std::function<void(CBaseMemoryStreamOutput&)> write;
  CGdTeamManager::TeamMap teams;
  CGdTeamManager::RelationMap relations;
};

void WriteRelations(CBaseMemoryStreamOutput& out) {
  StreamWrite<uint16_t>(out, 2);
  // Two triples of from, to and relation. The value 0x80 is neither neutral, allied nor 0xFF and
  // has to come through a load unchanged.
  for (uint8_t v : {2, 7, 0x80, 7, 2, 1}) StreamWrite<uint8_t>(out, v);
}

TEST(GdTeamManager, LoadsEveryStoredVersion) {
  const CGdTeamManager::RelationMap relations = {{{2, 7}, 0x80}, {{7, 2}, 1}};
  const SLoadCase cases[] = {
      {"v1",
       [](CBaseMemoryStreamOutput& out) {
         // Version 1 ends after the relations, so the teams are derived from the numbers in the
         // pairs: 2 and 7 become teams named "2" and "7" with kind 1.
         StreamWrite<uint8_t>(out, 1);
         WriteRelations(out);
       },
       {{"2", {2, 1, 0}}, {"7", {7, 1, 0}}},
       relations},
      {"v2",
       [](CBaseMemoryStreamOutput& out) {
         // Version 2 adds names but no kinds. Every team gets kind 1, even number 2, which later
         // versions turn into 42.
         StreamWrite<uint8_t>(out, 2);
         WriteRelations(out);
         StreamWrite<uint16_t>(out, 2);
         StreamWriteString(out, "animals");
         StreamWrite<uint8_t>(out, 2);
         StreamWriteString(out, "mine");
         StreamWrite<uint8_t>(out, 7);
       },
       {{"animals", {2, 1, 0}}, {"mine", {7, 1, 0}}},
       relations},
      {"v3",
       [](CBaseMemoryStreamOutput& out) {
         // From version 3 on the kind is stored. The 7 written for team 2 is overruled by the
         // standard kind 42, while the 9 of team 7 is kept.
         StreamWrite<uint8_t>(out, 3);
         WriteRelations(out);
         StreamWrite<uint16_t>(out, 2);
         StreamWriteString(out, "animals");
         StreamWrite<uint8_t>(out, 2);
         StreamWrite<uint8_t>(out, 7);
         StreamWriteString(out, "mine");
         StreamWrite<uint8_t>(out, 7);
         StreamWrite<uint8_t>(out, 9);
       },
       {{"animals", {2, 42, 0}}, {"mine", {7, 9, 0}}},
       relations},
      {"v4",
       [](CBaseMemoryStreamOutput& out) {
         StreamWrite<uint8_t>(out, 4);
         WriteRelations(out);
         StreamWrite<uint16_t>(out, 2);
         StreamWriteString(out, "animals");
         StreamWrite<uint8_t>(out, 2);
         StreamWrite<uint8_t>(out, 7);  // standard team: kind becomes 42
         StreamWrite<uint32_t>(out, 5);
         StreamWriteString(out, "mine");
         StreamWrite<uint8_t>(out, 7);
         StreamWrite<uint8_t>(out, 9);
         StreamWrite<uint32_t>(out, 6);
       },
       {{"animals", {2, 42, 5}}, {"mine", {7, 9, 6}}},
       relations},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CBaseMemoryStreamOutput out;
    c.write(out);
    const CGdTeamManager tm = Reload(out);
    EXPECT_EQ(tm.GetTeams(), c.teams);
    EXPECT_EQ(tm.GetRelations(), c.relations);
  }
}

TEST(GdTeamManager, BadRecordsThrowAndChangeNothing) {
  CGdTeamManager tm;
  tm.AddStandardTeams();
  const CGdTeamManager before = tm;

  CBaseMemoryStreamOutput unknown;
  // One above the version that Save writes. The relations behind it are well formed, so the
  // version alone has to cause the throw.
  StreamWrite<uint8_t>(unknown, 5);
  WriteRelations(unknown);
  CBaseMemoryStreamInput in1(unknown.GetData(), unknown.GetSize(), false);
  EXPECT_THROW(tm.Load(in1), std::runtime_error);
  EXPECT_EQ(tm, before);

  CBaseMemoryStreamOutput full;
  CGdTeamManager other;
  other.AddTeam("x", {9, 1, 0});
  other.AddTeam("y", {10, 1, 0});
  other.Save(full);
  // Three bytes end right after the relation count, before the first promised pair. One byte less
  // than the whole cuts into the last team's common sight, when all else has been read, so the
  // load may not store into the manager while it is still reading.
  for (uint32_t cut : {3u, full.GetSize() - 1}) {
    CBaseMemoryStreamInput in(full.GetData(), cut, false);
    EXPECT_ANY_THROW(tm.Load(in)) << cut;
    EXPECT_EQ(tm, before) << cut;
  }
}

}  // namespace
