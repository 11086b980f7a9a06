/*
 * Keeps nodes in a quadtree and turns what one view sees into a filled render list. Nodes enter,
 * move and leave through the index calls, and the box and ray queries read the same tree. Render
 * collects the nodes in the camera's sight, leaves out small and finished ones and hands the rest
 * to the list. Its m_visible holds bare pointers and stays as it is until the next Render.
 */
#include "vis/scene/VisScene.h"

#include <algorithm>

#include "base/GeoMatrix.h"
#include "base/GeoRay.h"
#include "dsp/DspView.h"
#include "dsp/drw/DrwNode.h"
#include "dsp/drw/DrwRenderList.h"
#include "geo/GeoCamera.h"
#include "geo/TrnQuadTree.h"

CVisScene::CVisScene(const SVisSceneSettings& settings)
    : m_settings(settings),
      m_tree(std::make_unique<CTrnQuadTree>(
          kTreeLevels, CGeoBox(CGeoVector3(settings.bounds[0], settings.bounds[1], settings.bounds[2]),
                               CGeoVector3(settings.bounds[3], settings.bounds[4], settings.bounds[5])))) {}

// Nodes are not deleted here: their owners delete them (a node deleted
// twice, by its owner and by the scene, was the fault of one design).
CVisScene::~CVisScene() = default;

// A selector past the tree's lists is ignored, here and in the remove and move calls, so such a
// node is not indexed.
void CVisScene::AddIndexItem(CDrwNode* node, uint32_t selector, const CGeoBox& box) {
  if (selector < CTrnQuadTree::kLists) m_tree->AddItem(node, selector, box);
}

void CVisScene::RemoveIndexItem(CDrwNode* node, uint32_t selector) {
  if (selector < CTrnQuadTree::kLists) m_tree->RemoveItem(node, selector);
}

void CVisScene::MoveIndexItem(CDrwNode* node, uint32_t selector, const CGeoBox& box) {
  if (selector < CTrnQuadTree::kLists) m_tree->MoveItem(node, selector, box);
}

void CVisScene::CollectInBox(const CGeoBox& box, uint32_t mask, std::vector<CDrwNode*>& out) const {
  m_tree->CollectInBox(box, mask, out);
}

void CVisScene::CollectOnRay(const CGeoRay& ray, float maxDistance, uint32_t listMask,
                             std::vector<CDrwNode*>& out) const {
  m_tree->CollectOnRay(ray, maxDistance, listMask, out);
}

void CVisScene::SetDirectionalLights(const float lights[12]) {
  std::copy(lights, lights + 12, m_lights);
  m_hasLights = true;
}

// Works with fractions n/d, so no corner needs a division. Minima start at 1/0 and maxima at -1/0,
// as plus and minus infinity, and the first corner with w above 0 replaces them. With w = 1 and x
// and y from -0.5 to 0.5 the result is 1 over 4, a quarter of the 2 by 2 clip square.
void CVisScene::GetScreenCoverage(const CGeoBox& box, const CGeoMatrix44& m, float out[4]) {
  struct SFrac {
    float n, d;
  };
  SFrac minX{1, 0}, maxX{-1, 0}, minY{1, 0}, maxY{-1, 0}, minZ{1, 0};
  for (int c = 0; c < 8; ++c) {
    const float x = (c & 1) ? box.max.x : box.min.x;
    const float y = (c & 2) ? box.max.y : box.min.y;
    const float z = (c & 4) ? box.max.z : box.min.z;
    float h[4];
    for (int k = 0; k < 4; ++k) h[k] = x * m.m[0][k] + y * m.m[1][k] + z * m.m[2][k] + m.m[3][k];
    const float w = h[3];
    if (c == 0) {
      if (w > 0.0f) {
        minX = maxX = {h[0], w};
        minY = maxY = {h[1], w};
        minZ = {h[2], w};
      }
      continue;
    }
    auto lower = [w](SFrac& f, float v) {
      if (v * f.d < w * f.n) f = {v, w};
    };
    auto higher = [w](SFrac& f, float v) {
      if (w * f.n < v * f.d) f = {v, w};
    };
    lower(minX, h[0]);
    higher(maxX, h[0]);
    lower(minY, h[1]);
    higher(maxY, h[1]);
    lower(minZ, h[2]);
  }
  out[0] = (maxY.n * minY.d - maxY.d * minY.n) * (maxX.n * minX.d - maxX.d * minX.n);
  out[1] = maxY.d * minY.d * maxX.d * minX.d * 4.0f;
  out[2] = minZ.n;
  out[3] = minZ.d;
}

void CVisScene::Render(CDrwRenderList& list, uint32_t passFlags, const SVisCullParams& cull) {
  CDspView* view = list.GetView();
  m_visible.clear();
  if (!view) return;
  // This is a copy: the changed depth affects the collecting only, and the coverage below uses the
  // view's own matrix.
  CGeoCamera camera = view->GetCamera();
  if (cull.farDistance > 0.0f) camera.ScaleDepth(cull.farDistance);
  m_tree->CollectVisible(camera, 1, 0, 0, 1, m_visible);
  const CGeoMatrix44& matrix = view->GetCamera().GetViewProjection();
  list.Begin(this, passFlags);
  size_t kept = 0;
  for (CDrwNode* node : m_visible) {
    bool drawn = node->GetBounds().IsValid(0);
    if (drawn && cull.minCoverage > 0.0f && (node->GetFlags() & kVisNodeSizeCull)) {
      float coverage[4];
      GetScreenCoverage(node->GetBounds().box[0], matrix, coverage);
      // Multiplied out instead of divided: with no corner in front of the eye both terms are 0, 0
      // < 0 fails and the node is drawn. A depth below nearDistance also keeps it.
      drawn = !(coverage[0] < cull.minCoverage * coverage[1] && !(coverage[3] < cull.nearDistance));
    }
    // A node whose update deleted it (a finished effect) leaves the visible
    // list too: the passes after this one (the shadow map's) read the list.
    if (drawn && !node->UpdateTree(view)) continue;
    // Compacts in place, as kept cannot pass the read position. Nodes that are not drawn stay in
    // the list without an update.
    m_visible[kept++] = node;
    if (drawn) list.AddNode(node);
  }
  m_visible.resize(kept);
  list.Finish(cull.farDistance);
}
