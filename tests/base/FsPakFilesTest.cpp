/*
 * Builds small pak archives in a temporary folder, registers them and checks what the file layer
 * then reads, lists or refuses. Data goes from CTestPakWriter or a hand-made table of contents to
 * disk, through RegisterPaks into the registry, and back out through CFsFileInput or
 * CFsFileInputPak. Refused archives and entries show up as lines in the logger's history, so tests
 * that register paks in a loop must unregister them and destroy the logger after each round.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <functional>
#include <thread>

#include "base/DbgLogger.h"
#include "base/FsFile.h"
#include "base/FsFileInputPak.h"
#include "base/FsFileSystem.h"
#include "base/FsPakFiles.h"
#include "support/ChunkWriter.h"
#include "support/PakWriter.h"
#include "content/TempFolder.h"

namespace {

using W = CTestChunkWriter;

class PakTest : public ::testing::Test {
 protected:
  CTestTempFolder tmp;
  CTestWorkingFolder cwd{tmp.Path()};
  CFsFileSystem* fs = CFsFileSystem::Instance();
  CFsPakFiles* paks = CFsPakFiles::Instance();

  void TearDown() override {
    CFsFileSystem::Destroy();
    CFsPakFiles::Destroy();
    CDbgLogger::Destroy();
  }

  // Goes through the general input class, so a loose file on disk is found before a pak entry of
  // the same name.
  static std::string Read(const std::string& path) { return CFsFileInput(path).ReadAll(); }
  std::vector<std::string> Warnings() const {
    std::vector<std::string> lines;
    for (size_t i = 0; i < CDbgLogger::Instance()->GetHistoryCount(); ++i) {
      lines.push_back(CDbgLogger::Instance()->GetHistoryLine(i));
    }
    return lines;
  }
};

// Folds code, message and path into one string such as "7 Could not open file for read (x) @x", so
// one comparison covers all three. Exceptions of other types pass through.
std::string ErrorOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const CFsException& e) {
    return std::to_string(e.GetCode()) + " " + e.GetMessage() + " @" + e.GetPath();
  }
  return "no exception";
}

}  // namespace

TEST(PakNames, NormalisationAndHash) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c : {Case{".\\Base/Data//Units\\..\\GameData.cff", "base\\data\\gamedata.cff"},
                        Case{"a\\b\\..\\c", "a\\c"}, Case{"a\\.\\b", "a\\b"}, Case{"base\\data\\", "base\\data\\"},
                        Case{"a\\b\\c\\..\\..\\d", "a\\d"}, Case{"..\\x", "x"}, Case{"a\\..\\b", "b"},
                        Case{"x..\\y", "x..\\y"}, Case{"\xC4Z", "\xC4z"}}) {
    std::string name = c.in;
    CFsPakFiles::NormalizeName(name);
    EXPECT_EQ(name, c.out) << c.in;
  }
  EXPECT_EQ(PakNameHash(""), 0xDEADBEEFu);
  EXPECT_EQ(PakNameHash("ab"), 0xDEADBEEFu + 'a');  // the last character is not added
  // The byte 0x80 counts as a signed char, so it subtracts 128 instead of adding it.
  EXPECT_EQ(PakNameHash("\x80z"), 0xDEADBEEFu - 128);
  // 32 characters: every third one, positions 0 to 27.
  const std::string longName = "abcdefghijklmnopqrstuvwxyz012345";
  uint32_t expected = 0xDEADBEEFu;
  for (size_t i = 0; i < 29; i += 3) expected += static_cast<uint32_t>(longName[i]);
  EXPECT_EQ(PakNameHash(longName), expected);
}

TEST_F(PakTest, SetOrderAndLooseFilesWin) {
  // x.xml is in all three archives: 05 beats 00 because it is registered later, and the 99 archive
  // is not registered by this call, so neither its x.xml nor its y.txt turns up.
  CTestPakWriter()
      .Add("Base\\Data\\X.xml", "from 00")
      .Add("base/data/only00.txt", "zero")
      .Write(tmp / "base/pak/mb2_base00.pak");
  CTestPakWriter().Add("base/data/x.xml", "from 05").Write(tmp / "base/pak/mb2_base05.pak");
  CTestPakWriter().Add("base/data/x.xml", "from 99").Add("base/data/y.txt", "99").Write(tmp / "base/pak/mb2_base99.pak");

  fs->RegisterPaks("base/pak/mb2_base");
  EXPECT_EQ(Read("BASE/DATA/x.XML"), "from 05");
  EXPECT_EQ(Read(".\\base\\data\\only00.txt"), "zero");
  EXPECT_FALSE(fs->FileExists("base/data/y.txt"));
  EXPECT_EQ(paks->GetEntry("base\\data\\x.xml").archive, 2u);
  EXPECT_EQ(fs->GetFileAccess("Base\\Data\\X.xml"), 3u);
  EXPECT_EQ(paks->GetFileNames(), (std::vector<std::string>{"base\\data\\only00.txt", "base\\data\\x.xml"}));

  // Nothing is registered again: the disk is looked at when a file is opened, so a loose file
  // written later wins at once.
  tmp.WriteFile("base/data/X.xml", "loose");
  EXPECT_EQ(Read("Base\\Data\\X.xml"), "loose");

  // Unregistering drops every name; numbers keep counting on re-registration.
  fs->UnregisterPaks();
  EXPECT_FALSE(paks->FileExists("base/data/only00.txt"));
  fs->RegisterPaks("base/pak/mb2_base");
  // The first round used numbers 1 and 2, so mb2_base00.pak now gets 3.
  EXPECT_EQ(paks->GetEntry("base/data/only00.txt").archive, 3u);
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(PakTest, DirectoryTree) {
  CTestPakWriter()
      .Add("Base\\Data\\X.xml", "12345")
      .Add("base\\ui\\a.xml", "")
      .Add("base\\data\\units\\u.xml", "u")
      .Add("Base/Data/Units/Deep/Er/d.xml", "d")  // new folders below known ones
      .Add("base/ui/deep/er/e.xml", "e")
      .Write(tmp / "p00.pak");
  fs->RegisterPaks("p");

  for (const char* dir : {"base", "base\\data", "Base/Data", "base/data/units"}) EXPECT_TRUE(fs->DirectoryExists(dir)) << dir;
  // The registry knows folders by full path without a trailing backslash, which normalising does
  // not strip; a bare data is no full path.
  EXPECT_FALSE(paks->DirectoryExists("base\\data\\"));
  EXPECT_FALSE(paks->DirectoryExists("data"));

  const SFsPakDirectory base = paks->ListDirectory("BASE");
  // Children begin with . and .. even for the topmost folder; files are kept apart, as a map from
  // name to size.
  EXPECT_EQ(base.children, (std::vector<std::string>{".", "..", "data", "ui"}));
  EXPECT_TRUE(base.files.empty());
  const SFsPakDirectory data = paks->ListDirectory("base/data");
  EXPECT_EQ(data.children, (std::vector<std::string>{".", "..", "units"}));
  EXPECT_EQ(data.files, (std::map<std::string, uint32_t>{{"x.xml", 5}}));
  // d.xml lies two unknown folders deep, so both deep and er have to be created and linked to
  // their parents on the way.
  EXPECT_EQ(paks->ListDirectory("base/data/units").children, (std::vector<std::string>{".", "..", "deep"}));
  EXPECT_EQ(paks->ListDirectory("base/data/units/deep").children, (std::vector<std::string>{".", "..", "er"}));
  EXPECT_EQ(paks->ListDirectory("base/ui").children, (std::vector<std::string>{".", "..", "deep"}));
  EXPECT_EQ(paks->ListDirectory("base/ui/deep/er").files, (std::map<std::string, uint32_t>{{"e.xml", 1}}));

  EXPECT_EQ(ErrorOf([&] { paks->ListDirectory("Base\\Nope"); }),
            "5 directory not registered with pak system (base\\nope) @base\\nope");
  EXPECT_EQ(ErrorOf([&] { paks->GetEntry("Base/None.xml"); }),
            "6 file not registered with pak system (base\\none.xml) @base\\none.xml");
  EXPECT_EQ(ErrorOf([&] { CFsFileInputPak("base/none.xml"); }),
            "6 file not registered with pak system (base\\none.xml) @base\\none.xml");
  // A name in no archive and not on disk fails with the disk's error.
  EXPECT_EQ(ErrorOf([&] { CFsFileInput("base/none.xml"); }),
            "7 Could not open file for read (base/none.xml) @base/none.xml");
}

TEST_F(PakTest, BrokenArchivesAreLeftOutWithAWarning) {
  // shared.txt is in both archives. If the damaged second one were registered, even in part, it
  // would win and read as broken instead of 00.
  const std::string good = CTestPakWriter().Add("base/good.txt", "good").Add("base/shared.txt", "00").Build();
  const std::string later = CTestPakWriter().Add("base/shared.txt", "broken").Add("base/lost.txt", "x").Build();

  struct Case {
    const char* name;
    std::function<std::string(std::string)> damage;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"bad magic", [](std::string b) { b[0] = 'Z'; return b; }, "Not a valid pak file."},
      {"version 2", [](std::string b) { b[3] = 2; return b; }, "Unsupported pak file version."},
      {"unfinished header",
       [](std::string b) {
         // Clears the table's offset, inflated size and stored size, the three header words after
         // the magic and version.
         for (size_t i = 4; i < 16; ++i) b[i] = 0;
         return b;
       },
       "pak wasn't finalized and is unusable."},
      {"table zlib cannot inflate",
       [](std::string b) {
         const uint32_t toc = CTestPakWriter::Get32(b, 4);
         for (size_t i = toc + 2; i < b.size(); ++i) b[i] = static_cast<char>(0xFF);
         return b;
       },
       "decompressing TOC failed."},
      {"inflated size too small",
       [](std::string b) {
         CTestPakWriter::Put32(b, 8, CTestPakWriter::Get32(b, 8) - 1);
         return b;
       },
       "decompressing TOC failed."},
      {"stored size cuts the table short",
       [](std::string b) {
         // A zlib stream ends with a four-byte checksum, so without the last three bytes all the
         // data inflates but the stream never finishes.
         CTestPakWriter::Put32(b, 12, CTestPakWriter::Get32(b, 12) - 3);
         return b;
       },
       "decompressing TOC failed."},
      {"stored size beyond the file",
       [](std::string b) {
         // Added to the table's offset, which is at least 16, this wraps past 32 bits to a small
         // number; the archive still has to be refused.
         CTestPakWriter::Put32(b, 12, 0xFFFFFFF0u);
         return b;
       },
       "Could not read all data."},
      {"shorter than a header", [](std::string b) { return b.substr(0, 2); }, "Could not read all data."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tmp.WriteFile("set00.pak", good);
    tmp.WriteFile("set01.pak", c.damage(later));
    fs->RegisterPaks("set");
    EXPECT_EQ(Read("base/good.txt"), "good");
    EXPECT_EQ(Read("base/shared.txt"), "00");
    EXPECT_FALSE(fs->FileExists("base/lost.txt"));
    EXPECT_EQ(Warnings(), (std::vector<std::string>{"[WARN][PAK]: CFsPakFiles::OpenPakFile(): (set01.pak) Stream exception: " +
                                                    c.message}));
    fs->UnregisterPaks();
    CDbgLogger::Destroy();
  }
}

TEST_F(PakTest, TableWithBrokenContentIsLeftOutWhole) {
  // The table has two sound rows but claims three. The failure comes after a.txt has been read, so
  // no entry may be registered until the whole table is through.
  CTestPakWriter().Add("a.txt", "a").Add("b.txt", "b").ForgeEntryCount(3).Write(tmp / "p00.pak");
  fs->RegisterPaks("p");
  EXPECT_FALSE(fs->FileExists("a.txt"));  // nothing of a broken table is registered
  ASSERT_EQ(Warnings().size(), 1u);
  EXPECT_EQ(Warnings()[0].rfind("[WARN][PAK]: CFsPakFiles::OpenPakFile(): (p00.pak) Stream exception: ", 0), 0u)
      << Warnings()[0];
}

namespace {

// A zlib stream of `head` followed by `row` repeated `times` times, deflated
// piece by piece so that a huge table never exists in memory.
std::string DeflateRepeated(const std::string& head, const std::string& row, uint32_t times) {
  z_stream zs{};
  EXPECT_EQ(deflateInit(&zs, Z_DEFAULT_COMPRESSION), Z_OK);
  std::string packed;
  std::string block;
  // The block below is filled with whole rows, so row needs at least one byte.
  EXPECT_FALSE(row.empty());
  while (block.size() < (1u << 16)) block += row;
  const uint32_t perBlock = static_cast<uint32_t>(block.size() / row.size());
  auto feed = [&](const std::string& bytes, int flush) {
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    zs.avail_in = static_cast<uInt>(bytes.size());
    // An output buffer filled to the end means that deflate may have more to give, so it is called
    // again until some room is left.
    do {
      char out[1 << 16];
      zs.next_out = reinterpret_cast<Bytef*>(out);
      zs.avail_out = sizeof out;
      deflate(&zs, flush);
      packed.append(out, sizeof out - zs.avail_out);
    } while (zs.avail_out == 0);
  };
  feed(head, Z_NO_FLUSH);
  for (uint32_t left = times; left > 0;) {
    const uint32_t n = std::min(left, perBlock);
    feed(block.substr(0, size_t(n) * row.size()), Z_NO_FLUSH);
    left -= n;
  }
  // No new input: this flushes what deflate still holds and writes the checksum that ends the
  // stream.
  feed({}, Z_FINISH);
  deflateEnd(&zs);
  return packed;
}

// An archive around a table of contents given as a zlib stream, with the
// inflated size its header claims.
std::string ArchiveWithToc(const std::string& packedToc, uint32_t claimedSize) {
  // The table follows the 16-byte header at once, so its offset is 16 and no file data lies
  // between. Only claimedSize may be untrue.
  std::string bytes = std::string("PAK\x01", 4) + std::string(12, '\0') + packedToc;
  CTestPakWriter::Put32(bytes, 4, 16);
  CTestPakWriter::Put32(bytes, 8, claimedSize);
  CTestPakWriter::Put32(bytes, 12, static_cast<uint32_t>(packedToc.size()));
  return bytes;
}

// A row is the name's length, the name, and the entry's start and end. Both are 16, an empty range
// right behind the header, so the entry itself lies within any archive built here.
std::string Row(const std::string& name) { return W::U32(uint32_t(name.size())) + name + W::U32(16) + W::U32(16); }

}  // namespace

TEST_F(PakTest, TableOfContentsClaimsAreBoundedByWhatTheirRowsCanNeed) {
  const uint32_t rowBound = 4 + 12 + CFsPakFiles::kMaxTocNameLength;  // one row at its longest
  const std::string oneRow = W::U32(1) + Row("a.txt");  // 21 bytes
  const std::string zero(1, '\0');
  const std::string tooLarge = "decompressing TOC failed: its size is beyond what its entries can need.";
  struct Case {
    const char* name;
    std::function<std::string()> archive;
    std::string warning;  // empty: registered
  };
  // A claim must stay within what its row count allows and what its stored bytes can yield;
  // deflate reaches about 1032 to 1, so a few dozen bytes cannot become 4 MiB. The row limit is
  // exact: 21 bytes plus rowBound - 21 of padding pass, one more byte does not. The last case
  // passes the size check with 4 bytes but then lacks the 12000 that 1000 rows need at least.
  const std::vector<Case> cases = {
      {"lying: 1 GiB claimed over a one-row table", [&] { return ArchiveWithToc(W::Deflate(oneRow), 1u << 30); },
       tooLarge},
      {"lying: more than the stored bytes can inflate to",
       [&] { return ArchiveWithToc(W::Deflate(oneRow), 4u << 20); }, tooLarge},
      {"lying within the bounds: a claim above the real size is still read",
       [&] { return ArchiveWithToc(W::Deflate(oneRow), rowBound); }, ""},
      {"honest: one row and padding up to its bound",
       [&] { return ArchiveWithToc(DeflateRepeated(oneRow, zero, rowBound - 21), rowBound); }, ""},
      {"honest: one row and padding one byte beyond its bound",
       [&] { return ArchiveWithToc(DeflateRepeated(oneRow, zero, rowBound - 20), rowBound + 1); }, tooLarge},
      {"honest: one row and 65 MiB of padding",
       [&] { return ArchiveWithToc(DeflateRepeated(oneRow, std::string(1024, '\0'), 65 * 1024), 21 + (65u << 20)); },
       tooLarge},
      {"honest: more rows than a table may hold",
       [&] {
         const uint32_t rows = CFsPakFiles::kMaxTocEntries + 1;
         // A row with an empty name takes 12 bytes, so the claimed size is the true one and the
         // table is refused for being one row over the limit.
         return ArchiveWithToc(DeflateRepeated(W::U32(rows), Row(""), rows), 4 + 12 * rows);
       },
       tooLarge},
      {"honest: a table that inflates to less than its row count needs",
       [&] { return ArchiveWithToc(W::Deflate(W::U32(1000)), 4); }, "Stored length exceeds the data left!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tmp.WriteFile("p00.pak", c.archive());
    fs->RegisterPaks("p");
    if (c.warning.empty()) {
      EXPECT_TRUE(Warnings().empty()) << Warnings()[0];
      EXPECT_TRUE(fs->FileExists("a.txt"));
    } else {
      EXPECT_FALSE(fs->FileExists("a.txt"));
      EXPECT_EQ(Warnings(), (std::vector<std::string>{"[WARN][PAK]: CFsPakFiles::OpenPakFile(): (p00.pak) "
                                                      "Stream exception: " + c.warning}));
    }
    fs->UnregisterPaks();
    CDbgLogger::Destroy();
  }
}

TEST_F(PakTest, EntriesOutsideTheArchiveAreRejected) {
  // back.txt ends before it starts and past.txt ends beyond the file. Each is dropped alone with
  // its own warning while its neighbours stay, unlike a broken table. header.bin covers the
  // archive's own header, which is accepted since it lies inside the file.
  CTestPakWriter()
      .Add("ok.txt", "data")
      .AddRawEntry("back.txt", 30, 20)
      .AddRawEntry("past.txt", 16, 100000)
      .AddRawEntry("header.bin", 0, 16)
      .Write(tmp / "p00.pak");
  fs->RegisterPaks("p");
  EXPECT_EQ(Read("ok.txt"), "data");
  EXPECT_FALSE(fs->FileExists("back.txt"));
  EXPECT_FALSE(fs->FileExists("past.txt"));
  EXPECT_EQ(Read("header.bin").substr(0, 4), "PAK\x01");
  const std::string prefix = "[WARN][PAK]: CFsPakFiles::OpenPakFile(): (p00.pak) Stream exception: ";
  EXPECT_EQ(Warnings(), (std::vector<std::string>{prefix + "entry outside the archive (back.txt)",
                                                  prefix + "entry outside the archive (past.txt)"}));
}

TEST_F(PakTest, EntryStreams) {
  CTestPakWriter().Add("empty.txt", "").Add("digits.txt", "0123456789").Write(tmp / "p00.pak");
  fs->RegisterPaks("p");

  CFsFileInputPak empty("EMPTY.txt");
  EXPECT_TRUE(empty.IsEof());
  EXPECT_EQ(empty.GetSize(), 0u);

  CFsFileInputPak in("digits.txt");
  EXPECT_EQ(in.GetName(), "digits.txt");
  char buf[16] = {};
  in.Seek(2);
  in.Read(buf, 3);
  EXPECT_EQ(std::string(buf, 3), "234");
  EXPECT_EQ(in.Tell(), 5u);
  in.SeekRelative(-4);
  in.Read(buf, 1);
  EXPECT_EQ(buf[0], '1');

  // A sub-stream counts from the entry's start, not the parent's view.
  auto sub = in.CreateSubStream(4, 3);
  // An offset of 6 from sub's start would be position 10, the end of the entry, and leave nothing
  // to read.
  auto inner = sub->CreateSubStream(6, 10);  // cut to the entry: "6789"
  sub->Read(buf, 3);
  EXPECT_EQ(std::string(buf, 3), "456");
  EXPECT_TRUE(sub->IsEof());
  EXPECT_EQ(ErrorOf([&] { sub->Read(buf, 1); }), "1 Could not read all data. @digits.txt");
  EXPECT_EQ(dynamic_cast<CFsFileInputPak&>(*inner).GetSize(), 4u);
  // The read throws, but the four bytes that were there have been copied to buf.
  EXPECT_EQ(ErrorOf([&] { inner->Read(buf, 5); }), "1 Could not read all data. @digits.txt");
  EXPECT_EQ(std::string(buf, 4), "6789");

  in.SeekToEnd();
  EXPECT_TRUE(in.IsEof());
  in.Seek(50);  // seeks are not checked; reads past the end are
  EXPECT_EQ(ErrorOf([&] { in.Read(buf, 1); }), "1 Could not read all data. @digits.txt");
  EXPECT_EQ(in.GetLastReadSize(), 0u);
}

TEST_F(PakTest, SmallReadsGoThroughTheCacheLargeOnesBypassIt) {
  // The data holds lower-case letters only, so any Z read later must come from the changed file.
  std::string data(200000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('a' + i % 26);
  CTestPakWriter().Add("big.bin", data).Write(tmp / "p00.pak");
  fs->RegisterPaks("p");
  const uint32_t start = paks->GetEntry("big.bin").start;

  auto readAt = [&](uint32_t pos, uint32_t n) {
    CFsFileInputPak in("big.bin");
    in.Seek(pos);
    std::string out(n, '\0');
    in.Read(out.data(), n);
    return out;
  };
  EXPECT_EQ(readAt(70000, 10), data.substr(70000, 10));   // fills the window
  EXPECT_EQ(readAt(70000, 100000), data.substr(70000, 100000));  // read directly

  // Change the archive under the registry: only reads that bypass the cache see it.
  {
    std::fstream f(tmp / "p00.pak", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(start);
    f.write(std::string(start + 80000, 'Z').data(), 80000);
  }
  EXPECT_EQ(readAt(70000, 10), data.substr(70000, 10));  // still the cached window
  EXPECT_EQ(readAt(0, 65536), std::string(65536, 'Z'));  // 16 bytes in: does not fit a window
  EXPECT_EQ(readAt(70005, 10), data.substr(70005, 10));  // the cache was left alone
  EXPECT_EQ(readAt(150000, 10), data.substr(150000, 10));  // a new window, past the change
  // Position 100 is not in the window now cached, so the file is read again and shows the change.
  EXPECT_EQ(readAt(100, 10), std::string(10, 'Z'));
}

TEST_F(PakTest, ArchiveInsideAnEarlierArchive) {
  const std::string inner = CTestPakWriter().Add("deep/file.txt", "inside").Build();
  CTestPakWriter().Add("set01.pak", inner).Write(tmp / "set00.pak");
  // set01.pak is not on disk. It is found as an entry of set00.pak, which works because set00.pak
  // is registered first.
  fs->RegisterPaks("set");
  EXPECT_EQ(Read("Deep\\File.txt"), "inside");
}

TEST_F(PakTest, ReadsFromSeveralThreads) {
  std::string a(100000, 'a'), b(100000, 'b');
  // Both entries lie in one archive and hold one letter each, so a read that picks up the other
  // thread's position or data shows as a wrong letter.
  CTestPakWriter().Add("a.bin", a).Add("b.bin", b).Write(tmp / "p00.pak");
  fs->RegisterPaks("p");
  auto reader = [](const std::string& name, char expected, bool* ok) {
    CFsFileInputPak in(name);
    char buf[333];
    for (int round = 0; round < 100; ++round) {
      // Positions stay below 90000, so the 333 bytes read from there fit in the 100000 of the
      // entry.
      in.Seek(static_cast<uint32_t>(round * 997 % 90000));
      in.Read(buf, sizeof buf);
      for (char c : buf) *ok = *ok && c == expected;
    }
  };
  bool okA = true, okB = true;
  std::thread t(reader, "a.bin", 'a', &okA);
  reader("b.bin", 'b', &okB);
  t.join();
  EXPECT_TRUE(okA);
  EXPECT_TRUE(okB);
}
