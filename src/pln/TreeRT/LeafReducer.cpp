/*
 * Colours, lights and thins out billboard leaves. A coarser level is made in two steps that share
 * the pairs list: PairLeaves fills it with raw pointers to leaves lying close together, then
 * MergePairs turns a random share of the pairs into new leaves. The input leaves must therefore
 * stay alive until merging is done.
 */
#include "pln/TreeRT/LeafReducer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "pln/TreeRT/TreeRandom.h"

STreeVec3 CBillboardLeaf::GetColor() const {
  return {static_cast<float>(color & 0xFFu) * 0.003921569f, static_cast<float>((color >> 8) & 0xFFu) * 0.003921569f,
          static_cast<float>((color >> 16) & 0xFFu) * 0.003921569f};
}

void CBillboardLeaf::SetColor(const STreeVec3& rgb, bool applyBrightness) {
  float c[3] = {rgb.x, rgb.y, rgb.z};
  auto byte = [](float v) {
    // NaN fails v == v and becomes 0, since clamp would pass it on to an integer cast that is
    // undefined for it.
    v = v == v ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
    return static_cast<uint32_t>(255.0f * v);
  };
  uint32_t packed = 0xFF000000u;
  for (int i = 0; i < 3; ++i) {
    if (applyBrightness) c[i] *= static_cast<float>(brightness) * 0.003921569f;
    packed += byte(c[i]) << (8 * i);
  }
  color = packed;
}

void CBillboardLeaf::ApplyLight(const STreeVec3& centre, const STreeVec3& light, float ambient) {
  const STreeVec3 a = (position - centre).Normalized();
  const STreeVec3 b = (light - centre).Normalized();
  const float theta = std::acos(std::clamp(a.Dot(b), -1.0f, 1.0f));
  // The weight runs from ambient, on the side away from the light, to 1 on the side towards it:
  // with ambient 0.4 a leaf at right angles gets 0.4 + 1 * 0.6 * 0.5 = 0.7.
  const float w = ambient + (std::cos(theta) + 1.0f) * (1.0f - ambient) * 0.5f;
  SetColor(GetColor() * w, true);
}

void TreeCountLeafTests(size_t& used, size_t count) {
  used += count;
  if (used > kTreeMaxLeafTests) throw std::runtime_error("leaf tests exceed " + std::to_string(kTreeMaxLeafTests));
}

CLeafList CLeafReducer::Reduce(const CLeafList& leaves, CTreeRandom& random) {
  CLeafList out;
  PairLeaves(leaves);
  MergePairs(out, random);
  return out;
}

void CLeafReducer::PairLeaves(const CLeafList& leaves) {
  const size_t n = leaves.size();
  std::vector<bool> taken(n, false);
  for (size_t i = 0; i < n; ++i) {
    size_t best = n;
    float bestDistance = 0.0f;
    size_t j = i + 1;
    for (; j < n && !taken[j]; ++j) {
      const STreeVec3 d = leaves[j]->position - leaves[i]->position;
      const float distance = TreeFastSqrt(d.Dot(d));
      // best == n stands for no partner yet; the strict comparison keeps the earlier leaf on equal
      // distances.
      if (distance < maxDistance && (best == n || distance < bestDistance)) {
        best = j;
        bestDistance = distance;
      }
    }
    if (tests) TreeCountLeafTests(*tests, j - i - 1);
    if (best < n) {
      taken[best] = true;
      pairs.emplace_back(leaves[i].get(), leaves[best].get());
    }
  }
}

void CLeafReducer::MergePairs(CLeafList& out, CTreeRandom& random) {
  random.EnsureSeeded();
  CLeafList result;
  for (const auto& [a, b] : pairs) {
    if (!(random.Range(0.0f, 1.0f) > dropChance)) continue;
    std::unique_ptr<CBillboardLeaf> m = a->Clone();
    const size_t texture = static_cast<size_t>(a->cardType / 2);
    float oy = 0.0f, h = 0.0f;
    if (texture < m_settings.textures.size()) {
      oy = m_settings.textures[texture].origin.y;
      h = m_settings.textures[texture].size.y;
    }
    m->position.x = (a->position.x + b->position.x) * 0.5f;
    m->position.y = (a->position.y + b->position.y) * 0.5f;
    // An origin.y of 0.5 gives no shift; with h 2, sizeFactor 1.5 and oy 1 the leaf moves up by 2
    // * 1.5 * 0.5 * 0.5 = 0.75.
    m->position.z = (a->position.z + b->position.z) * 0.5f + h * sizeFactor * 0.5f * (oy - 0.5f);
    m->SetColor((a->GetColor() + b->GetColor()) * 0.5f, false);
    result.push_back(std::move(m));
  }
  out = std::move(result);
}
