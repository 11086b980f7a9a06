/*
 * Turns a wind strength and direction into shared bend matrices and leaf card matrices. Advance
 * rolls for gusts and impulses, sets controller targets and gains, then steps the controllers and
 * writes the bend matrices. ComputeLeafAngleMatrices combines a view direction with the leaf
 * angles Advance left behind; it changes no motion state, so it can run for several views in a
 * frame, each call overwriting the last result. The random draws come from one generator in code
 * order, so adding, removing or moving a draw changes the motion that follows.
 */
#include "pln/PlnWind.h"

#include <algorithm>
#include <cmath>

#include "base/FastRandom.h"

namespace {

constexpr float kDegree = 0.017453292f;
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kPerMinute = 1.0f / 60.0f;

// 3 x 3 rotations for column vectors, row-major.
struct SRot {
  float m[3][3];
  // With column vectors the right-hand factor acts first: in A * B * C a vertex is turned by C,
  // then B, then A.
  SRot operator*(const SRot& b) const {
    SRot r{};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) r.m[i][j] = m[i][0] * b.m[0][j] + m[i][1] * b.m[1][j] + m[i][2] * b.m[2][j];
    }
    return r;
  }
};

SRot RotX(float t) {
  const float c = std::cos(t), s = std::sin(t);
  return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
}
SRot RotY(float t) {
  const float c = std::cos(t), s = std::sin(t);
  return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}
SRot RotZ(float t) {
  const float c = std::cos(t), s = std::sin(t);
  return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}
// Right-handed rotation by t about a unit axis.
SRot RotAxis(const CGeoVector3& a, float t) {
  const float c = std::cos(t), s = std::sin(t), k = 1.0f - c;
  return {{{c + k * a.x * a.x, k * a.x * a.y - s * a.z, k * a.x * a.z + s * a.y},
           {k * a.y * a.x + s * a.z, c + k * a.y * a.y, k * a.y * a.z - s * a.x},
           {k * a.z * a.x - s * a.y, k * a.z * a.y + s * a.x, c + k * a.z * a.z}}};
}

void Store(const SRot& r, float* out) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) out[i * 4 + j] = r.m[i][j];
    out[i * 4 + 3] = 0.0f;
  }
  out[12] = out[13] = out[14] = 0.0f;
  out[15] = 1.0f;
}

}  // namespace

SPlnWindParameters::SPlnWindParameters() {
  const float defaults[kWords] = {
      0,    1.0f,   0.01f, 0.0f,  0.1f, 0.01f, 0.0f,   0.1f,   0.01f, 0.0f, 0.1f, 0.01f, 0.0f,
      10.0f, 100.0f, 6.0f,  5.0f,  90.0f, 3.0f, 0.3f,  0.5f,   1.5f,  5.0f, 5.0f, 0.1f,  0.005f,
      0.0f, 3.0f,   0,     0.2f,  0.01f, 0.0f, 2.0f,   0.05f,  0.0f,  0.2f, 0.1f, 0.0f,  2.0f,
      7.0f, 1.0f,   10.0f, 50.0f, 100.0f, 500.0f, 1.5f, 1.0f,  0.8f,  0.4f};
  // This also writes float zeros into the two integer words, so the SetInt calls must come after
  // the loop.
  for (uint32_t i = 0; i < kWords; ++i) SetFloat(i, defaults[i]);
  SetInt(kMatrixCount, 4);
  SetInt(kLeafAngleCount, 6);
}

// The error is scaled by time before the gains apply, and the output is added to the value rather
// than replacing it. With gains 1, 0, 0, a step of 0.05 and a target 0.4 away, the value moves
// 0.02. Nonzero integral gain lets it overshoot, because the accumulated error persists after the
// target is reached.
float CPlnWindController::Update(float t) {
  if (t == 0.0f || t > 1.0f) return current;
  const float e = t * (target - current);
  accumulatedError += e;
  float difference = 0.0f;
  // The first step has no previous error to compare with, so the difference term is left out once.
  if (started) {
    difference = (previousError - e) * differenceGain;
  } else {
    started = 1;
  }
  previousError = e;
  const float output = accumulatedError * integralGain + difference + e * proportionalGain;
  lastOutput = output;
  current += output;
  return current;
}

CPlnWindST::CPlnWindST(const SPlnWindParameters& p, CFastRandom& random) : m_parameters(p), m_random(random) {
  m_gust.Init();
  const uint32_t count = p.Int(SPlnWindParameters::kMatrixCount);
  m_matrices.resize(count);
  m_windMatrices.assign(size_t(count) * 16, 0.0f);
  for (uint32_t i = 0; i < count; ++i) {
    SMatrixState& s = m_matrices[i];
    std::fill(std::begin(s.matrix), std::end(s.matrix), 0.0f);
    s.matrix[0] = s.matrix[5] = s.matrix[15] = 1.0f;
    s.matrix[10] = 1.1f;
    for (CPlnWindController* c : {&s.bendController, &s.directionController, &s.oscillation1, &s.oscillation2}) {
      c->Init();
    }
    s.bendController.SetGains(p.Float(1), p.Float(2), p.Float(3));
    s.directionController.SetGains(p.Float(1), p.Float(2), p.Float(3));
    s.oscillation1.SetGains(p.Float(7), p.Float(8), p.Float(9));
    s.oscillation2.SetGains(p.Float(7), p.Float(8), p.Float(9));
    // Publishes a starting matrix, so readers have defined values before the first Advance.
    std::copy(std::begin(s.matrix), std::end(s.matrix), m_windMatrices.begin() + ptrdiff_t(i) * 16);
  }
  m_leafCount = std::min(p.Int(SPlnWindParameters::kLeafAngleCount), SPlnWindParameters::kMaxLeafAngleCount);
  for (uint32_t k = 0; k < 2; ++k) {
    m_leaves[k].resize(m_leafCount);
    for (SLeafEntry& entry : m_leaves[k]) {
      entry.value = 0.0f;
      entry.controller.Init();
      entry.controller.SetGains(p.Float(29 + 3 * k), p.Float(30 + 3 * k), p.Float(31 + 3 * k));
    }
  }
  // These stay all zero until ComputeLeafAngleMatrices first runs, so that call has to precede any
  // use of them.
  m_leafMatrices.assign(size_t(m_leafCount) * 16, 0.0f);
}

float CPlnWindST::Draw() { return m_random.NextFloat(); }

// low and high are word indices, not values: with the defaults, Lerp(0.5, 13, 14) blends 10 and
// 100 to 55.
float CPlnWindST::Lerp(float s, uint32_t low, uint32_t high) const {
  return (1.0f - s) * m_parameters.Float(low) + s * m_parameters.Float(high);
}

float CPlnWindST::Advance(float frameTime, float strength, const CGeoVector3& direction) {
  const SPlnWindParameters& p = m_parameters;
  // A long frame counts as at most a sixteenth of a second, so a stall slows the wind instead of
  // making it jump, and the step stays below the limit above which Update does nothing.
  const float t = std::min(frameTime, kMaxStep);
  m_elapsed += t;
  m_stepTime = t;
  if (m_firstFrame) {
    // A zero step makes every controller keep its value and every chance test fail, since no draw
    // is below 0.
    m_stepTime = 0.0f;
    m_firstFrame = false;
  }
  const float step = m_stepTime;

  // While a gust lasts, no draw is made here. Once it ends the target falls to 0, and a new gust
  // may start in the same frame.
  if (m_elapsed > m_gustEnd) {
    m_gust.target = 0.0f;
    // A rate per minute becomes a chance per step: 5 per minute at a step of 0.05 s gives about
    // 0.0042.
    if (Draw() < p.Float(23) * kPerMinute * step) {
      const float r = Draw();
      float target = p.Float(19) + r * (p.Float(20) - p.Float(19));
      // Keeps wind plus gust within 1: strength 0.7 with a drawn gust of 0.5 leaves 0.3.
      if (strength + target > 1.0f) target = 1.0f - strength;
      m_gust.target = target;
      const float r2 = Draw();
      m_gustEnd = m_elapsed + p.Float(21) + r2 * (p.Float(22) - p.Float(21));
    }
  }
  m_gustyStrength = std::clamp(strength + m_gust.Update(step), 0.0f, 1.0f);
  // The matrix parameters follow the steady strength, so gusts do not alter their gains or impulse
  // rate; gusts act through the bend target and the leaf strength. With the default exponent 3,
  // strength 0.5 gives 0.125.
  const float m = std::pow(strength, p.Float(18));
  m_matrixStrength = m;
  m_leafStrength = std::min(1.0f, std::pow(m_gustyStrength, p.Float(27)));

  for (SMatrixState& s : m_matrices) {
    // An impulse picks new sway targets, in degrees, which hold until the next impulse. With the
    // defaults and m = 0.125 the rate is 21.25 per minute.
    if (Draw() < Lerp(m, 13, 14) * kPerMinute * step) {
      const float a = Lerp(m, 15, 16);
      s.oscillation1.target = (2.0f * Draw() - 1.0f) * a;
      s.oscillation2.target = (2.0f * Draw() - 1.0f) * a;
    }
    const float gp = Lerp(m, 7, 10), gi = Lerp(m, 8, 11), gd = Lerp(m, 9, 12);
    s.oscillation1.SetGains(gp, gi, gd);
    s.oscillation2.SetGains(gp, gi, gd);
  }

  // This is the horizontal share of the direction: (3, 0, 4) gives 0.6. A vertical wind gives
  // about 0 and so keeps the old heading, as it has none of its own.
  const float h = std::fabs(std::sin(std::atan2(-std::sqrt(direction.x * direction.x + direction.y * direction.y),
                                                direction.z)));
  // The quarter turn makes this the bend axis, perpendicular to the wind: a direction along +x
  // gives an axis along +y.
  const float wanted = std::atan2(direction.y, direction.x) + kPi / 2.0f;
  for (SMatrixState& s : m_matrices) {
    const float old = s.directionController.target;
    float target = (1.0f - h) * old + h * wanted;
    // The shorter turn: within pi of the old target.
    while (target - old > kPi) target -= kTwoPi;
    while (old - target > kPi) target += kTwoPi;
    // The target may grow beyond one full turn. Bringing it back into a fixed range would make the
    // controller swing the long way round; the matrix needs only its sine and cosine.
    s.directionController.target = target;
    s.bendController.target = p.Float(17) * m_gustyStrength;
    const float gp = Lerp(m, 1, 4), gi = Lerp(m, 2, 5), gd = Lerp(m, 3, 6);
    s.directionController.SetGains(gp, gi, gd);
    s.bendController.SetGains(gp, gi, gd);
  }

  for (uint32_t k = 0; k < 2; ++k) {
    for (uint32_t j = 0; j < m_leafCount; ++j) {
      SLeafEntry& entry = m_leaves[k][j];
      CPlnWindController& c = entry.controller;
      // A target of exactly 0 marks an entry as idle or returning, and only then can it receive an
      // impulse. Once the value comes within half a degree of a nonzero target, the target goes
      // back to 0 and the leaf swings home.
      if (c.target == 0.0f) {
        if (Draw() < step * kPerMinute * Lerp(m_leafStrength, 41 + 2 * k, 42 + 2 * k)) {
          const float b = Lerp(m_leafStrength, 45 + 2 * k, 46 + 2 * k);
          c.target = (2.0f * Draw() - 1.0f) * b;
        }
      } else if (std::fabs(entry.value - c.target) < 0.5f) {
        c.target = 0.0f;
      }
      entry.value = c.Update(step);
      // These gains take effect on the next frame, as Update has already run. The index moves with
      // j; for k = 1 and j = 10 the high word is 48, the last of the record.
      const float gain = Lerp(m_leafStrength, 29 + 3 * k + j, 35 + 3 * k + j);
      c.SetGains(gain, gain, gain);
    }
  }

  for (size_t i = 0; i < m_matrices.size(); ++i) {
    SMatrixState& s = m_matrices[i];
    s.bend = s.bendController.Update(step);
    s.direction = s.directionController.Update(step);
    const float o1 = s.oscillation1.Update(step);
    const float o2 = s.oscillation2.Update(step);
    const CGeoVector3 axis(std::cos(s.direction), std::sin(s.direction), 0.0f);
    // The vertex is bent about the wind axis first, then swayed about x, then about y.
    const SRot r = RotY(-o2 * kDegree) * RotX(-o1 * kDegree) * RotAxis(axis, -s.bend * kDegree);
    Store(r, s.matrix);
    std::copy(std::begin(s.matrix), std::end(s.matrix), m_windMatrices.begin() + ptrdiff_t(i) * 16);
  }
  return m_gustyStrength;
}

void CPlnWindST::ComputeLeafAngleMatrices(const CGeoVector3& viewDirection) {
  const float length = viewDirection.Length();
  // A zero direction falls back to +x instead of dividing by zero.
  const CGeoVector3 v = length > 0.0f ? viewDirection * (1.0f / length) : CGeoVector3(1.0f, 0.0f, 0.0f);
  const float azimuth = std::atan2(v.z, v.x);
  // Rounding can push a normalized component just past 1, where asin would give NaN.
  const float elevation = std::asin(std::clamp(v.y, -1.0f, 1.0f));
  // Carries +x onto the view direction, but with 85% of its elevation: a view 60 degrees up tilts
  // the cards by 51. Height is y here, while Advance takes x and y as the horizontal plane.
  const SRot view = RotY(-azimuth) * RotZ(0.85f * elevation);
  for (uint32_t j = 0; j < m_leafCount; ++j) {
    const float a0 = m_leaves[0][j].value * kDegree;
    const float a1 = m_leaves[1][j].value * kDegree;
    Store(RotY(-a1) * RotX(a0) * view, m_leafMatrices.data() + size_t(j) * 16);
  }
}
