#include "geo/GeoCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "base/GeoTransform.h"
#include "support/TestProjection.h"

namespace {

CGeoMatrix44 ViewProjection(const CGeoTransform& cameraToWorld, const CGeoMatrix44& projection) {
  return MatrixFrom4x3(cameraToWorld.InverseRigid()) * projection;
}

void ExpectNear(const CGeoVector3& a, const CGeoVector3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

TEST(CGeoCamera, PerspectiveShapePlanesAndCorners) {
  const CGeoCamera cam(TestProjection(1.0f, 2.0f, 1.0f, 100.0f));
  ExpectNear(cam.GetEye(), {0, 0, 0});
  ExpectNear(cam.GetForward(), {0, 0, 1});
  ExpectNear(cam.GetUp(), {0, 1, 0});
  ExpectNear(cam.GetRight(), {1, 0, 0});
  EXPECT_NEAR(cam.GetNear(), 1.0f, 1e-4f);
  EXPECT_NEAR(cam.GetFar(), 100.0f, 1e-2f);
  EXPECT_NEAR(cam.GetFieldOfView(), std::numbers::pi_v<float> / 2, 1e-5f);
  EXPECT_NEAR(cam.GetAspect(), 2.0f, 1e-4f);

  // Near face first, in the box corner order.
  ExpectNear(cam.GetCorners()[0], {-1, -0.5f, 1});
  ExpectNear(cam.GetCorners()[2], {1, 0.5f, 1});
  ExpectNear(cam.GetCorners()[7], {100, -50, 100}, 1e-2f);
  // Unit planes, inside in front: near, far, right, left, top, bottom.
  const SGeoPlaneSet& p = cam.GetPlanes();
  ExpectNear(p.planes[CGeoCamera::kNear].normal, {0, 0, 1});
  EXPECT_NEAR(p.planes[CGeoCamera::kNear].d, -1.0f, 1e-5f);
  ExpectNear(p.planes[CGeoCamera::kFar].normal, {0, 0, -1});
  ExpectNear(p.planes[CGeoCamera::kRight].normal, VectorNormalize({-1, 0, 1}));
  ExpectNear(p.planes[CGeoCamera::kTop].normal, VectorNormalize({0, -2, 1}));
  EXPECT_EQ(p.selectors[CGeoCamera::kLeft], 7u);   // (+x, 0, +z)
  EXPECT_EQ(p.selectors[CGeoCamera::kRight], 3u);  // (-x, 0, +z)

  struct {
    CGeoBox box;
    bool visible;
    EGeoClass cls;
  } const cases[] = {
      {CGeoBox(-1, -1, 10, 1, 1, 12), true, kGeoInside},
      {CGeoBox(-1, -1, -5, 1, 1, -2), false, kGeoOutside},     // behind
      {CGeoBox(30, -1, 10, 40, 1, 12), false, kGeoOutside},    // beside
      {CGeoBox(-1, -1, 90, 1, 1, 110), true, kGeoIntersect},   // through the far plane
      {CGeoBox(-100, -1, 20, 100, 1, 30), true, kGeoIntersect},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cam.IsBoxVisible(c.box), c.visible) << c.box.min.z;
    EXPECT_EQ(cam.ClassifyBox(c.box), c.cls) << c.box.min.z;
  }
}

TEST(CGeoCamera, PlacedOrthographicAndDepthScaling) {
  const CGeoTransform place(MatrixRotationAxis(1, 0.5f), {10, 20, 30});
  const CGeoCamera cam(ViewProjection(place, TestProjection(1.5f, 1.5f, 0.5f, 50.0f)));
  ExpectNear(cam.GetEye(), {10, 20, 30}, 1e-3f);
  ExpectNear(cam.GetForward(), place.rotation.Row(2), 1e-4f);
  EXPECT_TRUE(cam.IsBoxVisible(CGeoBox(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f)) == false);
  const CGeoVector3 ahead = place.TransformPoint({0, 0, 10});
  EXPECT_TRUE(cam.IsBoxVisible(CGeoBox(ahead - CGeoVector3(1, 1, 1), ahead + CGeoVector3(1, 1, 1))));

  // An orthographic box 4 wide, 2 high, depth 0..10: eye midway, no angle.
  CGeoMatrix44 ortho;
  ortho.m[0][0] = 0.5f;
  ortho.m[1][1] = 1.0f;
  ortho.m[2][2] = 0.1f;
  const CGeoCamera flat(ortho);
  EXPECT_EQ(flat.GetFieldOfView(), 0.0f);
  ExpectNear(flat.GetEye(), {0, 0, 5});
  EXPECT_NEAR(flat.GetNear(), 5.0f, 1e-5f);
  ExpectNear(flat.GetCorners()[6], {2, 1, 10});
  EXPECT_EQ(flat.ClassifyBox(CGeoBox(-1, -0.5f, 1, 1, 0.5f, 2)), kGeoInside);

  // A projection without far plane, scaled to a far distance of 100: depth 0
  // at the near plane 0.1, 1 at 100.
  CGeoMatrix44 infinite;
  infinite.m[2][3] = 1.0f;
  infinite.m[3][2] = -0.1f;
  infinite.m[3][3] = 0.0f;
  CGeoCamera scaled(infinite);
  EXPECT_TRUE(scaled.IsBoxVisible(CGeoBox(-1, -1, 1e6f, 1, 1, 1e6f + 1)));  // no far plane yet
  scaled.ScaleDepth(100.0f);
  auto depth = [&](float z) {
    const float(&m)[4][4] = scaled.GetViewProjection().m;
    return (z * m[2][2] + m[3][2]) / (z * m[2][3] + m[3][3]);
  };
  EXPECT_NEAR(depth(100.0f), 1.0f, 1e-5f);
  EXPECT_NEAR(depth(0.1f), 0.0f, 1e-6f);
  EXPECT_NEAR(scaled.GetFar(), 100.0f, 1e-2f);
  EXPECT_FALSE(scaled.IsBoxVisible(CGeoBox(-1, -1, 101, 1, 1, 102)));
}
