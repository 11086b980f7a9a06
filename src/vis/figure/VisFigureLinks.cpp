/*
 * Free functions stand between the figure classes and the animation system, spell data, sound and
 * water. The animation functions all work on the CVisAnimationSystem that VisCreateFigureAnimation
 * makes and VisDeleteFigureAnimation ends; a null pointer there is accepted and gives nothing,
 * zero, false or an empty value. Playing by VisFigurePlay, switching between walk and run and
 * emotes by name also need an animation set on the system, which VisFigureSetAnimationSet asks
 * for. The remaining functions look up spells, entities and water through the game's shared
 * services, or pass values on to draw nodes.
 */
#include "vis/figure/VisFigureLinks.h"

#include "dsp/drw/DrwNode.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/GdMain.h"
#include "gd/world/GdWater.h"
#include "gd/world/GdWorld.h"
#include "gd/spell/GdSpellBase.h"
#include "res/ResMain.h"
#include "res/ResSpell.h"
#include "vis/anim/VisAnimationSystem.h"
#include "vis/base/VisDisplaySettings.h"
#include "vis/base/VisWorld.h"
#include "vis/base/VisManager.h"
#include "vis/sound/VisSound.h"
#include "vis/base/VisWaterMap.h"
#include "vis/render/VisFrameLighting.h"
#include "vis/render/VisRenderState.h"

// --- animation system ---------------------------------------------------------------

CVisAnimationSystem* VisCreateFigureAnimation(IVisAnimatedFigure* figure, const SVisRoomContext& context) {
  // The caller owns the new system and gives it back through VisDeleteFigureAnimation.
  return new CVisAnimationSystem(figure, 0.0f, CVisAnimationSystem::kFigurePoolSize, context);
}
// The class is complete here, while the header only declares it; deleting through the bare
// declaration could miss the destructor. Null is allowed.
void VisDeleteFigureAnimation(CVisAnimationSystem* animation) { delete animation; }
CSkSkeletonPose* VisFigureAnimationBodyPose(const CVisAnimationSystem* animation) {
  return animation ? animation->GetBodyPose() : nullptr;
}
CSkSkeletonPose* VisFigureAnimationSecondPose(const CVisAnimationSystem* animation) {
  return animation ? animation->GetSecondPose() : nullptr;
}

namespace {

// Whether the set can play the key at all: a set, and the variants of the
// key or of its last fallback (job 0, weapon 6, attitude 0). A figure
// without them keeps its pose at rest.
bool CanPlay(CVisAnimationSystem* animation, uint8_t weapon, uint8_t attitude, uint32_t job) {
  // The null test on the animation happens here, so VisFigurePlay can use the pointer without a
  // test of its own once this returns true.
  CVisAnimationSet* set = animation ? animation->GetAnimationSet() : nullptr;
  if (!set) return false;
  const VisAnimationVariants* variants =
      set->GetVariants(static_cast<int32_t>(job), weapon, attitude, 0);
  // An empty list of variants counts the same as no list.
  return variants && !variants->empty();
}

}  // namespace

// The key is tested before the style is looked at. Even a spell's range, which is played by spell,
// therefore needs variants for the job in the request.
void VisFigurePlay(CVisAnimationSystem* animation, const SVisFigurePlay& play) {
  if (!CanPlay(animation, play.weaponKind, play.attitude, play.job)) return;
  // The styles are written as plain numbers, so a change to the values of EVisPlayStyle has to be
  // carried over here by hand.
  switch (play.style) {
    case 1:  // walk cycle
      animation->PlayWalkJob(play.weaponKind, play.attitude, play.job, play.blend);
      break;
    case 3:  // loop
      animation->PlayLoop(play.weaponKind, play.attitude, play.job, play.blend);
      break;
    case 4:  // variant over the job's steps
      animation->PlayVariantRange(play.weaponKind, play.attitude, play.job, play.startStep, play.endStep, play.blend);
      break;
    case 5:  // aimed, over the steps
    case 6:  // aimed, the clip's own length
      // Both styles pass the steps and the aim weight; only the flag tells them apart, 1 for style
      // 6 and 0 for style 5.
      animation->PlayJobRange(play.weaponKind, play.attitude, play.job, play.startStep, play.endStep, play.aimWeight,
                              play.style == 6 ? 1 : 0, play.blend);
      break;
    case 7:  // once (death)
      // The end step of the request is not used for this style.
      animation->PlayVariantOnce(play.weaponKind, play.attitude, play.job, play.startStep, play.blend);
      break;
    case 8:  // a spell's range (war cry), melee hit as fallback
      // Attitude 0 and job 8 are fixed here in place of the request's own. Job 8 is the key
      // StartMeleeAnimation sets, so the two belong together.
      animation->PlaySpellRange(play.spell, play.startStep, play.endStep, play.weaponKind, 0, 8, play.blend);
      break;
    default:
      // Any style without a case of its own ends up here and ignores steps, aim and spell.
      animation->PlayAnimation(play.weaponKind, play.attitude, play.job, play.blend, 0, 1);
      break;
  }
}
bool VisFigureSwitchToRun(CVisAnimationSystem* animation, float speed, float& walked, uint8_t weapon,
                          uint8_t attitude) {
  // walked goes on by reference, so a switch can change the caller's value. False covers a missing
  // animation or set as well as a switch that did not happen.
  return animation && animation->GetAnimationSet() && animation->SwitchToRun(speed, walked, weapon, attitude);
}
bool VisFigureSwitchToWalk(CVisAnimationSystem* animation, float speed, float& walked, uint8_t weapon,
                           uint8_t attitude) {
  return animation && animation->GetAnimationSet() && animation->SwitchToWalk(speed, walked, weapon, attitude);
}
void VisFigureAnimationUpdate(CVisAnimationSystem* animation, const CGeoVector3& position, float walked,
                              bool sounds) {
  if (animation) animation->Update(position, walked, sounds ? 1 : 0);
}
void VisFigureResetSoundSet(CVisAnimationSystem* animation) {
  if (animation) animation->ResetSoundSet();
}
void VisFigureStartSpeech(CVisAnimationSystem* animation, const std::string& file, float duration) {
  if (animation) animation->StartSpeech(file, duration);
}
void VisFigureRequestStopSpeech(CVisAnimationSystem* animation) {
  if (animation) animation->RequestStopSpeech();
}
void VisFigurePlayEmoteByName(CVisAnimationSystem* animation, const std::string& name) {
  if (animation && animation->GetAnimationSet()) animation->PlayEmoteByName(name);
}
// A looped file is fetched as a clip and needs the manager. An unlooped one goes to PlayEmote by
// its name, with weapon, attitude and job, and works without a manager; those three are ignored
// for a loop.
void VisFigurePlayFile(CVisManager* services, CVisAnimationSystem* animation, const std::string& file, bool loop, uint8_t weapon,
                       uint8_t attitude, uint32_t job) {
  if (!animation || file.empty()) return;
  if (loop) {
    const CSkAnimation* clip = services ? services->GetAnimation(file) : nullptr;
    if (!clip) return;
    // Comes after the clip was found, so a file that cannot be had leaves a pending emote as it
    // was.
    animation->ClearEmotePending();
    SVisAnimationPlay record;
    record.mode = 2;
    record.length = 0.3f;
    animation->Play(clip, record, 1);
  } else {
    animation->PlayEmote(file, weapon, attitude, job);
  }
}
void VisFigureSetAnimationSet(CVisAnimationSystem* animation, const std::string& fileName) {
  if (animation) animation->SetAnimationSet(fileName);
}
void VisFigureSetSoundSet(CVisAnimationSystem* animation, const std::string& name) {
  if (animation) animation->SetSoundSet(name);
}
CSkSkeletonPose* VisFigureCreateBodyPose(CVisAnimationSystem* animation, const CSkSkeleton* skeleton) {
  return animation && skeleton ? animation->CreateBodyPose(skeleton) : nullptr;
}
CSkSkeletonPose* VisFigureCreateSecondPose(CVisAnimationSystem* animation, const CSkSkeleton* skeleton) {
  if (!animation || !skeleton) return nullptr;
  animation->CreateSecondPose(skeleton);
  // Read back from the system, so the caller gets the pose the system now holds.
  return animation->GetSecondPose();
}
// Callers take the empty name as "no link": CVisFigureWorker then puts a tool on a default link
// and gives a carried good none.
std::string VisFigureLinkBone(const CVisAnimationSystem* animation, uint32_t kind) {
  const CVisAnimationSet* set = animation ? animation->GetAnimationSet() : nullptr;
  return set ? set->GetLinkBone(kind, true) : std::string();
}
CGeoVector3 VisFigureLinkOffset(const CVisAnimationSystem* animation, uint32_t kind) {
  const CVisAnimationSet* set = animation ? animation->GetAnimationSet() : nullptr;
  return set ? set->GetLinkOffset(kind) : CGeoVector3();
}
std::string VisFigureOverlayBone(const CVisAnimationSystem* animation) {
  const CVisAnimationSet* set = animation ? animation->GetAnimationSet() : nullptr;
  return set ? set->GetOverlayBone() : std::string();
}
CGeoVector3 VisFigureOverlayOffset(const CVisAnimationSystem* animation) {
  const CVisAnimationSet* set = animation ? animation->GetAnimationSet() : nullptr;
  return set ? set->GetOverlayOffset() : CGeoVector3();
}
uint32_t VisFigureCountNodes(const CVisAnimationSystem* animation) {
  const CVisAnimationNode* root = animation ? animation->GetRoot() : nullptr;
  if (!root) return 0;
  // 1 + left subtree + right subtree; the ring bounds the depth.
  uint32_t count = 0;
  std::vector<const CVisAnimationNode*> open{root};
  // A walk with its own stack instead of recursion. Only children that exist are pushed, so node
  // is not null, and the cap ends the loop at a count of 256 even if the links ran in a circle.
  while (!open.empty() && count < 256) {
    const CVisAnimationNode* node = open.back();
    open.pop_back();
    ++count;
    if (node->GetLeft()) open.push_back(node->GetLeft());
    if (node->GetRight()) open.push_back(node->GetRight());
  }
  return count;
}
uint32_t VisFigureCountElements(const CVisAnimationSystem* animation) {
  return animation ? animation->CountElements() : 0;
}
std::string VisFigureDebugText(const CVisAnimationSystem* animation) {
  return animation ? animation->GetDebugText() : std::string();
}

// --- game data and other layers -----------------------------------------------------

std::string VisSpellEffectName(uint32_t spell, uint32_t slot) {
  const CResMain* data = CResMain::Instance();
  // Spell 0 stands for no spell. SpellExists is asked before SpellGet, so no record is fetched for
  // an id that has none.
  if (!data || spell == 0 || !data->SpellExists(spell)) return {};
  return GetSpellEffectName(data->SpellGet(spell).GetEffectNames(), slot);
}

// An unknown spell and spell 0 both give kind 0, so a caller cannot tell them from a record whose
// kind is 0.
uint32_t VisSpellKind(uint32_t spell) {
  const CResMain* data = CResMain::Instance();
  return data && spell != 0 && data->SpellExists(spell) ? data->SpellGet(spell).GetKind() : 0;
}

uint32_t VisMeleeWeaponSet(const CGdJob* /*job*/) {
  // The melee job keeps no weapon-set value of its own.
  return 1;
}

std::vector<uint32_t> VisFigureBuffSpells(const CGdFigure& figure) {
  std::vector<uint32_t> out;
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return out;
  // Keeps the order of the figure's list and any repeated ids; the result can be shorter than the
  // list.
  for (const SGdSpellEntry& entry : figure.GetSpellList())
    if (registry->GetEntity(entry.spellEntityId)) out.push_back(entry.spellEntityId);
  return out;
}

// Takes the id of a spell entity in the world, not of a spell record as VisSpellEffectName does.
// An entity that is gone, or is no spell, gives an empty name.
std::string VisSpellEntityBuffEffect(uint32_t spellEntity) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  const auto* spell = dynamic_cast<const CGdSpellBase*>(registry ? registry->GetEntity(spellEntity) : nullptr);
  const CResSpell* record = spell ? spell->GetRecord() : nullptr;
  return record ? GetSpellEffectName(record->GetEffectNames(), 4) : std::string();
}

// The bias is the node's render class: the passes that pick their draws by
// class (the flat shades of figures behind scenery, the cut scene's depth,
// the background's large models and trees) find the node by it.
void VisSetSortBias(CDrwNode& node, uint32_t bias) { node.SetRenderClassMask(bias); }

// Sets the mask on the direct children and makes no call on the node itself.
void VisSetChildSortBias(CDrwNode& node, uint32_t bias) {
  const CBaseArray<CDrwNode*>& children = node.GetChildren();
  for (uint32_t i = 0; i < children.GetCount(); ++i) children[i]->SetRenderClassMask(bias);
}

// The visual itself gets neither value. The model is handled apart, so it is reached even when it
// is not among the children; if it is, it gets the same values again.
void VisSetMaterialDataAll(CDrwNode& visual, CDrwNode* model, CDspMaterialDynamicData* data, uint32_t bias) {
  if (model) {
    model->SetMaterialData(data);
    model->SetRenderClassMask(bias);
  }
  const CBaseArray<CDrwNode*>& children = visual.GetChildren();
  for (uint32_t i = 0; i < children.GetCount(); ++i) {
    children[i]->SetMaterialData(data);
    children[i]->SetRenderClassMask(bias);
  }
}

void VisFigureImpactSound(const CGeoVector3& position, uint8_t soundKind, uint32_t targetKind) {
  CVisSound* sound = GetVisSound();
  if (sound && sound->IsInHearingRange(position.x, position.y, position.z))
    sound->PlayWeaponSound(position, soundKind, targetKind);
}

// Writes out only when it returns true. Water level with bottom gives no splash: the surface must
// lie strictly above it.
bool VisFigureWaterSplash(IVisWorld* vis, const CGeoVector3& position, float bottom, SVisFigureSplash& out) {
  CVisRenderState* render = vis ? vis->GetRenderState() : nullptr;
  CGdMain* game = vis ? vis->GetGdMain() : nullptr;
  CGdWorld* world = game ? game->GetWorld() : nullptr;
  if (!render || !world) return false;
  constexpr float kCell = 1.4f;
  // At x = 7.5 the division gives about 5.36 and so cell 5. The cast cuts towards zero, so x =
  // -0.5 lands in cell 0 too.
  const CGdWater* water = VisGetWaterAt(world->GetWaterMap(), static_cast<int64_t>(position.x / kCell),
                                        static_cast<int64_t>(position.z / kCell));
  // The game's water grid alone: nothing makes a visual water map of its
  // own (no game file or visual gives its blocks or their surface), so there
  // is no second look-up to fall back on.
  if (!water || !(water->GetWaterLevel() > bottom)) return false;
  // The splash comes from the current lighting values, not from the water cell, so it is the same
  // for all water at a given moment.
  const SVisLightingValues& values = render->GetLighting().Values();
  out.file = values.splashFile;
  out.interval = values.splashInterval;
  return true;
}
