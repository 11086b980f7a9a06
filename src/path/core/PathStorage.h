#pragma once
// Node records of a search and its open list. The table walk visits records
// by bucket, then key, of a linear hash table (load factor 4), whatever the
// heap state; the open list is a binary min-heap on f = h + g whose sift
// rules fix the order among equal f values.

#include <algorithm>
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
//
// The records and the open list shared by the storages; the derived class
// (CRTP) is the node table: FindIndex (node, hash) -> entry or kNone,
// BeforeInsert (), Link (entry) after the entry is appended, ClearTable ().
template <class Node, class Hash, class Table>
class CPathStorageBase {
 public:
  using Record = SPathNode<Node>;

  // Room for the records of a typical search, grown through once instead of
  // step by step.
  CPathStorageBase() {
    m_entries.reserve(256);
    m_open.reserve(128);
  }

  // No record, empty open list.
  void Clear() {
    m_entries.clear();
    m_open.clear();
    Self().ClearTable();
  }

  const Record* Find(const Node& n) const {
    const uint32_t i = Self().FindIndex(n, Hash::Hash(n));
    return i == kNone ? nullptr : &m_entries[i].rec;
  }
  uint32_t GetRecordCount() const { return static_cast<uint32_t>(m_entries.size()); }
  bool IsOpenEmpty() const { return m_open.empty(); }
  uint32_t GetOpenCount() const { return static_cast<uint32_t>(m_open.size()); }

  // Writes the record (insert or overwrite) and pushes it on the open list.
  void AddOpen(const Record& r) { Push(Write(r)); }
  // The same for a node the table does not hold yet (no lookup).
  void AddOpenNew(const Record& r) { Push(Insert(r, Hash::Hash(r.node))); }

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
    const uint32_t i = Self().FindIndex(n, Hash::Hash(n));
    if (i != kNone) m_entries[i].rec.state = kPathNodeClosed;
  }

 protected:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;
  struct SEntry {
    Record rec;
    float f;
    uint32_t hash;
    uint32_t next;
    uint32_t heapPos;
    uint32_t heapCount;
  };
  static bool Equal(const Node& a, const Node& b) { return !Hash::Less(a, b) && !Hash::Less(b, a); }

  std::vector<SEntry> m_entries;

 private:
  Table& Self() { return static_cast<Table&>(*this); }
  const Table& Self() const { return static_cast<const Table&>(*this); }

  void Push(uint32_t i) {
    SEntry& e = m_entries[i];
    e.heapPos = static_cast<uint32_t>(m_open.size());
    ++e.heapCount;
    m_open.push_back(i);
    SiftUp(e.heapPos);
  }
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

  uint32_t Write(const Record& r) {
    const uint32_t hash = Hash::Hash(r.node);
    const uint32_t i = Self().FindIndex(r.node, hash);
    if (i == kNone) return Insert(r, hash);
    m_entries[i].rec = r;
    m_entries[i].f = r.h + r.g;
    return i;
  }
  uint32_t Insert(const Record& r, uint32_t hash) {
    Self().BeforeInsert();
    const uint32_t i = static_cast<uint32_t>(m_entries.size());
    m_entries.push_back({r, r.h + r.g, hash, kNone, 0, 0});
    Self().Link(i);
    return i;
  }

  std::vector<uint32_t> m_open;
};

// Linear hashing: the table starts with one bucket and mask 1; a key belongs
// to bucket hash & mask, less (mask + 1) / 2 when that bucket does not exist
// yet; before an insertion that would pass 4 records a bucket, one bucket is
// added by splitting its partner. The table is walked by bucket, then key.
struct SPathLinearBuckets {
  uint32_t count = 1;
  uint32_t mask = 1;

  uint32_t BucketOf(uint32_t hash) const {
    uint32_t i = hash & mask;
    if (i >= count) i -= (mask + 1) / 2;
    return i;
  }
  // Before inserting to `records` records: grows when due and returns the
  // bucket that splits into the new one, or 0xFFFFFFFF.
  uint32_t Grow(size_t records) {
    if (records / 4 < count) return 0xFFFFFFFFu;
    if (mask < count) mask = 2 * mask + 1;
    const uint32_t split = count - (mask + 1) / 2;
    ++count;
    return split;
  }
};

// The node table as a linear hash table whose buckets keep their records in
// key order (the table the searches were made with).
template <class Node, class Hash>
class CPathStorageDefault : public CPathStorageBase<Node, Hash, CPathStorageDefault<Node, Hash>> {
  using Base = CPathStorageBase<Node, Hash, CPathStorageDefault<Node, Hash>>;
  friend Base;
  using Base::kNone;
  using Base::m_entries;

 public:
  CPathStorageDefault() {
    m_buckets.reserve(Hash::kReservedBuckets);
    ClearTable();
  }
  virtual ~CPathStorageDefault() = default;

  // Every record in table order: bucket by bucket, by key inside a bucket.
  template <class Fn>
  void ForEach(Fn&& fn) const {
    for (uint32_t head : m_buckets) {
      for (uint32_t i = head; i != kNone; i = m_entries[i].next) fn(m_entries[i].rec);
    }
  }

 private:
  void ClearTable() {
    m_buckets.assign(1, kNone);
    m_shape = SPathLinearBuckets();
  }
  uint32_t FindIndex(const Node& n, uint32_t hash) const {
    for (uint32_t i = m_buckets[m_shape.BucketOf(hash)]; i != kNone; i = m_entries[i].next) {
      if (!Hash::Less(m_entries[i].rec.node, n)) return Base::Equal(m_entries[i].rec.node, n) ? i : kNone;
    }
    return kNone;
  }
  // Adds one bucket, splitting its partner.
  void BeforeInsert() {
    const uint32_t n = m_shape.count;
    const uint32_t split = m_shape.Grow(m_entries.size());
    if (split == 0xFFFFFFFFu) return;
    m_buckets.push_back(kNone);
    uint32_t* keep = &m_buckets[split];
    uint32_t* move = &m_buckets[n];
    for (uint32_t i = m_buckets[split]; i != kNone;) {
      const uint32_t next = m_entries[i].next;
      if ((m_entries[i].hash & m_shape.mask) == n) {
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
  void Link(uint32_t i) {
    const Node& node = m_entries[i].rec.node;
    uint32_t* link = &m_buckets[m_shape.BucketOf(m_entries[i].hash)];
    while (*link != kNone && Hash::Less(m_entries[*link].rec.node, node)) link = &m_entries[*link].next;
    m_entries[i].next = *link;
    *link = i;
  }

  std::vector<uint32_t> m_buckets;
  SPathLinearBuckets m_shape;
};

// The same records and open list over an open-addressing table (Fibonacci
// hashing, linear probing, at most half full): faster lookups. Its walk
// visits the records in the order the linear hash table of the same records
// would, sorting them when asked.
template <class Node, class Hash>
class CPathStorageOpen : public CPathStorageBase<Node, Hash, CPathStorageOpen<Node, Hash>> {
  using Base = CPathStorageBase<Node, Hash, CPathStorageOpen<Node, Hash>>;
  friend Base;
  using Base::kNone;
  using Base::m_entries;

 public:
  CPathStorageOpen() { ClearTable(); }
  virtual ~CPathStorageOpen() = default;

  template <class Fn>
  void ForEach(Fn&& fn) const {
    SPathLinearBuckets shape;
    for (size_t k = 0; k < m_entries.size(); ++k) shape.Grow(k);
    std::vector<uint32_t> order(m_entries.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
      const uint32_t ba = shape.BucketOf(m_entries[a].hash);
      const uint32_t bb = shape.BucketOf(m_entries[b].hash);
      return ba != bb ? ba < bb : Hash::Less(m_entries[a].rec.node, m_entries[b].rec.node);
    });
    for (uint32_t i : order) fn(m_entries[i].rec);
  }

 private:
  static constexpr uint32_t kInitialBits = 8;

  uint32_t Slot(uint32_t hash) const { return (hash * 0x9E3779B1u) >> (32 - m_bits); }
  void ClearTable() {
    m_bits = kInitialBits;
    m_slots.assign(size_t{1} << m_bits, kNone);
  }
  uint32_t FindIndex(const Node& n, uint32_t hash) const {
    const uint32_t mask = static_cast<uint32_t>(m_slots.size() - 1);
    for (uint32_t s = Slot(hash);; s = (s + 1) & mask) {
      const uint32_t i = m_slots[s];
      if (i == kNone) return kNone;
      if (m_entries[i].hash == hash && Base::Equal(m_entries[i].rec.node, n)) return i;
    }
  }
  void BeforeInsert() {
    if (2 * (m_entries.size() + 1) <= m_slots.size()) return;
    ++m_bits;
    m_slots.assign(size_t{1} << m_bits, kNone);
    for (uint32_t i = 0; i < m_entries.size(); ++i) Link(i);
  }
  void Link(uint32_t i) {
    const uint32_t mask = static_cast<uint32_t>(m_slots.size() - 1);
    uint32_t s = Slot(m_entries[i].hash);
    while (m_slots[s] != kNone) s = (s + 1) & mask;
    m_slots[s] = i;
  }

  std::vector<uint32_t> m_slots;
  uint32_t m_bits = kInitialBits;
};
