#pragma once
// The directory search of a wildcard pattern ("saves\*.sav"): the files and
// folders of one folder whose names match, with sizes and times, in the order
// the file system reports them. Names match without regard to letter case, as
// the game's content was named for a file system that ignores it.

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct SPlatFindEntry {
  std::string name;
  bool directory = false;
  bool readOnly = false;  // no write permission for its owner
  int64_t size = 0;
  // Seconds since 1970-01-01 UTC. The creation time is the inode's change
  // time: the host keeps no birth time everywhere.
  int64_t creationTime = 0;
  int64_t lastWriteTime = 0;
  int64_t lastAccessTime = 0;
};

// "*" any run of characters (also none), "?" exactly one, anything else
// itself; the whole name must match.
bool MatchWildcard(const std::string& name, const std::string& pattern, bool ignoreCase);

// 0 with the matches ("." and ".." left out); ENOENT when the folder is
// missing or unreadable or nothing matches; EINVAL when the pattern is not a
// valid one: empty, a wildcard in its folder part, an empty file part, or a
// character no file name may hold (control characters and < > " |).
int FindFiles(const std::string& pattern, std::vector<SPlatFindEntry>& out);

}  // namespace plat
