#pragma once
// What the overlays share: the camera's axes in the world (the inverse of the
// view's rotation), the visual time, the draw-node settings of everything
// drawn after the scene, and the way a faded-out overlay goes.

#include <cstdint>

#include "base/GeoBox.h"
#include "base/GeoMatrix.h"

class CDrwNode;
class CDspView;
class CVisNotificationNode;
class CVisOverlayNode;
class CVisOverlaySet;
class IDrwRenderScene;

// The inverse by cofactors over the determinant; rows of the result of a
// view rotation are the camera's right, up and forward directions.
CGeoMatrix33 VisInverseRotation(const CGeoMatrix33& m);
// The inverse of the view's world-to-camera rotation.
CGeoMatrix33 VisCameraAxes(const CDspView& view);

// Rows of an upright rotation turned about the vertical with the camera:
// the camera's right, the world's up, and their cross product.
CGeoMatrix33 VisUprightFacing(const CDspView& view);
// An owner's reference box when it has one, else its drawn box.
CGeoBox VisOwnerBox(const CDrwNode& owner);

// The time of the visual clock of the scene's services; 0 without a clock.
double VisTimeNow(const IDrwRenderScene* scene);

// The render class the colour pass draws after the scene.
inline constexpr uint32_t kVisOverlayRenderClass = 32;
// Passes an overlay leaves out (shadows and reflections).
inline constexpr uint32_t kVisOverlayHiddenPasses = 0x1000a;

// An overlay: its own entry, no shadow or reflection passes, drawn after the
// scene.
void VisMarkOverlay(CDrwNode& node);
// A model below an overlay: no shadow passes, never hidden by the fog of war.
void VisMarkOverlayModel(CDrwNode& node);

// The end of an overlay's fade-out: the owner deletes it through `erase`
// when its set holds it in `slot`; an overlay outside the set deletes
// itself.
void VisDeleteOverlay(CVisOverlayNode* overlay, CVisOverlayNode* CVisOverlaySet::*slot,
                      void (CVisNotificationNode::*erase)());
