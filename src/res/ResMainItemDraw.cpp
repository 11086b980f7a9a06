// The random generic item of CResMain: loot and quest rewards draw a base, a
// prefix and a suffix. Every draw comes from the caller's generator (the
// game's), in a fixed number and order, so that peers and replays agree.

#include <algorithm>
#include <cmath>
#include <vector>

#include "gd/core/GtRandom.h"
#include "res/ResMain.h"

namespace {

// Draws by weight among the candidates (weights summed in 16 bits): the first
// whose running total exceeds the draw, else the first candidate.
template <class Record, class WeightOf>
uint32_t DrawWeighted(const std::vector<const Record*>& candidates, CGtRandom& random, WeightOf weightOf) {
  if (candidates.empty()) return 0;
  uint16_t sum = 0;
  for (const Record* c : candidates) sum = static_cast<uint16_t>(sum + weightOf(*c));
  const uint16_t r = random.Next(sum);
  uint16_t total = 0;
  for (const Record* c : candidates) {
    total = static_cast<uint16_t>(total + weightOf(*c));
    if (total > r) return c->GetID();
  }
  return candidates.front()->GetID();
}

// Prefixes and suffixes whose rating fits the level's window, of the group.
template <class Table>
uint32_t DrawAffix(const Table& table, uint32_t group, uint16_t level, CGtRandom& random, uint32_t s) {
  const int32_t l = level;
  const uint16_t lo = static_cast<uint16_t>(static_cast<int64_t>(std::trunc(double(25 * l - 25) * kResOneTwentyNinth + 0.5)));
  const uint16_t hi =
      static_cast<uint16_t>(static_cast<int64_t>(std::trunc(double(40 * l - 40) * kResOneTwentyNinth + 60.0 + 0.5)));
  using Record = typename Table::mapped_type;
  std::vector<const Record*> candidates;
  for (const auto& [id, r] : table) {
    if ((r.GetFlags() & 1) != 0 || !r.FitsGroup(group)) continue;
    if (!(float(lo) <= r.GetRating() && r.GetRating() <= float(hi))) continue;
    // While the selector asks for the base game, only its affixes are drawn.
    if (s == 1 && (r.GetContentBit() & 1) == 0) continue;
    candidates.push_back(&r);
  }
  return DrawWeighted(candidates, random, [](const Record& r) { return r.GetDrawWeight(); });
}

}  // namespace

uint32_t CResMain::ItemGenericDrawBase(uint32_t group, uint16_t level, uint32_t kind, CGtRandom& random,
                                       uint32_t s) const {
  std::vector<const CResItemGenericBase*> candidates;
  for (const auto& [id, base] : m_itemGenericBases) {
    if ((base.GetFlags() & 1) != 0) continue;  // never drawn at random
    if ((base.GetContentBit() & s) != s) continue;
    if (group != 0 && base.GetGroupID() != group) continue;
    if (level != 0 && (level < base.GetMinimumLevel() || level < base.GetRecordLevel())) continue;
    if (kind != 0) {
      const std::vector<uint32_t>& kinds = base.GetKinds();
      if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) continue;
    }
    candidates.push_back(&base);
  }
  return DrawWeighted(candidates, random, [](const CResItemGenericBase& b) { return b.GetDrawWeight(); });
}

uint32_t CResMain::ItemGenericDrawPrefix(uint32_t group, uint16_t level, CGtRandom& random, uint32_t s) const {
  return DrawAffix(m_itemGenericPrefixes, group, level, random, s);
}

uint32_t CResMain::ItemGenericDrawSuffix(uint32_t group, uint16_t level, CGtRandom& random, uint32_t s) const {
  return DrawAffix(m_itemGenericSuffixes, group, level, random, s);
}

CResGenericItemID CResMain::ItemGenericGetRandom(uint32_t group, uint16_t level, uint32_t kind,
                                                 CGtRandom& random) const {
  // The content selector restricts bases to those a data folder last defined
  // (1 base game, 2 first add-on, 4 second add-on) and cycles 2 -> 4 -> 1 or
  // 4 -> 1 -> 2 over the three series. One draw, always.
  uint32_t s = random.Next(2) == 1 ? 2 : 4;
  uint32_t g = group;
  for (int series = 0; series < 3; ++series) {
    for (int attempt = 0; attempt <= 100; ++attempt) {
      // The caller's group is tried on the first pass of a series only.
      if (g != 0 || kind != 0) {
        const uint32_t b = ItemGenericDrawBase(g, level, kind, random, s);
        if (b != 0) {
          const uint32_t baseGroup = m_itemGenericBases.at(b).GetGroupID();
          const uint32_t p = ItemGenericDrawPrefix(baseGroup, level, random, s);
          const uint32_t x = ItemGenericDrawSuffix(baseGroup, level, random, s);
          if (p != 0 && x != 0) return CResGenericItemID(b, p, x, level);
        }
        g = 0;
      }
      // Then a group by weight; a draw equal to the sum takes none.
      uint16_t sum = 0;
      for (const auto& [id, grp] : m_itemGenericGroups) sum = static_cast<uint16_t>(sum + grp.GetWeight());
      const uint16_t r = random.Next(sum);
      uint16_t total = 0;
      g = 0;
      for (const auto& [id, grp] : m_itemGenericGroups) {
        total = static_cast<uint16_t>(total + grp.GetWeight());
        if (total > r) {
          g = id;
          break;
        }
      }
    }
    g = group;
    s = s * 2 > 4 ? 1 : s * 2;
  }
  return CResGenericItemID();
}
