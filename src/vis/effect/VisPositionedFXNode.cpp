/*
 * Effects that stand at a point of the scene instead of on a visual. Each node places itself,
 * enters the scene's tree, hangs an effect instance below itself and is then offered to the timed
 * sweep. Update deletes the node once its end time has passed, and the destructor takes it out of
 * the tree.
 */
#include "vis/effect/VisPositionedFXNode.h"

#include <algorithm>
#include <cmath>

#include "base/GeoTransform.h"
#include "dsp/drw/DrwNodeLink.h"
#include "fx/FxCache.h"
#include "fx/FxNodeMaster.h"
#include "geo/TrnQuadTree.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisRoomScene.h"
#include "vis/effect/VisFxNodeBase.h"
#include "vis/scene/VisScene.h"

namespace {

// A finished instance below `node`, without source, destination or mapper.
CFxNodeMaster* InstanceBelow(CDrwNode& node, IDrwRenderScene* scene, const std::string& file) {
  return CFxCache::Instance()->CreateInstance(file, scene, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                              new CDrwNodeLinkDefault(&node, 0.0f, 0.0f, 0.0f), false);
}

void PlaceAt(CDrwNode& node, const CGeoVector3& position) {
  CGeoTransform local;
  local.translation = position;
  node.SetLocalTransform(local);
  // Positioned effects take no part in ray picking.
  node.RemoveFlags(kDrwNodeRayTestable);
}

// Into the scene's node tree (list 0), where the frame finds it.
CTrnQuadTree* Enter(CDrwNode& node, IDrwRenderScene* scene) {
  // A scene of another type has no such tree; the null returned tells the destructor that there is
  // nothing to remove.
  auto* visScene = dynamic_cast<CVisScene*>(scene);
  if (!visScene) return nullptr;
  visScene->GetTree().AddItem(&node, 0, node.GetBounds().box[kDrwBoundsDrawn]);
  return &visScene->GetTree();
}

void OfferPositioned(CVisFxNode* node, const IDrwRenderScene* scene) {
  if (CVisManager* manager = VisServicesOf(scene)) manager->RegisterTimedFxNode(node);
}

void SetBoxBounds(CDrwNode& node, CDrwBounds& bounds, const CGeoBox& box) {
  // Leaves the drawn box as the only one set. The box is relative to the node: -1 to 1 at x = 10
  // becomes 9 to 11.
  bounds.Clear();
  bounds.SetBox(kDrwBoundsDrawn, BoundingBoxTransform(box, node.GetLocalTransform()));
}

}  // namespace

CVisPositionedFXNode::CVisPositionedFXNode(IDrwRenderScene* scene, const std::string& file, const CGeoBox& box,
                                           const CGeoVector3& position, float duration, int32_t pulse)
    : CVisNodeBase(scene), m_pulse(pulse), m_created(FxNow()), m_lastTime(m_created), m_box(box) {
  // The position must be set before Enter, because the tree files the node under its drawn box,
  // which depends on the local transform.
  PlaceAt(*this, position);
  m_tree = Enter(*this, scene);
  m_effect = InstanceBelow(*this, scene, file);
  SFxContext& context = m_effect->GetOwnContext();
  context.size = VisFxSizeOfBox(m_box);
  const float now = FxNow();
  // A given duration overrides the effect's own window; with 0 that window decides the end and the
  // speed of the phase.
  if (duration != 0.0f) {
    m_end = static_cast<double>(now) + duration;
    context.startTime = now;
    context.endTime = now + duration;
    context.time = 0.0f;
    m_phaseSpeed = m_phaseTarget / duration;
  } else {
    m_end = context.endTime;
    const float span = context.endTime - context.startTime;
    if (span != 0.0f) {
      m_phaseSpeed = m_phaseTarget / span;
    } else {
      // A window without length would mean dividing by zero, so the phase goes straight to its
      // target.
      m_phase = m_phaseTarget;
    }
  }
  if (m_pulse) context.power = std::sin(m_phase);
  // Comes last, when the end time and the effect are in place for whoever looks at the node.
  OfferPositioned(this, GetContext());
}

CVisPositionedFXNode::~CVisPositionedFXNode() {
  if (m_tree) m_tree->RemoveItem(this, 0);
}

void CVisPositionedFXNode::UpdateBoundingBox() { SetBoxBounds(*this, Bounds(), m_box); }

bool CVisPositionedFXNode::Update(CDspView*) {
  const double now = FxNow();
  if (now > m_end) {
    delete this;
    // The node is gone here; false tells the caller not to touch it again.
    return false;
  }
  if (m_pulse) {
    // With a duration of 4 seconds, a frame of 0.1 seconds moves the phase by a fortieth of its
    // target. The cap below keeps a long frame from overshooting.
    const auto step = static_cast<float>(now - m_lastTime) * m_phaseSpeed;
    m_phase = std::min(m_phase + step, m_phaseTarget);
    m_lastTime = now;
    m_effect->GetOwnContext().power = std::sin(m_phase);
  }
  return true;
}

CVisImpactFXNode::CVisImpactFXNode(IDrwRenderScene* scene, const std::string& file, const CGeoBox& box,
                                   const CGeoVector3& position)
    : CVisNodeBase(scene), m_box(box), m_created(FxNow()) {
  PlaceAt(*this, position);
  m_tree = Enter(*this, scene);
  m_effect = InstanceBelow(*this, scene, file);
  // Needs the instance made above, since the effect itself names its sound.
  VisFxPlaySound(*m_effect, *this);
  const SFxContext& context = m_effect->GetOwnContext();
  // Only the length of the effect's window counts: a window from 3 to 5 on a node created at 20
  // ends at 22.
  m_end = static_cast<float>(m_created) + (context.endTime - context.startTime);
  OfferPositioned(this, GetContext());
}

CVisImpactFXNode::~CVisImpactFXNode() {
  if (m_tree) m_tree->RemoveItem(this, 0);
}

void CVisImpactFXNode::UpdateBoundingBox() { SetBoxBounds(*this, Bounds(), m_box); }

bool CVisImpactFXNode::Update(CDspView*) {
  // The test is strict, so the node still lives at exactly m_end.
  if (FxNow() > m_end) {
    delete this;
    return false;
  }
  return true;
}
