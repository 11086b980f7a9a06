// The seeds of LogLockstepPeerFuzz, written with the lockstep's own message
// and command writers and run through the target's peer (fuzz/LogLockstepPeer.h)
// here, under the sanitizers: each must reach what it was written for (a
// started game whose steps run commands, sync records kept, a client's
// stamped steps read). With MB2_FUZZ_SEEDS set to a folder they are also
// written below it, in LogLockstepPeerFuzz/.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LogLockstepPeer.h"
#include "base/BaseMemoryStream.h"
#include "log/LogCommands.h"
#include "log/LogMessages.h"
#include "log/LogSync.h"

// Named apart: the test program is built in unity batches.
namespace lockstep_peer_seeds {

// An input under construction, in the target's operations.
class CSeed {
 public:
  // Byte 0: host or client 2, the game mode, the sync period (1 << bits).
  CSeed(bool host, uint8_t gameMode, uint8_t periodBits) {
    m_bytes.push_back(static_cast<uint8_t>((host ? 1 : 0) | gameMode << 1 | periodBits << 3));
  }
  CSeed& Message(uint8_t sender, uint16_t kind, const CBaseMemoryStreamOutput& payload) {
    m_bytes.push_back(sender);
    m_bytes.push_back(static_cast<uint8_t>(kind - kLogMsgCommand));
    m_bytes.push_back(static_cast<uint8_t>(payload.GetSize()));
    m_bytes.push_back(static_cast<uint8_t>(payload.GetSize() >> 8));
    m_bytes.insert(m_bytes.end(), payload.GetData(), payload.GetData() + payload.GetSize());
    return *this;
  }
  CSeed& Empty(uint8_t sender, uint16_t kind) { return Message(sender, kind, CBaseMemoryStreamOutput()); }
  CSeed& Value(uint8_t sender, uint16_t kind, uint32_t value) {
    CBaseMemoryStreamOutput out;
    StreamWrite<uint32_t>(out, value);
    return Message(sender, kind, out);
  }
  template <class T>
  CSeed& Command(uint8_t sender, const T& record) {
    CBaseMemoryStreamOutput out;
    LogWriteMsg(out, SLogMsgCommand{T::kId, Record(record)});
    return Message(sender, kLogMsgCommand, out);
  }
  template <class T>
  CSeed& Step(uint32_t step, const T& record) {
    CBaseMemoryStreamOutput out;
    LogWriteMsg(out, SLogMsgStep{step, T::kId, Record(record)});
    return Message(0, kLogMsgStep, out);
  }
  CSeed& Sync(uint8_t sender, uint32_t player, uint32_t step, uint32_t hash) {
    SLogSyncRecord record;
    record.step = step;
    record.hashes[SLogSyncRecord::kFigure] = hash;
    CBaseMemoryStreamOutput bytes;
    record.Write(bytes);
    CBaseMemoryStreamOutput out;
    LogWriteMsg(out, SLogMsgSync{player, std::vector<uint8_t>(bytes.GetData(), bytes.GetData() + bytes.GetSize())});
    return Message(sender, kLogMsgSync, out);
  }
  // `count` frames of `quarter` * 25 ms each.
  CSeed& Frames(int count, uint8_t quarters = 4) {
    for (int i = 0; i < count; ++i) m_bytes.push_back(static_cast<uint8_t>(0x80 | quarters));
    return *this;
  }
  CSeed& Event(uint8_t op, uint8_t arg) {
    m_bytes.push_back(static_cast<uint8_t>(0x40 | op));
    m_bytes.push_back(arg);
    return *this;
  }
  const std::vector<uint8_t>& Bytes() const { return m_bytes; }

 private:
  template <class T>
  static std::vector<uint8_t> Record(const T& record) {
    CBaseMemoryStreamOutput out;
    LogCmdWrite(out, record);
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetSize());
  }
  std::vector<uint8_t> m_bytes;
};

// Senders in the operation byte: the host, the clients 2 and 3, a stranger.
constexpr uint8_t kFromHost = 0, kFrom2 = 1, kFrom3 = 2, kFromStranger = 3;
constexpr uint8_t kJoin = 0, kLeave = 1, kComplete = 2, kHold = 3;

// The host once both clients loaded and report their steps as they go.
CSeed HostStarted(uint8_t gameMode = 1) {
  CSeed seed(true, gameMode, 3);
  seed.Empty(kFrom2, kLogMsgLoaded).Empty(kFrom3, kLogMsgLoaded).Frames(2);
  return seed;
}
CSeed& Reports(CSeed& seed, uint32_t step) {
  return seed.Value(kFrom2, kLogMsgStepReport, step).Value(kFrom3, kLogMsgStepReport, step);
}

struct SCase {
  std::string name;
  CSeed seed;
  bool started;
  bool commands;  // steps ran with commands
  bool relayed;   // the host stamped some
  bool sync;      // the host kept sync records
};

std::vector<SCase> Cases() {
  std::vector<SCase> cases;
  {
    CSeed s = HostStarted();
    s.Command(kFrom2, SLogCmdGroupGoto{0, 1, {{10.0f, 20.0f}}, 1, 0, 0});
    s.Command(kFrom3, SLogCmdGroupAddEntities{0, 2, {3}});
    s.Command(kFrom2, SLogCmdGroupAddEntities{0, 2, {2}});
    s.Command(kFrom2, SLogCmdFigureStop{0, 2});
    for (uint32_t step = 2; step <= 20; step += 2) Reports(s, step).Frames(2);
    cases.push_back({"host_commands", s, true, true, true, false});
  }
  {
    // Versus: cheats and placing are refused, the host's own desync dump
    // and departures pass.
    CSeed s = HostStarted(3);
    s.Command(kFrom2, SLogCmdActivateCheat{});
    s.Command(kFromHost, SLogCmdPlayerLeft{3});
    s.Command(kFrom3, SLogCmdPlayerLeft{2});
    for (uint32_t step = 2; step <= 16; step += 2) Reports(s, step).Frames(2);
    cases.push_back({"host_versus", s, true, true, true, false});
  }
  {
    CSeed s = HostStarted();
    for (uint32_t step = 2; step <= 16; step += 2) Reports(s, step).Frames(2);
    s.Sync(kFromHost, 1, 8, 5).Sync(kFrom2, 2, 8, 5).Sync(kFrom3, 3, 8, 6).Sync(kFrom3, 2, 8, 7);
    s.Sync(kFrom2, 2, 16, 5).Sync(kFrom2, 2, 9, 5).Frames(2);
    cases.push_back({"host_sync", s, true, false, false, true});
  }
  {
    // Sends held and completed one by one, a late joiner who never loads,
    // a player leaving, messages of a stranger and on another channel.
    CSeed s(true, 2, 0);
    s.Event(kHold, 1).Empty(kFrom2, kLogMsgLoaded).Empty(kFrom3, kLogMsgLoaded).Frames(2);
    s.Command(kFrom2, SLogCmdGroupGoto{0, 1, {{1.0f, 2.0f}}, 0, 0, 0});
    s.Event(kComplete, 0).Event(kComplete | 4, 77).Event(kJoin, 0).Empty(kFromStranger, kLogMsgLoaded);
    Reports(s, 3).Frames(8, 15).Event(kLeave, 3).Event(kHold, 0).Frames(4);
    s.Message(kFrom2 | 4, kLogMsgLoaded, CBaseMemoryStreamOutput());
    cases.push_back({"host_held_sends", s, true, true, true, false});
  }
  {
    CSeed s(false, 1, 3);
    s.Empty(kFromHost, kLogMsgStart).Value(kFromHost, kLogMsgStepLimit, 12);
    s.Step(3, SLogCmdGroupGoto{102, 1, {{10.0f, 20.0f}}, 1, 0, 0});
    s.Step(3, SLogCmdFigureStop{102, 2});
    s.Step(5, SLogCmdGroupAddEntities{2, 2, {2}});
    // Only the host gives steps.
    s.Step(6, SLogCmdFigureStop{102, 2}).Message(kFrom3, kLogMsgStep, CBaseMemoryStreamOutput());
    s.Frames(10);
    cases.push_back({"client_steps", s, true, true, false, false});
  }
  return cases;
}

TEST(LogLockstepPeerSeedsTest, EachSeedReachesWhatItWasWrittenFor) {
  const char* folder = std::getenv("MB2_FUZZ_SEEDS");
  for (const SCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t>& bytes = c.seed.Bytes();
    const lockstep_peer::SStats stats = LogLockstepPeerRun(bytes.data(), bytes.size());
    EXPECT_EQ(stats.started, c.started);
    EXPECT_GT(stats.steps, 0u);
    EXPECT_EQ(stats.commands > 0, c.commands);
    EXPECT_EQ(stats.relayed > 0, c.relayed);
    EXPECT_EQ(stats.syncRecords > 0, c.sync);
    if (folder) {
      const std::filesystem::path target = std::filesystem::path(folder) / "LogLockstepPeerFuzz";
      std::filesystem::create_directories(target);
      std::ofstream(target / c.name, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
  }
}

}  // namespace lockstep_peer_seeds
