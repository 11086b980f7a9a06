/*
 * Reads and writes length-prefixed strings and checks stored counts against the data left. Both
 * string readers share one template, which sizes the string at once when the stream knows its
 * remaining bytes and otherwise grows it piece by piece. Wide characters are split and joined byte
 * by byte, so the stored form does not depend on the machine's byte order.
 */
#include "base/BaseStream.h"

#include <algorithm>
#include <vector>

namespace {

// Where a stream cannot tell its size, a stored length is honoured piece by
// piece, so a forged length costs no more memory than the data really present.
constexpr uint32_t kUnknownSizePiece = 64 * 1024;

template <class Str>
void ReadChars(CBaseStreamInput& in, Str& s, uint32_t count) {
  using Ch = typename Str::value_type;
  // Widened first: 0x80000000 two-byte units would wrap to 0 in 32 bits.
  const uint64_t bytes = uint64_t(count) * sizeof(Ch);
  const uint64_t left = in.GetRemaining();
  if (left != kStreamSizeUnknown) {
    // Checked before the resize, so a refused length leaves s untouched.
    if (bytes > left) throw CBaseStreamException(1, "Stored length exceeds the data left!");
    s.resize(count);
    if constexpr (sizeof(Ch) == 1) {
      if (count) in.Read(s.data(), count);
    } else {
      std::vector<uint8_t> raw(bytes);
      if (bytes) in.Read(raw.data(), static_cast<uint32_t>(bytes));
      for (uint32_t i = 0; i < count; ++i) s[i] = static_cast<Ch>(raw[2 * i] | (raw[2 * i + 1] << 8));
    }
    return;
  }
  s.clear();
  std::vector<uint8_t> raw;
  uint32_t done = 0;
  while (done < count) {
    // A count of 150000 is read as 65536, 65536 and 18928 characters; a short stream makes Read
    // throw before the next piece is added.
    const uint32_t n = std::min<uint32_t>(count - done, kUnknownSizePiece);
    raw.resize(size_t(n) * sizeof(Ch));
    in.Read(raw.data(), static_cast<uint32_t>(raw.size()));
    for (uint32_t i = 0; i < n; ++i) {
      if constexpr (sizeof(Ch) == 1) {
        s.push_back(static_cast<Ch>(raw[i]));
      } else {
        s.push_back(static_cast<Ch>(raw[2 * i] | (raw[2 * i + 1] << 8)));
      }
    }
    done += n;
  }
}

}  // namespace

void StreamCheckRemaining(CBaseStreamInput& in, uint64_t bytes) {
  const uint64_t left = in.GetRemaining();
  // An unknown size passes here, so a short stream shows up only when the data is read.
  if (left != kStreamSizeUnknown && bytes > left) {
    throw CBaseStreamException(1, "Stored length exceeds the data left!");
  }
}

uint32_t StreamReadCount(CBaseStreamInput& in, uint32_t elementSize) {
  const uint32_t count = StreamRead<uint32_t>(in);
  // A count of 1000 with 12-byte elements needs 12000 bytes left.
  StreamCheckRemaining(in, uint64_t(count) * elementSize);
  return count;
}

CBaseStreamInput& StreamReadString(CBaseStreamInput& in, std::string& s) {
  ReadChars(in, s, StreamRead<uint32_t>(in));
  return in;
}

CBaseStreamInput& StreamReadWString(CBaseStreamInput& in, std::u16string& s) {
  ReadChars(in, s, StreamRead<uint32_t>(in));
  return in;
}

void StreamWriteString(CBaseStreamOutput& out, const std::string& s) {
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(s.size()));
  if (!s.empty()) out.Write(s.data(), static_cast<uint32_t>(s.size()));
}

void StreamWriteWString(CBaseStreamOutput& out, const std::u16string& s) {
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(s.size()));
  if (s.empty()) return;
  std::vector<uint8_t> raw(s.size() * 2);
  for (size_t i = 0; i < s.size(); ++i) {
    // The unit 0x3041 is stored as 0x41, 0x30.
    raw[2 * i] = static_cast<uint8_t>(s[i]);
    raw[2 * i + 1] = static_cast<uint8_t>(s[i] >> 8);
  }
  out.Write(raw.data(), static_cast<uint32_t>(raw.size()));
}
