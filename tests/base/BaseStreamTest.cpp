/*
 * Pins the byte layout of the streams and the checksum computed over it. Most tests build the same
 * bytes in two ways, such as single values against runs, or a cached block against a fresh one,
 * and require equal results. Others check the bounds of reads and seeks, the ownership of memory
 * behind sub-streams, and stored lengths that exceed the data. The checksum is itself an output
 * stream, so one writer function can feed either it or a memory stream.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "base/BaseChecksum32.h"
#include "base/BaseMemoryStream.h"

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> list) {
  std::vector<uint8_t> v;
  for (int b : list) v.push_back(static_cast<uint8_t>(b));
  return v;
}

// FAIL() returns from this function when fn throws nothing, which is why it returns void. An
// exception of another type is not caught here and fails the test by itself. The code is expected
// to be 1 for both messages used below.
void ExpectStreamError(const std::function<void()>& fn, const std::string& message) {
  try {
    fn();
    FAIL() << "expected CBaseStreamException: " << message;
  } catch (const CBaseStreamException& e) {
    EXPECT_EQ(e.GetCode(), 1);
    EXPECT_EQ(e.GetMessage(), message);
    EXPECT_EQ(std::string(e.what()), "Stream exception: " + message);
  }
}

}  // namespace

TEST(CBaseChecksum32, GoldenValueAndPieces) {
  EXPECT_EQ(CBaseChecksum32().GetValue(), 0u);
  CBaseChecksum32 whole;
  whole.Write("abc", 3);
  EXPECT_EQ(whole.GetValue(), 0xCA6598D0u);

  CBaseChecksum32 pieces;
  pieces.Write("a", 1);
  pieces.Write("bc", 2);
  EXPECT_EQ(pieces.GetValue(), 0xCA6598D0u);

  // Carried on through the initial value, and null data changes nothing.
  CBaseChecksum32 carried(CBaseChecksum32::Compute("a", 1));
  carried.Write(nullptr, 5);
  carried.Write("bc", 2);
  EXPECT_EQ(carried.GetValue(), 0xCA6598D0u);
  carried.Reset();
  EXPECT_EQ(carried.GetValue(), 0u);
}

// The fast path for large blocks gives the table's value for every length,
// start value and alignment (peers on machines without it must agree).
TEST(CBaseChecksum32, FastPathAgreesWithTheTable) {
  // Large enough for the longest case: offset 7 plus 65537 bytes ends at 65544.
  std::vector<uint8_t> data(70000);
  uint32_t x = 0x12345678u;
  for (auto& b : data) {
    x = x * 1664525u + 1013904223u;
    // The top byte is used because the low bits of such a generator repeat after short periods.
    // The fixed seed gives the same data on every run.
    b = static_cast<uint8_t>(x >> 24);
  }
  // Lengths just below, at and just above 64, 128 and 512 catch errors where a block loop hands
  // its remainder to the tail code.
  for (size_t size : {0, 1, 15, 63, 64, 65, 79, 80, 127, 128, 129, 159, 160, 191, 255, 256, 511, 512, 513, 767, 768, 1000,
                      1023, 1024, 1041, 4096, 65537}) {
    for (size_t offset : {0, 1, 7}) {
      for (uint32_t start : {0u, 0xFFFFFFFFu, 0x9E3779B9u}) {
        // The last argument chooses the path: true permits the fast one, false keeps to the table.
        EXPECT_EQ(CBaseChecksum32::Update(start, data.data() + offset, size, true),
                  CBaseChecksum32::Update(start, data.data() + offset, size, false))
            << size << " " << offset << " " << start;
      }
    }
  }
  EXPECT_EQ(CBaseChecksum32::Compute(data.data(), 64), CBaseChecksum32::Update(0, data.data(), 64, false));
}

TEST(CBaseChecksum32, EightByteLoopMatchesBytewise) {
  std::vector<uint8_t> data(1000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 3);
  const uint32_t whole = CBaseChecksum32::Compute(data.data(), 1000);
  CBaseChecksum32 one;
  for (uint8_t b : data) one.Write(&b, 1);
  EXPECT_EQ(one.GetValue(), whole);
  // Uneven splits cross the eight-byte loop's boundary at every offset.
  for (uint32_t split = 0; split < 17; ++split) {
    CBaseChecksum32 c;
    c.Write(data.data(), split);
    c.Write(data.data() + split, 1000 - split);
    EXPECT_EQ(c.GetValue(), whole) << split;
  }
}

// Values stored in place in the checksum's buffer, whole writes, buffer
// overflows and copies in between all give the value of the plain bytes.
TEST(CBaseChecksum32, FieldsInPlaceMatchTheBytes) {
  CBaseMemoryStreamOutput bytes;
  CBaseChecksum32 sum;
  CBaseChecksum32 copy;
  for (uint32_t i = 0; i < 3000; ++i) {
    // Blocks range from 1 byte (i = 1501) to 1494 bytes (i = 1494). Between them the fields add 9
    // bytes in odd rounds and 8 in even ones, so the writes start at shifting offsets.
    if (i % 7 == 3) {
      const std::vector<uint8_t> block(i % 1500, static_cast<uint8_t>(i));
      bytes.Write(block.data(), static_cast<uint32_t>(block.size()));
      sum.Write(block.data(), static_cast<uint32_t>(block.size()));
    } else if (i % 2) {
      bytes << uint8_t(i) << uint64_t(i * 0x9E3779B97F4A7C15ull);
      sum << uint8_t(i) << uint64_t(i * 0x9E3779B97F4A7C15ull);
    } else {
      bytes << uint32_t(i) << float(i) * 0.5f;
      sum << uint32_t(i) << float(i) * 0.5f;
    }
    // The copy is taken in mid-run and then left alone while the sum goes on. Reading the value
    // here must not disturb either: the sum is checked against the plain bytes after the loop.
    if (i == 1234) {
      copy = sum;
      EXPECT_EQ(copy.GetValue(), sum.GetValue());
    }
  }
  EXPECT_EQ(sum.GetValue(), CBaseChecksum32::Compute(bytes.GetData(), bytes.GetSize()));
  // A copy goes on from where it was taken, in a buffer of its own.
  CBaseChecksum32 later(copy);
  copy << uint32_t(5);
  later << uint32_t(5);
  EXPECT_EQ(copy.GetValue(), later.GetValue());
  // Reset has to drop values still waiting in the buffer as well, or the three letters would not
  // give the known value of "abc".
  sum.Reset();
  sum << uint8_t('a') << uint8_t('b') << uint8_t('c');
  EXPECT_EQ(sum.GetValue(), 0xCA6598D0u);
}

// Runs and arrays of values give the bytes of one StreamWrite each: in a
// stream without room of its own, and in the checksum's buffer, where a run
// at every offset meets the end of it.
struct SStreamTestRecord {
  uint32_t id;
  float value;
  uint16_t a;
  uint16_t b;
};
// 4 + 4 + 2 + 2 bytes leave no padding. Padding would put bytes into a record copied whole that
// writing its four fields one by one never produces.
static_assert(sizeof(SStreamTestRecord) == 12);

TEST(StreamLayout, RunsAndArraysMatchSingleValues) {
  // Negative zero compares equal to zero, so only a comparison of bytes shows that its sign bit
  // was kept.
  const float floats[] = {1.5f, -0.0f, 3.0e38f};
  const bool flags[] = {true, false, true};
  const SStreamTestRecord records[] = {{7, 0.5f, 1, 2}, {0xFFFFFFFFu, -1.0f, 0x8001, 0}, {3, 1e-30f, 9, 0xFFFF}};
  const auto writeRecord = [](CBaseStreamOutput& out, const SStreamTestRecord& r) {
    StreamWrite<uint32_t>(out, r.id);
    StreamWrite<float>(out, r.value);
    StreamWrite<uint16_t>(out, r.a);
    StreamWrite<uint16_t>(out, r.b);
  };
  // The reference encoding, one value per call. A round has 15 fixed bytes and a varying tail: i =
  // 5 adds one float, two bools and one record, 15 + 4 + 2 + 12 = 33 bytes.
  const auto single = [&](CBaseStreamOutput& out, uint32_t i) {
    StreamWrite<uint8_t>(out, static_cast<uint8_t>(i));
    StreamWrite<uint32_t>(out, i * 2654435761u);
    StreamWrite<uint16_t>(out, static_cast<uint16_t>(i));
    StreamWrite<double>(out, i * 0.25);
    for (uint32_t k = 0; k < i % 4; ++k) StreamWrite<float>(out, floats[k]);
    for (uint32_t k = 0; k < i % 3; ++k) StreamWrite<bool>(out, flags[k]);
    for (uint32_t k = 0; k < i % 4; ++k) writeRecord(out, records[k % 3]);
  };
  // Must write the same fields in the same order as the lambda above. The template arguments fix
  // the stored width of each value, whatever type the expression has.
  const auto grouped = [&](CBaseStreamOutput& out, uint32_t i) {
    StreamWriteRun<uint8_t, uint32_t, uint16_t, double>(out, static_cast<uint8_t>(i), i * 2654435761u,
                                                        static_cast<uint16_t>(i), i * 0.25);
    StreamWriteArray(out, floats, i % 4);
    StreamWriteArray(out, flags, i % 3);
    // Up to four records, from a copy of the table that repeats its first.
    const SStreamTestRecord four[] = {records[0], records[1], records[2], records[0]};
    // With a count of 0 the pointer is null, so an empty array must not be read.
    StreamWriteRecords(out, i % 4 ? four : nullptr, i % 4, writeRecord);
  };
  CBaseMemoryStreamOutput singleBytes;
  CBaseMemoryStreamOutput groupedBytes;
  CBaseChecksum32 singleSum;
  CBaseChecksum32 groupedSum;
  for (uint32_t i = 0; i < 700; ++i) {
    single(singleBytes, i);
    grouped(groupedBytes, i);
    single(singleSum, i);
    grouped(groupedSum, i);
  }
  ASSERT_EQ(groupedBytes.GetSize(), singleBytes.GetSize());
  EXPECT_EQ(std::memcmp(groupedBytes.GetData(), singleBytes.GetData(), singleBytes.GetSize()), 0);
  // The length counts the bytes still in the buffer as well as those already summed.
  EXPECT_EQ(groupedSum.GetLength(), singleBytes.GetSize());
  EXPECT_EQ(groupedSum.GetValue(), singleSum.GetValue());
  EXPECT_EQ(groupedSum.GetValue(), CBaseChecksum32::Compute(singleBytes.GetData(), singleBytes.GetSize()));
}

// A subclass that passes its bytes on gets every value through its Write.
TEST(CBaseChecksum32, OverriddenWriteSeesEveryValue) {
  class CPassOn : public CBaseChecksum32 {
   public:
    explicit CPassOn(CBaseStreamOutput& out) : m_out(out) {}
    // Nothing is summed here. Values put straight into the checksum's buffer would never reach
    // m_out, so operator<< has to go through this override.
    void Write(const void* data, uint32_t size) override { m_out.Write(data, size); }

   private:
    CBaseStreamOutput& m_out;
  };
  CBaseMemoryStreamOutput bytes;
  CPassOn pass(bytes);
  for (uint32_t i = 0; i < 100; ++i) pass << i;
  EXPECT_EQ(bytes.GetSize(), 400u);
  // Shortcuts that hand over a sum in place of bytes depend on this answer: a subclass like this
  // one needs the bytes themselves.
  EXPECT_FALSE(CBaseChecksum32::IsPlain(pass));
}

// A block given by its own sum and length continues the register as its
// bytes would, from any register and for lengths past the buffer.
TEST(CBaseChecksum32, SummedBlockMatchesItsBytes) {
  std::vector<uint8_t> data(5000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 31 + 7);
  for (uint32_t head : {0u, 1u, 13u, 1100u}) {
    for (uint32_t size : {0u, 1u, 4u, 100u, 1024u, 3000u}) {
      SCOPED_TRACE(std::to_string(head) + " " + std::to_string(size));
      CBaseChecksum32 bytes;
      bytes.Write(data.data(), head);
      bytes.Write(data.data() + head, size);
      CBaseChecksum32 summed;
      summed.Write(data.data(), head);
      // Only the block's sum and size are handed over. The size is needed both to move the
      // register past the block and to keep GetLength right.
      summed.WriteSummed(CBaseChecksum32::Compute(data.data() + head, size), size);
      EXPECT_EQ(summed.GetValue(), bytes.GetValue());
      EXPECT_EQ(summed.GetLength(), bytes.GetLength());
      // A field written afterwards shows that the stream can go on normally after a summed block.
      summed << uint16_t(9);
      bytes << uint16_t(9);
      EXPECT_EQ(summed.GetValue(), bytes.GetValue());
    }
  }
  // Shifting by 3 equals feeding three zero bytes. The size is passed explicitly because the
  // literal's zeros would end a C string at once.
  EXPECT_EQ(CBaseChecksum32::ShiftZeros(0x12345678u, 3), CBaseChecksum32::Update(0x12345678u, "\0\0\0", 3, false));
}

// A cached block gives the bytes' value until invalidated, then the new
// bytes' value; a stream other than a plain checksum gets the bytes.
TEST(CBaseChecksumCache, CachedBlockMatchesItsBytesUntilInvalidated) {
  std::vector<uint32_t> block(700, 5u);
  uint32_t writes = 0;
  const auto write = [&](CBaseStreamOutput& out) {
    ++writes;
    for (const uint32_t v : block) out << v;
  };
  // The head byte before and after the block differs from call to call, so a cache that kept the
  // final value instead of the block's own part would be caught.
  const auto fresh = [&](uint8_t head) {
    CBaseChecksum32 c;
    c << head;
    write(c);
    c << head;
    return c.GetValue();
  };
  CBaseChecksumCache cache;
  const auto cached = [&](uint8_t head) {
    CBaseChecksum32 c;
    c << head;
    cache.Write(c, write);
    c << head;
    return c.GetValue();
  };
  EXPECT_EQ(cached(1), fresh(1));
  // The first cached call has already filled the cache. Counting from 0 here, cached(2) must not
  // run the writer at all.
  writes = 0;
  EXPECT_EQ(cached(2), fresh(2));
  EXPECT_EQ(writes, 1u);  // the fresh one only
  block[600] = 6;
  // The cache cannot see that the block changed, so whoever changes the data has to invalidate it.
  cache.Invalidate();
  EXPECT_EQ(cached(3), fresh(3));
  CBaseMemoryStreamOutput bytes;
  cache.Write(bytes, write);
  // A memory stream has no use for a sum and gets all 700 * 4 = 2800 bytes.
  EXPECT_EQ(bytes.GetSize(), 2800u);
}

TEST(CBaseStreamBytesCache, KeptBytesMatchTheBlockUntilInvalidated) {
  // Every stream, the checksum's buffer as well as a plain Write, gets the
  // block's own bytes; the block is encoded once until invalidated.
  std::vector<uint32_t> block(3, 5u);
  uint32_t writes = 0;
  const auto write = [&](CBaseStreamOutput& out) {
    ++writes;
    for (const uint32_t v : block) out << v;
  };
  const auto fresh = [&] {
    CBaseMemoryStreamOutput out;
    write(out);
    // The bytes are copied out because the stream that holds them ends with the lambda.
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetSize());
  };
  CBaseStreamBytesCache cache;
  const auto kept = [&] {
    CBaseMemoryStreamOutput out;
    cache.Write(out, write);
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetSize());
  };
  EXPECT_FALSE(cache.IsValid());
  EXPECT_EQ(kept(), fresh());
  writes = 0;
  EXPECT_EQ(kept(), fresh());
  EXPECT_EQ(writes, 1u);  // the fresh one only
  block.assign(700, 9u);  // larger than the checksum's buffer
  cache.Invalidate();
  EXPECT_EQ(kept(), fresh());
  CBaseChecksum32 viaCache;
  viaCache << uint8_t{1};
  cache.Write(viaCache, write);
  CBaseChecksum32 direct;
  direct << uint8_t{1};
  write(direct);
  EXPECT_EQ(viaCache.GetValue(), direct.GetValue());
  // One byte in front plus 700 * 4 from the block. The leading byte makes the kept bytes start at
  // an odd offset.
  EXPECT_EQ(viaCache.GetLength(), 2801u);
  // An empty block can be cached too and must yield no bytes rather than the previous 2800.
  block.clear();
  cache.Invalidate();
  EXPECT_TRUE(kept().empty());
}

TEST(StreamLayout, ValuesAreLittleEndianWithoutPadding) {
  CBaseMemoryStreamOutput out;
  out << uint8_t(0x12) << uint16_t(0x3456) << uint32_t(0x789ABCDE) << int32_t(-2) << 1.0f << true
      << uint64_t(0x0102030405060708ull) << 0.5;
  // A string is stored as a 32-bit length and its characters, with no terminator. The wide length
  // counts characters, not bytes: the single euro sign stores 1 and then two bytes. An empty
  // string is just four zero bytes.
  StreamWriteString(out, "hi");
  StreamWriteWString(out, u"\u20AC");
  StreamWriteString(out, "");
  const auto expected = Bytes({0x12, 0x56, 0x34, 0xDE, 0xBC, 0x9A, 0x78, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80,
                               0x3F, 0x01, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0, 0, 0, 0, 0, 0, 0xE0,
                               0x3F, 2, 0, 0, 0, 'h', 'i', 1, 0, 0, 0, 0xAC, 0x20, 0, 0, 0, 0});
  ASSERT_EQ(out.GetSize(), expected.size());
  EXPECT_EQ(0, std::memcmp(out.GetData(), expected.data(), expected.size()));

  // Nothing in the data names the types, so the reads must repeat the order of the writes exactly.
  CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), true);
  EXPECT_EQ(StreamRead<uint8_t>(in), 0x12);
  EXPECT_EQ(StreamRead<uint16_t>(in), 0x3456);
  EXPECT_EQ(StreamRead<uint32_t>(in), 0x789ABCDEu);
  EXPECT_EQ(StreamRead<int32_t>(in), -2);
  EXPECT_EQ(StreamRead<float>(in), 1.0f);
  EXPECT_TRUE(StreamRead<bool>(in));
  EXPECT_EQ(StreamRead<uint64_t>(in), 0x0102030405060708ull);
  EXPECT_EQ(StreamRead<double>(in), 0.5);
  // The old text shows that reading replaces the content instead of appending to it.
  std::string s = "old";
  std::u16string w;
  in >> s >> w;
  EXPECT_EQ(s, "hi");
  EXPECT_EQ(w, u"\u20AC");
  in >> s;
  EXPECT_EQ(s, "");
  EXPECT_TRUE(in.IsEof());
}

TEST(CBaseMemoryStreamInput, EdgeCases) {
  const auto data = Bytes({1, 2, 3, 4, 5, 6, 7, 8});
  struct Case {
    const char* name;
    std::function<void(CBaseMemoryStreamInput&)> run;
  };
  const std::vector<Case> cases = {
      {"read to the end is allowed",
       [](CBaseMemoryStreamInput& in) {
         uint8_t buf[8];
         in.Read(buf, 8);
         EXPECT_EQ(buf[7], 8);
         EXPECT_TRUE(in.IsEof());
         EXPECT_EQ(in.GetRemaining(), 0u);
       }},
      {"one byte more throws and keeps the position",
       [](CBaseMemoryStreamInput& in) {
         uint8_t buf[9];
         in.Seek(7);
         in.Read(buf, 1);
         ExpectStreamError([&] { in.Read(buf, 1); }, "Could not read all data!");
         EXPECT_EQ(in.Tell(), 8u);
         in.Seek(2);
         // Six bytes are left, and the refused read of nine must not consume them.
         ExpectStreamError([&] { in.Read(buf, 9); }, "Could not read all data!");
         EXPECT_EQ(in.Tell(), 2u);
       }},
      {"seek to the end is allowed, past it is not",
       [](CBaseMemoryStreamInput& in) {
         in.Seek(8);
         EXPECT_TRUE(in.IsEof());
         in.Seek(7);
         EXPECT_EQ(in.Tell(), 7u);
         ExpectStreamError([&] { in.Seek(9); }, "Invalid seek position!");
         EXPECT_EQ(in.Tell(), 7u);
       }},
      {"relative seeks are checked like absolute ones",
       [](CBaseMemoryStreamInput& in) {
         in.Seek(4);
         in.SeekRelative(-4);
         EXPECT_EQ(in.Tell(), 0u);
         // In unsigned 32-bit arithmetic 0 - 1 wraps to 4294967295, so a step back before the
         // start needs to be refused like one past the end.
         ExpectStreamError([&] { in.SeekRelative(-1); }, "Invalid seek position!");
         in.SeekRelative(8);
         ExpectStreamError([&] { in.SeekRelative(1); }, "Invalid seek position!");
       }},
      {"sub-stream window starts at the parent's start plus the offset",
       [](CBaseMemoryStreamInput& in) {
         // The first window holds 3, 4, 5, 6 and the one inside it 4, 5. Offsets count from the
         // window, not from the whole data. The last call asks for 3 + 2 = 5 bytes of a window of
         // 4, which is refused even though the parent has more.
         auto sub = in.CreateSubStream(2, 4);
         auto subsub = sub->CreateSubStream(1, 2);
         EXPECT_EQ(subsub->Tell(), 0u);
         EXPECT_EQ(StreamRead<uint8_t>(*subsub), 4);
         EXPECT_EQ(StreamRead<uint8_t>(*subsub), 5);
         EXPECT_TRUE(subsub->IsEof());
         EXPECT_THROW(sub->CreateSubStream(3, 2), CBaseStreamException);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new stream, so a position left by one does not affect the next.
    CBaseMemoryStreamInput in(data.data(), static_cast<uint32_t>(data.size()), false);
    c.run(in);
  }
}

TEST(CBaseMemoryStreamInput, EmptyViewAcceptsSeekToZeroOnly) {
  CBaseMemoryStreamInput in(nullptr, 0, false);
  EXPECT_TRUE(in.IsEof());
  in.Seek(0);
  EXPECT_THROW(in.Seek(1), CBaseStreamException);
}

TEST(CBaseMemoryStreamInput, OwnedBlockLivesWhileAnyViewDoes) {
  std::unique_ptr<CBaseStreamInputSeekable> second, third;
  {
    const auto data = Bytes({9, 8, 7, 6});
    auto owner = std::make_unique<CBaseMemoryStreamInput>(data.data(), 4, true);
    // Both sub-streams are made while the owner lives and must share its copy of the bytes.
    // Dropping one of them later must not free the block under the other.
    second = owner->CreateSubStream(1, 3);
    third = owner->CreateSubStream(2, 2);
  }  // the caller's bytes and the owning view are gone
  EXPECT_EQ(StreamRead<uint8_t>(*second), 8);
  second.reset();
  EXPECT_EQ(StreamRead<uint8_t>(*third), 7);  // ASan reports a use after free here if ownership is lost
}

TEST(CBaseMemoryStreamInput, AssignCopiesTheOtherView) {
  const auto data = Bytes({1, 2, 3, 4});
  CBaseMemoryStreamInput a(data.data(), 4, false);
  auto sub = a.CreateSubStream(1, 2);
  CBaseMemoryStreamInput b(nullptr, 0, false);
  // The cast is needed because CreateSubStream returns the base type. b takes over the window of
  // two bytes, and assigning b to itself must leave that window intact.
  b.Assign(static_cast<CBaseMemoryStreamInput&>(*sub));
  b.Assign(b);
  EXPECT_EQ(b.GetSize(), 2u);
  EXPECT_EQ(StreamRead<uint16_t>(b), 0x0302);
}

TEST(StreamLayout, StoredLengthBeyondTheDataIsRefusedBeforeAllocation) {
  // A forged length of 4 GiB - 1 must be a stream error, not an allocation.
  const auto forged = Bytes({0xFF, 0xFF, 0xFF, 0xFF, 'x'});
  CBaseMemoryStreamInput in(forged.data(), 5, false);
  std::string s;
  EXPECT_THROW(StreamReadString(in, s), CBaseStreamException);
  in.Seek(0);
  std::u16string w;
  // For wide text the size in bytes, twice the stored length, no longer fits in 32 bits, so a
  // check on a wrapped product could let it pass.
  EXPECT_THROW(StreamReadWString(in, w), CBaseStreamException);
  in.Seek(0);
  EXPECT_THROW(StreamReadCount(in, 1), CBaseStreamException);

  const auto ok = Bytes({2, 0, 0, 0, 1, 2});
  CBaseMemoryStreamInput in2(ok.data(), 6, false);
  // The second argument is the least number of bytes one element takes. Two elements of 1 byte fit
  // the two bytes left; two of 2 bytes would need 4 and are refused.
  EXPECT_EQ(StreamReadCount(in2, 1), 2u);
  in2.Seek(0);
  EXPECT_THROW(StreamReadCount(in2, 2), CBaseStreamException);
}

namespace {
// A stream that cannot tell its size: long stored lengths are read in pieces.
class CUnsizedStream : public CBaseStreamInput {
 public:
  explicit CUnsizedStream(std::vector<uint8_t> d) : m_data(std::move(d)) {}
  void Read(void* buffer, uint32_t size) override {
    // Checked before anything is copied, so a failed read leaves m_pos where it was.
    if (m_pos + size > m_data.size()) throw CBaseStreamException(1, "Could not read all data!");
    std::memcpy(buffer, m_data.data() + m_pos, size);
    m_pos += size;
  }
  bool IsEof() override { return m_pos >= m_data.size(); }

 private:
  std::vector<uint8_t> m_data;
  size_t m_pos = 0;
};
}  // namespace

TEST(StreamLayout, UnsizedStreamReadsLongStringsAndFailsOnForgedLengths) {
  CBaseMemoryStreamOutput out;
  const std::string longText(200000, 'q');
  StreamWriteString(out, longText);
  std::vector<uint8_t> bytes(out.GetData(), out.GetData() + out.GetSize());
  std::string s;
  CUnsizedStream good(bytes);
  StreamReadString(good, s);
  EXPECT_EQ(s, longText);

  // The length claims 2147483647 characters and two follow. With no size to compare against, the
  // error has to come from a Read that runs out of data.
  CUnsizedStream forged(Bytes({0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'}));
  EXPECT_THROW(StreamReadString(forged, s), CBaseStreamException);
}

TEST(CBaseMemoryStreamOutput, GrowsByDoublingAndZeroFillsGaps) {
  CBaseMemoryStreamOutput out;
  EXPECT_EQ(out.GetCapacity(), 0u);
  std::vector<uint32_t> capacities;
  for (int i = 0; i < 5; ++i) {
    out << uint8_t(0xAA);
    capacities.push_back(out.GetCapacity());
  }
  // Capacity goes from 0 to 1 and then doubles when full: the third byte needs 4, the fourth fits,
  // the fifth needs 8.
  EXPECT_EQ(capacities, (std::vector<uint32_t>{1, 2, 4, 4, 8}));

  // Seeking back shortens the content; the bytes after it survive for a seek forward.
  out.Seek(0);
  out << uint32_t(0x01020304);
  EXPECT_EQ(out.GetSize(), 4u);

  CBaseMemoryStreamOutput gap;
  gap << uint8_t(1);
  // Unlike the input stream, an output stream may seek past its end. Bytes 1 to 9 were never
  // written and must read as zero, not as leftover memory.
  gap.Seek(10);
  gap << uint8_t(2);
  ASSERT_EQ(gap.GetSize(), 11u);
  for (uint32_t i = 1; i < 10; ++i) EXPECT_EQ(gap.GetData()[i], 0) << i;
  EXPECT_EQ(gap.GetData()[10], 2);

  gap.Clear();
  EXPECT_EQ(gap.GetSize(), 0u);
  // Clear resets the size but keeps the memory for reuse.
  EXPECT_GE(gap.GetCapacity(), 11u);
}
