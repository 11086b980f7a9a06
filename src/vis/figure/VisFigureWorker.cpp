/*
 * A worker is a figure with a tool in the right hand and a good in the left, and with other walk
 * and idle clips while it carries something. The tool is kept in m_weaponNodes: OnCollectStarted
 * swaps it, OnCollectEnded returns to the tool of good 0, and a melee hit removes it until PlayJob
 * sees another job. The good is kept in m_carriedGood and follows OnGoodChanged. Both ask the
 * animation set for their bone.
 */
#include "vis/figure/VisFigureWorker.h"

#include <string>

#include "dsp/DrwResource.h"
#include "dsp/drw/DrwMeshNode.h"
#include "dsp/drw/DrwNodeLink.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/job/GdJob.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisRoomScene.h"
#include "vis/figure/VisFigureLinks.h"

namespace {

// The good hangs on the kind-7 link (left hand), the tool on kind 8's (right).
constexpr uint32_t kKindLeftHand = 7;
constexpr uint32_t kKindRightHand = 8;
constexpr uint32_t kNoTool = 0;

}  // namespace

CVisFigureWorker::CVisFigureWorker(IDrwRenderScene* context, CGdFigure* figure) : CVisFigure(context, figure, 0) {
  // Called once the CVisFigure part is built, so virtual calls made from it reach the worker's own
  // methods; from the base constructor they would not.
  if (figure) SyncJob(figure);
}

CVisFigureWorker::~CVisFigureWorker() {
  // A carried good without a bone hangs nowhere: it is this visual's own.
  if (m_carriedGood && !m_carriedGood->GetParentLink()) delete m_carriedGood;
  m_carriedGood = nullptr;
}

// Good 0 gives the everyday tool 1. For a good without a case OnCollectStarted returns early, and
// the worker keeps the tool it holds.
uint32_t CVisFigureWorker::ToolOfGood(uint32_t good) {
  switch (good) {
    case 0:
      return 1;
    case 1:
    case 4:
      return 2;
    case 5:
      return 3;
    default:
      return kNoTool;
  }
}

// The empty name stops OnGoodChanged from asking for a mesh. It must not become null, since the
// result is put into a std::string.
const char* CVisFigureWorker::GoodMesh(uint32_t good) {
  switch (good) {
    case 1:
      return visfigure::kGoodStone;
    case 4:
      return visfigure::kGoodIron;
    case 5:
      return visfigure::kGoodVerdin;
    default:
      return "";
  }
}

// Unlike the base version this has no case for flying; a load alone decides between keys 14 and 1.
uint8_t CVisFigureWorker::StartMoveAnimation() {
  m_animationJob = m_figure && m_figure->GetGood() != 0 ? 14 : 1;
  return kVisStyleWalk;
}

uint8_t CVisFigureWorker::StartIdleAnimation() {
  m_animationJob = m_figure && m_figure->GetGood() != 0 ? 23 : 0;
  return kVisStyleOnce;
}

uint8_t CVisFigureWorker::StartMeleeAnimation() {
  RemoveTools();
  return CVisFigure::StartMeleeAnimation();
}

uint8_t CVisFigureWorker::PlayJob(uint32_t previousJob, uint32_t jobType) {
  // Any job but a melee hit gives a worker without a tool its tool back.
  if (m_weaponNodes.empty() && jobType != kGdJobHitTargetMelee) OnCollectStarted(m_figure, 0);
  return CVisFigure::PlayJob(previousJob, jobType);
}

void CVisFigureWorker::RemoveTools() {
  for (CDrwNode* node : m_weaponNodes) {
    node->SetParentLink(nullptr);
    delete node;
  }
  // PlayJob reads an empty list as "no tool", and the deleted nodes must not stay in it.
  m_weaponNodes.clear();
}

void CVisFigureWorker::OnCollectStarted(CGdFigure* figure, uint32_t good) {
  if (figure != m_figure || !m_figure || m_figure->GetOwner() == 0) return;
  const uint32_t tool = ToolOfGood(good);
  if (tool == kNoTool) return;
  CGdIdAdministration* registry = GetGdIdAdministration();
  const auto* owner = dynamic_cast<const CGdPlayerBase*>(registry ? registry->GetEntity(m_figure->GetOwner()) : nullptr);
  if (!owner || owner->GetFraction() == visfigure::kFractionWithoutTools) return;
  CVisManager* manager = VisServicesOf(GetContext());
  CDrwResource* mesh = manager ? manager->GetWorkerToolResource(owner->GetFraction(), tool) : nullptr;
  // Returns before this point keep the old tool. A missing mesh after it leaves the hand empty,
  // and PlayJob tries again at the next job that is no melee hit.
  RemoveTools();
  if (!mesh) return;
  const std::string bone = VisFigureLinkBone(m_animation, kKindRightHand);
  const CGeoVector3 offset = VisFigureLinkOffset(m_animation, kKindRightHand);
  // Without a right-hand bone the tool still gets a link, the default one of this visual.
  CDrwNodeLink* link = bone.empty()
                           ? static_cast<CDrwNodeLink*>(new CDrwNodeLinkDefault(this))
                           : new CDrwNodeBoneLink(this, GetBodyPose(), bone, offset.x, offset.y, offset.z);
  CDrwNode* node = new CDrwMeshFileNode(mesh, GetContext(), link);
  VisSetSortBias(*node, 2);
  node->SetMaterialData(reinterpret_cast<CDspMaterialDynamicData*>(m_teamColor));
  m_weaponNodes.push_back(node);
}

void CVisFigureWorker::OnCollectEnded(CGdFigure* figure) {
  if (figure != m_figure) return;
  // Removed here first, because OnCollectStarted can return before its own removal, for example
  // without an owner, and the collecting tool would stay.
  RemoveTools();
  OnCollectStarted(figure, 0);
}

void CVisFigureWorker::DeleteCarriedGood() {
  if (!m_carriedGood) return;
  m_carriedGood->SetParentLink(nullptr);
  delete m_carriedGood;
  // Keeps the destructor and the next change of good from touching the deleted node.
  m_carriedGood = nullptr;
}

void CVisFigureWorker::OnGoodChanged(CGdFigure* figure) {
  if (figure != m_figure || !m_figure) return;
  // One good at a time: a new good replaces the node of the old one.
  DeleteCarriedGood();
  const uint32_t good = m_figure->GetGood();
  // Good 0 means nothing is carried; the old node is already gone by now.
  if (good == 0) return;
  const std::string file = GoodMesh(good);
  CVisManager* manager = VisServicesOf(GetContext());
  CDrwResource* mesh = !file.empty() && manager ? manager->CreateMeshNode(file) : nullptr;
  if (!mesh) return;
  const std::string bone = VisFigureLinkBone(m_animation, kKindLeftHand);
  const CGeoVector3 offset = VisFigureLinkOffset(m_animation, kKindLeftHand);
  // Without a bone the node hangs nowhere and is not drawn.
  CDrwNodeLink* link =
      bone.empty() ? nullptr : new CDrwNodeBoneLink(this, GetBodyPose(), bone, offset.x, offset.y, offset.z);
  m_carriedGood = new CDrwMeshFileNode(mesh, GetContext(), link);
}
