#pragma once
// Sectors: connected groups of rects. New rects wait in a pending list until
// a flood over neighbour links gives them a sector; sectors found to touch
// merge, the larger one surviving. Sector ids come from a counter of the
// sector set (never 0), so they are the same on every machine and run.

#include <cstdint>
#include <set>
#include <vector>

#include "path/core/PathRect.h"

class CPathRectQuadTree;

class CPathSector {
 public:
  explicit CPathSector(uint32_t id) : m_id(id) {}
  // Its rects lose their sector.
  ~CPathSector();
  CPathSector(const CPathSector&) = delete;
  CPathSector& operator=(const CPathSector&) = delete;

  uint32_t GetId() const { return m_id; }
  uint32_t GetSize() const { return static_cast<uint32_t>(m_rects.size()); }
  // Ordered by rect serial.
  const std::set<CPathRect*, SPathRectLess>& GetRects() const { return m_rects; }

  // Takes the rect from its former sector, if any.
  void Add(CPathRect* r);
  void Remove(CPathRect* r);

 private:
  friend class CPathSectorSet;

  uint32_t m_id;
  std::set<CPathRect*, SPathRectLess> m_rects;
  // Place in the sector set's list; kNotListed while not in it.
  uint32_t m_listIndex;
};

class CPathSectorSet {
 public:
  explicit CPathSectorSet(const CPathRectQuadTree& tree) : m_tree(tree) {}
  ~CPathSectorSet();
  CPathSectorSet(const CPathSectorSet&) = delete;
  CPathSectorSet& operator=(const CPathSectorSet&) = delete;

  void AddPending(CPathRect* r);
  // Drops a rect that is being destroyed from the pending list.
  void RemovePending(CPathRect* r);
  // Floods from every pending rect without sector, then empties the list.
  void AssignPending();
  // Every rect of the quadtree becomes pending; then AssignPending.
  void RebuildAll();
  void PendSectorRects(const std::vector<CPathSector*>& sectors);
  // Deletes those of the sectors that are in the list.
  void DeleteSectors(const std::vector<CPathSector*>& sectors);
  bool RemoveSector(CPathSector* s);
  // Deletes every sector.
  void Clear();

  const std::vector<CPathSector*>& GetSectors() const { return m_sectors; }
  const std::vector<CPathRect*>& GetPending() const { return m_pending; }

 private:
  static constexpr uint32_t kNotListed = 0xFFFFFFFFu;

  CPathSector* NewSector();
  void Flood(CPathRect* r);
  void Unlist(CPathSector* s);
  static void MoveRects(CPathSector* from, CPathSector* to);

  const CPathRectQuadTree& m_tree;
  std::vector<CPathRect*> m_pending;
  std::vector<CPathSector*> m_sectors;
  uint32_t m_nextId = 1;
  std::vector<CPathRect*> m_queue;
};
