// The preview renderers' file: cameras by race and sex, the lights of the
// scenes (buildings apart for the selection renderers), and a broken file.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "base/GeoBox.h"
#include "content/TempFolder.h"
#include "support/DspTestRecordDisplay.h"
#include "vis/render/VisPreviewRenderer.h"

namespace {

// The first two tests write this shared XML to a temporary folder, read it with
// VisReadPreviewRenderers and look up the result by renderer kind; the third reads a truncated
// file through the default path, and the last needs no file, fitting a camera to a box. The
// expected numbers follow from the attributes here and from the order of the elements, so an edit
// to this text has to be carried into the tests.
const char* const kPreviewFile = R"(<portraitPositions>
  <renderButton>
    <camera race="1" isFemale="true" lookAtX="0" lookAtY="1.5" lookAtZ="0" camX="0" camY="1.6" camZ="2"/>
    <camera race="1" isFemale="True" camX="7"/>
    <camera race="1" isFemale="1" camX="8"/>
    <camera race="2" camX="9"/>
    <light type="directional" posX="0" posY="3" posZ="4" colorRed="0.5" colorGreen="0.25" colorBlue="0"/>
    <light type="directional" posX="0" posY="0" posZ="0"/>
    <light type="ambient" colorRed="0.2" colorGroundBlue="0.4"/>
    <light type="point" colorRed="1" posY="2" radius="5" radiance="3"/>
    <light type="spot" posX="1"/>
  </renderButton>
  <equipment/>
  <selection>
    <light type="directional" posX="1" posY="0" posZ="0"/>
  </selection>
  <previewWidget>
    <selectionBuilding>
      <light type="directional" posX="0" posY="0" posZ="-2"/>
      <camera race="1"/>
    </selectionBuilding>
  </previewWidget>
</portraitPositions>
)";

TEST(VisPreviewRenderer, CamerasByRaceAndExactlyTrueForFemale) {
  CTestTempFolder tmp;
  tmp.WriteFile("p.xml", kPreviewFile);
  const SVisPreviewRenderers renderers = VisReadPreviewRenderers(tmp.Path() + "/p.xml");
  const CVisPreviewRendererBase& button = renderers.Get(EVisRendererKind::kButton);
  SVisPreviewCamera camera;
  ASSERT_TRUE(button.FindCamera(1, 1, camera));
  EXPECT_EQ(camera.lookAt, (std::array<float, 3>{0.0f, 1.5f, 0.0f}));
  EXPECT_EQ(camera.position, (std::array<float, 3>{0.0f, 1.6f, 2.0f}));
  // "True" and "1" are male; the first camera of a key stays.
  ASSERT_TRUE(button.FindCamera(1, 0, camera));
  // Two cameras share race 1 and male, with camX 7 and then 8; reading 7 shows that the later one
  // did not replace the earlier.
  EXPECT_EQ(camera.position[0], 7.0f);
  // This camera has no isFemale attribute and is found as male.
  EXPECT_TRUE(button.FindCamera(2, 0, camera));
  EXPECT_FALSE(button.FindCamera(3, 0, camera));
  // Four camera elements give three keys, (1, female), (1, male) and (2, male), because
  // isFemale="1" repeats the second.
  EXPECT_EQ(button.GetCameraCount(), 3u);
  EXPECT_EQ(renderers.Get(EVisRendererKind::kEquipment).GetCameraCount(), 0u);
  // Cameras below "selectionBuilding" are not the renderer's.
  EXPECT_EQ(renderers.Get(EVisRendererKind::kPreviewWidget).GetCameraCount(), 0u);
}

TEST(VisPreviewRenderer, LightsOfTheSceneAndOfTheBuildings) {
  CTestTempFolder tmp;
  tmp.WriteFile("p.xml", kPreviewFile);
  const SVisPreviewRenderers renderers = VisReadPreviewRenderers(tmp.Path() + "/p.xml");
  const SVisPreviewLights& lights = renderers.Get(EVisRendererKind::kButton).GetLights(false);
  // (0, 3, 4) normalised; the zero vector after it keeps that direction.
  EXPECT_FLOAT_EQ(lights.direction[0], 0.0f);
  // The vector's length is sqrt(9 + 16) = 5, hence 3/5 and 4/5.
  EXPECT_FLOAT_EQ(lights.direction[1], 0.6f);
  EXPECT_FLOAT_EQ(lights.direction[2], 0.8f);
  // The second directional light names no colour, so the first one's stays.
  EXPECT_EQ(lights.color, (std::array<float, 3>{0.5f, 0.25f, 0.0f}));
  // Absent attributes keep the scene's values.
  EXPECT_EQ(lights.ambientSky, (std::array<float, 3>{0.2f, 0.3f, 0.3f}));
  EXPECT_EQ(lights.ambientGround, (std::array<float, 3>{0.1f, 0.1f, 0.4f}));
  ASSERT_TRUE(lights.point.has_value());
  // posX and posZ are absent and read as 0; the spot light's posX of 1 does not reach the point
  // light.
  EXPECT_EQ(lights.point->position, (std::array<float, 3>{0.0f, 2.0f, 0.0f}));
  EXPECT_EQ(lights.point->radius, 5.0f);
  EXPECT_EQ(lights.point->radiance, 3.0f);
  // The selection lights units with its own light and buildings with the
  // "selectionBuilding" found after it (the preview widget's).
  const CVisPreviewRendererBase& selection = renderers.Get(EVisRendererKind::kSelection);
  EXPECT_EQ(selection.GetLights(false).direction, (std::array<float, 3>{1.0f, 0.0f, 0.0f}));
  // (0, 0, -2) divided by its length 2.
  EXPECT_EQ(selection.GetLights(true).direction, (std::array<float, 3>{0.0f, 0.0f, -1.0f}));
  const CVisPreviewRendererBase& widget = renderers.Get(EVisRendererKind::kPreviewWidget);
  EXPECT_EQ(widget.GetLights(true).direction, (std::array<float, 3>{0.0f, 0.0f, -1.0f}));
  // The widget has no light outside "selectionBuilding", so this is the direction a scene has
  // before any light is read.
  EXPECT_EQ(widget.GetLights(false).direction, (std::array<float, 3>{0.0f, -1.0f, 0.0f}));
}

TEST(VisPreviewRenderer, ABrokenFileIsLoggedAndLeavesRenderersWithoutCameras) {
  CTestRecordDisplay display;
  CTestTempFolder tmp;
  // The reader is called below without a path and looks under base/data, so the working folder has
  // to be the temporary one. Being declared after tmp, this object is destroyed before it.
  CTestWorkingFolder cwd(tmp.Path());
  // The text breaks off inside a camera that already has its race; the zero counts below show that
  // it is not kept.
  tmp.WriteFile("base/data/portraitPositions.xml", "<portraitPositions><renderButton><camera race=\"1\"");
  const SVisPreviewRenderers renderers = VisReadPreviewRenderers();
  for (EVisRendererKind kind : {EVisRendererKind::kButton, EVisRendererKind::kEquipment, EVisRendererKind::kSelection,
                                EVisRendererKind::kPreviewWidget})
    EXPECT_EQ(renderers.Get(kind).GetCameraCount(), 0u);
  EXPECT_EQ(display.CountLogLines("Error reading XML. (base/data/portraitPositions.xml)"), 1u);
}

TEST(VisPreviewRenderer, AModelWithoutACameraIsFramedByItsBox) {
  // Centre (0, 1, 0), half extents (1, 1, 1): distance sqrt(3) cot(0.4).
  const SVisPreviewFit fit = VisFitPreviewCamera(CGeoBox(-1, 0, -1, 1, 2, 1), 256.0f, 128.0f);
  const float cot = 1.0f / std::tan(0.4f);
  // About 1.732 * 2.365 = 4.10, where sqrt(3) is half the box's diagonal.
  const float distance = std::sqrt(3.0f) * cot;
  EXPECT_EQ(fit.target, (std::array<float, 3>{0.0f, 1.0f, 0.0f}));
  // The offset from the target; only y needs a subtraction, as the centre's x and z are 0.
  const float dx = fit.eye[0], dy = fit.eye[1] - 1.0f, dz = fit.eye[2];
  EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), distance, 1e-4f);
  // In front (-z), turned 30 degrees about the vertical and raised 15.
  EXPECT_NEAR(dy, distance * std::sin(0.2617994f), 1e-4f);
  // -90 degrees is the -z direction, so the turn ends at -60 degrees, towards +x.
  EXPECT_NEAR(std::atan2(dz, dx), -1.5707964f + 0.5235988f, 1e-4f);
  EXPECT_FLOAT_EQ(fit.scaleX, cot);
  // The size 256 by 128 has the ratio 2, which goes into the vertical scale alone.
  EXPECT_FLOAT_EQ(fit.scaleY, 2.0f * cot);
}

}  // namespace
