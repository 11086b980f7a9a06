/*
 * Sorts the triangles of a 32 x 32 cell block by the set of textures at their corners and keeps
 * ready vertices for each set. BuildGeometry first files the triangles under their combination
 * with a slot code, then expands them into vertices; GetCombinationVertices later copies a
 * finished list out. Heights live twice, in those vertices and in the corner stream, and
 * LoadHeights refreshes both from the height field. Texture or combination changes need
 * BuildGeometry, while height changes need only ReloadHeights.
 */
#include "trn/TrnSectorAtom.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "dsp/DspVertices.h"
#include "geo/TrnHeightField.h"
#include "trn/TrnCombinationTable.h"
#include "trn/TrnData.h"
#include "trn/TrnVertices.h"

namespace {

// The shaders decode the slot value by its fraction; this is the float just
// below 1/3 (0x3EAAAAAB), so that 3 x the fraction stays below the next integer.
const float kThird = std::bit_cast<float>(0x3EAAAAA7u);

// Corner offsets of the four patterns, in vertex order.
constexpr int32_t kPatternCorners[4][3][2] = {
    {{1, 0}, {0, 0}, {1, 1}},
    {{0, 1}, {1, 1}, {0, 0}},
    {{0, 0}, {0, 1}, {1, 0}},
    {{1, 1}, {1, 0}, {0, 1}},
};

// a counts thirds and b whole units, with one element per triangle corner.
struct SSlotPairs {
  int8_t a[3];
  int8_t b[3];
};

// (a, b) for each corner of every code; codes with a rank of 3 hold (-1, -1).
constexpr SSlotPairs MakePair(int a0, int b0, int a1, int b1, int a2, int b2) {
  // Arguments come corner by corner, but the struct groups them by component.
  return {{int8_t(a0), int8_t(a1), int8_t(a2)}, {int8_t(b0), int8_t(b1), int8_t(b2)}};
}
constexpr SSlotPairs kNone = MakePair(-1, -1, -1, -1, -1, -1);
// The index is the code itself, rank0 + 4 x rank1 + 16 x rank2, so the kNone rows must stay to
// hold the places of codes with a digit of 3. Ranks up to 2 end at 2 + 8 + 32 = 42.
constexpr SSlotPairs kSlotPairs[CTrnSectorAtom::kSlotCodes] = {
    MakePair(2, 0, 3, 1, 2, 1),  // 0
    MakePair(1, 1, 2, 0, 2, 1),  // 1
    MakePair(3, 2, 2, 1, 3, 1),  // 2
    kNone,
    MakePair(2, 1, 1, 1, 2, 0),  // 4
    MakePair(1, 2, 1, 1, 2, 1),  // 5
    MakePair(2, 2, 1, 2, 2, 1),  // 6
    kNone,
    MakePair(3, 1, 3, 2, 2, 1),  // 8
    MakePair(1, 2, 2, 2, 2, 1),  // 9
    MakePair(3, 2, 2, 2, 2, 1),  // 10
    kNone, kNone, kNone, kNone, kNone,
    MakePair(2, 0, 2, 1, 1, 1),  // 16
    MakePair(1, 1, 2, 1, 1, 2),  // 17
    MakePair(2, 2, 2, 1, 1, 2),  // 18
    kNone,
    MakePair(2, 1, 1, 2, 1, 1),  // 20
    MakePair(1, 1, 1, 2, 0, 2),  // 21
    MakePair(2, 3, 1, 3, 1, 2),  // 22
    kNone,
    MakePair(2, 1, 2, 2, 1, 2),  // 24
    MakePair(1, 2, 2, 3, 1, 3),  // 25
    MakePair(2, 2, 2, 3, 1, 2),  // 26
    kNone, kNone, kNone, kNone, kNone,
    MakePair(2, 1, 3, 1, 3, 2),  // 32
    MakePair(1, 2, 2, 1, 2, 2),  // 33
    MakePair(2, 2, 2, 1, 3, 2),  // 34
    kNone,
    MakePair(2, 1, 1, 2, 2, 2),  // 36
    MakePair(1, 3, 1, 2, 2, 3),  // 37
    MakePair(2, 3, 1, 2, 2, 2),  // 38
    kNone,
    MakePair(2, 1, 3, 2, 2, 2),  // 40
    MakePair(1, 2, 2, 2, 2, 3),  // 41
    MakePair(2, 2, 3, 2, 2, 3),  // 42
};

// Position of the texture in the combination, or 3 when it is not among the three entries.
uint32_t Rank(const STrnCombination& combination, uint32_t texture) {
  uint32_t rank = 0;
  while (rank < 3 && combination.textures[rank] != texture) ++rank;
  return rank;
}

}  // namespace

// Code 0 at corner 1 has the pair (3, 1): three reduced thirds plus 1 come out just below 2, so
// the whole part is still 1. The code must be below kSlotCodes, as the table is indexed directly.
float CTrnSectorAtom::SlotValue(uint32_t code, uint32_t corner) {
  const SSlotPairs& p = kSlotPairs[code];
  return float(p.a[corner]) * kThird + float(p.b[corner]);
}

CTrnSectorAtom::CTrnSectorAtom(CTrnData& data, const STrnSectorOrigin& origin)
    : CTrnSector(data, origin, kSize, kSize),
      m_heightStream(std::make_unique<CDspSingleScalarVertices>(kCorners * kCorners, 0)) {
  // No lists exist yet, so this fills only the 1089 stream heights. It relies on the base class
  // having set the origin cells and on the stream having been created.
  LoadHeights();
}

CTrnSectorAtom::~CTrnSectorAtom() = default;

uint32_t CTrnSectorAtom::GetCombinationVertices(uint32_t combination, STrnVertex* destination, uint32_t room) const {
  const auto it = m_lists.find(combination);
  if (it == m_lists.end()) return 0;
  const uint32_t count = static_cast<uint32_t>(it->second.vertices.size());
  // Too little room copies nothing, so a caller cannot tell it from a missing list by the result.
  if (room < count) return 0;
  std::copy(it->second.vertices.begin(), it->second.vertices.end(), destination);
  return count;
}

void CTrnSectorAtom::BindHeightStream(CDspView* view) const { m_heightStream->SetStream(view, 1); }

void CTrnSectorAtom::CountCombinations(CTrnCombinationCounts& counts) const {
  for (const auto& [index, list] : m_lists) counts.Add(index, static_cast<uint32_t>(list.triangles.size()));
}

// An atom gets no children, which makes ComputeBox take its box from the height field.
void CTrnSectorAtom::Build() { ComputeBox(false); }

void CTrnSectorAtom::BuildGeometry(const CTrnCombinationTable& combinations) {
  m_lists.clear();
  const STrnTextureIndexMap& map = m_data.GetTextureMap();
  // Cells stop two short of the data's extent: a width of 130 ends at cell 127, whose right-hand
  // corner is 128.
  const int32_t xEnd = std::min(m_x1, int32_t(m_data.GetWidth()) - 2);
  const int32_t yEnd = std::min(m_y1, int32_t(m_data.GetHeight()) - 2);
  for (int32_t y = m_y0; y < yEnd; ++y) {
    for (int32_t x = m_x0; x < xEnd; ++x) {
      const uint32_t c0 = map.At(x, y);
      const uint32_t c1 = map.At(x + 1, y);
      const uint32_t c2 = map.At(x, y + 1);
      const uint32_t c3 = map.At(x + 1, y + 1);
      // Parity flips the diagonal between neighbouring cells: even cells are cut from c0 to c3,
      // odd ones from c1 to c2. The corner order here must match kPatternCorners, because the
      // code's ranks are later applied to those offsets; cell (3, 4) has p = 1 and uses patterns 2
      // and 3.
      const uint32_t p = uint32_t(x & 1) ^ uint32_t(y & 1);
      const uint32_t corners[2][3] = {{p ? c0 : c1, p ? c2 : c0, p ? c1 : c3}, {p ? c3 : c2, p ? c1 : c3, p ? c2 : c0}};
      for (uint32_t t = 0; t < 2; ++t) {
        const uint32_t* k = corners[t];
        // An index above 31 (an edited grid) has no texture to blend: the
        // triangle is left out rather than shifted past the mask.
        if (k[0] >= CTrnData::kTextureCount || k[1] >= CTrnData::kTextureCount || k[2] >= CTrnData::kTextureCount) {
          continue;
        }
        // Equal corners set the same bit, so the order and repetition of textures do not affect
        // the lookup. Corners 2, 5, 5 give the mask 0x24, and if the entry lists 2 and then 5, the
        // code is 0 + 4 + 16 = 20.
        const uint32_t combination = combinations.Find((1u << k[0]) | (1u << k[1]) | (1u << k[2]));
        const STrnCombination& entry = combinations.Get(combination);
        const uint32_t code = Rank(entry, k[0]) + 4 * Rank(entry, k[1]) + 16 * Rank(entry, k[2]);
        SList& list = m_lists[combination];
        if (list.triangles.empty()) list.triangles.reserve(5);
        list.triangles.push_back({uint16_t(x), uint16_t(y), uint16_t(2 * p + t), uint16_t(code)});
      }
    }
  }
  // Vertices wait for a second pass, when the triangle counts are final and each array can be
  // sized once.
  const CTrnHeightField& field = m_data.GetHeightField();
  for (auto& [index, list] : m_lists) {
    list.vertices.resize(3 * list.triangles.size());
    STrnVertex* v = list.vertices.data();
    for (const STriangle& tri : list.triangles) {
      for (uint32_t k = 0; k < 3; ++k, ++v) {
        const int32_t cx = tri.x + kPatternCorners[tri.pattern][k][0];
        const int32_t cy = tri.y + kPatternCorners[tri.pattern][k][1];
        v->x = int16_t(cx);
        v->y = int16_t(cy);
        v->slot = SlotValue(tri.code, k);
        v->height = field.GetSample(uint32_t(cx), uint32_t(cy));
      }
    }
  }
}

bool CTrnSectorAtom::RebuildGeometry(const STrnCellRect& rect, const CTrnCombinationTable& combinations) {
  if (!rect.Overlaps(GetRect())) return false;
  // Any overlap rebuilds the whole leaf; the box is left alone, since it depends on heights only.
  BuildGeometry(combinations);
  return true;
}

bool CTrnSectorAtom::ReloadHeights(const STrnCellRect& rect) {
  if (!rect.Overlaps(GetRect())) return false;
  LoadHeights();
  ComputeBox(false);
  return true;
}

void CTrnSectorAtom::LoadHeights() {
  const CTrnHeightField& field = m_data.GetHeightField();
  // Each vertex keeps its absolute corner, so its height can be looked up again without touching
  // slots or triangle order.
  for (auto& [index, list] : m_lists) {
    for (STrnVertex& v : list.vertices) v.height = field.GetSample(uint32_t(v.x), uint32_t(v.y));
  }
  float* heights = nullptr;
  // Without a device the stream keeps its old heights.
  if (!m_heightStream->LockAll(heights)) return;
  for (uint32_t r = 0; r < kCorners; ++r) {
    for (uint32_t c = 0; c < kCorners; ++c) {
      // Rows are 33 heights long: corner c = 1, r = 2 goes to element 67.
      heights[r * kCorners + c] = field.GetSample(uint32_t(m_x0) + c, uint32_t(m_y0) + r);
    }
  }
  m_heightStream->Unlock();
}
