#pragma once
// The display files of the skirmish's game, so that a visual main draws it:
// skinned bodies with their clips and animation sets for the worker, the
// warriors and the creature, the buildings' display meshes and construction
// site, the deposits' stage models, the ranged warriors' arrow, the effect
// files the visuals start by name, the visual world's tables (team colours,
// cross-fades, worker tools, lighting) and the selection decals, health bar
// and marker models. Every shape is computed, so every run writes the same
// bytes; only files are written, nothing is drawn here.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace resbuild {
struct GameData;
struct UnitBase;
}

namespace skirmish {
// Files named by the records (".drs", ".ams", ".ska" and ".xml" as the
// visuals add them).
inline constexpr const char* kWorkerBody = "base/gfx/units/skirmish_worker";
inline constexpr const char* kMeleeBody = "base/gfx/units/skirmish_melee";
inline constexpr const char* kRangedBody = "base/gfx/units/skirmish_ranged";
inline constexpr const char* kCreatureBody = "base/gfx/units/skirmish_creature";
// A robed elder with a staff, for the people of content built on this one
// (the dev campaign's mentor); no skirmish unit wears it.
inline constexpr const char* kElderBody = "base/gfx/units/skirmish_elder";
inline constexpr const char* kArrowModel = "base/gfx/objects/skirmish_arrow";
inline constexpr const char* kBloodEffect = "base/gfx/effects/Effect_Skirmish_Blood.xml";
// A spell's aura (a glow, an emitter and a satellite), for scenes that start it.
inline constexpr const char* kSpellEffect = "base/gfx/effects/Effect_Skirmish_Spell.xml";
inline constexpr const char* kConstructionSite = "base/gfx/buildings/skirmish_site";

// The model entries the visuals read: on every unit a body (kind 5), a part
// in the left hand (8), a blood effect (52) and a wreck (24), its animation
// set, and on the ranged warriors the arrow (16); on every building its
// construction site (3); on every deposit its stage models (19-22). The
// records must exist already (skirmish::ContentFiles' game data).
void AddVisualRecords(resbuild::GameData& data);
// Dresses a unit in one of the bodies above: its model entries (no arrow)
// and the body's animation set.
void WearFigureBody(resbuild::UnitBase& unit, const char* body);
// The avatar's figure: the hero atlas and animation set (and its clips)
// that the avatar units and the heads name, beside the naked default
// bodies of both sexes the avatar model opens.
inline constexpr const char* kAvatarFigure = "base/gfx/figures/hero/figure_hero";
// A head's face (kind 6) and hair (kind 12) of either sex, skinned to the
// default bodies' skeleton.
std::string AvatarHeadModelOf(bool female);
std::string AvatarHairModelOf(bool female);
// Heads without models get the face and hair of their sex and the hero
// animation set; avatar units without models the set and the blood effect.
// Run after the records that add heads and avatars.
void AddAvatarRecords(resbuild::GameData& data);
// The avatar's mount: a skinned horse that the mount item's kind-55
// entries name (for either sex), and the riding animation set that the
// mount table (addon2/data/Attachment_Animationset.xml) gives that item,
// seating the rider on the horse's "saddle" bone.
inline constexpr uint32_t kMountItem = 2950;
inline constexpr const char* kMountModel = "base/gfx/figures/mount/figure_mount_horse";
inline constexpr const char* kRidingSet = "base/gfx/figures/hero/figure_hero_riding";
// A sword (weapon type 1, in the right hand: kind 8) and a shield (on the
// "Shield" link: kind 10) for the avatar and the heroes.
inline constexpr uint32_t kSwordItem = 2951;
inline constexpr uint32_t kShieldItem = 2952;
inline constexpr const char* kSwordModel = "base/gfx/items/skirmish_sword";
inline constexpr const char* kShieldModel = "base/gfx/items/skirmish_shield";
// A lever (a switch): a skinned handle on a stone block, turned by its
// 2-second clip, with its switch sound (kind 54).
inline constexpr uint32_t kLeverObject = 4201;
inline constexpr const char* kLeverModel = "base/gfx/objects/skirmish_lever";
inline constexpr const char* kLeverClip = "base/gfx/objects/skirmish_lever_switch";
inline constexpr const char* kLeverSound = "base/sound/07_ui/ui_lever.wav";
// An impostor's name as a map gives it: the texture pair is this name with
// "_color_depth" and "_sh4".
inline constexpr const char* kImpostorName = "base/gfx/impostors/skirmish_rocks";
// A ground decal of trodden earth, 10 m square, under every building of the realm (kind 2).
inline constexpr const char* kBuildingDecal = "base/gfx/buildings/skirmish_decal";
// The preview renderers' cameras and lights: head and shoulders of the
// avatar's race of both sexes on the button portraits.
inline constexpr const char* kPortraitPositions = "base/data/portraitPositions.xml";
// The mount, sword and shield items and the lever object.
void AddTwinRecords(resbuild::GameData& data);
// The forest's tree objects (kTreeObjects), each a tree model (kind 13) of a
// dev species; only the forest scene's games have them.
void AddForestRecords(resbuild::GameData& data);

// The looks of the buildings over one footprint: a house (the storage
// houses and housing), a hall (the buildings that train warriors), a tower
// and the keep (the headquarters); the roofs in the owner's colour.
enum class EBuildingLook : uint8_t { kHouse, kHall, kTower, kKeep };
// The model file (without ".drs") of a building type, and the look it has.
std::string BuildingModelOf(uint16_t type);
EBuildingLook BuildingLookOf(uint16_t type);
// The action-bar icons of a building type, a unit and a building upgrade
// (the dev game folder draws placeholders for them).
std::string BuildingIconOf(uint16_t type);
std::string UnitIconOf(uint32_t unit);
std::string UpgradeIconOf(uint16_t upgrade);

// A building model: the collision shapes and the work and shooting places
// the simulation reads (the same for every look), with the look's display
// mesh, four flame places on the roof and the overlay point above it.
std::string BuildingModelFile(float half, float work, float shoot, EBuildingLook look);

// The water scene's props, one object type for each effect material, in
// this order: volumetric fog, spherical harmonics, rushing water,
// reflect-refract, lava, black hole, second rushing water. Each model is a
// box or slab drawn with its material alone, over generated maps.
inline constexpr uint32_t kEffectPropFirst = 4001;
inline constexpr uint32_t kEffectPropCount = 7;
std::string EffectPropModelOf(uint32_t index);

// Every display file, by its path below the working folder.
std::vector<std::pair<std::string, std::string>> VisualContentFiles();
}  // namespace skirmish
