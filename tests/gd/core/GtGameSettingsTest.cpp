/*
 * Checks the game-settings record: its defaults, loading it from chunk 900 of a container file,
 * saving it again, and the static calls that act on the current record. Stored builds settings
 * that differ from the defaults, Container wraps them in a file, and the loading tests pass that
 * file through CCnkFileInput to the loading constructor. The mode decides whether the chunk counts
 * at all: savegames read and write it, maps do neither. The last test needs to start with no game
 * services installed, because it first checks the calls without a current record.
 */
#include "gd/core/GtGameSettings.h"

#include <gtest/gtest.h>

#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "gd/command/GdCommandsScript.h"
#include "gd/core/GdGameValues.h"
#include "gd/core/GdServices.h"
#include "support/ChunkWriter.h"
#include "content/ResContentBuilder.h"
#include "content/TempFolder.h"

namespace {

constexpr uint32_t kMap = 1;
constexpr uint32_t kSavegame = 2;

void ExpectWords(const CGtRandom& r, uint16_t w1, uint16_t w2, uint16_t w3) {
  EXPECT_EQ(r.GetWord1(), w1);
  EXPECT_EQ(r.GetWord2(), w2);
  EXPECT_EQ(r.GetWord3(), w3);
}

// A container holding one chunk 900 (when `chunk` has a version) and an unrelated chunk.
std::string Container(const resbuild::GameSettings* chunk) {
  // The unrelated chunk goes in first, so a loader that simply took the first chunk instead of
  // looking for kGdChunkRandom would fail.
  CTestChunkWriter w;
  w.Add(1019, 0, 1, "weather");
  if (chunk) w.Add(kGdChunkRandom, 0, chunk->version, resbuild::Bytes(*chunk));
  return w.Bytes();
}

// These settings differ from the new-game defaults (difficulty 4 against 2, mode 3 against 1, and
// so on), so a field that the loader skips shows up as its default.
resbuild::GameSettings Stored(uint16_t version) {
  resbuild::GameSettings s;
  s.version = version;
  s.words = {11, 22, 33};
  s.difficulty = 4;
  s.gameMode = 3;
  s.platformTravelEnabled = 0;
  s.shadowRenderByScript = 0;
  s.reserved = 0xCAFEBABE;
  s.dragonCall = 1;
  s.humanPlayerCount = 5;
  return s;
}

}  // namespace

TEST(CGtGameSettings, NewGameDefaults) {
  const CGtGameSettings s;
  // The words are the seed, the seed plus 1000 and the seed plus 2000, so a new game starts from
  // 43821. A load that finds no usable chunk starts from 43281 instead.
  ExpectWords(s.GetRandom(), 43821, 44821, 45821);
  EXPECT_EQ(s.GetDifficulty(), 2u);
  EXPECT_EQ(s.GetGameMode(), 1u);
  EXPECT_EQ(s.GetPlatformTravelEnabled(), 1u);
  EXPECT_EQ(s.GetLoadUnblocked(), 1u);
  EXPECT_EQ(s.GetShadowRenderByScript(), 1u);
  EXPECT_EQ(s.GetDragonCall(), 0u);
  EXPECT_EQ(s.GetReserved(), 0u);
  EXPECT_EQ(s.GetPlayerCount(), 0);
}

TEST(CGtGameSettings, LoadsChunk900OfEveryVersion) {
  struct Expected {
    uint16_t version;
    uint32_t difficulty, shadow, reserved, dragon;
  };
  // Version 2 adds the difficulty; version 3 adds the shadow switch, the reserved word and the
  // dragon call. A field that the stored version lacks must keep its default, even though Stored
  // sets it.
  const Expected table[] = {
      {1, 2, 1, 0, 0},  // no difficulty: the default stays
      {2, 4, 1, 0, 0},
      {3, 4, 0, 0xCAFEBABE, 1},
      {4, 4, 0, 0xCAFEBABE, 1},
  };
  CTestTempFolder dir;
  for (const Expected& e : table) {
    SCOPED_TRACE(e.version);
    const resbuild::GameSettings stored = Stored(e.version);
    dir.WriteFile("save.cnk", Container(&stored));
    CCnkFileInput file(dir / "save.cnk");
    const CGtGameSettings s(file, kSavegame);
    ExpectWords(s.GetRandom(), 11, 22, 33);
    EXPECT_EQ(s.GetDifficulty(), e.difficulty);
    EXPECT_EQ(s.GetGameMode(), 3u);
    EXPECT_EQ(s.GetPlatformTravelEnabled(), 0u);
    EXPECT_EQ(s.GetShadowRenderByScript(), e.shadow);
    EXPECT_EQ(s.GetReserved(), e.reserved);
    EXPECT_EQ(s.GetDragonCall(), e.dragon);
    EXPECT_EQ(s.GetPlayerCount(), 5);
    EXPECT_EQ(s.GetLoadUnblocked(), 1u);  // never stored
  }
  // The sizes guard the layout itself: the one byte between 12 and 13 is the difficulty that
  // version 1 does not have.
  EXPECT_EQ(resbuild::Bytes(Stored(4)).size(), 19u);
  EXPECT_EQ(resbuild::Bytes(Stored(2)).size(), 13u);
  EXPECT_EQ(resbuild::Bytes(Stored(1)).size(), 12u);
}

TEST(CGtGameSettings, MapsAndFilesWithoutTheChunkKeepTheDefaults) {
  CTestTempFolder dir;
  const resbuild::GameSettings stored = Stored(4);
  dir.WriteFile("map.cnk", Container(&stored));
  dir.WriteFile("bare.cnk", Container(nullptr));
  // Two separate reasons lead to the defaults: the map file holds a complete version 4 chunk that
  // map mode must ignore, and the savegame file has no such chunk.
  for (const auto& [name, mode] : {std::pair{"map.cnk", kMap}, std::pair{"bare.cnk", kSavegame}}) {
    CCnkFileInput file(dir / name);
    const CGtGameSettings s(file, mode);
    ExpectWords(s.GetRandom(), 43281, 44281, 45281);
    EXPECT_EQ(s.GetDifficulty(), 2u);
    EXPECT_EQ(s.GetGameMode(), 1u);
    EXPECT_EQ(s.GetPlayerCount(), 0);
  }
}

TEST(CGtGameSettings, ShortChunkThrowsTheStreamError) {
  CTestTempFolder dir;
  const std::string body = resbuild::Bytes(Stored(4));
  // The body is cut to 18 of its 19 bytes while the chunk still claims version 4, so the container
  // opens normally and only the reading of the settings runs out of data.
  dir.WriteFile("short.cnk", CTestChunkWriter().Add(kGdChunkRandom, 0, 4, body.substr(0, 18)).Bytes());
  CCnkFileInput file(dir / "short.cnk");
  EXPECT_THROW(CGtGameSettings(file, kSavegame), CBaseStreamException);
}

TEST(CGtGameSettings, SaveWritesVersion4OnlyForSavegames) {
  CTestTempFolder dir;
  CGtGameSettings s;
  // One draw moves the generator off its seed; without it a save that dropped the words could go
  // unnoticed.
  s.GetRandom().Next(100);
  s.SetGameMode(2);
  s.SetHumanPlayerCount(3);
  s.SetPlatformTravelEnabled(0);
  s.SetShadowRenderByScript(0);
  s.SetDragonCall(1);
  {
    // The block ends the writer's life before the same file is opened for reading below.
    CCnkFileOutput out(dir / "save.cnk", 1, 1, false);
    s.Save(out, kSavegame);
    ASSERT_TRUE(out.Close());
  }
  {
    CCnkFileOutput out(dir / "map.cnk", 1, 1, false);
    s.Save(out, kMap);
    ASSERT_TRUE(out.Close());
  }
  CCnkFileInput save(dir / "save.cnk");
  ASSERT_EQ(save.GetChunkCount(), 1u);
  // The chunk's type field carries the record version, which is how the loader knows which fields
  // to expect.
  EXPECT_EQ(save.GetChunkHeader(0).type, 4);
  EXPECT_EQ(save.GetChunkHeader(0).unpackedSize, 19u);
  const CGtGameSettings loaded(save, kSavegame);
  ExpectWords(loaded.GetRandom(), s.GetRandom().GetWord1(), s.GetRandom().GetWord2(), s.GetRandom().GetWord3());
  EXPECT_EQ(loaded.GetGameMode(), 2u);
  EXPECT_EQ(loaded.GetPlayerCount(), 3);
  EXPECT_EQ(loaded.GetPlatformTravelEnabled(), 0u);
  EXPECT_EQ(loaded.GetShadowRenderByScript(), 0u);
  EXPECT_EQ(loaded.GetDragonCall(), 1u);
  // Saving in map mode still leaves a valid container, just one with no chunks in it.
  EXPECT_EQ(CCnkFileInput(dir / "map.cnk").GetChunkCount(), 0u);
}

TEST(CGtGameSettings, SettersAndTheCurrentRecord) {
  CGtGameSettings s;
  s.SetGameMode(2);
  s.SetDifficulty(3);
  EXPECT_EQ(s.GetDifficulty(), 2u);  // only single player changes difficulty
  s.SetGameMode(1);
  s.SetDifficulty(3);
  EXPECT_EQ(s.GetDifficulty(), 3u);

  // Without a current record the query answers 1, the same as a fresh record.
  ASSERT_EQ(GetGdGameSettings(), nullptr);
  EXPECT_EQ(CGtGameSettings::IsGameLoadUnblocked(), 1u);
  CGtGameSettings::ClearLoadUnblocked(GetGdGameSettings());  // no record: nothing happens
  SGdGameValues values;
  {
    // Makes s the current record until the block ends; after that the static calls are back to
    // having no record.
    CGdServicesScope game{SGdServices{.settings = &s, .values = &values}};
    CGtGameSettings::ClearLoadUnblocked(GetGdGameSettings());
    EXPECT_EQ(CGtGameSettings::IsGameLoadUnblocked(), 0u);
    CGtGameSettings::SetLoadUnblocked(GetGdGameSettings());
    EXPECT_EQ(s.GetLoadUnblocked(), 1u);

    CGdCommandsScript::DoCmdScriptCombatTurnOffAll(7);
    EXPECT_EQ(values.combatTurnOffAll, 7u);
    GdResetCombatTurnOffAll();
    EXPECT_EQ(CGdCommandsScript::GetCombatTurnOffAll(), 0u);
  }

  // Nothing has drawn from s yet, so a second generator with the same seed must stay in step. The
  // second draw proves that GdRandomDraw advances the generator in s rather than a copy.
  CGtRandom reference(CGtGameSettings::kNewGameSeed);
  EXPECT_EQ(GdRandomDraw(s, 100), reference.Next(100));
  EXPECT_EQ(GdRandomDraw(s, 100), reference.Next(100));

  // Outside a game the switch-off value is 0 and cannot be set.
  CGdCommandsScript::DoCmdScriptCombatTurnOffAll(7);
  EXPECT_EQ(CGdCommandsScript::GetCombatTurnOffAll(), 0u);
}
