#pragma once
// The records of the matchmaking service: a channel (a game being prepared,
// type 0, or a chat room, type 1) and the game description a host publishes
// in its channel. The lobby layer only stores and carries the description's
// numbers; the multiplayer menus fill and read them.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

inline constexpr uint32_t kMtMChannelTypeGame = 0;
inline constexpr uint32_t kMtMChannelTypeChat = 1;

// A channel's data as key/value texts, keys in lower case.
using MtMLobbyData = std::map<std::string, std::string>;

struct SMtMGameDescription {
  static constexpr size_t kMapNameChars = 127;
  static constexpr size_t kHostAddressChars = 255;

  std::array<uint16_t, 32> Values{};
  uint8_t ByteA = 0;
  uint8_t BuildKind = 0;  // byte B
  uint32_t Version = 0;   // word A
  std::string MapName;    // at most 127 characters
  uint32_t MapCrc = 0;         // word B
  uint32_t GameDataCrc = 0;    // word C
  uint32_t TeamSetupIndex = 0; // word D
  uint16_t GameMode = 0;       // short A
  uint8_t ByteC = 0;
  uint8_t Content = 0;         // byte D: 1 base game, 2 first add-on
  std::string HostAddresses;   // blank-separated, at most 255 characters

  // "mb2integers" (41 numbers), "mapname", "natresolvedip".
  void Encode(MtMLobbyData& data) const;
  // Clears every field, then reads the keys present. False for a malformed
  // "mb2integers" (a token that is not a number, a number past 32 bits, more
  // than 41 numbers); a shorter list leaves the rest 0.
  bool Decode(const MtMLobbyData& data);
  // The host addresses, split at blanks.
  std::vector<std::string> SplitHostAddresses() const;
};

struct SMtMChannel {
  uint64_t Id = 0;  // 0 in a record that describes a channel to be created
  std::string Title;  // UTF-8
  uint32_t MaxUsers = 0;
  uint32_t NumUsers = 0;
  uint64_t Owner = 0;
  int32_t ExtraA = 0;
  uint32_t Type = kMtMChannelTypeGame;
  uint32_t Closed = 0;  // extra B: non-zero once the host has closed the game
  SMtMGameDescription Game;

  // "channelintegers" and "title", and the game's keys for a game channel.
  void Encode(MtMLobbyData& data) const;
  // Reads the keys present (absent ones leave their fields); false for
  // malformed numbers. An unknown type reads no game keys and is not logged
  // here (see MtMReportInvalidChannelType).
  bool Decode(const MtMLobbyData& data);

  uint32_t IdLow() const { return static_cast<uint32_t>(Id); }
  uint32_t IdHigh() const { return static_cast<uint32_t>(Id >> 32); }
  static uint64_t MakeId(uint32_t low, uint32_t high) { return uint64_t(high) << 32 | low; }
};

// The carrier of a channel's data in its topic: "mb2 ", then key=value pairs
// joined by ";", with "%", ";" and bytes below 0x20 written as %XX.
inline constexpr std::string_view kMtMTopicTag = "mb2 ";
// So that the server's channel list line that carries it fits 512 bytes.
inline constexpr size_t kMtMMaxTopicBytes = 380;

// The error line for a channel type other than game or chat.
void MtMReportInvalidChannelType(uint32_t type);

std::string MtMEncodeTopic(const MtMLobbyData& data);
// False, with the reason in `error`, for a topic without the tag, longer
// than kMtMMaxTopicBytes, with a pair without "=", an empty or repeated key,
// or a "%" not followed by two hex digits. Keys are read in lower case.
bool MtMDecodeTopic(std::string_view topic, MtMLobbyData& out, std::string& error);
