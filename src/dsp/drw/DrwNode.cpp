/*
 * Keeps a tree of owned draw nodes whose world transforms, bounds, opacity and fade are derived
 * along parent links. A new link or local transform takes effect at once through
 * UpdateWorldTransform, which computes transforms on the way down and merges bounds on the way
 * back up. The per-frame walk is UpdateTree; it runs parents first, because a child reads its
 * parent's finished transform and opacity. A parent's child array and the child's link describe
 * the same relation, so SetParentLink and Detach change both together.
 */
#include "dsp/drw/DrwNode.h"

#include "base/DbgAssert.h"
#include "dsp/DspBaseMain.h"
#include "dsp/drw/DrwNodeLink.h"

CDrwNode::CDrwNode(IDrwRenderScene* context, CDrwNodeLink* link) : m_context(context) {
  SetParentLink(link);
  // SetParentLink returns early for a null link, as m_link is null too, so a root gets its bounds
  // here. Within this constructor the virtual call reaches CDrwNode's own version, not an
  // override.
  if (!link) UpdateBoundingBox();
}

CDrwNode::CDrwNode(const CDrwNode& source, IDrwRenderScene* context)
    : m_context(context),
      m_local(source.m_local),
      m_world(source.m_world),
      m_bounds(source.m_bounds),
      m_opacity(source.m_opacity),
      m_effectiveOpacity(source.m_effectiveOpacity),
      m_passMask(source.m_passMask),
      m_probeOffset(source.m_probeOffset),
      m_renderClassMask(source.m_renderClassMask),
      m_flags(source.m_flags),
      m_lastFrame(0) {}

CDrwNode::~CDrwNode() {
  // Each child's destruction takes it out of the array.
  while (!m_children.IsEmpty()) delete m_children[0];
  Detach();
}

CDrwNode* CDrwNode::Clone(IDrwRenderScene* context) const {
  // OwnContext is a marker that is only compared here; a null context is passed on as null.
  return new CDrwNode(*this, context == OwnContext() ? m_context : context);
}

bool CDrwNode::IntersectRay(SGeoHit& out, const CGeoRay& ray, float limit) const {
  out = SGeoHit();
  if ((m_flags & (kDrwNodeEnabled | kDrwNodeRayTestable)) != (kDrwNodeEnabled | kDrwNodeRayTestable)) return false;
  for (const CDrwNode* child : m_children) {
    SGeoHit hit;
    child->IntersectRay(hit, ray, limit);
    if (!hit.IsHit()) continue;
    // The strict comparison keeps the earlier child when two hits are equally near.
    if (!out.IsHit() || hit.GetT() < out.GetT()) out = hit;
  }
  return out.IsHit();
}

void CDrwNode::SetupDrawParams(SDspDrawParams&, std::vector<CDrwNode*>&) {}
void CDrwNode::SetMaterialData(CDspMaterialDynamicData*) {}
void CDrwNode::SetMaterial(CDspMaterial*) {}
uint32_t CDrwNode::Reserved6() { return 0; }
uint32_t CDrwNode::Reserved7() { return 0; }

void CDrwNode::UpdateBoundingBox() {
  // Clearing also drops what was merged from the children, so a caller with children has to merge
  // them again afterwards.
  m_bounds.Clear();
  const CGeoBox point = BoundingBoxTransform(CGeoBox(), m_world);
  m_bounds.SetBox(kDrwBoundsDrawn, point);
  m_bounds.SetBox(kDrwBoundsReference, point);
}

void CDrwNode::Render(CDrwRenderList&, float) {}

bool CDrwNode::Update(CDspView*) { return true; }

bool CDrwNode::CanHangBelow(const CDrwNode* parent) const {
  if (!parent) return false;
  for (const CDrwNode* n = parent; n; n = n->GetParent()) {
    if (n == this) return false;
  }
  return true;
}

CDrwNode* CDrwNode::GetParent() const { return m_link ? m_link->GetParent() : nullptr; }

void CDrwNode::Detach() {
  if (!m_link) return;
  CBaseArray<CDrwNode*>& siblings = m_link->GetParent()->m_children;
  for (uint32_t i = 0; i < siblings.GetCount(); ++i) {
    if (siblings[i] == this) {
      siblings.Remove(i);
      break;
    }
  }
  delete m_link;
  m_link = nullptr;
}

void CDrwNode::SetParentLink(CDrwNodeLink* link) {
  if (link == m_link) return;
  if (link && !CanHangBelow(link->GetParent())) {
    // A cycle would recurse without end in every traversal: keep the current
    // parent and drop the link the node was given.
    BASE_ASSERT_MSG(false, "CDrwNode::SetParentLink: a node cannot hang below itself or nothing");
    delete link;
    return;
  }
  Detach();
  if (link) {
    m_link = link;
    link->GetParent()->m_children.Add(this);
  }
  // After a plain detach this makes the world transform equal to the local one. The merged bounds
  // of the old and new parents are not touched here.
  UpdateWorldTransform();
}

void CDrwNode::SetLocalTransform(const CGeoTransform& local) {
  m_local = local;
  CDrwNode* root = this;
  while (CDrwNode* parent = root->GetParent()) root = parent;
  // The walk starts at the root because the bounds of each ancestor include this subtree.
  root->UpdateWorldTransform();
}

void CDrwNode::SetLocalTransformBelowCurrent(const CGeoTransform& local) {
  m_local = local;
  UpdateWorldTransform();
  for (CDrwNode* node = GetParent(); node; node = node->GetParent()) {
    node->UpdateBoundingBox();
    // Going upwards, each ancestor merges children whose bounds already cover their own subtrees.
    for (CDrwNode* child : node->m_children) node->m_bounds.Merge(child->m_bounds);
  }
}

void CDrwNode::SetDrawMode(int32_t mode) {
  if (mode < 0 || mode > 3) return;
  // Both bits are cleared first, so mode 2 switches drawing off and shadow receiving on.
  m_flags &= ~(kDrwNodeDrawable | kDrwNodeShadowMap);
  if (mode & 1) m_flags |= kDrwNodeDrawable;
  if (mode & 2) m_flags |= kDrwNodeShadowMap;
}

void CDrwNode::ComputeWorldTransform() {
  if (m_link) {
    m_link->ComputeWorldTransform(m_world, m_local);
  } else {
    m_world = m_local;
  }
}

const CDrwBounds& CDrwNode::UpdateWorldTransform() {
  ComputeWorldTransform();
  UpdateBoundingBox();
  for (CDrwNode* child : m_children) m_bounds.Merge(child->UpdateWorldTransform());
  return m_bounds;
}

bool CDrwNode::UpdateTree(CDspView* view) {
  const CDspBaseMain* main = GetDisplayDriver();
  return UpdateTree(view, main ? main->GetFrameCounter() : 0);
}

bool CDrwNode::UpdateTree(CDspView* view, uint64_t frame) {
  // A node already visited at this frame number ends the walk here, children included.
  if (frame == m_lastFrame) return true;
  // False: this node is gone; touch nothing of it.
  if (!Update(view)) return false;
  // Update may change the local transform or the opacity, so the derived values are computed after
  // it. An opacity of 0.5 below a parent at an effective 0.5 gives 0.25.
  ComputeWorldTransform();
  if (const CDrwNode* parent = GetParent()) {
    m_effectiveOpacity = parent->m_effectiveOpacity * m_opacity;
    m_effectiveFade = parent->m_effectiveFade * m_fade;
  } else {
    m_effectiveOpacity = m_opacity;
    m_effectiveFade = m_fade;
  }
  m_flags &= ~kDrwNodeFrameMark;
  m_lastFrame = frame;
  for (uint32_t i = 0; i < m_children.GetCount();) {
    // With three children, if the one at index 1 destroys itself the count falls from 3 to 2 and i
    // stays 1, where the former third child now sits.
    const uint32_t count = m_children.GetCount();
    // A child that destroyed itself left the array: the next one moved into
    // its place. One that reported so without leaving is stepped over rather
    // than visited forever.
    if (m_children[i]->UpdateTree(view, frame) || m_children.GetCount() >= count) ++i;
  }
  return true;
}
