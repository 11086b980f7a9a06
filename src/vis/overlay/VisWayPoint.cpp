/*
 * Builds ground flags that wave, turn with the camera and stand on the terrain. The shared base
 * ties a clip to the skinned pose through a leaf it owns, and its Update then only changes the
 * leaf's parameter and the node's transform. Way points add the team colour and a position, and
 * the set owns its flags through raw pointers, replacing all of them for each new list.
 */
#include "vis/overlay/VisWayPoint.h"

#include <stdexcept>

#include "base/BaseTimer.h"
#include "dsp/DspDiffSpecMaterials.h"
#include "dsp/DspView.h"
#include "dsp/drw/DrwAnimatedMeshFileNode.h"
#include "dsp/sk/SkAnimation.h"
#include "gd/core/GdPoint2.h"
#include "gd/entity/GdPlayerBase.h"
#include "geo/TrnHeightField.h"
#include "log/LogCmdSender.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisRoomScene.h"
#include "vis/overlay/VisOverlayGeometry.h"

namespace {

// An empty name, a std::runtime_error while reading and an empty clip all end in null, so a flag
// with a bad clip is still built. Other exceptions pass through.
std::unique_ptr<CSkAnimation> LoadClip(const std::string& file) {
  if (file.empty()) return nullptr;
  try {
    auto clip = std::make_unique<CSkAnimation>(file);
    // A clip the reader refused keeps the flag still.
    if (!clip->IsEmpty()) return clip;
  } catch (const std::runtime_error&) {
  }
  return nullptr;
}

}  // namespace

float VisTerrainHeightAt(const CTrnHeightField* heights, float x, float y) {
  // Map y is world z: the map point (10, 20) is looked up at (10, 0, 20).
  return heights ? heights->GetHeightAtWorld(CGeoVector3(x, 0.0f, y)) : 0.0f;
}

CVisFlagNode::CVisFlagNode(IDrwRenderScene* context, const std::string& mesh, const std::string& clip)
    : CVisFileNode(context, mesh, 1, CGeoTransform()), m_clip(LoadClip(clip)) {
  // m_animated must be tested before the cast below, which takes the main node to be the animated
  // kind.
  if (m_animated && m_clip) {
    m_leaf.kind = kSkNodeSampler;
    m_leaf.clip = m_clip.get();
    m_leaf.parameter = 0.0f;
    static_cast<CDrwAnimatedMeshFileNode*>(GetMainNode())->GetPose()->SetAnimation(&m_leaf);
  }
  RemoveFlags(kDrwNodeRayTestable);
}

// The body runs before m_clip and m_leaf are destroyed, so the pose lets go of them while they
// still exist.
CVisFlagNode::~CVisFlagNode() {
  // The pose keeps pointers to the leaf and the clip.
  if (m_animated && GetMainNode()) static_cast<CDrwAnimatedMeshFileNode*>(GetMainNode())->GetPose()->SetAnimation(nullptr);
}

bool CVisFlagNode::Update(CDspView* view) {
  if (!IsVisFrameDue()) return true;
  if (view) {
    // Upright whatever the camera's pitch: only its yaw turns the flag.
    SetLocalTransformBelowCurrent(CGeoTransform(VisUprightFacing(*view), GetLocalTransform().translation));
  }
  if (m_animated && m_clip && m_clip->GetLength() > 0.0f) {
    // The skinned main node samples it when the traversal reaches it.
    m_leaf.parameter = CBaseTimer::Instance()->GetTime() / m_clip->GetLength();
  }
  // This is reached without a view too, so such a call also uses up the frame's update.
  MarkVisFrameDone();
  return true;
}

CVisWayPoint::CVisWayPoint(IDrwRenderScene* context) : CVisFlagNode(context, kMesh, kClip) {
  CVisManager* manager = VisServicesOf(GetContext());
  const CLogCmdSender* sender = manager ? manager->GetCmdSender() : nullptr;
  const CGdEntity* local = sender ? sender->GetLocalPlayer() : nullptr;
  // The category check guards the static_cast to CGdPlayerBase below; without a local player the
  // flag keeps its own material data.
  if (!local || local->GetCategory() != kGdCategoryPlayer) return;
  CMtlDiffuseSpecularMaskedColorRuntimeData* colour =
      manager->GetTeamColorData(static_cast<const CGdPlayerBase*>(local)->GetColor(), 1, true);
  if (CDrwNode* main = GetMainNode()) main->SetMaterialData(colour);
  for (CDrwNode* child : GetChildren()) child->SetMaterialData(colour);
}

void CVisWayPoint::SetPosition(float x, float y) {
  const float h = VisTerrainHeightAt(VisHeightFieldOf(GetContext()), x, y);
  SetLocalTransform(CGeoTransform(CGeoMatrix33(), CGeoVector3(x, h, y)));
  MoveInTree();
}

CVisWayPointSet::~CVisWayPointSet() { Clear(); }

void CVisWayPointSet::Show(IDrwRenderScene* scene, const std::vector<SGdPoint2>& points) {
  Clear();
  m_flags.reserve(points.size());
  for (const SGdPoint2& p : points) {
    auto* flag = new CVisWayPoint(scene);
    flag->SetPosition(p.x, p.y);
    m_flags.push_back(flag);
  }
}

void CVisWayPointSet::Clear() {
  // Pointers taken from GetFlags dangle after this, and Show calls it first, even for an empty
  // list.
  for (CVisWayPoint* flag : m_flags) delete flag;
  m_flags.clear();
}
