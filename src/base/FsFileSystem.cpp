/*
 * Answers existence and access queries from the disk first and from the pak registry second, while
 * deleting and renaming go to the disk alone. GetUserFolder fills the diagnostics folder that the
 * static methods share, so it has to run with a name before MakeUserFilePath returns anything. The
 * path splitters at the end cut at common positions, so drive, directory, name and extension join
 * back into the input.
 */
#include "base/FsFileSystem.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "base/BaseConstants.h"
#include "base/FsFile.h"
#include "base/FsPakFiles.h"
#include "platform/PlatformFiles.h"

namespace {
// Kept without a trailing separator, which MakeUserFilePath adds; empty means not fixed yet.
std::string g_diagnosticsFolder;
constexpr uint32_t kCopyPiece = 1048576;
}  // namespace

CFsFileSystem::~CFsFileSystem() {
  if (CFsPakFiles::HasInstance()) CFsPakFiles::Instance()->UnregisterAll();
}

bool CFsFileSystem::FileExists(const std::string& path) const {
  if (plat::CanOpenSharedRead(path)) return true;
  return CFsPakFiles::Instance()->FileExists(path);
}

bool CFsFileSystem::DirectoryExists(const std::string& path) const {
  if (plat::IsDirectory(path)) return true;
  return CFsPakFiles::Instance()->DirectoryExists(path);
}

uint32_t CFsFileSystem::GetFileAccess(const std::string& path) const {
  const uint32_t bits = plat::FileAccessBits(path);
  if (bits) return bits;
  return CFsPakFiles::Instance()->FileExists(path) ? 3u : 0u;
}

void CFsFileSystem::SetFileAccess(const std::string& path, uint32_t bits) const {
  // Only the write bit is passed on: 3 asks for a read-only file, 7 for a writable one.
  plat::SetWritable(path, (bits & 4) != 0);
}

bool CFsFileSystem::DeleteFile(const std::string& path) const {
  const int err = plat::RemoveFile(path);
  if (err == 0) return true;
  if (err == ENOENT) return false;
  throw CFsException(9, "File could not be deleted", path);
}

bool CFsFileSystem::RenameFile(const std::string& from, const std::string& to) const {
  if (plat::RenameFile(from, to) != 0) throw CFsException(12, "File could not be renamed", from);
  return true;
}

void CFsFileSystem::CopyFile(const std::string& from, const std::string& to) const {
  // Opened before the target, so a source that cannot be opened leaves the target untouched.
  CFsFileInput in(from);
  CFsFileOutput out(to);
  uint32_t left = in.GetSize();
  // The buffer never exceeds one piece: 2.5 MiB are copied as 1, 1 and 0.5 MiB. An empty source
  // skips the loop.
  std::vector<uint8_t> buf(std::min(left, kCopyPiece));
  while (left) {
    const uint32_t n = std::min(left, kCopyPiece);
    in.Read(buf.data(), n);
    out.Write(buf.data(), n);
    left -= n;
  }
}

std::string CFsFileSystem::GetCurrentDirectory() const { return plat::CurrentDirectory(); }

std::string CFsFileSystem::GetUserFolder(const std::string& subFolder) const {
  const std::string docs = plat::DocumentsFolder();
  if (docs.empty()) throw CFsException(10, "Homedoc directory.", subFolder);
  if (subFolder.empty()) return docs + "/";

  const std::string folder = docs + "/" + subFolder;
  if (int err = plat::MakeDirectory(folder)) {
    throw CFsException(11, "Cannot create path. Code: " + std::to_string(err), folder);
  }
  // Later calls with another name return their own folder but leave diagnostics in the first one.
  if (g_diagnosticsFolder.empty()) {
    const std::string diag = folder + "/" + std::string(kDiagFolderName);
    if (int err = plat::MakeDirectory(diag)) {
      throw CFsException(11, "Cannot create path. Code: " + std::to_string(err), diag);
    }
    // Stored only once the directory is made, so after a failure the next call tries again.
    g_diagnosticsFolder = diag;
  }
  return folder + "/";
}

std::string CFsFileSystem::MakeUserFilePath(const std::string& fileName) {
  if (g_diagnosticsFolder.empty()) return {};
  return g_diagnosticsFolder + "/" + fileName;
}

bool CFsFileSystem::HasDiagnosticsFolder() { return !g_diagnosticsFolder.empty(); }
const std::string& CFsFileSystem::GetDiagnosticsFolder() { return g_diagnosticsFolder; }
void CFsFileSystem::ResetDiagnosticsFolder() { g_diagnosticsFolder.clear(); }

void CFsFileSystem::RegisterPaks(const std::string& setName) const {
  // 00 to 98: the archive numbered 99 is not part of a set.
  for (int i = 0; i < 99; ++i) {
    // Always two digits: "data" with i = 7 gives "data07.pak".
    const std::string path = setName + char('0' + i / 10) + char('0' + i % 10) + ".pak";
    // Gaps in the numbering are skipped. Ascending order matters, because the archive registered
    // last wins a shared name: 05 overrides 02.
    if (FileExists(path)) CFsPakFiles::Instance()->OpenPakFile(path);
  }
}
void CFsFileSystem::UnregisterPaks() const { CFsPakFiles::Instance()->UnregisterAll(); }

// ---------------------------------------------------------------------------

namespace {
bool IsSep(char c) { return c == '\\' || c == '/'; }

size_t DriveLength(const std::string& p) {
  // The cast keeps isalpha defined for characters that are negative as plain char.
  return (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]))) ? 2 : 0;
}

// Start of the last component (after drive and folders).
size_t NameStart(const std::string& p) {
  // Starting behind the drive makes the name in "C:name" begin at 2 even without a separator.
  size_t start = DriveLength(p);
  for (size_t i = start; i < p.size(); ++i) {
    if (IsSep(p[i])) start = i + 1;
  }
  return start;
}
}  // namespace

std::string PathGetDrive(const std::string& path) { return path.substr(0, DriveLength(path)); }

std::string PathGetDirectory(const std::string& path) {
  const size_t d = DriveLength(path);
  // Keeps the trailing separator: "C:\a\b.txt" has its name at 5, which leaves "\a\".
  return path.substr(d, NameStart(path) - d);
}

std::string PathGetFileName(const std::string& path) {
  const std::string name = path.substr(NameStart(path));
  // Only the last component is searched, so a dot in a folder name is no extension. "x.tar.gz"
  // gives "x.tar", and ".cfg" gives an empty name.
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string PathGetExtension(const std::string& path) {
  const std::string name = path.substr(NameStart(path));
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string PathGetFullPath(const std::string& path) { return plat::AbsolutePath(path); }
