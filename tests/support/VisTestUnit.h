#pragma once
// The unit content builder of the visual tests: the files the modelled test
// units (GdTestUnitModels.h) name, written below a folder with the
// project's display writers. The body is a skinned box column over a
// skeleton of five bones; the parts are small boxes; the animation set
// "units/box.ams" links the hands, the overlay, the shield (on the upper
// bone) and the rider's bone and has idle, walk, run, melee and die clips
// that bend the upper bone.

#include <string>

namespace vistest {
// Bones of the body's skeleton.
inline constexpr const char* kBoneRoot = "root";
inline constexpr const char* kBonePelvis = "AFig_pelvis_sfk_tskel_a";
inline constexpr const char* kBoneUpper = "upper";
inline constexpr const char* kBoneHandLeft = "hand_l";
inline constexpr const char* kBoneHandRight = "hand_r";
inline constexpr const char* kBoneSaddle = "saddle";
// The overlay link's offset (link 0 "HealthBar").
inline constexpr float kOverlayHeight = 2.5f;

// Where the set's clips go: job 0 idle, 1 walk (stride 2 m), 2 run (stride
// 4 m), 8 melee, 12 die; all with weapon 6 and attitude 0.
struct SVisTestUnitOptions {
  // Without it the set has no "HealthBar", "AttachedBody" or hand links.
  bool links = true;
  // Without it the set holds no clip of job 0 (no last fallback key).
  bool idle = true;
  // Bodies and parts in the masked-colour material on the two textures
  // below (which the test writes), so that they draw in team colours; else
  // a plain material record that no draw takes.
  bool textured = false;
};
inline constexpr const char* kUnitDiffuseTexture = "units/box_d.dds";
inline constexpr const char* kUnitSpecularTexture = "units/box_s.dds";

// Writes the files below `root` (the working folder of a test).
void WriteUnitContent(const std::string& root, const SVisTestUnitOptions& options = {});
// The bytes of one file, for other writers.
std::string UnitBodyFile(bool textured = false);
std::string UnitPartFile(float half, bool textured = false);
std::string UnitClipFile(float length, float bend);
std::string UnitAnimationSetFile(const SVisTestUnitOptions& options = {});
}  // namespace vistest
