/*
 * Builds effect instances from cached prototypes and hangs them below the visuals of game
 * entities. The static creators look up entity, skeleton poses and animation sets from a visual,
 * construct the node, then set its window and size and start its sound. Construction offers the
 * node to the visual manager found through its scene, and SetWindow offers it again. The listening
 * classes delete themselves when a watched entity is destroyed, so they must live on the heap and
 * a creator's pointer can go stale at any entity's end.
 */
#include "vis/effect/VisFxNodeBase.h"

#include <algorithm>

#include "dsp/drw/DrwNodeLink.h"
#include "fx/FxCache.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdEntityRef.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobChainCombat.h"
#include "gd/job/GdJobManager.h"
#include "vis/base/VisRoomScene.h"
#include "vis/base/VisSettings.h"
#include "vis/base/VisManager.h"
#include "vis/sound/VisSound.h"
#include "vis/effect/VisFxNodeMasterHelper.h"
#include "vis/figure/VisFigureLinks.h"
#include "vis/node/VisNode.h"

namespace {

// The prototype the instance is copied from: later requests hand it this
// instance's nodes, skeletons and mapper.
const CFxNodeMaster& Prototype(const IDrwRenderScene* scene, const std::string& file, CDrwNode* source,
                               CDrwNode* destination, CSkSkeletonPose* sourceSkeleton,
                               CSkSkeletonPose* destinationSkeleton, CFxNodeMasterHelper* mapper) {
  // The cast only fits the cache's parameter type. The last argument is true when the fxCache
  // option is 0, which makes the cache rebuild the prototype instead of reusing it.
  auto* terrain = const_cast<CTrnHeightField*>(VisHeightFieldOf(scene));
  return *CFxCache::Instance()->Get(file, terrain, source, destination, sourceSkeleton, destinationSkeleton, mapper,
                                    VisSettingsOf(scene).overlay.fxCache == 0);
}

CGdEntity* EntityOf(const CDrwNode* visual) {
  // The cast yields null for a null visual as well as for a node of another type, so callers need
  // no check of their own. The pose helpers below rely on the same.
  const auto* node = dynamic_cast<const CVisNodeBase*>(visual);
  return node ? node->GetEntity() : nullptr;
}

CSkSkeletonPose* BodyPoseOf(const CDrwNode* visual) {
  const auto* node = dynamic_cast<const CVisNode*>(visual);
  return node ? node->GetBodyPose() : nullptr;
}

CSkSkeletonPose* SecondPoseOf(const CDrwNode* visual) {
  const auto* node = dynamic_cast<const CVisNode*>(visual);
  return node ? node->GetSecondPose() : nullptr;
}

// The animation set of a visual whose entity is a figure.
const CVisAnimationSet* FigureSetOf(const CDrwNode* visual) {
  const CGdEntity* entity = EntityOf(visual);
  return entity && entity->GetRef().category == kGdCategoryFigure ? VisFxAnimationSetOf(visual) : nullptr;
}

// Makes no test of the window itself. It does nothing when the node's scene has no visual manager.
void Offer(CVisFxNodeBase* node) {
  if (CVisManager* manager = VisServicesOf(node->GetContext())) manager->RegisterTimedFxNode(node);
}

}  // namespace

// A box of 3 by 4 by 0 has a diagonal of 5 and gives about 0.333; from a diagonal of 15 upwards
// the result stays at 0.99999, and an empty extent gives 0.
float VisFxSizeOfBox(const CGeoBox& box) { return std::clamp(box.GetSize().Length() * 0.06666667f, 0.0f, 0.99999f); }

float VisFxSizeOf(const CDrwNode& node) {
  const CDrwBounds& bounds = node.GetBounds();
  return VisFxSizeOfBox(bounds.box[bounds.IsValid(kDrwBoundsReference) ? kDrwBoundsReference : kDrwBoundsDrawn]);
}

void VisFxPlaySound(const CFxNodeMaster& effect, CDrwNode& at) {
  if (CVisSound* sound = GetVisSound()) sound->CreateEffectSound(kVisEffectSoundCategory, effect, at);
}

// --- CVisFxNodeBase ---

CVisFxNodeBase::CVisFxNodeBase(const std::string& file, IDrwRenderScene* scene, CDrwNodeLink* link, CDrwNode* source,
                               CDrwNode* destination, CSkSkeletonPose* sourceSkeleton,
                               CSkSkeletonPose* destinationSkeleton, CFxNodeMasterHelper* mapper)
    : CFxNodeMaster(Prototype(scene, file, source, destination, sourceSkeleton, destinationSkeleton, mapper), scene, link) {
  Offer(this);
}

// The mixin's destructor takes the node out of the manager's maps.
CVisFxNodeBase::~CVisFxNodeBase() = default;

CDrwNode* CVisFxNodeBase::Clone(IDrwRenderScene*) const { return nullptr; }

// Replaces whatever window the node had: at time 12.5 a duration of 2 gives 12.5 to 14.5, and the
// effect's own time restarts at 0. Calling it again starts over from the new now.
void CVisFxNodeBase::SetWindow(float duration) {
  const float now = FxNow();
  m_context.startTime = now;
  m_context.endTime = now + duration;
  m_context.time = 0.0f;
  // A node built endless was never offered: it would outlive its window.
  Offer(this);
}

CVisFxNodeBase* CVisFxNodeBase::Create(const std::string& file, IDrwRenderScene* scene, CDrwNode* parent,
                                       CDrwNode* source, CDrwNode* destination, CSkSkeletonPose* sourceSkeleton,
                                       CSkSkeletonPose* destinationSkeleton, CFxNodeMasterHelper* mapper,
                                       const CGeoVector3& offset, bool sound) {
  if (!parent) {
    // The mapper was handed over with the call, so it is freed even though no node takes it.
    delete mapper;
    return nullptr;
  }
  auto* node = new CVisFxNodeBase(file, scene ? scene : parent->GetContext(),
                                  new CDrwNodeLinkDefault(parent, offset.x, offset.y, offset.z), source, destination,
                                  sourceSkeleton, destinationSkeleton, mapper);
  // Brings the parent's transform up to date before its bounds give the size and the sound is
  // placed at it.
  parent->UpdateWorldTransform();
  node->m_context.size = VisFxSizeOf(*parent);
  if (sound) VisFxPlaySound(*node, *parent);
  return node;
}

CVisFxNodeBase* CVisFxNodeBase::CreateAtScriptTag(const CVisManager& services, const std::string& tag,
                                                  const std::string& file) {
  // Each step of the lookup may come back null (no registry, no entity, no visual), and each null
  // falls through to the one check below.
  CGdIdAdministration* registry = GetGdIdAdministration();
  CGdEntity* entity = registry ? registry->GetEntityByScriptTag(tag) : nullptr;
  CDrwNode* visual = entity ? services.GetVisual(entity->GetId()) : nullptr;
  if (!visual) return nullptr;
  CSkSkeletonPose* pose = BodyPoseOf(visual);
  // Source and destination are the same visual and pose. No window is set here, so the instance
  // keeps the times it was built with.
  auto* node = new CVisFxNodeBase(file, visual->GetContext(), new CDrwNodeLinkDefault(visual), visual, visual, pose,
                                  pose, new CVisFxNodeMasterHelper());
  node->m_context.size = VisFxSizeOf(*visual);
  VisFxPlaySound(*node, *visual);
  return node;
}

// --- CVisFXNode ---

CVisFXNode::CVisFXNode(const std::string& file, IDrwRenderScene* scene, CDrwNodeLink* link, CDrwNode* source,
                       CDrwNode* destination, CSkSkeletonPose* sourceSkeleton, CSkSkeletonPose* destinationSkeleton,
                       CFxNodeMasterHelper* mapper, CGdEntity* first, CGdEntity* second, int32_t watchFirst,
                       int32_t watchSecond)
    : CVisFxNodeBase(file, scene, link, source, destination, sourceSkeleton, destinationSkeleton, mapper),
      m_first(first),
      m_second(second),
      m_watchFirst(watchFirst),
      m_watchSecond(watchSecond) {
  if (m_first && m_watchFirst) m_first->AddListener(this, "CVisFXNode");
  // When both visuals belong to one entity, the first registration serves for both; a second would
  // list this node twice.
  if (m_second && m_watchSecond && m_second != m_first) m_second->AddListener(this, "CVisFXNode");
}

CVisFXNode::~CVisFXNode() {
  // These conditions must mirror the constructor's, so that only lists this node joined are
  // touched. An unwatched first entity may already be gone and is not dereferenced.
  if (m_first && m_watchFirst) m_first->RemoveListener(this);
  if (m_second && m_watchSecond && m_second != m_first) m_second->RemoveListener(this);
}

void CVisFXNode::OnEntityDestroyed(CGdEntity* entity) {
  if (entity != m_first && entity != m_second) return;
  // The dying entity's list no longer needs the removal: both go now.
  delete this;
}

CVisFXNode* CVisFXNode::CreateAttached(CDrwNode* parent, CDrwNode* second, const std::string& file, float duration,
                                       bool fromSecondPose) {
  if (!parent) return nullptr;
  if (!second) second = parent;
  // Both branches yield a temporary string, which the const reference keeps alive to the end of
  // the function.
  const std::string& name = file.empty() ? std::string(kVisDummyEffect) : file;
  // The second pose is used only on request and when the parent has one; otherwise the body pose
  // serves, which may itself be null for a visual that is no CVisNode.
  CSkSkeletonPose* sourcePose = fromSecondPose && SecondPoseOf(parent) ? SecondPoseOf(parent) : BodyPoseOf(parent);
  auto* node = new CVisFXNode(name, parent->GetContext(), new CDrwNodeLinkDefault(parent), parent, second, sourcePose,
                              BodyPoseOf(second), new CVisFxNodeMasterHelper(FigureSetOf(parent), FigureSetOf(second)),
                              EntityOf(parent), EntityOf(second), 1, 1);
  // A duration of 0 means no window of its own, not one of zero length: the node keeps the times
  // it was built with.
  if (duration != 0.0f) node->SetWindow(duration);
  node->m_context.size = VisFxSizeOf(*parent);
  VisFxPlaySound(*node, *parent);
  return node;
}

CVisFXNode* CVisFXNode::CreateAttachedToEntity(const CVisManager& services, uint32_t entityId, CDrwNode* second,
                                               const std::string& file, float duration) {
  // Id 0 or an entity without a visual becomes a null parent, for which CreateAttached returns
  // null.
  return CreateAttached(entityId != 0 ? services.GetVisual(entityId) : nullptr, second, file, duration);
}

CVisFXNode* CVisFXNode::CreateFromCurrentSpell(uint32_t kind, CDrwNode* figure, CDrwNode* second, float duration) {
  CGdEntity* entity = EntityOf(figure);
  // The category test is what makes the static_cast to CGdFigure below valid, so it has to stay
  // ahead of it.
  if (!second || !entity || entity->GetRef().category != kGdCategoryFigure || (kind != 1 && kind != 2)) return nullptr;
  const auto* chain =
      dynamic_cast<const IGdJobChainCombat*>(static_cast<CGdFigure*>(entity)->GetJobManager().GetCurrentJobChain());
  // Without a current chain, or with one that is no combat chain, the spell is 0; the name lookup
  // still runs, and an empty name ends the call.
  const uint32_t spell = chain ? chain->GetCombatSpell() : 0;
  const std::string name = VisSpellEffectName(spell, kind);
  if (name.empty()) return nullptr;
  // Unlike CreateAttached, this prefers the second pose without being asked and falls back to the
  // body pose.
  CSkSkeletonPose* sourcePose = SecondPoseOf(figure) ? SecondPoseOf(figure) : BodyPoseOf(figure);
  auto* node = new CVisFXNode(name, figure->GetContext(), new CDrwNodeLinkDefault(figure), figure, second, sourcePose,
                              BodyPoseOf(second),
                              new CVisFxNodeMasterHelper(VisFxAnimationSetOf(figure), FigureSetOf(second)), entity,
                              EntityOf(second), 0, 1);
  if (duration != 0.0f) node->SetWindow(duration);
  VisFxPlaySound(*node, *figure);
  return node;
}

// --- CVisSpellBuffFXNode ---

CVisSpellBuffFXNode::CVisSpellBuffFXNode(CGdEntity* spell, const std::string& file, IDrwRenderScene* scene,
                                         CDrwNode* bearer)
    : CVisFxNodeBase(file, scene ? scene : bearer->GetContext(), new CDrwNodeLinkDefault(bearer), bearer, bearer,
                     BodyPoseOf(bearer), BodyPoseOf(bearer),
                     new CVisFxNodeMasterHelper(VisFxAnimationSetOf(bearer), VisFxAnimationSetOf(bearer))),
      m_spell(spell) {
  bearer->UpdateWorldTransform();
  m_context.size = VisFxSizeOf(*bearer);
  // A null spell is accepted: nothing is watched then, and the node ends by other means.
  if (m_spell) m_spell->AddListener(this, "CVisSpellBuffFXNode::CVisSpellBuffFXNode()");
}

CVisSpellBuffFXNode::~CVisSpellBuffFXNode() {
  if (m_spell) m_spell->RemoveListener(this);
}

void CVisSpellBuffFXNode::OnEntityDestroyed(CGdEntity* entity) {
  if (entity != m_spell) return;
  // Unhooks the node from the bearer before it is deleted; the bearer itself lives on when its
  // spell ends.
  SetParentLink(nullptr);
  delete this;
}
