/*
 * Runs an effect instance: it holds the context its child nodes read, copies prototypes into
 * playable instances, drives an optional skeleton of its own and removes itself when its time
 * window has passed. Copying sets up the context and pose before the children, because their new
 * links look up bones in that context while being constructed. Track values arrive through
 * ApplyFloat and ApplyVector, and Update turns the collected transform into the local one. The
 * slot mapper is shared down the tree, with a flag telling which node deletes it.
 */
#include "fx/FxNodeMaster.h"

#include <cmath>
#include <memory>
#include <vector>

#include "base/BaseTimer.h"
#include "base/FsFileSystem.h"
#include "base/GeoTransform.h"
#include "dsp/DrwResource.h"
#include "dsp/DrwResourcePool.h"
#include "dsp/sk/SkAnimation.h"
#include "dsp/sk/SkSkeletonPose.h"
#include "fx/FxNodeLink.h"

std::string CFxNodeMasterHelper::MapSlotName(const std::string& name, int32_t) { return name; }

float FxNow() { return CBaseTimer::Instance()->GetTime(); }

CFxNodeMaster::CFxNodeMaster(SFxContext* context, IDrwRenderScene* scene, CDrwNodeLink* link,
                             CFxNodeMasterHelper* mapper)
    : CFxNode(context), CDrwNode(scene, link), m_mapper(mapper) {
  // The qualified name makes plain that this class's version runs, since virtual calls in a
  // constructor do not reach a derived override.
  CFxNodeMaster::SetContext(context);
}

CFxNodeMaster::CFxNodeMaster(const CFxNodeMaster& p, IDrwRenderScene* scene, CDrwNodeLink* link)
    : CFxNode(p),
      CDrwNode(p, scene),
      m_setupFile(p.m_setupFile),
      m_setupSourceId(p.m_setupSourceId),
      m_setupTargetId(p.m_setupTargetId),
      m_context(p.m_context),
      m_soundFile(p.m_soundFile),
      m_variants(p.m_variants),
      m_soundDistanceMin(p.m_soundDistanceMin),
      m_soundDistanceMax(p.m_soundDistanceMax),
      m_soundVolume(p.m_soundVolume),
      m_soundLoop(p.m_soundLoop),
      m_localBox(p.m_localBox),
      m_embedded(p.m_embedded),
      m_mapper(p.m_mapper),
      m_ownsMapper(1) {
  // The node must read its own copy of the context, not the prototype's, before timing, links and
  // children use it.
  CFxNodeMaster::SetContext(&m_context);
  RestartTiming();
  // The copied pointer still refers to the prototype's pose. BuildPose sets a new one only if the
  // prototype had a skeleton, so it is cleared in either case.
  m_context.ownSkeleton = nullptr;
  if (p.m_pose) {
    m_skeletonFile = p.m_skeletonFile;
    m_animationFile = p.m_animationFile;
    // Takes a pool reference of its own, which ReleaseSkeleton gives back when this copy goes.
    m_skeletonResource = CDrwResourcePool::Instance()->GetResource(m_skeletonFile);
    // The clip was read once already; a copy reads it again as its own.
    try {
      m_animation = std::make_unique<CSkAnimation>(m_animationFile);
    } catch (const CFsException&) {
      // A copy does not fail over its clip: BuildPose accepts a null animation and leaves the
      // skeleton in its bind pose.
      m_animation.reset();
    }
    BuildPose();
    // The new pose starts at phase 0: a constant Anim track poses it again.
    ApplyConstantTracks(3);
  }
  for (CDrwNode* child : p.GetChildren()) {
    auto* effect = dynamic_cast<CFxNode*>(child);
    const auto* childLink = dynamic_cast<const CFxNodeLink*>(child->GetParentLink());
    // Children that are not effect nodes, or hang by another kind of link, are not copied.
    if (!effect || !childLink) continue;
    // A nested effect copied below maps its own links with this mapper.
    effect->SetSlotMapper(m_mapper);
    CDrwNode* copy = child->Clone(scene == OwnContext() ? GetContext() : scene);
    auto* copyEffect = dynamic_cast<CFxNode*>(copy);
    copyEffect->SetSlotMapper(m_mapper);
    // A nested effect's copy constructor sets its owning flag to 1. The mapper is shared with this
    // instance, so the flag is cleared or the destructors would delete it twice.
    copyEffect->SetOwnsSlotMapper(0);
    std::string sourceSlot = childLink->GetSourceSlot();
    std::string destinationSlot = childLink->GetDestinationSlot();
    // Maps the raw names again, since the prototype's resolved names may have come from another
    // mapper and so fit another visual. Without a mapper the resolved names carry over.
    if (m_mapper) {
      sourceSlot = m_mapper->MapSlotName(childLink->GetRawSourceSlot(), CFxNodeMasterHelper::kSource);
      destinationSlot = m_mapper->MapSlotName(childLink->GetRawDestinationSlot(), CFxNodeMasterHelper::kDestination);
    }
    copy->SetParentLink(new CFxNodeLink(this, sourceSlot, childLink->GetFlags(), destinationSlot,
                                        childLink->GetOwnSlot(), childLink->GetRawSourceSlot(),
                                        childLink->GetRawDestinationSlot()));
    // A nested copy has pointed itself and its children at its own context; this call brings that
    // whole branch back to the shared one.
    copyEffect->SetContext(&m_context);
  }
  if (link) SetParentLink(link);
}

CFxNodeMaster::~CFxNodeMaster() {
  if (m_ownsMapper && m_mapper) delete m_mapper;
  ReleaseSkeleton();
}

void CFxNodeMaster::SetSkeleton(const std::string& skeletonFile, const std::string& animationFile) {
  const auto named = [](const std::string& path) { return PathGetFileName(path) + PathGetExtension(path); };
  // The pose test matters after a release, when the stored names are empty and there is nothing in
  // use to keep.
  if (m_pose && named(skeletonFile) == named(m_skeletonFile) && named(animationFile) == named(m_animationFile)) return;
  ReleaseSkeleton();
  CDrwResource* resource = CDrwResourcePool::Instance()->GetResource(skeletonFile);
  std::unique_ptr<CSkAnimation> animation;
  try {
    // The clip is read before any member is set, so on failure only the pool reference has to be
    // returned and the instance is left without a skeleton.
    animation = std::make_unique<CSkAnimation>(animationFile);
  } catch (...) {
    CDrwResourcePool::Instance()->ReleaseResource(resource);
    throw;
  }
  m_skeletonResource = resource;
  m_skeletonFile = skeletonFile;
  m_animationFile = animationFile;
  m_animation = std::move(animation);
  BuildPose();
}

void CFxNodeMaster::BuildPose() {
  // The leaf is created even without a clip, so ApplyFloat can take m_leaf as the sign that a pose
  // exists.
  m_leaf = std::make_unique<SSkAnimNode>();
  if (m_animation) {
    m_leaf->kind = kSkNodeSampler;
    m_leaf->clip = m_animation.get();
  }
  m_pose = std::make_unique<CSkSkeletonPose>(m_skeletonResource->GetSkeleton());
  // The empty element animates nothing: the pose keeps its bind pose.
  m_pose->SetAnimation(m_animation ? m_leaf.get() : nullptr);
  m_pose->UpdateMatrices();
  m_pose->UpdatePalette();
  // From here on, links that are constructed can find bones in the effect's own skeleton.
  m_context.ownSkeleton = m_pose.get();
}

void CFxNodeMaster::ReleaseSkeleton() {
  if (!m_pose) return;
  // Users go before what they use: the pose points at the leaf, the leaf at the clip, and the pose
  // was built over the skeleton of the resource released last.
  m_pose.reset();
  m_leaf.reset();
  m_animation.reset();
  CDrwResourcePool::Instance()->ReleaseResource(m_skeletonResource);
  m_skeletonResource = nullptr;
  m_context.ownSkeleton = nullptr;
  m_skeletonFile.clear();
  m_animationFile.clear();
}

CFxNodeMaster* CFxNodeMaster::CloneMaster(IDrwRenderScene* scene) const {
  return new CFxNodeMaster(*this, scene == OwnContext() ? GetContext() : scene, nullptr);
}

CDrwNode* CFxNodeMaster::Clone(IDrwRenderScene* scene) const { return CloneMaster(scene); }

void CFxNodeMaster::UpdateBoundingBox() {
  Bounds().Clear();
  // The fixed box of one unit a side around the origin is carried into world space, whatever the
  // children draw.
  Bounds().SetBox(0, BoundingBoxTransform(m_localBox, GetWorldTransform()));
}

bool CFxNodeMaster::Update(CDspView*) {
  m_context.time = FxNow();
  const SFxContext& c = m_context;
  // A start of -1 or less, or a start equal to the end, means no time window. With a window from
  // 10 to 14 the instance survives at 14 and expires at the first update after it.
  if (c.startTime > -1.0f && c.startTime != c.endTime && c.time > c.endTime && s_deleteExpired) {
    // Detaches from the parent before deletion. After the false result the caller must not touch
    // this pointer again.
    SetParentLink(nullptr);
    delete this;
    return false;
  }
  FxUpdateLocal(*this, *this, m_pendingLocal);
  return true;
}

void CFxNodeMaster::SetParameter(const SFxStaticParameter& p) {
  switch (p.id) {
    case kFxStaticSoundFilename:
      SetSoundSet(p.stringValue);
      break;
    case kFxStaticSoundDistanceMin:
      m_soundDistanceMin = p.value[0];
      break;
    case kFxStaticSoundDistanceMax:
      m_soundDistanceMax = p.value[0];
      break;
    case kFxStaticSoundLoop:
      m_soundLoop = static_cast<int32_t>(std::floor(p.value[0]));
      break;
    case kFxStaticSoundVolume:
      m_soundVolume = p.value[0];
      break;
    default:
      break;
  }
}

void CFxNodeMaster::GetParameter(SFxStaticParameter& p) {
  switch (p.id) {
    case kFxStaticSoundFilename:
      p.stringValue = m_soundFile;
      break;
    case kFxStaticSoundDistanceMin:
      p.value[0] = m_soundDistanceMin;
      break;
    case kFxStaticSoundDistanceMax:
      p.value[0] = m_soundDistanceMax;
      break;
    case kFxStaticSoundLoop:
      p.value[0] = static_cast<float>(static_cast<uint32_t>(m_soundLoop));
      break;
    case kFxStaticSoundVolume:
      p.value[0] = m_soundVolume;
      break;
    default:
      break;
  }
}

void CFxNodeMaster::ApplyFloat(uint32_t id, float value) {
  // Id 3 is the clip's phase. The pose and its palette are recomputed at once, so links and
  // drawing see the new bones.
  if (id != 3 || !m_leaf) return;
  m_leaf->parameter = value;
  m_pose->UpdateMatrices();
  m_pose->UpdatePalette();
}

void CFxNodeMaster::ApplyVector(uint32_t id, const CGeoVector3& v) { FxApplyTransform(m_pendingLocal, id, v); }

void CFxNodeMaster::DescribeParameters(SFxNodeDescription& d) {
  d.typeName = "Effect";
  CFxNode::DescribeParameters(d);
  for (uint32_t id = 0; id <= 3; ++id) DescribeParameter(d.parameters, id);
  for (uint32_t position = 0; position <= 4; ++position) DescribeStaticParameter(d.staticParameters, position);
}

void CFxNodeMaster::SetSlotMapper(CFxNodeMasterHelper* mapper) { m_mapper = mapper; }

void CFxNodeMaster::SetOwnsSlotMapper(int32_t owns) { m_ownsMapper = owns; }

void CFxNodeMaster::SetContext(SFxContext* context) {
  CFxNode::SetContext(context);
  // A nested master passes the pointer on in the same way, so the context reaches the whole
  // branch; m_context itself is not altered.
  for (CDrwNode* child : GetChildren()) {
    if (auto* effect = dynamic_cast<CFxNode*>(child)) effect->SetContext(context);
  }
}

void CFxNodeMaster::SetSoundSet(const std::string& file) {
  if (PathGetExtension(file) != ".xml") return;
  m_soundFile = file;
  m_variants.Load(file);
}

void CFxNodeMaster::RestartTiming() {
  const float now = FxNow();
  m_context.time = now;
  // Two zeros mean no window and stay zero. Otherwise the end is computed first, while the old
  // start is still there: a window from 10 to 14 restarted at 50 becomes 50 to 54.
  if (m_context.startTime != 0.0f || m_context.endTime != 0.0f) {
    m_context.endTime = now + (m_context.endTime - m_context.startTime);
    m_context.startTime = now;
  }
}
