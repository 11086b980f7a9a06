/*
 * Simulates layers of drifting clouds and works out their light. Populate fills a layer at once;
 * each Update then advances the settings blend, moves and fades the clouds, spawns new ones at the
 * upwind edge and ends in Light, which gives the clouds their colours and the layer its mean
 * colour and coverage. Faded clouds stay in the list as free slots for later spawns. Regions must
 * be set before clouds can appear.
 */
#include "dsp/DspCloudLayer.h"

#include <algorithm>
#include <cmath>

#include "base/BasePowerTables.h"
#include "base/FastRandom.h"

namespace {

constexpr float kCloudTwoPi = 6.2831855f;

float CloudUniform(CFastRandom& random, float lo, float hi) { return lo + random.NextFloat() * (hi - lo); }

// A number of clouds, truncated, within 0 and the layer's limit; not a
// number gives 0 (the conversion of a larger float is undefined).
uint32_t CloudCount(float count) {
  // Negated so that not-a-number, which fails every comparison, returns here and does not reach
  // the cast.
  if (!(count >= 1.0f)) return 0;
  if (!(count < static_cast<float>(CDspCloudLayer::kMaxClouds))) return CDspCloudLayer::kMaxClouds;
  return static_cast<uint32_t>(count);
}

}  // namespace

SDspCloudSettings SDspCloudSettings::Blend(const SDspCloudSettings& a, const SDspCloudSettings& b, float t) {
  // A t of 0 gives a and 1 gives b; 40 and 80 at 0.25 give 50. The range of t is left to the
  // caller.
  const auto mix = [t](float x, float y) { return x * (1.0f - t) + y * t; };
  SDspCloudSettings r;
  r.averageCount = mix(a.averageCount, b.averageCount);
  r.velocityX = mix(a.velocityX, b.velocityX);
  r.velocityZ = mix(a.velocityZ, b.velocityZ);
  r.displaySizeMin = mix(a.displaySizeMin, b.displaySizeMin);
  r.displaySizeMax = mix(a.displaySizeMax, b.displaySizeMax);
  r.displayHeightMin = mix(a.displayHeightMin, b.displayHeightMin);
  r.displayHeightMax = mix(a.displayHeightMax, b.displayHeightMax);
  r.simulationHeightMin = mix(a.simulationHeightMin, b.simulationHeightMin);
  r.simulationHeightMax = mix(a.simulationHeightMax, b.simulationHeightMax);
  return r;
}

CDspCloudLayer::CDspCloudLayer() = default;

SDspCloudSettings CDspCloudLayer::GetEffectiveSettings() const {
  return SDspCloudSettings::Blend(m_previous, m_current, m_blend);
}

void CDspCloudLayer::StartTransition(const SDspCloudSettings& settings, float seconds) {
  // The mixture reached so far becomes the new start, so a transition begun during another does
  // not jump. It must be taken before m_current is replaced.
  m_previous = GetEffectiveSettings();
  m_current = settings;
  if (seconds > 0.0f) {
    m_blend = 0.0f;
    // Four seconds give a rate of 0.25 per second. A time of zero or less goes to the other
    // branch, which takes the new settings at once.
    m_blendRate = 1.0f / seconds;
  } else {
    m_blend = 1.0f;
    m_blendRate = 0.0f;
  }
}

void CDspCloudLayer::SetRegions(const SDspCloudRegion* regions, uint32_t count) {
  // Regions beyond kMaxRegions are dropped. Clouds already spawned keep the values copied from
  // their old region.
  m_regionCount = std::min(count, kMaxRegions);
  std::copy(regions, regions + m_regionCount, m_regions);
}

void CDspCloudLayer::Spawn(SDspCloud& c, const SDspCloudSettings& s, CFastRandom& random, uint32_t state) {
  const float r = random.NextFloat();
  // Needs at least one region, which both callers check; with none the subtraction would wrap
  // around. With three regions, 0.7 gives 2.1 and so index 2; the minimum catches a product that
  // reaches the count.
  c.region = std::min(static_cast<uint32_t>(r * static_cast<float>(m_regionCount)), m_regionCount - 1);
  c.state = state;
  c.x = random.NextSigned() * kAreaSize;
  c.z = random.NextSigned() * kAreaSize;
  c.displayHeight = CloudUniform(random, s.displayHeightMin, s.displayHeightMax);
  c.simulationHeight = CloudUniform(random, s.simulationHeightMin, s.simulationHeightMax);
  c.displaySize = CloudUniform(random, s.displaySizeMin, s.displaySizeMax);
  c.rotation = random.NextFloat() * kCloudTwoPi;
  std::fill(std::begin(c.color), std::end(c.color), 1.0f);
  const SDspCloudRegion& region = m_regions[c.region];
  c.texture = region.texture;
  c.word = region.word;
  std::copy(region.uvMin, region.uvMin + 2, c.uvMin);
  std::copy(region.uvMax, region.uvMax + 2, c.uvMax);
  // Opacity per second: a full fade takes five seconds.
  c.fadeRate = 0.2f;
}

void CDspCloudLayer::Populate(CFastRandom& random) {
  // A layer without texture regions has nothing to show.
  if (m_regionCount == 0) {
    m_clouds.clear();
    return;
  }
  const SDspCloudSettings s = GetEffectiveSettings();
  m_clouds.assign(CloudCount(s.averageCount), SDspCloud{});
  for (SDspCloud& c : m_clouds) {
    Spawn(c, s, random, SDspCloud::kDrifting);
    c.opacity = 1.0f;
  }
}

void CDspCloudLayer::Update(float dt, const float viewer[3], const IDspCloudAtmosphere& atmosphere,
                            CFastRandom& random) {
  m_blend = std::min(m_blend + dt * m_blendRate, 1.0f);
  const SDspCloudSettings s = GetEffectiveSettings();
  const float wx = s.velocityX, wz = s.velocityZ;
  const float speed = std::sqrt(wx * wx + wz * wz);
  uint32_t free = 0;
  for (SDspCloud& c : m_clouds) {
    if (c.state == SDspCloud::kFree) {
      ++free;
      continue;
    }
    c.x += dt * wx;
    c.z += dt * wz;
    switch (c.state) {
      case SDspCloud::kDrifting:
        // The projection on the wind direction, compared with half the area. Both sides are left
        // multiplied by speed, so nothing is divided by zero in still air, where the test is 0 > 0
        // and no cloud starts to fade out.
        if (c.x * wx + c.z * wz > speed * kAreaSize * 0.5f) c.state = SDspCloud::kFadingOut;
        break;
      case SDspCloud::kFadingIn:
        c.opacity += dt * c.fadeRate;
        if (c.opacity >= 1.0f) {
          c.opacity = 1.0f;
          c.state = SDspCloud::kDrifting;
        }
        break;
      case SDspCloud::kFadingOut:
        c.opacity -= dt * c.fadeRate;
        if (c.opacity <= 0.0f) {
          c.opacity = 0.0f;
          c.state = SDspCloud::kFree;
        }
        break;
      default:
        break;
    }
  }

  if (speed > 0.0f && m_regionCount > 0) {
    // Clouds per unit of length along the wind, times the distance moved. The fraction becomes the
    // chance of one more: 2.3 spawns two, and a third when the random number is below 0.3.
    const float expected = dt * (s.averageCount / kAreaSize) * speed;
    uint32_t spawns = CloudCount(expected);
    if (random.NextFloat() < expected - std::floor(expected)) ++spawns;
    // The living clouds stay within the limit, whatever the wind and count.
    const auto living = static_cast<uint32_t>(m_clouds.size()) - free;
    // The inner minimum keeps the unsigned subtraction from wrapping.
    spawns = std::min(spawns, kMaxClouds - std::min(living, kMaxClouds));
    // Free slots are used first: five spawns with two free add three. The list grows before the
    // loop because growing could invalidate the loop's references.
    if (free < spawns) m_clouds.resize(m_clouds.size() + (spawns - free), SDspCloud{});
    for (SDspCloud& c : m_clouds) {
      if (spawns == 0) break;
      if (c.state != SDspCloud::kFree) continue;
      --spawns;
      Spawn(c, s, random, SDspCloud::kFadingIn);
      c.opacity = 0.0f;
      // Moved along the wind onto the upwind edge of the area, keeping its
      // place across the wind.
      const float o = (kAreaSize * 0.5f + (wx * c.x + wz * c.z) / speed) / speed;
      c.x -= o * wx;
      c.z -= o * wz;
    }
  }
  Light(viewer, atmosphere);
}

void CDspCloudLayer::Light(const float viewer[3], const IDspCloudAtmosphere& atmosphere) {
  float k[3], factors[3], reference[3];
  atmosphere.DistanceCoefficients(k);
  atmosphere.LightFactors(factors);
  atmosphere.ReferenceDirection(reference);
  const float normalisation = atmosphere.Normalisation();
  const float scale = atmosphere.LightScale();
  float sum[3] = {0, 0, 0}, weight = 0.0f, product = 1.0f;
  for (SDspCloud& c : m_clouds) {
    if (c.state == SDspCloud::kFree) continue;
    const float cx = kCurvature * c.x, cz = kCurvature * c.z;
    // The fixed 2 in the vertical part keeps the length above zero; a cloud at the centre gets the
    // direction (0, 1, 0).
    const float inv = 1.0f / std::sqrt(cx * cx + cz * cz + 4.0f);
    const float d[3] = {cx * inv, 2.0f * inv, cz * inv};
    const float h = c.displayHeight - (c.x * c.x + c.z * c.z) * kCurvature;
    float light[3];
    atmosphere.Light(d, c.simulationHeight, light);
    for (float& l : light) l *= 1.0f - m_coverage;
    const float v[3] = {c.x - viewer[0], h - viewer[1], c.z - viewer[2]};
    float sigma[3], inScatter[3];
    atmosphere.Scatter(v, sigma, inScatter);
    const float distance = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    const float path = std::max(0.0f, (distance * (distance * k[2] + k[1]) + k[0]) * 0.25f);
    float color[3];
    for (int i = 0; i < 3; ++i) {
      // The factor is -1 / ln 2, so this is exp(-sigma * path), the share of light that gets
      // through. A product of 1 leaves about 0.37 of the cloud's light, and the rest is filled
      // with in-scattered light.
      const float t = BaseFastExp2(-1.442695f * sigma[i] * path);
      color[i] = t * light[i] + (1.0f - t) * inScatter[i] / normalisation;
      c.extinction[i] = t * factors[i];
    }
    atmosphere.ConvertColor(color, c.color);
    for (float& x : c.color) x = std::min(x, 3.995f);
    c.brightness = scale / (d[0] * reference[0] + d[1] * reference[1] + d[2] * reference[2] + 0.25f);
    // The solid angle of a cone whose half angle has the tangent size / (2 * height). A size of
    // twice the height gives 45 degrees and about 1.84. It weights the cloud in the mean colour
    // and coverage.
    const float omega = kCloudTwoPi * (1.0f - std::cos(std::atan(c.displaySize / c.displayHeight * 0.5f)));
    for (int i = 0; i < 3; ++i) sum[i] += omega * c.opacity * color[i];
    weight += omega * c.opacity;
    // One cloud covers at most the whole sky: the coverage stays within [0, 1].
    product *= std::max(1.0f - omega * c.opacity * scale * 0.015915494f, 0.0f);
  }
  // The weight is zero when no cloud is living or all are fully transparent, and the mean would
  // divide by it.
  if (weight > 0.0f) {
    for (int i = 0; i < 3; ++i) m_resultColor[i] = sum[i] / weight;
    // The product is the share of sky left open: two clouds covering half each leave 0.25, so the
    // coverage is 0.75.
    m_coverage = 1.0f - product;
  } else {
    atmosphere.DefaultColor(m_resultColor);
    m_coverage = 0.0f;
  }
}

void CDspCloudLayer::SetBehind(float coverage) { m_coverageBehind = coverage; }

SDspCloudComposite DspCompositeCloudLayers(CDspCloudLayer* layers, uint32_t count, const float ambient[3],
                                           float seconds, const float viewer[3],
                                           const IDspCloudAtmosphere& atmosphere, CFastRandom& random) {
  SDspCloudComposite result;
  std::copy(ambient, ambient + 3, result.color);
  for (uint32_t i = 0; i < count; ++i) {
    CDspCloudLayer& layer = layers[i];
    layer.SetBehind(result.coverage);
    // This also moves the simulation on, so each call of the function advances every layer by the
    // given seconds.
    layer.Update(seconds, viewer, atmosphere, random);
    const float a = layer.GetCoverage();
    // Each layer is laid over the result so far, so their order matters and the last one is on
    // top. Without layers the ambient colour remains.
    for (int k = 0; k < 3; ++k) result.color[k] = a * layer.GetResultColor()[k] + (1.0f - a) * result.color[k];
    result.coverage += a * (1.0f - result.coverage);
  }
  return result;
}
