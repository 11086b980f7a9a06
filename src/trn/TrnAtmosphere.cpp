/*
 * Derives light, exposure and fog terms from the sky's parameters and keeps the sky radiance map
 * in step with them. SetLightSet fills the sky; Update hands it to the map when no generation is
 * running, spends one frame's budget on generating, then replaces the sky with the map's blend.
 * The lighting is computed again from that blend, so later queries and draws use matching values.
 * Rebuild runs whole generations in one call instead.
 */
#include "trn/TrnAtmosphere.h"

#include <algorithm>
#include <cmath>

#include "dsp/DspBaseMain.h"
#include "dsp/DspStdMaterials.h"
#include "dsp/DspTexturedMaterialHandler.h"
#include "trn/TrnSkyDome.h"
#include "trn/TrnSkyDomeMesh.h"

namespace {

CGeoVector3 Mul(const CGeoVector3& a, const CGeoVector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
CGeoVector3 Sqrt(const CGeoVector3& v) {
  // Negative components count as 0, which keeps NaN out of the results.
  return {std::sqrt(std::max(v.x, 0.0f)), std::sqrt(std::max(v.y, 0.0f)), std::sqrt(std::max(v.z, 0.0f))};
}
float Largest(const CGeoVector3& v) { return std::max({v.x, v.y, v.z}); }
float Sign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }
float SignedSquare(float t) { return t * std::fabs(t) * 1.5707964f; }

// Sums of the hemisphere integration of a sky: four signed-square elevation
// rings of eight azimuths; A weighs by the cosine to the zenith (flat-ground
// irradiance), B is the plain solid angle.
struct SHemisphere {
  float wA = 0.0f, wB = 0.0f;
  CGeoVector3 cA, cB;
};

SHemisphere Integrate(const STrnSkyParameters& s) {
  SHemisphere h;
  for (int i = 0; i < 4; ++i) {
    const float e0 = SignedSquare(float(i) / 4.0f);
    const float e1 = SignedSquare(float(i + 1) / 4.0f);
    const float ec = SignedSquare((float(i) + 0.5f) / 4.0f);
    // The ring's weight is the difference of 1 - cos between its edges, times the azimuth step of
    // pi/4. The four differences add up to 1, so over eight azimuths wB reaches 2 pi.
    const float u = (Sign(e1) * (1.0f - std::cos(e1)) - Sign(e0) * (1.0f - std::cos(e0))) * 0.7853982f;
    const float ce = std::cos(ec), se = std::sin(ec);
    for (int j = 0; j < 8; ++j) {
      const float a = (float(j) + 0.5f) * 0.7853982f;
      const CGeoVector3 v(ce * std::cos(a), se, ce * std::sin(a));
      const CGeoVector3 c = s.SkyRadiance(v);
      const float r = std::clamp(v.y, 0.0f, 1.0f);
      h.wA += r * u;
      h.wB += u;
      h.cA += c * (r * u);
      // Sums squared radiance, from which UpdateLighting takes a root mean square.
      h.cB += Mul(c, c) * u;
    }
  }
  return h;
}

}  // namespace

CTrnAtmosphere::CTrnAtmosphere(uint32_t mapWidth, uint32_t mapHeight)
    : m_dome(std::make_unique<CTrnSkyDome>()), m_domeMesh(std::make_unique<CTrnSkyDomeMesh>()) {
  m_radianceMap.Init(mapWidth, mapHeight);
}

CTrnAtmosphere::~CTrnAtmosphere() = default;  // the radiance map, the dome mesh, the dome: the reverse of their order

void CTrnAtmosphere::SetLightSet(const float (&inputs)[STrnSkyParameters::kInputFloats]) { sky.Derive(inputs); }

// Without a display driver the answer is false, and the square-root path is taken.
bool CTrnAtmosphere::IsLinear() const {
  const CDspBaseMain* main = GetDisplayDriver();
  return main && main->GetColorSpace() == kDspColorSpaceLinear;
}

void CTrnAtmosphere::UpdateLighting(STrnSkyParameters& s) {
  const STrnDayNight& dn = dayNight;
  const CGeoVector3 d = s.mainLightDirection;
  lightDirection = d;
  // Lifts a low light: with incidenceAtHorizon at 0.04, a height of 0 becomes 0.1, while a height
  // of 1 becomes only about 1.01 before normalizing.
  exposure.liftedLightDirection =
      VectorNormalize(CGeoVector3(d.x, (d.y + std::sqrt(d.y * d.y + dn.incidenceAtHorizon)) / 2.0f, d.z));
  const float up = std::max(d.y, 0.0f);
  const float k = 0.6f * d.y + 0.4f;
  mainLightColor = s.mainLightColor;
  ambient = {};
  const CGeoVector3 tz = s.zenithTransmittance;

  SHemisphere h;
  // Ambient light and scattered light depend on each other, so they are found by repetition. The
  // first pass starts from black ambient; each later one feeds the previous ambient into the
  // scatter before integrating the sky again.
  for (int pass = 0; pass < 4; ++pass) {
    const CGeoVector3 a = mainLightColor * up + ambient;
    for (int c = 0; c < 3; ++c) {
      // The zenith transmittance splits the scatter per colour: at 1 only light thrown back by the
      // ground counts, at 0 only the ambient light.
      s.ambientScatter[c] = 0.7f * (a[c] * tz[c] * albedo[c] + (1.0f - tz[c]) * ambient[c]);
    }
    h = Integrate(s);
    ambient = h.wA != 0.0f ? h.cA * (1.0f / h.wA) : CGeoVector3();
  }

  CGeoVector3 rms;
  if (h.wB != 0.0f) rms = Sqrt(h.cB * (1.0f / h.wB));
  const float m = Largest(s.totalLight * k + rms);
  const float e = Largest(cloudColor);
  const float v = cloudCoverage * dn.ambientInfluence;
  // The brightness the eye adapts to mixes sky and cloud. Coverage 0.5 with influence 0.8 gives v
  // = 0.4, so 60 percent comes from the sky and 40 from the cloud colour.
  const float l = m * (1.0f - v) + e * v;

  // Day factor; a day threshold of 0 in the dark would be 0/0: night then.
  const float dayRoot = std::sqrt(dn.dayVisionThreshold * dn.dayVisionThreshold + l * l);
  // The share of day vision grows with brightness: 0 in the dark, about 0.71 when l equals the day
  // threshold, near 1 far above it. The night share n is the rest, and both weigh every night and
  // day pair below.
  const float q = dayRoot > 0.0f ? l / dayRoot : 0.0f;
  const float n = 1.0f - q;
  exposure.exposureTarget = n * dn.nightExposureTarget + q * dn.dayExposureTarget;
  exposure.exposureValue = exposure.exposureTarget * exposure.autoExposure;
  const float nightRoot = std::sqrt(dn.nightVisionThreshold * dn.nightVisionThreshold + l * l);
  exposure.visionScale = (nightRoot > 0.0f ? n / nightRoot : 0.0f) + (dayRoot > 0.0f ? q / dayRoot : 0.0f);
  exposure.ambientModifier = n * dn.nightAmbientModifier + q * dn.dayAmbientModifier;
  exposure.directModifier = n * dn.nightDirectModifier + q * dn.dayDirectModifier;
  exposure.skyModifier = n * dn.nightSkyModifier + q * dn.daySkyModifier;
  exposure.skyToDirect = exposure.skyModifier / exposure.directModifier;

  directLight = mainLightColor * (exposure.visionScale * exposure.exposureValue * exposure.directModifier);
  directLightSqrt = Sqrt(directLight);
  ambientMix = ambient * (1.0f - v) + cloudColor * v;
  ambientLight = ambientMix * (exposure.ambientModifier * exposure.visionScale * exposure.exposureValue);
  ambientLightSqrt = Sqrt(ambientLight);

  m_dome->SetBodyLight(0, s.sunDirection, s.sunLightGround);
  m_dome->SetBodyLight(1, s.moonDirection, s.moonLightGround);
}

void CTrnAtmosphere::Update() {
  if (!m_radianceMap.IsGenerating()) {
    // Must come before the scales are formed, since they are products of the exposure values it
    // sets.
    UpdateLighting(sky);
    const float scale = exposure.skyModifier * exposure.visionScale * exposure.exposureValue;
    const float slotScale = exposure.exposureValue;
    // A still sky would compute and upload the same table again every
    // generation: the map already holds it.
    if (!m_radianceMap.Holds(sky, scale, slotScale)) m_radianceMap.Finish(sky, scale, slotScale);
  }
  m_radianceMap.Generate(CTrnSkyRadianceMap::kFrameBudget);
  STrnSkyParameters blended;
  m_radianceMap.Blend(blended);
  // The blend overwrites what SetLightSet derived. A change therefore reaches the map only if it
  // is set before an Update that finds no generation running.
  sky = blended;
  UpdateLighting(sky);
}

void CTrnAtmosphere::Rebuild() {
  UpdateLighting(sky);
  const float scale = exposure.skyModifier * exposure.visionScale * exposure.exposureValue;
  const float slotScale = exposure.exposureValue;
  // Two rounds run to completion, so that neither the older nor the newer slot keeps an earlier
  // sky. There is no limit per frame here: the call lasts until both are done.
  for (int i = 0; i < 2; ++i) {
    m_radianceMap.Finish(sky, scale, slotScale);
    while (m_radianceMap.IsGenerating()) m_radianceMap.Generate(CTrnSkyRadianceMap::kForcedBudget);
  }
  m_radianceMap.Finish(sky, scale, slotScale);
}

// Turns a distance into the path length used for extinction. With coefficients 0, 0.5 and 0.001 in
// rising order, a distance of 100 gives 50 + 10 = 60.
float CTrnAtmosphere::FogPath(float x) const { return x * x * fogCoordinate2 + x * fogCoordinate1 + fogCoordinate0; }

void CTrnAtmosphere::AerialPerspective(const CGeoVector3& w, CGeoVector3& transmittance, CGeoVector3& inScatter) const {
  const float p = FogPath(w.Length());
  // Written as a negation so that a NaN path also counts as clear air: full transmittance and no
  // in-scatter.
  if (!(p > 0.0f)) {
    transmittance = {1.0f, 1.0f, 1.0f};
    inScatter = {};
    return;
  }
  transmittance = ExpVector((sky.betaRayleigh + sky.betaMie) * -p);
  const float azimuth = std::atan2(w.z, w.x);
  const float elevation = std::atan2(w.y, std::sqrt(w.x * w.x + w.z * w.z));
  const CGeoVector3 s = m_radianceMap.Sample(azimuth, elevation) * exposure.exposureValue;
  const CGeoVector3 display = IsLinear() ? s : Sqrt(s);
  // The cap and the weight belong together: at transmittance 0.6 the air adds at most 0.4, so a
  // surface colour of up to 1 cannot pass 1 after both are applied.
  for (int c = 0; c < 3; ++c) inScatter[c] = std::min(display[c], 1.0f) * (1.0f - transmittance[c]);
}

void CTrnAtmosphere::SkyQuery(const CGeoVector3& v, CGeoVector3& extinction, CGeoVector3& radiance) const {
  extinction = sky.betaRayleigh + sky.betaMie;
  // The sample is returned without exposure, unlike the in-scatter of AerialPerspective; ToneMap
  // applies exposure to a colour.
  radiance = m_radianceMap.Sample(std::atan2(v.z, v.x), std::atan2(v.y, std::sqrt(v.x * v.x + v.z * v.z)));
}

CGeoVector3 CTrnAtmosphere::ToneMap(const CGeoVector3& color) const {
  return Sqrt(color * (exposure.visionScale * exposure.exposureValue * exposure.skyModifier));
}

void CTrnAtmosphere::GetTerrainTerms(float (&out)[8]) const {
  const CGeoVector3 extinction = sky.betaRayleigh + sky.betaMie;
  const float terms[8] = {extinction.x,   extinction.y,   extinction.z,   0.0f,
                          fogCoordinate0, fogCoordinate1, fogCoordinate2, 0.0f};
  std::copy(std::begin(terms), std::end(terms), out);
}

// Each slot was filled under the exposure of its own time, and the ratio brings it to the present
// one. With a slot scale of 2 and an exposure of 1, the linear weight is 2 and the other about
// 0.71, which is also capped at 1.
void CTrnAtmosphere::DomeWeights(bool linear, float& older, float& newer) const {
  const float x = exposure.exposureValue;
  const float so = m_radianceMap.GetSlotScale(m_radianceMap.OlderSlot());
  const float sn = m_radianceMap.GetSlotScale(m_radianceMap.NewerSlot());
  if (linear) {
    older = 4.0f * x / so;
    newer = 4.0f * x / sn;
  } else {
    older = std::min(1.0f, std::sqrt(x / so));
    newer = std::min(1.0f, std::sqrt(x / sn));
  }
}

void CTrnAtmosphere::DrawBodies(CDspView& view) {
  for (uint32_t i = 0; i < kDomeSteps; ++i) {
    // Steps of 1/16, so entry 8 holds the transmittance at 0.5. The table is a static of the
    // handler and must be filled before the dome draws its bodies.
    const CGeoVector3 t = sky.Transmittance(float(i) * 0.0625f);
    float* entry = CDspTexturedMaterialHandler::s_SkyGradient[i];
    entry[0] = t.x;
    entry[1] = t.y;
    entry[2] = t.z;
    entry[3] = 1.0f;
  }
  m_dome->Draw(view, exposure.skyModifier * exposure.exposureValue * exposure.visionScale);
}

void CTrnAtmosphere::SetDomeBlend(bool glow) {
  CDspTexturedMaterial* material = m_radianceMap.GetMaterial();
  if (!material) return;
  float older = 0.0f, newer = 0.0f;
  DomeWeights(IsLinear(), older, newer);
  const float p = m_radianceMap.GetProgress();
  // Cross-fades the slots: at progress 0.25 the older keeps 75 percent of its weight and the newer
  // gets 25.
  for (int c = 0; c < 3; ++c) {
    material->block.color1[c] = older * (1.0f - p);
    material->block.color2[c] = newer * p;
  }
  material->block.factor = glow ? 1.0f : 0.0f;
}

void CTrnAtmosphere::DrawDome(CDspView& view) {
  CDspTexturedMaterial* material = m_radianceMap.GetMaterial();
  if (!material) return;
  // The blend values live in the one material used for every view, so they are set again right
  // before each draw; the glow factor can differ between views.
  SetDomeBlend(CTrnSkyDome::ViewGlows(view));
  m_domeMesh->Draw(view, *material);
}
