/*
 * Registers three overlay pages, one each for the iso, free and debug camera; every page fetches
 * its camera when drawn and casts it to the controller class it expects, so a null or differently
 * typed camera prints nothing.
 */
#include "pg/PGCameraDebugPages.h"

#include <string>

#include "debug/DebugMain.h"
#include "gui/GUIVisualWorld.h"
#include "vis/camera/VisDebugCameraController.h"
#include "vis/camera/VisFreeCameraController.h"
#include "vis/camera/VisIsoCameraController.h"

void PGAddCameraDebugPages(CDebugMain& overlay, PGCameraOfMode camera) {
  // The pages capture this pointer, so they must not be drawn once the overlay is gone; each holds
  // its own copy of `camera`.
  CDebugMain* out = &overlay;
  overlay.AddDebugPage([out, camera](CDspView* view) {
    const auto* iso = dynamic_cast<const CVisIsoCameraController*>(camera(IGUIVisualWorld::kCameraIso));
    if (!iso) return;
    out->PrintText(view, iso->GetDebugText(), 0.0f, 0.0f, true);
    out->AddWorldText("LookAt", iso->GetLookAtPoint() + CGeoVector3(0.0f, 2.0f, 0.0f));
  });
  overlay.AddDebugPage([out, camera](CDspView* view) {
    const auto* free = dynamic_cast<const CVisFreeCameraController*>(camera(IGUIVisualWorld::kCameraFree));
    if (free) out->PrintText(view, free->GetDebugText(), 0.0f, 0.0f, true);
  });
  overlay.AddDebugPage([out, camera](CDspView* view) {
    const auto* debug = dynamic_cast<const CVisDebugCameraController*>(camera(IGUIVisualWorld::kCameraDebug));
    if (debug) out->PrintText(view, debug->GetDebugText(), 0.0f, 0.0f, true);
  });
}
