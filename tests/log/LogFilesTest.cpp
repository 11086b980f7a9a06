// The game-setup record, replay files and team setups: their stored forms
// and their errors.
#include <gtest/gtest.h>

#include <fstream>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "base/CnkFileInput.h"
#include "base/CnkException.h"
#include "base/CnkFileOutput.h"
#include "base/DbgLogger.h"
#include "log/LogGameSetup.h"
#include "log/LogMovie.h"
#include "log/LogTeamSetup.h"
#include "support/LogTestSession.h"
#include "content/TempFolder.h"

namespace {
std::vector<uint8_t> OutBytes(const CBaseMemoryStreamOutput& out) {
  return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetSize());
}

// The temporary stream is destroyed at the end of the statement, so the file is flushed and closed
// before a test opens it. An existing file is replaced, which lets the movie test reuse one path.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// Gives back the exception's text, or an empty string when nothing was thrown, so a missing
// exception fails the comparison with the expected message.
std::string Error(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}
}  // namespace

TEST(SGameSetup, DefaultRecordStoresTheFixedPartAndAnEmptyTeamRecord) {
  const SGameSetup setup;
  CBaseMemoryStreamOutput out;
  setup.Save(out);
  CBaseMemoryStreamOutput teams;
  CGdTeamManager().Save(teams);
  // The first two bytes are the default seed, 0x8DF9 = 36345. The team part is taken from a
  // default manager's own Save, so this test does not depend on that layout.
  std::vector<uint8_t> expected = {0xF9, 0x8D, 0x02, 0x00, 0x02, 0x01, 0x00, 0x64, 0x00, 0x00, 0x00};
  const std::vector<uint8_t> teamBytes = OutBytes(teams);
  expected.insert(expected.end(), teamBytes.begin(), teamBytes.end());
  EXPECT_EQ(OutBytes(out), expected);

  CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), false);
  const SGameSetup back(in);
  EXPECT_EQ(back.Seed, 36345);
  EXPECT_EQ(back.GameMode, 0u);
  // The stream ends right after the team record, which reads as no players.
  EXPECT_TRUE(back.Players.empty());
  EXPECT_EQ(back.TeamManager, CGdTeamManager());
}

TEST(SGameSetup, PlayersRoundTripInOrderAndWideFieldsKeepTheirLowByte) {
  CTestLogSession kit;  // the game data the role-playing records read
  SGameSetup setup = LogTestGameSetup(3, true);
  // The last two numbers are wider than their stored byte: 0x105 comes back as Fraction 5 and
  // 0x201 as Type 1.
  setup.Players.emplace_back("Third", 7, 3, 4, 2, 0x105, 0x201, CRPGData());
  setup.Players[0].StartLocation = "portal_a";
  setup.Players[0].RPGData.AddCoins(77);
  CBaseMemoryStreamOutput out;
  setup.Save(out);
  CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), false);
  const SGameSetup back(in);
  ASSERT_EQ(back.Players.size(), 3u);
  EXPECT_EQ(back.Players[0].Name, "Human");
  EXPECT_EQ(back.Players[0].StartLocation, "portal_a");
  EXPECT_EQ(back.Players[0].RPGData.GetCoins(), 77u);
  EXPECT_EQ(back.Players[1].Type, 2u);
  EXPECT_EQ(back.Players[2].Fraction, 5u);
  EXPECT_EQ(back.Players[2].Type, 1u);
  EXPECT_EQ(back.TeamManager, setup.TeamManager);

  // Trailing bytes that are not a player entry fail; a copy is deep.
  std::vector<uint8_t> bad = OutBytes(out);
  // One extra byte after the last player is taken for the start of another entry, which then
  // cannot be read in full.
  bad.push_back(1);
  CBaseMemoryStreamInput badIn(bad.data(), static_cast<uint32_t>(bad.size()), false);
  EXPECT_ANY_THROW(SGameSetup{badIn});
  SGameSetup copy = setup;
  // Shortening the copy must leave the original at three players.
  copy.Players.pop_back();
  EXPECT_EQ(setup.Players.size(), 3u);
}

TEST(CLogMovie, HeaderStepsAndErrors) {
  CTestTempFolder tmp(true);
  CTestLogSession kit;
  const std::string path = tmp.Path() + "/a.zrv";
  SGameSetup setup = LogTestGameSetup();
  SLogMovieInfo info;
  info.FilePath = path;
  info.MapName = "maps/m.map";
  // Only a pointer is stored, so the setup has to outlive each recorder or player that uses this
  // info.
  info.Setup = &setup;
  {
    // The recorder lives in its own block, so it is destroyed before the file is read back below.
    CLogMovieRecorder recorder(info);
    recorder.WriteStep(1, 0, nullptr);
    const uint8_t cmd[4] = {0xD2, 0x0F, 0, 0};
    // This step carries four bytes of command data, the frame of id 4050; the steps around it
    // carry none. The steps must rise from record to record, though gaps such as 1 to 4 are
    // allowed.
    recorder.WriteStep(4, 4, cmd);
    recorder.WriteStep(9, 0, nullptr);
  }
  std::ifstream f(path, std::ios::binary);
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(f)), {});
  // The magic is followed by the version as a 32-bit number, 0xC8 = 200, the value named in the
  // version error below. Only these first eleven bytes are compared.
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 11),
            (std::vector<uint8_t>{'Z', 'R', 'V', 0xC8, 0, 0, 0, 0x9E, 0x4F, 0x01, 0}));
  EXPECT_TRUE(IsMovieFile(path));

  CLogMoviePlayer player(info);
  EXPECT_EQ(player.GetMapName(), "maps/m.map");
  EXPECT_EQ(player.GetGameSetup().Players.size(), 1u);
  // The length is the step of the last record, 9, not the number of records, and it is known
  // before the first Read.
  EXPECT_EQ(player.GetMovieLength(), 9u);
  uint32_t step = 0;
  CBaseMemoryStreamOutput bytes;
  ASSERT_TRUE(player.Read(step, bytes));
  EXPECT_EQ(step, 1u);
  ASSERT_TRUE(player.Read(step, bytes));
  EXPECT_EQ(step, 4u);
  EXPECT_EQ(bytes.GetSize(), 4u);
  ASSERT_TRUE(player.Read(step, bytes));
  // After the third record Read returns false. A clean end is not an error, unlike the damaged
  // tails at the end of this test.
  EXPECT_FALSE(player.Read(step, bytes));
  EXPECT_TRUE(player.IsAtEnd());

  // Sizes, magic and version.
  SLogMovieInfo other = info;
  other.FilePath = tmp.Path() + "/b.zrv";
  // Twelve bytes are refused for their size even though magic and version are right. The next
  // file, one byte longer, gets past that check and is refused as not being a movie.
  WriteFile(other.FilePath, {'Z', 'R', 'V', 0xC8, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(Error([&] { CLogMoviePlayer p(other); }),
            "CLogMoviePlayer::Constructor: File to small for movie (" + other.FilePath + ")");
  // IsMovieFile answers false for such a file, where the player's constructor throws.
  EXPECT_FALSE(IsMovieFile(other.FilePath));
  WriteFile(other.FilePath, {'Z', 'R', 'V', 0xC8, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_NE(Error([&] { CLogMoviePlayer p(other); }).find("File is not a movie"), std::string::npos);
  WriteFile(other.FilePath, {'Z', 'R', 'X', 0xC8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(Error([&] { CLogMoviePlayer p(other); }),
            "CLogMoviePlayer::Constructor: File is not a movie (" + other.FilePath + ")");
  // The magic is right here, so the version decides: 0xC9 is 201.
  WriteFile(other.FilePath, {'Z', 'R', 'V', 0xC9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(Error([&] { CLogMoviePlayer p(other); }),
            "CLogMoviePlayer::Constructor: Movie has different gameversion (is: 201 should: 200)");
  other.FilePath = tmp.Path() + "/missing.zrv";
  EXPECT_EQ(Error([&] { CLogMoviePlayer p(other); }),
            "CLogMoviePlayer::Constructor: Cannot open: (" + other.FilePath + ")");

  // A record whose step does not go up, and one longer than the file.
  for (const std::vector<uint8_t>& tail :
       {std::vector<uint8_t>{4, 0, 0, 0, 0, 0, 0, 0}, std::vector<uint8_t>{20, 0, 0, 0, 200, 0, 0, 0, 1}}) {
    // Each tail follows the three good records of the valid file. The first has step 4, which does
    // not rise above 9; the second has step 20 and claims 200 bytes of data but holds one.
    std::vector<uint8_t> broken = file;
    broken.insert(broken.end(), tail.begin(), tail.end());
    other.FilePath = tmp.Path() + "/c.zrv";
    WriteFile(other.FilePath, broken);
    CLogMoviePlayer p(other);
    // The constructor accepts the damaged file and the good records still read, so the error has
    // to come from the fourth Read.
    for (int i = 0; i < 3; ++i) p.Read(step, bytes);
    EXPECT_EQ(Error([&] { p.Read(step, bytes); }), "CLogMoviePlayer::Read: Cannot read data from movie.");
  }
}

TEST(CLogMovie, MapNamesAreCleanedAndChecked) {
  // Only the part after the last separator is kept, with both kinds of slash counting as one, and
  // ':' and '?' each become '_'. Leading dots are dropped, as the next case shows.
  EXPECT_EQ(LogCleanMapNameForFile("maps\\camp/../m1:x?.map"), "m1_x_.map");
  EXPECT_EQ(LogCleanMapNameForFile("..hidden"), "hidden");
  EXPECT_TRUE(LogIsSafeMapPath("base/maps/m1.map"));
  // Refused are parent steps with either kind of slash, a leading slash, a drive letter and the
  // empty path. A plain relative path passes.
  EXPECT_FALSE(LogIsSafeMapPath("../m1.map"));
  EXPECT_FALSE(LogIsSafeMapPath("a\\..\\b"));
  EXPECT_FALSE(LogIsSafeMapPath("/etc/m"));
  EXPECT_FALSE(LogIsSafeMapPath("C:m"));
  EXPECT_FALSE(LogIsSafeMapPath(""));
}

TEST(CLogTeamSetup, StandardTeamsAndFreeNumbers) {
  CLogTeamSetup setup;
  // A new setup already holds teams 1 to 3 with the kinds 41 to 43, so the first added team gets
  // number 4.
  ASSERT_EQ(setup.GetTeamCount(), 3u);
  EXPECT_EQ(setup.TeamGet(kGdTeamNeutral).Number, 1);
  EXPECT_EQ(setup.TeamGet(1).Kind, 41);
  EXPECT_EQ(setup.TeamGet(2).Kind, 42);
  EXPECT_EQ(setup.TeamGet(3).Kind, 43);
  EXPECT_EQ(setup.GetTeamManager().GetRelation(1, 2), kGdRelationNeutral);
  EXPECT_EQ(setup.AddTeam("left", 1), 4);
  EXPECT_EQ(setup.AddTeam("right", 1), 5);
  EXPECT_TRUE(setup.GetTeamManager().IsHostile(4, 1));
  setup.RemoveTeam(kGdTeamCreep);
  EXPECT_TRUE(setup.HasTeam(3));
  // No number is passed: the team is found by its name regardless of case, and the new spelling
  // replaces the old one.
  setup.SetTeamName("LEFT");
  EXPECT_EQ(setup.TeamGet(4).Name, "LEFT");

  // The result is not simply the lowest unused number: {1, 2, 3, 7} gives 6 although 4 is unused,
  // and {3, 4} gives 5 although 1 is. {254, 255} gives 0.
  const struct {
    std::vector<uint8_t> numbers;
    uint8_t free;
  } cases[] = {{{1, 2, 3, 7}, 6}, {{3}, 1}, {{1}, 2}, {{2, 2}, 1}, {{3, 4}, 5}, {{}, 1}, {{254, 255}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.numbers.size());
    EXPECT_EQ(CLogTeamSetup::FreeTeamNumber(c.numbers), c.free);
  }
  EXPECT_EQ(Error([&] { setup.TeamGet(9); }), "CLogTeamSetup::TeamGet: illegal team (Team: 9)");
  CLogTeamSetupList list;
  list.Add(setup);
  // The list holds one setup, so index 1 does not exist, yet the message names the team. In the
  // next call setup and team exist but the team has no slot, so the message names the player.
  EXPECT_EQ(Error([&] { list.GetPlayer(1, 4, 0); }), "CLogTeamSetupList::GetPlayer: illegal team (Team: 4)");
  EXPECT_EQ(Error([&] { list.GetPlayer(0, 4, 0); }), "CLogTeamSetupList::GetPlayer: illegal Player (Player: 0)");
}

TEST(CLogTeamSetup, OlderVersionsAndKindsOnReading) {
  // Version 2: no team kind, no slot colour.
  CBaseMemoryStreamOutput v2;
  // Built field by field because Save writes version 3 and cannot produce this older form.
  StreamWrite<uint8_t>(v2, 2);
  StreamWriteString(v2, "old");
  StreamWrite<uint8_t>(v2, 1);
  StreamWriteString(v2, "left");
  StreamWrite<uint8_t>(v2, 4);
  StreamWrite<uint8_t>(v2, 1);
  StreamWrite<uint8_t>(v2, 1);
  StreamWriteString(v2, "pl_Human");
  StreamWrite<uint8_t>(v2, 3);
  StreamWriteString(v2, "kit1");
  CGdTeamManager().Save(v2);
  CBaseMemoryStreamInput in(v2.GetData(), v2.GetSize(), false);
  const CLogTeamSetup old(in);
  EXPECT_TRUE(in.IsEof());
  // Both values missing from version 2 are filled with 1 on reading.
  EXPECT_EQ(old.TeamGet(4).Kind, 1);
  EXPECT_EQ(old.TeamGet(4).Slots.at(0).Color, 1);
  EXPECT_EQ(old.TeamGet(4).Slots.at(0).Fraction, 3u);
  CBaseMemoryStreamOutput v3;
  old.Save(v3);
  // Saving uses the current version, whatever version the setup was read from.
  EXPECT_EQ(v3.GetData()[0], 3);

  // Version 3 fixes the kinds of teams 1 to 3.
  CLogTeamSetup setup;
  // The index counts from 0, so this is team 2. The stored 7 is replaced by 42 when the setup is
  // read.
  setup.GetTeams()[1].Kind = 7;
  CBaseMemoryStreamOutput out;
  setup.Save(out);
  CBaseMemoryStreamInput in3(out.GetData(), out.GetSize(), false);
  EXPECT_EQ(CLogTeamSetup(in3).TeamGet(2).Kind, 42);

  // The version byte is checked before anything else, so the bytes behind it do not matter.
  const std::vector<uint8_t> v9 = {9, 0, 0, 0, 0};
  CBaseMemoryStreamInput in9(v9.data(), 5, false);
  EXPECT_EQ(Error([&] { CLogTeamSetup s(in9); }), "CLogTeamSetup::CLogTeamSetup: wrong version! (Version: 9)");
}

TEST(CLogMapDescription, ChunkAndDefaults) {
  CTestTempFolder tmp(true);
  const std::string path = tmp.Path() + "/d.cnk";
  {
    // List and description go into one file, and the block makes sure the writer is closed and
    // gone before the reader opens it.
    CCnkFileOutput out(path, 0, 1, false);
    CLogTeamSetupList list;
    list.Add(LogTestTeamSetup());
    list.Save(out);
    CLogMapDescription d;
    d.SetKind(2);
    d.SetTitle("t");
    d.SetPreview({2, 3, LogBlankTga(2, 3)});
    d.Save(out);
    ASSERT_TRUE(out.Close());
  }
  CCnkFileInput in(path);
  const CLogTeamSetupList list = CLogTeamSetupList::Load(in);
  ASSERT_EQ(list.GetCount(), 1u);
  // The arguments are setup index, team number and slot index, so this is the second slot of team
  // 4.
  EXPECT_EQ(list.GetPlayer(0, 4, 1).Name, "pl_AI");
  const CLogMapDescription d(in);
  EXPECT_EQ(d.GetKind(), 2);
  EXPECT_EQ(d.GetTitle(), "t");
  EXPECT_EQ(d.GetPreview().Width, 2u);
  EXPECT_EQ(d.GetPreview().Height, 3u);

  // A file without chunks: both readers fall back to an empty list or default values instead of
  // throwing. LoadMapTeamSetupList, tested below, reports the missing chunk as an error.
  const std::string empty = tmp.Path() + "/e.cnk";
  { CCnkFileOutput out(empty, 0, 1, false); ASSERT_TRUE(out.Close()); }
  CCnkFileInput none(empty);
  EXPECT_EQ(CLogTeamSetupList::Load(none).GetCount(), 0u);
  const CLogMapDescription defaults(none);
  EXPECT_EQ(defaults.GetKind(), 1);
  EXPECT_EQ(defaults.GetUserMap(), 0u);
  EXPECT_EQ(defaults.GetMinLevel(), 0u);
  EXPECT_EQ(defaults.GetMaxLevel(), 30u);
}

TEST(LoadMapTeamSetupList, ReadsTheMapsListAndFailsWithTheReadersErrorLeavingTheListAsItWas) {
  CTestTempFolder tmp(true);
  CLogTeamSetupList teams;
  teams.Add(LogTestTeamSetup());
  // Writes a chunk file, lets the caller fill it and returns its path. It uses EXPECT because a
  // fatal ASSERT cannot be used in a function that returns a value.
  auto chunkFile = [&](const std::string& name, const std::function<void(CCnkFileOutput&)>& fill) {
    const std::string path = tmp.Path() + "/" + name;
    CCnkFileOutput out(path, 0, 1, false);
    fill(out);
    EXPECT_TRUE(out.Close());
    return path;
  };
  const std::string good = chunkFile("good.map", [&](CCnkFileOutput& out) { teams.Save(out); });
  const std::string none = chunkFile("none.map", [](CCnkFileOutput&) {});
  // A list that claims a second setup it does not hold.
  const std::string cut = chunkFile("cut.map", [&](CCnkFileOutput& out) {
    CBaseMemoryStreamOutput* s = out.BeginChunk(kLogChunkTeamSetup, 0, 3, 64);
    // The count says two setups but only one follows. The chunk itself is closed properly, so the
    // failure comes from the list and not from the chunk file.
    StreamWrite<uint32_t>(*s, 2);
    LogTestTeamSetup().Save(*s);
    out.EndChunk();
  });
  const std::string junk = tmp.Path() + "/junk.map";
  WriteFile(junk, {1, 2, 3});

  CLogTeamSetupList list;
  LoadMapTeamSetupList(good, list);
  ASSERT_EQ(list.GetCount(), 1u);
  EXPECT_EQ(list.GetPlayer(0, 4, 1).Name, "pl_AI");

  // -1: the list's own error (a count past the bytes left).
  struct SCase {
    std::string path;
    int32_t code;
  };
  for (const SCase& c : {SCase{tmp.Path() + "/missing.map", CCnkException::kFileNotFound},
                         SCase{junk, CCnkException::kInvalidFile}, SCase{cut, -1},
                         SCase{none, CCnkException::kChunkNotFound}}) {
    SCOPED_TRACE(c.path);
    // Filled again before each case, so the checks after the failed load do not depend on what the
    // case before left behind.
    LoadMapTeamSetupList(good, list);
    try {
      LoadMapTeamSetupList(c.path, list);
      // Reached only when the load did not throw. It records a failure without ending the loop, so
      // the other cases still run.
      ADD_FAILURE() << "read";
    } catch (const CCnkException& e) {
      EXPECT_EQ(e.GetCode(), c.code);
    } catch (const std::exception& e) {
      // Another kind of exception is accepted only for the cut list, marked with -1; in the other
      // cases the reader's own exception with its code is required.
      EXPECT_EQ(c.code, -1) << e.what();
    }
    // The good map's single setup must survive each failure, so the loader may not change the
    // caller's list until reading has succeeded.
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.GetPlayer(0, 4, 1).Name, "pl_AI");
  }
}
