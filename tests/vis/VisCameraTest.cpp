// Camera controllers over a height field: the look-at rules, the iso
// camera's zoom steps, heading and shake, and the savegame records.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "base/BaseTimer.h"
#include "base/Config.h"
#include "content/TempFolder.h"
#include "geo/TrnHeightField.h"
#include "support/VisTestHeights.h"
#include "vis/base/VisTime.h"
#include "vis/camera/VisCameraShake.h"
#include "vis/camera/VisIsoCameraController.h"

namespace {

constexpr float kCell = 1.4f;
constexpr float kDeg = 3.14159265f / 180.0f;

// A 64 x 64 field of 1.4 m cells (89.6 m), flat at `height`; the user
// folder in a temporary folder, so "distnum" can be set.
class CVisCameraTest : public testing::Test {
 protected:
  explicit CVisCameraTest(float height = 0.0f) : field(64, 64) {
    field.SetExtent(64 * kCell, 64 * kCell);
    for (uint32_t k = 0; k < 64 * 64; ++k) field.GetSamples()[k] = height;
    field.UpdateMaxima();
  }
  ~CVisCameraTest() override {
    CBaseTimer::Destroy();
    CConfig::Destroy();
  }
  std::unique_ptr<CVisIsoCameraController> Iso(uint32_t distnum = 9) {
    CConfig::Instance()->SetUInt("iso_camera", "distnum", distnum);
    auto iso = std::make_unique<CVisIsoCameraController>(nullptr, "game_widget_isocamera", CGeoVector3(150, 30, 150),
                                                         VisTestHeightField());
    iso->SetHeightField(&field);
    return iso;
  }
  void FrameStep(float seconds) { CBaseTimer::Instance()->SetFixedStep(seconds); }
  // A plateau of the given height over cells [c0, c1] x [r0, r1].
  void Raise(uint32_t c0, uint32_t c1, uint32_t r0, uint32_t r1, float height) {
    for (uint32_t r = r0; r <= r1; ++r)
      for (uint32_t c = c0; c <= c1; ++c) field.GetSamples()[r * 64 + c] = height;
    field.UpdateMaxima();
  }

  CTestTempFolder tmp{true};
  CTrnHeightField field;
};

// The look-at controller alone.
class CTestLookAtCamera : public CVisLookAtCameraController {
 public:
  explicit CTestLookAtCamera(CBaseStreamInput& in) : CVisLookAtCameraController(kVisCameraFree, nullptr, in) {}
  void Update() override {}
};

std::string Saved(const CVisCameraController& camera) {
  CBaseMemoryStreamOutput out;
  camera.Save(out);
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

}  // namespace

TEST(VisCameraMath, ApproachAndLookAt) {
  EXPECT_NEAR(ApproachValue(0.1f, 0.3f, 0.0f, 3.0f), 1.0f, 1e-6f);
  EXPECT_EQ(ApproachValue(0.31f, 0.3f, 0.0f, 3.0f), 3.0f);  // a long frame snaps
  EXPECT_EQ(ApproachPoint(0.06f, 0.05f, CGeoVector3(), CGeoVector3(1, 2, 3)), CGeoVector3(1, 2, 3));
  CGeoTransform t;
  t.LookAt(CGeoVector3(0, 10, 0), CGeoVector3(0, 0, 10), CGeoVector3(0, 1, 0));
  const float s = std::sqrt(0.5f);
  EXPECT_NEAR(t.rotation.Row(2).y, -s, 1e-6f);
  EXPECT_NEAR(t.rotation.Row(0).x, 1.0f, 1e-6f);
  EXPECT_NEAR(t.rotation.Row(1).y, s, 1e-6f);
  t.TranslateLocal(CGeoVector3(0, 0, std::sqrt(200.0f)));
  EXPECT_NEAR(t.translation.y, 0.0f, 1e-5f);
  EXPECT_NEAR(t.translation.z, 10.0f, 1e-5f);
}

TEST_F(CVisCameraTest, MoveToClampsToTheMapAndPullsTheFocusWithinThirtyMetres) {
  auto iso = Iso();
  iso->MoveTo(CGeoVector3(-20, 0, 40));
  EXPECT_EQ(iso->GetTarget().x, 0.0f);
  iso->MoveTo(CGeoVector3(500, 0, 40));
  EXPECT_EQ(iso->GetTarget().x, 64 * kCell);
  iso->SetFocus(CGeoVector3(10, 0, 10));
  iso->MoveTo(CGeoVector3(10, 0, 110));  // 100 m from the focus
  EXPECT_NEAR(iso->GetFocus().z, 64 * kCell - 30.0f, 1e-4f);  // the target is clamped to 89.6 first
  EXPECT_EQ(iso->GetFocus().x, 10.0f);
}

TEST_F(CVisCameraTest, SmoothedHeightIsZeroOutsideAndTheFieldsHeightOnAFlatField) {
  auto iso = Iso();
  EXPECT_EQ(iso->SmoothedTerrainHeight(CGeoVector3(-50, 0, 10)), 0.0f);
  EXPECT_EQ(iso->SmoothedTerrainHeight(CGeoVector3(10, 0, 1e30f)), 0.0f);
  Raise(0, 63, 0, 63, 7.5f);
  EXPECT_EQ(iso->SmoothedTerrainHeight(CGeoVector3(40, 0, 40)), 7.5f);
  // A zero distance would make a zero smoothing radius: still a number.
  iso->SetZoomStep(0);
  iso->SnapToZoomStep();
  EXPECT_TRUE(std::isfinite(iso->SmoothedTerrainHeight(CGeoVector3(0.1f, 0, 0.1f))));
}

TEST_F(CVisCameraTest, TheEyeStaysFiveMetresAboveAHill) {
  auto iso = Iso();
  iso->SetZoomStep(0);
  iso->SnapToZoomStep();  // 18 m at -23 degrees: the eye 7.03 m above the focus
  iso->SetFocus(CGeoVector3(44.8f, 0, 60.0f));
  iso->SetTarget(iso->GetFocus());
  const float eyeZ = 60.0f - 18.0f * std::cos(23 * kDeg);
  const uint32_t row = static_cast<uint32_t>(eyeZ / kCell);
  const float hill = 18.0f * std::sin(23 * kDeg) - 2.0f;  // 2 m below the eye
  Raise(28, 36, row - 3, row + 3, hill);
  iso->Update();
  EXPECT_NEAR(iso->GetPosition().y, hill + 5.0f, 1e-4f);
  // The camera still looks at the focus.
  const CGeoVector3 toFocus = VectorNormalize(iso->GetFocus() - iso->GetPosition());
  EXPECT_NEAR(toFocus.Dot(iso->GetTransform().rotation.Row(2)), 1.0f, 1e-5f);
}

TEST_F(CVisCameraTest, ZoomStepsFollowDistnum) {
  auto nine = Iso(9);
  EXPECT_EQ(nine->GetZoomLevel(), 8);
  EXPECT_EQ(nine->GetDistance(), 62.0f);
  EXPECT_NEAR(nine->GetPitch(), -46 * kDeg, 1e-5f);
  nine->SetDistance(45);
  EXPECT_EQ(nine->GetZoomLevel(), 6);
  auto five = Iso(5);
  EXPECT_EQ(five->GetZoomLevel(), 4);
  five->SetDistance(100);
  EXPECT_EQ(five->GetZoomLevel(), 4);
  five->SetZoomStep(20);
  EXPECT_EQ(five->GetZoomLevel(), 4);
  five->SetZoomStep(-3);
  EXPECT_EQ(five->GetZoomLevel(), 0);
  // Outside 1-9 the table would be read past its end: clamped.
  EXPECT_EQ(Iso(12)->GetStepCount(), 9u);
  EXPECT_EQ(Iso(0)->GetStepCount(), 1u);
}

TEST_F(CVisCameraTest, OneStepPansAtTheNearScaleWithAFlatOffset) {
  auto one = Iso(1);
  EXPECT_EQ(one->GetOffsetSlope(), 0.0f);
  EXPECT_EQ(one->GetOffsetBias(), 0.0f);
  one->SetTarget(CGeoVector3(40, 0, 40));
  one->Pan(0, 0, 4);
  EXPECT_NEAR(one->GetTarget().z, 42.0f, 1e-5f);  // 4 m at scale 0.5
  auto nine = Iso(9);
  nine->SetTarget(CGeoVector3(40, 0, 40));
  nine->Pan(0, 0, 4);
  EXPECT_NEAR(nine->GetTarget().z, 46.0f, 1e-5f);  // the farthest step: 1.5
}

// Held against each edge and into each corner, from the middle and with the
// heading turned, the pan stops 15 m inside the map and the focus follows.
TEST_F(CVisCameraTest, PanningStopsFifteenMetresInsideEachEdgeAndCorner) {
  constexpr float kLow = 15.0f, kHigh = 64 * kCell - 15.0f, kMid = 32 * kCell;
  struct SCase {
    const char* name;
    float right, forward;  // pan amounts at heading 0 (right is +x, forward +z)
    float x, z;            // where the target stops
  };
  const SCase cases[] = {
      {"east", 1e4f, 0, kHigh, kMid},       {"west", -1e4f, 0, kLow, kMid},
      {"north", 0, 1e4f, kMid, kHigh},      {"south", 0, -1e4f, kMid, kLow},
      {"north-east", 1e4f, 1e4f, kHigh, kHigh}, {"north-west", -1e4f, 1e4f, kLow, kHigh},
      {"south-east", 1e4f, -1e4f, kHigh, kLow}, {"south-west", -1e4f, -1e4f, kLow, kLow},
  };
  FrameStep(0.1f);  // longer than the focus's glide: it lands on the target
  for (int k = 0; k < 4; ++k) CBaseTimer::Instance()->Update();
  for (const float heading : {0.0f, 2.5f}) {
    for (const SCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at heading " + std::to_string(heading));
      auto iso = Iso();
      float pitch = 0.0f, yaw = heading, roll = 0.0f;
      iso->SetAngles(&pitch, &yaw, &roll);
      iso->HoldYaw();
      iso->SetFocus(CGeoVector3(kMid, 0, kMid));
      iso->SetTarget(iso->GetFocus());
      iso->Update();
      // The same world direction whatever the heading: turn the amounts into its axes.
      const CGeoVector3 r = iso->GetTransform().rotation.Row(0), f = iso->GetTransform().rotation.Row(2);
      const float rn = std::hypot(r.x, r.z), fn = std::hypot(f.x, f.z);
      const float right = (c.right * r.x + c.forward * r.z) / rn, forward = (c.right * f.x + c.forward * f.z) / fn;
      for (int step = 0; step < 10; ++step) {
        iso->Pan(right / 10, 0, forward / 10);
        iso->Update();
      }
      EXPECT_NEAR(iso->GetTarget().x, c.x, 0.01f);
      EXPECT_NEAR(iso->GetTarget().z, c.z, 0.01f);
      EXPECT_NEAR(iso->GetFocus().x, c.x, 0.01f);
      EXPECT_NEAR(iso->GetFocus().z, c.z, 0.01f);
    }
  }
}

TEST_F(CVisCameraTest, TheHeadingSpringsBackToExactlyZeroUnlessHeld) {
  auto iso = Iso();
  FrameStep(0.05f);
  float yaw = 1.5f, roll = 0.0f, pitch = 0.0f;
  iso->SetAngles(&pitch, &yaw, &roll);
  // The timer averages three frames.
  for (int k = 0; k < 4; ++k) CBaseTimer::Instance()->Update();
  ASSERT_EQ(CBaseTimer::Instance()->GetFrameTime(), 0.05f);
  iso->Update();
  EXPECT_NEAR(iso->GetYaw(), 1.4f, 1e-6f);  // 2 rad/s above one radian
  int frames = 1;
  while (iso->GetYaw() != 0.0f && frames < 1000) {
    iso->Update();
    ++frames;
  }
  EXPECT_EQ(iso->GetYaw(), 0.0f);
  EXPECT_LT(frames, 200);
  yaw = 1.5f;
  iso->SetAngles(&pitch, &yaw, &roll);
  iso->HoldYaw();
  iso->Update();
  EXPECT_EQ(iso->GetYaw(), 1.5f);
  // Wrapped into [-pi, pi].
  for (const auto& [in, out] : {std::pair{-4.0f, 2.2831853f}, std::pair{4.0f, -2.2831853f}}) {
    yaw = in;
    iso->SetAngles(&pitch, &yaw, &roll);
    EXPECT_NEAR(iso->GetYaw(), out, 1e-6f);
  }
}

TEST_F(CVisCameraTest, EachStepLooksAtItsFocus) {
  auto iso = Iso();
  iso->SetFocus(CGeoVector3(44.8f, 0, 44.8f));
  iso->SetTarget(iso->GetFocus());
  for (int8_t step = 0; step < 9; ++step) {
    SCOPED_TRACE(static_cast<int>(step));
    iso->SetZoomStep(step);
    iso->SnapToZoomStep();
    iso->Update();
    const CGeoVector3 d = iso->GetFocus() - iso->GetPosition();
    EXPECT_NEAR(d.Length(), iso->GetStepDistance(step), 1e-3f);
    EXPECT_NEAR(VectorNormalize(d).Dot(iso->GetTransform().rotation.Row(2)), 1.0f, 1e-5f);
  }
}

TEST_F(CVisCameraTest, AShakeAddsItsOffsetFromTheSecondFrame) {
  CVisTime* clock = CVisTime::CreateInstance(0);
  clock->Update(0.1, 5, 0.0, 10.0f);
  CVisCameraShake shake;
  float offset[2] = {0, 0};
  shake.Evaluate(offset, clock);  // none runs yet
  EXPECT_FALSE(shake.IsRunning());
  shake.Start(1.5, clock);
  ASSERT_TRUE(shake.IsRunning());
  shake.Evaluate(offset, clock);
  EXPECT_EQ(offset[0], 0.0f);  // the frame it started in
  clock->Update(0.83, 10, 0.0, 10.0f);
  shake.Evaluate(offset, clock);
  clock->Update(0.85, 10, 0.0, 10.0f);
  offset[0] = offset[1] = 0.0f;
  shake.Evaluate(offset, clock);
  EXPECT_NEAR(shake.GetElapsed(), 0.75, 1e-6);
  EXPECT_NEAR(offset[0], 4.5 * std::sin(0.02), 1e-6);
  EXPECT_EQ(offset[0], offset[1]);
  offset[0] = 0.0f;
  shake.Evaluate(offset, clock);  // a second evaluation in the same frame
  EXPECT_EQ(offset[0], 0.0f);
  // A restart keeps the one shake with the new duration; past its time it
  // ends by itself.
  shake.Start(0.5, clock);
  EXPECT_EQ(shake.GetDuration(), 0.5);
  EXPECT_EQ(shake.GetElapsed(), 0.0);
  clock->Update(2.0, 30, 0.0, 10.0f);
  shake.Evaluate(offset, clock);
  EXPECT_FALSE(shake.IsRunning());
  EXPECT_EQ(offset[0], 0.0f);
  CVisTime::DestroyInstance();
}

// The iso camera moves its eye by the shake's offset along its right and up
// axes, and only with the shake of its world handed to it.
TEST_F(CVisCameraTest, TheIsoCameraAddsItsWorldsShakeToTheEye) {
  CVisTime* clock = CVisTime::CreateInstance(0);
  clock->Update(0.1, 5, 0.0, 10.0f);
  auto still = Iso();
  auto shaken = Iso();
  CVisCameraShake shake;
  shaken->SetClock(clock);
  shaken->SetShake(&shake);
  still->SetClock(clock);
  for (auto* iso : {still.get(), shaken.get()}) {
    iso->SetFocus(CGeoVector3(44.8f, 0, 44.8f));
    iso->SetTarget(iso->GetFocus());
    iso->SnapToZoomStep();
  }
  shake.Start(1.5, clock);
  FrameStep(0.02f);
  still->Update();
  shaken->Update();
  EXPECT_EQ(shaken->GetPosition(), still->GetPosition());  // the frame it started in
  clock->Update(0.12, 5, 0.0, 10.0f);
  still->Update();
  shaken->Update();
  const CGeoTransform& t = shaken->GetTransform();
  const double expected = (5.0 * (1.5 - shake.GetElapsed()) / 1.5 + 2.0) * std::sin(0.02);
  const CGeoVector3 moved = shaken->GetPosition() - still->GetPosition();
  EXPECT_NEAR(moved.Dot(t.rotation.Row(0)), expected, 1e-4);
  EXPECT_NEAR(moved.Dot(t.rotation.Row(1)), expected, 1e-4);
  EXPECT_NEAR(moved.Dot(t.rotation.Row(2)), 0.0, 1e-4);
  CVisTime::DestroyInstance();
}

TEST_F(CVisCameraTest, RecordsRoundTripAndRefuseNonFiniteNumbers) {
  auto iso = Iso();
  iso->SetFocus(CGeoVector3(20, 1, 30));
  iso->SetTarget(CGeoVector3(21, 1, 31));
  iso->HoldYaw();
  iso->SetZoomStep(8);
  const std::string bytes = Saved(*iso);
  // Base 1 + 4 x 3 + 4 + 48 + 4, look-at 1 + 4 + 24 + 16, iso 1 + 4 + 8 + 1 + 4.
  EXPECT_EQ(bytes.size(), 69u + 45u + 18u);
  {
    CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    CVisIsoCameraController loaded(nullptr, in);
    EXPECT_EQ(Saved(loaded), bytes);
  }
  // A saved step beyond the steps now in use is clamped.
  CConfig::Instance()->SetUInt("iso_camera", "distnum", 5);
  {
    CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    CVisIsoCameraController loaded(nullptr, in);
    EXPECT_EQ(loaded.GetZoomLevel(), 4);
  }
  // A look-at record of version 0 has no offsets: slope 1, bias 0 (the iso
  // camera sets its own range afterwards, so a bare look-at camera reads it).
  std::string v0 = bytes.substr(0, 69) + '\0' + bytes.substr(70, 44 - 8);
  {
    CBaseMemoryStreamInput in(v0.data(), static_cast<uint32_t>(v0.size()), false);
    CTestLookAtCamera loaded(in);
    EXPECT_EQ(loaded.GetOffsetSlope(), 1.0f);
    EXPECT_EQ(loaded.GetOffsetBias(), 0.0f);
    EXPECT_EQ(loaded.GetFocus(), CGeoVector3(20, 1, 30));
    EXPECT_TRUE(in.IsEof());
  }
  // Non-finite numbers in each record are refused, naming the record.
  struct SCase {
    size_t at;
    const char* record;
  };
  for (const SCase& k : {SCase{1, "CVisCameraController"}, SCase{70 + 4, "CVisLookAtCameraController"},
                         SCase{69 + 45 + 5, "CVisIsoCameraController"}}) {
    SCOPED_TRACE(k.record);
    std::string bad = bytes;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(&bad[k.at], &nan, 4);
    CBaseMemoryStreamInput in(bad.data(), static_cast<uint32_t>(bad.size()), false);
    try {
      CVisIsoCameraController loaded(nullptr, in);
      ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(k.record), std::string::npos) << e.what();
    }
  }
}
