/*
 * Takes a dying rect out of its neighbours' lists and its sector. AddNeighbour links one side
 * only, so callers must link both.
 */
#include "path/core/PathRect.h"

#include <algorithm>

#include "path/core/PathSector.h"

CPathRect::~CPathRect() {
  for (CPathRect* n : m_neighbours) {
    auto it = std::find(n->m_neighbours.begin(), n->m_neighbours.end(), this);
    if (it != n->m_neighbours.end()) n->m_neighbours.erase(it);
  }
  if (m_sector) m_sector->Remove(this);
}

void CPathRect::AddNeighbour(CPathRect* r) {
  if (std::find(m_neighbours.begin(), m_neighbours.end(), r) == m_neighbours.end()) m_neighbours.push_back(r);
}
