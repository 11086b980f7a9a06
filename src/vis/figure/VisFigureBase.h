#pragma once
// The common base of the visual twins of figures. It follows the figure
// between simulation steps (two states, interpolated by the visual clock),
// chooses and times animations from the figure's current job, reacts to the
// figure's events (hits, death, invisibility, war cries, dialogs) and can be
// steered by the interface ahead of the simulation for third-person control.
// It only reads the figure: whatever changes the game goes through commands.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/GeoBox.h"
#include "base/GeoQuaternion.h"
#include "base/GeoVector3.h"
#include "gd/entity/GdEntityRef.h"
#include "gd/entity/GdFigureListener.h"
#include "gd/entity/GdTarget.h"
#include "vis/anim/VisAnimationSystem.h"
#include "vis/base/VisTwin.h"
#include "vis/base/VisEffectFiles.h"
#include "vis/base/VisRoomHooks.h"
#include "vis/node/VisNotificationNode.h"

class CDrwNode;
class CGdFigure;
class CGdJob;
class IGdJobChainCombat;
class CGeoMatrix33;
class CGeoTransform;
class CResUnitBase;
class CVisManager;

// Play styles of a job's animation.
enum EVisPlayStyle : uint8_t {
  kVisStyleNone = 0,
  kVisStyleWalk = 1,
  kVisStyleOnce = 2,
  kVisStyleLoop = 3,
  kVisStyleVariantRange = 4,
  kVisStyleAimRange = 5,
  kVisStyleAimClip = 6,
  kVisStyleDeath = 7,
  kVisStyleSpellRange = 8,
};

// Starts the effect through the starter of the scene's services; null
// without one, for an effect without a file, or for one that hangs below no
// visual.
CDrwNode* VisStartFigureEffect(const IDrwRenderScene* scene, const SVisFigureEffect& effect);

// The unit ids and effect files the figure visuals know by number and name.
namespace visfigure {
inline constexpr uint32_t kUnitTitan = 1660;
inline constexpr const char* kTitanMelee = "addon2/gfx/effects/Effect_Demonic_Titan_Melee.xml";
inline constexpr const char* kAbsorbedHit = "base/gfx/effects/Effect_Absorbed_Hit.xml";
inline constexpr const char* kBloodHitDirection = "base/gfx/effects/Effect_Blood_Hit_Direction.xml";
inline constexpr const char* kBloodHit = "base/gfx/effects/Effect_Blood_Hit.xml";
inline constexpr const char* kLootChest = "base/gfx/objects/prop/object_prop_treasure_chest_loot.drs";
inline constexpr const char* kLootEffect = kVisLootEffect;
inline constexpr const char* kFlyingDeath = "base/gfx/effects/Effect_Misc_FlyingDeath.xml";
inline constexpr const char* kSpawnUnit = kVisSpawnEffect;
inline constexpr const char* kDemonicMageDie = "addon2/gfx/effects/Effect_DemonicMage_Die.xml";
inline constexpr const char* kCatapultDestruction = "base/gfx/effects/Effect_Catapult_Destruction.xml";
inline constexpr const char* kFallbackBone = "AFig_pelvis_sfk_tskel_a";
// A splash lasts this long; its box is 1 m each way around the figure.
inline constexpr float kSplashDuration = 0.5f;
// Where a looted corpse's chest stands below the visual (at scale 1).
const CGeoTransform& LootChestPlacement();
// The job the figure's current job chain runs; null without one.
const CGdJob* CurrentJob(const CGdFigure* figure);
}  // namespace visfigure

// A unit quaternion of an orientation matrix (its rows).
CGeoQuaternion VisQuaternionFromMatrix(const CGeoMatrix33& m);
CGeoMatrix33 VisMatrixFromQuaternion(const CGeoQuaternion& q);
// The aim weight towards a target point from a figure's position: 0 unless
// the target is above; else the elevation over 65 degrees, at most 1.
float VisAimWeight(const CGeoVector3& from, const CGeoVector3& to);

class CVisFigureBase : public CVisNotificationNode,
                       public CGdFigureListener,
                       public IVisTwin,
                       public IVisAnimatedFigure {
 public:
  CVisFigureBase(IDrwRenderScene* context, CGdFigure* figure);
  ~CVisFigureBase() override;

  bool Update(CDspView* view) override;
  void AttachListener() override;
  void DetachListener() override;
  CSkSkeletonPose* GetBodyPose() const override;
  CSkSkeletonPose* GetSecondPose() const override;
  CMtlDiffuseSpecularMaskedColorRuntimeData* GetTeamColor() const override { return m_teamColor; }
  CVisOverlayNode* CreateHealthBar() override;
  // The figure's health over its maximum; false without a living figure
  // with health.
  bool GetHealthFill(float& fill) const;

  void SetTeamColor(CMtlDiffuseSpecularMaskedColorRuntimeData* data) override;
  virtual void UpdatePlacement();
  virtual void SyncJob(CGdFigure* figure);
  virtual uint8_t PlayJob(uint32_t previousJob, uint32_t jobType);
  virtual uint8_t StartMoveAnimation();
  virtual uint8_t StartIdleAnimation();
  virtual uint8_t StartMeleeAnimation();

  // Figure events.
  void OnDialogChanged(CGdEntityPositioned* entity) override;
  void OnVisPositionChanged(CGdEntityPositioned* entity, const CGeoVector3& old) override;
  void OnAngleChanged(CGdEntityPositioned* entity, const SGeoEulerAngles& angle) override;
  void OnThirdPersonControl(CGdFigure* figure, uint32_t controller) override;
  void OnFigureDestroyed(CGdFigure* figure) override;
  void OnFigureDied(CGdFigure* figure, uint32_t alreadyDead) override;
  void OnHealthChanged(CGdFigure* figure, uint32_t attackerId, uint32_t attackKind, const SGdDamageList& damage,
                       uint32_t noVisuals) override;
  void OnInvisibilityChanged(CGdFigure* figure, uint32_t invisible) override;
  void OnJobChainChanged(CGdFigure* figure) override;
  void OnWarCry(CGdFigure* figure, uint32_t spellId) override;
  void OnConversationFocus(CGdFigure* figure, uint32_t partner, uint32_t avatarFocus,
                           uint32_t depthOfFieldOff) override;

  // The unit record of the figure by its unit kind (1 NPC, 2 RTS, 3 hero,
  // 4 avatar); null for other kinds or a missing record.
  static const CResUnitBase* GetUnitRecord(const CGdFigure& figure);
  void SetAttitude(bool on);
  void HideWeaponNodes();
  void ShowWeaponNodes();
  void SetWeaponsSheathed(bool on);
  void StartSpeech(const std::string& file, float duration, bool playTalk);
  void RequestStopSpeech();
  void PlayEmoteByName(const std::string& name);
  void PlayAnimationFile(const std::string& file, bool loop);
  // A script's animation, played once whatever the figure does: through
  // the clip cache with a blend when `cached`, else as an emote.
  void PlayOneTimeAnimation(const std::string& file, bool cached);
  CVisAnimationSystem* FreezeAnimation();
  void StartDirectControl(bool takeControl);
  void StopDirectControl(bool giveBack);
  void DirectMove(const CGeoVector3& position, float yaw, float speed, uint32_t step);
  uint32_t CountAnimationNodes() const;
  uint32_t CountAnimationElements() const;
  std::string GetAnimationDebugText() const;

  CGdFigure* GetFigure() const { return m_figure; }
  CVisAnimationSystem* GetAnimationSystem() const { return m_animation; }
  uint32_t GetAnimationJob() const { return m_animationJob; }
  uint32_t GetLastJobType() const override { return m_lastJobType; }
  bool IsAnimationFogHidden() const override { return IsFogHidden(); }
  uint8_t GetAttitude() const { return m_attitude; }
  uint8_t GetWeaponKind() const { return m_weaponKind; }
  // The weapon kind of the figure's equipment (6: none); 9 is played as 5.
  void SetWeaponKind(uint8_t kind);
  bool IsFrozen() const;
  bool AreWeaponsSheathed() const { return m_weaponsSheathed != 0; }
  bool IsDirectControl() const { return m_directControl != 0; }
  bool IsFollowing() const { return m_follow != 0; }
  const CGeoVector3& GetPreviousPosition() const { return m_previousPosition; }
  // For the overlay's animation page: a job change waiting to be played
  // again, a move taken over this step, the distance the walk cycle counts.
  bool IsJobChangePending() const { return m_jobReplayPending != 0; }
  bool HasMoved() const { return m_moved != 0; }
  float GetWalkedDistance() const { return m_walkedDistance; }
  const CGeoVector3& GetCurrentPosition() const { return m_currentPosition; }
  const CGeoQuaternion& GetPreviousOrientation() const { return m_previousOrientation; }
  const CGeoQuaternion& GetCurrentOrientation() const { return m_currentOrientation; }
  const std::vector<CDrwNode*>& GetWeaponNodes() const { return m_weaponNodes; }
  uint32_t GetFemale() const { return m_female; }
  // The treasure chest of a looted corpse, or null.
  CDrwNode* GetLootChest() const { return m_lootChest; }

 protected:
  // The first entry of the kind with flag bit 0 clear in the figure's unit
  // record, or null.
  const struct SResModel* FindUnitModel(uint8_t kind) const;
  // Places the node at the previous state and moves its quadtree entry.
  void PlaceAtPrevious();
  void TakeOverCurrentState();
  void SetCurrentOrientation(const CGeoQuaternion& q);
  // The one place where a job's animation is started (by play style).
  void StartAnimation(uint8_t style, float blend, uint32_t startStep, uint32_t endStep, float aimWeight,
                      uint32_t spell);
  // A job's clip (the animation job) and play style, with the attitude, the
  // weapon nodes and the target it aims at; no effect is started here.
  uint8_t ChooseJobClip(uint32_t jobType, const CGdJob* job, const IGdJobChainCombat* combat, CGdTarget& aimTarget);
  // The spell effects a job starts from this figure (casts, resolves, rods,
  // war cries); other jobs start none.
  void StartJobEffects(uint32_t jobType, const IGdJobChainCombat* combat, uint32_t start, uint32_t end);
  // An effect between this figure and the target's visual.
  void AimEffectAt(SVisFigureEffect& effect, const CGdTarget& target) const;
  // Whether this visual shows its figure on a mount (the avatar's does).
  virtual bool IsShownRiding() const { return false; }
  // Effects of a riding avatar play from the rider's pose, which the mount
  // carries; all others from the body pose.
  bool PlaysFromSecondPose() const;
  void UpdateAnimation(bool sounds);
  void SetFrozen(bool frozen);
  uint32_t CurrentStep() const;
  // Fill of the health bar when there is one (overlay layer).
  void UpdateHealthBar();
  void EnsureInTree();
  // Splashes while walking or running through water, one per interval.
  void UpdateSplashes(float frameDelta);
  void HangLootChest();
  // The colour index of the figure's owner player (0 without one).
  uint8_t ColorIndex() const;

  CGdFigure* m_figure;
  CGeoVector3 m_previousPosition;
  CGeoVector3 m_currentPosition;
  uint32_t m_hideWeaponsWhileCasting = 0;
  uint32_t m_female = 0;
  uint32_t m_jobReplayPending = 0;
  uint32_t m_weaponSet = 1;
  CGeoQuaternion m_initialOrientation;
  CGeoQuaternion m_previousOrientation;
  CGeoQuaternion m_currentOrientation;
  float m_scale = 1.0f;
  float m_walkedDistance = 0.0f;
  uint8_t m_attitude = 0;
  uint8_t m_weaponKind = 6;
  uint8_t m_savedWeaponKind = 6;
  uint32_t m_lastStep = 0;
  uint32_t m_attitudeStep = 0;
  CVisAnimationSystem* m_animation = nullptr;
  uint32_t m_lastJobType = 0;
  uint32_t m_animationJob = 0;
  CGdJob* m_currentJob = nullptr;
  CMtlDiffuseSpecularMaskedColorRuntimeData* m_teamColor = nullptr;
  std::vector<CDrwNode*> m_weaponNodes;
  uint32_t m_follow = 1;
  uint32_t m_directControl = 0;
  uint32_t m_thirdPersonControlled = 0;
  uint32_t m_moved = 0;
  float m_speed = 0.0f;
  uint32_t m_weaponsSheathed = 0;
  float m_splashTimer = 0.0f;
  CDrwNode* m_lootChest = nullptr;
  float m_invisibilityOpacity = 1.0f;
  uint32_t m_listening = 0;
  uint32_t m_inTree = 0;
  // The box the quad tree holds for this figure (valid while in the tree).
  CGeoBox m_treeBox;
  uint64_t m_lastUpdateFrame = 0;
};

// Where the directly steered visual stands: the point it was last moved to,
// the point before, its walk mode (1 walk, 2 run) and whether it moves
// raised (always clear: no figure visual flies its rider higher).
struct SVisDirectControlState {
  CGeoVector3 current;
  CGeoVector3 previous;
  uint32_t mode = 0;
  uint32_t raised = 0;
};

// The interface's handle on the directly steered figure, found in the
// registry of `services`.
class CVisDirectControlHandle {
 public:
  explicit CVisDirectControlHandle(const CVisManager* services) : m_services(services) {}
  void Bind(const SGdEntityRef& ref);
  void Release(bool keep);
  void Move(const CGeoVector3& position, float yaw, float speed, uint32_t step);
  CVisFigureBase* GetVisual() const { return m_visual; }
  // All zero without a visual.
  SVisDirectControlState GetState() const;

 private:
  const CVisManager* m_services;
  uint32_t m_bound = 0;
  SGdEntityRef m_ref{};
  CVisFigureBase* m_visual = nullptr;
};
