#pragma once
// Files and folders of the host system. Game code names files the Windows way
// ("Base\Data\X.xml", ".\base\...", "C:\..."); this layer turns such names into
// native paths and finds loose files without regard to letter case.

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// Turns a game path into a native one: backslashes become slashes, a drive
// letter is dropped, and every component that does not exist with the given
// case is matched case-insensitively against its folder. Components that match
// nothing are kept as written, so a path for a new file resolves to where it
// would be created.
std::string ResolvePath(const std::string& gamePath);

// Only the separator and drive rewrite, without touching the disk.
std::string NormalizeSeparators(const std::string& gamePath);

bool IsDirectory(const std::string& gamePath);
bool IsRegularFile(const std::string& gamePath);

// Creates one folder level; 0 on success or when it already exists, else errno.
int MakeDirectory(const std::string& gamePath);

// Removes a file: 0 on success, else errno (ENOENT when missing).
int RemoveFile(const std::string& gamePath);

// One entry of a folder listing.
struct SPlatFolderEntry {
  std::string name;
  bool directory = false;
  bool readOnly = false;  // no write permission for its owner
};
// The entries of a folder ("." and ".." left out) in name order; empty when
// the folder cannot be read.
std::vector<SPlatFolderEntry> ListFolder(const std::string& gamePath);

// Renames, replacing the target atomically where it exists: 0 or errno.
int RenameFile(const std::string& from, const std::string& to);

// Bit 0 exists, bit 1 readable, bit 2 writable (0 when missing).
uint32_t FileAccessBits(const std::string& gamePath);
bool SetWritable(const std::string& gamePath, bool writable);

std::string CurrentDirectory();
std::string AbsolutePath(const std::string& gamePath);

// The user's documents folder: $XDG_DOCUMENTS_DIR, else $HOME/Documents,
// created when missing. Empty when neither can be found or created.
std::string DocumentsFolder();

// Folder for lock files: $XDG_RUNTIME_DIR, else the temporary folder.
std::string RuntimeFolder();
// The temporary folder: $TMPDIR, else /tmp.
std::string TempFolder();

// An open file. Modes mirror what the engine's file layer asks for.
class CPlatFile {
 public:
  enum class EMode { Read, Write, Append };

  CPlatFile() = default;
  ~CPlatFile();
  CPlatFile(const CPlatFile&) = delete;
  CPlatFile& operator=(const CPlatFile&) = delete;

  // Exclusive: other openers that test with TryShareLock are refused while open.
  // Returns 0 or errno.
  int Open(const std::string& gamePath, EMode mode, bool exclusive, bool keep);
  int Duplicate(const CPlatFile& other);
  void Close();
  bool IsOpen() const { return m_fd >= 0; }

  // Bytes moved, or -1 on error.
  int64_t Read(void* buffer, uint64_t size);
  int64_t Write(const void* data, uint64_t size);
  bool Seek(int64_t offset);
  bool SeekToEnd();
  int64_t Tell() const;
  int64_t Length() const;
  bool Flush();

 private:
  int m_fd = -1;
};

// True when the file exists as a regular file and no exclusive writer holds it.
bool CanOpenSharedRead(const std::string& gamePath);

}  // namespace plat
