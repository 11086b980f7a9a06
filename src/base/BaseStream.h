#pragma once
// Byte-stream interfaces shared by memory buffers, files, pak entries and chunks,
// and the little-endian layout of values and strings on them.

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>

class CBaseStreamException : public std::runtime_error {
 public:
  CBaseStreamException(int32_t code, const std::string& message)
      : std::runtime_error("Stream exception: " + message), m_code(code), m_message(message) {}
  ~CBaseStreamException() override = default;

  const std::string& GetMessage() const { return m_message; }
  int32_t GetCode() const { return m_code; }

 private:
  int32_t m_code;
  std::string m_message;
};

// What a stream reports when it cannot tell how many bytes are left.
inline constexpr uint64_t kStreamSizeUnknown = UINT64_MAX;

class CBaseStreamInput {
 public:
  virtual ~CBaseStreamInput() = default;
  // Delivers exactly `size` bytes or throws CBaseStreamException.
  virtual void Read(void* buffer, uint32_t size) = 0;
  virtual bool IsEof() = 0;
  // Bytes that can still be read, so that stored counts can be checked before
  // anything is allocated; kStreamSizeUnknown where the stream cannot tell.
  virtual uint64_t GetRemaining() { return kStreamSizeUnknown; }
};

class CBaseStreamInputSeekable : public CBaseStreamInput {
 public:
  // A separately owned stream over a window of the same data.
  virtual std::unique_ptr<CBaseStreamInputSeekable> CreateSubStream(uint32_t offset, uint32_t size) = 0;
  virtual void SeekRelative(int32_t delta) = 0;
  virtual void Seek(uint32_t position) = 0;
  virtual uint32_t Tell() = 0;
};

class CBaseStreamOutput {
 public:
  virtual ~CBaseStreamOutput() = default;
  virtual void Write(const void* data, uint32_t size) = 0;

  // Room for `size` more bytes that a stream may offer in its own buffer, so
  // that small values are stored in place instead of through a virtual call
  // each (checksums take thousands of fields per step); null when there is
  // no such room, and the value goes through Write.
  uint8_t* TakeRoom(size_t size) {
    if (static_cast<size_t>(m_roomEnd - m_room) < size) return nullptr;
    uint8_t* at = m_room;
    m_room += size;
    return at;
  }

 protected:
  CBaseStreamOutput() = default;
  CBaseStreamOutput(const CBaseStreamOutput&) = default;
  CBaseStreamOutput& operator=(const CBaseStreamOutput&) = default;
  // The stream's free buffer space; Write must take the bytes stored in it
  // into account. Streams that never set it get every value through Write.
  void SetRoom(uint8_t* begin, uint8_t* end) {
    m_room = begin;
    m_roomEnd = end;
  }
  uint8_t* GetRoom() const { return m_room; }

 private:
  uint8_t* m_room = nullptr;
  uint8_t* m_roomEnd = nullptr;
};

class CBaseStreamOutputSeekable : public CBaseStreamOutput {
 public:
  virtual void SeekRelative(int32_t delta) = 0;
  virtual void Seek(uint32_t position) = 0;
  virtual uint32_t Tell() = 0;
};

class CBaseStreamTextOutput {
 public:
  virtual void WriteWide(const std::u16string& text) = 0;
  virtual void Write(const std::string& text) = 0;

 protected:
  ~CBaseStreamTextOutput() = default;
};

// ---------------------------------------------------------------------------
// Values: the raw little-endian image, 1, 2, 4 or 8 bytes, no padding.
// Use the fixed-width types of <cstdint>, float, double and bool only.

template <class T>
concept StreamScalar = (std::is_arithmetic_v<T> || std::is_enum_v<T>) &&
                       (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);

namespace stream_detail {
template <size_t N>
using UInt = std::conditional_t<N == 1, uint8_t,
             std::conditional_t<N == 2, uint16_t, std::conditional_t<N == 4, uint32_t, uint64_t>>>;

template <StreamScalar T>
inline UInt<sizeof(T)> Bits(T value) {
  using U = UInt<sizeof(T)>;
  if constexpr (std::is_same_v<T, bool>) {
    return value ? 1 : 0;
  } else if constexpr (std::is_enum_v<T>) {
    return static_cast<U>(static_cast<std::underlying_type_t<T>>(value));
  } else {
    return std::bit_cast<U>(value);
  }
}

template <StreamScalar T>
inline void Encode(T value, uint8_t* out) {
  const auto bits = Bits(value);
  for (size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
}

template <StreamScalar T>
inline T Decode(const uint8_t* in) {
  using U = UInt<sizeof(T)>;
  U bits = 0;
  for (size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<U>(static_cast<U>(in[i]) << (8 * i));
  if constexpr (std::is_same_v<T, bool>) {
    return bits != 0;
  } else if constexpr (std::is_enum_v<T>) {
    return static_cast<T>(static_cast<std::underlying_type_t<T>>(bits));
  } else {
    return std::bit_cast<T>(bits);
  }
}
// The value created in a stream's byte buffer (which provides its storage)
// as an unaligned integer of its width: on little-endian machines its bytes
// are the stored image. Unlike byte stores, an integer store cannot change
// the stream's own pointers, so a run of values is stored without reading
// them back from memory after each one.
template <StreamScalar T>
inline void Place(T value, uint8_t* out) {
  if constexpr (std::endian::native == std::endian::little) {
    using U = UInt<sizeof(T)>;
    typedef U __attribute__((aligned(1))) UnalignedU;
    ::new (static_cast<void*>(out)) UnalignedU(Bits(value));
  } else {
    Encode(value, out);
  }
}
}  // namespace stream_detail

template <StreamScalar T>
inline T StreamRead(CBaseStreamInput& in) {
  uint8_t buf[sizeof(T)];
  in.Read(buf, sizeof(T));
  return stream_detail::Decode<T>(buf);
}

template <StreamScalar T>
inline void StreamWrite(CBaseStreamOutput& out, T value) {
  if (uint8_t* room = out.TakeRoom(sizeof(T))) {
    stream_detail::Place(value, room);
    return;
  }
  uint8_t buf[sizeof(T)];
  stream_detail::Encode(value, buf);
  out.Write(buf, sizeof(T));
}

// A run of values, the same bytes as one StreamWrite each: the stream's room
// is checked once for all of them and the values stored at fixed offsets (the
// per-step checksums write tens of thousands of fields). Without room the run
// goes through one Write.
template <StreamScalar... T>
inline void StreamWriteRun(CBaseStreamOutput& out, T... values) {
  constexpr size_t kTotal = (sizeof(T) + ...);
  size_t at = 0;
  if (uint8_t* room = out.TakeRoom(kTotal)) {
    ((stream_detail::Place(values, room + at), at += sizeof(T)), ...);
    return;
  }
  uint8_t buf[kTotal];
  ((stream_detail::Encode(values, buf + at), at += sizeof(T)), ...);
  out.Write(buf, kTotal);
}

// `count` values from memory, the same bytes as one StreamWrite each; on
// little-endian machines their image is the stored form and is copied whole.
template <StreamScalar T>
inline void StreamWriteArray(CBaseStreamOutput& out, const T* values, size_t count) {
  if constexpr (std::endian::native == std::endian::little && !std::is_same_v<T, bool>) {
    const size_t bytes = count * sizeof(T);
    if (bytes == 0) return;  // an empty list may have no memory at all
    if (uint8_t* room = out.TakeRoom(bytes)) {
      std::memcpy(room, values, bytes);
    } else {
      out.Write(values, static_cast<uint32_t>(bytes));
    }
  } else {
    for (size_t i = 0; i < count; ++i) StreamWrite(out, values[i]);
  }
}

// `count` records from memory whose image is exactly the bytes that
// `writeOne(out, record)` writes (scalar fields in write order, no padding:
// the caller asserts the layout). On little-endian machines the image is
// copied whole; elsewhere each record is written.
template <class T, class Fn>
inline void StreamWriteRecords(CBaseStreamOutput& out, const T* records, size_t count, Fn&& writeOne) {
  static_assert(!std::is_polymorphic_v<T>);
  if constexpr (std::endian::native == std::endian::little) {
    StreamWriteArray(out, reinterpret_cast<const uint8_t*>(records), count * sizeof(T));
  } else {
    for (size_t i = 0; i < count; ++i) writeOne(out, records[i]);
  }
}

template <StreamScalar T>
inline CBaseStreamInput& operator>>(CBaseStreamInput& in, T& value) {
  value = StreamRead<T>(in);
  return in;
}

template <StreamScalar T>
inline CBaseStreamOutput& operator<<(CBaseStreamOutput& out, T value) {
  StreamWrite(out, value);
  return out;
}

// Reads a stored u32 element count and refuses it, before anything is
// allocated, when `elementSize` bytes per element cannot fit in what is left.
uint32_t StreamReadCount(CBaseStreamInput& in, uint32_t elementSize);

// Throws the stream's short-read error unless `bytes` more can be read.
void StreamCheckRemaining(CBaseStreamInput& in, uint64_t bytes);

// Narrow string: u32 byte count, then the bytes without terminator.
CBaseStreamInput& StreamReadString(CBaseStreamInput& in, std::string& s);
// Wide string: u32 count of UTF-16 code units, then the units little-endian.
CBaseStreamInput& StreamReadWString(CBaseStreamInput& in, std::u16string& s);
void StreamWriteString(CBaseStreamOutput& out, const std::string& s);
void StreamWriteWString(CBaseStreamOutput& out, const std::u16string& s);

inline CBaseStreamInput& operator>>(CBaseStreamInput& in, std::string& s) { return StreamReadString(in, s); }
inline CBaseStreamInput& operator>>(CBaseStreamInput& in, std::u16string& s) { return StreamReadWString(in, s); }
inline CBaseStreamOutput& operator<<(CBaseStreamOutput& out, const std::string& s) {
  StreamWriteString(out, s);
  return out;
}
inline CBaseStreamOutput& operator<<(CBaseStreamOutput& out, const std::u16string& s) {
  StreamWriteWString(out, s);
  return out;
}
