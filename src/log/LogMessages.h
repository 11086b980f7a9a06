#pragma once
// The lockstep's messages on channel 0 of a network session, and their
// payloads: commands to the host (700), stamped steps to each player (701),
// the step limit (702), step reports (703), sync records (704), loaded (705)
// and start (706). Every reader checks the payload against its bytes: a
// malformed payload reads as false and is dropped by the caller.

#include <cstdint>
#include <vector>

class CBaseMemoryStreamInput;
class CBaseMemoryStreamOutput;
class CNetJoinedSession;
class CNetMsg;

inline constexpr uint16_t kLogMsgCommand = 700;
inline constexpr uint16_t kLogMsgStep = 701;
inline constexpr uint16_t kLogMsgStepLimit = 702;
inline constexpr uint16_t kLogMsgStepReport = 703;
inline constexpr uint16_t kLogMsgSync = 704;
inline constexpr uint16_t kLogMsgLoaded = 705;
inline constexpr uint16_t kLogMsgStart = 706;

// The longest command record the lockstep carries.
inline constexpr uint32_t kLogMaxRecordSize = 2048;

// 700: a command as a peer gives it.
struct SLogMsgCommand {
  uint32_t id = 0;
  std::vector<uint8_t> record;
};
// 701: a command stamped with its execution step.
struct SLogMsgStep {
  uint32_t step = 0;
  uint32_t id = 0;
  std::vector<uint8_t> record;
};
// 704: a peer's sync record.
struct SLogMsgSync {
  uint32_t globalPlayer = 0;
  std::vector<uint8_t> record;
};

void LogWriteMsg(CBaseMemoryStreamOutput& out, const SLogMsgCommand& msg);
void LogWriteMsg(CBaseMemoryStreamOutput& out, const SLogMsgStep& msg);
void LogWriteMsg(CBaseMemoryStreamOutput& out, const SLogMsgSync& msg);
// False when the payload is short, its count is above 2048 or the bytes
// left, or bytes follow the record.
bool LogReadMsg(const CNetMsg& msg, SLogMsgCommand& out);
bool LogReadMsg(const CNetMsg& msg, SLogMsgStep& out);
bool LogReadMsg(const CNetMsg& msg, SLogMsgSync& out);
// 702 and 703: one u32; false unless the payload is exactly that.
bool LogReadMsgValue(const CNetMsg& msg, uint32_t& value);

// Sends a message for the host (700, 703, 704, 705) on channel 0 to the host
// player alone. The session's SendToHost reaches every player on a client,
// and every other client would only drop it: with four peers that is twice
// the host's traffic for nothing. Without a known host it falls back to
// SendToHost. Returns the send handle.
uint32_t LogSendToHost(CNetJoinedSession& session, uint16_t kind, const CBaseMemoryStreamInput& payload);
