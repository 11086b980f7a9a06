/*
 * Runs the fades of the draw nodes a building is assembled from. A constructor takes the mesh from
 * the scene's manager, starts the fade and hangs the node below the building. Each frame the
 * node's Update calls UpdateFade, which advances the fade value and turns it into height or
 * opacity until the end step is reached. A finished fade-out calls back into the building, which
 * deletes the part, so nothing may use the part after UpdateFade returns false. The mesh taken at
 * construction is given back once, in the destructor or when the clip fails to load.
 */
#include "vis/building/VisBuildingUpgrade.h"

#include <cmath>
#include <stdexcept>

#include "base/GeoTransform.h"
#include "dsp/drw/DrwNodeLink.h"
#include "vis/base/VisRoomScene.h"
#include "vis/building/VisBuilding.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisTime.h"

namespace {

// The visual clock of the scene the part's building stands in.
const CVisTime* UpgradeOwnerClock(const CVisBuilding* owner) { return VisTimeOf(owner ? owner->GetContext() : nullptr); }

float StepTime(const CVisBuilding* owner) {
  const CVisTime* time = UpgradeOwnerClock(owner);
  return time ? time->GetStepTime() : 0.0f;
}

// Without a clock 10 steps a second are assumed, so a 3 second fade still spans 30 steps.
float StepsPerSecond(const CVisBuilding* owner) {
  const CVisTime* time = UpgradeOwnerClock(owner);
  return time ? time->GetStepsPerSecond() : 10.0f;
}

// Parts draw with the background's large models (render class 4): before
// the terrain, and in the depth that shows figures behind them as flat
// shades.
constexpr uint32_t kPartSortBias = 4;

void HangPart(CDrwNode& part, CVisBuilding* parent) {
  part.SetParentLink(new CDrwNodeLinkDefault(parent));
  part.SetRenderClassMask(kPartSortBias);
}

// Counterpart of VisPartMesh: each mesh use taken there is given back here.
void ReleaseMesh(const CDrwNode& part, const CDrwResource* mesh) {
  if (CVisManager* manager = VisServicesOf(part.GetContext())) manager->ReleaseMeshNode(mesh);
}

}  // namespace

// Runs in the constructors' initialiser lists, before the node base exists, so a throw leaves no
// mesh use to give back. A scene without a manager throws as well.
CDrwResource* VisPartMesh(const IDrwRenderScene* scene, const std::string& meshFile) {
  CVisManager* manager = VisServicesOf(scene);
  CDrwResource* mesh = manager ? manager->CreateMeshNode(meshFile + ".drs") : nullptr;
  // A part cannot stand without its mesh: the building skips the entry.
  if (!mesh) throw std::runtime_error("CVisBuildingUpgradeBase: no mesh (File: " + meshFile + ".drs)");
  return mesh;
}

// --- fade -----------------------------------------------------------------------------------

CVisBuildingUpgradeBase::CVisBuildingUpgradeBase(CVisBuilding* owner, float seconds, uint16_t mode)
    : CVisFadeNode(owner ? owner->GetContext() : nullptr, seconds), m_owner(owner) {
  StartFade(seconds, mode);
}

CVisBuildingUpgradeBase::CVisBuildingUpgradeBase(CVisBuilding* owner, uint32_t startStep, uint32_t endStep,
                                                 uint16_t mode)
    : CVisFadeNode(owner ? owner->GetContext() : nullptr, startStep, endStep),
      m_owner(owner), m_mode(mode), m_startStep(startStep), m_endStep(endStep) {
  CVisFadeNode::SetFadeSteps(startStep, endStep);
}

// The building deletes this object during the call, so callers must return without touching a
// member.
void CVisBuildingUpgradeBase::OnFadedOut() {
  if (m_owner) m_owner->RemovePartVisual(this);
}

void CVisBuildingUpgradeBase::StartFade(float seconds, uint16_t mode) {
  m_done = 0;
  m_startStep = static_cast<uint32_t>(StepTime(m_owner));
  m_mode = mode;
  // The fraction of a step is dropped: 2.25 seconds at 10 steps a second from step 100 gives
  // 122.5, so the fade ends at step 122.
  m_endStep = static_cast<uint32_t>(seconds * StepsPerSecond(m_owner) + static_cast<float>(m_startStep));
  SetFadeDuration(seconds);
}

void CVisBuildingUpgradeBase::StartFadeSteps(uint32_t startStep, uint32_t endStep, uint16_t mode) {
  m_done = 0;
  m_startStep = startStep;
  m_endStep = endStep;
  m_mode = mode;
  SetFadeSteps(startStep, endStep);
}

void CVisBuildingUpgradeBase::Reverse(float scale, uint16_t mode) {
  m_done = 0;
  m_mode = mode;
  // The target must already be set by FadeIn or FadeOut, as the distance is measured to it. A part
  // at 0.4 heading for 0 with scale 2 gets 0.8, so a half-shown part takes less time than a full
  // one.
  SetFadeDuration(std::fabs(GetTarget() - GetPublishedValue()) * scale);
}

// Removal is tested before the done flag, because a part can reach its end step, be marked done
// and only later have its fade-out value arrive at 0.
bool CVisBuildingUpgradeBase::UpdateFade(CDrwNode& node) {
  if (!Update()) return false;
  // A fade-out that ended before this frame's update returned early.
  if (GetValue() == 0.0f && GetState() == kStateFadingOut) {
    OnFadedOut();
    return false;
  }
  // Once done, the last transform or opacity stays on the node and is not written again.
  if (m_done) return true;
  float value = GetPublishedValue();
  if (static_cast<uint32_t>(StepTime(m_owner)) >= m_endStep) {
    // The target (the last one asked for) is shown once more, then nothing.
    value = GetTarget();
    m_done = 1;
  }
  switch (m_mode) {
    case kVisPartRise:
    case kVisPartRiseToo: {
      const CDrwBounds& bounds = node.GetBounds();
      const uint32_t kind = bounds.IsValid(kDrwBoundsReference) ? kDrwBoundsReference : kDrwBoundsDrawn;
      const float height = bounds.box[kind].max.y - bounds.box[kind].min.y;
      CGeoTransform local;
      // The node is lowered by the hidden share of its height: 6 units high at value 0.25 puts it
      // 4.5 below its place, and value 1 puts it exactly there.
      local.translation = CGeoVector3(0.0f, -height * (1.0f - value), 0.0f);
      node.SetLocalTransformBelowCurrent(local);
      break;
    }
    case kVisPartOpacity:
      node.SetOpacity(value);
      break;
    default:
      break;
  }
  return true;
}

// --- static part ------------------------------------------------------------------------------

CVisStaticBuildingUpgrade::CVisStaticBuildingUpgrade(CVisBuilding* parent, const std::string& meshFile,
                                                     float seconds, uint16_t mode)
    : CDrwMeshFileNode(VisPartMesh(parent->GetContext(), meshFile), parent->GetContext(), nullptr),
      CVisBuildingUpgradeBase(parent, seconds, mode) {
  HangPart(*this, parent);
}

CVisStaticBuildingUpgrade::CVisStaticBuildingUpgrade(CVisBuilding* parent, const std::string& meshFile,
                                                     uint32_t startStep, uint32_t endStep, uint16_t mode)
    : CDrwMeshFileNode(VisPartMesh(parent->GetContext(), meshFile), parent->GetContext(), nullptr),
      CVisBuildingUpgradeBase(parent, startStep, endStep, mode) {
  HangPart(*this, parent);
}

CVisStaticBuildingUpgrade::~CVisStaticBuildingUpgrade() {
  // The body runs before the base destructors, so the node's context and resource can still be
  // read for the release.
  SetParentLink(nullptr);
  ReleaseMesh(*this, GetResource());
}

bool CVisStaticBuildingUpgrade::Update(CDspView*) { return UpdateFade(*this); }

// --- animated part ----------------------------------------------------------------------------

CVisAnimatedBuildingUpgrade::CVisAnimatedBuildingUpgrade(CVisBuilding* parent, const std::string& meshFile,
                                                         const std::string& animationFile, float seconds,
                                                         uint16_t mode)
    : CDrwAnimatedMeshFileNode(VisPartMesh(parent->GetContext(), meshFile), parent->GetContext(), nullptr),
      CVisBuildingUpgradeBase(parent, seconds, mode) {
  // The clip is bound before the node is hung, so a clip that fails to load leaves nothing linked
  // to the building.
  BindClip(animationFile);
  HangPart(*this, parent);
}

CVisAnimatedBuildingUpgrade::CVisAnimatedBuildingUpgrade(CVisBuilding* parent, const std::string& meshFile,
                                                         const std::string& animationFile, uint32_t startStep,
                                                         uint32_t endStep, uint16_t mode)
    : CDrwAnimatedMeshFileNode(VisPartMesh(parent->GetContext(), meshFile), parent->GetContext(), nullptr),
      CVisBuildingUpgradeBase(parent, startStep, endStep, mode) {
  BindClip(animationFile);
  HangPart(*this, parent);
}

void CVisAnimatedBuildingUpgrade::BindClip(const std::string& animationFile) {
  try {
    m_clip = CSkAnimation(animationFile + ".ska");
  } catch (...) {
    // The destructor does not run: the mesh's use goes here.
    ReleaseMesh(*this, GetResource());
    throw;
  }
  m_element.kind = kSkNodeSampler;
  // The pose keeps the address of m_element, which in turn points at m_clip, so both must stay in
  // place while the pose uses them.
  m_element.clip = &m_clip;
  m_element.parameter = 0.0f;
  if (CSkSkeletonPose* pose = GetPose()) pose->SetAnimation(&m_element);
}

CVisAnimatedBuildingUpgrade::~CVisAnimatedBuildingUpgrade() {
  // Members are destroyed before the base node, so the pose has to let go of the sampler first.
  if (CSkSkeletonPose* pose = GetPose()) pose->SetAnimation(nullptr);
  SetParentLink(nullptr);
  ReleaseMesh(*this, GetResource());
}

bool CVisAnimatedBuildingUpgrade::Update(CDspView* view) {
  if (IsDone()) {
    // The phase counts from visual time 0, so equal clips play in step.
    const CVisTime* time = VisTimeOf(GetContext());
    const float length = m_clip.GetLength();
    // Whole loops are not removed: time 7 with a clip of length 2 gives 3.5. An empty clip or a
    // missing clock gives 0, which also avoids dividing by zero.
    m_element.parameter = time && length > 0.0f ? time->GetTime() / length : 0.0f;
    CDrwAnimatedMeshFileNode::Update(view);
  }
  // Comes last because it may delete this part. The fade can finish here, so the clip first moves
  // on the following frame.
  return UpdateFade(*this);
}
