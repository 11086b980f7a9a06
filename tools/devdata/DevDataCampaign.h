#pragma once
// The dev campaign: the first map that the campaign menu starts,
// "addon2/map/Campaign/P500_Dream.map", a small valley played as the
// campaign road in the dev folder. Its scripts are authored under
// data/addon2/map/Campaign/P500_Dream/; the map and its game-data records are
// written here:
//   - the human place "pl_Human" (kit "pk_kit1") and the avatar's start point;
//   - the quest giver "npc_Mentor", an elder of his own look who offers the
//     hunt in a conversation and strikes no wolf (the kills are the avatar's);
//   - the hunt "qu_P500_Hunt": three kills of the wolf, whose three figures
//     "cr_Wolf1" to "cr_Wolf3" stand a few steps from the camp (the avatar
//     outlasts one wolf, not the pack at once: the mentor's help, asked for
//     in a second talk, calls them one at a time, the others held out of the
//     fight until their call); outcries when it is given
//     and when it is solved;
//   - the travel stones "ts_Dream_Camp" and "ts_Dream_Ruins".

#include <cstdint>
#include <string>

namespace resbuild {
struct GameData;
}

inline constexpr const char* kDevCampaignMap = "addon2/map/Campaign/P500_Dream.map";
inline constexpr uint32_t kDevQuestGiverUnit = 44;
inline constexpr uint32_t kDevWolfUnit = 45;
inline constexpr uint32_t kDevNpcKind = 1;
inline constexpr uint32_t kDevTravelStoneObject = 950;
inline constexpr uint32_t kDevHuntQuest = 500;
inline constexpr uint16_t kDevHuntKills = 3;
inline constexpr const char* kDevHuntQuestTag = "qu_P500_Hunt";
inline constexpr const char* kDevQuestGiverTag = "npc_Mentor";
inline constexpr const char* kDevWolfTags[] = {"cr_Wolf1", "cr_Wolf2", "cr_Wolf3"};
inline constexpr const char* kDevTravelStoneTags[] = {"ts_Dream_Camp", "ts_Dream_Ruins"};

// The quest, the quest giver's and the wolf's units (looks of the skirmish's
// creature: call after its visual records), the travel stones' object and,
// where the data has none, the avatar's experience table.
void DevAddCampaignRecords(resbuild::GameData& data);

// Writes the map to `path`; the records above must be loaded (the skirmish's
// content with them). Throws std::runtime_error when it cannot.
void DevWriteCampaignMap(const std::string& path);
