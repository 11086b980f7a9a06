// The messages of the peer layer (search queries and answers, join requests
// with their connect data, join answers, player news, relayed sends and their
// completions): a packet is taken whole or not at all, and what is taken
// writes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/NetProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SNetPacket packet;
  std::string error;
  if (!NetDecodePacket(data, size, packet, error)) return 0;
  if (packet.players.size() > kNetMaxPlayers || packet.data.size() > kNetMaxSendSize ||
      packet.player.name.size() > kNetMaxNameUnits || packet.desc.reservedData.size() > kNetMaxApplicationData) {
    __builtin_trap();
  }
  std::vector<uint8_t> bytes;
  NetEncodePacket(packet, bytes);
  if (bytes.size() != size || !std::equal(bytes.begin(), bytes.end(), data)) __builtin_trap();
  return 0;
}
