/*
 * Groups rects into sectors and keeps the link between a rect and its sector equal on both sides.
 * Rects wait in the pending list until AssignPending floods from those without a sector, which
 * creates, extends or merges sectors. The set owns the sectors in its list, and each listed sector
 * knows its index there, so removal needs no search.
 */
#include "path/core/PathSector.h"

#include <algorithm>

#include "path/core/PathRectQuadTree.h"

CPathSector::~CPathSector() {
  for (CPathRect* r : m_rects) r->m_sector = nullptr;
}

void CPathSector::Add(CPathRect* r) {
  if (r->m_sector == this) return;
  if (r->m_sector) r->m_sector->Remove(r);
  m_rects.insert(r);
  r->m_sector = this;
}

void CPathSector::Remove(CPathRect* r) {
  if (r->m_sector != this) return;
  m_rects.erase(r);
  r->m_sector = nullptr;
}

CPathSectorSet::~CPathSectorSet() { Clear(); }

void CPathSectorSet::Clear() {
  for (CPathSector* s : m_sectors) delete s;
  m_sectors.clear();
}

void CPathSectorSet::AddPending(CPathRect* r) {
  m_pending.push_back(r);
  r->m_pending = true;
}

void CPathSectorSet::RemovePending(CPathRect* r) {
  if (!r->m_pending) return;
  m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), r), m_pending.end());
  r->m_pending = false;
}

void CPathSectorSet::AssignPending() {
  for (size_t i = 0; i < m_pending.size(); ++i) {
    CPathRect* r = m_pending[i];
    // A flood from an earlier pending rect may already have reached this one, so repeated entries
    // do no harm.
    if (!r->m_sector) Flood(r);
  }
  for (CPathRect* r : m_pending) r->m_pending = false;
  m_pending.clear();
}

void CPathSectorSet::RebuildAll() {
  for (CPathRect* r : m_pending) r->m_pending = false;
  m_pending.clear();
  std::vector<CPathRect*> all;
  m_tree.CollectAll(all);
  for (CPathRect* r : all) AddPending(r);
  AssignPending();
}

void CPathSectorSet::PendSectorRects(const std::vector<CPathSector*>& sectors) {
  for (CPathSector* s : sectors) {
    // The rects keep their sector here and are flooded again only if it is deleted before
    // AssignPending.
    for (CPathRect* r : s->m_rects) AddPending(r);
  }
}

void CPathSectorSet::DeleteSectors(const std::vector<CPathSector*>& sectors) {
  for (CPathSector* s : sectors) RemoveSector(s);
}

bool CPathSectorSet::RemoveSector(CPathSector* s) {
  if (!s || s->m_listIndex >= m_sectors.size() || m_sectors[s->m_listIndex] != s) return false;
  Unlist(s);
  delete s;
  return true;
}

CPathSector* CPathSectorSet::NewSector() {
  auto* s = new CPathSector(m_nextId);
  s->m_listIndex = kNotListed;
  // Skips 0 when the counter wraps after 0xFFFFFFFF.
  if (++m_nextId == 0) m_nextId = 1;
  return s;
}

void CPathSectorSet::Unlist(CPathSector* s) {
  const uint32_t i = s->m_listIndex;
  if (i >= m_sectors.size() || m_sectors[i] != s) return;
  // The last sector fills the gap: removing index 1 of four moves index 3 there. If s is itself
  // the last, its index is written once more, so kNotListed must be set afterwards.
  m_sectors[i] = m_sectors.back();
  m_sectors[i]->m_listIndex = i;
  m_sectors.pop_back();
  s->m_listIndex = kNotListed;
}

void CPathSectorSet::MoveRects(CPathSector* from, CPathSector* to) {
  for (CPathRect* r : from->m_rects) {
    to->m_rects.insert(to->m_rects.end(), r);
    r->m_sector = to;
  }
  // Emptied so that the destructor of the old sector does not clear the new links of the moved
  // rects.
  from->m_rects.clear();
}

void CPathSectorSet::Flood(CPathRect* r) {
  CPathSector* q = NewSector();
  bool isNew = true;
  q->Add(r);
  m_queue.clear();
  m_queue.push_back(r);
  for (size_t head = 0; head < m_queue.size(); ++head) {
    const CPathRect* p = m_queue[head];
    // The neighbour count is held in 8 bits (a rect has fewer than 140).
    const size_t count = p->m_neighbours.size() & 0xFFu;
    for (size_t i = 0; i < count; ++i) {
      CPathRect* n = p->m_neighbours[i];
      CPathSector* e = n->m_sector;
      if (!e) {
        q->Add(n);
        m_queue.push_back(n);
      } else if (e != q) {
        // The smaller side moves, and on a tie the sector met survives. With 3 rects in q and 5 in
        // e, q's rects go to e and the flood continues as e.
        if (e->GetSize() < q->GetSize()) {
          MoveRects(e, q);
          RemoveSector(e);
        } else {
          MoveRects(q, e);
          // A sector made by this flood is not in the list yet, so it is only deleted.
          if (!isNew) Unlist(q);
          delete q;
          q = e;
          isNew = false;
        }
      }
    }
  }
  // A survivor that was met on the way already has its place in the list.
  if (isNew) {
    q->m_listIndex = static_cast<uint32_t>(m_sectors.size());
    m_sectors.push_back(q);
  }
}
