/*
 * Small helpers that the overlay nodes call for facing, bounds, time, draw settings and deletion.
 * They keep no state of their own: the results come from the view, scene or node passed in. The
 * facing helpers build on each other, from the general inverse to the camera's axes to the upright
 * rotation.
 */
#include "vis/overlay/VisOverlayGeometry.h"

#include "dsp/DspView.h"
#include "dsp/drw/DrwNode.h"
#include "vis/base/VisRoomScene.h"
#include "vis/base/VisTime.h"
#include "vis/node/VisNotificationNode.h"
#include "vis/node/VisOverlaySet.h"

// The result first holds the cofactors, already transposed, and is then divided by the
// determinant. That also undoes scale: a diagonal of (2, 1, 1) gives cofactors (1, 2, 2),
// determinant 2 and the inverse (0.5, 1, 1). The matrix must have a non-zero determinant, as the
// division is not guarded.
CGeoMatrix33 VisInverseRotation(const CGeoMatrix33& m) {
  const float (&a)[3][3] = m.m;
  CGeoMatrix33 r;
  r.m[0][0] = a[1][1] * a[2][2] - a[1][2] * a[2][1];
  r.m[0][1] = a[0][2] * a[2][1] - a[0][1] * a[2][2];
  r.m[0][2] = a[0][1] * a[1][2] - a[0][2] * a[1][1];
  r.m[1][0] = a[1][2] * a[2][0] - a[1][0] * a[2][2];
  r.m[1][1] = a[0][0] * a[2][2] - a[0][2] * a[2][0];
  r.m[1][2] = a[0][2] * a[1][0] - a[0][0] * a[1][2];
  r.m[2][0] = a[1][0] * a[2][1] - a[1][1] * a[2][0];
  r.m[2][1] = a[0][1] * a[2][0] - a[0][0] * a[2][1];
  r.m[2][2] = a[0][0] * a[1][1] - a[0][1] * a[1][0];
  const float det = a[0][0] * r.m[0][0] + a[0][1] * r.m[1][0] + a[0][2] * r.m[2][0];
  const float inv = 1.0f / det;
  for (auto& row : r.m)
    for (float& v : row) v *= inv;
  return r;
}

CGeoMatrix33 VisCameraAxes(const CDspView& view) { return VisInverseRotation(view.GetSetup().view.rotation); }

CGeoMatrix33 VisUprightFacing(const CDspView& view) {
  const CGeoVector3 x = VisCameraAxes(view).Row(0);
  CGeoMatrix33 r;
  r.SetRow(0, x);
  r.SetRow(1, CGeoVector3(0.0f, 1.0f, 0.0f));
  // The camera's right crossed with (0, 1, 0): a right of (1, 0, 0) gives (0, 0, 1). The rows are
  // at right angles only while the camera's right is level.
  r.SetRow(2, CGeoVector3(-x.z, 0.0f, x.x));
  return r;
}

CGeoBox VisOwnerBox(const CDrwNode& owner) {
  const CDrwBounds& b = owner.GetBounds();
  return b.IsValid(kDrwBoundsReference) ? b.box[kDrwBoundsReference] : b.box[kDrwBoundsDrawn];
}

double VisTimeNow(const IDrwRenderScene* scene) {
  const CVisTime* clock = VisTimeOf(scene);
  return clock ? static_cast<double>(clock->GetTime()) : 0.0;
}

void VisMarkOverlay(CDrwNode& node) {
  node.SetPassMask(node.GetPassMask() & ~kVisOverlayHiddenPasses);
  node.AddFlags(kDrwNodeDrawable);
  node.SetRenderClassMask(kVisOverlayRenderClass);
}

// Leaves the render class alone, so a caller that wants the overlay class sets it afterwards, as
// the selection ring does.
void VisMarkOverlayModel(CDrwNode& node) {
  node.SetPassMask(node.GetPassMask() & ~(kDspPassShadowMap | 0x10000u));
  node.RemoveFlags(kDrwNodeFogHidden);
}

void VisDeleteOverlay(CVisOverlayNode* overlay, CVisOverlayNode* CVisOverlaySet::*slot,
                      void (CVisNotificationNode::*erase)()) {
  CVisNotificationNode* owner = overlay->GetOwner();
  const CVisOverlaySet* set = owner ? owner->GetOverlaySet() : nullptr;
  // The comparison protects a newer overlay that has taken the slot: erasing by slot would then
  // delete the wrong one. Either way the overlay is gone when this returns.
  if (set && set->*slot == overlay)
    (owner->*erase)();
  else
    delete overlay;
}
