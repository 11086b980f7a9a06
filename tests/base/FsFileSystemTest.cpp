/*
 * Runs the file system layer against a temporary documents and working folder: user and
 * diagnostics folders, case-insensitive paths, streams, access bits and the path helpers. Tests
 * write files through tmp, reach them again through differently spelled paths, and compare the
 * code, message and path of an error exactly. The singleton is destroyed after each fixture test,
 * so a user folder chosen in one does not reach the next.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "base/BaseConstants.h"
#include "base/FsFile.h"
#include "base/FsFileSystem.h"
#include "content/TempFolder.h"

namespace {

// Demands an exception with exactly this code, message and path. FAIL() returns from this helper
// but not from the calling test, which goes on.
void ExpectFsError(const std::function<void()>& fn, int code, const std::string& message, const std::string& path) {
  try {
    fn();
    FAIL() << "expected CFsException " << message;
  } catch (const CFsException& e) {
    EXPECT_EQ(e.GetCode(), code);
    EXPECT_EQ(e.GetMessage(), message);
    EXPECT_EQ(e.GetPath(), path);
  }
}

class FsTest : public ::testing::Test {
 protected:
  CTestTempFolder tmp{true};
  CTestWorkingFolder cwd{tmp.Path()};
  CFsFileSystem* fs = CFsFileSystem::Instance();
  void TearDown() override { CFsFileSystem::Destroy(); }
};

}  // namespace

TEST_F(FsTest, UserFolderCreatesTitleAndDiagOnce) {
  // No user folder has been chosen yet, so the file has no place and the path is empty.
  EXPECT_EQ(CFsFileSystem::MakeUserFilePath("log.txt"), "");
  const std::string docs = tmp.Path() + "/Documents";
  EXPECT_EQ(fs->GetUserFolder(""), docs + "/");
  EXPECT_FALSE(std::filesystem::exists(docs + "/Diag"));

  EXPECT_EQ(fs->GetUserFolder(std::string(kUserFolderName)), docs + "/Mythbinder2/");
  EXPECT_TRUE(std::filesystem::is_directory(docs + "/Mythbinder2/Diag"));
  EXPECT_EQ(CFsFileSystem::MakeUserFilePath("log.txt"), docs + "/Mythbinder2/Diag/log.txt");

  // Another name gets its folder without a Diag, and the diagnostics folder stays where the
  // earlier call put it.
  EXPECT_EQ(fs->GetUserFolder("Other"), docs + "/Other/");
  EXPECT_FALSE(std::filesystem::exists(docs + "/Other/Diag"));
  EXPECT_EQ(CFsFileSystem::GetDiagnosticsFolder(), docs + "/Mythbinder2/Diag");
}

TEST_F(FsTest, UserFolderFailuresCarryCodeAndPath) {
  // Blocked is a plain file, so nothing can be made below it. When it stands in for the documents
  // folder itself, the error is another one and carries the name asked for instead of the full
  // path.
  tmp.WriteFile("Documents/Blocked", "a file where a folder should be");
  const std::string folder = tmp.Path() + "/Documents/Blocked/Deeper";
  ExpectFsError([&] { fs->GetUserFolder("Blocked/Deeper"); }, 11, "Cannot create path. Code: 20", folder);
  ::setenv("XDG_DOCUMENTS_DIR", (tmp.Path() + "/Documents/Blocked").c_str(), 1);
  ExpectFsError([&] { fs->GetUserFolder("x"); }, 10, "Homedoc directory.", "x");
}

TEST_F(FsTest, WindowsPathsResolveCaseInsensitively) {
  tmp.WriteFile("base/data/x.xml", "<x/>");
  CFsFileInput in("Base\\Data\\X.xml");
  EXPECT_EQ(in.ReadAll(), "<x/>");
  EXPECT_EQ(in.GetName(), "Base\\Data\\X.xml");
  EXPECT_TRUE(fs->FileExists(".\\BASE\\data\\x.XML"));
  EXPECT_FALSE(fs->FileExists("base\\data"));
  EXPECT_TRUE(fs->DirectoryExists("BASE\\Data"));
  // The third bit follows write permission, tested further down, so only the lower two are
  // compared.
  EXPECT_EQ(fs->GetFileAccess("base/data/x.xml") & 3u, 3u);
  EXPECT_EQ(fs->GetFileAccess("base/data/none.xml"), 0u);
}

TEST_F(FsTest, FileStreamReadsSubStreamsAndShortReads) {
  std::string content;
  // Each byte holds its own position, so a value read tells where it came from.
  for (int i = 0; i < 200; ++i) content.push_back(static_cast<char>(i));
  tmp.WriteFile("data.bin", content);
  CFsFileInput in("data.bin");
  EXPECT_EQ(in.GetSize(), 200u);
  EXPECT_EQ(in.GetRemaining(), 200u);

  // The sub-stream offset counts from the start of the file, whatever the parent's view.
  auto view = in.CreateSubStream(50, 100);
  // Counted from the view's start, the first byte would be 150. Reading sub does not move view,
  // which still gives 50.
  auto sub = view->CreateSubStream(100, 20);
  EXPECT_EQ(sub->Tell(), 0u);
  EXPECT_EQ(StreamRead<uint8_t>(*sub), 100);
  EXPECT_EQ(StreamRead<uint8_t>(*view), 50);

  // Four bytes are left, 196 to 199. The read throws but hands over those four first.
  in.Seek(196);
  uint8_t buf[10];
  ExpectFsError([&] { in.Read(buf, 10); }, 1, "Could not read all data.", "data.bin");
  EXPECT_EQ(in.GetLastReadSize(), 4u);
  EXPECT_EQ(buf[3], 199);
  EXPECT_TRUE(in.IsEof());
}

TEST_F(FsTest, OpenWriteDeleteRenameErrors) {
  ExpectFsError([] { CFsFileInput in("nowhere\\file.bin"); }, 7, "Could not open file for read (nowhere\\file.bin)",
                "nowhere\\file.bin");
  ExpectFsError([] { CFsFileOutput out("nowhere/file.bin"); }, 7,
                "Could not open file for write/append (nowhere/file.bin)", "nowhere/file.bin");
  ExpectFsError([] { CFsFileTextOutput out("nowhere/file.txt", false); }, 7, "Could not open file for write/append",
                "nowhere/file.txt");
  // A missing file is no error for DeleteFile, while RenameFile throws.
  EXPECT_FALSE(fs->DeleteFile("missing.bin"));
  ExpectFsError([&] { fs->RenameFile("missing.bin", "b.bin"); }, 12, "File could not be renamed", "missing.bin");
  std::filesystem::create_directory(tmp / "dir");
  tmp.WriteFile("dir/inner", "x");
  ExpectFsError([&] { fs->DeleteFile("dir"); }, 9, "File could not be deleted", "dir");

  {
    CFsFileOutput out("Written.bin");
    // The bytes 07 00 00 00 become 09 00 00 00: going back overwrites and does not shorten the
    // file.
    out << uint32_t(7);
    out.Seek(0);
    out << uint8_t(9);
    EXPECT_EQ(out.GetSize(), 4u);
  }
  fs->CopyFile("written.BIN", "copy.bin");
  EXPECT_EQ(tmp.ReadFile("copy.bin"), std::string("\x09\0\0\0", 4));
  EXPECT_TRUE(fs->RenameFile("copy.bin", "moved.bin"));
  EXPECT_TRUE(fs->DeleteFile("MOVED.bin"));
  EXPECT_FALSE(fs->FileExists("moved.bin"));

  {
    CFsFileTextOutput text("dump.txt", false);
    text.Write("ab\n");
    // The wide Z adds two bytes, 'Z' and a zero, and no terminator, so the file ends up with 3 + 2
    // + 1 = 6 bytes.
    text.WriteWide(u"Z");
  }
  {
    CFsFileTextOutput text("dump.txt", true);
    text.Write("c");
  }
  EXPECT_EQ(tmp.ReadFile("dump.txt"), std::string("ab\nZ\0c", 6));
}

TEST_F(FsTest, ExclusiveWriterHidesTheFileFromExistenceTests) {
  tmp.WriteFile("save.sav", "old");
  {
    CFsFileOutput out("save.sav", false, true);
    EXPECT_FALSE(fs->FileExists("save.sav"));
    // A second exclusive writer must not truncate what the first one writes.
    EXPECT_THROW(CFsFileOutput("save.sav", false, true), CFsException);
    out.Write("new", 3);
  }
  EXPECT_TRUE(fs->FileExists("save.sav"));
  EXPECT_EQ(tmp.ReadFile("save.sav"), "new");
}

TEST_F(FsTest, AccessBitsFollowWritePermission) {
  tmp.WriteFile("ro.txt", "x");
  fs->SetFileAccess("ro.txt", 3);
  EXPECT_EQ(fs->GetFileAccess("ro.txt"), 3u);
  fs->SetFileAccess("ro.txt", 7);
  EXPECT_EQ(fs->GetFileAccess("ro.txt"), 7u);
}

TEST(FsPath, HelpersSplitWindowsPaths) {
  struct Case {
    const char* path;
    const char* drive;
    const char* dir;
    const char* name;
    const char* ext;
  };
  // The extension starts at the last dot and keeps it, and the four parts put together give the
  // path again.
  const Case cases[] = {
      {"C:\\games\\mb2\\base.pak", "C:", "\\games\\mb2\\", "base", ".pak"},
      {".\\base\\map\\a.b.map", "", ".\\base\\map\\", "a.b", ".map"},
      {"noext", "", "", "noext", ""},
      {"dir/", "", "dir/", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(PathGetDrive(c.path), c.drive);
    EXPECT_EQ(PathGetDirectory(c.path), c.dir);
    EXPECT_EQ(PathGetFileName(c.path), c.name);
    EXPECT_EQ(PathGetExtension(c.path), c.ext);
  }
  EXPECT_EQ(PathGetFullPath("C:\\a\\b\\..\\c.txt"), "/a/c.txt");
}
