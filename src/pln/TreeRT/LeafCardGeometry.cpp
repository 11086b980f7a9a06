/*
 * Flattens each level's leaf list into parallel arrays and fills the corner tables those arrays
 * point into. Init comes first, with hasWind and staticLighting already set, since they decide
 * which arrays exist. GetLod computes a level's corners on first use and hands out raw pointers;
 * InvalidateCorners makes the next call compute them again. A card number is twice the texture
 * number, plus one for the mirrored card, and card * groups + group is its table entry. The
 * corner, phase and texture coordinate tables stay in the settings, which must outlive this
 * object.
 */
#include "pln/TreeRT/LeafCardGeometry.h"

#include <algorithm>
#include <stdexcept>

#include "pln/TreeRT/StripGeometry.h"
#include "pln/TreeRT/TreeRTContext.h"
#include "pln/TreeRT/WindState.h"

void CLeafCardGeometry::Init(std::vector<CLeafList>& levels, CLeafSettings& settings) {
  const size_t textures = settings.textures.size();
  const size_t groups = static_cast<size_t>(std::max(settings.rockingGroups, 1));
  // The leaf rotations take indices 0 to 29: one per card type and rocking group.
  if (2 * textures * groups > kMaxRotations) throw std::runtime_error("too many leaf card rotations");
  rockingGroups = static_cast<uint16_t>(groups);
  textureCount = static_cast<uint16_t>(textures);
  m_rockingPhases = &settings.rockingPhases;
  m_cornerTables = &settings.cornerTables;
  m_texCoordTable = &settings.texCoordTable;
  m_sizes.clear();
  m_pivots.clear();
  for (const CLeafTexture& t : settings.textures) {
    m_sizes.insert(m_sizes.end(), {t.size.x, t.size.y, t.size.z});
    m_pivots.insert(m_pivots.end(), {t.origin.x, t.origin.y, t.origin.z});
  }
  // Each texture and group takes 32 floats: a plain and a mirrored card of 16 each.
  m_cardTableCopy.assign(textures * groups * 32, 0.0f);
  m_levels.clear();
  m_levels.resize(levels.size());
  lodCount = static_cast<uint16_t>(levels.size());
  for (size_t lod = 0; lod < levels.size(); ++lod) {
    const CLeafList& list = levels[lod];
    if (list.size() > kMaxLeavesPerLevel) throw std::runtime_error("leaves exceed 65535");
    SLevel& level = m_levels[lod];
    level.leafCount = static_cast<uint16_t>(list.size());
    std::vector<float>* corners = lod < m_cornerTables->size() ? &(*m_cornerTables)[lod] : nullptr;
    for (const auto& leaf : list) {
      const size_t card = leaf->cardType;
      const size_t group = static_cast<size_t>(leaf->rockingGroup);
      // Stored leaves name their card and group: both must lie in the tables.
      if (card >= 2 * textures || leaf->rockingGroup < 0 || group >= groups) {
        throw std::runtime_error("leaf card type or rocking group out of range");
      }
      level.textureIndices.push_back(static_cast<uint8_t>(card));
      level.cardIndices.push_back(static_cast<uint8_t>(card * groups + group));
      const STreeVec3 p = leaf->position.ToOutput();
      level.positions.insert(level.positions.end(), {p.x, p.y, p.z});
      level.texCoordPointers.push_back(m_texCoordTable->size() >= 8 * (card + 1) ? &(*m_texCoordTable)[8 * card] : nullptr);
      // With 3 groups, card 5 in group 2 is entry 17 and starts at float 272. If the table is too
      // short for the entry, the leaf gets a null pointer. These pointers go stale if the table is
      // resized.
      const size_t entry = 16 * (groups * card + group);
      level.cornerPointers.push_back(corners && corners->size() >= entry + 16 ? &(*corners)[entry] : nullptr);
      level.colors.push_back(leaf->color);
      if (hasWind) {
        level.restPositions.insert(level.restPositions.end(), {p.x, p.y, p.z});
        // The weight is turned round: 0.25 on the leaf is stored as 0.75, the share of the
        // matrix's movement that ComputeWindPositions applies.
        level.windWeights.push_back(1.0f - leaf->windWeight);
        level.windMatrixIndices.push_back(m_wind->MapMatrix(leaf->windMatrix));
      }
      if (!staticLighting) {
        const STreeVec3 n = leaf->normal.ToOutput(), b = leaf->binormal.ToOutput(), t = leaf->tangent.ToOutput();
        level.normals.insert(level.normals.end(), {n.x, n.y, n.z});
        level.binormals.insert(level.binormals.end(), {b.x, b.y, b.z});
        level.tangents.insert(level.tangents.end(), {t.x, t.y, t.z});
      }
    }
  }
}

// Overwrites a texture's 16 floats in place, so pointers already taken into the table stay good.
// Texture 2 starts at float 32. A null rectangle, a negative number or one beyond the table
// changes nothing.
void CLeafCardGeometry::SetTexCoords(int texture, const float rect[8]) {
  if (!m_texCoordTable || !rect || texture < 0) return;
  const size_t at = 16 * static_cast<size_t>(texture);
  if (m_texCoordTable->size() < at + 16) return;
  const float f = m_context->invertTextureT ? -1.0f : 1.0f;
  const float ua = rect[0], va = rect[1], ub = rect[2], vb = rect[3], uc = rect[4], vc = rect[5], ud = rect[6],
              vd = rect[7];
  // The second half is the mirrored card: u is swapped within each pair of corners while v stays.
  const float values[16] = {ua, f * va, ub, f * vb, uc, f * vc, ud, f * vd,
                            ub, f * va, ua, f * vb, ud, f * vc, uc, f * vd};
  std::copy(values, values + 16, m_texCoordTable->begin() + static_cast<std::ptrdiff_t>(at));
}

// Leaves the output untouched if the level does not exist or Init has not run. The angles and
// sizeIncrease matter only when the corners are not cached, so new values need InvalidateCorners
// first.
void CLeafCardGeometry::GetLod(SLeafGeometry& out, uint16_t lod, float angleA, float angleB, float sizeIncrease) {
  if (lod >= lodCount || !m_cornerTables || !m_texCoordTable || !m_rockingPhases || lod >= m_cornerTables->size()) return;
  SLevel& level = m_levels[lod];
  if (!level.cornersComputed) {
    if (m_wind->leafMethod == 1) ComputeWindPositions(lod);
    // Level 2 with a sizeIncrease of 0.2 gives cards 1.4 times their size; level 0 stays at 1.
    const float s = lod == 0 ? 1.0f : static_cast<float>(lod) * sizeIncrease + 1.0f;
    std::vector<float>& table = (*m_cornerTables)[lod];
    const size_t groups = rockingGroups;
    for (size_t i = 0; i < 2u * textureCount; ++i) {
      const size_t t = i / 2;
      float px = m_pivots[3 * t];
      const float py = m_pivots[3 * t + 1];
      // Mirroring moves the pivot to the other side. At width 4 and pivot 0.25 the card runs from
      // 3 to -1 along z, and mirrored from 1 to -3.
      if (i % 2 == 1) px = 1.0f - px;
      const float w = m_sizes[3 * t], h = m_sizes[3 * t + 1];
      const float c[4][3] = {{0, s * (1 - py) * h, s * (1 - px) * w},
                             {0, s * (1 - py) * h, -s * px * w},
                             {0, -s * py * h, -s * px * w},
                             {0, -s * py * h, s * (1 - px) * w}};
      for (size_t j = 0; j < groups; ++j) {
        float r[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        const int index = static_cast<int>(j + i * groups);
        if (m_wind->rockingTableLength == 0) {
          const float phase = j < m_rockingPhases->size() ? (*m_rockingPhases)[j] : 0.0f;
          // The factor i + 1 gives cards that share a group different phases. A group without a
          // phase uses 0.
          m_wind->RockLeaf(angleA, angleB, index, static_cast<float>(i + 1) * phase, r);
        } else {
          m_wind->OrientLeaf(angleA, angleB, index, r);
        }
        float* entry = &table[16 * (i * groups + j)];
        for (int k = 0; k < 4; ++k) {
          for (int col = 0; col < 3; ++col) {
            // Each corner is a row vector times the rotation. Corners lie four floats apart, and
            // the fourth is not written here.
            entry[4 * k + col] = c[k][0] * r[col] + c[k][1] * r[3 + col] + c[k][2] * r[6 + col];
          }
        }
      }
    }
    level.cornersComputed = true;
  }
  out.visible = true;
  out.level = lod;
  out.leafCount = level.leafCount;
  out.textureIndices = level.textureIndices.data();
  out.cardIndices = level.cardIndices.data();
  out.positions = level.positions.data();
  out.texCoordPointers = level.texCoordPointers.data();
  out.cornerPointers = level.cornerPointers.data();
  out.colors = level.colors.data();
  // Arrays that Init left empty are handed out as null, so the reader can tell that the data is
  // absent.
  out.normals = level.normals.empty() ? nullptr : level.normals.data();
  out.binormals = level.binormals.empty() ? nullptr : level.binormals.data();
  out.tangents = level.tangents.empty() ? nullptr : level.tangents.data();
  out.windWeights = level.windWeights.empty() ? nullptr : level.windWeights.data();
  out.windMatrixIndices = level.windMatrixIndices.empty() ? nullptr : level.windMatrixIndices.data();
}

void CLeafCardGeometry::InvalidateCorners() {
  for (SLevel& level : m_levels) level.cornersComputed = false;
}

// Refreshes the member copy from level 0 and returns it, so the caller does not hold a pointer
// into the live table. The count is the size of the copy in floats.
const float* CLeafCardGeometry::GetCardTable(uint32_t& count) {
  count = static_cast<uint32_t>(m_cardTableCopy.size());
  if (m_cornerTables && !m_cornerTables->empty()) {
    const std::vector<float>& level0 = (*m_cornerTables)[0];
    std::copy_n(level0.begin(), std::min(level0.size(), m_cardTableCopy.size()), m_cardTableCopy.begin());
  }
  return m_cardTableCopy.data();
}

void CLeafCardGeometry::Transform(const float m[16]) {
  for (SLevel& level : m_levels) {
    TreeTransformPoints(level.positions, m);
    // Rest positions must move as well, or the next ComputeWindPositions would put the leaves back
    // where they were.
    if (hasWind) TreeTransformPoints(level.restPositions, m);
  }
  // Only m[0] reaches the card sizes, which fits a uniform scale without rotation.
  for (float& s : m_sizes) s *= m[0];
}

void CLeafCardGeometry::ComputeExtents(CTreeExtents& box) const {
  std::vector<float> radius(textureCount, 0.0f);
  for (size_t t = 0; t < textureCount; ++t) {
    const float w = m_sizes[3 * t], h = m_sizes[3 * t + 1];
    const float px = m_pivots[3 * t] * w, py = m_pivots[3 * t + 1] * h;
    const float corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    for (const auto& c : corners) {
      const float dx = c[0] - px, dy = c[1] - py;
      // Keeps the distance from the pivot to the farthest corner, which no turn about the pivot
      // can change. A 4 by 2 card with its pivot at the middle of the bottom edge gets about 2.83.
      radius[t] = std::max(radius[t], TreeFastSqrt(dx * dx + dy * dy));
    }
  }
  for (const SLevel& level : m_levels) {
    for (size_t i = 0; i < level.leafCount; ++i) {
      // Halving the card number gives the texture. The mirrored card shares the radius because its
      // pivot is mirrored too.
      const float r = radius[level.textureIndices[i] / 2u];
      const float* p = &level.positions[3 * i];
      for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.0f, 1.0f}) {
          float q[3] = {p[0], p[1], p[2]};
          q[axis] += sign * r;
          box.Extend(q);
        }
      }
    }
  }
}

// Starts from the rest positions on each call, so movement does not build up over repeated calls.
void CLeafCardGeometry::ComputeWindPositions(uint16_t lod) {
  if (lod >= lodCount || !hasWind) return;
  SLevel& level = m_levels[lod];
  if (level.restPositions.size() != level.positions.size()) return;
  for (size_t i = 0; i < level.leafCount; ++i) {
    const size_t matrix = level.windMatrixIndices[i];
    // A leaf whose matrix is out of range keeps its current position.
    if (matrix >= m_context->GetWindMatrixCount()) continue;
    const float* w = m_context->GetWindMatrix(matrix);
    const float* r = &level.restPositions[3 * i];
    float q[3];
    TreeTransformPoint(r, w, q);
    // The weight blends between rest and moved place: from 10 to 14 with weight 0.75 gives 13.
    for (int c = 0; c < 3; ++c) level.positions[3 * i + c] = r[c] + level.windWeights[i] * (q[c] - r[c]);
  }
}
