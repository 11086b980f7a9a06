#include "net/NetMsg.h"

#include <zlib.h>

#include <stdexcept>
#include <string>
#include <vector>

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

namespace {
// zlib's streams, made once per thread and reset for each message: making
// one allocates a few hundred kB, which at thousands of messages a second
// cost more than the compression. A reset stream gives the bytes a new one
// would.
struct SDeflater {
  z_stream z{};
  bool ready = deflateInit(&z, Z_DEFAULT_COMPRESSION) == Z_OK;
  ~SDeflater() {
    if (ready) deflateEnd(&z);
  }
};
struct SInflater {
  z_stream z{};
  bool ready = inflateInit(&z) == Z_OK;
  ~SInflater() {
    if (ready) inflateEnd(&z);
  }
};
}  // namespace

bool NetMsgCompress(const CNetMsg& msg, std::vector<uint8_t>& out) {
  CBaseMemoryStreamOutput plain(CNetMsg::kHeaderSize + msg.GetSize());
  msg.Write(plain);
  thread_local SDeflater deflater;
  z_stream& z = deflater.z;
  if (!deflater.ready || deflateReset(&z) != Z_OK) return false;
  out.resize(size_t(plain.GetSize()) * 3 / 2 + 12);
  z.next_in = const_cast<Bytef*>(plain.GetData());
  z.avail_in = plain.GetSize();
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) return false;
  out.resize(z.total_out);
  return true;
}

namespace {
constexpr const char* kUncompressError = "CNetConnectionDPlay::OnNetMsgReceive: Error while uncompressing data!";

// Inflates until `out` is full or the stream ends: Z_OK (full), Z_STREAM_END,
// or zlib's error (Z_BUF_ERROR when the input ends first).
int InflateInto(z_stream& z, uint8_t* out, uint32_t size) {
  z.next_out = out;
  z.avail_out = size;
  int result = Z_OK;
  while (z.avail_out > 0) {
    result = inflate(&z, Z_NO_FLUSH);
    if (result != Z_OK) return result;
  }
  return result;
}

// The thread's inflater, reset for one buffer.
struct SInflate {
  z_stream& z;
  SInflate(const uint8_t* data, uint32_t size) : z(Inflater()) {
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = size;
  }
  static z_stream& Inflater() {
    thread_local SInflater inflater;
    if (!inflater.ready || inflateReset(&inflater.z) != Z_OK) throw std::runtime_error(kUncompressError);
    return inflater.z;
  }
};
}  // namespace

CNetMsg NetMsgDecompress(const uint8_t* data, uint32_t size) {
  // The header first: its size field says how much room the payload needs,
  // so that a message costs its own size, not the largest a buffer may hold.
  SInflate stream(data, size);
  std::vector<uint8_t> plain(CNetMsg::kHeaderSize);
  int result = InflateInto(stream.z, plain.data(), CNetMsg::kHeaderSize);
  if (result != Z_OK && result != Z_STREAM_END) throw std::runtime_error(kUncompressError);
  uint64_t length = CNetMsg::kHeaderSize - stream.z.avail_out;
  if (result == Z_OK) {
    const uint32_t payload = uint32_t(plain[7]) | uint32_t(plain[8]) << 8 | uint32_t(plain[9]) << 16 |
                             uint32_t(plain[10]) << 24;
    if (payload > CNetMsg::kMaxPayload) {
      CBaseMemoryStreamInput header(plain.data(), CNetMsg::kHeaderSize, false);
      CNetMsg refused(header);  // throws the size's error
    }
    plain.resize(CNetMsg::kHeaderSize + payload);
    if (payload > 0) {
      result = InflateInto(stream.z, plain.data() + CNetMsg::kHeaderSize, payload);
      if (result != Z_OK && result != Z_STREAM_END) throw std::runtime_error(kUncompressError);
      length += payload - stream.z.avail_out;
    }
  }
  if (result == Z_OK) {
    // The stream must end here; what follows is counted, up to what a
    // receive buffer could ever hold.
    uint8_t rest[256];
    uint64_t more = 0;
    do {
      result = InflateInto(stream.z, rest, sizeof rest);
      more += sizeof rest - stream.z.avail_out;
      if (length + more > CNetMsg::kReceiveBufferSize) throw std::runtime_error(kUncompressError);
    } while (result == Z_OK);
    if (result != Z_STREAM_END) throw std::runtime_error(kUncompressError);
    if (more > 0) {
      throw std::runtime_error("CNetConnectionDPlay::OnNetMsgReceive: " + std::to_string(more) +
                               " bytes after the message");
    }
  }
  CBaseMemoryStreamInput in(plain.data(), static_cast<uint32_t>(length), false);
  return CNetMsg(in);
}
