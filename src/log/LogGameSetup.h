#pragma once
// How a game is to start: seed, difficulty, game mode and tutorial setting,
// the team setup of the map that is played, the local player, the teams and
// one entry per player with its role-playing data. Every start path fills
// one; replays store it in their header, so its stored form is a file format:
// the fixed part (11 bytes), the team record, then player entries up to the
// end of the stream (there is no count, so the record is always the tail of
// its stream).

#include <cstdint>
#include <string>
#include <vector>

#include "gd/entity/GdTeamManager.h"
#include "rpg/RPGData.h"

class CBaseStreamInput;
class CBaseStreamOutput;

struct SGameSetupPlayer {
  SGameSetupPlayer() = default;
  // StartLocation starts empty.
  SGameSetupPlayer(const std::string& name, uint32_t globalPlayer, uint8_t color, uint8_t team, uint8_t teamPosition,
                   uint32_t fraction, uint32_t type, const CRPGData& rpgData);
  // One stored entry: the role-playing record, then the fields.
  explicit SGameSetupPlayer(CBaseStreamInput& in);
  void Save(CBaseStreamOutput& out) const;

  std::string Name;
  uint32_t GlobalPlayer = 0;
  uint8_t Color = 0;
  uint8_t Team = 0;
  uint8_t TeamPosition = 0;
  uint32_t Fraction = 0;  // stored as its low byte
  uint32_t Type = 0;      // 1 human, 2 computer, 4 removed slot; stored as its low byte
  std::string StartLocation;
  CRPGData RPGData;
};

struct SGameSetup {
  static constexpr uint16_t kDefaultSeed = 36345;
  static constexpr uint32_t kDefaultLocalPlayer = 100;

  SGameSetup() = default;
  // Reads the stored form from the stream to its end.
  explicit SGameSetup(CBaseStreamInput& in);

  void Save(CBaseStreamOutput& out) const;
  // Replaces the players and adds the stored teams; reads to the end of the
  // stream. A short stream throws its read error.
  void Load(CBaseStreamInput& in);

  uint16_t Seed = kDefaultSeed;
  uint32_t Difficulty = 2;
  uint32_t GameMode = 0;
  uint32_t Tutorial = 2;
  uint8_t SetupFlag = 1;
  uint8_t TeamSetupIndex = 0;
  uint32_t LocalPlayer = kDefaultLocalPlayer;
  std::vector<SGameSetupPlayer> Players;
  CGdTeamManager TeamManager;
};
