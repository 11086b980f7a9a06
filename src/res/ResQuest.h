#pragma once
// The definition of a campaign quest: its place in the quest tree, the items
// it asks for, its rewards, its minimap markers and its texts.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "res/ResUnitID.h"

class CBaseStreamInput;

struct SResQuestItemCount {
  uint32_t ItemID = 0;
  uint16_t Count = 0;
};

// An equipment item, or a generic item drawn at the level and kind when ItemID is 0.
struct SResQuestRewardItem {
  uint32_t ItemID = 0;
  uint16_t Level = 0;
  uint32_t Kind = 0;
};

struct SResQuestMapMarker {
  std::string MapName;
  std::string EntityTag;
};

struct SResQuest {
  // The ancestors followed by GetGroup and CountAncestors at most; quest
  // trees are a few levels deep, and a cyclic parent chain must not hang.
  static constexpr uint32_t kMaxAncestors = 64;

  SResQuest() = default;
  // Throws std::runtime_error on a version other than 2.
  explicit SResQuest(CBaseStreamInput& in);

  uint8_t GetVersion() const { return Version; }
  uint32_t GetID() const { return ID; }
  uint32_t GetParentID() const { return Parent; }
  uint8_t GetBookFlag() const { return BookFlag; }
  uint32_t GetRewardExperience() const { return RewardExperience; }
  uint32_t GetRewardCoins() const { return RewardCoins; }
  uint8_t GetNoticeFlags() const { return NoticeFlags; }
  std::string GetName() const { return Name; }
  std::string GetTag() const { return Tag; }
  std::u16string GetText1() const { return Texts[0]; }
  std::u16string GetText2() const { return Texts[1]; }
  std::u16string GetText3() const { return Texts[2]; }
  void SetTexts(const std::u16string& t1, const std::u16string& t2, const std::u16string& t3) {
    Texts[0] = t1;
    Texts[1] = t2;
    Texts[2] = t3;
  }
  const std::vector<SResQuestItemCount>& GetItemConditions() const { return ItemConditions; }
  const std::vector<SResQuestRewardItem>& GetRewardItems() const { return RewardItems; }
  const std::vector<SResQuestItemCount>& GetRewardMiscItems() const { return RewardMiscItems; }
  const std::vector<SResQuestMapMarker>& GetMapMarkers() const { return MapMarkers; }
  const std::map<CResUnitID, uint16_t>& GetRewardUnits() const { return RewardUnits; }

  // The group of the top-level ancestor (found through the published record
  // lookup); the walk stops at a parent that is missing or already visited,
  // and after kMaxAncestors steps, and answers the group of the last quest reached.
  uint32_t GetGroup() const;
  // Adds the number of ancestors, bounded the same way.
  void CountAncestors(uint32_t& counter) const;

  uint8_t Version = 0;
  uint32_t ID = 0;
  uint32_t Parent = 0;
  uint32_t Group = 0;
  uint8_t BookFlag = 0;
  uint32_t RewardExperience = 0;
  uint32_t RewardCoins = 0;
  uint8_t NoticeFlags = 0;
  std::string Name;
  std::string Tag;  // upper case
  std::u16string Texts[3];
  std::vector<SResQuestItemCount> ItemConditions;
  std::vector<SResQuestRewardItem> RewardItems;
  std::vector<SResQuestItemCount> RewardMiscItems;
  std::vector<SResQuestMapMarker> MapMarkers;
  std::map<CResUnitID, uint16_t> RewardUnits;
};
