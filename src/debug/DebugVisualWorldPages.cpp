/*
 * Registers the visual world's overlay pages as callbacks that run when the overlay draws them, so
 * the captured pointers are used long after this call returns.
 */
#include "debug/DebugVisualWorldPages.h"

#include "debug/DebugMain.h"
#include "vis/main/VisInterfaceServices.h"
#include "vis/main/VisMain.h"
#include "vis/main/VisPreviewObject.h"
#include "vis/sound/VisSound.h"

void DebugAddVisualWorldPages(CDebugMain& overlay, CVisMain& vis) {
  CDebugMain* out = &overlay;
  CVisMain* world = &vis;
  overlay.AddDebugPage([out, world](CDspView* view) { out->PrintText(view, world->GetDebugText(), 0.0f, 0.0f, true); });
  // Without a sound system the layer is silent and has no page.
  if (const CVisSound* sound = GetVisSound(); sound && sound->GetSoundMain()) {
    // Whether this page exists is settled once, here, but the layer is looked up again on each
    // draw.
    overlay.AddDebugPage([out](CDspView* view) {
      if (const CVisSound* layer = GetVisSound()) out->PrintText(view, layer->GetDebugPageText(), 0.0f, 0.0f, true);
    });
  }
  overlay.AddDebugPage([out, world](CDspView* view) {
    const CVisInterfaceServices* services = world->GetInterfaceServices();
    // Services and preview may each be null; the page then prints nothing.
    if (const CVisPreviewObject* preview = services ? services->GetPreviewObject() : nullptr)
      out->PrintText(view, preview->GetDebugText(), 0.0f, 0.0f, true);
  });
}
