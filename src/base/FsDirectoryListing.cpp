#include "base/FsDirectoryListing.h"

#include <algorithm>
#include <cerrno>
#include <unordered_set>
#include <utility>

#include "base/FsException.h"
#include "base/FsPakFiles.h"
#include "base/StringConversion.h"
#include "platform/PlatformFindFiles.h"

CFsDirectoryListing::CFsDirectoryListing(const std::string& pattern) : m_pattern(pattern) {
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

  // Names compare upper-cased. A set keeps the merge linear: the paks of a
  // content folder hold thousands of names.
  std::unordered_set<std::string> seen;
  seen.reserve(m_entries.size() + contents.children.size() + contents.files.size());
  for (const SFsDirectoryEntry& e : m_entries) seen.insert(StringToUpper(e.name));
  for (const std::string& child : contents.children) {
    if (child == "." || child == ".." || !seen.insert(StringToUpper(child)).second) continue;
    SFsDirectoryEntry e;
    e.name = child;
    e.isFolder = 1;
    e.isReadOnly = 1;
    m_entries.push_back(std::move(e));
  }
  for (const auto& [name, size] : contents.files) {
    if (!MatchWildcard(name, filePattern) || !seen.insert(StringToUpper(name)).second) continue;
    SFsDirectoryEntry e;
    e.name = name;
    e.isReadOnly = 1;
    e.size = size;
    m_entries.push_back(std::move(e));
  }

  std::vector<std::pair<std::string, SFsDirectoryEntry>> keyed;
  keyed.reserve(m_entries.size());
  for (SFsDirectoryEntry& e : m_entries) keyed.emplace_back(StringToUpper(e.name), std::move(e));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  m_entries.clear();
  for (auto& k : keyed) m_entries.push_back(std::move(k.second));
  return true;
}

bool CFsDirectoryListing::MatchWildcard(const std::string& name, const std::string& pattern) {
  return plat::MatchWildcard(name, pattern, false);
}
