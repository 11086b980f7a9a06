/*
 * Turns a set of lighting inputs into the light that reaches the ground and evaluates the colour
 * of the sky in a direction. Derive must run after an input changes, because SkyRadiance,
 * LightAtDistance and Transmittance read the coefficients it stores. Attenuation follows one route
 * throughout: an elevation sine gives two path lengths, these multiply the base-2 coefficients,
 * and the table exponential gives the transmittance. Twilight dimming is a separate factor,
 * applied on top of that.
 */
#include "trn/TrnSkyParameters.h"

#include <algorithm>
#include <cmath>

#include "base/BasePowerTables.h"

namespace {

// 1 / ln 2: e^-x equals 2^-(x * kLog2E), which lets the table exponential stand in for exp.
constexpr float kLog2E = 1.442695f;
constexpr float kInversePlanetRadius = 1.5625e-7f;  // 1 / 6,400,000 m
constexpr float kBelowHorizonSlope = 157000.0f;     // metres per 1/64 of elevation sine
constexpr float kRayleighHeight = 8400.0f;
constexpr float kMieHeight = 1200.0f;

// Relative optical air mass of an exponential atmosphere over a sphere of
// 6,400,000 m along a ray leaving the ground with elevation sine i / 64, for
// scale heights 8400 m and 1200 m (integrated offline; entry 64 is 1).
constexpr float kRayleighAirMass[65] = {
    34.611778f, 25.312077f, 19.505818f, 15.65092f,  12.958497f, 10.997652f, 9.5192376f, 8.3718918f, 7.4596219f,
    6.7192304f, 6.1077299f, 5.5950311f, 5.159536f,  4.7853929f, 4.4607357f, 4.1765237f, 3.92576f,   3.7029519f,
    3.5037319f, 3.3245873f, 3.1626621f, 3.0156127f, 2.8814981f, 2.7586984f, 2.6458511f, 2.5418024f, 2.4455692f,
    2.3563083f, 2.2732933f, 2.1958944f, 2.1235635f, 2.0558211f, 1.9922460f, 1.932467f,  1.8761554f, 1.8230192f,
    1.7727982f, 1.7252598f, 1.6801953f, 1.6374173f, 1.5967565f, 1.5580601f, 1.5211894f, 1.4860186f, 1.452433f,
    1.4203282f, 1.3896085f, 1.3601864f, 1.3319817f, 1.3049203f, 1.2789343f, 1.2539611f, 1.2299426f, 1.2068251f,
    1.1845592f, 1.1630985f, 1.1424003f, 1.1224247f, 1.1031346f, 1.0844954f, 1.0664746f, 1.0490421f, 1.0321696f,
    1.0158305f, 1.0f};
constexpr float kMieAirMass[65] = {
    91.535561f, 44.555862f, 27.821145f, 19.853191f, 15.325054f, 12.440615f, 10.454203f, 9.0074582f, 7.9087139f,
    7.0468171f, 6.3531127f, 5.7830059f, 5.3063168f, 4.9019137f, 4.5545699f, 4.2530417f, 3.9888498f, 3.7554805f,
    3.5478488f, 3.3619278f, 3.1944876f, 3.0429076f, 2.9050395f, 2.7791059f, 2.6636233f, 2.557344f,  2.4592114f,
    2.3683241f, 2.2839091f, 2.2052994f, 2.1319165f, 2.0632563f, 1.9988775f, 1.938392f,  1.8814571f, 1.8277694f,
    1.7770589f, 1.7290848f, 1.6836315f, 1.6405055f, 1.5995327f, 1.5605557f, 1.5234323f, 1.4880334f, 1.4542415f,
    1.4219498f, 1.3910605f, 1.3614843f, 1.3331391f, 1.3059497f, 1.2798469f, 1.2547668f, 1.2306505f, 1.2074435f,
    1.1850953f, 1.1635592f, 1.1427916f, 1.1227522f, 1.1034033f, 1.0847099f, 1.0666391f, 1.0491605f, 1.0322454f,
    1.0158669f, 1.0f};

// Interpolates between table entries and scales to metres. A sine of 0.5 gives f = 32, so the
// Rayleigh path is 1.992246 x 8400 = about 16735 m. Below the horizon the line starts from
// table[0], so there is no jump at f = 0: a sine of -1/64 gives about 290739 + 157000 m.
float PathLength(float y, const float* table, float scaleHeight) {
  const float f = 64.0f * y;
  if (f < 0.0f) return table[0] * scaleHeight - f * kBelowHorizonSlope;
  // Entry 64 is 1, so the zenith path is the scale height itself. The negated test sends NaN here
  // too, before it could become a table index.
  if (!(f < 64.0f)) return scaleHeight;  // also NaN
  const float whole = std::floor(f);
  const float t = f - whole;
  const auto i = static_cast<size_t>(whole);
  const size_t j = std::min<size_t>(i + 1, 64);
  return ((1.0f - t) * table[i] + t * table[j]) * scaleHeight;
}

CGeoVector3 Mul(const CGeoVector3& a, const CGeoVector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

// 2^-(betaRayleighLog2 x LR + betaMieLog2 x LM).
CGeoVector3 PathTransmittance(const STrnSkyParameters& s, float lr, float lm) {
  return ExpVector2(-(s.betaRayleighLog2 * lr + s.betaMieLog2 * lm));
}

float Twilight(float y, float scale) { return BaseFastExp2(std::min(0.0f, y * scale)); }

CGeoVector3 Normalised(float x, float y, float z) { return VectorNormalize(CGeoVector3(x, y, z)); }

// The two lobes of the haze around a light, with numerators 1 - g; a lobe
// with g = 1 (no corona) adds nothing.
float MiePhase(float c, float g1, float g2) {
  auto lobe = [c](float g) {
    const float numerator = 1.0f - g;
    // With g = 1 and c = 1, q is 0 too, and the division would give NaN that spreads through the
    // whole colour.
    if (numerator == 0.0f) return 0.0f;
    // Smallest at c = 1, where it is (1 - g)^2: g = 0.5 gives q = 0.25 and a peak of 0.5 / 0.125 =
    // 4.
    const float q = 1.0f - 2.0f * g * c + g * g;
    return numerator / (q * std::sqrt(q));
  };
  return 0.6f * lobe(g2) + 0.4f * lobe(g1);
}

}  // namespace

CGeoVector3 ExpVector2(const CGeoVector3& v) { return {BaseFastExp2(v.x), BaseFastExp2(v.y), BaseFastExp2(v.z)}; }

CGeoVector3 ExpVector(const CGeoVector3& v) { return {std::exp(v.x), std::exp(v.y), std::exp(v.z)}; }

float PowInt(float x, int32_t n) {
  // Negated as unsigned, since the smallest int32_t has no positive counterpart.
  uint32_t e = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  float result = 1.0f;
  float base = x;
  while (e) {
    // The bits of e choose the squarings to keep: n = 5 is binary 101, so the result is x times
    // x^4. With n = 0 the loop is skipped and the result is 1.
    if (e & 1u) result *= base;
    base *= base;
    e >>= 1;
  }
  return n < 0 ? 1.0f / result : result;
}

STrnSkyParameters::STrnSkyParameters()
    : sunDirection(Normalised(12.0f, 1.0f, 1.0f)), moonDirection(Normalised(-1.0f, 2.0f, 4.0f)) {
  Derive(*this);
}

void STrnSkyParameters::CopyInputs(const STrnSkyParameters& s) {
  // Derive() and the constructor pass the record to itself; its inputs are then already in place.
  if (&s == this) return;
  wavelength = s.wavelength;
  density = s.density;
  fogConcentration = s.fogConcentration;
  fogBlueShift = s.fogBlueShift;
  fogCoronaSize = s.fogCoronaSize;
  airColor = s.airColor;
  fogColor = s.fogColor;
  twilightWidth = s.twilightWidth;
  sunIrradiance = s.sunIrradiance;
  moonIrradiance = s.moonIrradiance;
  starIrradiance = s.starIrradiance;
  sunDirection = s.sunDirection;
  moonDirection = s.moonDirection;
}

// The order of the reads is the layout of the array. It must stay the same as in GetInputs and in
// the field declarations, and the reads must add up to kInputFloats.
void STrnSkyParameters::CopyInputs(const float (&in)[kInputFloats]) {
  const float* p = in;
  auto triple = [&p] {
    const CGeoVector3 v(p[0], p[1], p[2]);
    p += 3;
    return v;
  };
  wavelength = triple();
  density = *p++;
  fogConcentration = *p++;
  fogBlueShift = *p++;
  fogCoronaSize = *p++;
  airColor = triple();
  fogColor = triple();
  twilightWidth = *p++;
  sunIrradiance = triple();
  moonIrradiance = triple();
  starIrradiance = triple();
  sunDirection = triple();
  moonDirection = triple();
}

void STrnSkyParameters::GetInputs(float (&out)[kInputFloats]) const {
  float* p = out;
  auto triple = [&p](const CGeoVector3& v) {
    for (int i = 0; i < 3; ++i) *p++ = v[i];
  };
  triple(wavelength);
  *p++ = density;
  *p++ = fogConcentration;
  *p++ = fogBlueShift;
  *p++ = fogCoronaSize;
  triple(airColor);
  triple(fogColor);
  *p++ = twilightWidth;
  triple(sunIrradiance);
  triple(moonIrradiance);
  triple(starIrradiance);
  triple(sunDirection);
  triple(moonDirection);
}

void STrnSkyParameters::Derive(const float (&inputs)[kInputFloats]) {
  CopyInputs(inputs);
  Derive(*this);
}

// Works in stages that depend on each other: inputs, coefficients, transmittances along the paths
// to sun and moon, light at the ground, then the main light. The y of a direction is taken as its
// elevation sine, so both directions must have unit length. ambientScatter is left as it was.
void STrnSkyParameters::Derive(const STrnSkyParameters& source) {
  CopyInputs(source);
  float mie[3];
  for (int c = 0; c < 3; ++c) {
    const float lambda = std::max(wavelength[c], kMinWavelength);
    const float square = lambda * lambda;
    // Falls with the fourth power of the wavelength, hence the blue sky: at density 1, 5.5e-7 m
    // gives about 1.28e-5 per metre.
    betaRayleigh[c] = density * 1.1692751e-30f / (square * square);
    mie[c] = density * fogConcentration * 5e-19f * PowInt(6.2831855f / lambda, 2);
  }
  const float w = fogBlueShift;
  // A shift of 1 keeps the wavelength dependence of the haze; 0 gives the three channels the
  // middle one's value, a grey haze. This needs mie[1], so the loop above has to finish first.
  for (int c = 0; c < 3; ++c) betaMie[c] = w * mie[c] + (1.0f - w) * mie[1];
  betaRayleighLog2 = betaRayleigh * kLog2E;
  betaMieLog2 = betaMie * kLog2E;
  twilightScale = 0.4760894f / std::max(twilightWidth, kMinTwilightWidth);

  const float lrSun = RayleighPathLength(sunDirection.y), lmSun = MiePathLength(sunDirection.y);
  const float lrMoon = RayleighPathLength(moonDirection.y), lmMoon = MiePathLength(moonDirection.y);
  zenithTransmittance = PathTransmittance(*this, kRayleighHeight, kMieHeight);
  const CGeoVector3 ts = PathTransmittance(*this, lrSun, lmSun);
  const CGeoVector3 tm = PathTransmittance(*this, lrMoon, lmMoon);
  // Rayleigh alone, without haze: used for the light that scatters in the upper part of the sky.
  const CGeoVector3 trs = ExpVector2(-(betaRayleighLog2 * lrSun));
  const CGeoVector3 trm = ExpVector2(-(betaRayleighLog2 * lrMoon));
  const float ds = Twilight(sunDirection.y, twilightScale);
  const float dm = Twilight(moonDirection.y, twilightScale);

  sunLight = Mul(ts, sunIrradiance);
  // The mean of the red and green transmittance serves as one factor, so this light dims but keeps
  // the hue of the irradiance, unlike sunLight, which reddens.
  sunLightAbove = sunIrradiance * ((trs.x + trs.y) * 0.5f);
  sunLightAside = sunIrradiance * ((ts.x + ts.y) * 0.5f);
  moonLight = Mul(tm, moonIrradiance);
  moonLightAbove = moonIrradiance * ((trm.x + trm.y) * 0.5f);
  moonLightAside = moonIrradiance * ((tm.x + tm.y) * 0.5f);
  starLight = Mul(zenithTransmittance, starIrradiance);
  // Twilight enters the ground values alone. SkyRadiance starts from the undimmed sunLight and
  // moonLight and applies its own dimming per channel; dimming them here would count it twice.
  sunLightGround = sunLight * ds;
  moonLightGround = moonLight * dm;

  const float sunLength = sunLightGround.Length();
  const float moonLength = moonLightGround.Length();
  // Two zero lengths would make the difference of logarithms NaN. The negated tests also catch a
  // NaN length, and the main light becomes black from straight above.
  if (!(sunLength > 0.0f) && !(moonLength > 0.0f)) {
    sunWeight = moonWeight = 0.0f;
    mainLightColor = {};
    mainLightDirection = {0.0f, 1.0f, 0.0f};
    totalLight = {};
    return;
  }
  // A zero length gives an infinite logarithm, which the clamps absorb.
  const float d = (std::log(sunLength) - std::log(moonLength)) * 0.25f;
  // A quarter of the log ratio: a sun e^4, about 55 times, brighter than the moon gets full
  // weight, and one e^2 times brighter gets 0.5. At equal brightness both weights are 0 and the
  // main light is black, so the switch of direction below happens unseen.
  sunWeight = std::clamp(d, 0.0f, 1.0f);
  moonWeight = std::clamp(-d, 0.0f, 1.0f);
  mainLightColor = sunLightGround * sunWeight + moonLightGround * moonWeight;
  mainLightDirection = sunWeight > moonWeight ? sunDirection : moonDirection;
  totalLight = sunLightGround + moonLightGround;
}

// Single scattering in closed form: the light's colour times a phase function, weighted by the
// share of Rayleigh and Mie in the optical depth and by how much of the ray is opaque. The
// direction must be a unit vector, as its y is the elevation sine and its dot products are taken
// as cosines.
CGeoVector3 STrnSkyParameters::SkyRadiance(const CGeoVector3& v) const {
  const float cs = sunDirection.Dot(v);
  const float cm = moonDirection.Dot(v);
  const float lr = RayleighPathLength(v.y), lm = MiePathLength(v.y);
  const CGeoVector3 tauR = betaRayleighLog2 * lr;
  const CGeoVector3 tauM = betaMieLog2 * lm;
  const CGeoVector3 t = ExpVector2(-(tauR + tauM));
  // Horizontal part of the ray in units of the planet's radius; it becomes an angle once
  // multiplied by a distance, 1 / beta below.
  const float horizontal = std::sqrt(std::max(0.0f, 1.0f - v.y * v.y)) * kInversePlanetRadius;

  const float up = std::clamp(0.95f * v.y + 0.05f, 0.0f, 1.0f);
  // Facing the light gives 1, at right angles 0.6, opposite 0.2: the share of the direct colour
  // against the paler aside colour.
  const float as = std::clamp(0.4f * cs + 0.6f, 0.0f, 1.0f);
  const float am = std::clamp(0.4f * cm + 0.6f, 0.0f, 1.0f);
  const CGeoVector3 ls = (sunLight * as + sunLightAside * (1.0f - as)) * (1.0f - up) + sunLightAbove * up;
  const CGeoVector3 lmoon = (moonLight * am + moonLightAside * (1.0f - am)) * (1.0f - up) + moonLightAbove * up;

  const float prs = 0.75f * (1.0f + cs * cs), prm = 0.75f * (1.0f + cm * cm);
  // A corona size of 0 makes both g equal to 1, which MiePhase turns into no lobe. Size 1 gives
  // 0.75 for the narrow lobe and 0.5 for the wide one.
  const float g1 = 1.0f / (1.0f + 0.33f * fogCoronaSize), g2 = 1.0f / (1.0f + fogCoronaSize);
  const float pms = MiePhase(cs, g1, g2), pmm = MiePhase(cm, g1, g2);

  CGeoVector3 result;
  for (int c = 0; c < 3; ++c) {
    const float beta = betaRayleigh[c] + betaMie[c];
    // The light's height is judged one mean free path along the ray, where the curved ground has
    // tilted. With the defaults, blue at the horizon has 1 / beta of about 9300 m and w of about
    // 0.0015. Clearer channels look farther, so twilight differs by colour.
    const float w = beta > 0.0f ? horizontal / beta : 0.0f;
    const float ds = BaseFastExp2(std::min(0.0f, (sunDirection.y + w * cs) * twilightScale));
    const float dm = BaseFastExp2(std::min(0.0f, (moonDirection.y + w * cm) * twilightScale));
    const float r = (ls[c] * ds * prs + lmoon[c] * dm * prm + ambientScatter[c]) * airColor[c];
    const float m = (pms * ds * sunLight[c] + pmm * dm * moonLight[c] + ambientScatter[c]) * fogColor[c];
    const float tau = tauR[c] + tauM[c];
    // tauR, tauM and tau share the base-2 factor, which cancels in the quotient. A tau of 0 means
    // no scattering and would be 0 / 0.
    result[c] = tau > 0.0f ? (1.0f - t[c]) * (tauR[c] * r + tauM[c] * m) / tau : 0.0f;
  }
  return result;
}

CGeoVector3 STrnSkyParameters::LightAtDistance(const CGeoVector3& u, float x) const {
  // b is 1 at distance 0, leaving the plain sine, and falls towards 0, moving the sine towards 1
  // and so shortening the path. At 6,400,000 m b is 0.5, and a sine of 0.2 becomes 0.6.
  const float b = 1.0f / (x * kInversePlanetRadius + 1.0f);
  const float es = 1.0f - b + b * sunDirection.Dot(u);
  const float em = 1.0f - b + b * moonDirection.Dot(u);
  const CGeoVector3 ts = PathTransmittance(*this, RayleighPathLength(es), MiePathLength(es));
  const CGeoVector3 tm = PathTransmittance(*this, RayleighPathLength(em), MiePathLength(em));
  // Twilight goes by the y of the light's direction and not by the local up, so it is the same at
  // each distance.
  const float ds = Twilight(sunDirection.y, twilightScale);
  const float dm = Twilight(moonDirection.y, twilightScale);
  return Mul(ts, sunIrradiance) * ds + Mul(tm, moonIrradiance) * dm;
}

// Holds no twilight factor. A negative sine is allowed and simply gives a longer path.
CGeoVector3 STrnSkyParameters::Transmittance(float y) const {
  return PathTransmittance(*this, RayleighPathLength(y), MiePathLength(y));
}

float STrnSkyParameters::RayleighPathLength(float y) { return PathLength(y, kRayleighAirMass, kRayleighHeight); }
float STrnSkyParameters::MiePathLength(float y) { return PathLength(y, kMieAirMass, kMieHeight); }
const float* STrnSkyParameters::RayleighAirMassTable() { return kRayleighAirMass; }
const float* STrnSkyParameters::MieAirMassTable() { return kMieAirMass; }
