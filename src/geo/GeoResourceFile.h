#pragma once
// The resource container of display resource files: a small hierarchical
// archive of named entries. Entries are found by path ("CGeoMesh/collisionShape"),
// each path component matched by the checksum of its name; the children of an
// entry are consecutive and sorted by that key, and several children may share
// a key (variants of one name for different detail levels).

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "base/BaseStream.h"

struct SGeoResourceEntry {
  uint32_t key = 0;
  uint32_t reserved = 0;
  uint32_t dataOffset = 0;  // from the container's start
  uint32_t dataSize = 0;    // 0: no data
  uint32_t parent = 0;
  uint32_t firstChild = 0;
  uint32_t childCount = 0;
  uint32_t flags = 0;  // bits 0-2: detail level

  uint32_t GetLevel() const { return flags & 7; }
};

class CGeoResourceFile {
 public:
  static constexpr uint32_t kMagic = 0xC57CF11E;

  CGeoResourceFile() = default;
  // Opens the container that starts at the stream's position.
  explicit CGeoResourceFile(CBaseStreamInputSeekable& in) { Open(in); }
  CGeoResourceFile(const CGeoResourceFile&) = delete;
  CGeoResourceFile& operator=(const CGeoResourceFile&) = delete;

  // Reads the header and the entry table. The stream must outlive the
  // container. Throws CFsException: code 4 "Wrong magic number", code 3
  // "Unrecognized chunk file version", code 2 for a table whose offsets,
  // sizes or child ranges do not fit the container.
  void Open(CBaseStreamInputSeekable& in);
  void Close();
  bool IsOpen() const { return m_stream != nullptr; }

  uint32_t GetEntryCount() const { return static_cast<uint32_t>(m_entries.size()); }
  const SGeoResourceEntry& GetEntry(uint32_t index) const { return m_entries[index]; }

  // The entry a path leads to, 0 when there is none. An empty component takes
  // the first child; among children sharing a key the first one is found.
  uint32_t Find(std::string_view path) const;
  // A stream over the entry's data.
  std::unique_ptr<CBaseStreamInputSeekable> OpenStream(uint32_t index) const;

  // The key of a name component: the engine's checksum of its bytes.
  static uint32_t KeyOf(std::string_view name);

 private:
  void Validate(uint64_t containerSize) const;

  CBaseStreamInputSeekable* m_stream = nullptr;
  uint32_t m_start = 0;
  std::vector<SGeoResourceEntry> m_entries;
};

// Walks entries from the one a path leads to. Mode bits: 1 descend into
// children (depth first, only the first of same-named siblings), 2 go on to
// following siblings at the top, 4 walk the run of same-key variants.
class CGeoResourceIterator {
 public:
  static constexpr uint32_t kModeSubtree = 1;
  static constexpr uint32_t kModeSiblings = 2;
  static constexpr uint32_t kModeVariants = 4;

  CGeoResourceIterator(const CGeoResourceFile& file, std::string_view path, uint32_t mode);

  // The current entry; 0 means none (the walk has ended or nothing was found).
  uint32_t GetIndex() const { return m_current; }
  bool IsValid() const { return m_current != 0; }
  const SGeoResourceEntry& GetEntry() const { return m_file.GetEntry(m_current); }
  bool NameIs(std::string_view name) const;
  std::unique_ptr<CBaseStreamInputSeekable> OpenStream() const { return m_file.OpenStream(m_current); }
  // Moves to the next entry of the walk; false when the walk has ended.
  bool Next();

 private:
  bool IsLastSibling(uint32_t index) const;

  const CGeoResourceFile& m_file;
  uint32_t m_mode;
  uint32_t m_current;
  std::vector<uint32_t> m_stack;
};
