// The lockstep messages 700-706 as peers send them, into a running game of
// three peers over the in-process hub: what a client sends the host passes
// the host's command check and, when it is let through, runs on every peer;
// what the host sends drives the clients' triggers; what one client sends
// another must be dropped. Bad data must end in a dropped message or an
// exception from the tick, never a crash, an assertion or a huge allocation.
//
// Input: a list of operations. A byte with the top bit set runs (byte & 7) + 1
// frames, up to 24 frames an input (further frame bytes are skipped);
// otherwise its low two bits pick the way (client 1 to the host, client 2 to
// the host, the host to client 1, client 2 to client 1), the next byte the
// kind (700 + byte % 7), a u16 the payload size, then the payload. The run
// ends with 30 more frames.
//
// The bound: frame bytes run some 4.5 frames each, so an input's frames grew
// with its length (the seeds strung together to 1 KB ran 168 frames, to 4 KB
// about 670, each on three peers: 3.5 s an input), and as the fuzzer's inputs
// grow it spent its time running the same test game rather than on messages.
// The final frames stay: fewer of them lost coverage of every seed (the
// game's later steps with what was let through).
//
// LogLockstepPeerFuzz fuzzes one peer's message handling without games, at
// some hundred times the rate; this target keeps what only whole games
// show: what was let through run on every peer, checksums, sync records
// of real games.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "FuzzQuietLogger.h"
#include "FuzzScratch.h"
#include "base/BaseMemoryStream.h"
#include "log/LogCommands.h"
#include "log/LogMessages.h"
#include "net/NetMsg.h"
#include "content/GdTestGameData.h"
#include "support/LogTestLockstep.h"
#include "support/NetTestHub.h"
#include "content/TempFolder.h"

namespace {
constexpr int kMaxOperationFrames = 24;
constexpr int kFinalFrames = 30;

// Made once a process; what an input changes (the hub, the three games) is
// made afresh for each. The test game data is read-only to a game, and
// loading it was most of an input's time; the host's limits are read from
// the settings once (a read of the configuration file each host made). The
// test kit's temporary folders (the data's, the map's and the user folder)
// go below the scratch folder.
struct SFuzzSetUp {
  CFuzzScratch scratch{"LogLockstepMsgFuzz"};
  bool tmpdir = ::setenv("TMPDIR", scratch.Path().c_str(), 1) == 0;
  CTestGameData data;
  CTestTempFolder folder{true};
  std::string map = folder.Path() + "/net.map";
  SLogHostLimits limits = SLogHostLimits::Read();
  SFuzzSetUp() { LogTestWriteNetworkMap(map, 1, 3); }
};

const SFuzzSetUp& SetUp() {
  FuzzQuietLogger("LogLockstepMsgFuzz");
  static SFuzzSetUp setUp;
  return setUp;
}

// The host's own desync dump writes files; it is trusted, not outside input.
bool IsDesyncDumpStep(uint16_t kind, const uint8_t* payload, size_t size) {
  if (kind != kLogMsgStep || size < 8) return false;
  const uint32_t id = uint32_t(payload[4]) | uint32_t(payload[5]) << 8 | uint32_t(payload[6]) << 16 |
                      uint32_t(payload[7]) << 24;
  return id == kLogCmdDesyncDump;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const SFuzzSetUp& setUp = SetUp();
  CNetTestHub hub(1);
  std::vector<CNetJoinedSession*> sessions;
  for (int i = 0; i < 3; ++i) sessions.push_back(hub.AddPeer());
  const std::vector<uint32_t> ids = hub.PeerIds();
  CTestLockstep lockstep;
  lockstep.Start(setUp.map, sessions, {}, &setUp.limits);
  lockstep.KeepChecksums(false);
  const CTestLockstep::Update update = [&](size_t i) {
    if (i == 0) hub.NextFrame();
    hub.Update(lockstep.Peer(i).session->GetLocalPlayerId());
  };
  const uint32_t ways[4][2] = {{ids[1], ids[0]}, {ids[2], ids[0]}, {ids[0], ids[1]}, {ids[2], ids[1]}};
  try {
    for (int f = 0; f < 3; ++f) lockstep.Frame(update, 0.1f);
    size_t at = 0;
    int frames = 0;
    while (at < size) {
      const uint8_t op = data[at++];
      if (op & 0x80) {
        for (int f = 0; f <= (op & 7) && frames < kMaxOperationFrames; ++f, ++frames) lockstep.Frame(update, 0.1f);
        continue;
      }
      if (size - at < 3) break;
      const uint16_t kind = uint16_t(kLogMsgCommand + data[at] % 7);
      size_t length = size_t(data[at + 1]) | size_t(data[at + 2]) << 8;
      at += 3;
      if (length > size - at) length = size - at;
      const uint8_t* payload = data + at;
      at += length;
      if (IsDesyncDumpStep(kind, payload, length)) continue;
      const CBaseMemoryStreamInput view(payload, uint32_t(length), false);
      hub.Send(ways[op & 3][0], ways[op & 3][1], kNetChannelLogic, kind, view, 0);
    }
    for (int f = 0; f < kFinalFrames; ++f) lockstep.Frame(update, 0.1f);
  } catch (const std::exception&) {
    // A step the host let through that the game cannot read ends the tick
    // with an error naming it.
  }
  return 0;
}
