/*
 * Wraps POSIX file calls behind game-style names. Functions that touch the disk pass their name
 * through ResolvePath first, which rewrites separators and then repairs letter case one component
 * at a time; AbsolutePath works on the text alone and needs the disk only for the current
 * directory. Failures come back as errno values, false, zero or empty results, not as exceptions
 * of this layer's own. CPlatFile owns one descriptor, and its exclusive mode takes a flock that
 * CanOpenSharedRead probes, so the two have to keep using the same kind of lock.
 */
#include "platform/PlatformFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace plat {

// The drive letter goes and the rest hangs off the root: "C:\Base\x.xml" becomes "/Base/x.xml",
// "C:save" becomes "/save" and a bare "C:" becomes "/".
std::string NormalizeSeparators(const std::string& gamePath) {
  std::string p = gamePath;
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  // "C:/x" names the root of a drive; there is one root here.
  if (p.size() >= 2 && p[1] == ':' &&
      ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'))) {
    p.erase(0, 2);
    if (p.empty() || p[0] != '/') p.insert(p.begin(), '/');
  }
  return p;
}

namespace {

// Uses lstat, so a symbolic link counts as existing even when its target is gone, and its name is
// then kept as written.
bool Exists(const std::string& native) {
  struct stat st;
  return ::lstat(native.c_str(), &st) == 0;
}

// The entry of `folder` whose name equals `name` without regard to ASCII case;
// the first in byte order when several do, so the choice does not depend on
// the order the folder lists them.
bool FindCaseInsensitive(const std::string& folder, const std::string& name, std::string& found) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  bool any = false;
  while (dirent* e = ::readdir(dir)) {
    if (::strcasecmp(e->d_name, name.c_str()) == 0) {
      std::string candidate = e->d_name;
      if (!any || candidate < found) found = candidate;
      any = true;
    }
  }
  ::closedir(dir);
  return any;
}

}  // namespace

// Walks the path from the left, building `out` from names that are on disk. With a folder
// "Base/Data", the name "base\DATA\new.xml" gives "Base/Data/new.xml": two components are repaired
// and the last, matching nothing, stays as written. Each folder is listed only when the exact name
// fails, so correctly written paths stay cheap.
std::string ResolvePath(const std::string& gamePath) {
  std::string p = NormalizeSeparators(gamePath);
  if (p.empty() || Exists(p)) return p;

  const bool absolute = p[0] == '/';
  std::string out = absolute ? "/" : "";
  bool missing = false;  // once a component is missing, nothing below it exists
  size_t i = absolute ? 1 : 0;
  // The bound includes p.size() so that an empty last component, left by a trailing slash, still
  // passes through; i then becomes size + 1 and ends the loop.
  while (i <= p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    std::string comp = p.substr(i, j - i);
    const bool last = j == p.size();
    if (!comp.empty()) {
      std::string next = out + comp;
      // "." and ".." are steps, not names to look up, so they are copied through unchanged.
      if (!missing && comp != "." && comp != ".." && !Exists(next)) {
        std::string found;
        if (FindCaseInsensitive(out.empty() ? "." : out, comp, found)) {
          next = out + found;
        } else {
          missing = true;
        }
      }
      out = next;
      if (!last) out += '/';
    } else if (!last && !out.empty() && out.back() != '/') {
      out += '/';
    }
    i = j + 1;
  }
  return out;
}

bool IsDirectory(const std::string& gamePath) {
  struct stat st;
  return ::stat(ResolvePath(gamePath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& gamePath) {
  struct stat st;
  return ::stat(ResolvePath(gamePath).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Because the name is resolved first, asking for "Saves" where "saves" exists finds that folder
// and returns 0. EEXIST counts as success only for a folder; a regular file of that name still
// yields the error.
int MakeDirectory(const std::string& gamePath) {
  std::string native = ResolvePath(gamePath);
  if (::mkdir(native.c_str(), 0777) == 0) return 0;
  if (errno == EEXIST && IsDirectory(native)) return 0;
  return errno;
}

int RemoveFile(const std::string& gamePath) {
  return ::unlink(ResolvePath(gamePath).c_str()) == 0 ? 0 : errno;
}

std::vector<SPlatFolderEntry> ListFolder(const std::string& gamePath) {
  std::vector<SPlatFolderEntry> entries;
  const std::string folder = ResolvePath(gamePath);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return entries;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    // lstat describes the link itself, so a link to a folder is listed as a non-directory. An
    // entry that vanishes between readdir and this call is skipped.
    if (::lstat((folder + "/" + name).c_str(), &st) != 0) continue;
    entries.push_back({name, S_ISDIR(st.st_mode), (st.st_mode & S_IWUSR) == 0});
  }
  ::closedir(dir);
  // Listing order is the file system's own: sort it so that callers behave
  // the same on every machine.
  std::sort(entries.begin(), entries.end(),
            [](const SPlatFolderEntry& a, const SPlatFolderEntry& b) { return a.name < b.name; });
  return entries;
}

// The target is resolved too, so an existing file whose name differs only in case is replaced
// instead of gaining a sibling.
int RenameFile(const std::string& from, const std::string& to) {
  return ::rename(ResolvePath(from).c_str(), ResolvePath(to).c_str()) == 0 ? 0 : errno;
}

// The bits add up: a file that can be read but not written gives 1 + 2 = 3, and one that allows
// both gives 7.
uint32_t FileAccessBits(const std::string& gamePath) {
  std::string native = ResolvePath(gamePath);
  struct stat st;
  if (::stat(native.c_str(), &st) != 0) return 0;
  uint32_t bits = 1;
  if (::access(native.c_str(), R_OK) == 0) bits |= 2;
  // Root passes every access() test; the permission bits say what was meant.
  if (::access(native.c_str(), W_OK) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) bits |= 4;
  return bits;
}

bool SetWritable(const std::string& gamePath, bool writable) {
  std::string native = ResolvePath(gamePath);
  struct stat st;
  if (::stat(native.c_str(), &st) != 0) return false;
  // The mask drops the file type bits, which chmod does not take, and keeps the permission, set-id
  // and sticky bits.
  mode_t mode = st.st_mode & 07777;
  // The two directions are not symmetric: making a file read-only clears write for owner, group
  // and others, while making it writable restores the owner's bit alone. Mode 0664 goes to 0444
  // and comes back as 0644.
  mode = writable ? (mode | S_IWUSR) : (mode & ~(S_IWUSR | S_IWGRP | S_IWOTH));
  return ::chmod(native.c_str(), mode) == 0;
}

std::string CurrentDirectory() {
  char buf[PATH_MAX];
  if (!::getcwd(buf, sizeof buf)) return {};
  return buf;
}

// With the current directory "/home/u", "a\.\b\..\c\" becomes "/home/u/a/c/". Letter case is left
// as given, and a ".." simply removes the name before it, even where that name is a symbolic link.
// Empty input, or an unknown current directory, gives an empty string.
std::string AbsolutePath(const std::string& gamePath) {
  std::string p = NormalizeSeparators(gamePath);
  if (p.empty()) return {};
  if (p[0] != '/') {
    std::string cwd = CurrentDirectory();
    if (cwd.empty()) return {};
    p = cwd + "/" + p;
  }
  // Fold "." and ".." lexically; the path need not exist.
  std::vector<std::string> parts;
  size_t i = 1;
  while (i <= p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    std::string comp = p.substr(i, j - i);
    if (comp == "..") {
      // A ".." at the root has nothing to remove and stays at the root.
      if (!parts.empty()) parts.pop_back();
    } else if (!comp.empty() && comp != ".") {
      parts.push_back(comp);
    }
    i = j + 1;
  }
  std::string out;
  for (const auto& c : parts) out += "/" + c;
  if (out.empty()) out.push_back('/');
  // A trailing slash in the input survives the folding, but the root does not get a second one.
  if (p.back() == '/' && out.back() != '/') out += '/';
  return out;
}

std::string DocumentsFolder() {
  std::string folder;
  if (const char* xdg = std::getenv("XDG_DOCUMENTS_DIR"); xdg && *xdg) {
    folder = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    folder = std::string(home) + "/Documents";
  } else {
    return {};
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (!IsDirectory(folder)) {
    ::mkdir(folder.c_str(), 0777);
    // The result of mkdir is not looked at; this second test decides, so a folder that another
    // process created in the meantime is accepted as well.
    if (!IsDirectory(folder)) return {};
  }
  return folder;
}

std::string RuntimeFolder() {
  // A variable that is unset, empty or names no folder falls through to the temporary folder.
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run && IsDirectory(run)) return run;
  return TempFolder();
}

std::string TempFolder() {
  if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp && IsDirectory(tmp)) return tmp;
  return "/tmp";
}

CPlatFile::~CPlatFile() { Close(); }

// Any file already held is closed first, so after a failed Open the object is closed, not still on
// its old file. `keep` matters only for Write, where it suppresses truncation.
int CPlatFile::Open(const std::string& gamePath, EMode mode, bool exclusive, bool keep) {
  Close();
  // Close-on-exec also keeps the lock private: a flock belongs to the open description, so a child
  // program that inherited the descriptor would keep it held.
  int flags = O_CLOEXEC;
  switch (mode) {
    case EMode::Read: flags |= O_RDONLY; break;
    case EMode::Write: flags |= O_RDWR | O_CREAT | (keep ? 0 : O_TRUNC); break;
    case EMode::Append: flags |= O_RDWR | O_CREAT | O_APPEND; break;
  }
  std::string native = ResolvePath(gamePath);
  // Opening with truncation would destroy a file that an exclusive writer
  // holds; take the lock first, then truncate.
  int fd = ::open(native.c_str(), exclusive ? (flags & ~O_TRUNC) : flags, 0666);
  if (fd < 0) return errno;
  // POSIX lets a folder be opened read-only, so that case has to be caught here; the modes that
  // ask for write access are refused by open itself.
  if (mode == EMode::Read) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
      ::close(fd);
      return EISDIR;
    }
  }
  if (exclusive) {
    // LOCK_NB makes a lock held elsewhere an immediate error instead of a wait.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // close may overwrite errno, so the cause is saved first.
      int err = errno;
      ::close(fd);
      return err;
    }
    if ((flags & O_TRUNC) && ::ftruncate(fd, 0) != 0) {
      int err = errno;
      ::close(fd);
      return err;
    }
  }
  m_fd = fd;
  return 0;
}

int CPlatFile::Duplicate(const CPlatFile& other) {
  Close();
  if (other.m_fd < 0) return EBADF;
  // A fresh open description so that both handles keep their own position.
  char link[64];
  // Opening the /proc link makes a new description, where dup would share the offset. The copy
  // starts at position 0 and does not hold the other handle's flock.
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", other.m_fd);
  int flags = ::fcntl(other.m_fd, F_GETFL);
  int fd = ::open(link, (flags & O_ACCMODE) | O_CLOEXEC);
  if (fd < 0) return errno;
  m_fd = fd;
  return 0;
}

void CPlatFile::Close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

// Repeats short reads until `size` bytes have arrived or the file ends, so a smaller count means
// end of file or an error after some data. In the latter case the bytes already read are reported,
// and -1 is returned only when there were none.
int64_t CPlatFile::Read(void* buffer, uint64_t size) {
  uint64_t done = 0;
  auto* out = static_cast<char*>(buffer);
  while (done < size) {
    ssize_t n = ::read(m_fd, out + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return done ? static_cast<int64_t>(done) : -1;
    }
    if (n == 0) break;
    done += static_cast<uint64_t>(n);
  }
  return static_cast<int64_t>(done);
}

int64_t CPlatFile::Write(const void* data, uint64_t size) {
  uint64_t done = 0;
  const auto* in = static_cast<const char*>(data);
  while (done < size) {
    ssize_t n = ::write(m_fd, in + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Unlike Read, an error gives -1 even when part of the data has already been written.
      return -1;
    }
    if (n == 0) break;
    done += static_cast<uint64_t>(n);
  }
  return static_cast<int64_t>(done);
}

bool CPlatFile::Seek(int64_t offset) { return offset >= 0 && ::lseek(m_fd, offset, SEEK_SET) == offset; }

bool CPlatFile::SeekToEnd() { return ::lseek(m_fd, 0, SEEK_END) >= 0; }

int64_t CPlatFile::Tell() const { return ::lseek(m_fd, 0, SEEK_CUR); }

int64_t CPlatFile::Length() const {
  struct stat st;
  if (::fstat(m_fd, &st) != 0) return -1;
  return st.st_size;
}

bool CPlatFile::Flush() { return ::fsync(m_fd) == 0; }

// Tries a shared lock without waiting: it fails against the LOCK_EX of an exclusive CPlatFile, yet
// two probes do not disturb each other. The lock is released at once, so the answer describes that
// moment and reserves nothing.
bool CanOpenSharedRead(const std::string& gamePath) {
  std::string native = ResolvePath(gamePath);
  int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok) {
    ok = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    if (ok) ::flock(fd, LOCK_UN);
  }
  ::close(fd);
  return ok;
}

}  // namespace plat
