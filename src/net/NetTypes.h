#pragma once
// Values and small records shared by the peer layer and the connection:
// identifiers, result codes, flags, addresses, the session description and a
// player's info, with the limits that bound what a peer may send.

#include <cstdint>
#include <string>
#include <vector>

// A 16-byte identifier: u32, u16, u16 and eight bytes.
struct SNetGuid {
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  uint8_t data4[8] = {};

  bool operator==(const SNetGuid& other) const = default;
  bool IsNull() const { return *this == SNetGuid{}; }
  // The four u32 words of the 16 bytes, little-endian.
  void GetWords(uint32_t words[4]) const;
  // A fresh random identifier.
  static SNetGuid Create();
};

// The game's application identifiers: LAN games and every session search, and
// Internet games.
inline constexpr SNetGuid kNetAppGuidLan = {0x084076B4, 0xA674, 0x4F4D, {0xB3, 0x44, 0x58, 0xA5, 0x5D, 0x71, 0x65, 0x77}};
inline constexpr SNetGuid kNetAppGuidInternet = {0x41F0BA0E, 0x05BD, 0x4D83, {0x96, 0xCA, 0xEF, 0x3F, 0x81, 0x65, 0xDF, 0x46}};

inline constexpr uint32_t kNetGamePort = 2802;
inline constexpr uint32_t kNetNatResolverPort = 2803;

// Results of the peer layer. Negative (top bit set) values are failures; the
// two connection losses keep the values that callers test for, the others are
// this layer's own.
enum : uint32_t {
  kNetOk = 0,
  kNetPending = 0x0015800E,  // an asynchronous operation started
  kNetErrGeneric = 0x80004005,
  kNetErrConnectionLost = 0x80158160,
  kNetErrNoConnection = 0x80158480,
  kNetErrHostRejectedConnection = 0x80158610,
  kNetErrHostTerminatedSession = 0x80158620,
  kNetErrInvalidApplication = 0x80158630,
  kNetErrInvalidDeviceAddress = 0x80158640,
  kNetErrInvalidFlags = 0x80158650,
  kNetErrInvalidHostAddress = 0x80158660,
  kNetErrInvalidInstance = 0x80158670,
  kNetErrInvalidInterface = 0x80158680,
  kNetErrInvalidPassword = 0x80158690,
  kNetErrInvalidPlayer = 0x801586A0,
  kNetErrNotHost = 0x801586B0,
  kNetErrSessionFull = 0x801586C0,
  kNetErrUserCancel = 0x801586D0,
  kNetErrNotReady = 0x801586E0,
  kNetErrInvalidParam = 0x801586F0,
  kNetErrTimedOut = 0x80158700,
  // The device address cannot be bound: another socket holds its port.
  kNetErrAddressInUse = 0x80158710,
};

inline bool NetSucceeded(uint32_t result) { return (result & 0x80000000u) == 0; }

// Session flags of the application description.
inline constexpr uint32_t kNetSessionNoServer = 0x40;
inline constexpr uint32_t kNetSessionRequirePassword = 0x80;
// Which parts of a player's info are set.
inline constexpr uint32_t kNetInfoName = 1;
inline constexpr uint32_t kNetInfoData = 2;
// Player flags of a player's info.
inline constexpr uint32_t kNetPlayerLocal = 0x2;
inline constexpr uint32_t kNetPlayerHost = 0x4;
// Send flags: guaranteed, completed once the receiver has taken the message.
inline constexpr uint32_t kNetSendGuaranteed = 0x8;
inline constexpr uint32_t kNetSendCompleteOnProcess = 0x4;
// Cancelling asynchronous operations.
inline constexpr uint32_t kNetCancelConnect = 1;
inline constexpr uint32_t kNetCancelEnum = 2;
// Player id 0 addresses every player, the sender included.
inline constexpr uint32_t kNetAllPlayers = 0;

// What one peer may send, so that everything received is bounded.
inline constexpr uint32_t kNetMaxPlayers = 64;
inline constexpr uint32_t kNetMaxNameUnits = 255;
inline constexpr uint32_t kNetMaxPasswordUnits = 255;
inline constexpr uint32_t kNetMaxPlayerData = 8192;
inline constexpr uint32_t kNetMaxApplicationData = 8192;
inline constexpr uint32_t kNetMaxReplyData = 1024;
// A compressed message: 11 header bytes and 262144 payload bytes, with the
// room zlib may need for data that does not compress.
inline constexpr uint32_t kNetMaxSendSize = (11 + 262144) * 3 / 2 + 12;

// An address: a host name or dotted IPv4 address and a port, with the
// resolver parts of Internet mode.
struct SNetAddress {
  std::string hostName;
  uint32_t port = 0;
  uint32_t traversalMode = 0;
  std::u16string natResolver;
  std::u16string natResolverUserString;

  // Same host name and port.
  bool IsEqual(const SNetAddress& other) const { return hostName == other.hostName && port == other.port; }
  // "x-directplay:/hostname=<name>;port=<port>" and similar: the host name and
  // port of a URL; false when it names neither.
  bool BuildFromUrl(const std::string& url);
};

// The description of a hosted session.
struct SNetAppDesc {
  uint32_t flags = 0;
  SNetGuid instance;
  SNetGuid application;
  uint32_t maxPlayers = 0;  // 0: no limit
  uint32_t currentPlayers = 0;
  std::u16string sessionName;
  std::u16string password;  // never sent to searchers
  std::vector<uint8_t> reservedData;
};

// One player's info.
struct SNetPlayerInfo {
  uint32_t infoFlags = 0;    // kNetInfoName, kNetInfoData
  uint32_t playerFlags = 0;  // kNetPlayerLocal, kNetPlayerHost
  std::u16string name;
  std::vector<uint8_t> data;
};
