/*
 * Builds an outcry record and carries it to and from a byte stream. Save writes the full set of
 * fields behind a version byte; Load reads that byte and takes just the groups that version had.
 * Nothing in the stream names a field, so both methods must keep the same order and widths.
 */
#include "gui/GUIOutcryEntry.h"

#include <utility>

#include "base/BaseStream.h"

// The strings are taken by value and moved into the members. Neighbours such as questName,
// rewardName and unitName share a type, so swapped arguments would still compile.
SOutcryEntry::SOutcryEntry(int32_t kind, uint8_t priority, uint16_t level, std::string speakerTag,
                           std::u16string speakerName, uint32_t speakerFemale, std::string textTag, std::string text,
                           uint32_t color, uint32_t amount, std::u16string questName, std::u16string rewardName,
                           std::u16string unitName, uint16_t killCount, uint16_t killTarget, std::u16string itemName,
                           uint16_t itemCount, std::u16string stoneName, std::string mapTag)
    : Kind(kind),
      Priority(priority),
      Level(level),
      SpeakerTag(std::move(speakerTag)),
      SpeakerName(std::move(speakerName)),
      SpeakerFemale(speakerFemale),
      TextTag(std::move(textTag)),
      Text(std::move(text)),
      Color(color),
      Amount(amount),
      ItemName(std::move(itemName)),
      ItemCount(itemCount),
      QuestName(std::move(questName)),
      RewardName(std::move(rewardName)),
      UnitName(std::move(unitName)),
      KillCount(killCount),
      KillTarget(killTarget),
      StoneName(std::move(stoneName)),
      MapTag(std::move(mapTag)) {}

void SOutcryEntry::Save(CBaseStreamOutput& out) const {
  // A new field needs a higher kStreamVersion, a place at the end of Save and a matching version
  // test at the end of Load.
  StreamWrite<uint8_t>(out, kStreamVersion);
  // One byte holds the kind, so only 0 to 255 survive a round trip: 256 would come back as 0.
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(Kind));
  StreamWrite<uint16_t>(out, Level);
  StreamWriteString(out, SpeakerTag);
  StreamWriteString(out, TextTag);
  StreamWriteString(out, Text);
  StreamWrite<uint32_t>(out, Color);
  StreamWrite<uint32_t>(out, Amount);
  StreamWriteWString(out, QuestName);
  StreamWriteWString(out, RewardName);
  StreamWriteWString(out, UnitName);
  StreamWrite<uint16_t>(out, KillCount);
  StreamWrite<uint16_t>(out, KillTarget);
  // Stands here and not beside Level because it joined in version 3; moving it would shift the
  // fields for existing records.
  StreamWrite<uint8_t>(out, Priority);
  StreamWriteWString(out, ItemName);
  StreamWrite<uint16_t>(out, ItemCount);
  StreamWriteWString(out, StoneName);
  StreamWriteWString(out, SpeakerName);
  StreamWrite<uint32_t>(out, SpeakerFemale);
  StreamWriteString(out, MapTag);
}

// Each version added a group of fields at the end; what an older record
// lacks keeps its reset value (versions 0 to 2 thus sort like speech).
void SOutcryEntry::Load(CBaseStreamInput& in) {
  // A reused object would otherwise keep its former values in the fields an older record lacks.
  Reset();
  const uint8_t version = StreamRead<uint8_t>(in);
  Kind = StreamRead<uint8_t>(in);
  Level = StreamRead<uint16_t>(in);
  StreamReadString(in, SpeakerTag);
  StreamReadString(in, TextTag);
  StreamReadString(in, Text);
  Color = StreamRead<uint32_t>(in);
  // The tests add up: a version 4 record passes the first four and leaves StoneName, SpeakerName,
  // SpeakerFemale and MapTag as Reset set them.
  if (version >= 1) Amount = StreamRead<uint32_t>(in);
  if (version >= 2) {
    StreamReadWString(in, QuestName);
    StreamReadWString(in, RewardName);
    StreamReadWString(in, UnitName);
    KillCount = StreamRead<uint16_t>(in);
    KillTarget = StreamRead<uint16_t>(in);
  }
  if (version >= 3) Priority = StreamRead<uint8_t>(in);
  if (version >= 4) {
    StreamReadWString(in, ItemName);
    ItemCount = StreamRead<uint16_t>(in);
  }
  if (version >= 5) StreamReadWString(in, StoneName);
  if (version >= 6) {
    StreamReadWString(in, SpeakerName);
    SpeakerFemale = StreamRead<uint32_t>(in);
  }
  if (version >= 7) StreamReadString(in, MapTag);
}
