#pragma once
// One message between players: a kind, a channel, a 32-bit value and up to
// 262144 payload bytes; on the wire 11 header bytes and the payload, the whole
// compressed with zlib into one transport buffer.

#include <cstdint>
#include <vector>

class CBaseStreamInput;
class CBaseStreamOutput;
class CBaseMemoryStreamInput;

// Channels: what a message is about. The transport never looks at them.
inline constexpr uint8_t kNetChannelLogic = 0;
inline constexpr uint8_t kNetChannelPregame = 1;
inline constexpr uint8_t kNetChannelChat = 2;

class CNetMsg {
 public:
  static constexpr uint32_t kMaxPayload = 262144;
  static constexpr uint32_t kHeaderSize = 11;
  // What a received buffer may decompress to.
  static constexpr uint32_t kReceiveBufferSize = kMaxPayload * 3 / 2 + 12;

  // Reads kind, channel, value, size and the payload. A size above the limit
  // throws std::runtime_error with "CNetMsg::CNetMsg: Size msg (in stream):
  // <size>, allowed: 262144" and reads no payload; a short stream throws the
  // stream's exception.
  explicit CNetMsg(CBaseStreamInput& in);
  // Copies every byte of the payload view; a payload above the limit becomes
  // an empty one (senders check the size first).
  CNetMsg(uint16_t kind, uint8_t channel, uint32_t value, const CBaseMemoryStreamInput& payload);

  void Write(CBaseStreamOutput& out) const;

  uint16_t GetKind() const { return m_kind; }
  uint8_t GetChannel() const { return m_channel; }
  uint32_t GetValue() const { return m_value; }
  const uint8_t* GetData() const { return m_payload.data(); }
  uint32_t GetSize() const { return static_cast<uint32_t>(m_payload.size()); }

 private:
  uint16_t m_kind = 0;
  uint8_t m_channel = 0;
  uint32_t m_value = 0;
  std::vector<uint8_t> m_payload;
};

// The compressed wire form of a message; false when zlib fails.
bool NetMsgCompress(const CNetMsg& msg, std::vector<uint8_t>& out);
// Decompresses one received buffer and reads the message from it. Throws
// std::runtime_error when the buffer does not decompress, or when the bytes
// are not exactly one message.
CNetMsg NetMsgDecompress(const uint8_t* data, uint32_t size);
