#pragma once
// The records of the matchmaking service: a channel (a game being prepared,
// type 0, or a chat room, type 1) and the game description a host publishes
// in its channel. The lobby layer only stores and carries the description's
// numbers; the multiplayer menus fill and read them.

#include <array>
#include <cstdint>
#include <string>

inline constexpr uint32_t kMtMChannelTypeGame = 0;
inline constexpr uint32_t kMtMChannelTypeChat = 1;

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

  uint32_t IdLow() const { return static_cast<uint32_t>(Id); }
  uint32_t IdHigh() const { return static_cast<uint32_t>(Id >> 32); }
  static uint64_t MakeId(uint32_t low, uint32_t high) { return uint64_t(high) << 32 | low; }
};
