// The readers of what preparation-room peers send: the first byte picks the
// record (0 a place, 1 a start entry, 2 join data, 3 the session description,
// 4 a removal reason, 5 a place request), the rest is the payload. A reader
// must refuse what does not read whole, never crash, assert or allocate past
// the payload.
#include <cstddef>
#include <cstdint>

#include "FuzzQuietLogger.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "net/NetMsg.h"
#include "pg/PGPrepareMessages.h"
#include "pg/PGSetupRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLogger("PgPrepareMsgFuzz");
  if (size < 1 || size - 1 > CNetMsg::kMaxPayload) return 0;
  const uint8_t* payload = data + 1;
  const uint32_t n = static_cast<uint32_t>(size - 1);
  CBaseMemoryStreamInput view(payload, n, false);
  const CNetMsg msg(static_cast<uint16_t>(kNetMsgSlotInfo + data[0] % 3), kNetChannelPregame, 0, view);
  switch (data[0] % 6) {
    case 0: {
      SPlayerSlotInfo info;
      PGReadSlotInfoMessage(1, msg, info);
      break;
    }
    case 1: {
      SPlayerStartEntry entry;
      PGReadGameStartMessage(1, msg, entry);
      break;
    }
    case 2: {
      SPlayerJoinData joinData;
      PGReadJoinData(payload, n, joinData);
      break;
    }
    case 3:
      try {
        SSessionInfo info;
        info.Read(view);
      } catch (const CBaseStreamException&) {
      }
      break;
    case 4:
      try {
        ReadRemovalReason(view);
      } catch (const CBaseStreamException&) {
      }
      break;
    default:
      PGCheckSlotRequestMessage(1, msg);
      break;
  }
  return 0;
}
