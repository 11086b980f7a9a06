#pragma once
// One outcry waiting in the outcry layer's queue: a line shouted by a figure
// or a notice of the campaign's progress, with its stored form (written at
// version 7; older versions lack the later field groups).

#include <cstdint>
#include <string>

class CBaseStreamInput;
class CBaseStreamOutput;

enum EOutcryKind : int32_t {
  kOutcrySpeech = 1,
  kOutcryLvlUpAvatar = 2,
  kOutcryLvlUpHeroes = 3,
  kOutcryLvlUpRTS = 4,
  kOutcryQuestSolved = 5,
  kOutcryXPGained = 6,
  kOutcryQuestNew = 7,
  kOutcryQuestKillCount = 8,
  kOutcryQuestReward = 9,
  kOutcryDefault = 10,
  kOutcryBindstoneClaimed = 11,
  kOutcryItemReceived = 12,
  kOutcrySavegameSaved = 13,
  kOutcryGameOver = 14,
};

struct SOutcryEntry {
  static constexpr uint8_t kStreamVersion = 7;

  SOutcryEntry() = default;
  SOutcryEntry(int32_t kind, uint8_t priority, uint16_t level, std::string speakerTag, std::u16string speakerName,
               uint32_t speakerFemale, std::string textTag, std::string text, uint32_t color, uint32_t amount,
               std::u16string questName, std::u16string rewardName, std::u16string unitName, uint16_t killCount,
               uint16_t killTarget, std::u16string itemName, uint16_t itemCount, std::u16string stoneName,
               std::string mapTag);
  explicit SOutcryEntry(CBaseStreamInput& in) { Load(in); }

  void Reset() { *this = SOutcryEntry(); }
  // Stream errors pass to the caller.
  void Save(CBaseStreamOutput& out) const;
  void Load(CBaseStreamInput& in);
  bool operator==(const SOutcryEntry&) const = default;

  int32_t Kind = kOutcryDefault;
  uint8_t Priority = 0x80;
  uint16_t Level = 0;
  std::string SpeakerTag;
  std::u16string SpeakerName;
  uint32_t SpeakerFemale = 0;
  std::string TextTag;
  std::string Text;
  uint32_t Color = 0;
  uint32_t Amount = 0;
  std::u16string ItemName;
  uint16_t ItemCount = 0;
  std::u16string QuestName;
  std::u16string RewardName;
  std::u16string UnitName;
  uint16_t KillCount = 0;
  uint16_t KillTarget = 0;
  std::u16string StoneName;
  std::string MapTag;
};
