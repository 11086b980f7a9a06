#pragma once
// A wildcard listing of one folder ("base/gfx/ui/credits/*.jpg") over the
// loose files on disk and the folders of the pak archives: a name present in
// both is listed once, with the disk's data. When the paks know the folder,
// the whole listing is sorted by name without regard to case; otherwise the
// disk's own order stays.

#include <cstdint>
#include <string>
#include <vector>

struct SFsDirectoryEntry {
  std::string name;  // without its folder
  uint32_t isFolder = 0;
  uint32_t isReadOnly = 0;  // always 1 for entries of the paks
  int64_t size = 0;         // pak folders: 0
  // Seconds since 1970-01-01 UTC; pak entries carry none (0).
  int64_t creationTime = 0;
  int64_t lastWriteTime = 0;
  int64_t lastAccessTime = 0;
};

class CFsDirectoryListing {
 public:
  // Lists at once. Throws CFsException code 5 "Invalid path" (with the
  // pattern) when the disk rejects the pattern and no pak holds its folder; a
  // valid pattern that matches nothing gives an empty listing.
  explicit CFsDirectoryListing(const std::string& pattern);

  const std::vector<SFsDirectoryEntry>& GetEntries() const { return m_entries; }

  // Adds the pak folder's subfolders (whatever the file pattern) and its
  // matching files, each unless a name equal without regard to case is there,
  // then sorts everything. False, with nothing changed, when no pak holds the folder.
  bool AddPakEntries(const std::string& pattern);

  // Case-sensitive: "*" any run (also none), "?" one character.
  static bool MatchWildcard(const std::string& name, const std::string& pattern);

 private:
  std::vector<SFsDirectoryEntry> m_entries;
};
