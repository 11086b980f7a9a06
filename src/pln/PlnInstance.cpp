/*
 * Answers, for one tree, what to draw at the current level of detail: triangle counts, fades and
 * billboard quads. The tree writes its answer into a geometry record owned by the resource, and
 * the results are read from there. The resource also remembers whose leaves the record holds, so
 * ComputeLod has to run before the queries of a new frame to drop them.
 */
#include "pln/PlnInstance.h"

#include "pln/PlnMain.h"
#include "pln/PlnResource.h"
#include "pln/TreeRT/TreeRT.h"

namespace {

// Triangles and fade of the level the record's part shows, when the
// resource has a non-empty strip for it.
bool PlnStripLod(const SGeometryStrips& part, const std::vector<uint16_t>& counts, int32_t& drawCount, float& fade) {
  // Written as a negated comparison so that NaN is refused along with zero and negative values.
  if (!(part.alphaTest > 0.0f) || counts.empty()) return false;
  if (part.lodLevel < 0 || static_cast<size_t>(part.lodLevel) >= counts.size()) return false;
  const uint16_t n = counts[static_cast<size_t>(part.lodLevel)];
  if (n < 3) return false;
  // A strip of n indices makes n - 2 triangles, so 10 indices give 8.
  drawCount = n - 2;
  fade = part.alphaTest / 255.0f;
  return true;
}

}  // namespace

CPlnInstanceST::CPlnInstanceST(CPlnResourceST& resource, std::unique_ptr<CTreeRT> tree)
    : CPlnInstance(&resource), m_st(resource), m_tree(std::move(tree)) {}

// The resource knows the leaf holder by its address, so the mark must go before the address can be
// reused.
CPlnInstanceST::~CPlnInstanceST() { m_st.ForgetLeavesOf(this); }

bool CPlnInstanceST::GetBranchLod(int32_t& drawCount, float& fade) {
  STreeGeometry& g = m_st.Geometry();
  m_tree->GetGeometry(g, CTreeRT::kBranches, -1, -1, -1);
  return PlnStripLod(g.branches, m_st.GetBranchIndexCounts(), drawCount, fade);
}

bool CPlnInstanceST::GetFrondLod(int32_t& drawCount, float& fade) {
  STreeGeometry& g = m_st.Geometry();
  m_tree->GetGeometry(g, CTreeRT::kFronds, -1, -1, -1);
  return PlnStripLod(g.fronds, m_st.GetFrondIndexCounts(), drawCount, fade);
}

bool CPlnInstanceST::GetLeafLod(int level, float& fade, int32_t& drawCount) {
  // One fetch answers every leaf level of the frame's level of detail.
  const STreeGeometry* held = m_st.LeavesOf(this);
  if (!held) {
    STreeGeometry& g = m_st.Geometry();
    m_tree->GetGeometry(g, CTreeRT::kLeaves, -1, -1, -1);
    m_st.SetLeavesOf(this);
    held = &g;
  }
  const STreeGeometry& g = *held;
  for (const SLeafGeometry* part : {&g.leaves0, &g.leaves1}) {
    if (part->level != level) continue;
    // The first part with a matching level decides; if it is hidden or empty, the other part is
    // not tried.
    if (!part->visible || part->leafCount == 0) return false;
    fade = part->alphaTest / 255.0f;
    // Two triangles per leaf: 50 leaves give 100.
    drawCount = 2 * static_cast<int32_t>(part->leafCount);
    return true;
  }
  return false;
}

void CPlnInstanceST::AddBillboards(CPlnMain& main) {
  STreeGeometry& g = m_st.Geometry();
  m_tree->GetGeometry(g, CTreeRT::kBillboards, -1, -1, -1);
  const STreeBillboard& b = g.billboard0;
  if (!b.visible || !b.corners || !b.texCoords) return;
  // The fraction is dropped and the low eight bits kept: 84.7 gives 84, and the colour becomes
  // 0x54FFFFFF.
  const auto alpha = static_cast<uint32_t>(static_cast<int>(b.alphaTest)) & 0xFFu;
  SPlnBillboardVertex quad[4];
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 3; ++k) quad[i].position[k] = b.corners[3 * i + k];
    quad[i].diffuse = (alpha << 24) | 0xFFFFFFu;
    quad[i].tex[0] = b.texCoords[2 * i];
    quad[i].tex[1] = b.texCoords[2 * i + 1];
  }
  const float* position = m_tree->GetTreePosition();
  main.AddBillboard(m_st.GetCompositeName(), position, quad);
  // The second quad crosses the first: a corner at x 3, z 0 moves to x 0, z 3. The swap works in
  // place, so the first quad is handed over before it.
  for (SPlnBillboardVertex& v : quad) std::swap(v.position[0], v.position[2]);
  main.AddBillboard(m_st.GetCompositeName(), position, quad);
}

void CPlnInstanceST::ComputeLod() {
  m_st.ForgetLeavesOf(this);
  m_tree->ComputeLodLevel();
}
