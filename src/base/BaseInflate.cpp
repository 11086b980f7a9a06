#include "base/BaseInflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace {

// zlib takes 32-bit sizes; the callers' data is below 4 GiB (stream sizes are u32).
uInt Clamp32(size_t size) { return static_cast<uInt>(std::min<size_t>(size, UINT_MAX)); }

class CInflater {
 public:
  CInflater(const uint8_t* data, size_t size) {
    m_ok = inflateInit(&m_zs) == Z_OK;
    m_zs.next_in = const_cast<Bytef*>(data);
    m_zs.avail_in = Clamp32(size);
  }
  ~CInflater() {
    if (m_ok) inflateEnd(&m_zs);
  }
  CInflater(const CInflater&) = delete;
  CInflater& operator=(const CInflater&) = delete;

  bool IsOk() const { return m_ok; }
  uLong GetTotalOut() const { return m_zs.total_out; }
  // One call of inflate into [out, out + room): its result code and the room left.
  int Step(uint8_t* out, size_t room, size_t& left) {
    m_zs.next_out = out;
    m_zs.avail_out = Clamp32(room);
    const int rc = inflate(&m_zs, Z_NO_FLUSH);
    left = m_zs.avail_out;
    return rc;
  }

 private:
  z_stream m_zs{};
  bool m_ok = false;
};

}  // namespace

bool InflateBounded(const uint8_t* data, size_t size, uint32_t limit, std::vector<uint8_t>& out) {
  out.clear();
  CInflater inflater(data, size);
  if (!inflater.IsOk()) return false;
  // Start near what the input can plausibly hold and double from there.
  out.resize(std::min<uint64_t>(limit, std::clamp<uint64_t>(uint64_t(size) * 4, 256, 1u << 20)));
  for (;;) {
    size_t produced = inflater.GetTotalOut();
    if (produced == out.size()) {
      if (out.size() >= limit) {
        // Full at the limit: fine only when nothing at all is left to come.
        uint8_t probe = 0;
        size_t left = 0;
        const int rc = inflater.Step(&probe, 1, left);
        return rc == Z_STREAM_END && left == 1;
      }
      out.resize(std::min<uint64_t>(limit, uint64_t(out.size()) * 2));
    }
    size_t left = 0;
    const int rc = inflater.Step(out.data() + produced, out.size() - produced, left);
    if (rc == Z_STREAM_END) {
      out.resize(inflater.GetTotalOut());
      return true;
    }
    // Damaged, or room left over although the input ran out inside the stream.
    if ((rc != Z_OK && rc != Z_BUF_ERROR) || left != 0) {
      out.clear();
      return false;
    }
  }
}

bool InflateHead(const uint8_t* data, size_t size, uint32_t count, uint8_t* out) {
  CInflater inflater(data, size);
  if (!inflater.IsOk()) return false;
  size_t left = count;
  while (left != 0) {
    const size_t done = count - left;
    const int rc = inflater.Step(out + done, left, left);
    if (rc == Z_STREAM_END) return left == 0;
    if (rc != Z_OK || inflater.GetTotalOut() == done) return false;
  }
  return true;
}
