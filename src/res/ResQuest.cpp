#include "res/ResQuest.h"

#include <algorithm>

#include "base/BaseStream.h"
#include "base/StringConversion.h"
#include "res/ResRead.h"
#include "res/ResRecordLookup.h"

namespace {

std::vector<SResQuestItemCount> ReadItemCounts(CBaseStreamInput& in) {
  const uint32_t count = StreamReadCount(in, 6);
  std::vector<SResQuestItemCount> list;
  list.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    SResQuestItemCount c;
    c.ItemID = StreamRead<uint32_t>(in);
    c.Count = StreamRead<uint16_t>(in);
    list.push_back(c);
  }
  return list;
}

// Walks the parent chain; returns the last quest reached and counts the steps.
const SResQuest* WalkToTop(const SResQuest& start, uint32_t& steps) {
  const SResQuest* current = &start;
  std::vector<uint32_t> visited{start.ID};
  steps = 0;
  while (current->Parent != 0 && steps < SResQuest::kMaxAncestors) {
    if (std::find(visited.begin(), visited.end(), current->Parent) != visited.end()) break;
    const SResQuest* parent = ResFindQuest(current->Parent);
    if (!parent) break;
    visited.push_back(parent->ID);
    current = parent;
    ++steps;
  }
  return current;
}

}  // namespace

SResQuest::SResQuest(CBaseStreamInput& in) {
  Version = StreamRead<uint8_t>(in);
  // Refused rather than skipped: the rest of an unknown record would be
  // misread as the next records.
  if (Version != 2) throw ResVersionError("SResQuest::SResQuest: unhandled version (Version: ", Version);
  ID = StreamRead<uint32_t>(in);
  Parent = StreamRead<uint32_t>(in);
  Group = StreamRead<uint32_t>(in);
  BookFlag = StreamRead<uint8_t>(in);
  RewardExperience = StreamRead<uint32_t>(in);
  RewardCoins = StreamRead<uint32_t>(in);
  NoticeFlags = StreamRead<uint8_t>(in);
  StreamReadString(in, Name);
  StreamReadString(in, Tag);
  Tag = StringToUpper(Tag);

  ItemConditions = ReadItemCounts(in);

  const uint32_t rewards = StreamReadCount(in, 10);
  RewardItems.reserve(rewards);
  for (uint32_t i = 0; i < rewards; ++i) {
    SResQuestRewardItem r;
    r.ItemID = StreamRead<uint32_t>(in);
    r.Level = StreamRead<uint16_t>(in);
    r.Kind = StreamRead<uint32_t>(in);
    RewardItems.push_back(r);
  }

  RewardMiscItems = ReadItemCounts(in);

  const uint32_t markers = StreamReadCount(in, 8);
  MapMarkers.reserve(markers);
  for (uint32_t i = 0; i < markers; ++i) {
    SResQuestMapMarker m;
    StreamReadString(in, m.MapName);
    StreamReadString(in, m.EntityTag);
    MapMarkers.push_back(std::move(m));
  }

  const uint32_t units = StreamReadCount(in, 10);
  for (uint32_t i = 0; i < units; ++i) {
    CResUnitID unit;
    unit.Load(in);
    const uint16_t value = StreamRead<uint16_t>(in);
    RewardUnits.emplace(unit, value);  // the first entry of a unit stays
  }
}

uint32_t SResQuest::GetGroup() const {
  uint32_t steps = 0;
  return WalkToTop(*this, steps)->Group;
}

void SResQuest::CountAncestors(uint32_t& counter) const {
  uint32_t steps = 0;
  WalkToTop(*this, steps);
  counter += steps;
}
