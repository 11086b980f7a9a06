#pragma once
// The animation controller of a figure visual: plays the clips of the
// figure's animation set on its body pose (and a second pose for a rider or
// mount) through a tree of blend nodes taken from a fixed ring. Cross-fades,
// loops with random variants, clips over a range of simulation steps, walk
// cycles that follow the walked distance and switch between walk and run at
// one phase, emotes that return to the idle clip, and a speech layer of
// facial clips driven by lip-sync events.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/GeoVector3.h"
#include "vis/anim/VisAnimationNode.h"
#include "vis/base/VisAnimationSet.h"
#include "vis/base/VisRoomScene.h"

class CSkAnimation;
class CSkSkeleton;
class CSkSkeletonPose;
class CVisCharacterSoundSet;

// What the animation system asks of the figure visual that owns it.
class IVisAnimatedFigure {
 public:
  virtual ~IVisAnimatedFigure() = default;
  // The job type the figure visual last played (emotes return only when it
  // did not change meanwhile).
  virtual uint32_t GetLastJobType() const = 0;
  // Hidden by the fog of war (no sounds then, while the fog is displayed).
  virtual bool IsAnimationFogHidden() const = 0;
};

class CVisAnimationSystem {
 public:
  // The job type of talking: speech ending during it plays the talk's end.
  static constexpr uint32_t kTalkJob = 13;
  static constexpr uint32_t kFigurePoolSize = 10;

  // `figure` may be null (the avatar preview). The ring has `poolSize`
  // nodes (at least 4). Sets, clips and cross-fades come from the context's
  // services, draws and the current step from its world.
  CVisAnimationSystem(IVisAnimatedFigure* figure, float ignored, uint8_t poolSize, const SVisRoomContext& context);
  // Gives the set back to the cache; deletes poses, clip and sound set.
  ~CVisAnimationSystem();
  CVisAnimationSystem(const CVisAnimationSystem&) = delete;
  CVisAnimationSystem& operator=(const CVisAnimationSystem&) = delete;

  // --- model set-up ---
  // Replaces the body pose by a new one of the skeleton and returns it.
  CSkSkeletonPose* CreateBodyPose(const CSkSkeleton* skeleton);
  void CreateSecondPose(const CSkSkeleton* skeleton);
  // The set of that file from the cache (the previous one given back);
  // null when it cannot be loaded.
  void SetAnimationSet(const std::string& fileName);
  CVisAnimationSet* GetAnimationSet() const { return m_set; }
  const SVisRoomContext& GetRoomContext() const { return m_context; }
  void SetSoundSet(const std::string& name);
  CVisCharacterSoundSet* GetSoundSet() const { return m_soundSet.get(); }
  CSkSkeletonPose* GetBodyPose() const { return m_bodyPose.get(); }
  CSkSkeletonPose* GetSecondPose() const { return m_secondPose.get(); }

  // --- playing ---
  // The clip on the main node; a null clip plays nothing.
  void Play(const CSkAnimation* clip, const SVisAnimationPlay& record, uint32_t restart);
  // The first variant of the key as a loop (more than one variant, and not
  // `singleVariant`: a random one at each wrap). Nothing without a set or
  // variants.
  void PlayAnimation(uint8_t weapon, uint8_t attitude, uint32_t job, float blend, uint32_t singleVariant,
                     uint32_t restart);
  // The variants of the key as a loop that continues the phase of the
  // current loop.
  void PlayLoop(uint8_t weapon, uint8_t attitude, uint32_t job, float blend);
  // A walk cycle of the variant: stride = duration x walk speed; a walk
  // speed of -1 on a 1 s clip is reported and not played.
  void PlayWalk(SVisAnimationVariant* variant, float blend);
  void PlayWalkJob(uint8_t weapon, uint8_t attitude, uint32_t job, float blend);
  float GetRunThreshold(uint8_t weapon, uint8_t attitude);
  // Above (below) the threshold: the run (walk) cycle at the same phase,
  // `distance` rescaled to its stride; true when switched.
  bool SwitchToRun(float speed, float& distance, uint8_t weapon, uint8_t attitude);
  bool SwitchToWalk(float speed, float& distance, uint8_t weapon, uint8_t attitude);
  void PlayStepRange(const CSkAnimation* clip, double startStep, double endStep, float blend);
  void PlayStepRangeBlend(const CSkAnimation* clip1, const CSkAnimation* clip2, float weight, double startStep,
                          double endStep, float blend);
  void PlayJobRange(uint8_t weapon, uint8_t attitude, uint32_t job, uint32_t startStep, uint32_t endStep, float weight,
                    uint32_t useClipLength, float blend);
  void PlayVariantRange(uint8_t weapon, uint8_t attitude, uint32_t job, uint32_t startStep, uint32_t endStep,
                        float blend);
  void PlayVariantOnce(uint8_t weapon, uint8_t attitude, uint32_t job, uint32_t startStep, float blend);
  void PlaySpellRange(uint32_t spell, uint32_t startStep, uint32_t endStep, uint8_t fallbackWeapon, uint8_t attitude,
                      uint32_t fallbackJob, float blend);
  // A clip file once over its length, then back to the idle clip of the key
  // if the figure's job did not change.
  void PlayEmote(const std::string& file, uint8_t weapon, uint8_t attitude, uint32_t job);
  void PlayEmoteByName(const std::string& name);
  void StartSpeech(const std::string& file, float duration);
  void StopSpeech();
  void RequestStopSpeech() { m_stopSpeech = 1; }

  // Once a frame: advances the tree, ends emotes and speech, hands a changed
  // tree to the poses and evaluates them, drives the sound set.
  void Update(const CGeoVector3& soundPosition, float distance, uint32_t playSounds);

  float GetLoopPhase(const CVisAnimationNode* node) const;
  float GetCyclePhase(const CVisAnimationNode* node) const;
  std::string GetDebugText() const;
  // Element pointers of the tree from the root.
  uint32_t CountElements() const { return m_root ? m_root->CountElements() : 0; }

  // --- the ring and its nodes ---
  CVisAnimationNode* NextPoolNode();
  // Unlinks the node from every node of the ring and the speech layer.
  void DetachNode(CVisAnimationNode* node);
  // A loop node drew a new variant.
  void OnVariantChanged(const CVisAnimationNode* node, const SVisAnimationVariant& variant);
  CVisAnimationNode* GetMain() const { return m_main; }
  CVisAnimationNode* GetRoot() const { return m_root; }
  CVisAnimationNode* GetSpeechRoot() const { return m_speechRoot; }
  uint32_t GetPoolSize() const { return m_poolSize; }

  void SetFrozen(uint32_t frozen) { m_frozen = frozen; }
  uint32_t IsFrozen() const { return m_frozen; }
  bool IsEmotePending() const { return m_emotePending != 0; }
  void ClearEmotePending() { m_emotePending = 0; }
  bool IsSpeaking() const { return m_speaking != 0; }
  // The sound set back at its start, following no clip until one is played.
  void ResetSoundSet() { PointSoundSet(nullptr); }
  bool IsBodyTreeChanged() const { return m_bodyTreeChanged != 0; }
  const CSkAnimation* GetSpeechClip() const { return m_speechClip.get(); }
  uint32_t GetSpeechEvent() const { return m_speechEvent; }
  double GetLastBlink() const { return m_lastBlink; }

 private:
  // The main node becomes `node`; the speech root is re-bound over it.
  void SetMainNode(CVisAnimationNode* node);
  void PointSoundSet(const SVisAnimationVariant* variant);
  // A variant of the key drawn with fallbacks job 0 and weapon 6, or null.
  SVisAnimationVariant* DrawVariant(uint8_t weapon, uint8_t attitude, uint32_t job);
  void RunSpeechEvents(double now, double elapsed);
  uint32_t LastJobType() const { return m_figure ? m_figure->GetLastJobType() : 0; }

  uint32_t m_emotePending = 0;
  uint32_t m_bodyTreeChanged = 0;
  uint32_t m_secondTreeChanged = 0;
  uint32_t m_stopSpeech = 0;
  uint32_t m_speaking = 0;
  float m_blinkDuration = 0.0f;
  float m_emoteEnd = 0.0f;
  float m_speechDuration = 0.0f;
  double m_lastBlink = 0.0;
  double m_speechStart = 0.0;
  uint32_t m_speechEvent = 0;
  const CSkAnimation* m_idleClip = nullptr;
  CVisAnimationNode* m_root = nullptr;
  CVisAnimationNode* m_main = nullptr;
  CVisAnimationNode* m_speechRoot = nullptr;
  CVisAnimationSet* m_set = nullptr;
  std::unique_ptr<CSkSkeletonPose> m_bodyPose;
  std::unique_ptr<CSkSkeletonPose> m_secondPose;
  SSkAnimNode* m_blinkElement = nullptr;
  std::unique_ptr<CSkAnimation> m_speechClip;
  std::unique_ptr<CVisAnimationNode[]> m_pool;
  uint8_t m_poolIndex = 1;
  uint8_t m_poolSize;
  uint32_t m_frozen = 0;
  std::unique_ptr<CVisCharacterSoundSet> m_soundSet;
  IVisAnimatedFigure* m_figure;
  SVisRoomContext m_context;
  uint32_t m_emoteJob = 1;
  std::unique_ptr<CVisAnimationNode> m_eyeNode;
  std::unique_ptr<CVisAnimationNode> m_mouthNode;
  std::unique_ptr<CVisAnimationNode> m_speechRootNode;
  CVisAnimationNode* m_speechEndWatch = nullptr;
};
