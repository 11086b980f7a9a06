// A stream of bytes from the chat server: cut into lines, each parsed; a line
// that parses writes back to one that parses to the same line (so nothing the
// server sends can make our writer produce a different command). Then the
// same stream reaches a registered matchmaking client, in pieces, between
// the menus' requests, and every event it gives stays in its bounds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzQuietLogger.h"
#include "mtm/MtMIrcLine.h"
#include "mtm/MtMMainIrc.h"

namespace {

class FuzzMtMListener final : public CMtMCallbacks {
 public:
  void OnChannelList(const std::vector<SMtMChannel>& channels) override {
    if (channels.size() > 500 + CMtMMainIrc::kMaxListedChatChannels) std::abort();
  }
  void OnChatMessage(const std::string& sender, const std::string& text) override {
    for (const char c : sender + text) {
      if (static_cast<unsigned char>(c) < 0x20) std::abort();
    }
  }
};

void FuzzMtMParseLines(std::string_view bytes) {
  CMtMIrcLineReader reader;
  // Fed in uneven pieces, as the socket hands them over.
  for (size_t at = 0, piece = 1; at < bytes.size(); at += piece, piece = piece * 3 % 97 + 1) {
    reader.Feed(bytes.substr(at, piece));
    std::string line, error;
    while (reader.Next(line)) {
      if (line.size() + 2 > SMtMIrcLine::kMaxBytes) std::abort();
      SMtMIrcLine parsed;
      if (!MtMParseIrcLine(line, parsed, error)) continue;
      if (parsed.Params.size() > SMtMIrcLine::kMaxParams) std::abort();
      std::string written;
      if (!MtMWriteIrcLine(parsed, written, error)) std::abort();
      SMtMIrcLine again;
      if (!MtMParseIrcLine(std::string_view(written).substr(0, written.size() - 2), again, error) || !(again == parsed))
        std::abort();
    }
  }
}

void FuzzMtMClient(std::string_view bytes) {
  uint64_t now = 0;
  // Ids the stream can name: the client is "m0000000001", its channels 1, 2 ...
  uint64_t nextId = 1;
  SMtMIrcOptions options;
  options.detached = true;
  options.onlineName = "Ayla";
  options.clock = [&now] { return now; };
  options.ids = [&nextId] { return nextId++; };
  CMtMMainIrc client(SMtMServiceParams{}, options);
  FuzzMtMListener listener;
  client.AddCallbacks(&listener);
  size_t request = 0;
  for (size_t at = 0; at < bytes.size();) {
    const size_t end = std::min(bytes.find('\n', at), bytes.size() - 1) + 1;
    client.FeedServerBytes(bytes.substr(at, end - at));
    at = end;
    // A request of the menus between the lines, as a player might make them.
    switch (request++ % 8) {
      case 0: client.RefreshChannelList(500); break;
      case 1: client.JoinChannel(1, ""); break;
      case 2: client.SendChatMessage("hi"); break;
      case 3: {
        SMtMChannel channel;
        channel.Title = "game";
        channel.MaxUsers = 4;
        client.CreateChannel(channel);
        break;
      }
      case 4: client.UpdateChannelTypeData(kMtMChannelTypeGame, SMtMGameDescription{}); break;
      case 5: client.GetChannelUser(); break;
      case 6: now += 16000; break;
      default: {
        SMtMChannel current;
        client.GetCurrentChannelData(current);
        break;
      }
    }
  }
  client.Update();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLogger("MtMIrcLineFuzz");
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  FuzzMtMParseLines(bytes);
  FuzzMtMClient(bytes);
  return 0;
}
