/*
 * Turns numeric codes into localized texts and decides whether a remote game fits this
 * installation. A found session or lobby channel is first reduced by RemoteGameOf to one common
 * record, which TestRemoteGame compares with the local version, add-ons and files.
 * CheckRemoteGameCompatibility wraps that test, turning exceptions into a refusal and showing the
 * refusal's text. No results are kept between calls: fraction tables are rebuilt and checksums
 * read the files again each time, so a check costs disk reads.
 */
#include "pg/PGMultiplayerTexts.h"

#include <array>
#include <cstdio>

#include "base/BaseChecksum32.h"
#include "base/BaseErrorText.h"
#include "base/DbgLogger.h"
#include "base/FsFile.h"
#include "base/FsFileSystem.h"
#include "base/FsPakFiles.h"
#include "base/StringConversion.h"
#include "gui/GUIHelpers.h"
#include "gui/GUILocalization.h"
#include "log/LogTeamSetup.h"
#include "mtm/MtMDefines.h"
#include "pg/PGSetupRecords.h"
#include "platform/PlatformFiles.h"
#include "ui/UIMessageBoxDialog.h"

namespace {

std::u16string MpAscii(const std::string& s) { return AnsiToWide(s); }

std::u16string MpNumber(uint32_t value) { return MpAscii(std::to_string(value)); }

// Pads to at least two digits and never cuts: 5 gives "05", 123 stays "123". The buffer holds the
// ten digits of the largest 32-bit value.
std::u16string MpTwoDigits(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u", value);
  return MpAscii(text);
}

}  // namespace

SPGFractionTable GetFractionTable(uint8_t product) {
  SPGFractionTable table;
  // The order of this array is the menu order, and so the meaning of the index GetFractionAt
  // takes; moving an entry changes which fraction a menu line selects.
  const std::pair<uint32_t, const char*> names[] = {
      {kPGFractionRandom, "PGSkrmshPrepareFractionRandom"}, {kPGFractionRealm, "PGFractionRealm"},
      {kPGFractionPact, "PGFractionPact"},                 {kPGFractionClan, "PGFractionClan"},
      {kPGFractionUndead, "PGFractionUndead"},             {kPGFractionDraveth, "PGFractionDraveth"},
      {kPGFractionDemonic, "PGFractionDemonic"}};
  // The second add-on includes the first one's fraction, so its games pass both conditions below.
  const bool addon1 = product == kProductAddon1 || product == kProductAddon2;
  const bool addon2 = product == kProductAddon2;
  for (const auto& [fraction, tag] : names) {
    // A fraction the product lacks loses its name as well as its menu line, so GetFractionName
    // reports it as unknown for that product.
    if ((fraction == kPGFractionDraveth && !addon1) || (fraction == kPGFractionDemonic && !addon2)) continue;
    table.names[fraction] = GetLocalizedText(tag);
    // Undead can be named but not chosen, hence it has no index in the offered list.
    if (fraction != kPGFractionUndead) table.offered.push_back(fraction);
  }
  return table;
}

// The index counts offered fractions and is not the fraction's number: for the base game, index 2
// gives 3 (Pact) and index 4 is refused, while with the first add-on index 4 gives 8 (Draveth).
bool GetFractionAt(uint32_t index, uint32_t& fraction, uint8_t product) {
  const SPGFractionTable table = GetFractionTable(product);
  if (index >= table.offered.size()) return false;
  fraction = table.offered[index];
  return true;
}

// The name is written in both cases, so a caller that ignores the result still has something to
// show.
bool GetFractionName(uint32_t fraction, std::u16string& name, uint8_t product) {
  const SPGFractionTable table = GetFractionTable(product);
  const auto it = table.names.find(fraction);
  if (it == table.names.end()) {
    name = u"UNKNOWN FRACTION";
    return false;
  }
  name = it->second;
  return true;
}

const char* GetBuildKindName(uint32_t kind) {
  static constexpr const char* kNames[] = {"Debug", "Checked", "Release", "Final"};
  return kind < std::size(kNames) ? kNames[kind] : "Unknown";
}

// The code is the index into the tags. Codes with a null entry (0 and 14) and those past the end
// share the unknown-error text, and the appended number is what tells them apart: 5 gives the
// timeout text and " (Code: 5)".
std::u16string GetMatchmakingErrorText(uint32_t code) {
  static constexpr const char* kTags[] = {
      nullptr,
      "MBMessageFailed",
      "MBMessageConnectionFailed",
      "MBMessageInvalidServerAddress",
      "MBMessageUserConnected",
      "MBMessageTimeout",
      "MBMessageConnectionReset",
      "MBMessageInvalidUsername",
      "MBMessageInvalidPasswort",
      "MBMessageUserExists",
      "MBMessageUserLoggedIn",
      "MBMessageAccountDisabled",
      "MBMessageAccountExpired",
      "MBMessageServiceUnavailable",
      nullptr,
      "MBMessageScriptError",
      "MBMessageInvalidParameter",
      "MBMessageJoinFailed",
      "MBMessageAlreadyInChannel",
  };
  const char* tag = code < std::size(kTags) && kTags[code] ? kTags[code] : "MBMessageUnknownError";
  return GetLocalizedText(tag) + u" (Code: " + MpNumber(code) + u")";
}

// Indexed by reason like the table above, with 0, 2, 5 and anything from 16 on falling back to the
// undefined text. Reason 4 is the one a host room gives to a joiner whose name is already present.
std::u16string GetNetErrorText(uint32_t reason) {
  static constexpr const char* kTags[] = {
      nullptr,
      "NetErrHostReject",
      nullptr,
      "NetErrHostBanned",
      "NetErrHostDoubleName",
      nullptr,
      "NetErrInvalidApp",
      "NetErrInvalidDevAddr",
      "NetErrInvalidFlags",
      "NetErrInvalidHostAddr",
      "NetErrInvalidInstance",
      "NetErrInvalidInterface",
      "NetErrInvalidPassword",
      "NetErrNoConnection",
      "NetErrNotHost",
      "NetErrSessionFull",
  };
  const char* tag = reason < std::size(kTags) && kTags[reason] ? kTags[reason] : "NetErrUndefined";
  return GetLocalizedText(tag);
}

namespace {

// Feeds the file in blocks, so memory use does not grow with its size: 2500 bytes go in as 1024,
// 1024 and 452. An empty file adds nothing.
void AddFileToChecksum(const std::string& path, CBaseChecksum32& crc) {
  CFsFileInput in(path);
  std::array<uint8_t, 1024> block;
  for (uint32_t left = in.GetSize(); left > 0;) {
    const uint32_t n = std::min<uint32_t>(left, block.size());
    in.Read(block.data(), n);
    crc.Write(block.data(), n);
    left -= n;
  }
}

}  // namespace

uint32_t ComputeFileCrc(const std::string& path) { return ComputeFilesCrc({path}); }

// One checksum object runs through all files, so the same files in another order give another
// value. The lists used for comparison must keep the order the host used.
uint32_t ComputeFilesCrc(const std::vector<std::string>& paths) {
  CBaseChecksum32 crc;
  for (const std::string& path : paths) AddFileToChecksum(path, crc);
  return crc.GetValue();
}

bool PGReadMapTeamSetups(const std::string& path, CLogTeamSetupList& list) {
  try {
    // The list is handed straight to the loader and not restored here, so its staying unchanged
    // after a failure rests on the loader.
    LoadMapTeamSetupList(path, list);
    return true;
  } catch (const std::exception& e) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "The team setups of %s do not read: %s", path.c_str(),
                                         BaseDescribeError(e).c_str());
    return false;
  }
}

// The part before the last separator must equal a listed folder as a whole, ignoring case. That
// refuses subfolders and any climbing out: "base\map\PVP\..\x.map" has the folder
// "base\map\PVP\..", which matches no entry.
bool PGIsValidRemoteMapPath(const std::string& path) {
  static constexpr const char* kFolders[] = {
      "base\\map\\PVP",          "addon1\\map\\PVP",         "addon2\\map\\PVP", "mod\\map\\PVP",
      "base\\map\\Coop",         "addon1\\map\\Coop",        "addon2\\map\\Coop", "mod\\map\\Coop",
      "base\\map\\PvPCommunity", "base\\map\\CoopCommunity", "addon2\\map\\Dom",
  };
  std::string p = path;
  for (char& c : p) {
    if (c == '/') c = '\\';
    // The cast matters where char is signed: letters above 0x7F would be negative and count as
    // control characters. Refusing the colon rules out drive letters.
    if (static_cast<unsigned char>(c) < 0x20 || c == ':') return false;
  }
  // Just one leading ".\" is dropped, so "./base/map/PVP/x.map" is accepted, but a doubled prefix
  // fails the folder comparison.
  if (p.rfind(".\\", 0) == 0) p.erase(0, 2);
  const size_t file = p.rfind('\\');
  if (file == std::string::npos) return false;
  const std::string folder = p.substr(0, file);
  const std::string name = p.substr(file + 1);
  bool known = false;
  for (const char* f : kFolders) known = known || StringEqualsNoCase(folder, f);
  // The length test refuses a bare ".map"; "a.map" is the shortest form that passes.
  if (!known || name.size() <= 4 || name == ".." || !StringEqualsNoCase(PathGetExtension(name), ".map")) return false;
  // A map may lie loose on the disk or inside a pak file; either is enough.
  return plat::IsRegularFile(p) || CFsPakFiles::Instance()->FileExists(p);
}

SPGRemoteGame RemoteGameOf(const SSessionInfo& info) {
  SPGRemoteGame remote;
  remote.versionMajor = info.VersionMajor;
  remote.versionMinor = info.VersionMinor;
  remote.buildKind = info.BuildKind;
  remote.mapPath = info.MapPath;
  remote.mapCrc = info.MapCrc;
  remote.gameDataCrc = info.GameDataCrc;
  remote.product = info.Product;
  return remote;
}

// The shift binds tighter than the mask, so a version word of 0x12000000 gives major 1 and minor
// 2. The low 24 bits are not looked at.
SPGRemoteGame RemoteGameOf(const SMtMGameDescription& game) {
  SPGRemoteGame remote;
  remote.versionMajor = game.Version >> 28 & 0xFu;
  remote.versionMinor = game.Version >> 24 & 0xFu;
  remote.buildKind = game.BuildKind;
  remote.mapPath = game.MapName;
  remote.mapCrc = game.MapCrc;
  remote.gameDataCrc = game.GameDataCrc;
  remote.product = game.Content;
  return remote;
}

// The first failing test decides the result. Comparisons of plain numbers come first and file
// reads last, so a game of another version is refused without touching the disk. A file that
// cannot be opened throws out of here; CheckRemoteGameCompatibility catches that, a direct caller
// has to do so itself.
SPGCompatibility TestRemoteGame(const SPGRemoteGame& remote) {
  constexpr uint32_t kMajor = SSessionInfo::kVersionMajor;
  constexpr uint32_t kMinor = SSessionInfo::kVersionMinor;
  if (remote.versionMajor != kMajor || remote.versionMinor != kMinor) {
    return {8, GetLocalizedText("MBMessageBuildMismatch") + u" -> Local: " + MpNumber(kMajor) + u"." +
                   MpTwoDigits(kMinor) + u" - Remote: " + MpNumber(remote.versionMajor) + u"." +
                   MpTwoDigits(remote.versionMinor)};
  }
  if (remote.buildKind != SSessionInfo::kBuildKindFinal) {
    return {2, GetLocalizedText("MBMessageBuildTypeMismatch") + u" -> Local: " +
                   MpAscii(GetBuildKindName(SSessionInfo::kBuildKindFinal)) + u" -> Remote: " +
                   MpAscii(GetBuildKindName(remote.buildKind))};
  }
  // The add-on tests must precede the checksums: without the add-on its game data cannot be
  // opened, and the player would get an exception's generic refusal in place of this message.
  if (remote.product == kProductAddon2 && !IsAddon2Installed()) {
    return {10, GetLocalizedText("MBMessageAddon2NotInstalled")};
  }
  if (remote.product == kProductAddon1 && !IsAddon1Installed()) {
    return {7, GetLocalizedText("MBMessageAddon1NotInstalled")};
  }
  if (remote.product == kProductAddon1) {
    if (ComputeFilesCrc({kPGGameDataBase, kPGGameDataAddon1}) != remote.gameDataCrc) {
      return {4, GetLocalizedText("MBMessageGameDataAddon1Mismatch")};
    }
  } else if (remote.product == kProductAddon2) {
    // A second add-on host publishes the base game's checksum alone: such a
    // game is taken without the map checks.
    if (ComputeFilesCrc({kPGGameDataBase, kPGGameDataAddon2}) != remote.gameDataCrc) return {};
  } else if (ComputeFileCrc(kPGGameDataBase) != remote.gameDataCrc) {
    // Other product bytes are checked as the base game: nothing is joined unchecked.
    return {3, GetLocalizedText("MBMessageGameDataMismatch")};
  }
  const std::u16string path = MpAscii(remote.mapPath);
  // Has to stand before the checksum below, which opens the path the remote side sent.
  if (!PGIsValidRemoteMapPath(remote.mapPath)) return {5, GetLocalizedText("MBMessageMapNotFound") + u": " + path};
  if (ComputeFileCrc(remote.mapPath) != remote.mapCrc) {
    return {6, GetLocalizedText("MBMessageMapChecksumMismatch") + u": " + path};
  }
  return {};
}

// Returns the verdict's number, 0 when the game can be joined; a message box appears only for a
// refusal.
uint32_t CheckRemoteGameCompatibility(const SPGRemoteGame& remote, CUIWidget* widget) {
  SPGCompatibility verdict;
  try {
    verdict = TestRemoteGame(remote);
  } catch (const std::exception& e) {
    // Game data that cannot be read cannot be compared.
    CDbgLogger::Instance()->LogFormatted(kLogError, "PREGAME", "Compatibility check failed: %s", e.what());
    // Shares result 3 with a real game data mismatch, even when the map was the unreadable file;
    // only the log line shows the difference.
    verdict = {3, GetLocalizedText("MBMessageGameDataMismatch")};
  }
  if (verdict.result != 0) {
    auto* box = new CUIMessageBoxDialog(widget, GetLocalizedText("MBTopicError"), verdict.text,
                                        kMessageBoxButtonsOk, 0);
    box->SetModal(1);
  }
  return verdict.result;
}

uint32_t CheckSessionCompatibility(const SSessionInfo& info, CUIWidget* widget) {
  return CheckRemoteGameCompatibility(RemoteGameOf(info), widget);
}

uint32_t CheckChannelCompatibility(const SMtMChannel& channel, CUIWidget* widget) {
  return CheckRemoteGameCompatibility(RemoteGameOf(channel.Game), widget);
}
