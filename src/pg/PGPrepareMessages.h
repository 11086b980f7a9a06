#pragma once
// What host and clients of a preparation room say to each other on channel 1
// of the session: a place (707), a request for every place (708), a client's
// start (709); the join data every member publishes as its player data, and
// the reason a removed client is given. Every reader takes a peer's payload:
// exact sizes, counts checked against the bytes left, errors thrown.

#include <cstdint>
#include <string>

#include "log/LogGameSetup.h"
#include "rpg/RPGData.h"

class CBaseStreamInput;
class CBaseStreamOutput;
class CNetJoinedSession;
class CNetMsg;

inline constexpr uint16_t kNetMsgSlotInfo = 707;
inline constexpr uint16_t kNetMsgSlotRequest = 708;
inline constexpr uint16_t kNetMsgGameStart = 709;

enum EPlayerSlotState : uint32_t { kSlotOpen = 0, kSlotClosed = 1, kSlotTaken = 2 };
enum EPlayerSlotType : uint32_t {
  kSlotHuman = 1,
  kSlotComputer = 2,
  kSlotHumanOrComputer = 3,
  kSlotTypeClosed = 4,
  kSlotTypeNotSet = 5,
};

// Why the host removed a client (the data of the kick or ban).
enum EPGRemovalReason : uint16_t { kRemovedNoPlace = 0, kRemovedKicked = 4, kRemovedBanned = 5 };

// A place as host and clients share it.
struct SPlayerSlotInfo {
  static constexpr uint32_t kNameUnits = 50;
  static constexpr uint32_t kWireSize = 125;

  uint32_t SlotIndex = 0;
  uint32_t PlayerId = 0;
  char16_t Name[kNameUnits] = {};  // zero-filled, unterminated when full
  uint32_t State = kSlotOpen;
  uint32_t OwnerId = 0;
  uint32_t Type = kSlotTypeNotSet;
  uint32_t Fraction = 4;
  uint8_t Team = 0;
  uint8_t Color = 0;
  uint32_t Ready = 0;
  uint32_t Reserved = 0;
  CRPGData RPGData;  // never sent

  // The name up to its first zero unit; SetName cuts it to 50 units.
  std::u16string GetName() const;
  void SetName(const std::u16string& name);

  // The 707 form: 125 bytes, the reserved word before the ready flag.
  // Read leaves RPGData alone; a short stream throws and changes nothing.
  void Write(CBaseStreamOutput& out) const;
  void Read(CBaseStreamInput& in);
};

// A client's start: its player id, the place's host-own flag and owner id,
// then its game setup to the end of the payload.
struct SPlayerStartEntry {
  uint32_t PlayerId = 0;
  uint32_t HostOwn = 0;
  uint32_t OwnerId = 0;
  SGameSetup Setup;

  void Write(CBaseStreamOutput& out) const;
  void Read(CBaseStreamInput& in);
};

// The player data every member of a preparation session publishes.
struct SPlayerJoinData {
  uint32_t OwnerId = 0;
  CRPGData RPGData;
  std::string Text;     // written empty
  std::u16string Name;  // the LAN nickname, or empty

  // The role-playing data, the owner id, the text, the name.
  void Write(CBaseStreamOutput& out) const;
  // Throws on anything that does not read whole; changes nothing then.
  void Read(CBaseStreamInput& in);
};

void WriteRemovalReason(CBaseStreamOutput& out, uint16_t reason);
uint16_t ReadRemovalReason(CBaseStreamInput& in);

// The payload of a received message read as its record, exactly: false (and
// a log line naming the sender) for a payload of the wrong size or one that
// does not read whole.
bool PGReadSlotInfoMessage(uint32_t senderId, const CNetMsg& msg, SPlayerSlotInfo& info);
bool PGReadGameStartMessage(uint32_t senderId, const CNetMsg& msg, SPlayerStartEntry& entry);
bool PGCheckSlotRequestMessage(uint32_t senderId, const CNetMsg& msg);
// The join data of a player's published bytes; false (logged) when they do
// not read whole.
bool PGReadJoinData(const uint8_t* data, uint32_t size, SPlayerJoinData& joinData);
// Logs a dropped message of a peer.
void PGLogDroppedMessage(uint32_t senderId, const CNetMsg& msg, const char* why);

// Sends on the preparation channel; 0 when nothing was sent.
uint32_t PGSendSlotInfo(CNetJoinedSession& session, uint32_t playerId, const SPlayerSlotInfo& info);
uint32_t PGSendSlotRequest(CNetJoinedSession& session, uint32_t playerId);
uint32_t PGSendGameStart(CNetJoinedSession& session, uint32_t playerId, const SPlayerStartEntry& entry);
