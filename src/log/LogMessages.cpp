/*
 * Converts the lockstep messages to and from network payloads and sends payloads to the host. A
 * payload consists of its u32 fields, a u32 record length and the record bytes, and LogWriteMsg
 * and LogReadMsg must agree on the field order. Readers return false on a size mismatch and leave
 * their output unchanged.
 */
#include "log/LogMessages.h"

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "net/NetJoinedSession.h"
#include "net/NetMsg.h"
#include "net/NetPlayer.h"

namespace {
void WriteRecord(CBaseMemoryStreamOutput& out, const std::vector<uint8_t>& record) {
  // Senders refuse longer records; should one slip through, it travels empty
  // and the host's check drops the command.
  const uint32_t n = record.size() <= kLogMaxRecordSize ? static_cast<uint32_t>(record.size()) : 0;
  // The count is written even for an empty record, which therefore still takes four bytes.
  StreamWrite<uint32_t>(out, n);
  if (n) out.Write(record.data(), n);
}

// Reads u32 fields, then the counted record, which must end the payload.
template <size_t N>
bool ReadCounted(const CNetMsg& msg, uint32_t (&fields)[N], std::vector<uint8_t>& record) {
  const uint32_t size = msg.GetSize();
  // Requires room for all fields and the count: 8 bytes for a command, 12 for a step. This also
  // keeps the subtraction below from wrapping.
  if (size < 4 * (N + 1)) return false;
  CBaseMemoryStreamInput in(msg.GetData(), size, false);
  for (uint32_t& f : fields) f = StreamRead<uint32_t>(in);
  const uint32_t n = StreamRead<uint32_t>(in);
  // A step payload of 20 bytes must announce exactly 8 record bytes; both missing and surplus
  // bytes are refused.
  if (n > kLogMaxRecordSize || n != size - 4 * (N + 1)) return false;
  record.assign(msg.GetData() + 4 * (N + 1), msg.GetData() + size);
  return true;
}
}  // namespace

void LogWriteMsg(CBaseMemoryStreamOutput& out, const SLogMsgCommand& msg) {
  StreamWrite<uint32_t>(out, msg.id);
  WriteRecord(out, msg.record);
}

void LogWriteMsg(CBaseMemoryStreamOutput& out, const SLogMsgStep& msg) {
  StreamWrite<uint32_t>(out, msg.step);
  StreamWrite<uint32_t>(out, msg.id);
  WriteRecord(out, msg.record);
}

void LogWriteMsg(CBaseMemoryStreamOutput& out, const SLogMsgSync& msg) {
  StreamWrite<uint32_t>(out, msg.globalPlayer);
  WriteRecord(out, msg.record);
}

bool LogReadMsg(const CNetMsg& msg, SLogMsgCommand& out) {
  uint32_t fields[1];
  if (!ReadCounted(msg, fields, out.record)) return false;
  out.id = fields[0];
  return true;
}

bool LogReadMsg(const CNetMsg& msg, SLogMsgStep& out) {
  uint32_t fields[2];
  if (!ReadCounted(msg, fields, out.record)) return false;
  out.step = fields[0];
  out.id = fields[1];
  return true;
}

bool LogReadMsg(const CNetMsg& msg, SLogMsgSync& out) {
  uint32_t fields[1];
  if (!ReadCounted(msg, fields, out.record)) return false;
  out.globalPlayer = fields[0];
  return true;
}

// Accepts a payload of exactly one u32.
bool LogReadMsgValue(const CNetMsg& msg, uint32_t& value) {
  if (msg.GetSize() != 4) return false;
  CBaseMemoryStreamInput in(msg.GetData(), 4, false);
  value = StreamRead<uint32_t>(in);
  return true;
}

uint32_t LogSendToHost(CNetJoinedSession& session, uint16_t kind, const CBaseMemoryStreamInput& payload) {
  for (CNetPlayer* player : session.GetPlayers()) {
    if (player->IsHost()) return session.SendTo(player->GetId(), kNetChannelLogic, kind, payload, 0);
  }
  // Reached when no player in the session's list is marked as host, also when the list is empty.
  return session.SendToHost(kNetChannelLogic, kind, payload, 0);
}
