/*
 * Rebuilds from the cells what a rect world should hold and compares it with its quadtree,
 * neighbour lists and sectors. A table naming the owner rect of each cell is filled first, and the
 * later stages read it instead of asking the world again. Each stage leans on the ones before, so
 * their order matters. The first mismatch ends the check with a text, and an empty string means
 * that none was found.
 */
#include "path/core/PathRectWorldCheck.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <unordered_map>
#include <vector>

#include "path/core/PathRectWorld.h"

namespace {

std::string Describe(const char* what, int64_t x, int64_t y) {
  char text[128];
  std::snprintf(text, sizeof(text), "%s at (%lld, %lld)", what, static_cast<long long>(x), static_cast<long long>(y));
  return text;
}

}  // namespace

std::string PathCheckRectWorld(const CPathRectWorld& world, bool connectedSectors) {
  const int64_t w = world.GetWidth();
  const int64_t h = world.GetHeight();
  const CPathClearanceGrid& grid = world.GetClearanceGrid();
  std::vector<CPathRect*> rects;
  world.GetQuadTree().CollectAll(rects);
  if (rects.size() != world.GetRectCount()) return "quadtree and rect list differ in size";

  // Owner of every cell.
  std::vector<CPathRect*> owner(static_cast<size_t>(w * h), nullptr);
  std::unordered_map<const CPathRect*, size_t> index;
  for (size_t i = 0; i < rects.size(); ++i) {
    const CPathRect* r = rects[i];
    // With equal counts, a rect stored twice would hide one that the tree lacks, so each pointer
    // may appear once.
    if (!index.emplace(r, i).second) return Describe("rect stored twice", r->x0, r->y0);
    // Tested before the cell loop below, because a rect reaching past the grid would index outside
    // the owner table.
    if (r->x0 >= r->x1 || r->y0 >= r->y1 || r->x1 > w || r->y1 > h) return Describe("bad rect bounds", r->x0, r->y0);
    // The ends are exclusive: a rect from x0 = 10 to x1 = 43 is 33 cells wide and passes, while x1
    // = 44 fails.
    if (r->x1 - r->x0 > 33 || r->y1 - r->y0 > 33) return Describe("rect side over 33", r->x0, r->y0);
    if (r->clearance == 0) return Describe("blocked rect", r->x0, r->y0);
    for (int64_t y = r->y0; y < r->y1; ++y) {
      for (int64_t x = r->x0; x < r->x1; ++x) {
        CPathRect*& o = owner[static_cast<size_t>(y * w + x)];
        if (o) return Describe("cell in two rects", x, y);
        o = rects[i];
      }
    }
  }
  for (int64_t y = 0; y < h; ++y) {
    for (int64_t x = 0; x < w; ++x) {
      const CPathRect* o = owner[static_cast<size_t>(y * w + x)];
      const uint8_t v = grid.GetCell(x, y);
      if (v == 0 && o) return Describe("blocked cell in a rect", x, y);
      if (v != 0 && !o) return Describe("walkable cell in no rect", x, y);
      if (o && o->clearance != v) return Describe("cell class differs from its rect's", x, y);
      // The query uses the cell's centre, so truncation gives back x and y. For a blocked cell the
      // owner is null, and the quadtree must find nothing there either.
      if (world.GetRect({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}) != o)
        return Describe("quadtree finds another rect", x, y);
    }
  }

  // Neighbours: exactly the rects owning a cell of the ring around the rect.
  for (const CPathRect* r : rects) {
    std::set<const CPathRect*> expected;
    // The ring includes the corners. For x0 = 4 and x1 = 6 the loop visits 3 to 6, and the rect's
    // own cells 4 and 5 drop out through o != r.
    for (int64_t y = r->y0 - 1; y <= r->y1; ++y) {
      for (int64_t x = r->x0 - 1; x <= r->x1; ++x) {
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        const CPathRect* o = owner[static_cast<size_t>(y * w + x)];
        if (o && o != r) expected.insert(o);
      }
    }
    const auto& n = r->GetNeighbours();
    const std::set<const CPathRect*> actual(n.begin(), n.end());
    // The set swallows duplicates, so a smaller set than list means a repeated neighbour.
    if (actual.size() != n.size()) return Describe("neighbour listed twice", r->x0, r->y0);
    if (actual != expected) return Describe("neighbours are not the touching rects", r->x0, r->y0);
  }

  // Sectors.
  const auto& sectors = world.GetSectorSet().GetSectors();
  std::set<const CPathSector*> listed(sectors.begin(), sectors.end());
  std::set<uint32_t> ids;
  size_t members = 0;
  for (const CPathSector* s : sectors) {
    if (s->GetId() == 0 || !ids.insert(s->GetId()).second) return "sector id 0 or repeated";
    if (s->GetSize() == 0) return "empty sector listed";
    for (const CPathRect* r : s->GetRects()) {
      if (r->GetSector() != s || !index.count(r)) return Describe("sector member disagrees", r->x0, r->y0);
    }
    members += s->GetSize();
  }
  for (const CPathRect* r : rects) {
    if (!r->GetSector() || !listed.count(r->GetSector())) return Describe("rect without listed sector", r->x0, r->y0);
  }
  // Catches a rect that points to a listed sector whose own set lacks it. No rect is counted
  // twice, since a member must point back to the sector being counted.
  if (members != rects.size()) return "sector members and rects differ in number";
  for (int64_t y = 0; y < h; ++y) {
    for (int64_t x = 0; x < w; ++x) {
      const CPathRect* a = owner[static_cast<size_t>(y * w + x)];
      if (!a) continue;
      // Four of the eight directions are enough, as the opposite four are covered when the other
      // cell is visited.
      const int64_t dx[4] = {1, -1, 0, 1};
      const int64_t dy[4] = {0, 1, 1, 1};
      for (int k = 0; k < 4; ++k) {
        const int64_t nx = x + dx[k];
        const int64_t ny = y + dy[k];
        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        const CPathRect* b = owner[static_cast<size_t>(ny * w + nx)];
        if (b && b->GetSector() != a->GetSector()) return Describe("8-connected cells in two sectors", x, y);
      }
    }
  }
  if (connectedSectors) {
    for (const CPathSector* s : sectors) {
      // The set has a first element because empty sectors were refused above.
      const CPathRect* first = *s->GetRects().begin();
      std::set<const CPathRect*> seen{first};
      std::vector<const CPathRect*> queue{first};
      while (!queue.empty()) {
        const CPathRect* p = queue.back();
        queue.pop_back();
        for (const CPathRect* n : p->GetNeighbours()) {
          if (seen.insert(n).second) queue.push_back(n);
        }
      }
      // Neighbours already proved to share the sector, so the walk cannot leave it, and a smaller
      // count means that some members were not reached.
      if (seen.size() != s->GetSize()) return Describe("sector not connected", first->x0, first->y0);
    }
  }
  return {};
}
