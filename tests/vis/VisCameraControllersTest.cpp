// The free, debug, still and third-person cameras: their rules and records.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "base/BaseTimer.h"
#include "base/GeoRay.h"
#include "dsp/drw/DrwNode.h"
#include "vis/base/VisManager.h"
#include "vis/camera/VisDebugCameraController.h"
#include "vis/camera/VisFreeCameraController.h"
#include "vis/camera/VisStillCameraController.h"
#include "vis/camera/VisThirdPersonCameraController.h"
#include "vis/camera/VisTrackCameraController.h"

namespace {

// Pi / 180, to turn degrees into radians.
constexpr float kDegree = 0.017453292f;

// A wall across the ray at a distance from its origin (none at 0).
class CTestWall : public IVisCameraBlockers {
 public:
  bool FirstHit(const CGeoRay& ray, float& d) const override {
    // The ray's direction carries its reach as its length, so it need not be a unit vector. A wall
    // beyond that reach is a miss, and a miss leaves d untouched.
    if (distance <= 0.0f || distance > ray.direction.Length()) return false;
    d = distance;
    return true;
  }
  float distance = 0.0f;
};

class CVisCameraControllersTest : public testing::Test {
 protected:
  // The manager and the timer are process-wide instances. Dropping both after each test keeps
  // registered visuals and the fixed step out of the next one.
  CVisCameraControllersTest() { manager = CVisManager::CreateInstance(); }
  ~CVisCameraControllersTest() override {
    CVisManager::DestroyInstance();
    CBaseTimer::Destroy();
  }
  // Frames of `dt` seconds on the frame timer (its average settles).
  void Frame(float dt) {
    CBaseTimer::Instance()->SetFixedStep(dt);
    CBaseTimer::Instance()->Update();
  }
  void Settle(float dt) {
    for (int i = 0; i < 3; ++i) Frame(dt);
  }
  // A figure's visual at the point, facing +z, registered under a reference.
  SGdEntityRef AddFigureVisual(const CGeoVector3& at) {
    // The reference is the same on each call, so a test can register one figure this way. The
    // world transform is brought up to date before the manager gets the node.
    SGdEntityRef ref;
    ref.Set(1, 0, 42);
    auto* node = new CDrwNode(nullptr, nullptr);
    CGeoTransform t;
    t.translation = at;
    node->SetLocalTransform(t);
    node->UpdateWorldTransform();
    manager->RegisterVisual(ref, node);
    return ref;
  }

  CVisManager* manager = nullptr;
};

// Saves a camera and builds a new one from the bytes. Comparing Tell() with the size catches a
// reader that takes fewer or more bytes than the writer wrote. It suits controllers whose loading
// constructor takes a pointer and a stream; the third-person camera takes more arguments and is
// loaded by hand below.
template <class T>
std::unique_ptr<T> Reload(const CVisCameraController& camera) {
  CBaseMemoryStreamOutput out;
  camera.Save(out);
  CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), false);
  auto loaded = std::make_unique<T>(nullptr, in);
  EXPECT_EQ(in.Tell(), out.GetSize());
  return loaded;
}

}  // namespace

TEST_F(CVisCameraControllersTest, DebugAndFreeCamerasGlideToTheirGoals) {
  Settle(0.1f);
  CVisDebugCameraController debug(nullptr, "game_widget_debugcamera", {150, 30, 150});
  // The camera starts at -30 degrees. A positive first component of Rotate lowers the pitch, so
  // the goal becomes -0.5236 - 0.1 = -0.6236.
  EXPECT_NEAR(debug.GetPitch(), -0.5235988f, 1e-7f);
  debug.Rotate({0.1f, 0.0f, 0.0f});
  EXPECT_NEAR(debug.GetPitch(), -0.5235988f, 1e-7f);  // only the goal moved
  debug.Update();  // a frame longer than 0.05 s reaches the goal
  EXPECT_NEAR(debug.GetPitch(), -0.6236f, 1e-4f);
  debug.Pan(2.0f, 1.0f, 0.0f);
  debug.Update();
  EXPECT_NEAR(debug.GetPosition().y, 31.0f, 1e-5f);
  // rfind with start 0 can match only at the beginning, so this is a prefix test.
  EXPECT_EQ(debug.GetDebugText().rfind("DEBUG CAMERA DEBUG\npos:(", 0), 0u);
  const auto debugAgain = Reload<CVisDebugCameraController>(debug);
  EXPECT_EQ(debugAgain->GetGoalTransform(), debug.GetGoalTransform());
  EXPECT_EQ(debugAgain->GetGoalAngles().pitch, debug.GetGoalAngles().pitch);

  CVisFreeCameraController free(nullptr, "game_widget_freecamera", {150, 30, 150});
  EXPECT_EQ(free.GetDistance(), 30.0f);
  // A negative distance is clamped to 0 in the goal, while GetDistance() would get there only
  // through later updates.
  free.SetDistance(-5.0f);
  EXPECT_EQ(free.GetDistanceGoal(), 0.0f);
  free.SetDistance(12.0f);
  Settle(0.25f);
  for (int frame = 0; frame < 10; ++frame) free.Update();
  EXPECT_NEAR(free.GetDistance(), 12.0f, 1e-4f);
  EXPECT_EQ(free.GetDebugText().rfind("FREE CAMERA DEBUG\npos:(", 0), 0u);
  EXPECT_EQ(Reload<CVisFreeCameraController>(free)->GetDistanceGoal(), 12.0f);

  CVisStillCameraController still(nullptr, "game_widget_stillcamera");
  still.SetPosition({10, 5, 10});
  // MoveTo gives the point to face here: from z 10 towards z 20 the view axis, row 2, is +z, and
  // the position saved afterwards is still z 10.
  still.MoveTo({10, 5, 20});
  still.Update();
  EXPECT_EQ(still.GetTransform().rotation.Row(2), CGeoVector3(0, 0, 1));
  EXPECT_EQ(Reload<CVisStillCameraController>(still)->GetPosition(), CGeoVector3(10, 5, 10));
}

TEST_F(CVisCameraControllersTest, ThirdPersonZoomStepsAndAngles) {
  CVisThirdPersonCameraController camera(nullptr, "game_widget_thirdpersoncamera", nullptr);
  // Distances past either end take the end step: 40 gives 7 and 0 gives 0. A distance between
  // steps takes one of them: 13 gives step 3, whose own distance is 15, as the record test below
  // shows.
  const struct {
    float distance;
    int32_t step;
  } zooms[] = {{40, 7}, {7, 1}, {6, 0}, {0, 0}, {13, 3}, {30, 7}};
  for (const auto& z : zooms) {
    SCOPED_TRACE(z.distance);
    camera.SetDistance(z.distance);
    EXPECT_EQ(camera.GetZoomLevel(), z.step);
  }
  camera.SetZoomStep(-3);
  EXPECT_EQ(camera.GetZoomLevel(), 0);
  camera.SetZoomStep(20);
  EXPECT_EQ(camera.GetZoomLevel(), 7);
  // Each angle has its own rule: pitch is limited to between -70 and 30 degrees, yaw wraps by a
  // full turn (7.0 becomes about 0.717), and roll is forced to 0.
  float pitch = 45 * kDegree, yaw = 7.0f, roll = 1.0f;
  camera.SetAngles(&pitch, &yaw, &roll);
  EXPECT_NEAR(camera.GetPitch(), 0.5235988f, 1e-6f);
  EXPECT_NEAR(camera.GetYaw(), 7.0f - 6.2831855f, 1e-6f);
  EXPECT_EQ(camera.GetRoll(), 0.0f);
  pitch = -80 * kDegree;
  camera.SetAngles(&pitch, &yaw, &roll);
  EXPECT_NEAR(camera.GetPitch(), -1.2217305f, 1e-6f);
}

TEST_F(CVisCameraControllersTest, ThirdPersonBlendsInAndStopsInFrontOfAWall) {
  const SGdEntityRef avatar = AddFigureVisual({40, 0, 40});
  CTestWall wall;
  CVisThirdPersonCameraController camera(nullptr, "game_widget_thirdpersoncamera", &wall);
  // The manager must be set before following starts, since the avatar is known to the camera only
  // by the reference registered there.
  camera.SetServices(manager);
  CVisFreeCameraController previous(nullptr, "game_widget_freecamera", {150, 30, 150});
  previous.SetDistance(62.0f);
  Settle(0.1f);
  camera.StartFollowing(&avatar, &previous);
  camera.SetHeightOffset(1.8f);
  ASSERT_TRUE(camera.IsBlending());
  camera.Rotate({0.0f, 1.0f, 0.0f});  // refused while blending
  EXPECT_EQ(camera.GetYaw(), 0.0f);
  // The timer has to advance before each Update(), which works from the frame's time. Five frames
  // of 0.1 s are enough to finish the blend.
  for (int frame = 0; frame < 5; ++frame) {
    Frame(0.1f);
    camera.Update();
  }
  EXPECT_FALSE(camera.IsBlending());
  EXPECT_NEAR(camera.GetUsedDistance(), 30.0f, 1e-4f);
  EXPECT_NEAR((camera.GetFocus() - CGeoVector3(40, 1.8f, 40)).Length(), 0.0f, 1e-4f);

  // A wall 4 m behind: the eye 3.7 m out; gone, the camera moves out again
  // at 7.5 m/s; never nearer than 0.3 m.
  wall.distance = 4.0f;
  // Moving in takes a single frame: 4.0 less a gap of 0.3 gives 3.7. Moving out is gradual: 7.5
  // m/s over 0.1 s adds 0.75, so 3.7 becomes 4.45 and then 5.2.
  Frame(0.1f);
  camera.Update();
  EXPECT_NEAR(camera.GetUsedDistance(), 3.7f, 1e-4f);
  const CGeoVector3 origin = camera.GetFocus() - CGeoVector3(0, 1, 0);
  EXPECT_NEAR((camera.GetPosition() - origin).Length(), 3.7f, 0.35f);
  wall.distance = 0.0f;
  Frame(0.1f);
  camera.Update();
  EXPECT_NEAR(camera.GetUsedDistance(), 4.45f, 1e-4f);
  Frame(0.1f);
  camera.Update();
  EXPECT_NEAR(camera.GetUsedDistance(), 5.2f, 1e-4f);
  // 0.1 less the gap would be negative, so the lower limit of 0.3 applies.
  wall.distance = 0.1f;
  Frame(0.1f);
  camera.Update();
  EXPECT_EQ(camera.GetUsedDistance(), 0.3f);
}

TEST_F(CVisCameraControllersTest, ThirdPersonRecordRefusesAZoomStepOutsideTheTable) {
  const SGdEntityRef avatar = AddFigureVisual({40, 0, 40});
  CVisThirdPersonCameraController camera(nullptr, "game_widget_thirdpersoncamera", nullptr);
  camera.SetServices(manager);
  camera.StartFollowing(&avatar, nullptr);
  camera.SetZoomStep(3);
  CBaseMemoryStreamOutput out;
  camera.Save(out);
  {
    CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), false);
    // The record carries the zoom step and the entity reference, so both come back although no
    // services are passed.
    CVisThirdPersonCameraController loaded(nullptr, nullptr, nullptr, in);
    EXPECT_EQ(loaded.GetZoomLevel(), 3);
    EXPECT_EQ(loaded.GetDistance(), 15.0f);
    EXPECT_TRUE(loaded.HasEntity());
    EXPECT_EQ(loaded.GetEntity(), avatar);
  }
  // The zoom step is the record's last byte, read as signed. 8 is the first value past the last
  // step, 7, and -1 covers the negative side. Each pass patches a fresh copy, so nothing else in
  // the record differs.
  for (int8_t step : {int8_t(8), int8_t(-1), int8_t(127)}) {
    std::string bytes(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
    bytes.back() = static_cast<char>(step);
    CBaseMemoryStreamInput in(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()),
                              false);
    try {
      CVisThirdPersonCameraController loaded(nullptr, nullptr, nullptr, in);
      // Reached only when the constructor did not throw. The int cast prints a number where int8_t
      // would print a character.
      ADD_FAILURE() << "step " << int(step) << " was taken";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("zoom step " + std::to_string(step)), std::string::npos) << e.what();
    }
  }
}
