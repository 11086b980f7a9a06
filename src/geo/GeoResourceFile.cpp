/*
 * Reads the table of an archive into memory, checks its links, and then answers path look-ups and
 * tree walks from that table alone. Open must succeed first; it keeps a pointer to the caller's
 * stream, which OpenStream later uses to give access to an entry's data. Find goes down from entry
 * 0, one path component per level. The iterator starts at Find's result and moves by index over
 * the same table, so both use 0 for "nothing found".
 */
#include "geo/GeoResourceFile.h"

#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "base/FsException.h"

namespace {

[[noreturn]] void ThrowInvalid(const char* what) {
  throw CFsException(2, std::string("Invalid resource container: ") + what, "");
}

}  // namespace

uint32_t CGeoResourceFile::KeyOf(std::string_view name) {
  return CBaseChecksum32::Compute(name.data(), static_cast<uint32_t>(name.size()));
}

void CGeoResourceFile::Open(CBaseStreamInputSeekable& in) {
  Close();
  // Taken before the header is read, because the table and data offsets count from the container's
  // first byte, not from the stream's.
  const uint32_t start = in.Tell();
  const uint64_t remaining = in.GetRemaining();
  if (StreamRead<uint32_t>(in) != kMagic) throw CFsException(4, "Wrong magic number", "");
  if (StreamRead<uint32_t>(in) != 1) throw CFsException(3, "Unrecognized chunk file version", "");
  const uint32_t tableOffset = StreamRead<uint32_t>(in);
  StreamRead<uint32_t>(in);  // name table: not needed for look-ups
  const uint32_t count = StreamRead<uint32_t>(in);

  const uint64_t containerSize = remaining == kStreamSizeUnknown ? kStreamSizeUnknown : remaining;
  if (uint64_t(start) + tableOffset > UINT32_MAX) ThrowInvalid("entry table offset");
  // The sum is made in 64 bits: a count of 0x08000000 times 32 would wrap to 0 in 32 bits and
  // pass. The test comes before the vector is sized by that count.
  if (containerSize != kStreamSizeUnknown && uint64_t(tableOffset) + uint64_t(count) * 32 > containerSize) {
    ThrowInvalid("entry table beyond the end");
  }
  in.Seek(start + tableOffset);
  StreamCheckRemaining(in, uint64_t(count) * 32);

  std::vector<SGeoResourceEntry> entries(count);
  for (SGeoResourceEntry& e : entries) {
    e.key = StreamRead<uint32_t>(in);
    e.reserved = StreamRead<uint32_t>(in);
    e.dataOffset = StreamRead<uint32_t>(in);
    e.dataSize = StreamRead<uint32_t>(in);
    e.parent = StreamRead<uint32_t>(in);
    e.firstChild = StreamRead<uint32_t>(in);
    e.childCount = StreamRead<uint32_t>(in);
    e.flags = StreamRead<uint32_t>(in);
  }
  // Validate reads m_entries, so the table moves in first and is cleared again on failure.
  // m_stream is set last, so IsOpen is true only for a table that passed.
  m_entries = std::move(entries);
  try {
    Validate(containerSize);
  } catch (...) {
    m_entries.clear();
    throw;
  }
  m_stream = &in;
  m_start = start;
}

void CGeoResourceFile::Validate(uint64_t containerSize) const {
  const uint64_t count = m_entries.size();
  for (uint64_t i = 0; i < count; ++i) {
    const SGeoResourceEntry& e = m_entries[i];
    if (e.dataSize != 0) {
      if (uint64_t(m_start) + e.dataOffset + e.dataSize > UINT32_MAX) ThrowInvalid("data offset");
      if (containerSize != kStreamSizeUnknown && uint64_t(e.dataOffset) + e.dataSize > containerSize) {
        ThrowInvalid("data beyond the end");
      }
    }
    if (e.childCount == 0) continue;
    // Children follow their parent and name it: the entries form a tree, so
    // every walk ends.
    if (e.firstChild <= i || uint64_t(e.firstChild) + e.childCount > count) ThrowInvalid("child range");
    // An entry holds one parent index, so two parents cannot both claim the same child.
    for (uint32_t c = e.firstChild; c < e.firstChild + e.childCount; ++c) {
      if (m_entries[c].parent != i) ThrowInvalid("child without its parent");
    }
  }
}

void CGeoResourceFile::Close() {
  m_stream = nullptr;
  m_start = 0;
  m_entries.clear();
}

// Needs siblings in ascending key order for the binary search. An empty path gives the root's
// first child, and "a/" the first child of "a".
uint32_t CGeoResourceFile::Find(std::string_view path) const {
  if (m_entries.empty()) return 0;
  uint32_t current = 0;
  for (;;) {
    const size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    const SGeoResourceEntry& e = m_entries[current];
    if (e.childCount == 0) return 0;
    if (name.empty()) {
      current = e.firstChild;
    } else {
      const uint32_t key = KeyOf(name);
      uint32_t lo = e.firstChild;
      uint32_t hi = e.firstChild + e.childCount;
      uint32_t found = 0;
      while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (m_entries[mid].key == key) {
          found = mid;
          break;
        }
        if (key < m_entries[mid].key) {
          hi = mid;
        } else {
          lo = mid + 1;
        }
      }
      // 0 can stand for "not found" because a child's index is always greater than its parent's.
      if (found == 0) return 0;  // a missing component ends the look-up
      // Several variants may share the key: the first of them is the one.
      while (found > e.firstChild && m_entries[found - 1].key == key) --found;
      current = found;
    }
    if (slash == std::string_view::npos) return current;
    path.remove_prefix(slash + 1);
  }
}

// Throws once the container is closed, even for an index that was valid before.
std::unique_ptr<CBaseStreamInputSeekable> CGeoResourceFile::OpenStream(uint32_t index) const {
  if (!m_stream || index >= m_entries.size()) throw CFsException(2, "Invalid resource container entry", "");
  const SGeoResourceEntry& e = m_entries[index];
  return m_stream->CreateSubStream(m_start + e.dataOffset, e.dataSize);
}

// Holds a reference to the file and plain indices into its table, so the file must outlive the
// walk and not be reopened during it.
CGeoResourceIterator::CGeoResourceIterator(const CGeoResourceFile& file, std::string_view path, uint32_t mode)
    : m_file(file), m_mode(mode), m_current(file.Find(path)) {}

// Compares checksums, not text, so names with equal checksums count as the same.
bool CGeoResourceIterator::NameIs(std::string_view name) const {
  return m_current != 0 && GetEntry().key == CGeoResourceFile::KeyOf(name);
}

bool CGeoResourceIterator::IsLastSibling(uint32_t index) const {
  if (index == 0) return true;  // the root has no siblings
  const SGeoResourceEntry& parent = m_file.GetEntry(m_file.GetEntry(index).parent);
  // With firstChild 4 and childCount 3 the siblings are 4 to 6, and index 6 is the last since 7 >=
  // 7.
  return index + 1 >= parent.firstChild + parent.childCount;
}

bool CGeoResourceIterator::Next() {
  if (m_current == 0) return false;
  if ((m_mode & kModeSubtree) && m_file.GetEntry(m_current).childCount != 0) {
    // The stack holds the ancestors below which the walk has descended; it is empty at the
    // starting level.
    m_stack.push_back(m_current);
    m_current = m_file.GetEntry(m_current).firstChild;
    return true;
  }
  for (;;) {
    const uint32_t key = m_file.GetEntry(m_current).key;
    if ((m_mode & kModeVariants) && !IsLastSibling(m_current) && m_file.GetEntry(m_current + 1).key == key) {
      ++m_current;
      return true;
    }
    // Below the starting level siblings are always followed; at that level only with
    // kModeSiblings.
    if (!m_stack.empty() || (m_mode & kModeSiblings)) {
      uint32_t next = m_current;
      bool inside = !IsLastSibling(next);
      if (inside) ++next;
      if (!(m_mode & kModeVariants)) {
        // Skips the rest of a same-key run: from the first of keys 5, 5, 9 the walk goes to 9. If
        // the run reaches the last sibling, inside turns false and the walk climbs.
        while (inside && m_file.GetEntry(next).key == key) {
          inside = !IsLastSibling(next);
          if (inside) ++next;
        }
      }
      if (inside) {
        m_current = next;
        return true;
      }
    }
    if (m_stack.empty()) {
      m_current = 0;
      return false;
    }
    // Back at the parent, which was already visited, the loop looks for its next variant or
    // sibling instead of returning it again.
    m_current = m_stack.back();
    m_stack.pop_back();
  }
}
