#pragma once
// Registry of the pak archives: each archive's table of contents is read once
// into one name table and one directory tree; a name held by several archives
// is read from the one registered last. Every operation holds one re-entrant
// lock, so entry streams may be read from any thread.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/BaseSingleton.h"

class CFsFileInput;
class CFsFileInputAbstract;

struct SFsPakEntry {
  uint32_t archive;  // number given when the archive was opened, from 1
  uint32_t start;    // file offsets of the data; end is exclusive
  uint32_t end;
};

struct SFsPakDirectory {
  std::vector<std::string> children;         // ".", "..", then in order first seen
  std::map<std::string, uint32_t> files;     // file name -> entry size
};

// The archive format's name hash: 0xDEADBEEF plus about 16 of the name's
// characters (signed), evenly spaced. It clusters badly (names of one length
// in one folder differ in few of the characters it looks at), so the
// registry's tables bucket on a well-mixed hash of the normalised name instead.
uint32_t PakNameHash(const std::string& name);

class CFsPakFiles : public CBaseSingletonT<CFsPakFiles> {
 public:
  static constexpr uint32_t kCacheSize = 65536;
  static constexpr uint32_t kCacheAlignment = 4096;
  // What a table of contents may claim: at most this many rows, each of the
  // fixed fields (12 bytes) and a name of at most this length (far beyond any
  // path of the game's content), and never more than the absolute cap. An
  // archive claiming more, honestly or not, is refused with its warning: it
  // would cost start-up memory and time out of all proportion to anything an
  // archive can list.
  static constexpr uint32_t kMaxTocEntries = 1u << 20;
  static constexpr uint32_t kMaxTocNameLength = 1024;
  static constexpr uint32_t kMaxTocSize = 64u << 20;

  ~CFsPakFiles() override;

  // Reads one archive (disk first, then the archives registered so far).
  // A bad archive is logged as a warning under "PAK" and left out; never throws.
  void OpenPakFile(const std::string& path);
  void UnregisterAll();

  bool FileExists(const std::string& path) const;
  bool DirectoryExists(const std::string& path) const;
  // Throws code 6 "file not registered with pak system (" name ")".
  SFsPakEntry GetEntry(const std::string& path) const;
  // Throws code 5 "directory not registered with pak system (" name ")".
  SFsPakDirectory ListDirectory(const std::string& path) const;
  // Every registered name, normalised and sorted.
  std::vector<std::string> GetFileNames() const;

  // The entry as a stream, or null when no archive holds it.
  std::unique_ptr<CFsFileInputAbstract> OpenFile(const std::string& path);

  // Copies n bytes of an archive from a file offset, through its read cache.
  // Throws code 1 "Could not read all data." past the archive's end.
  void ReadData(uint32_t archive, uint32_t offset, void* buffer, uint32_t size);

  // Lower case (A-Z only), backslashes, no doubled separators, "dir\..\"
  // and ".\" steps resolved; a trailing separator is kept.
  static void NormalizeName(std::string& name);

 private:
  friend class CBaseSingletonT<CFsPakFiles>;
  CFsPakFiles();

  struct SArchive {
    std::unique_ptr<CFsFileInput> stream;
    std::vector<uint8_t> cache;  // grows to the largest window read, at most kCacheSize
    uint32_t cacheCount = 0;
    uint32_t cacheStart = 0;
  };
  void ReadArchive(SArchive& archive, uint32_t number, const std::string& path);
  void AddToTree(const std::string& name, uint32_t size);

  mutable std::recursive_mutex m_mutex;
  uint32_t m_archiveCounter = 0;
  std::map<uint32_t, SArchive> m_archives;
  std::unordered_map<std::string, SFsPakEntry> m_names;
  std::unordered_map<std::string, SFsPakDirectory> m_directories;
};
