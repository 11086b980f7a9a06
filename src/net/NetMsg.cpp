#include "net/NetMsg.h"

#include <zlib.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "base/BaseMemoryStream.h"

CNetMsg::CNetMsg(CBaseStreamInput& in) {
  m_kind = StreamRead<uint16_t>(in);
  m_channel = StreamRead<uint8_t>(in);
  m_value = StreamRead<uint32_t>(in);
  const uint32_t size = StreamRead<uint32_t>(in);
  if (size > kMaxPayload) {
    throw std::runtime_error("CNetMsg::CNetMsg: Size msg (in stream): " + std::to_string(size) +
                             ", allowed: " + std::to_string(kMaxPayload));
  }
  StreamCheckRemaining(in, size);
  m_payload.resize(size);
  if (size) in.Read(m_payload.data(), size);
}

CNetMsg::CNetMsg(uint16_t kind, uint8_t channel, uint32_t value, const CBaseMemoryStreamInput& payload)
    : m_kind(kind), m_channel(channel), m_value(value) {
  if (payload.GetSize() <= kMaxPayload) m_payload.assign(payload.GetData(), payload.GetData() + payload.GetSize());
}

void CNetMsg::Write(CBaseStreamOutput& out) const {
  StreamWrite(out, m_kind);
  StreamWrite(out, m_channel);
  StreamWrite(out, m_value);
  StreamWrite(out, GetSize());
  if (!m_payload.empty()) out.Write(m_payload.data(), GetSize());
}

bool NetMsgCompress(const CNetMsg& msg, std::vector<uint8_t>& out) {
  CBaseMemoryStreamOutput plain(CNetMsg::kHeaderSize + msg.GetSize());
  msg.Write(plain);
  uLongf length = uLongf(plain.GetSize()) * 3 / 2 + 12;
  out.resize(length);
  if (compress(out.data(), &length, plain.GetData(), plain.GetSize()) != Z_OK) return false;
  out.resize(length);
  return true;
}

CNetMsg NetMsgDecompress(const uint8_t* data, uint32_t size) {
  // Not zero-filled: only the bytes zlib writes are read.
  const std::unique_ptr<uint8_t[]> buffer(new uint8_t[CNetMsg::kReceiveBufferSize]);
  uLongf length = CNetMsg::kReceiveBufferSize;
  if (uncompress(buffer.get(), &length, data, size) != Z_OK) {
    throw std::runtime_error("CNetConnectionDPlay::OnNetMsgReceive: Error while uncompressing data!");
  }
  CBaseMemoryStreamInput in(buffer.get(), static_cast<uint32_t>(length), false);
  CNetMsg msg(in);
  if (!in.IsEof()) {
    throw std::runtime_error("CNetConnectionDPlay::OnNetMsgReceive: " + std::to_string(in.GetRemaining()) +
                             " bytes after the message");
  }
  return msg;
}
