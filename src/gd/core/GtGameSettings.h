#pragma once
// The settings of a running game that the whole simulation consults: its
// random generator, difficulty, game mode, number of human players and the
// switches that scripts and the load screen set. Saved as chunk 900 in
// savegames.

#include <cstdint>

#include "gd/core/GtRandom.h"

class CBaseStreamInput;
class CCnkFileInput;
class CCnkFileOutput;

inline constexpr uint16_t kGdChunkRandom = 900;

enum EGdDifficulty : uint32_t { kGdDifficultyEasy = 1, kGdDifficultyNormal = 2, kGdDifficultyHard = 3,
                                kGdDifficultyVeryHard = 4 };
enum EGdGameMode : uint32_t { kGdGameModeSingle = 1, kGdGameModeCoop = 2, kGdGameModeVersus = 3 };

class CGtGameSettings {
 public:
  static constexpr uint32_t kNewGameSeed = 43821;
  // Records read from a file start from this seed until the game reseeds them.
  static constexpr uint32_t kLoadedSeed = 43281;
  static constexpr uint16_t kChunkVersion = 4;

  // A new game.
  CGtGameSettings();
  // Mode 2 (savegame) reads chunk 900 of version 1 to 4 when present; mode 1
  // (map) reads nothing. A chunk shorter than its layout throws the stream's error.
  CGtGameSettings(CCnkFileInput& file, uint32_t mode);

  // Mode 2 writes chunk 900 version 4; other modes write nothing.
  void Save(CCnkFileOutput& file, uint32_t mode) const;
  // The chunk body of the given version (1 to 4). Throws std::runtime_error
  // for another version and the stream's error for a short body.
  void LoadChunkBody(CBaseStreamInput& in, uint16_t version);

  CGtRandom& GetRandom() { return m_random; }
  const CGtRandom& GetRandom() const { return m_random; }

  uint32_t GetDifficulty() const { return m_difficulty; }
  // Only single-player games change their difficulty.
  void SetDifficulty(uint32_t difficulty) {
    if (m_gameMode == kGdGameModeSingle) m_difficulty = difficulty;
  }
  uint32_t GetGameMode() const { return m_gameMode; }
  void SetGameMode(uint32_t mode) { m_gameMode = mode; }
  uint8_t GetPlayerCount() const { return m_humanPlayerCount; }
  void SetHumanPlayerCount(uint8_t count) { m_humanPlayerCount = count; }
  uint32_t GetPlatformTravelEnabled() const { return m_platformTravelEnabled; }
  void SetPlatformTravelEnabled(uint32_t value) { m_platformTravelEnabled = value; }
  uint32_t GetShadowRenderByScript() const { return m_shadowRenderByScript; }
  void SetShadowRenderByScript(uint32_t value) { m_shadowRenderByScript = value; }
  uint32_t GetDragonCall() const { return m_dragonCall; }
  void SetDragonCall(uint32_t value) { m_dragonCall = value; }
  uint32_t GetReserved() const { return m_reserved; }
  uint32_t GetLoadUnblocked() const { return m_loadUnblocked; }

  // The load-screen flag: up while a game is built and until the load screen
  // lets it run. Interface state on the game's settings, neither saved nor
  // part of the checksum; the steps run only once it is down. Set and clear
  // it on the given game's settings, if any: a load screen acts on its own
  // game, whichever is current.
  static void SetLoadUnblocked(CGtGameSettings* settings);
  static void ClearLoadUnblocked(CGtGameSettings* settings);
  // The flag of the running game's settings; 1 while no game runs.
  static uint32_t IsGameLoadUnblocked();

 private:
  explicit CGtGameSettings(uint32_t seed) : m_random(seed) {}

  CGtRandom m_random;
  uint32_t m_difficulty = kGdDifficultyNormal;
  uint32_t m_gameMode = kGdGameModeSingle;
  uint32_t m_platformTravelEnabled = 1;
  uint32_t m_loadUnblocked = 1;  // never saved
  uint32_t m_shadowRenderByScript = 1;
  uint32_t m_dragonCall = 0;
  uint32_t m_reserved = 0;
  uint8_t m_humanPlayerCount = 0;
};

// Every chance decision of the simulation draws here.
inline uint16_t GdRandomDraw(CGtGameSettings& settings, uint16_t bound) { return settings.GetRandom().Next(bound); }

// Switches the running game's combat switch-off value back to 0.
void GdResetCombatTurnOffAll();
