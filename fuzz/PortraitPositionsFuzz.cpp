// The preview renderers' file (base/data/portraitPositions.xml) from outside
// input: any file gives four renderers, with what could be read or empty,
// never a crash; every camera look-up and both light sets are safe
// afterwards, and a directional light never gets a direction that is not
// finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzQuietLogger.h"
#include "FuzzScratch.h"
#include "FuzzSeeds.h"
#include "vis/render/VisPreviewRenderer.h"

// Hands two small XML seeds to the seed writer, then turns each fuzz input into a file on disk,
// because the loader takes a path and not a buffer. The renderers read from it are queried for
// cameras and lights. Nothing here catches exceptions, so one that escapes the loader ends the run
// just as an abort does.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  const std::string file =
      "<portraitPositions><renderButton><camera race=\"1\" isFemale=\"true\" lookAtY=\"1.5\" camZ=\"2\"/>"
      "<light type=\"directional\" posX=\"0\" posY=\"3\" posZ=\"4\" colorRed=\"1\"/>"
      "<light type=\"ambient\" colorRed=\"0.2\" colorGroundBlue=\"0.4\"/>"
      "<light type=\"point\" posY=\"2\" radius=\"5\" radiance=\"3\"/></renderButton><equipment/>"
      "<selection><light type=\"directional\" posX=\"1\"/></selection>"
      "<previewWidget><selectionBuilding><light type=\"directional\" posZ=\"-2\"/></selectionBuilding>"
      "</previewWidget></portraitPositions>";
  // The second seed's light has posX 0 and no other position, a vector of length 0 that gives NaN
  // if divided by its length; the first seed's 0, 3, 4 has length 5.
  FuzzWriteSeeds(*argc, *argv, {{"four-renderers", file},
                                {"zero-direction", "<a><renderButton><light "
                                                                             "type=\"directional\" posX=\"0\"/>"
                                                                             "</renderButton></a>"}});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const CFuzzScratch scratch("PortraitPositionsFuzz");
  // A static initialiser runs once per process, so later inputs skip the logger set-up.
  static const bool quiet = [] {
    FuzzQuietLogger("PortraitPositionsFuzz");
    return true;
  }();
  (void)quiet;
  const std::string path = (scratch.Path() / "portraitPositions.xml").string();
  FuzzWriteFile(path, data, size);
  const SVisPreviewRenderers renderers = VisReadPreviewRenderers(path);
  for (EVisRendererKind kind : {EVisRendererKind::kButton, EVisRendererKind::kEquipment, EVisRendererKind::kSelection,
                                EVisRendererKind::kPreviewWidget}) {
    const CVisPreviewRendererBase& renderer = renderers.Get(kind);
    SVisPreviewCamera camera;
    // Steps through 0, 51, 102, 153, 204 and 255, both ends of the byte range included. The
    // counter is wider than the uint8_t argument, which could never reach 256 to end the loop.
    for (uint32_t race = 0; race < 256; race += 51) {
      (void)renderer.FindCamera(static_cast<uint8_t>(race), 0, camera);
      (void)renderer.FindCamera(static_cast<uint8_t>(race), 1, camera);
    }
    for (bool building : {false, true}) {
      // NaN and both infinities fail isfinite, so one bad component is enough to abort.
      for (float d : renderer.GetLights(building).direction)
        if (!std::isfinite(d)) std::abort();
    }
  }
  return 0;
}
