#pragma once
// What a preparation room is handed by the menu before it (each room copies
// its record at construction, so that menu may go right after the switch),
// and the description a hosted session publishes as its application data,
// which LAN peers read before they join.

#include <cstdint>
#include <string>
#include <vector>

#include "base/BaseConstants.h"
#include "log/LogTeamSetup.h"
#include "rpg/RPGData.h"

class CBaseStreamInput;
class CBaseStreamOutput;
class CNetEnumeratedSession;

// Game modes of a networked game.
inline constexpr uint8_t kPGGameModeCoop = 2;
inline constexpr uint8_t kPGGameModePvP = 3;

// The owner id the rooms give places a human may hold in a player-versus-player
// game (what it stands for is not the rooms' business: they copy it).
inline constexpr uint32_t kPGPvPOwnerValue = 46;

// The player template of a place without a party of its own, and the seed
// of every record built from a template.
inline constexpr uint32_t kPGPlaceTemplate = 46;
inline constexpr uint32_t kPGTemplateSeed = 0xF0F0;
// The player template a fraction's party comes from (0: none).
uint32_t PGFractionTemplate(uint32_t fraction);
// A record from a player template; one the game data lacks gives the
// default record rather than a failed assertion (content, not code, is wrong).
CRPGData PGTemplateRecord(uint32_t templateId);
// The building plans and unit upgrades a Demonic party brings along.
void PGAddDemonicPlans(CRPGData& data);

// One hosted game as the host set-up menus fill it.
struct SPGHostSetup {
  std::u16string PlayerName;  // LAN: the local player's name
  std::u16string SessionName;
  std::u16string Password;  // always empty
  std::string MapPath;      // folder, "\", file name
  int32_t TeamSetupIndex = -1;
  CLogTeamSetup TeamSetup;
  uint32_t LocalPlayerId = 0;
  CRPGData Avatar;
  std::u16string OnlineName;  // Internet: the local player's name
  uint32_t ChannelIdLow = 0;
  uint32_t ChannelIdHigh = 0;
  uint8_t Product = kProductBase;
};

// The join parameters of an Internet client room.
struct SINetClientSetup {
  std::u16string PlayerName;
  std::u16string Password;
  std::vector<std::string> HostAddresses;
  std::string MapPath;
  CRPGData Avatar;
  uint32_t OwnerValue = 0;  // read by the player-versus-player room only
  uint32_t ChannelIdLow = 0;
  uint32_t ChannelIdHigh = 0;
  uint8_t Product = kProductBase;
};

// The join parameters of a LAN client room.
struct SLANClientSetup {
  CNetEnumeratedSession* Session = nullptr;  // not owned
  std::string MapPath;
  std::u16string PlayerName;
  std::u16string Password;
  CRPGData Avatar;
  uint32_t OwnerValue = 0;  // read by the player-versus-player room only
  uint8_t Product = kProductBase;
};

// The application data of a hosted session: 588 bytes, fixed fields.
struct SSessionInfo {
  static constexpr uint32_t kSize = 588;
  static constexpr uint32_t kMapPathBytes = 512;
  static constexpr uint32_t kPasswordUnits = 24;
  static constexpr uint32_t kBuildNumber = 85918;
  static constexpr uint8_t kBuildKindFinal = 3;
  static constexpr uint32_t kVersionMajor = 2;
  static constexpr uint32_t kVersionMinor = 2;

  uint32_t BuildNumber = kBuildNumber;
  uint8_t BuildKind = kBuildKindFinal;
  // Kept at most 512 bytes and 24 units: what the wire form holds.
  std::string MapPath;
  uint32_t MapCrc = 0;
  uint32_t GameDataCrc = 0;
  int32_t TeamSetupIndex = -1;
  uint8_t GameMode = kPGGameModePvP;
  std::u16string Password;
  uint8_t Running = 0;
  uint8_t Product = kProductBase;
  uint32_t VersionMajor = kVersionMajor;
  uint32_t VersionMinor = kVersionMinor;

  // Texts longer than their fields are cut; a full field has no terminator.
  void Write(CBaseStreamOutput& out) const;
  // A stream that ends early throws its read error.
  void Read(CBaseStreamInput& in);
};
