/*
 * Makes blocking maps from a seed or from text, and simple geometry to place on them.
 * PathTestMakeMap turns the density into a target number of blocked cells and passes it, with one
 * random generator, to the maker for the kind. Boxes and blobs add cells up to the target, while a
 * maze starts with all its walls and removes some. The number and order of random draws are part
 * of the result: changing them changes the map that a seed gives.
 */
#include "PathTestMaps.h"

#include <algorithm>
#include <cmath>

// Cells outside the map are ignored, so callers may draw past the edge. Column 37 is bit 5 of the
// second word in its row.
void SPathTestMap::SetBlocked(uint32_t x, uint32_t y, bool blocked) {
  if (x >= width || y >= height) return;
  uint32_t& word = words[size_t{y} * stride + x / 32];
  if (blocked) {
    word |= 1u << (x % 32);
  } else {
    word &= ~(1u << (x % 32));
  }
}

uint32_t SPathTestMap::CountBlocked() const {
  uint32_t n = 0;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) n += IsBlocked(x, y) ? 1 : 0;
  }
  return n;
}

uint64_t CPathTestRandom::Next() {
  // The odd increment takes the state through all 2^64 values before it repeats; the lines below
  // only scramble the copy that is returned.
  uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

const char* PathTestMapKindName(EPathTestMapKind kind) {
  switch (kind) {
    case EPathTestMapKind::kBoxes:
      return "boxes";
    case EPathTestMapKind::kBlobs:
      return "blobs";
    case EPathTestMapKind::kMaze:
      return "maze";
  }
  return "?";
}

namespace {

// Rectangles of 1 to 8 cells a side until the density is reached.
void MakeBoxes(SPathTestMap& m, uint64_t target, CPathTestRandom& rnd) {
  uint64_t blocked = 0;
  while (blocked < target) {
    const uint32_t w = 1 + rnd.Below(8);
    const uint32_t h = 1 + rnd.Below(8);
    const uint32_t x0 = rnd.Below(m.width);
    const uint32_t y0 = rnd.Below(m.height);
    // Boxes are cut off at the right and lower edges. Testing the target in both loops stops in
    // the middle of a box, so the final count is exact.
    for (uint32_t y = y0; y < std::min(y0 + h, m.height) && blocked < target; ++y) {
      for (uint32_t x = x0; x < std::min(x0 + w, m.width) && blocked < target; ++x) {
        // Only cells that were still free count, as boxes may overlap.
        if (!m.IsBlocked(x, y)) ++blocked;
        m.SetBlocked(x, y, true);
      }
    }
  }
}

// Round blobs of radius 1 to 6 with ragged rims.
void MakeBlobs(SPathTestMap& m, uint64_t target, CPathTestRandom& rnd) {
  uint64_t blocked = 0;
  while (blocked < target) {
    // Signed, because the blob's square may start left of or above the map.
    const int64_t r = 1 + rnd.Below(6);
    const int64_t cx = rnd.Below(m.width);
    const int64_t cy = rnd.Below(m.height);
    for (int64_t y = cy - r; y <= cy + r && blocked < target; ++y) {
      for (int64_t x = cx - r; x <= cx + r && blocked < target; ++x) {
        if (x < 0 || y < 0 || x >= m.width || y >= m.height) continue;
        const int64_t d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        // Cells beyond the radius are skipped, and those in the outermost ring are dropped one
        // time in three. With radius 3 the ring has squared distances 5 to 9.
        if (d2 > r * r || (d2 > (r - 1) * (r - 1) && rnd.Below(3) == 0)) continue;
        if (!m.IsBlocked(uint32_t(x), uint32_t(y))) ++blocked;
        m.SetBlocked(uint32_t(x), uint32_t(y), true);
      }
    }
  }
}

// A perfect maze on a lattice of period s (walls one cell thick), with the
// largest period that still reaches the density, then walls knocked down
// at random (making loops) until it is reached.
void MakeMaze(SPathTestMap& m, uint64_t target, CPathTestRandom& rnd) {
  uint32_t s = 4;
  for (uint32_t p : {16u, 12u, 10u, 8u, 6u, 5u, 4u}) {
    // A p by p tile has 2p - 1 wall cells. For a density of 0.2, period 10 gives only 0.19, so 8
    // is taken with 15/64, about 0.23. Above 7/16 no period qualifies and s stays 4.
    if (double(2 * p - 1) / double(p * p) * m.width * m.height >= double(target)) {
      s = p;
      break;
    }
  }
  const uint32_t cw = std::max<uint32_t>(1, m.width / s);
  const uint32_t ch = std::max<uint32_t>(1, m.height / s);
  // Walls: every lattice line, then carve a spanning tree.
  for (uint32_t y = 0; y < m.height; ++y) {
    for (uint32_t x = 0; x < m.width; ++x) m.SetBlocked(x, y, x % s == s - 1 || y % s == s - 1);
  }
  std::vector<uint8_t> seen(size_t{cw} * ch, 0);
  std::vector<uint32_t> stack{0};
  seen[0] = 1;
  // Wall segments still standing, as (cell, direction 0 right / 1 down).
  std::vector<uint32_t> standing;
  // Opens a wall segment; the number of cells freed.
  auto open = [&](uint32_t cell, uint32_t dir) {
    const uint32_t cx = cell % cw;
    const uint32_t cy = cell / cw;
    uint64_t freed = 0;
    // Frees s - 1 cells and leaves the post where the lattice lines cross. With s = 4, the right
    // wall of cell 0 is x = 3, y = 0 to 2.
    for (uint32_t k = 0; k + 1 < s; ++k) {
      const uint32_t x = dir == 0 ? cx * s + s - 1 : cx * s + k;
      const uint32_t y = dir == 0 ? cy * s + k : cy * s + s - 1;
      freed += m.IsBlocked(x, y) ? 1 : 0;
      m.SetBlocked(x, y, false);
    }
    return freed;
  };
  std::vector<uint8_t> opened(size_t{cw} * ch * 2, 0);
  // Depth-first carving: the cell on top of the stack opens a wall to a random unseen neighbour,
  // or is popped when it has none. Each cell is entered once, so exactly one route joins any two
  // cells.
  while (!stack.empty()) {
    const uint32_t cell = stack.back();
    const uint32_t cx = cell % cw;
    const uint32_t cy = cell / cw;
    uint32_t options[4];
    uint32_t n = 0;
    if (cx + 1 < cw && !seen[cell + 1]) options[n++] = 0;
    if (cy + 1 < ch && !seen[cell + cw]) options[n++] = 1;
    if (cx > 0 && !seen[cell - 1]) options[n++] = 2;
    if (cy > 0 && !seen[cell - cw]) options[n++] = 3;
    if (n == 0) {
      stack.pop_back();
      continue;
    }
    const uint32_t d = options[rnd.Below(n)];
    const uint32_t next = d == 0 ? cell + 1 : d == 1 ? cell + cw : d == 2 ? cell - 1 : cell - cw;
    // A wall belongs to the cell on its left or above it. Going left from cell 5 to 4 therefore
    // opens the right wall of cell 4, and d % 2 turns left into right and up into down.
    const uint32_t wallCell = d < 2 ? cell : next;
    open(wallCell, d % 2);
    opened[size_t{wallCell} * 2 + d % 2] = 1;
    seen[next] = 1;
    stack.push_back(next);
  }
  // Lists only walls between two cells of the lattice, so the closing walls along its right and
  // lower sides are never knocked down.
  for (uint32_t cell = 0; cell < cw * ch; ++cell) {
    if (cell % cw + 1 < cw && !opened[size_t{cell} * 2]) standing.push_back(cell * 2);
    if (cell / cw + 1 < ch && !opened[size_t{cell} * 2 + 1]) standing.push_back(cell * 2 + 1);
  }
  uint64_t blocked = m.CountBlocked();
  // A whole segment goes at a time, so the count can end up to s - 2 below the target: with s = 4
  // and a target of 100, 101 may drop to 98.
  while (blocked > target && !standing.empty()) {
    const uint32_t i = rnd.Below(static_cast<uint32_t>(standing.size()));
    const uint32_t seg = standing[i];
    // The last entry fills the gap, which removes a segment without shifting the rest.
    standing[i] = standing.back();
    standing.pop_back();
    blocked -= open(seg / 2, seg % 2);
  }
}

}  // namespace

SPathTestMap PathTestMakeMap(EPathTestMapKind kind, uint32_t width, uint32_t height, float density, uint64_t seed) {
  SPathTestMap m(width, height);
  CPathTestRandom rnd(seed);
  // The upper limit leaves free cells at any target, so the box and blob loops can always reach
  // it.
  const float d = std::clamp(density, 0.0f, 0.9f);
  // Multiplied as doubles, so large sides do not overflow 32 bits. A density of 0.25 on 64 by 64
  // cells gives 1024.
  const uint64_t target = static_cast<uint64_t>(double(d) * width * height);
  // Returning early for an empty map also keeps Below from dividing by a zero width or height.
  if (width == 0 || height == 0 || target == 0) return m;
  switch (kind) {
    case EPathTestMapKind::kBoxes:
      MakeBoxes(m, target, rnd);
      break;
    case EPathTestMapKind::kBlobs:
      MakeBlobs(m, target, rnd);
      break;
    case EPathTestMapKind::kMaze:
      MakeMaze(m, target, rnd);
      break;
  }
  return m;
}

SPathTestMap PathTestReadMap(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t pos = 0;
  // The <= lets a text ending in a newline add one empty last line, which is trimmed below with
  // any other blank lines at the end. Blank lines further up stay as free rows.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    pos = end + 1;
  }
  auto header = std::find(lines.begin(), lines.end(), std::string_view("map"));
  if (header != lines.end()) lines.erase(lines.begin(), header + 1);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  size_t width = 0;
  // The longest line sets the width; cells past the end of a shorter line stay free.
  for (std::string_view l : lines) width = std::max(width, l.size());
  SPathTestMap m(static_cast<uint32_t>(width), static_cast<uint32_t>(lines.size()));
  for (uint32_t y = 0; y < lines.size(); ++y) {
    for (uint32_t x = 0; x < lines[y].size(); ++x) {
      const char c = lines[y][x];
      m.SetBlocked(x, y, c == '#' || c == '@' || c == 'O' || c == 'T' || c == 'X');
    }
  }
  return m;
}

CGeoMesh PathTestFlatMesh(float halfX, float halfZ) {
  CGeoMesh mesh;
  mesh.GetVertices() = {{-halfX, 0, -halfZ, 1}, {halfX, 0, -halfZ, 1}, {halfX, 0, halfZ, 1}, {-halfX, 0, halfZ, 1}};
  mesh.GetIndices() = {0, 1, 2, 0, 2, 3};
  return mesh;
}

CGeoTransform PathTestPlacement(float x, float z, float yaw) {
  // Only the entries that mix x and z are written, the others keep what the default constructor
  // gives them. A yaw of a quarter turn puts -1 in m[0][2] and 1 in m[2][0].
  CGeoMatrix33 r;
  r.m[0][0] = std::cos(yaw);
  r.m[0][2] = -std::sin(yaw);
  r.m[2][0] = std::sin(yaw);
  r.m[2][2] = std::cos(yaw);
  return CGeoTransform(r, CGeoVector3(x, 0.0f, z));
}
