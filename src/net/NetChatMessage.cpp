#include "net/NetChatMessage.h"

#include "base/BaseStream.h"
#include "base/StringConversion.h"
#include "net/NetDropLog.h"
#include "net/NetMsg.h"

void SChatMessage::Write(CBaseStreamOutput& out) const {
  StreamWrite(out, static_cast<uint32_t>(Text.size()));
  for (const char16_t unit : Text) StreamWrite(out, static_cast<uint16_t>(unit));
  StreamWrite(out, ToAll);
}

const char* SChatMessage::Read(const uint8_t* data, uint32_t size, uint32_t maxLength) {
  if (size < 8) return "shorter than a chat line";
  const uint32_t count = stream_detail::Decode<uint32_t>(data);
  // 64-bit: a count near 2^31 must not wrap to a size that fits.
  const uint64_t expected = 8 + uint64_t(count) * 2;
  if (expected > size) return "the text is longer than the payload";
  if (expected < size) return "bytes after the to-all flag";
  if (count > maxLength) return "the text is longer than a chat line may be";
  std::u16string text(count, u'\0');
  for (uint32_t i = 0; i < count; ++i) text[i] = static_cast<char16_t>(stream_detail::Decode<uint16_t>(data + 4 + 2 * i));
  // A peer's line is shown to others as text: no control or direction
  // characters that would garble or reorder the lines around it.
  Text = WideDropDisplayControls(text);
  ToAll = stream_detail::Decode<uint32_t>(data + 4 + 2 * uint64_t(count));
  return nullptr;
}

bool NetReadChatLine(uint32_t senderId, const std::u16string& senderName, const CNetMsg& msg, uint32_t maxLength,
                     SChatMessage& line, CNetDropLog& log) {
  const char* why = line.Read(msg.GetData(), msg.GetSize(), maxLength);
  if (!why) return true;
  log.Log("Chat line %u of player %u \"%s\" dropped (%u bytes): %s", msg.GetKind(), senderId,
          WideToUtf8(senderName).c_str(), msg.GetSize(), why);
  return false;
}
