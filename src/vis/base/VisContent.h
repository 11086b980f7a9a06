#pragma once
// The hard-coded paths and ids of the visual world, in one place: the
// visual code reads them from here, and so do the tests and content writers
// that make the files.

#include <cstdint>

namespace viscontent {

inline constexpr const char* kTeamColors = "base\\data\\teamColors.xml";
inline constexpr const char* kCrossFadeTable = "base\\data\\crossfadeDurationTable.xml";
inline constexpr const char* kWorkerTools = "base\\data\\workerTools.xml";
inline constexpr const char* kWaterParameters = "base/data/waterParameters.xml";
inline constexpr const char* kSplash = "base/gfx/common/stdsplash.xml";
inline constexpr const char* kBuildingDummy = "base/gfx/building_dummy";
inline constexpr const char* kHealthBar = "base\\gfx\\ui\\healthbar\\healthbar_shaded.tga";
inline constexpr const char* kDecalAvatar = "base\\gfx\\selection\\selection_decal_avatar.dds";
inline constexpr const char* kDecalHero = "base\\gfx\\selection\\selection_decal_hero.dds";
inline constexpr const char* kDecalSizePrefix = "base\\gfx\\selection\\selection_decal_size";
inline constexpr const char* kAttachedFigures = "./addon2/data/Attachedfigures.xml";
inline constexpr const char* kAttachmentAnimationSets = "./addon2/data/Attachment_Animationset.xml";
inline constexpr const char* kWalkDust = "base\\gfx\\effects\\Effect_Misc_Walkdust.xml";

// Decal texture keys of the avatar and hero decals.
inline constexpr int32_t kDecalKeyAvatar = 999;
inline constexpr int32_t kDecalKeyHero = 9999;

// The table sizes of the worker tools.
inline constexpr uint32_t kWorkerFactions = 10;
inline constexpr uint32_t kWorkerSlots = 4;

// The visual jobs of a figure, by position (also the cross-fade file's keys).
inline constexpr const char* kVisJobNames[] = {
    "kVisJobIdle",           "kVisJobWalk",
    "kVisJobRun",            "kNotInUseAnymore_1",
    "kVisJobBuild",          "kVisJobCollectVerdin",
    "kVisJobCrushStone",     "kVisJobCollectSilver",
    "kVisJobHitTargetMelee", "kNotInUseAnymore_2",
    "kVisJobHitTargetRanged", "kVisJobHit",
    "kVisJobDie",            "kVisJobCorpseRot",
    "kVisJobCarryShoulder",  "kVisJobAim",
    "kVisJobAim65Degree",    "kVisJobHitTargetRanged65Degree",
    "kVisJobSpellCast",      "kVisJobSpellResolve",
    "kVisJobSpellSelfResolve", "kVisJobSpellResolve65Degree",
    "kVisJobSpellCast65Degree", "kVisJobIdleShoulder",
    "kVisJobTalkTalk",       "kVisJobTalkListen",
    "kVisJobMeleeAbility",   "kVisJobRod",
    "kVisJobRod65Degree",    "kVisJobRodNegative",
    "kVisJobRodNegative65Degree",
};
inline constexpr uint32_t kVisJobCount = sizeof(kVisJobNames) / sizeof(kVisJobNames[0]);

// The scene box of a game's visual world.
inline constexpr float kSceneMin[3] = {-100.0f, -100.0f, -100.0f};
inline constexpr float kSceneMax[3] = {1124.0f, 60000.0f, 1124.0f};

}  // namespace viscontent
