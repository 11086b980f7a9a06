#pragma once
// Names and small tables fixed for the whole process. Every part that builds a
// path below the user folder or reads one of these vocabularies uses these.

#include <array>
#include <cstdint>
#include <string_view>

// Folders below the documents folder.
inline constexpr std::string_view kUserFolderName = "Mythbinder2";
inline constexpr std::string_view kDiagFolderName = "Diag";
inline constexpr std::string_view kSaveFolderName = "save";
inline constexpr std::string_view kWorkFolderName = "work";
inline constexpr std::string_view kReplayFolderName = "replays";
inline constexpr std::string_view kCoopFolderName = "coop";
inline constexpr std::string_view kCampaignFolderName = "campaign";
inline constexpr std::string_view kScreenshotFolderName = "screenshots";
inline constexpr std::string_view kRpgDataFolderName = "rpgdata";
inline constexpr std::string_view kMapStateFilePrefix = "pf_";
inline constexpr std::string_view kAddon1FolderName = "addon1";
inline constexpr std::string_view kAddon2FolderName = "addon2";
inline constexpr std::string_view kModFolderName = "mod";

// The first map of a newly created character of the base game's campaign.
// Nothing reads it: no menu of this game leads to the base game's campaign
// (the single-player menu offers only the second add-on's, whose new
// characters start on CPGMenuCampaignAddon2::kStartMap). It stays here so
// that a base campaign menu, should one come, starts where that campaign
// begins.
inline constexpr std::string_view kBaseCampaignStartMap = ".\\base\\map\\Campaign\\P301_Iron_Fields.map";

// Product bits: they select save folders, avatars and content.
enum EProduct : uint32_t {
  kProductBase = 1,
  kProductAddon1 = 2,
  kProductAddon2 = 4,
  kProductMod = 8,
};

// The save sub-folder of a product below "save": "" for the base game.
std::string_view ProductSaveSubFolder(uint32_t product);

// Rich-text vocabularies (index = position).
inline constexpr std::array<std::u16string_view, 4> kRichTextTags = {u"span", u"p", u"img", u"br"};
inline constexpr std::array<std::u16string_view, 5> kRichTextStyleAttributes = {
    u"color", u"text-align", u"text-indent", u"margin-left", u"font-size"};
inline constexpr std::array<std::u16string_view, 4> kRichTextAlignments = {u"left", u"center", u"right", u"block"};
inline constexpr std::array<std::u16string_view, 4> kRichTextImageAttributes = {u"src", u"name", u"width", u"height"};
inline constexpr std::array<std::u16string_view, 4> kRichTextEntities = {u"amp", u"quot", u"lt", u"gt"};

// Effect definition vocabularies.
inline constexpr std::array<std::string_view, 9> kEffectNodeKinds = {
    "Emitter", "Billboard", "Decal", "Mesh", "AnimatedMesh", "Light", "Effect", "Satellite", "WaterDecal"};
inline constexpr std::array<std::string_view, 7> kEffectTrackInputs = {
    "TimeElapsed", "TimeScaled", "TimeRemaining", "TimeAbsolute", "Size", "Power", "Random"};
inline constexpr std::array<std::string_view, 3> kEffectTrackWrapModes = {"Loop", "Bounce", "Clamp"};

// Lobby chat widget names.
inline constexpr std::array<std::string_view, 4> kChatWidgetNames = {"current_channel", "chat_log", "chat_edit",
                                                                     "users_view"};

// Index of a word in one of the vocabularies above, or -1.
template <class Table, class Str>
constexpr int VocabularyIndex(const Table& table, const Str& word) {
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i] == word) return static_cast<int>(i);
  }
  return -1;
}

// Turning step of the building placement tool: pi / 10 as a float.
inline constexpr float kBuildingRotationStep = 0.31415927f;

// Leaf rocking offsets of the tree runtime: entry i goes to one angle, 29 - i to the other.
inline constexpr std::array<float, 30> kLeafRockingOffsets = {6,  -10, 16, -8, 2,  -18, -14, 0,  -4, 10,
                                                              -6, 8,   4,  -2, 14, -12, 14,  -16, 4, -18,
                                                              13, 9,   17, -9, 3,  -7,  -15, 7,  -5, 15};
