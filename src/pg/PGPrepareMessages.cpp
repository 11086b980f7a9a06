/*
 * Turns the records of a preparation room into bytes and back. Write and Read of a type mirror
 * each other, so a field added, moved or resized in one must change in the other. Outgoing records
 * go through SendPrepareRecord, which builds the payload in memory and hands it to the session.
 * Incoming payloads are wrapped in a stream, read as one record and refused with a log line if
 * bytes are missing or left over. Nothing is kept between calls.
 */
#include "pg/PGPrepareMessages.h"

#include <algorithm>
#include <array>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "base/DbgLogger.h"
#include "base/StringConversion.h"
#include "net/NetJoinedSession.h"
#include "net/NetMsg.h"
#include "pg/PGSetupRecords.h"

std::u16string SPlayerSlotInfo::GetName() const {
  // A name of all 50 units has no zero, so the search is bounded by the array and then ends at its
  // end.
  const char16_t* end = std::find(std::begin(Name), std::end(Name), u'\0');
  return std::u16string(std::begin(Name), end);
}

void SPlayerSlotInfo::SetName(const std::u16string& name) {
  // Clearing the array first keeps an earlier, longer name out of the record: "xy" set over
  // "abcdef" must not leave "cdef" behind it.
  std::fill(std::begin(Name), std::end(Name), u'\0');
  std::copy_n(name.begin(), std::min<size_t>(name.size(), kNameUnits), std::begin(Name));
}

void SPlayerSlotInfo::Write(CBaseStreamOutput& out) const {
  StreamWrite<uint32_t>(out, SlotIndex);
  StreamWrite<uint32_t>(out, PlayerId);
  for (char16_t unit : Name) StreamWrite<uint16_t>(out, unit);
  // State, Type and Fraction are 32 bits wide in memory but one byte on the wire, so their values
  // must stay within 0 to 255.
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(State));
  StreamWrite<uint32_t>(out, OwnerId);
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(Type));
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(Fraction));
  StreamWrite<uint8_t>(out, Team);
  StreamWrite<uint8_t>(out, Color);
  StreamWrite<uint32_t>(out, Reserved);
  StreamWrite<uint32_t>(out, Ready);
}

void SPlayerSlotInfo::Read(CBaseStreamInput& in) {
  // The check covers 4 + 4 + 100 + 1 + 4 + 1 + 1 + 1 + 1 + 4 + 4 = 125 bytes. Because it comes
  // before the first assignment, the fields can be read straight into the object without a
  // temporary. A changed field width means changing kWireSize as well.
  StreamCheckRemaining(in, kWireSize);
  SlotIndex = StreamRead<uint32_t>(in);
  PlayerId = StreamRead<uint32_t>(in);
  for (char16_t& unit : Name) unit = StreamRead<uint16_t>(in);
  State = StreamRead<uint8_t>(in);
  OwnerId = StreamRead<uint32_t>(in);
  Type = StreamRead<uint8_t>(in);
  Fraction = StreamRead<uint8_t>(in);
  Team = StreamRead<uint8_t>(in);
  Color = StreamRead<uint8_t>(in);
  Reserved = StreamRead<uint32_t>(in);
  Ready = StreamRead<uint32_t>(in);
}

void SPlayerStartEntry::Write(CBaseStreamOutput& out) const {
  StreamWrite<uint32_t>(out, PlayerId);
  StreamWrite<uint32_t>(out, HostOwn);
  StreamWrite<uint32_t>(out, OwnerId);
  Setup.Save(out);
}

void SPlayerStartEntry::Read(CBaseStreamInput& in) {
  // The setup's length is not known up front, so the fields go into a local entry; if a later read
  // throws, the move is not reached and the object keeps its old contents.
  SPlayerStartEntry entry;
  entry.PlayerId = StreamRead<uint32_t>(in);
  entry.HostOwn = StreamRead<uint32_t>(in);
  entry.OwnerId = StreamRead<uint32_t>(in);
  entry.Setup.Load(in);
  *this = std::move(entry);
}

void SPlayerJoinData::Write(CBaseStreamOutput& out) const {
  RPGData.Save(out);
  StreamWrite<uint32_t>(out, OwnerId);
  StreamWriteString(out, Text);
  StreamWriteWString(out, Name);
}

void SPlayerJoinData::Read(CBaseStreamInput& in) {
  // The role-playing data is first on the wire and is built straight from the stream, so it must
  // be read before the owner id, which is only 0 for the moment.
  SPlayerJoinData data{0, CRPGData(in), {}, {}};
  data.OwnerId = StreamRead<uint32_t>(in);
  StreamReadString(in, data.Text);
  StreamReadWString(in, data.Name);
  *this = std::move(data);
}

void WriteRemovalReason(CBaseStreamOutput& out, uint16_t reason) { StreamWrite<uint16_t>(out, reason); }

uint16_t ReadRemovalReason(CBaseStreamInput& in) { return StreamRead<uint16_t>(in); }

// ---- SSessionInfo: the application data of a hosted session --------------

void SSessionInfo::Write(CBaseStreamOutput& out) const {
  StreamWrite<uint32_t>(out, BuildNumber);
  StreamWrite<uint8_t>(out, BuildKind);
  // The path field has a fixed width: a shorter path is followed by zeros, a longer one is cut. A
  // path that fills the field has no closing zero.
  std::array<uint8_t, kMapPathBytes> path{};
  std::copy_n(MapPath.begin(), std::min<size_t>(MapPath.size(), kMapPathBytes), path.begin());
  out.Write(path.data(), kMapPathBytes);
  StreamWrite<uint32_t>(out, MapCrc);
  StreamWrite<uint32_t>(out, GameDataCrc);
  StreamWrite<int32_t>(out, TeamSetupIndex);
  StreamWrite<uint8_t>(out, GameMode);
  for (uint32_t i = 0; i < kPasswordUnits; ++i) StreamWrite<uint16_t>(out, i < Password.size() ? Password[i] : 0);
  StreamWrite<uint8_t>(out, Running);
  StreamWrite<uint8_t>(out, Product);
  StreamWrite<uint32_t>(out, VersionMajor);
  StreamWrite<uint32_t>(out, VersionMinor);
}

void SSessionInfo::Read(CBaseStreamInput& in) {
  // The whole record first: a short one changes nothing.
  StreamCheckRemaining(in, kSize);
  SSessionInfo info;
  info.BuildNumber = StreamRead<uint32_t>(in);
  info.BuildKind = StreamRead<uint8_t>(in);
  std::array<char, kMapPathBytes> path{};
  in.Read(path.data(), kMapPathBytes);
  info.MapPath.assign(path.data(), std::find(path.begin(), path.end(), '\0'));
  info.MapCrc = StreamRead<uint32_t>(in);
  info.GameDataCrc = StreamRead<uint32_t>(in);
  info.TeamSetupIndex = StreamRead<int32_t>(in);
  info.GameMode = StreamRead<uint8_t>(in);
  bool ended = false;
  // All units are consumed even after the first zero, because the fields behind the password start
  // at a fixed offset. The units a, b, 0, c give "ab".
  for (uint32_t i = 0; i < kPasswordUnits; ++i) {
    const char16_t unit = StreamRead<uint16_t>(in);
    ended = ended || unit == 0;
    if (!ended) info.Password.push_back(unit);
  }
  info.Running = StreamRead<uint8_t>(in);
  info.Product = StreamRead<uint8_t>(in);
  info.VersionMajor = StreamRead<uint32_t>(in);
  info.VersionMinor = StreamRead<uint32_t>(in);
  *this = std::move(info);
}

// ---- Received messages ------------------------------------------------------

void PGLogDroppedMessage(uint32_t senderId, const CNetMsg& msg, const char* why) {
  CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "Message %u of player %u dropped (%u bytes): %s",
                                       msg.GetKind(), senderId, msg.GetSize(), why);
}

// The names of places and of a start's players are a peer's text, shown in
// the room's list and beside the game's chat lines: they drop what a chat
// line drops.
bool PGReadSlotInfoMessage(uint32_t senderId, const CNetMsg& msg, SPlayerSlotInfo& info) {
  // An exact match also means that the fixed-size read below cannot run short, so no exception has
  // to be caught here.
  if (msg.GetSize() != SPlayerSlotInfo::kWireSize) {
    PGLogDroppedMessage(senderId, msg, "not the size of a place");
    return false;
  }
  CBaseMemoryStreamInput in(msg.GetData(), msg.GetSize(), false);
  info.Read(in);
  info.SetName(WideDropDisplayControls(info.GetName()));
  return true;
}

bool PGReadGameStartMessage(uint32_t senderId, const CNetMsg& msg, SPlayerStartEntry& entry) {
  try {
    CBaseMemoryStreamInput in(msg.GetData(), msg.GetSize(), false);
    entry.Read(in);
    // Thrown into the handler below, so that trailing bytes are logged and refused like a short
    // payload. The entry is already filled by then, so callers may use it only after true.
    if (!in.IsEof()) throw std::runtime_error("bytes after the game setup");
  } catch (const std::exception& e) {
    PGLogDroppedMessage(senderId, msg, e.what());
    return false;
  }
  for (SGameSetupPlayer& player : entry.Setup.Players) {
    // Rewritten only when something goes: a name's bytes stay as sent otherwise.
    const std::u16string name = Utf8ToWide(player.Name);
    const std::u16string shown = WideDropDisplayControls(name);
    if (shown.size() != name.size()) player.Name = WideToUtf8(shown);
  }
  return true;
}

bool PGCheckSlotRequestMessage(uint32_t senderId, const CNetMsg& msg) {
  if (msg.GetSize() == 0) return true;
  PGLogDroppedMessage(senderId, msg, "a request carries no payload");
  return false;
}

bool PGReadJoinData(const uint8_t* data, uint32_t size, SPlayerJoinData& joinData) {
  try {
    CBaseMemoryStreamInput in(data, size, false);
    joinData.Read(in);
    if (!in.IsEof()) throw std::runtime_error("bytes after the join data");
  } catch (const std::exception& e) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "Join data of %u bytes refused: %s", size, e.what());
    return false;
  }
  return true;
}

// ---- Sending ------------------------------------------------------------------

namespace {

template <class Fn>
uint32_t SendPrepareRecord(CNetJoinedSession& session, uint32_t playerId, uint16_t kind, Fn&& write) {
  // Declared before payload and so destroyed after it: payload reads from this stream's buffer
  // while SendTo runs.
  CBaseMemoryStreamOutput out;
  write(out);
  CBaseMemoryStreamInput payload(out.GetData(), out.GetSize(), false);
  return session.SendTo(playerId, kNetChannelPregame, kind, payload, 0);
}

}  // namespace

uint32_t PGSendSlotInfo(CNetJoinedSession& session, uint32_t playerId, const SPlayerSlotInfo& info) {
  return SendPrepareRecord(session, playerId, kNetMsgSlotInfo, [&](CBaseStreamOutput& out) { info.Write(out); });
}

uint32_t PGSendSlotRequest(CNetJoinedSession& session, uint32_t playerId) {
  // The writer adds nothing, which gives the zero-byte payload that PGCheckSlotRequestMessage
  // demands.
  return SendPrepareRecord(session, playerId, kNetMsgSlotRequest, [](CBaseStreamOutput&) {});
}

uint32_t PGSendGameStart(CNetJoinedSession& session, uint32_t playerId, const SPlayerStartEntry& entry) {
  return SendPrepareRecord(session, playerId, kNetMsgGameStart, [&](CBaseStreamOutput& out) { entry.Write(out); });
}
