#pragma once
// What every multiplayer menu shares: names of build kinds, fractions and
// refusal reasons, the error texts of the matchmaking service, file
// checksums, the check of a map path a peer sent, and the test whether a
// found game can be joined with this installation.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CLogTeamSetupList;
class CUIWidget;
struct SSessionInfo;
struct SMtMChannel;
struct SMtMGameDescription;

// Fractions of the pre-game.
enum EPGFraction : uint32_t {
  kPGFractionRealm = 1,
  kPGFractionClan = 2,
  kPGFractionPact = 3,
  kPGFractionRandom = 4,
  kPGFractionUndead = 5,
  kPGFractionDraveth = 8,
  kPGFractionDemonic = 9,
};

// Names of every named fraction and the fractions a game of the product
// offers, in menu order. Built afresh for each use: the names are the
// interface's current texts.
struct SPGFractionTable {
  std::map<uint32_t, std::u16string> names;
  std::vector<uint32_t> offered;
};
// Products other than 2 and 4 offer the base game's fractions.
SPGFractionTable GetFractionTable(uint8_t product);
// False when the index is past the offered list (the fraction is left alone).
bool GetFractionAt(uint32_t index, uint32_t& fraction, uint8_t product);
// "UNKNOWN FRACTION" and false for a fraction without a name.
bool GetFractionName(uint32_t fraction, std::u16string& name, uint8_t product);

// 0 "Debug", 1 "Checked", 2 "Release", 3 "Final", else "Unknown".
const char* GetBuildKindName(uint32_t kind);
// The code's text, then " (Code: <code>)".
std::u16string GetMatchmakingErrorText(uint32_t code);
// The text of a refused or failed join; no code in it.
std::u16string GetNetErrorText(uint32_t reason);

// CRC-32 of a file, and of several files in list order as one stream. A file
// that cannot be opened throws the file system's error.
uint32_t ComputeFileCrc(const std::string& path);
uint32_t ComputeFilesCrc(const std::vector<std::string>& paths);
inline constexpr const char* kPGGameDataBase = ".\\base\\data\\Gamedata.cff";
inline constexpr const char* kPGGameDataAddon1 = ".\\addon1\\data\\Gamedata.cff";
inline constexpr const char* kPGGameDataAddon2 = ".\\addon2\\data\\Gamedata.cff";

// A map path from a peer or the lobby may be opened only when it names a
// ".map" file of one of the multiplayer map folders of the game folder,
// relatively, without "..": never a device, an absolute path or a file of the
// user folder.
bool PGIsValidRemoteMapPath(const std::string& path);

// The team setups of the map file at `path` for a menu or a room: a map that
// does not read (missing, not a chunk file, no or a damaged list) gives false
// and a log line with the map and the reader's error, and leaves `list` as it
// was. A map on the disk is outside input: it must not take a menu down.
bool PGReadMapTeamSetups(const std::string& path, CLogTeamSetupList& list);

// What the joinability test reads of a remote game.
struct SPGRemoteGame {
  uint32_t versionMajor = 0;
  uint32_t versionMinor = 0;
  uint8_t buildKind = 0;
  std::string mapPath;
  uint32_t mapCrc = 0;
  uint32_t gameDataCrc = 0;
  uint8_t product = 1;
};
struct SPGCompatibility {
  uint32_t result = 0;    // 0: the game can be joined
  std::u16string text;    // the refusal's message, empty with result 0
};
// Results: 8 version, 2 build kind, 10 and 7 add-on missing, 3 and 4 game
// data, 5 map missing (or a path that may not be opened), 6 map checksum.
SPGCompatibility TestRemoteGame(const SPGRemoteGame& remote);
SPGRemoteGame RemoteGameOf(const SSessionInfo& info);
// A lobby channel's game: the version from bits 28-31 and 24-27 of its
// version word.
SPGRemoteGame RemoteGameOf(const SMtMGameDescription& game);
// TestRemoteGame, and a refusal shown in a message box over the widget.
uint32_t CheckSessionCompatibility(const SSessionInfo& info, CUIWidget* widget);
uint32_t CheckChannelCompatibility(const SMtMChannel& channel, CUIWidget* widget);
uint32_t CheckRemoteGameCompatibility(const SPGRemoteGame& remote, CUIWidget* widget);
