// Whole models through the display main on llvmpipe: a display resource read
// from its file, its mesh file drawn through the material handlers.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/GeoMatrix.h"
#include "dsp/DrwResource.h"
#include "dsp/DspMaterial.h"
#include "dsp/DspMeshFile.h"
#include "dsp/DspStdMaterials.h"
#include "dsp/DspBaseMain.h"
#include "content/DrwResourceWriter.h"
#include "support/DspTestImages.h"
#include "content/DspTestMaterials.h"
#include "support/DspTestRenderScene.h"

// Named apart: the GL test files share one unity source.
namespace render_scene {

// A 64 x 64 checker of 8-texel squares, orange on cream.
std::string CheckerDds() {
  STestDdsSpec spec;
  spec.width = spec.height = 64;
  spec.pixels = [](uint32_t, uint32_t, uint32_t x, uint32_t y, uint32_t) {
    return ((x / 8 + y / 8) % 2) ? 0xFFE07020u : 0xFFF0E8D0u;
  };
  return TestWriteDds(spec);
}

// A ".drs" of two sub-meshes: a textured cube through "Standard" and a floor
// below it through "SingleColor".
std::string TwoMaterialModel() {
  STestMaterialRecord standard;
  standard.textures = {{kDspKeyDiffuse, "checker", 0.0f}};
  STestMaterialRecord single;
  single.colors = {{kDspKeyDiffuse, {0.3f, 0.55f, 0.8f}}, {kDspKeySpecular, {0.4f, 0.4f, 0.4f}}};
  STestMeshBody body;
  body.parts.emplace_back(TestLitCube(0.6f, true), TestWriteMaterialRecord(standard, kDspMtlStandard));
  const std::vector<STestLitVertex> floor = {{{-1.6f, -0.6f, 1.6f}, {0, 1, 0}, {0, 0}},
                                             {{1.6f, -0.6f, 1.6f}, {0, 1, 0}, {1, 0}},
                                             {{-1.6f, -0.6f, -1.6f}, {0, 1, 0}, {0, 1}},
                                             {{1.6f, -0.6f, -1.6f}, {0, 1, 0}, {1, 1}}};
  body.parts.emplace_back(TestLitSubMesh(floor, {0, 1, 2, 2, 1, 3}, false),
                          TestWriteMaterialRecord(single, kDspMtlSingleColor));
  return CTestDrwChunkWriter().Add("mesh", TestWriteMeshBody(body)).Build();
}

}  // namespace render_scene

TEST(DspRenderScene, TwoMaterialModelMatchesItsGoldenImage) {
  CTestRenderScene scene(EDspDeviceKind::Gl, 256, 256);
  MB2_SKIP_WITHOUT_GL(scene);
  scene.Folder().WriteFile("checker.dds", render_scene::CheckerDds());
  scene.Folder().WriteFile("model.drs", render_scene::TwoMaterialModel());
  CDrwResource model(scene.Folder() / "model.drs", 1);
  ASSERT_NE(model.GetMeshFile(), nullptr);
  ASSERT_EQ(model.GetMeshFile()->GetPairs().size(), 2u) << model.GetMeshFile()->GetError();
  // Turned and tipped towards the camera, so that three faces and the floor show.
  const CGeoTransform world(MatrixRotationAxis(1, 0.6f) * MatrixRotationAxis(0, 0.45f), {0, 0.1f, 0});
  const float background[3] = {0.05f, 0.05f, 0.1f};
  const CTestImage image = scene.Draw(*model.GetMeshFile(), world, background);
  ASSERT_FALSE(image.Empty()) << scene.Display().LogText();
  MB2_EXPECT_GOLDEN(image, "gl", "TwoMaterialModel", scene.Renderer());
}
