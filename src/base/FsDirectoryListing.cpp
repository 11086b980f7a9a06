/*
 * Builds a folder listing in two passes: the disk search fills the entries, then the pak archives
 * add the names the disk did not supply. Names are matched by upper-cased keys held in step with
 * the entries, and the same keys drive the final sort. The disk pass has to come first, because
 * the first holder of a name wins.
 */
#include "base/FsDirectoryListing.h"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "base/FsException.h"
#include "base/FsPakFiles.h"
#include "platform/PlatformFindFiles.h"

namespace {

// Changes only a to z, so bytes outside ASCII compare exactly and the result does not depend on
// the locale.
std::string UpperAscii(const std::string& s) {
  std::string r = s;
  for (char& c : r) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return r;
}

}  // namespace

CFsDirectoryListing::CFsDirectoryListing(const std::string& pattern) {
  std::vector<plat::SPlatFindEntry> found;
  const int error = plat::FindFiles(pattern, found);
  m_entries.reserve(found.size());
  for (plat::SPlatFindEntry& f : found) {
    SFsDirectoryEntry e;
    e.name = std::move(f.name);
    e.isFolder = f.directory ? 1 : 0;
    e.isReadOnly = f.readOnly ? 1 : 0;
    e.size = f.size;
    e.creationTime = f.creationTime;
    e.lastWriteTime = f.lastWriteTime;
    e.lastAccessTime = f.lastAccessTime;
    m_entries.push_back(std::move(e));
  }
  const bool inPaks = AddPakEntries(pattern);
  // Decided only after the pak lookup: a pattern the disk rejects is still valid if a pak knows
  // its folder. Other disk errors do not throw.
  if (error == EINVAL && !inPaks) throw CFsException(5, "Invalid path", pattern);
}

bool CFsDirectoryListing::AddPakEntries(const std::string& pattern) {
  std::string normal = pattern;
  CFsPakFiles::NormalizeName(normal);
  const size_t slash = normal.rfind('\\');
  const std::string folder = slash == std::string::npos ? std::string() : normal.substr(0, slash);
  const std::string filePattern = slash == std::string::npos ? normal : normal.substr(slash + 1);
  CFsPakFiles* paks = CFsPakFiles::Instance();
  if (!paks->DirectoryExists(folder)) return false;
  const SFsPakDirectory contents = paks->ListDirectory(folder);

  // Names compare upper-cased. A set keeps the merge linear and the sort
  // moves indices: the paks of a content folder hold thousands of names.
  const size_t total = m_entries.size() + contents.children.size() + contents.files.size();
  // keys[i] belongs to m_entries[i]. Each entry, even a duplicate disk name, gets its own key, or
  // the sort below would order the wrong entries.
  std::vector<std::string> keys;
  keys.reserve(total);  // the set's views into the keys stay valid
  std::unordered_set<std::string_view> seen;
  seen.reserve(total);
  m_entries.reserve(total);
  for (const SFsDirectoryEntry& e : m_entries) {
    keys.push_back(UpperAscii(e.name));
    seen.insert(keys.back());
  }
  auto add = [&](const std::string& name, uint32_t isFolder, int64_t size) {
    std::string key = UpperAscii(name);
    // Checked before the key is moved into the vector; the set must view the stored string, not
    // this local one.
    if (seen.count(key)) return;
    keys.push_back(std::move(key));
    seen.insert(keys.back());
    SFsDirectoryEntry e;
    e.name = name;
    e.isFolder = isFolder;
    e.isReadOnly = 1;
    e.size = size;
    m_entries.push_back(std::move(e));
  };
  for (const std::string& child : contents.children) {
    if (child != "." && child != "..") add(child, 1, 0);
  }
  for (const auto& [name, size] : contents.files) {
    if (MatchWildcard(name, filePattern)) add(name, 0, size);
  }

  std::vector<uint32_t> order(m_entries.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  // Stable, so disk names that differ only in case keep their disk order.
  std::stable_sort(order.begin(), order.end(), [&keys](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
  // Entry i takes entry order[i]: applied in place along the permutation's cycles.
  constexpr uint32_t kDone = ~0u;
  // With entries A, B, C and order 2, 0, 1, A is held, slot 0 takes C, slot 2 takes B and slot 1
  // gets A back, giving C, A, B. Used slots are marked kDone, so each cycle runs once.
  for (uint32_t start = 0; start < order.size(); ++start) {
    if (order[start] == kDone) continue;
    SFsDirectoryEntry held = std::move(m_entries[start]);
    uint32_t at = start;
    for (;;) {
      const uint32_t from = order[at];
      order[at] = kDone;
      if (from == start) {
        m_entries[at] = std::move(held);
        break;
      }
      m_entries[at] = std::move(m_entries[from]);
      at = from;
    }
  }
  return true;
}

bool CFsDirectoryListing::MatchWildcard(const std::string& name, const std::string& pattern) {
  return plat::MatchWildcard(name, pattern, false);
}
