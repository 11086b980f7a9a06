// The sky dome on llvmpipe: the radiance map's two textures, encoded with
// their shared multiplier, decoded and weighted by the sky program, against
// the map's own sample of the same direction.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "base/GeoMatrix.h"
#include "base/GeoTransform.h"
#include "dsp/DspBaseMain.h"
#include "dsp/DspStdMaterials.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "support/DspTestRenderScene.h"
#include "trn/TrnAtmosphere.h"
#include "trn/TrnSkyDomeMesh.h"

namespace sky_probes {

float SrgbEncode(float linear) {
  return linear <= 0.0031308f ? 12.92f * linear : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
}

}  // namespace sky_probes

// Looking 30 degrees up, half-way through a generation: the pixel is the
// blend of both snapshots times the exposure, written as sRGB. The dome
// interpolates its texture coordinates across flat triangles, so the probe
// allows a few steps more than a single quad's.
TEST(TrnSkyGl, TheDomeShowsTheRadianceMapsBlend) {
  CTestRenderScene scene(EDspDeviceKind::Gl, 64, 64);
  MB2_SKIP_WITHOUT_GL(scene);
  ASSERT_EQ(scene.Display().Main().GetColorSpace(), kDspColorSpaceLinear);
  CTrnAtmosphere atmosphere;
  atmosphere.sky.sunDirection = VectorNormalize(CGeoVector3(-1, 0.5f, -1));  // behind the camera
  atmosphere.sky.Derive();
  atmosphere.Rebuild();
  atmosphere.sky.sunDirection = VectorNormalize(CGeoVector3(1, 0.2f, 1));
  atmosphere.sky.Derive();
  atmosphere.Update();  // the next generation in course, a share of its rows done
  const CTrnSkyRadianceMap& map = atmosphere.GetRadianceMap();
  ASSERT_TRUE(map.IsGenerating());

  const float elevation = 0.5235988f, azimuth = 1.5707964f;  // towards +z
  const CGeoVector3 forward(0.0f, std::sin(elevation), std::cos(elevation));
  scene.SetCamera(CGeoTransform(MatrixLookAt(forward, {0, 1, 0}), {}), 2.0f);
  atmosphere.SetDomeBlend(false);
  CDspTexturedMaterial& material = *atmosphere.GetRadianceMap().GetMaterial();
  const float black[3] = {0, 0, 0};
  const CTestImage image = scene.Draw(atmosphere.GetDomeMesh().GetMesh(), material, CGeoTransform(), black);

  const CGeoVector3 expected = map.Sample(azimuth, elevation) * atmosphere.exposure.exposureValue;
  const auto pixel = image.At(32, 32);
  for (int c = 0; c < 3; ++c) {
    const float e = 255.0f * sky_probes::SrgbEncode(std::clamp(expected[c], 0.0f, 1.0f));
    EXPECT_NEAR(pixel[c], e, 4.0f) << "channel " << c << "\n" << scene.Display().LogText();
  }
  EXPECT_GT(pixel[2], pixel[0]);  // a blue sky
}
