#include "base/FsPakFiles.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "base/BaseInflate.h"
#include "base/BaseMemoryStream.h"
#include "base/DbgLogger.h"
#include "base/FsException.h"
#include "base/FsFile.h"
#include "base/FsFileInputPak.h"

namespace {

// Smallest stored form of a table entry: name length, start, end.
constexpr uint32_t kMinEntryBytes = 12;
constexpr uint32_t kHeaderSize = 16;
constexpr const char* kTocFailed = "decompressing TOC failed.";
constexpr const char* kTocTooLarge = "decompressing TOC failed: its size is beyond what its entries can need.";

void Warn(const std::string& path, const std::string& what) {
  CDbgLogger::Instance()->Log(kLogWarn, "PAK", "CFsPakFiles::OpenPakFile(): (" + path + ") " + what);
}

}  // namespace

uint32_t PakNameHash(const std::string& name) {
  // Positions 0, k, 2k, ... below length - k: short names add every
  // character but the last.
  uint32_t h = 0xDEADBEEFu;
  const size_t step = name.size() / 16 + 1;
  for (size_t i = 0; i + step < name.size(); i += step) {
    h += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(name[i])));
  }
  return h;
}

void CFsPakFiles::NormalizeName(std::string& name) {
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    else if (c == '/') c = '\\';
  }
  size_t w = 0;
  for (size_t r = 0; r < name.size(); ++r) {
    if (name[r] == '\\' && w > 0 && name[w - 1] == '\\') continue;
    name[w++] = name[r];
  }
  name.resize(w);

  // Steps count only as whole components. A "..\" with no directory in front
  // of it (at the start) is dropped: there is nothing above the top.
  auto findStep = [&name](const char* step) {
    for (size_t p = name.find(step); p != std::string::npos; p = name.find(step, p + 1)) {
      if (p == 0 || name[p - 1] == '\\') return p;
    }
    return std::string::npos;
  };
  for (size_t p; (p = findStep("..\\")) != std::string::npos;) {
    size_t from = 0;
    if (p >= 2) {
      const size_t q = name.rfind('\\', p - 2);
      from = q == std::string::npos ? 0 : q + 1;
    }
    name.erase(from, p + 3 - from);
  }
  for (size_t p; (p = findStep(".\\")) != std::string::npos;) name.erase(p, 2);
}

// ---------------------------------------------------------------------------

CFsPakFiles::CFsPakFiles() = default;

CFsPakFiles::~CFsPakFiles() { UnregisterAll(); }

void CFsPakFiles::OpenPakFile(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  try {
    auto stream = std::make_unique<CFsFileInput>(path);
    uint8_t magic[4];
    stream->Read(magic, 4);
    if (std::memcmp(magic, "PAK", 3) != 0) throw CFsException(4, "Not a valid pak file.", path);
    const uint32_t number = ++m_archiveCounter;
    SArchive& archive = m_archives[number];
    archive.stream = std::move(stream);
    // An archive of another version stays listed, unread, until unregistered.
    if (magic[3] != 1) throw CFsException(3, "Unsupported pak file version.", path);
    ReadArchive(archive, number, path);
  } catch (const CFsException& e) {
    Warn(e.GetPath(), e.what());
  } catch (const std::exception& e) {
    // Errors of the table's own stream name no file.
    Warn(path, e.what());
  }
}

void CFsPakFiles::ReadArchive(SArchive& archive, uint32_t number, const std::string& path) {
  CFsFileInput& in = *archive.stream;
  const uint32_t tocOffset = StreamRead<uint32_t>(in);
  const uint32_t tocSize = StreamRead<uint32_t>(in);
  const uint32_t storedSize = StreamRead<uint32_t>(in);
  if (tocOffset == 0 && tocSize == 0 && storedSize == 0) {
    throw CFsException(2, "pak wasn't finalized and is unusable.", path);
  }
  // Checked before anything is allocated: a stored table beyond the file's
  // end is the short read it would become.
  const uint32_t fileSize = in.GetSize();
  if (tocOffset > fileSize || storedSize > fileSize - tocOffset) {
    throw CFsException(1, "Could not read all data.", in.GetName());
  }
  const auto refuse = [&in](const std::string& message) { throw CFsException(2, message, in.GetName()); };
  if (tocSize > kMaxTocSize || !InflateClaimIsPossible(storedSize, tocSize)) refuse(kTocTooLarge);
  in.Seek(tocOffset);
  std::vector<uint8_t> packed(storedSize);
  if (storedSize) in.Read(packed.data(), storedSize);
  // The row count first: it bounds what the rest of the table can need.
  uint8_t head[4];
  if (tocSize < sizeof head || !InflateHead(packed.data(), packed.size(), sizeof head, head)) refuse(kTocFailed);
  CBaseMemoryStreamInput headIn(head, sizeof head, false);
  const uint32_t rows = StreamRead<uint32_t>(headIn);
  const uint64_t rowsNeed = sizeof head + uint64_t(rows) * (kMinEntryBytes + kMaxTocNameLength);
  if (rows > kMaxTocEntries || tocSize > rowsNeed) refuse(kTocTooLarge);
  std::vector<uint8_t> toc;
  if (!InflateBounded(packed.data(), packed.size(), tocSize, toc)) refuse(kTocFailed);
  packed = {};

  // The whole table is read before any of it is registered, so a broken
  // table leaves the archive out entirely.
  CBaseMemoryStreamInput tocIn(toc.data(), static_cast<uint32_t>(toc.size()), false);
  const uint32_t count = StreamReadCount(tocIn, kMinEntryBytes);
  std::vector<std::pair<std::string, SFsPakEntry>> entries;
  entries.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    std::string name;
    StreamReadString(tocIn, name);
    const uint32_t start = StreamRead<uint32_t>(tocIn);
    const uint32_t end = StreamRead<uint32_t>(tocIn);
    if (end < start || end > fileSize) {
      Warn(path, "Stream exception: entry outside the archive (" + name + ")");
      continue;
    }
    NormalizeName(name);
    entries.emplace_back(std::move(name), SFsPakEntry{number, start, end});
  }
  for (auto& [name, entry] : entries) {
    AddToTree(name, entry.end - entry.start);
    m_names[name] = entry;  // a later archive, or a later entry, wins
  }
  in.Seek(kHeaderSize);
}

void CFsPakFiles::AddToTree(const std::string& name, uint32_t size) {
  const SFsPakDirectory fresh{{".", ".."}, {}};
  size_t slash = name.rfind('\\');
  std::string dir = slash == std::string::npos ? name : name.substr(0, slash);
  const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
  auto [it, created] = m_directories.try_emplace(dir, fresh);
  it->second.files[file] = size;
  // A directory is listed in its parent in the same call that creates it, so
  // a directory that existed already has all its ancestors linked, and a new
  // one is in no list yet: no list is ever searched.
  while (created && (slash = dir.rfind('\\')) != std::string::npos) {
    std::string parent = dir.substr(0, slash);
    std::tie(it, created) = m_directories.try_emplace(parent, fresh);
    it->second.children.push_back(dir.substr(slash + 1));
    dir = std::move(parent);
  }
}

void CFsPakFiles::UnregisterAll() {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  m_names.clear();
  m_directories.clear();
  m_archives.clear();
}

bool CFsPakFiles::FileExists(const std::string& path) const {
  std::string name = path;
  NormalizeName(name);
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return m_names.count(name) != 0;
}

bool CFsPakFiles::DirectoryExists(const std::string& path) const {
  std::string name = path;
  NormalizeName(name);
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return m_directories.count(name) != 0;
}

SFsPakEntry CFsPakFiles::GetEntry(const std::string& path) const {
  std::string name = path;
  NormalizeName(name);
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  auto it = m_names.find(name);
  if (it == m_names.end()) throw CFsException(6, "file not registered with pak system (" + name + ")", name);
  return it->second;
}

SFsPakDirectory CFsPakFiles::ListDirectory(const std::string& path) const {
  std::string name = path;
  NormalizeName(name);
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  auto it = m_directories.find(name);
  if (it == m_directories.end()) {
    throw CFsException(5, "directory not registered with pak system (" + name + ")", name);
  }
  return it->second;
}

std::vector<std::string> CFsPakFiles::GetFileNames() const {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  std::vector<std::string> names;
  names.reserve(m_names.size());
  for (const auto& entry : m_names) names.push_back(entry.first);
  std::sort(names.begin(), names.end());
  return names;
}

std::unique_ptr<CFsFileInputAbstract> CFsPakFiles::OpenFile(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (!FileExists(path)) return nullptr;
  return std::make_unique<CFsFileInputPak>(path);
}

void CFsPakFiles::ReadData(uint32_t archiveNumber, uint32_t offset, void* buffer, uint32_t size) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  auto it = m_archives.find(archiveNumber);
  if (it == m_archives.end() || !it->second.stream) {
    throw CFsException(1, "Could not read all data.", "");  // the archive was unregistered
  }
  SArchive& archive = it->second;
  CFsFileInput& in = *archive.stream;
  const uint64_t end = uint64_t(offset) + size;
  auto* out = static_cast<uint8_t*>(buffer);

  const bool cached = archive.cacheCount && offset >= archive.cacheStart &&
                      end <= uint64_t(archive.cacheStart) + archive.cacheCount;
  if (!cached) {
    const uint32_t aligned = offset - offset % kCacheAlignment;
    if (uint64_t(offset - aligned) + size > kCacheSize) {
      in.Seek(offset);
      in.Read(out, size);
      return;
    }
    const uint32_t archiveSize = in.GetSize();
    const uint32_t count = aligned < archiveSize ? std::min(archiveSize - aligned, kCacheSize) : 0;
    if (archive.cache.size() < count) archive.cache.resize(count);  // small archives, small caches
    archive.cacheCount = 0;  // invalid until the refill succeeded
    in.Seek(aligned);
    if (count) in.Read(archive.cache.data(), count);
    archive.cacheStart = aligned;
    archive.cacheCount = count;
    if (end > uint64_t(aligned) + count) throw CFsException(1, "Could not read all data.", in.GetName());
  }
  if (size) std::memcpy(out, archive.cache.data() + (offset - archive.cacheStart), size);
}
