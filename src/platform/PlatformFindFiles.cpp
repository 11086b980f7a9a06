/*
 * Lists the entries of one folder that match a wildcard. FindFiles checks the pattern, splits it
 * at the last separator, resolves the folder part through ResolvePath and tests each name with
 * MatchWildcard, ignoring case. Wildcards are therefore confined to the part after the last
 * separator.
 */
#include "platform/PlatformFindFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/PlatformFiles.h"

namespace plat {

namespace {

// Folds ASCII letters only; bytes of multi-byte characters must match exactly.
char Fold(char c, bool ignoreCase) { return ignoreCase && c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

}  // namespace

bool MatchWildcard(const std::string& name, const std::string& pattern, bool ignoreCase) {
  // Left to right; after a mismatch, retry from one character further past the last "*".
  size_t n = 0;
  size_t p = 0;
  size_t starP = std::string::npos;
  size_t starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || Fold(pattern[p], ignoreCase) == Fold(name[n], ignoreCase))) {
      ++p;
      ++n;
    } else if (starP != std::string::npos) {
      // The last "*" takes in one more character and matching resumes behind it. For "aab" against
      // "*ab", the "b" fails at the second "a", so the star absorbs the first "a" and "ab" then
      // matches. Earlier stars never need another try.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

int FindFiles(const std::string& pattern, std::vector<SPlatFindEntry>& out) {
  out.clear();
  if (pattern.empty()) return EINVAL;
  for (char c : pattern) {
    if (static_cast<unsigned char>(c) < 32 || c == '<' || c == '>' || c == '"' || c == '|') return EINVAL;
  }
  const size_t slash = pattern.find_last_of("/\\");
  // The separator stays with the folder: "saves\*.sav" splits into "saves\" and "*.sav", and
  // "\*.sav" still names the root.
  const std::string folder = slash == std::string::npos ? "." : pattern.substr(0, slash + 1);
  const std::string filePattern = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  if (filePattern.empty() || folder.find_first_of("*?") != std::string::npos) return EINVAL;

  const std::string native = ResolvePath(folder);
  DIR* dir = ::opendir(native.c_str());
  if (!dir) return ENOENT;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || !MatchWildcard(name, filePattern, true)) continue;
    // Flag 0 follows symbolic links, so a link reports its target's type, size and times, and a
    // dangling link is left out.
    struct stat st {};
    // Relative to the open folder: one path step per entry, not the whole path.
    if (::fstatat(::dirfd(dir), e->d_name, &st, 0) != 0) continue;
    SPlatFindEntry entry;
    entry.name = name;
    entry.directory = S_ISDIR(st.st_mode);
    entry.readOnly = (st.st_mode & S_IWUSR) == 0;
    entry.size = entry.directory ? 0 : static_cast<int64_t>(st.st_size);
    entry.creationTime = static_cast<int64_t>(st.st_ctime);
    entry.lastWriteTime = static_cast<int64_t>(st.st_mtime);
    entry.lastAccessTime = static_cast<int64_t>(st.st_atime);
    out.push_back(std::move(entry));
  }
  ::closedir(dir);
  return out.empty() ? ENOENT : 0;
}

}  // namespace plat
