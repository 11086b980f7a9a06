#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "fx/FxContext.h"
#include "fx/FxTrack.h"

namespace {

SFxContext AtTime(float t, float start = 0.0f, float end = 0.0f) {
  SFxContext c;
  c.time = t;
  c.startTime = start;
  c.endTime = end;
  return c;
}

TEST(FxTrack, ModesAtLengthTwoAndTimeFive) {
  struct SCase {
    int32_t mode;
    float position;
  };
  for (const SCase& c : {SCase{Loop, 0.5f}, SCase{Bounce, 0.0f}, SCase{Clamp, 1.0f}}) {
    SCOPED_TRACE(c.mode);
    CFxTrackFloat track(5);
    track.SetMode(c.mode);
    track.SetLength(2.0f);
    track.GetValue(AtTime(5.0f));
    EXPECT_EQ(track.GetPosition(), c.position);
  }
  // Bounce starts at 1 and Clamp keeps a negative input at 0.
  CFxTrackFloat bounce(5);
  bounce.SetMode(Bounce);
  bounce.GetValue(AtTime(0.0f));
  EXPECT_EQ(bounce.GetPosition(), 1.0f);
  CFxTrackFloat clamp(5);
  clamp.SetMode(Clamp);
  clamp.SetTimeBase(TimeRemaining);
  clamp.GetValue(AtTime(3.0f, 0.0f, 1.0f));
  EXPECT_EQ(clamp.GetPosition(), 0.0f);
}

TEST(FxTrack, InputsByTimeBase) {
  SFxContext c = AtTime(3.0f, 1.0f, 5.0f);
  c.size = 0.25f;
  c.power = 0.75f;
  const struct {
    int32_t base;
    float position;
  } cases[] = {{TimeElapsed, 0.0f},  // 2 under a loop of 1
               {TimeScaled, 0.5f},
               {TimeRemaining, 0.0f},
               {TimeAbsolute, 0.0f},
               {TimeSize, 0.25f},
               {TimePower, 0.75f},
               {7, 0.0f}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.base);
    CFxTrackFloat track(5);
    track.SetTimeBase(k.base);
    track.SetLength(k.base == TimeRemaining ? 4.0f : 1.0f);
    track.GetValue(c);
    EXPECT_EQ(track.GetPosition(), k.base == TimeRemaining ? 0.5f : k.position);
  }
}

TEST(FxTrack, DivisionsByZeroGiveSettledValues) {
  // No time window: scaled time stays 0 rather than NaN.
  CFxTrackFloat scaled(5);
  scaled.SetTimeBase(TimeScaled);
  scaled.SetKey(0.0f, 7.0f);
  EXPECT_EQ(scaled.GetValue(AtTime(2.0f, 2.0f, 2.0f)), 7.0f);
  EXPECT_EQ(scaled.GetPosition(), 0.0f);
  // Length 0 under every mode: position 0.
  for (int32_t mode : {Loop, Bounce, Clamp}) {
    CFxTrackFloat zero(5);
    zero.SetMode(mode);
    zero.SetLength(0.0f);
    zero.GetValue(AtTime(3.0f));
    EXPECT_EQ(zero.GetPosition(), 0.0f) << mode;
  }
  // A key at 0 under a negative position, and a last key at 1 above 1.
  CFxTableInterpolateFloat table;
  table.SetKey(0.0f, 3.0f);
  table.SetKey(1.0f, 9.0f);
  EXPECT_EQ(table.Interpolate(-0.5f), 3.0f);
  EXPECT_EQ(table.Interpolate(1.5f), 9.0f);
}

TEST(FxTrack, InterpolationBetweenKeys) {
  CFxTableInterpolateFloat one;
  one.SetKey(0.5f, 4.0f);
  EXPECT_EQ(one.Interpolate(0.25f), 2.0f);
  EXPECT_EQ(one.Interpolate(0.5f), 4.0f);
  EXPECT_EQ(one.Interpolate(0.9f), 4.0f);
  // Before the first key the value rises from zero at 0, also below 0.
  EXPECT_EQ(one.Interpolate(-0.25f), -2.0f);
  EXPECT_EQ(CFxTableInterpolateFloat().Interpolate(0.3f), 0.0f);

  CFxTableInterpolateVector3 v;
  v.SetKey(0.0f, {0.0f, 2.0f, 4.0f});
  v.SetKey(1.0f, {4.0f, 2.0f, 0.0f});
  EXPECT_EQ(v.Interpolate(0.25f), CGeoVector3(1.0f, 2.0f, 3.0f));

  // Same position replaces; SetValueAt changes only keys within 1e-7.
  one.SetKey(0.5f, 6.0f);
  one.SetValueAt(0.5f + 1e-6f, 1.0f);
  EXPECT_EQ(one.GetKeyCount(), 1u);
  EXPECT_EQ(one.GetKey(0)->second, 6.0f);
  one.SetValueAt(0.5f, 1.0f);
  EXPECT_EQ(one.GetKey(0)->second, 1.0f);
  EXPECT_FALSE(one.GetKey(1).has_value());
}

TEST(FxTrack, RandomRedrawsOnlyAfterItsLength) {
  CFxTrackFloat track(5);
  track.SetTimeBase(TimeRandom);
  track.SetLength(0.5f);
  track.SetKey(0.0f, 0.0f);
  track.SetKey(1.0f, 1.0f);
  CFastRandom reference(1);
  const float first = reference.NextFloat();
  track.GetValue(AtTime(1.0f));
  EXPECT_FLOAT_EQ(track.GetPosition(), std::fmod(first, 0.5f) / 0.5f);
  track.GetValue(AtTime(1.5f));  // exactly the length away: no draw
  EXPECT_FLOAT_EQ(track.GetPosition(), std::fmod(first, 0.5f) / 0.5f);
  track.GetValue(AtTime(1.51f));
  const float second = reference.NextFloat();
  EXPECT_FLOAT_EQ(track.GetPosition(), std::fmod(second, 0.5f) / 0.5f);

  // Copies of an unevaluated prototype all draw the same sequence from seed 1;
  // a copy of a used track continues its generator with a fresh window.
  CFxTrackFloat proto(5);
  proto.SetTimeBase(TimeRandom);
  CFxTrackFloat a(proto);
  CFxTrackFloat b(proto);
  for (float t : {0.0f, 2.0f, 4.0f}) {
    a.GetValue(AtTime(t));
    b.GetValue(AtTime(t));
    EXPECT_EQ(a.GetPosition(), b.GetPosition());
  }
  CFxTrackFloat c(track);
  c.GetValue(AtTime(1.51f));  // would not redraw in the original
  EXPECT_FLOAT_EQ(c.GetPosition(), std::fmod(reference.NextFloat(), 0.5f) / 0.5f);
}

TEST(FxTrack, SettersAndCopies) {
  CFxTrackVector3 track(0);
  track.SetTimeBase(TimeElapsed);
  track.SetMode(Clamp);
  track.SetMode(9);  // stored, but Clamp still applies
  track.SetLength(4.0f);
  track.SetKey(0.0f, {1.0f, 1.0f, 1.0f});
  EXPECT_EQ(track.GetMode(), 9);
  std::unique_ptr<CFxTrack> copy = std::make_unique<CFxTrackVector3>(track);
  EXPECT_EQ(copy->IsVector(), 1);
  EXPECT_EQ(copy->GetParameterId(), 0);
  EXPECT_EQ(copy->GetKeyCount(), 1u);
  EXPECT_EQ(copy->GetLength(), 4.0f);
  EXPECT_EQ(static_cast<CFxTrackVector3&>(*copy).GetValue(AtTime(10.0f, 2.0f)), CGeoVector3(1.0f, 1.0f, 1.0f));
  EXPECT_EQ(copy->GetPosition(), 1.0f);
  CFxTrackFloat f(5);
  EXPECT_EQ(f.IsVector(), 0);
  EXPECT_EQ(f.GetTimeBase(), TimeAbsolute);
  EXPECT_EQ(f.GetLength(), 1.0f);
}

}  // namespace
