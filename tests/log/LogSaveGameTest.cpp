// Campaign savegames: packing and unpacking the working set, the save folders,
// names that must not become paths, and the save, load and map-switch
// sequences of the interface.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "base/CnkException.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "gd/GdMain.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "log/LogCmdSender.h"
#include "log/LogGameStart.h"
#include "log/LogPlayers.h"
#include "log/LogTypeBase.h"
#include "log/LogGenTeamStartup.h"
#include "log/LogSaveGame.h"
#include "log/LogTeamSetup.h"
#include "platform/PlatformFiles.h"
#include "rpg/RPGData.h"
#include "support/GdTestGame.h"
#include "support/LogTestCampaign.h"
#include "support/LogTestSession.h"
#include "content/TempFolder.h"

namespace {

// The names in the working set, folders left out.
std::vector<std::string> SaveGameWorkFiles() {
  std::vector<std::string> names;
  for (const auto& e : plat::ListFolder(GetWorkingSetFolder())) {
    if (!e.directory) names.push_back(e.name);
  }
  return names;
}

std::string SaveGameChunkText(CCnkFileInput& file, uint16_t id, uint16_t subId) {
  CBaseMemoryStreamInput* chunk = file.GetChunk(id, subId, 1);
  std::string text(reinterpret_cast<const char*>(chunk->GetData()), chunk->GetSize());
  file.CloseChunk();
  return text;
}

void SaveGameWriteText(CCnkFileOutput& out, uint16_t id, const std::string& text) {
  CBaseMemoryStreamOutput* chunk = out.BeginChunk(id, 0, 1);
  chunk->Write(text.data(), static_cast<uint32_t>(text.size()));
  ASSERT_TRUE(out.EndChunk());
}

// A savegame written through the writer: party text and one state per map.
void SaveGameWrite(const std::string& name, const std::vector<std::pair<std::string, std::string>>& maps) {
  CLogSaveGameWriter writer(name);
  SaveGameWriteText(*writer.GetRPGDataOutput(), kLogChunkSaveGameRPGData, "party");
  for (const auto& [map, text] : maps) SaveGameWriteText(*writer.GetMapStateOutput(map), 1, text);
  writer.Pack();
}

CLogSaveGameHeader SaveGameHeader(const std::string& path) {
  CCnkFileInput file(path);
  const std::string bytes = SaveGameChunkText(file, kLogChunkSaveGameHeader, 0);
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  CLogSaveGameHeader header;
  header.Read(in);
  return header;
}

std::string SaveGameError(const std::function<void()>& f) {
  try {
    f();
  } catch (const CCnkException& e) {
    return e.GetMessage();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no error";
}

TEST(CLogSaveGame, SaveFoldersFollowTheProductBits) {
  CTestTempFolder tmp(true);
  const std::string save = GetSaveFolder();
  EXPECT_EQ(save, tmp.Path() + "/Documents/Mythbinder2/save/");
  EXPECT_EQ(GetWorkingSetFolder(), save + "work/");
  struct SCase {
    uint32_t bits;
    const char* coop;
    const char* campaign;
  };
  const SCase cases[] = {{1, "coop", "campaign"},
                         {2, "addon1/coop", "addon1/campaign"},
                         {1 | 4, "coop", "addon2/campaign"},
                         {8, "mod/coop", "mod/campaign"},
                         {0, "", ""}};
  for (const SCase& c : cases) {
    EXPECT_EQ(GetCoopSaveFolder(c.bits), c.coop) << c.bits;
    EXPECT_EQ(GetCampaignSaveFolder(c.bits), c.campaign) << c.bits;
  }
  // The product folders are made; the base game's are not.
  EXPECT_TRUE(plat::IsDirectory(save + "addon2/campaign"));
  EXPECT_FALSE(plat::IsDirectory(save + "coop"));
}

TEST(CLogSaveGame, PackingKeepsOldMapStatesAndNamesEachOnce) {
  CTestTempFolder tmp(true);
  // A previous file with maps "a" and "B".
  SaveGameWrite("s.sav", {{"a", "old a"}, {"B", "old B"}});
  {
    CLogSaveGameWriter writer("s.sav");
    EXPECT_EQ(writer.GetCurrentMap(), "B");
    SaveGameWriteText(*writer.GetRPGDataOutput(), kLogChunkSaveGameRPGData, "party 2");
    // "A" is "a" in other letter case: packed once, with the new state.
    SaveGameWriteText(*writer.GetMapStateOutput("A"), 1, "new A");
    writer.Pack();
  }
  const std::string path = GetSaveFolder() + "s.sav";
  const CLogSaveGameHeader header = SaveGameHeader(path);
  EXPECT_EQ(header.currentMap, "A");
  ASSERT_EQ(header.entries.size(), 2u);
  EXPECT_EQ(header.entries.at(1), "A");
  EXPECT_EQ(header.entries.at(2), "B");
  CCnkFileInput file(path);
  EXPECT_EQ(file.GetFileHeader().fileKind, 10u);
  EXPECT_EQ(file.GetFileHeader().headerValue, 1u);
  // The parts are whole chunk files: rpgdata (12, 1) and map states (9002, 1).
  const std::string party = SaveGameChunkText(file, kLogChunkSaveGameRPGData, 0);
  const std::string mapA = SaveGameChunkText(file, kLogChunkSaveGameMapState, 1);
  tmp.WriteFile("party.cnk", party);
  tmp.WriteFile("a.cnk", mapA);
  CCnkFileInput partyFile(tmp / "party.cnk");
  EXPECT_EQ(partyFile.GetFileHeader().fileKind, 12u);
  EXPECT_EQ(SaveGameChunkText(partyFile, kLogChunkSaveGameRPGData, 0), "party 2");
  CCnkFileInput mapFile(tmp / "a.cnk");
  EXPECT_EQ(mapFile.GetFileHeader().fileKind, 9002u);
  EXPECT_EQ(SaveGameChunkText(mapFile, 1, 0), "new A");
  // The working set is empty again.
  EXPECT_TRUE(SaveGameWorkFiles().empty());

  // A writer on a new name names no map until it writes one.
  { CLogSaveGameWriter("empty.sav").Pack(); }
  EXPECT_EQ(SaveGameHeader(GetSaveFolder() + "empty.sav").currentMap, "");
}

TEST(CLogSaveGame, UnpackingCreatesExactlyTheListedParts) {
  CTestTempFolder tmp(true);
  SaveGameWrite("s.sav", {{"P301", "one"}, {"P302", "two"}});
  CLogSaveGame reader("s.sav");
  EXPECT_EQ(reader.GetCurrentMap(), "P302");
  EXPECT_EQ(SaveGameWorkFiles(), (std::vector<std::string>{"pf_P301", "pf_P302", "rpgdata"}));
  ASSERT_NE(reader.GetMapContainer("P301"), nullptr);
  EXPECT_EQ(SaveGameChunkText(*reader.GetMapContainer("P301"), 1, 0), "one");
  EXPECT_EQ(SaveGameChunkText(*reader.GetRPGDataContainer(), kLogChunkSaveGameRPGData, 0), "party");
  // A map without stored state: null every time, nothing kept.
  EXPECT_EQ(reader.GetMapContainer("P999"), nullptr);
  EXPECT_EQ(reader.GetMapContainer("P999"), nullptr);
  EXPECT_EQ(reader.GetFilePath(), GetSaveFolder() + "s.sav");
  reader.Close();
  EXPECT_TRUE(SaveGameWorkFiles().empty());
}

TEST(CLogSaveGame, BrokenFilesAndMisuseFailClearlyAndLeaveNothingBehind) {
  CTestTempFolder tmp(true);
  const std::string save = GetSaveFolder();
  auto forge = [&](const std::string& name, const CLogSaveGameHeader& header, bool withParty) {
    CBaseMemoryStreamOutput out;
    header.Write(out);
    CCnkFileOutput file(save + name, 10, 1, true);
    if (withParty) SaveGameWriteText(file, kLogChunkSaveGameRPGData, "party");
    CBaseMemoryStreamOutput* chunk = file.BeginChunk(kLogChunkSaveGameHeader, 0, 1);
    chunk->Write(out.GetData(), out.GetSize());
    file.EndChunk();
    file.Close();
  };
  forge("nostate.sav", {"m", {{1, "m"}}}, true);
  forge("noparty.sav", {"m", {}}, false);
  struct SCase {
    const char* name;
    const char* error;
  };
  const SCase cases[] = {{"missing.sav", "File not found"},
                         {"nostate.sav", "Chunk not found"},
                         {"noparty.sav", "Chunk not found"}};
  for (const SCase& c : cases) {
    EXPECT_EQ(SaveGameError([&] { CLogSaveGame reader(c.name); }), c.error) << c.name;
    EXPECT_TRUE(SaveGameWorkFiles().empty()) << c.name;
  }
  // Names that would leave the working set are refused before anything is
  // written, naming them.
  const std::vector<std::string> badNames = {"../../evil", "a/b", "a\\b", "c:x", std::string("a\x01", 2), ".."};
  for (const std::string& bad : badNames) {
    forge("bad.sav", {"x", {{1, bad}}}, true);
    const std::string error = SaveGameError([] { CLogSaveGame reader("bad.sav"); });
    EXPECT_NE(error.find("refused map name"), std::string::npos) << error;
    EXPECT_EQ(SaveGameError([] { CLogSaveGameWriter writer("bad.sav"); }), error);
    EXPECT_TRUE(SaveGameWorkFiles().empty());
    CLogSaveGameWriter writer("other.sav");
    EXPECT_EQ(SaveGameError([&] { writer.GetMapStateOutput(bad); }), error);
  }
  EXPECT_FALSE(plat::IsRegularFile(tmp.Path() + "/Documents/evil"));
  // One reader or writer at a time.
  {
    CLogSaveGameWriter first("one.sav");
    EXPECT_NE(SaveGameError([] { CLogSaveGame second("nostate.sav"); }).find("another savegame reader or writer"),
              std::string::npos);
  }
  // A file that cannot be deleted would be packed into the next savegame.
  tmp.WriteFile("Documents/Mythbinder2/save/work/pf_stale", "x");
  ::chmod((GetWorkingSetFolder() + "pf_stale").c_str(), 0444);
  EXPECT_NE(SaveGameError([] { CLogSaveGameWriter writer("one.sav"); }).find("cannot delete"), std::string::npos);
  ::chmod((GetWorkingSetFolder() + "pf_stale").c_str(), 0644);
  EXPECT_EQ(SaveGameError([] { CLogSaveGameWriter("one.sav").Pack(); }), "no error");
  EXPECT_TRUE(SaveGameHeader(save + "one.sav").entries.empty());
}

TEST(CLogSaveGame, ACopyThatFailsKeepsTheTarget) {
  CTestTempFolder tmp(true);
  tmp.WriteFile("target", "keep");
  EXPECT_ANY_THROW(LogCopyFileSafely(tmp / "missing", tmp / "target"));
  EXPECT_EQ(tmp.ReadFile("target"), "keep");
  tmp.WriteFile("source", "new");
  LogCopyFileSafely(tmp / "source", tmp / "target");
  EXPECT_EQ(tmp.ReadFile("target"), "new");
  EXPECT_FALSE(plat::IsRegularFile(tmp / "target.tmp"));
}

// A dump without its players and the id counter: what a party finds of a map
// it comes back to, its own player being made anew.
std::string DumpWithoutPlayers(const std::string& dump) {
  std::string out;
  bool inPlayer = false, afterPlayer = false;
  size_t at = 0;
  while (at < dump.size()) {
    const size_t end = std::min(dump.find('\n', at), dump.size());
    const std::string line = dump.substr(at, end - at);
    at = end + 1;
    if (line == "# CGdPlayer #") inPlayer = true;
    if (inPlayer && line == "# \\CGdPlayer #") {
      inPlayer = false;
      afterPlayer = true;  // its listener and trigger lines follow
      continue;
    }
    if (afterPlayer && line.rfind("Triggers:", 0) == 0) {
      afterPlayer = false;
      continue;
    }
    if (inPlayer || afterPlayer || line.rfind("NextId:", 0) == 0) continue;
    out += line + "\n";
  }
  return out;
}

TEST(LogCampaign, AMapSwitchAndBackFindsTheFirstMapAsItWasLeftWithThePartyAsItArrives) {
  CTestTempFolder tmp(true);
  CTestWorkingFolder cwd(tmp.Path());
  // The party alone: a campaign map's human slot.
  CLogTeamSetup setup("setup");
  setup.TeamGet(setup.AddTeam("left", 1)).Slots.push_back(SLogTeamSlot{"pl_Human", 0, 1, 1, "kit1"});
  CLogTeamSetupList teams;
  teams.Add(setup);
  LogTestWriteMap("first.map", 3, &teams);
  LogTestWriteMap("second.map", 4, &teams);
  CTestLogSession session;
  CRPGData party;
  party.AddCoins(77);
  // A campaign map starts with its generator's setup.
  session.StartMap("first.map", CLogGenTeamStartupCampaign("first.map", party, "").GetGameSetup());
  session.Run(60);
  const std::string left = CTestGame::Dump(*session.Game().GetSession().GetGdMain(), false);

  // Fresh into the second map; the first is stored in the working set.
  std::unique_ptr<CRPGData> carried;
  session.Adopt(
      LogSwitchCampaignMap(session.ReleaseGame(), party, "first.map", "second.map", "", &carried));
  ASSERT_TRUE(carried);
  EXPECT_EQ(carried->GetCoins(), 77u);
  session.Run(30);
  EXPECT_TRUE(SaveGameWorkFiles().empty());
  carried->AddCoins(23);  // gained on the second map

  // Back: the first map from its stored state, as it was left; the player
  // left there is gone and the party arrives with its record of now.
  session.Adopt(LogSwitchCampaignMap(session.ReleaseGame(), *carried, "second.map", "first.map", ""));
  const CLogSaveGameHeader header = SaveGameHeader(GetSaveFolder() + kLogWorkingSetName);
  EXPECT_EQ(header.currentMap, "second.map");
  EXPECT_EQ(header.entries.size(), 2u);
  CGdMain& back = *session.Game().GetSession().GetGdMain();
  EXPECT_EQ(DumpWithoutPlayers(CTestGame::Dump(back, false)), DumpWithoutPlayers(left));
  std::vector<CGdPlayerBase*> humans;  // the players of a person
  if (const CGdIdAdministration::EntityMap* players = back.GetIdAdministration().FindCategory(kGdCategoryPlayer)) {
    for (const auto& [id, entity] : *players) {
      if (auto* player = dynamic_cast<CGdPlayerBase*>(entity); player && player->GetGlobalPlayer() != 0) {
        humans.push_back(player);
      }
    }
  }
  ASSERT_EQ(humans.size(), 1u);
  EXPECT_EQ(humans[0]->GetState(), CGdPlayerBase::kStateInGame);
  EXPECT_EQ(back.GetIdAdministration().GetEntityByScriptTag("pl_Human"), humans[0]);
  ASSERT_NE(LogGetRPGData(*humans[0]), nullptr);
  EXPECT_EQ(LogGetRPGData(*humans[0])->GetCoins(), 100u);
  EXPECT_EQ(session.Game().GetSession().GetCmdSender()->GetLocalPlayer(), humans[0]);
  session.Run(10);
}

TEST(LogCampaign, SavingAndLoadingGoThroughTheWorkingSet) {
  CTestTempFolder tmp(true);
  CTestWorkingFolder cwd(tmp.Path());
  CLogTeamSetupList teams;
  teams.Add(LogTestTeamSetup());
  LogTestWriteMap("first.map", 3, &teams);
  CTestLogSession session;
  session.StartMap("first.map", LogTestGameSetup());
  session.Run(40);
  CRPGData party;
  party.AddCoins(5);
  const std::string slot = GetCampaignSaveFolder(1) + "/slot1";
  plat::MakeDirectory(GetSaveFolder() + GetCampaignSaveFolder(1));
  LogSaveCampaign(session.Game(), party, "first.map", slot);
  EXPECT_EQ(SaveGameHeader(GetSaveFolder() + slot).currentMap, "first.map");
  const std::vector<uint32_t> first = session.Run(50);

  // The save replaced "workingset"; loading the slot twice goes on alike.
  std::remove((GetSaveFolder() + kLogWorkingSetName).c_str());
  std::unique_ptr<CRPGData> loaded;
  session.Adopt(LogLoadCampaign(slot, SGameSetup(), &session.Clock(), &loaded));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->GetCoins(), 5u);
  EXPECT_TRUE(plat::IsRegularFile(GetSaveFolder() + kLogWorkingSetName));
  const std::vector<uint32_t> again = session.Run(50);
  session.Adopt(LogLoadCampaign(slot, SGameSetup(), &session.Clock()));
  EXPECT_EQ(session.Run(50), again);
  EXPECT_EQ(first.size(), again.size());
  EXPECT_TRUE(SaveGameWorkFiles().empty());
}

}  // namespace
