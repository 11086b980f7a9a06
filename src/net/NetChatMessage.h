#pragma once
// One chat line between players: the in-game chat (710) and the pre-game
// rooms' chat (711), both on the chat channel. The payload is the typed text
// as UTF-16 code units and a to-all flag; the sender is the session's
// notification, never part of the payload.
//   u32 count | count x u16 code units | u32 to-all (1 everybody, 0 the team)

#include <cstdint>
#include <string>

class CBaseStreamOutput;
class CNetDropLog;
class CNetMsg;

inline constexpr uint16_t kNetMsgChat = 710;
inline constexpr uint16_t kNetMsgPregameChat = 711;

struct SChatMessage {
  SChatMessage() = default;
  SChatMessage(std::u16string text, uint32_t toAll) : Text(std::move(text)), ToAll(toAll) {}

  void Write(CBaseStreamOutput& out) const;
  // Reads a whole payload. Null when it is exactly one record whose text has
  // at most maxLength code units; else why it is refused, with nothing read
  // into this record. The count is checked against the bytes there before
  // anything is allocated.
  const char* Read(const uint8_t* data, uint32_t size, uint32_t maxLength);
  const std::u16string& GetText() const { return Text; }

  std::u16string Text;
  uint32_t ToAll = 1;
};

// Reads a received chat line into `line`; a payload that does not read
// whole is dropped with a log line naming the sender. One bad peer must not
// break the chat of every other receiver.
bool NetReadChatLine(uint32_t senderId, const std::u16string& senderName, const CNetMsg& msg, uint32_t maxLength,
                     SChatMessage& line, CNetDropLog& log);
