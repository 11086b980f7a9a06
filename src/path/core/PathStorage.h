#pragma once
// Node records of a search and its open list. The table is a linear hash
// table (load factor 4) whose buckets keep their records in key order, so
// that walking it visits records by bucket, then key, whatever the heap
// state; the open list is a binary min-heap on f = h + g whose sift rules fix
// the order among equal f values.

#include <cstdint>
#include <vector>

// One node the search has reached.
template <class T>
struct SPathNode {
  T node{};
  T parent{};
  float h = 0.0f;
  float g = 0.0f;
  uint32_t state = 0;
};
inline constexpr uint32_t kPathNodeOpen = 1;
inline constexpr uint32_t kPathNodeClosed = 2;

// Hash traits (the Map's CNodeHash): static uint32_t Hash(const Node&),
// static bool Less(const Node&, const Node&), static constexpr uint32_t
// kReservedBuckets.
template <class Node, class Hash>
class CPathStorageDefault {
 public:
  using Record = SPathNode<Node>;

  CPathStorageDefault() {
    m_buckets.reserve(Hash::kReservedBuckets);
    m_open.reserve(128);
    Clear();
  }
  virtual ~CPathStorageDefault() = default;

  // Back to one bucket, no record, empty open list.
  void Clear() {
    m_entries.clear();
    m_buckets.assign(1, kNone);
    m_mask = 1;
    m_open.clear();
  }

  const Record* Find(const Node& n) const {
    const uint32_t i = FindIndex(n, Hash::Hash(n));
    return i == kNone ? nullptr : &m_entries[i].rec;
  }
  uint32_t GetRecordCount() const { return static_cast<uint32_t>(m_entries.size()); }
  bool IsOpenEmpty() const { return m_open.empty(); }
  uint32_t GetOpenCount() const { return static_cast<uint32_t>(m_open.size()); }

  // Writes the record (insert or overwrite) and pushes it on the open list.
  void AddOpen(const Record& r) {
    const uint32_t i = Write(r);
    SEntry& e = m_entries[i];
    e.heapPos = static_cast<uint32_t>(m_open.size());
    ++e.heapCount;
    m_open.push_back(i);
    SiftUp(e.heapPos);
  }

  // Overwrites an open record with a better one and sifts it up.
  void UpdateOpen(const Record& r) {
    const uint32_t i = Write(r);
    const SEntry& e = m_entries[i];
    if (e.heapCount == 0) return;
    uint32_t pos = e.heapPos;
    if (e.heapCount > 1 || pos >= m_open.size() || m_open[pos] != i) {
      // The record is on the list more than once (repeated start records):
      // the first place counts.
      pos = 0;
      while (m_open[pos] != i) ++pos;
    }
    SiftUp(pos);
  }

  // Removes and returns the record of the smallest f.
  Record PopOpen() {
    const uint32_t root = m_open[0];
    const uint32_t size = static_cast<uint32_t>(m_open.size());
    if (size > 1) {
      // Root to the last place; the former last entry walks a hole down the
      // first size - 1 entries, then sifts up from where the hole ends.
      const uint32_t held = m_open[size - 1];
      m_open[size - 1] = root;
      const uint32_t len = size - 1;
      uint32_t hole = 0;
      uint32_t child = 0;
      while (child < (len - 1) / 2) {
        child = 2 * (child + 1);
        if (F(m_open[child]) > F(m_open[child - 1])) --child;
        Place(hole, m_open[child]);
        hole = child;
      }
      if ((len & 1) == 0 && child == (len - 2) / 2) {
        child = 2 * (child + 1);
        Place(hole, m_open[child - 1]);
        hole = child - 1;
      }
      Place(hole, held);
      SiftUp(hole);
    }
    m_open.pop_back();
    SEntry& e = m_entries[root];
    --e.heapCount;
    return e.rec;
  }

  // Marks a record closed.
  void Close(const Node& n) {
    const uint32_t i = FindIndex(n, Hash::Hash(n));
    if (i != kNone) m_entries[i].rec.state = kPathNodeClosed;
  }

  // Every record in table order: bucket by bucket, by key inside a bucket.
  template <class Fn>
  void ForEach(Fn&& fn) const {
    for (uint32_t head : m_buckets) {
      for (uint32_t i = head; i != kNone; i = m_entries[i].next) fn(m_entries[i].rec);
    }
  }

 private:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;
  struct SEntry {
    Record rec;
    float f;
    uint32_t hash;
    uint32_t next;
    uint32_t heapPos;
    uint32_t heapCount;
  };

  float F(uint32_t i) const { return m_entries[i].f; }
  void Place(uint32_t pos, uint32_t entry) {
    m_open[pos] = entry;
    m_entries[entry].heapPos = pos;
  }
  // Moves the entry at pos up while its parent's f is strictly greater.
  void SiftUp(uint32_t pos) {
    const uint32_t entry = m_open[pos];
    const float f = F(entry);
    while (pos > 0) {
      const uint32_t parent = (pos - 1) / 2;
      if (!(F(m_open[parent]) > f)) break;
      Place(pos, m_open[parent]);
      pos = parent;
    }
    Place(pos, entry);
  }

  uint32_t BucketOf(uint32_t hash) const {
    uint32_t i = hash & m_mask;
    if (i >= m_buckets.size()) i -= (m_mask + 1) / 2;
    return i;
  }
  static bool Equal(const Node& a, const Node& b) { return !Hash::Less(a, b) && !Hash::Less(b, a); }

  uint32_t FindIndex(const Node& n, uint32_t hash) const {
    for (uint32_t i = m_buckets[BucketOf(hash)]; i != kNone; i = m_entries[i].next) {
      if (!Hash::Less(m_entries[i].rec.node, n)) return Equal(m_entries[i].rec.node, n) ? i : kNone;
    }
    return kNone;
  }

  // Adds one bucket, splitting its partner.
  void Grow() {
    const uint32_t n = static_cast<uint32_t>(m_buckets.size());
    if (m_mask < n) m_mask = 2 * m_mask + 1;
    const uint32_t split = n - (m_mask + 1) / 2;
    m_buckets.push_back(kNone);
    uint32_t* keep = &m_buckets[split];
    uint32_t* move = &m_buckets[n];
    for (uint32_t i = m_buckets[split]; i != kNone;) {
      const uint32_t next = m_entries[i].next;
      if ((m_entries[i].hash & m_mask) == n) {
        *move = i;
        move = &m_entries[i].next;
      } else {
        *keep = i;
        keep = &m_entries[i].next;
      }
      i = next;
    }
    *keep = kNone;
    *move = kNone;
  }

  uint32_t Write(const Record& r) {
    const uint32_t hash = Hash::Hash(r.node);
    uint32_t i = FindIndex(r.node, hash);
    if (i == kNone) {
      if (m_entries.size() / 4 >= m_buckets.size()) Grow();
      i = static_cast<uint32_t>(m_entries.size());
      m_entries.push_back({r, 0.0f, hash, kNone, 0, 0});
      uint32_t* link = &m_buckets[BucketOf(hash)];
      while (*link != kNone && Hash::Less(m_entries[*link].rec.node, r.node)) link = &m_entries[*link].next;
      m_entries[i].next = *link;
      *link = i;
    } else {
      m_entries[i].rec = r;
    }
    m_entries[i].f = r.h + r.g;
    return i;
  }

  std::vector<SEntry> m_entries;
  std::vector<uint32_t> m_buckets;
  uint32_t m_mask = 1;
  std::vector<uint32_t> m_open;
};
