#pragma once
// What the figure visuals need of their neighbours, each in one small
// function: the animation system (what to play and how), spell effect
// names, sounds and the fog-of-war display. Keeping these calls here keeps
// the figure classes readable and gives the seams one place.

#include <cstdint>
#include <string>
#include <vector>

#include "base/GeoVector3.h"

class CDrwNode;
class CDspMaterialDynamicData;
class CGdFigure;
class CGdJob;
class CSkSkeleton;
class CSkSkeletonPose;
class CVisAnimationSystem;
class CVisManager;
struct SVisRoomContext;
class IVisWorld;

// One request to play a job's animation, by play style (EVisPlayStyle).
struct SVisFigurePlay {
  uint8_t style = 0;
  uint8_t weaponKind = 6;
  uint8_t attitude = 0;
  uint32_t job = 0;
  float blend = 0.0f;
  uint32_t startStep = 0;
  uint32_t endStep = 0;
  float aimWeight = 0.0f;
  uint32_t spell = 0;
};

// --- animation system ---
class IVisAnimatedFigure;
CVisAnimationSystem* VisCreateFigureAnimation(IVisAnimatedFigure* figure, const SVisRoomContext& context);
void VisDeleteFigureAnimation(CVisAnimationSystem* animation);
CSkSkeletonPose* VisFigureAnimationBodyPose(const CVisAnimationSystem* animation);
CSkSkeletonPose* VisFigureAnimationSecondPose(const CVisAnimationSystem* animation);
// Plays nothing without an animation set or without its last fallback key:
// the pose stays at rest.
void VisFigurePlay(CVisAnimationSystem* animation, const SVisFigurePlay& play);
bool VisFigureSwitchToRun(CVisAnimationSystem* animation, float speed, float& walked, uint8_t weapon,
                          uint8_t attitude);
bool VisFigureSwitchToWalk(CVisAnimationSystem* animation, float speed, float& walked, uint8_t weapon,
                           uint8_t attitude);
void VisFigureAnimationUpdate(CVisAnimationSystem* animation, const CGeoVector3& position, float walked,
                              bool sounds);
void VisFigureResetSoundSet(CVisAnimationSystem* animation);
void VisFigureStartSpeech(CVisAnimationSystem* animation, const std::string& file, float duration);
void VisFigureRequestStopSpeech(CVisAnimationSystem* animation);
void VisFigurePlayEmoteByName(CVisAnimationSystem* animation, const std::string& name);
void VisFigurePlayFile(CVisManager* services, CVisAnimationSystem* animation, const std::string& file, bool loop,
                       uint8_t weapon, uint8_t attitude, uint32_t job);
// The set of the file name (with ".ams"); none when it cannot be had.
void VisFigureSetAnimationSet(CVisAnimationSystem* animation, const std::string& fileName);
void VisFigureSetSoundSet(CVisAnimationSystem* animation, const std::string& name);
// New poses for a skeleton, replacing the earlier ones.
CSkSkeletonPose* VisFigureCreateBodyPose(CVisAnimationSystem* animation, const CSkSkeleton* skeleton);
CSkSkeletonPose* VisFigureCreateSecondPose(CVisAnimationSystem* animation, const CSkSkeleton* skeleton);
// Bone and offset of the link a locator kind hangs on (7 -> link 1, 8 ->
// 2, 10 -> 3, 55 -> 29 ...); "" and zero without a set or link.
std::string VisFigureLinkBone(const CVisAnimationSystem* animation, uint32_t kind);
CGeoVector3 VisFigureLinkOffset(const CVisAnimationSystem* animation, uint32_t kind);
// Link 0: the overlays' bone and offset.
std::string VisFigureOverlayBone(const CVisAnimationSystem* animation);
CGeoVector3 VisFigureOverlayOffset(const CVisAnimationSystem* animation);
uint32_t VisFigureCountNodes(const CVisAnimationSystem* animation);
uint32_t VisFigureCountElements(const CVisAnimationSystem* animation);
std::string VisFigureDebugText(const CVisAnimationSystem* animation);

// --- game data and other layers ---
// Effect name `slot` of the spell's record, "" without one.
std::string VisSpellEffectName(uint32_t spell, uint32_t slot);
uint32_t VisSpellKind(uint32_t spell);
// The weapon-set value of a melee job (1 when it has none).
uint32_t VisMeleeWeaponSet(const CGdJob* job);
// The spell entities of the figure's list that still exist.
std::vector<uint32_t> VisFigureBuffSpells(const CGdFigure& figure);
// Effect name 4 of a spell entity's record.
std::string VisSpellEntityBuffEffect(uint32_t spellEntity);
// Render sort bias of a draw node, and of every child of one.
void VisSetSortBias(CDrwNode& node, uint32_t bias);
void VisSetChildSortBias(CDrwNode& node, uint32_t bias);
// The material data and sort bias of a visual's model (when there is one)
// and of every child of the visual.
void VisSetMaterialDataAll(CDrwNode& visual, CDrwNode* model, CDspMaterialDynamicData* data, uint32_t bias);
// The weapon impact sound of the kind at the point, when the world sound
// layer hears it.
void VisFigureImpactSound(const CGeoVector3& position, uint8_t soundKind, uint32_t targetKind);
// The visual main's splash effect and interval, when the world cell under
// `position` (1.4 m cells, truncated) holds water whose surface lies above
// `bottom`; never without a running world.
struct SVisFigureSplash {
  std::string file;
  float interval = 0.0f;
};
bool VisFigureWaterSplash(IVisWorld* world, const CGeoVector3& position, float bottom, SVisFigureSplash& out);
