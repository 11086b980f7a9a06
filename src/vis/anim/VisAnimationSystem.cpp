/*
 * Chooses clips from a figure's animation set by weapon, attitude and job, plays them through a
 * ring of blend nodes, and lays a facial layer over them during speech. The play methods end in
 * SetMainNode, which makes the node now playing the main one and marks the tree as changed for
 * both poses. The root is that main node, or the speech root above it while a facial layer is up.
 * Update drives the rest: it advances the tree from the root, ends emotes and speech whose time is
 * over, hands a changed tree to the poses and last feeds the sound set. Clip lengths count in
 * seconds, step ranges in tenths of a second.
 */
#include "vis/anim/VisAnimationSystem.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>

#include "base/DbgLogger.h"
#include "base/FsFileSystem.h"
#include "dsp/sk/SkAnimation.h"
#include "dsp/sk/SkSkeletonPose.h"
#include "gd/GdMain.h"
#include "gd/core/GdTriggerManager.h"
#include "vis/sound/VisCharacterSoundSet.h"
#include "vis/base/VisDisplaySettings.h"
#include "vis/base/VisWorld.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisTime.h"

namespace {

constexpr uint32_t kEmoteJob = 24;
constexpr uint32_t kTalkEndJob = 25;
constexpr uint32_t kSpellJob = 26;
constexpr float kEmoteBlend = 0.3f;
constexpr float kRunSwitchBlend = 0.5f;

// Seconds on the visual clock, used for speech and blinks; 0 when the context has no clock.
double AnimationVisualTime(const SVisRoomContext& context) {
  const CVisTime* time = VisTimeOf(context);
  return time ? time->GetTime() : 0.0;
}

// The same clock in steps, against which the end of an emote is tested.
double AnimationStepTime(const SVisRoomContext& context) {
  const CVisTime* time = VisTimeOf(context);
  return time ? time->GetStepTime() : 0.0;
}

// The running game's current step; the visual step time without a game.
uint32_t CurrentStep(const SVisRoomContext& context) {
  CGdMain* game = context.world ? context.world->GetGdMain() : nullptr;
  if (game) return game->GetTriggerManager().GetCurrentStep();
  // The clamp comes before the cast because converting a negative double to an unsigned integer is
  // undefined.
  return static_cast<uint32_t>(std::max(0.0, AnimationStepTime(context)));
}

const CSkAnimation* SystemCachedClip(CVisManager* services, const std::string& name) {
  return services ? services->GetAnimation(name) : nullptr;
}

float SystemClipLength(const CSkAnimation* clip) { return clip ? clip->GetLength() : 0.0f; }

// Steps covered by a clip at ten steps a second.
uint32_t ClipSteps(const CSkAnimation* clip) {
  const float steps = 10.0f * SystemClipLength(clip);
  // Part steps are cut off: 1.27 s gives 12 steps, and a clip under a tenth of a second gives 0.
  // The cap at 4.0e9 keeps the value inside 32 bits, since a larger float could not be converted.
  return steps > 0.0f ? static_cast<uint32_t>(std::min(steps, 4.0e9f)) : 0u;
}

// The partner of a job whose clip is blended in by `PlayJobRange`; 0: none.
uint32_t PartnerJob(uint32_t job) {
  switch (job) {
    case 10: return 17;
    case 15: return 16;
    case 18: return 22;
    case 19: return 21;
    case 27: return 28;
    default: return 0;
  }
}

// Speech tags that RunSpeechEvents skips without looking them up as emotes.
bool IsPassedOverTag(const std::string& text) {
  return text == "<erelease>" || text == "<ehigh>" || text == "<eangry>" || text == "<esad>";
}

}  // namespace

CVisAnimationSystem::CVisAnimationSystem(IVisAnimatedFigure* figure, float /*ignored*/, uint8_t poolSize,
                                         const SVisRoomContext& context)
    // A play and a two-clip blend take up to two fresh nodes beside the main
    // one: a ring below four would hand out a node in use.
    : m_poolSize(std::max<uint8_t>(poolSize, 4)), m_figure(figure), m_context(context) {
  m_pool = std::make_unique<CVisAnimationNode[]>(m_poolSize);
  // Nodes read the visual clock through their owner, so each one gets it before anything is
  // played.
  for (uint32_t i = 0; i < m_poolSize; ++i) m_pool[i].SetOwner(this);
  m_main = m_root = &m_pool[0];
}

CVisAnimationSystem::~CVisAnimationSystem() {
  if (m_set) {
    // The set is borrowed from the manager, so it is given back here and not deleted.
    if (m_context.services) m_context.services->ReleaseAnimationSet(m_set);
  }
}

// The system keeps ownership of the returned pose; the next call replaces it and leaves the
// earlier pointer dangling. A null skeleton removes the pose. The flag makes the next Update hand
// the current tree to the new pose, which has none yet.
CSkSkeletonPose* CVisAnimationSystem::CreateBodyPose(const CSkSkeleton* skeleton) {
  m_bodyPose.reset(skeleton ? new CSkSkeletonPose(skeleton) : nullptr);
  m_bodyTreeChanged = 1;
  return m_bodyPose.get();
}

void CVisAnimationSystem::CreateSecondPose(const CSkSkeleton* skeleton) {
  m_secondPose.reset(skeleton ? new CSkSkeletonPose(skeleton) : nullptr);
  m_secondTreeChanged = 1;
}

void CVisAnimationSystem::SetAnimationSet(const std::string& fileName) {
  CVisManager* manager = m_context.services;
  CVisAnimationSet* set = manager ? manager->GetAnimationSet(fileName) : nullptr;
  // Taken before the old one is given back, so that the same file keeps its
  // set alive.
  if (m_set && manager) manager->ReleaseAnimationSet(m_set);
  // Without a manager, or when it returns no set, this becomes null and the play methods that pick
  // from the set do nothing.
  m_set = set;
}

void CVisAnimationSystem::SetSoundSet(const std::string& name) {
  m_soundSet = std::make_unique<CVisCharacterSoundSet>(name);
}

// Steps round the ring and passes over the main node. With four nodes, index 3 and the main node
// at 0, the step wraps to 0 and moves on to 1. The node returned may still be linked into an old
// fade, so PlayStepRangeBlend calls DetachNode and Reset on it before use.
CVisAnimationNode* CVisAnimationSystem::NextPoolNode() {
  m_poolIndex = static_cast<uint8_t>((m_poolIndex + 1) % m_poolSize);
  // The main node is never handed out: it is what the new node fades from.
  if (&m_pool[m_poolIndex] == m_main) m_poolIndex = static_cast<uint8_t>((m_poolIndex + 1) % m_poolSize);
  return &m_pool[m_poolIndex];
}

// Clears the pointers to a node about to be reused, in the ring and in the three speech nodes,
// which lie outside it. A pointer left behind would make an old fade evaluate the node's new
// contents.
void CVisAnimationSystem::DetachNode(CVisAnimationNode* node) {
  for (uint32_t i = 0; i < m_poolSize; ++i) m_pool[i].Forget(node);
  if (m_eyeNode) m_eyeNode->Forget(node);
  if (m_mouthNode) m_mouthNode->Forget(node);
  if (m_speechRootNode) m_speechRootNode->Forget(node);
  // The watch must go too, or Update would take the reused node's new fade for the one that ends
  // the speech.
  if (m_speechEndWatch == node) m_speechEndWatch = nullptr;
}

// Every change of the main node goes through here. While a speech root exists, the new node is
// hung below it and the root stays, so the face goes on over the new body animation.
void CVisAnimationSystem::SetMainNode(CVisAnimationNode* node) {
  m_main = node;
  if (m_speechRoot) {
    m_speechRoot->SetMain(m_main);
    m_root = m_speechRoot;
  } else {
    m_root = m_main;
  }
  m_bodyTreeChanged = m_secondTreeChanged = 1;
}

void CVisAnimationSystem::PointSoundSet(const SVisAnimationVariant* variant) {
  if (!m_soundSet) return;
  m_soundSet->SelectAnimation(variant ? variant->name : std::string());
}

void CVisAnimationSystem::OnVariantChanged(const CVisAnimationNode* node, const SVisAnimationVariant& variant) {
  // A node that is fading out can also draw new variants when it loops; only the main node's
  // choice may move the sounds.
  if (node == m_main) PointSoundSet(&variant);
}

void CVisAnimationSystem::Play(const CSkAnimation* clip, const SVisAnimationPlay& record, uint32_t restart) {
  // No clip (a set without the key, a file that cannot be read): the
  // current animation goes on.
  if (!clip) return;
  // The node returned may be a fresh one from the ring or the same one as before, so it has to be
  // stored in either case.
  SetMainNode(m_main->Play(clip, record, restart));
}

// Starts a looping job with the first variant of its list, not a drawn one; later variants are
// drawn as the loop wraps. The caller's blend time travels in the record's length field.
void CVisAnimationSystem::PlayAnimation(uint8_t weapon, uint8_t attitude, uint32_t job, float blend,
                                        uint32_t singleVariant, uint32_t restart) {
  if (!m_set) return;
  VisAnimationVariants* variants = m_set->GetVariants(static_cast<int32_t>(job), weapon, attitude, 0);
  if (!variants || variants->empty()) return;
  SVisAnimationPlay record;
  record.mode = kVisPlayLoop;
  record.length = blend;
  // With one variant, or when a single one is asked for, the list stays null and the loop repeats
  // the same clip.
  if (variants->size() > 1 && !singleVariant) record.variants = variants;
  SVisAnimationVariant& first = variants->front().variant;
  Play(m_set->GetVariantAnimation(first), record, restart);
  PointSoundSet(&first);
}

void CVisAnimationSystem::PlayLoop(uint8_t weapon, uint8_t attitude, uint32_t job, float blend) {
  // Read before Play, which changes the tree the phase is taken from.
  const float phase = GetLoopPhase(m_root);
  if (!m_set) return;
  VisAnimationVariants* variants = m_set->GetVariants(static_cast<int32_t>(job), weapon, attitude, 0);
  if (!variants || variants->empty()) return;
  SVisAnimationPlay record;
  record.mode = kVisPlayLoop;
  record.length = blend;
  if (variants->size() > 1) record.variants = variants;
  SVisAnimationVariant& first = variants->front().variant;
  const CSkAnimation* clip = m_set->GetVariantAnimation(first);
  if (!clip) return;
  Play(clip, record, 1);
  // The new loop goes on at the old one's phase.
  m_main->SetInOffset(clip->GetLength() * phase);
  PointSoundSet(&first);
}

void CVisAnimationSystem::PlayWalk(SVisAnimationVariant* variant, float blend) {
  if (!variant || !m_set) return;
  const CSkAnimation* clip = m_set->GetVariantAnimation(*variant);
  if (!clip) return;
  // Length times the variant's distance value is the ground covered by one cycle: 1.2 s at 1.5
  // gives a stride of 1.8. The phase then follows the distance walked, not the clock.
  const float stride = clip->GetLength() * variant->distance;
  if (stride == -1.0f) {
    // A content mistake, reported; it must not end the game.
    CDbgLogger::Instance()->LogFormatted(kLogError, "VIS", ".\\VisAnimationSystem [461]: no animWalkSpeed set for animation %s.",
                                         variant->name.c_str());
    return;
  }
  SVisAnimationPlay record;
  record.mode = kVisPlayDistance;
  record.length = blend;
  record.stride = stride;
  Play(clip, record, 1);
  PointSoundSet(variant);
}

// Null without a set, so a caller that gets a variant may use m_set without testing it. The last
// two arguments stand where PlaySpellRange passes its fallback job and weapon.
SVisAnimationVariant* CVisAnimationSystem::DrawVariant(uint8_t weapon, uint8_t attitude, uint32_t job) {
  return m_set ? m_set->PickVariant(m_context, static_cast<int32_t>(job), weapon, attitude, 0, 0, 6) : nullptr;
}

void CVisAnimationSystem::PlayWalkJob(uint8_t weapon, uint8_t attitude, uint32_t job, float blend) {
  PlayWalk(DrawVariant(weapon, attitude, job), blend);
}

// Halfway between the distance values of the run (job 2) and the walk (job 1): 4.0 and 1.5 give
// 2.75. A missing variant counts as -1.
float CVisAnimationSystem::GetRunThreshold(uint8_t weapon, uint8_t attitude) {
  const SVisAnimationVariant* run = DrawVariant(weapon, attitude, 2);
  const SVisAnimationVariant* walk = DrawVariant(weapon, attitude, 1);
  return ((run ? run->distance : -1.0f) + (walk ? walk->distance : -1.0f)) * 0.5f;
}

namespace {

// A variant whose clip is missing gives a stride of 0, which RescaleDistance handles.
float StrideOf(const CVisAnimationSet& set, SVisAnimationVariant& variant) {
  return SystemClipLength(set.GetVariantAnimation(variant)) * variant.distance;
}

// The distance of the same phase on the other cycle's stride.
float RescaleDistance(float distance, float fromStride, float toStride) {
  if (fromStride == 0.0f) return 0.0f;
  const float phi = distance / fromStride;
  if (!std::isfinite(phi)) return 0.0f;
  // Only the fraction of a cycle is kept: distance 5 on a stride of 2 is 2.5 cycles, so on a
  // stride of 3 it becomes 0.5 * 3 = 1.5. The feet stay at the same point of the cycle when walk
  // and run change over.
  return (phi - std::trunc(phi)) * toStride;
}

}  // namespace

// Switches only above the threshold, and SwitchToWalk only below it, so a speed exactly on it
// changes nothing. The caller's distance is rewritten to fit the new stride and must be the one
// passed to later updates. On false it is untouched.
bool CVisAnimationSystem::SwitchToRun(float speed, float& distance, uint8_t weapon, uint8_t attitude) {
  if (!(speed > GetRunThreshold(weapon, attitude))) return false;
  SVisAnimationVariant* walk = DrawVariant(weapon, attitude, 1);
  SVisAnimationVariant* run = DrawVariant(weapon, attitude, 2);
  if (!walk || !run) return false;
  distance = RescaleDistance(distance, StrideOf(*m_set, *walk), StrideOf(*m_set, *run));
  PlayWalk(run, kRunSwitchBlend);
  PointSoundSet(run);
  return true;
}

bool CVisAnimationSystem::SwitchToWalk(float speed, float& distance, uint8_t weapon, uint8_t attitude) {
  if (!(speed < GetRunThreshold(weapon, attitude))) return false;
  SVisAnimationVariant* walk = DrawVariant(weapon, attitude, 1);
  SVisAnimationVariant* run = DrawVariant(weapon, attitude, 2);
  if (!walk || !run) return false;
  distance = RescaleDistance(distance, StrideOf(*m_set, *run), StrideOf(*m_set, *walk));
  PlayWalk(walk, kRunSwitchBlend);
  PointSoundSet(walk);
  return true;
}

void CVisAnimationSystem::PlayStepRange(const CSkAnimation* clip, double startStep, double endStep, float blend) {
  // Written as a negated comparison so that a NaN is turned away along with empty and reversed
  // ranges. A null clip needs no test here, because Play ignores it.
  if (!(endStep - startStep > 0.0)) return;
  SVisAnimationPlay record;
  record.mode = kVisPlayStepRange;
  record.length = blend;
  record.startStep = startStep;
  record.endStep = endStep;
  Play(clip, record, 1);
}

// Builds two nodes: one holds both clips at a shared phase, mixed by the given weight, and the
// other fades from the main node to that pair. The two blends are separate, so the weight between
// the clips is independent of the fade.
void CVisAnimationSystem::PlayStepRangeBlend(const CSkAnimation* clip1, const CSkAnimation* clip2, float weight,
                                             double startStep, double endStep, float blend) {
  if (!(endStep - startStep > 0.0) || !clip1) return;
  SVisAnimationPlay record;
  record.mode = kVisPlayStepRange;
  record.length = static_cast<float>(endStep - startStep);
  record.startStep = startStep;
  record.endStep = endStep;
  // The pair is taken before the fade node, and NextPoolNode skips the main node both times, so
  // the three are distinct. With the main node at 0 and the index at 3, the pair is node 1 and the
  // fade node 2.
  CVisAnimationNode* pair = NextPoolNode();
  DetachNode(pair);
  pair->Reset(nullptr);
  pair->SetFixedWeight(1);
  pair->SetTwoClips(clip1, clip2, record);
  // This has to follow SetTwoClips, since the weight is written only when the node has a top
  // element.
  pair->SetTopWeight(weight);
  CVisAnimationNode* fade = NextPoolNode();
  DetachNode(fade);
  fade->Reset(nullptr);
  fade->Blend(m_main, pair, blend);
  SetMainNode(fade);
}

void CVisAnimationSystem::PlayJobRange(uint8_t weapon, uint8_t attitude, uint32_t job, uint32_t startStep,
                                       uint32_t endStep, float weight, uint32_t useClipLength, float blend) {
  if (startStep == endStep || !m_set) return;
  const CSkAnimation* clip = m_set->PickAnimation(m_context, static_cast<int32_t>(job), weapon, attitude, 0);
  if (!clip) return;
  // The given end is replaced: start 100 with a 2.5 s clip ends at 125. Equal start and end steps
  // have already returned above, even when the clip's length was asked for.
  if (useClipLength) endStep = startStep + ClipSteps(clip);
  const uint32_t partner = PartnerJob(job);
  if (partner) {
    // Only a clip of the partner key itself: the fallbacks would always
    // find the idle clip.
    if (VisAnimationVariants* variants = m_set->FindVariants({static_cast<int32_t>(partner), weapon, 0, 0})) {
      // The draw is reduced to 0 to 99 to pick among the partner's variants. The key holds
      // attitude 0 whatever attitude was passed in. If no clip comes of it, the job's own clip is
      // played alone.
      SVisAnimationVariantEntry* entry = CVisAnimationSet::PickFrom(*variants, VisAnimationDraw(m_context) % 100);
      const CSkAnimation* second = entry ? m_set->GetVariantAnimation(entry->variant) : nullptr;
      if (second) {
        PlayStepRangeBlend(clip, second, weight, startStep, endStep, blend);
        return;
      }
    }
  }
  PlayStepRange(clip, startStep, endStep, blend);
}

void CVisAnimationSystem::PlayVariantRange(uint8_t weapon, uint8_t attitude, uint32_t job, uint32_t startStep,
                                           uint32_t endStep, float blend) {
  SVisAnimationVariant* variant = DrawVariant(weapon, attitude, job);
  if (!variant) return;
  PlayStepRange(m_set->GetVariantAnimation(*variant), startStep, endStep, blend);
  PointSoundSet(variant);
}

// Plays a drawn variant at its natural speed, with the end step worked out from the clip's length.
// A missing clip covers 0 steps, and PlayStepRange then plays nothing.
void CVisAnimationSystem::PlayVariantOnce(uint8_t weapon, uint8_t attitude, uint32_t job, uint32_t startStep,
                                          float blend) {
  SVisAnimationVariant* variant = DrawVariant(weapon, attitude, job);
  if (!variant) return;
  const CSkAnimation* clip = m_set->GetVariantAnimation(*variant);
  PlayStepRange(clip, startStep, startStep + ClipSteps(clip), blend);
  PointSoundSet(variant);
}

void CVisAnimationSystem::PlaySpellRange(uint32_t spell, uint32_t startStep, uint32_t endStep, uint8_t fallbackWeapon,
                                         uint8_t attitude, uint32_t fallbackJob, float blend) {
  if (!m_set) return;
  // The spell takes the weapon's place in the key; the real weapon is passed only with the
  // fallback job.
  SVisAnimationVariant* variant = m_set->PickVariant(m_context, kSpellJob, static_cast<int32_t>(spell), attitude,
                                                     1, static_cast<int32_t>(fallbackJob), fallbackWeapon);
  if (!variant) return;
  PlayStepRange(m_set->GetVariantAnimation(*variant), startStep, endStep, blend);
  PointSoundSet(variant);
}

void CVisAnimationSystem::PlayEmote(const std::string& file, uint8_t weapon, uint8_t attitude, uint32_t job) {
  // The clip to return to is chosen now; Update loops it once the emote is over.
  m_idleClip = m_set ? m_set->PickAnimation(m_context, static_cast<int32_t>(job), weapon, attitude, 0) : nullptr;
  // Update compares this with the job type at the emote's end, so a figure that has since moved on
  // to another job is not pulled back to the old idle clip.
  m_emoteJob = LastJobType();
  const CSkAnimation* clip = SystemCachedClip(m_context.services, file);
  // An emote whose clip cannot be read is not played (and nothing waits).
  if (!clip) return;
  m_emotePending = 1;
  const uint32_t step = CurrentStep(m_context);
  // In steps: an emote of 3.2 s started at step 200 ends at 232. While it is pending, Update also
  // holds back the end of a speech.
  m_emoteEnd = static_cast<float>(step) + 10.0f * clip->GetLength();
  PlayStepRange(clip, step, m_emoteEnd, kEmoteBlend);
}

void CVisAnimationSystem::PlayEmoteByName(const std::string& name) {
  if (!m_set) return;
  const std::string& text = m_set->GetEmote(name);
  if (!text.empty()) PlayEmote(text, 0, 0, kEmoteJob);
}

void CVisAnimationSystem::StartSpeech(const std::string& file, float duration) {
  m_speechEndWatch = nullptr;
  // Must come before the new values are stored, because it sets the duration to 0 and drops the
  // old speech clip.
  StopSpeech();
  m_speaking = 1;
  m_speechDuration = duration;
  m_speechStart = AnimationVisualTime(m_context);
  // StopSpeech resets this only when a facial layer was up, so it is reset here for speeches that
  // had none.
  m_speechEvent = 0;
  // Without the file or the set's facial clips the figure only counts as
  // speaking for the duration.
  if (!CFsFileSystem::Instance()->FileExists(file)) return;
  try {
    m_speechClip = std::make_unique<CSkAnimation>(file);
  } catch (const std::runtime_error&) {
    m_speechClip.reset();
    return;
  }
  if (!m_set) return;
  const CSkAnimation* mouth = m_set->GetMouthAnimation();
  const CSkAnimation* eyebrow = m_set->GetEyebrowAnimation();
  const CSkAnimation* blink = m_set->GetEyeblinkAnimation();
  // The speech clip stays loaded here, so its events still run in Update although no face is
  // animated.
  if (!mouth || !eyebrow || !blink) return;
  m_blinkDuration = blink->GetLength();
  // The three nodes are made together and kept for later speeches, so testing one is enough. They
  // lie outside the ring and are never handed out by NextPoolNode.
  if (!m_eyeNode) {
    m_eyeNode = std::make_unique<CVisAnimationNode>(this);
    m_mouthNode = std::make_unique<CVisAnimationNode>(this);
    m_speechRootNode = std::make_unique<CVisAnimationNode>(this);
  }
  m_eyeNode->Reset(nullptr);
  m_eyeNode->SetSpeechEyes(m_speechClip.get(), eyebrow, blink);
  // Kept so that Update can set the blink's phase directly.
  m_blinkElement = m_eyeNode->GetInElement();
  m_mouthNode->Reset(nullptr);
  m_mouthNode->SetSpeechMouth(m_speechClip.get(), mouth, m_eyeNode.get());
  m_speechRootNode->Reset(nullptr);
  // The root joins the body and the face, built in the order eyes, mouth, root because each takes
  // the one before. The weight is set to 1 and its record held, so that it is not computed as a
  // fade and the layer stays fully on.
  m_speechRootNode->Blend(m_main, m_mouthNode.get(), 0.0f);
  m_speechRootNode->SetTopWeight(1.0f);
  m_speechRootNode->WeightRecord().mode = kVisPlayHeld;
  m_speechRoot = m_root = m_speechRootNode.get();
  m_bodyTreeChanged = m_secondTreeChanged = 1;
}

// Takes the facial layer off and makes the main node the root again. It leaves m_speaking alone:
// Update clears that earlier, when the speech time is over, and calls this after the closing fade.
void CVisAnimationSystem::StopSpeech() {
  m_speechClip.reset();
  m_speechDuration = 0.0f;
  m_root = m_main;
  if (m_speechRoot) {
    m_speechRoot->SetMain(nullptr);
    m_bodyTreeChanged = m_secondTreeChanged = 1;
    m_speechRoot = nullptr;
    m_speechEvent = 0;
  }
  m_stopSpeech = 0;
}

// Fires the events that have come due since the last call; the clip must be loaded. The index is a
// member, so each event is handled once per speech, and a skipped one is passed for good.
void CVisAnimationSystem::RunSpeechEvents(double now, double elapsed) {
  const CSkAnimation* clip = m_speechClip.get();
  const float length = clip->GetLength();
  // Events are timed as fractions of the clip: 1.5 s into a 6 s clip is 0.25, so an event at 0.2
  // fires and one at 0.3 waits. A clip without length makes all of them due at once.
  const double fraction = length > 0.0f ? elapsed / length : 1.0e30;
  const auto& events = clip->GetExtraRecords();
  const std::string& text = clip->GetName();
  for (; m_speechEvent < events.size(); ++m_speechEvent) {
    // An event: {f32 time fraction, u16 text offset, u16 text length}.
    const auto& event = events[m_speechEvent];
    const float time = std::bit_cast<float>(event[0]);
    // Stops at the first event not yet due, which relies on the records being in order of time.
    if (!(time < fraction)) break;
    // Offset and length share one word, the offset in the low half: 0x0007000C is 7 characters
    // from offset 12.
    const uint32_t offset = event[1] & 0xFFFFu;
    const uint32_t count = event[1] >> 16;
    // Text outside the clip's text block: the event is skipped.
    if (offset + count > text.size()) continue;
    const std::string tag = text.substr(offset, count);
    if (tag == "<blink>") {
      // The blink element was already set in this Update, so the blink shows from the next one.
      m_lastBlink = now;
    } else if (!IsPassedOverTag(tag) && m_set) {
      const std::string emote = m_set->GetEmote(tag);
      if (!emote.empty()) PlayEmote(emote, 0, 0, kEmoteJob);
    }
  }
}

void CVisAnimationSystem::Update(const CGeoVector3& soundPosition, float distance, uint32_t playSounds) {
  // Frozen stops everything below: tree, emote and speech ends, poses and sounds.
  if (m_frozen) return;
  uint32_t sync = 1;
  float syncPhase = 0.0f;
  // Flags already set stay set until the poses have taken the tree.
  if (m_root->Update(distance, sync, syncPhase)) m_bodyTreeChanged = m_secondTreeChanged = 1;

  // Comes before the speech test, so a speech held back by this emote can end in the same call.
  if (m_emotePending && AnimationStepTime(m_context) >= m_emoteEnd) {
    m_emotePending = 0;
    if (LastJobType() == m_emoteJob && m_idleClip) {
      SVisAnimationPlay record;
      record.mode = kVisPlayLoop;
      record.length = kEmoteBlend;
      Play(m_idleClip, record, 1);
    }
  }

  const double now = AnimationVisualTime(m_context);
  const double elapsed = now - m_speechStart;
  // Over when its time has passed or a stop was asked for, but not during an emote.
  if (m_speaking && (elapsed > m_speechDuration || m_stopSpeech) && !m_emotePending) {
    if (LastJobType() == kTalkJob) {
      CVisManager* manager = m_context.services;
      const float blend = manager ? manager->GetCrossFadeDuration(kEmoteJob, kTalkEndJob) : CVisManager::kDefaultCrossFade;
      PlayAnimation(0, 0, kTalkEndJob, blend, 0, 1);
    }
    m_stopSpeech = 0;
    m_speaking = 0;
    // Set after PlayAnimation, so that it names the node that fades to the closing clip. The face
    // stays until that fade is over.
    m_speechEndWatch = m_main;
  } else {
    if (m_speechRoot && m_blinkElement) {
      // Phase of the blink since its tag: 0.05 s into a 0.2 s blink is 0.25. After the end the
      // clamp holds it at 1, the clip's last pose, as it does for a blink clip without length.
      const double blink = m_blinkDuration > 0.0f ? (now - m_lastBlink) / m_blinkDuration : 1.0;
      m_blinkElement->parameter = static_cast<float>(std::clamp(blink, 0.0, 1.0));
    }
    if (m_speechClip) RunSpeechEvents(now, elapsed);
  }

  if (m_speechEndWatch) {
    const SSkAnimNode* top = m_speechEndWatch->GetTopElement();
    // The layer goes when the watched node no longer blends or another node has become the main
    // one. If there was no fade at all, this happens in the same Update that ended the speech.
    if (!(top && top->kind == kVisElementBlend) || m_speechEndWatch != m_main) {
      m_speechEndWatch = nullptr;
      StopSpeech();
    }
  }

  if (m_bodyPose) {
    if (m_bodyTreeChanged) {
      // The pose is given a new tree only after a change, but its matrices and then its palette
      // are updated every time, since phases and weights move within the same tree.
      m_bodyPose->SetAnimation(m_root->GetTreeElement());
      m_bodyTreeChanged = 0;
    }
    m_bodyPose->UpdateMatrices();
    m_bodyPose->UpdatePalette();
  }
  if (m_secondPose) {
    if (m_secondTreeChanged) {
      m_secondPose->SetAnimation(m_root->GetTreeElement());
      m_secondTreeChanged = 0;
    }
    m_secondPose->UpdateMatrices();
    m_secondPose->UpdatePalette();
  }

  if (m_soundSet && playSounds) {
    const IVisWorld* main = m_context.world;
    // Sounds are held back only if the figure is hidden by fog and the world's fog flag is set.
    const bool fogHidden = m_figure && m_figure->IsAnimationFogHidden() && main && main->IsFOWDisplayFlagSet();
    // The phase is taken from the main node, not the root, so the speech layer has no part in it.
    if (!fogHidden) m_soundSet->Update(GetCyclePhase(m_main), soundPosition);
  }
}

// Finds the nearest looping clip, testing each node's in element before its out element and then
// going to the left child. The guard allows for the ring plus the three speech nodes, at most 8
// steps with a ring of four, so a closed chain cannot hang the search.
float CVisAnimationSystem::GetLoopPhase(const CVisAnimationNode* node) const {
  for (uint32_t guard = 0; node && guard <= m_poolSize + 3u; ++guard, node = node->GetLeft()) {
    if (node->GetInElement() && node->InRecord().mode == kVisPlayLoop) return node->GetInElement()->parameter;
    if (node->GetOutElement() && node->OutRecord().mode == kVisPlayLoop) return node->GetOutElement()->parameter;
  }
  return 0.0f;
}

// Follows the tree to the clip that sets the pace of the sounds. During a fade it goes left, so
// the sounds keep to the animation being left until the fade is over. A two-clip blend without a
// left child ends the walk, and its out element gives the phase.
float CVisAnimationSystem::GetCyclePhase(const CVisAnimationNode* node) const {
  for (uint32_t guard = 0; node && guard <= m_poolSize + 3u; ++guard) {
    const SSkAnimNode* top = node->GetTopElement();
    if (top && top->kind == kVisElementBlend && node->GetLeft()) {
      node = node->GetLeft();
    } else if (top && top->kind == kVisElementSingle) {
      if (!node->GetRight()) return node->GetInElement() ? node->GetInElement()->parameter : 0.0f;
      node = node->GetRight();
    } else {
      break;
    }
  }
  return node && node->GetOutElement() ? node->GetOutElement()->parameter : 0.0f;
}

std::string CVisAnimationSystem::GetDebugText() const { return m_root ? m_root->GetDebugText() : std::string(); }
