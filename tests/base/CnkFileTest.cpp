/*
 * Checks the chunk file writer and reader against each other and against byte images built with
 * CTestChunkWriter. In the writer, BeginChunk hands out a memory buffer, EndChunk commits it, and
 * the target path keeps its old content until the writer is closed or destroyed without an error.
 * The reader parses the headers when it is constructed and unpacks a chunk when it is fetched, so
 * damage shows up at one of two moments. GetCurrentHeader speaks of the chunk fetched last, which
 * ties its checks to the GetChunk call before them.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/BaseErrorText.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "base/FsException.h"
#include "base/FsFileSystem.h"
#include "support/ChunkWriter.h"
#include "content/TempFolder.h"

namespace {

using W = CTestChunkWriter;

// Asks for the full size in one Read, so it expects a stream still at its start, as GetChunk hands
// it out. An empty chunk gives an empty string without a Read.
std::string ReadAll(CBaseMemoryStreamInput* in) {
  std::string s(in->GetSize(), '\0');
  if (!s.empty()) in->Read(s.data(), in->GetSize());
  return s;
}

// Opens the image, returns the code and message of the CCnkException it gives.
std::pair<int, std::string> OpenFailure(const CTestTempFolder& dir, const std::string& bytes) {
  dir.WriteFile("f.cnk", bytes);
  try {
    // Constructing the reader is enough: no chunk is fetched, so only damage found while parsing
    // the headers is reported here.
    CCnkFileInput in(dir / "f.cnk");
  } catch (const CCnkException& e) {
    EXPECT_STREQ(e.what(), "Chunk file exception");
    return {e.GetCode(), e.GetMessage()};
  }
  // No expected failure has code -1, so an image that opens after all fails the comparison and
  // shows "opened" in the output.
  return {-1, "opened"};
}

// Byte i is i * 7 modulo 251, for example 0, 7, 14 and, at i = 36, 252 % 251 = 1. As 7 and 251
// share no factor, the sequence repeats only after 251 bytes: misplaced bytes show up, yet the
// data still compresses well.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7) % 251);
  return s;
}

}  // namespace

TEST(CnkFile, WrittenFileHasVersion3LayoutAndRoundTrips) {
  CTestTempFolder dir;
  const std::string content = Pattern(5000);
  for (bool compress : {false, true}) {
    {
      // The inner block ends the writer's life before the file is read. Close is not called, so
      // this also shows that the destructor finishes an error-free file.
      CCnkFileOutput out(dir / "a.cnk", 9002, 1, compress);
      // A capacity of 16 is far below the 5000 bytes written next, so the buffer has to grow.
      CBaseMemoryStreamOutput* buf = out.BeginChunk(1000, 7, 3, 16);
      ASSERT_NE(buf, nullptr);
      buf->Write(content.data(), static_cast<uint32_t>(content.size()));
      EXPECT_TRUE(out.EndChunk());
      ASSERT_NE(out.BeginChunk(1001, 0, 1), nullptr);  // empty chunk
      EXPECT_TRUE(out.EndChunk());
      EXPECT_TRUE(out.IsOk());
    }
    const std::string bytes = dir.ReadFile("a.cnk");
    // 36 is the 20-byte file header plus the 16-byte header of the first chunk. A shorter file
    // must stop the test here, before substr cuts into it.
    ASSERT_GE(bytes.size(), 36u);
    EXPECT_EQ(bytes.substr(0, 20), W::U32(0xDD72DD12) + W::U32(3) + W::U32(9002) + W::U32(1) + W::U32(0));
    const uint32_t stored = compress ? static_cast<uint32_t>(W::Deflate(content).size()) : 5000;
    // The chunk header adds up to 2 + 2 + 2 + 4 + 2 + 4 = 16 bytes: id, sub-id, compression flag,
    // stored size, type and unpacked size. The type sits between the two sizes, so the sizes are
    // not neighbours.
    EXPECT_EQ(bytes.substr(20, 16),
              W::U16(1000) + W::U16(7) + W::U16(compress ? 1 : 0) + W::U32(stored) + W::U16(3) + W::U32(5000));

    CCnkFileInput in(dir / "a.cnk");
    EXPECT_EQ(in.GetFileHeader().fileKind, 9002u);
    ASSERT_EQ(in.GetChunkCount(), 2u);
    EXPECT_EQ(ReadAll(in.GetChunk(1000, 7, 3)), content);
    EXPECT_EQ(in.GetCurrentHeader().unpackedSize, 5000u);
    in.CloseChunk();
    CBaseMemoryStreamInput* empty = in.GetChunk(1001, 0);
    EXPECT_EQ(empty->GetSize(), 0u);
    EXPECT_EQ(in.GetCurrentHeader().IsCompressed(), compress);
    // Compressing nothing still gives a zlib stream with header and checksum. The stored size of
    // the empty chunk is therefore zero only in the uncompressed pass, while its unpacked size is
    // zero in both.
    EXPECT_EQ(in.GetCurrentHeader().storedSize == 0, !compress);
  }
  EXPECT_FALSE(CFsFileSystem::Instance()->FileExists(dir / "a.cnk.tmp"));
}

TEST(CnkFile, ForwardSeekWithoutAWriteStoresZeros) {
  // Each case leaves the chunk buffer past what was written; the file must
  // hold zeros there, never heap bytes (AddressSanitizer reads along).
  struct Case {
    const char* name;
    uint32_t capacity;
    std::function<void(CBaseMemoryStreamOutput&)> write;
    std::string expected;
  };
  // In each case the chunk ends where the last seek leaves the position, even when that is beyond
  // the bytes written.
  const std::vector<Case> cases = {
      {"seek past an empty buffer", 0, [](CBaseMemoryStreamOutput& b) { b.Seek(9); }, std::string(9, '\0')},
      {"seek past the capacity", 4,
       [](CBaseMemoryStreamOutput& b) {
         // Stored low byte first, 0x4241 is "AB". The seek to 300 then leaves 300 - 2 = 298 bytes
         // to be zeroed, well past the capacity of 4.
         b << uint16_t(0x4241);
         b.Seek(300);
       },
       "AB" + std::string(298, '\0')},
      {"relative seek forward", 64,
       [](CBaseMemoryStreamOutput& b) {
         b << uint8_t('x');
         b.SeekRelative(5);
       },
       "x" + std::string(5, '\0')},
      {"back, then forward past the old end", 8,
       [](CBaseMemoryStreamOutput& b) {
         b << uint32_t(0x64636261);
         // Going back to 1 must not forget that four bytes were written. The seek to 6 may zero
         // only bytes 4 and 5; zeroing from position 1 would wipe "bcd".
         b.Seek(1);
         b.Seek(6);
       },
       std::string("abcd\0\0", 6)},
      {"back over content keeps it for a seek forward", 8,
       [](CBaseMemoryStreamOutput& b) {
         b << uint32_t(0x64636261);
         b.Seek(0);
         b << uint8_t('z');
         // One byte was written after the rewind, so the position moves from 1 to 4 over old
         // content. "bcd" has to survive, and nothing is zeroed.
         b.Seek(4);
       },
       "zbcd"},
  };
  CTestTempFolder dir;
  for (const Case& c : cases) {
    for (bool compress : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (compress ? ", compressed" : ""));
      {
        CCnkFileOutput out(dir / "s.cnk", 10, 1, compress);
        CBaseMemoryStreamOutput* buf = out.BeginChunk(5, 0, 1, c.capacity);
        ASSERT_NE(buf, nullptr);
        c.write(*buf);
        ASSERT_EQ(buf->GetSize(), c.expected.size());
        // The buffer is compared before EndChunk as well as after reading back, which tells a
        // wrong buffer from a fault in storing it.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(buf->GetData()), buf->GetSize()), c.expected);
        EXPECT_TRUE(out.EndChunk());
      }
      CCnkFileInput in(dir / "s.cnk");
      EXPECT_EQ(ReadAll(in.GetChunk(5, 0, 1)), c.expected);
    }
  }
}

TEST(CnkFile, ReadsVersion2WithShortHeadersAndNoEndMarker) {
  CTestTempFolder dir;
  W w(2);
  // The middle chunk has id 0, which ends the list in version 3. Here it must be counted and the
  // chunk after it still found.
  w.Add(5, 1, 2, "hello").Add(0, 0, 0, "zero id is an ordinary chunk here").Add(6, 0, 9, "xyz", true);
  dir.WriteFile("v2.cnk", w.Bytes());
  CCnkFileInput in(dir / "v2.cnk");
  ASSERT_EQ(in.GetChunkCount(), 3u);
  EXPECT_EQ(ReadAll(in.GetChunk(5, 1, 2)), "hello");
  EXPECT_EQ(in.GetCurrentHeader().unpackedSize, 5u);
  EXPECT_EQ(ReadAll(in.GetChunk(0, 0)), "zero id is an ordinary chunk here");
  // Version 2 stores no unpacked size: the buffer is the stored size, which
  // holds "xyz" since deflating it takes more bytes than it has.
  EXPECT_EQ(ReadAll(in.GetChunk(6, 0, 9)), "xyz");
}

TEST(CnkFile, IdZeroEndsTheListInVersion3) {
  CTestTempFolder dir;
  W w;
  // Without the marker the trailing text would be taken for another chunk header. The list has to
  // stop at id 0 before looking at what follows.
  w.Add(1, 0, 0, "a").Add(2, 0, 0, "b").AddRaw(0, 0, 0, 0, 0, 0, "").Append("garbage after the end marker, ignored");
  dir.WriteFile("f.cnk", w.Bytes());
  CCnkFileInput in(dir / "f.cnk");
  EXPECT_EQ(in.GetChunkCount(), 2u);
  EXPECT_EQ(ReadAll(in.GetChunk(2, 0)), "b");
}

// GetChunk settles on the first entry with the given id and sub-id and only then compares the
// type. A later entry with the right type is not considered, so files must not rely on the type to
// tell such entries apart.
TEST(CnkFile, OnlyTheFirstMatchOfIdAndSubIdCounts) {
  CTestTempFolder dir;
  W w;
  w.Add(10, 1, 1, "first").Add(10, 1, 2, "second").Add(10, 2, 2, "other sub-id");
  dir.WriteFile("f.cnk", w.Bytes());
  CCnkFileInput in(dir / "f.cnk");
  try {
    in.GetChunk(10, 1, 2);
    FAIL() << "type 2 is behind the first match";
  } catch (const CCnkException& e) {
    EXPECT_EQ(e.GetCode(), 4);
    EXPECT_EQ(e.GetMessage(), "Chunk not found");
  }
  // A type of -1 accepts whatever type the first match has. The failed request just before has not
  // harmed the reader.
  EXPECT_EQ(ReadAll(in.GetChunk(10, 1, -1)), "first");
  EXPECT_EQ(ReadAll(in.GetChunk(10, 2, 2)), "other sub-id");
  uint32_t index = 99;
  // FindChunk does take the type into its search: it passes entry 0, whose type is 1, and reports
  // entry 1. It therefore answers true for a request on which GetChunk throws.
  EXPECT_TRUE(in.FindChunk(10, 1, 2, &index));
  EXPECT_EQ(index, 1u);
  EXPECT_FALSE(in.FindChunk(10, 1, 3));
  EXPECT_THROW(in.GetChunk(11, 1), CCnkException);
}

TEST(CnkFile, EntryCapHoldsForReaderAndWriter) {
  CTestTempFolder dir;
  W full;
  // The ids start at 1, because an id of 0 would end the list before the cap is reached.
  for (uint32_t i = 0; i < kCnkMaxChunks; ++i) full.Add(static_cast<uint16_t>(i + 1), 0, 0, "");
  dir.WriteFile("full.cnk", full.Bytes());
  EXPECT_EQ(CCnkFileInput(dir / "full.cnk").GetChunkCount(), kCnkMaxChunks);

  // One entry above the cap makes the reader refuse the whole file; it does not keep the first
  // kCnkMaxChunks entries.
  full.Add(9000, 1, 0, "one too many");
  EXPECT_EQ(OpenFailure(dir, full.Bytes()), std::make_pair(2, std::string("Invalid file (wrong format)")));

  CCnkFileOutput out(dir / "out.cnk", 0, 1, false);
  for (uint32_t i = 0; i < kCnkMaxChunks; ++i) {
    out.BeginChunk(1, static_cast<uint16_t>(i), 0);
    ASSERT_TRUE(out.EndChunk());
  }
  out.BeginChunk(2, 0, 0);
  // The writer reports the cap from EndChunk, so a caller who checks only BeginChunk would miss
  // it.
  EXPECT_FALSE(out.EndChunk());
  EXPECT_EQ(out.GetErrorCode(), CCnkFileOutput::kErrorTooManyChunks);
}

TEST(CnkFile, DamagedFilesGiveChunkExceptions) {
  CTestTempFolder dir;
  const std::string magic = "Invalid file (wrong magic)";
  const std::string format = "Invalid file (wrong format)";
  struct SCase {
    const char* what;
    std::string bytes;
    std::string message;
  };
  // AddRaw lets the stated sizes disagree with the data: "size past the end" claims 100 bytes
  // where 9 follow. The version 2 size 0xFFFFFFF0 would also slip past a check that adds in 32
  // bits, as 0x30 + 0xFFFFFFF0 wraps to 0x20. The cut chunk header is made of nonzero bytes, so
  // that it cannot pass for the end marker.
  const SCase cases[] = {
      {"wrong magic", W(3, 0, 1, 0x12345678).Bytes(), magic},
      {"three bytes", std::string("\x12\xDD\x72", 3), magic},
      {"version 1", W(1).Bytes(), format},
      {"version 4", W(4).Bytes(), format},
      {"header cut short", W().Bytes().substr(0, 12), format},
      {"size past the end", W().Add(1, 0, 0, "abc").AddRaw(2, 0, 0, 100, 0, 100, "only this").Bytes(), format},
      {"chunk header cut short", W().Add(1, 0, 0, "abc").Append(std::string(9, '\1')).Bytes(), format},
      {"v2 size past the end", W(2).AddRaw(2, 0, 0, 0xFFFFFFF0u, 0, 0, "x").Bytes(), format},
  };
  for (const SCase& c : cases) {
    // Wrong magic and wrong format share code 2; only the message tells them apart.
    EXPECT_EQ(OpenFailure(dir, c.bytes), std::make_pair(2, c.message)) << c.what;
  }

  try {
    CCnkFileInput in(dir / "missing.cnk");
    FAIL();
  } catch (const CCnkException& e) {
    EXPECT_EQ(e.GetCode(), 0);
    EXPECT_EQ(e.GetMessage(), "File not found");
    EXPECT_EQ(e.GetPath(), dir / "missing.cnk");
  }
}

TEST(CnkFile, ChunksThatDoNotInflateFailAloneAndLeaveTheReaderUsable) {
  CTestTempFolder dir;
  const std::string packed = W::Deflate(Pattern(1000));
  W w;
  // The stored sizes all match the data, so the file opens, and each fault lies in the packed
  // bytes or in the stated unpacked size. Chunk 4 loses its last five bytes, which include the
  // four-byte zlib checksum.
  w.Add(1, 0, 0, "good", true)
      .AddRaw(2, 0, 1, 15, 0, 100, "not zlib at all")
      .AddRaw(3, 0, 1, static_cast<uint32_t>(packed.size()), 0, 999, packed)  // bigger than stated
      .AddRaw(4, 0, 1, static_cast<uint32_t>(packed.size() - 5), 0, 1000, packed.substr(0, packed.size() - 5))
      .AddRaw(5, 0, 1, static_cast<uint32_t>(packed.size()), 0, 0xFFFFFFFFu, packed)  // forged size
      .AddRaw(6, 0, 1, static_cast<uint32_t>(packed.size()), 0, 1001, packed);  // smaller than stated: fine
  dir.WriteFile("f.cnk", w.Bytes());
  CCnkFileInput in(dir / "f.cnk");
  for (uint16_t id : {2, 3, 4, 5}) {
    try {
      in.GetChunk(id, 0);
      ADD_FAILURE() << "chunk " << id << " inflated";
    } catch (const CCnkException& e) {
      EXPECT_EQ(e.GetCode(), 3) << id;
      EXPECT_EQ(e.GetMessage(), "Error unzipping chunk");
    }
  }
  EXPECT_EQ(ReadAll(in.GetChunk(1, 0)), "good");
  // The header states 1001 bytes but 1000 come out. The stream's size must be the real 1000, or
  // ReadAll would return a byte too many.
  EXPECT_EQ(ReadAll(in.GetChunk(6, 0)), Pattern(1000));
}

// The bound lies 15637 bytes above the input, room for data that deflate makes larger.
TEST(CnkFile, CompressionBufferSize) { EXPECT_EQ(CnkCompressBufferSize(1000000), 1015637u); }

TEST(CnkFile, FailedOrAbandonedWriteKeepsThePreviousFile) {
  CTestTempFolder dir;
  const std::string old = W().Add(1, 0, 0, "previous savegame").Bytes();
  dir.WriteFile("s.sav", old);
  {
    CCnkFileOutput out(dir / "s.sav", 10, 1, true);
    out.BeginChunk(1, 0, 0)->Write("new", 3);
    EXPECT_TRUE(out.EndChunk());
    EXPECT_EQ(dir.ReadFile("s.sav"), old) << "replaced before the write finished";
    // This EndChunk has no BeginChunk before it. The error sticks to the writer: Close then
    // returns false and the old file stays, although the one chunk begun was stored without
    // trouble.
    EXPECT_FALSE(out.EndChunk());
    EXPECT_EQ(out.GetErrorCode(), CCnkFileOutput::kErrorNotBegun);
    EXPECT_FALSE(out.Close());
    EXPECT_FALSE(out.EndChunk());
    // A failed Close still ends the writer, so later calls report kErrorNotOpen in place of the
    // earlier error.
    EXPECT_EQ(out.GetErrorCode(), CCnkFileOutput::kErrorNotOpen);
  }
  EXPECT_EQ(dir.ReadFile("s.sav"), old);
  EXPECT_FALSE(CFsFileSystem::Instance()->FileExists(dir / "s.sav.tmp"));

  try {
    CCnkFileOutput out(dir / "s.sav", 10, 1, false);
    out.BeginChunk(1, 0, 0)->Write("half", 4);
    out.EndChunk();
    // Unwinding destroys the writer with a complete chunk and no error. The destructor must tell
    // this from an ordinary end of scope, where it would replace the file, or a half-made save
    // would take the old one's place.
    throw std::runtime_error("the save code failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(dir.ReadFile("s.sav"), old);

  {
    CCnkFileOutput out(dir / "s.sav", 10, 1, false);
    out.BeginChunk(1, 0, 0)->Write("new", 3);
    EXPECT_TRUE(out.EndChunk());
    EXPECT_TRUE(out.Close());
  }
  // The temporary reader lives until the end of the full expression, long enough for ReadAll to
  // copy the bytes out of its stream.
  EXPECT_EQ(ReadAll(CCnkFileInput(dir / "s.sav").GetChunk(1, 0)), "new");
}

// A full disk: the file-size limit makes writes fail as they would there.
// Runs in a child process so that the limit stays there.
[[noreturn]] void WriteWithFullDisk(const CTestTempFolder& dir) {
  ::signal(SIGXFSZ, SIG_IGN);
  // With SIGXFSZ ignored, a write that would take a file past 4096 bytes returns an error and does
  // not kill the process. The 10000-byte chunk is sure to cross that limit.
  const rlimit limit{4096, 4096};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  bool ok = true;
  try {
    CCnkFileOutput out(dir / "s.sav", 10, 1, false);
    const std::string big = Pattern(10000);
    out.BeginChunk(1, 0, 0)->Write(big.data(), static_cast<uint32_t>(big.size()));
    // The order matters: EndChunk has to fail first, then the error code is read, and Close must
    // fail as well and not put a cut file in place.
    ok = !out.EndChunk() && out.GetErrorCode() == CCnkFileOutput::kErrorWrite && !out.Close();
  } catch (...) {
    ok = false;
  }
  // The writer is already gone, so this also checks what its destructor left. std::exit does not
  // unwind the stack, so the caller's dir is not destroyed in the child.
  std::exit(ok && dir.ReadFile("s.sav") == "old" ? 0 : 1);
}

TEST(CnkFileDeathTest, WriteFailureSetsErrorInsteadOfThrowing) {
  CTestTempFolder dir;
  dir.WriteFile("s.sav", "old");
  EXPECT_EXIT(WriteWithFullDisk(dir), ::testing::ExitedWithCode(0), "");
}

// what() of a chunk error is the same for every failure: the text for a log
// line or the terminal carries the code, the message and the path.
TEST(BaseDescribeError, NamesCodeMessageAndPath) {
  EXPECT_EQ(BaseDescribeError(CCnkException(CCnkException::kChunkNotFound, "Chunk not found", "maps/a.map")),
            "Chunk file exception (code 4: Chunk not found, maps/a.map)");
  // An empty path drops out together with its comma.
  EXPECT_EQ(BaseDescribeError(CCnkException(CCnkException::kChunkNotFound, "Chunk not found", "")),
            "Chunk file exception (code 4: Chunk not found)");
  // what() of this type already carries the message, so the text goes before the brackets, and
  // only code and path stand inside them.
  EXPECT_EQ(BaseDescribeError(CFsException(3, "cannot open", "a.map")),
            "Stream exception: cannot open (code 3, a.map)");
  EXPECT_EQ(BaseDescribeError(CBaseStreamException(1, "eof")), "Stream exception: eof (code 1)");
  EXPECT_EQ(BaseDescribeError(std::runtime_error("plain")), "plain");
}
