#pragma once
// What the OpenGL tests of a running game write into its folder: the fonts
// that fontbake bakes, and the ground (a faint check per texture slot in
// the slot's colour, the transition texture) with the base lighting whose
// fog starts about 89 m out; and the modelled units drawn in team colours.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include "gd/world/GdWorld.h"
#include "support/DspTestDisplay.h"
#include "support/DspTestImages.h"
#include "content/TempFolder.h"
#include "content/VisTestTables.h"
#include "support/VisTestUnit.h"
#include "vis/base/VisContent.h"
#include "vis/base/VisManager.h"
#include "ui/UIDesktop.h"
#include "vis/view/VisTerrain.h"

// The modelled units' content in the masked-colour material (a light stone
// grey with darker bands; the specular alpha is 0, the team colour, on the
// lower half of the texture), and the team colours loaded: blue for the own
// team (1), red for its enemies (2).
inline void GlTestWriteTexturedUnits(const CTestTempFolder& folder) {
  vistest::WriteUnitContent(folder.Path(), vistest::SVisTestUnitOptions{.textured = true});
  STestDdsSpec diffuse, specular;
  diffuse.width = diffuse.height = specular.width = specular.height = 8;
  diffuse.pixels = [](uint32_t, uint32_t, uint32_t, uint32_t y, uint32_t) {
    return (y % 4 == 0) ? 0xFF706860u : 0xFFC8C0B4u;
  };
  specular.pixels = [](uint32_t, uint32_t, uint32_t, uint32_t y, uint32_t) {
    return (y < 4 ? 0x00000000u : 0xFF000000u) | 0x505050u;
  };
  folder.WriteFile(vistest::kUnitDiffuseTexture, TestWriteDds(diffuse));
  folder.WriteFile(vistest::kUnitSpecularTexture, TestWriteDds(specular));
  VisTestWriteTable(folder, viscontent::kTeamColors,
                    VisTestTeamColorsXml("", "", {{"0x3060D0", "0x3060D0"}, {"0xD03020", "0xD03020"}}));
  CVisManager::Instance()->LoadTeamColors(viscontent::kTeamColors);
}

// The desktop's frame drawn and read back, every pixel opaque: the back
// buffer keeps no alpha, so what blending left there means nothing.
inline CTestImage GlTestDrawDesktop(CTestDisplay& display, CUIDesktop& desktop) {
  desktop.Update();
  desktop.Draw(true);
  CTestImage image = display.Capture();
  for (uint32_t y = 0; y < image.Height(); ++y) {
    for (uint32_t x = 0; x < image.Width(); ++x) {
      std::array<uint8_t, 4> rgba = image.At(x, y);
      rgba[3] = 255;
      image.Set(x, y, rgba);
    }
  }
  return image;
}

// fontbake's output below base/ui/fonts of the folder; false when the
// baker fails, with its log in `message`.
inline bool GlTestBakeFonts(const CTestTempFolder& folder, std::string& message) {
  const std::string command = std::string("\"") + MB2_FONTBAKE_BINARY + "\" \"" + folder.Path() +
                              "/base/ui/fonts\" > \"" + folder.Path() + "/bake.log\" 2>&1";
  const int status = std::system(command.c_str());
  message = "fontbake: " + folder.ReadFile("bake.log");
  return status == 0;
}

inline void GlTestWriteGround(const CTestTempFolder& folder, const CGdWorld& world,
                              const std::function<uint32_t(uint32_t slot)>& slotColour) {
  for (uint32_t slot = 0; slot < CVisTerrain::kSlots; ++slot) {
    STestTgaSpec spec;
    spec.width = spec.height = 16;
    const uint32_t colour = slotColour(slot);
    // A faint check so that the texture's scale shows.
    spec.pixels = [colour](uint32_t, uint32_t, uint32_t x, uint32_t y, uint32_t) {
      return ((x / 4 + y / 4) % 2) ? colour : colour - 0x00101010u;
    };
    folder.WriteFile(world.GetTerrainTexture(slot).Name + ".tga", TestWriteTga(spec));
  }
  STestDdsSpec transition;
  transition.width = transition.height = 16;
  transition.pixels = [](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return 0xFFFF0000u; };
  folder.WriteFile("base/gfx/terrain/smooth_transition.dds", TestWriteDds(transition));
  // The sea below the ground's lowest point (0 m): these scenes show land.
  folder.WriteFile("base/data/litConfig.xml",
                   "<litConfig><atmosphere fogCoordinate0=\"-1600\" fogCoordinate1=\"0\" "
                   "fogCoordinate2=\"0.2\"/><world oceanHeight=\"-2\"/></litConfig>");
}
