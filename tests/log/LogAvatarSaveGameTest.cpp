// The party record read straight from a savegame, without the working set.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/CnkException.h"
#include "base/CnkFileOutput.h"
#include "log/LogAvatarSaveGame.h"
#include "log/LogSaveGame.h"
#include "platform/PlatformFiles.h"
#include "rpg/RPGData.h"
#include "content/TempFolder.h"

namespace {

// Only the name and level are set, the two values the tests compare after a read; the rest of the
// record stays as CRPGData constructs it.
CRPGData Party(const std::u16string& name, uint16_t level) {
  CRPGData party;
  party.GetAvatar().SetName(name);
  party.GetAvatar().SetAvatarLevel(level, 0);
  return party;
}

using ChunkFill = std::function<void(CBaseMemoryStreamOutput&)>;

// A chunk file of the given chunks (id, content), each sub-id 0 and type 1.
void WriteChunkFile(const std::string& path, uint32_t kind, const std::vector<std::pair<uint16_t, ChunkFill>>& chunks) {
  // The fatal assertions below leave only this helper, not the test that called it, so after a
  // failure here the caller still runs on with an incomplete file.
  CCnkFileOutput out(path, kind, 1, true);
  for (const auto& [id, fill] : chunks) {
    fill(*out.BeginChunk(id, 0, 1));
    ASSERT_TRUE(out.EndChunk());
  }
  ASSERT_TRUE(out.Close());
}

// Reads a whole file into memory. One that can't be opened gives an empty vector, just as an empty
// file does.
std::vector<uint8_t> FileBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    // An int, not a char: the byte 0xFF must stay distinct from EOF, or reading would stop at the
    // first such byte.
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
  }
  return bytes;
}

// The content of a role-playing file of these chunks.
ChunkFill Packed(const std::vector<std::pair<uint16_t, ChunkFill>>& chunks) {
  // The list is captured by copy because the fill runs later, inside WriteChunkFile, when the
  // caller's braced list may be gone. The inner file is built in a temporary folder of its own and
  // its bytes are copied out before that folder's object goes out of scope.
  return [chunks](CBaseMemoryStreamOutput& out) {
    CTestTempFolder tmp;
    WriteChunkFile(tmp / "inner", kLogRPGDataFileKind, chunks);
    const std::vector<uint8_t> bytes = FileBytes(tmp / "inner");
    out.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  };
}

ChunkFill Bytes(std::vector<uint8_t> bytes) {
  return [bytes](CBaseMemoryStreamOutput& out) {
    if (!bytes.empty()) out.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  };
}

}  // namespace

TEST(LogAvatarSaveGame, ReadsThePartyOfACampaignSavegameWithoutClaimingTheWorkingSet) {
  CTestTempFolder tmp(true);
  {
    // A savegame as the campaign writes it: the party and a stored map.
    CLogSaveGameWriter writer("Anna~Map1.sav");
    CBaseMemoryStreamOutput* chunk = writer.GetRPGDataOutput()->BeginChunk(kLogChunkSaveGameRPGData, 0, 1);
    Party(u"Anna", 12).Save(*chunk);
    ASSERT_TRUE(writer.GetRPGDataOutput()->EndChunk());
    // Five bytes, the letters without the closing zero. The second call for "map1" below must
    // return the same output, since it ends the chunk begun here.
    writer.GetMapStateOutput("map1")->BeginChunk(1, 0, 1)->Write("state", 5);
    ASSERT_TRUE(writer.GetMapStateOutput("map1")->EndChunk());
    writer.Pack();
  }
  // A reader through the working set would be refused while the claim is held.
  CLogWorkingSetClaim claim;
  const auto party = LogReadSaveGameParty(GetSaveFolder() + "Anna~Map1.sav");
  EXPECT_EQ(party->GetAvatar().GetName(), u"Anna");
  EXPECT_EQ(party->GetAvatarLevel(), 12);
  // Neither the writer, whose block has ended, nor the read may leave anything in the working set
  // folder.
  EXPECT_TRUE(plat::ListFolder(GetWorkingSetFolder()).empty());
}

TEST(LogAvatarSaveGame, WrittenPartyReadsBackAndTheCampaignReaderAcceptsIt) {
  CTestTempFolder tmp(true);
  const std::string path = GetSaveFolder() + "Rob~Map1.sav";
  LogWriteSaveGameParty(Party(u"Rob", 30), path);
  EXPECT_EQ(LogReadSaveGameParty(path)->GetAvatar().GetName(), u"Rob");
  EXPECT_EQ(LogReadSaveGameParty(path)->GetAvatarLevel(), 30);
  CLogSaveGame reader("Rob~Map1.sav");
  // Only a party was written, with no map state, so the campaign's reader opens the file but
  // reports an empty map name.
  EXPECT_EQ(reader.GetCurrentMap(), "");
  EXPECT_NE(reader.GetRPGDataContainer(), nullptr);
  reader.Close();
  // Only the savegame is left: no temporary file beside it.
  std::vector<std::string> names;
  for (const auto& e : plat::ListFolder(GetSaveFolder())) {
    if (!e.directory) names.push_back(e.name);
  }
  EXPECT_EQ(names, std::vector<std::string>{"Rob~Map1.sav"});
}

TEST(LogAvatarSaveGame, DamagedSavegamesEndInTheChunkFilesErrors) {
  CTestTempFolder tmp(true);
  const std::string folder = GetSaveFolder();
  LogWriteSaveGameParty(Party(u"Anna", 3), folder + "good.sav");
  const std::vector<uint8_t> good = FileBytes(folder + "good.sav");
  // The outer file is well formed but holds only a header chunk, so the search for the party's
  // chunk fails at the outer level.
  WriteChunkFile(folder + "noparty.sav", kLogSaveGameFileKind, {{kLogChunkSaveGameHeader, Bytes({0, 0, 0, 0})}});
  // The party's chunk exists, but its five bytes are no chunk file, so opening the packed content
  // fails.
  WriteChunkFile(folder + "notpacked.sav", kLogSaveGameFileKind, {{kLogChunkSaveGameRPGData, Bytes({1, 2, 3, 4, 5})}});
  // Here the packed content is a proper chunk file whose only chunk has id 77, so the lookup fails
  // one level further in than for noparty.sav.
  WriteChunkFile(folder + "emptypacked.sav", kLogSaveGameFileKind,
                 {{kLogChunkSaveGameRPGData, Packed({{77, Bytes({1})}})}});
  // A party record cut after its version byte.
  CBaseMemoryStreamOutput record;
  Party(u"Anna", 3).Save(record);
  // Both container levels are intact and just the record's first byte is kept, so the error comes
  // from reading the record itself and is not a CCnkException.
  WriteChunkFile(folder + "cutrecord.sav", kLogSaveGameFileKind,
                 {{kLogChunkSaveGameRPGData, Packed({{kLogChunkSaveGameRPGData, Bytes({record.GetData()[0]})}})}});
  std::vector<uint8_t> truncated = good;
  truncated.resize(good.size() / 2);
  // If this file could not be created, its case below would report a missing file instead of an
  // invalid one and fail.
  if (FILE* f = std::fopen((folder + "truncated.sav").c_str(), "wb")) {
    std::fwrite(truncated.data(), 1, truncated.size(), f);
    std::fclose(f);
  }

  struct Case {
    const char* name;
    int32_t code;  // -1: not a chunk-file error
  } cases[] = {{"cutrecord.sav", -1},
               {"missing.sav", CCnkException::kFileNotFound},
               {"noparty.sav", CCnkException::kChunkNotFound},
               {"notpacked.sav", CCnkException::kInvalidFile},
               {"emptypacked.sav", CCnkException::kChunkNotFound},
               {"truncated.sav", CCnkException::kInvalidFile}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      LogReadSaveGameParty(folder + c.name);
      // Not fatal, so the remaining cases still run after a damaged file is read without an error.
      ADD_FAILURE() << "read";
    } catch (const CCnkException& e) {
      EXPECT_EQ(e.GetCode(), c.code);
    } catch (const std::exception& e) {
      // Reached by exceptions other than the chunk file's own, which only the case marked -1 may
      // raise; what() shows the cause for the others.
      EXPECT_EQ(c.code, -1) << e.what();
    }
  }
}
