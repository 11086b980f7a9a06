/*
 * Keeps named sets of water parameters in three maps and turns a single set into the constants a
 * shader takes. The constructor fills the "default" entries, Load adds or replaces sets from XML,
 * and the getters fall back to "default" for a name that is not stored. Neither Load nor
 * ResetToDefaults tells the listeners, so a caller that wants them to recompute calls
 * NotifyListeners afterwards. The two Compute functions read nothing but their argument and also
 * work on a set that was never stored.
 */
#include "mtl/MtlWaterParameters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/XmlDomDocument.h"

namespace {

const char* const kDefaultSet = "default";

// The file's sets start from these, never from "default".
SMtlWaterColorParameters FileColorStart() {
  // The struct's own initialisers are those of the built-in set (white tint, turbidity 0.5, pure
  // water on), so they are overwritten here. A file set without tintColor therefore comes out
  // black, not white.
  SMtlWaterColorParameters c;
  std::fill(c.tintColor, c.tintColor + 3, 0.0f);
  std::fill(c.particleColor, c.particleColor + 3, 0.0f);
  c.turbidity = 0.0f;
  c.bH2O = false;
  c.bReflection = true;
  return c;
}

SMtlWaterWaveParameters BuiltInWaves() {
  SMtlWaterWaveParameters w;
  w.waves[0] = {0.25f, 15.0f, 341.0f, 3.1f};
  w.waves[1] = {0.1f, 7.0f, 288.0f, 2.0f};
  w.waves[2] = {0.05f, 1.5f, 108.0f, 2.2f};
  w.waves[3] = {0.05f, 1.7f, 149.0f, 2.5f};
  w.ripples[0] = {0.4f, 65.0f, 348.0f, 1.3f};
  w.ripples[1] = {0.4f, 41.0f, 168.0f, 1.2f};
  return w;
}

// Values as scanf matches them: components before a mismatch change.
void ReadFloats(const TiXmlElement& e, const char* name, float* out, int count) {
  const char* text = e.Attribute(name);
  if (!text) return;
  // Seeded from `out`, so components that are not matched keep their value: "0.2, x" read over {1,
  // 1, 1} gives {0.2, 1, 1}. The tests on count matter because `out` may point to a single float.
  float v[4] = {out[0], count > 1 ? out[1] : 0.0f, count > 2 ? out[2] : 0.0f, count > 3 ? out[3] : 0.0f};
  switch (count) {
    case 1: std::sscanf(text, "%f", &v[0]); break;
    // The commas are required. "0.2 0.3 0.4" stops after the first number.
    case 3: std::sscanf(text, "%f, %f, %f", &v[0], &v[1], &v[2]); break;
    default: std::sscanf(text, "%f, %f, %f, %f", &v[0], &v[1], &v[2], &v[3]); break;
  }
  std::copy(v, v + count, out);
}

void ReadFlag(const TiXmlElement& e, const char* name, bool& out) {
  const char* text = e.Attribute(name);
  int v = 0;
  // Text that is no number, such as "true", matches nothing and leaves the flag as it was.
  if (text && std::sscanf(text, "%i", &v) == 1) out = v != 0;
}

void ReadWave(const TiXmlElement& e, const char* name, SMtlWaterWave& w) {
  float v[4] = {w.amplitude, w.wavelength, w.direction, w.speed};
  ReadFloats(e, name, v, 4);
  w = {v[0], v[1], v[2], v[3]};
}

template <class T>
const T& FindOrDefault(const std::map<std::string, T>& map, const std::string& name) {
  auto it = map.find(name);
  // at() throws when "default" is missing; the constructor stores it and nothing here erases
  // entries. A returned reference survives later inserts, as std::map does not move its nodes, but
  // a Load of the same name changes the values behind it.
  return it != map.end() ? it->second : map.at(kDefaultSet);
}

// (-sin d / L, 0, -cos d / L, S / L); all zero where L makes them non-finite.
void WaveVector(const SMtlWaterWave& w, bool ripple, float out[4]) {
  const double d = static_cast<double>(w.direction) * 0.017453292;
  // For amplitude 0.25, wavelength 15, direction 341 and speed 3.1, inv is 0.0667, which gives
  // about (0.0217, 0, -0.0630, 0.2067). A wavelength of 0 makes inv infinite, which the test at
  // the end catches.
  const float inv = 1.0f / w.wavelength;
  const float s = static_cast<float>(std::sin(d)), c = static_cast<float>(std::cos(d));
  // The ripple form is the wave form turned by 90 degrees: the dot product of (-c, s) and (-s, -c)
  // is 0.
  if (ripple) {
    out[0] = -c * inv;
    out[2] = s * inv;
  } else {
    out[0] = -s * inv;
    out[2] = -c * inv;
  }
  out[1] = 0.0f;
  out[3] = w.speed * inv;
  if (!std::isfinite(out[0]) || !std::isfinite(out[2]) || !std::isfinite(out[3])) std::fill(out, out + 4, 0.0f);
}

}  // namespace

CMtlWaterParametersListener::~CMtlWaterParametersListener() {
  // Leaving the list here keeps NotifyListeners from calling a destroyed listener. The check
  // covers a listener that is destroyed while no store exists.
  if (CMtlWaterParameters::HasInstance()) CMtlWaterParameters::Instance()->RemoveListener(this);
}

CMtlWaterParameters::CMtlWaterParameters() { ResetToDefaults(); }

const SMtlWaterColorParameters& CMtlWaterParameters::GetColorParameters(const std::string& name) const {
  return FindOrDefault(m_colors, name);
}
const SMtlWaterWaveParameters& CMtlWaterParameters::GetWaveParameters(const std::string& name) const {
  return FindOrDefault(m_waves, name);
}
const SMtlWaterLavaParameters& CMtlWaterParameters::GetLavaParameters(const std::string& name) const {
  return FindOrDefault(m_lavas, name);
}

// Touches the "default" keys alone; sets loaded under other names stay.
void CMtlWaterParameters::ResetToDefaults() {
  m_colors[kDefaultSet] = SMtlWaterColorParameters{};
  m_waves[kDefaultSet] = BuiltInWaves();
  m_lavas[kDefaultSet] = SMtlWaterLavaParameters{};
}

void CMtlWaterParameters::Load(const std::string& path) {
  CXmlDomDocument doc;
  doc.Load(path);
  // The sections are the top-level elements of the document, with no common root above them.
  // Comments and other nodes between them are skipped.
  for (const TiXmlNode* node = doc.FirstChildElement(); node; node = node->NextSibling()) {
    const TiXmlElement* section = node->ToElement();
    if (!section) continue;
    const std::string kind = section->Value();
    for (const TiXmlElement* set = section->FirstChildElement(); set; set = set->NextSiblingElement()) {
      // The tag is the set's name, so an element called "default" replaces the built-in entry, and
      // of two equal names in a section the later one wins.
      const std::string name = set->Value();
      if (kind == "ColorParameters") {
        SMtlWaterColorParameters c = FileColorStart();
        ReadFloats(*set, "tintColor", c.tintColor, 3);
        ReadFloats(*set, "particleColor", c.particleColor, 3);
        ReadFloats(*set, "turbidity", &c.turbidity, 1);
        ReadFlag(*set, "bH2O", c.bH2O);
        ReadFlag(*set, "bReflection", c.bReflection);
        m_colors[name] = c;
      } else if (kind == "WaveParameters") {
        SMtlWaterWaveParameters w;
        const char* waves[4] = {"wave0", "wave1", "wave2", "wave3"};
        for (int i = 0; i < 4; ++i) ReadWave(*set, waves[i], w.waves[i]);
        ReadWave(*set, "ripple0", w.ripples[0]);
        ReadWave(*set, "ripple1", w.ripples[1]);
        m_waves[name] = w;
      } else if (kind == "LavaParameters") {
        SMtlWaterLavaParameters l;
        if (const char* texture = set->Attribute("diffuseTexture")) l.diffuseTexture = texture;
        ReadFloats(*set, "coldColor", l.coldColor, 3);
        ReadFloats(*set, "hotColor", l.hotColor, 3);
        // The table points into the local `l`, so the copy into m_lavas has to come after the
        // loop.
        const std::pair<const char*, float*> scalars[] = {
            {"coldRadiance", &l.coldRadiance},     {"hotRadiance", &l.hotRadiance},
            {"noiseSize", &l.noiseSize},           {"noiseSpeed", &l.noiseSpeed},
            {"noiseTurbulence", &l.noiseTurbulence}, {"noiseHardness", &l.noiseHardness},
            {"colorPerturb", &l.colorPerturb},     {"temperaturePerturb", &l.temperaturePerturb},
            {"hdrExponent", &l.hdrExponent}};
        for (const auto& [attribute, value] : scalars) ReadFloats(*set, attribute, value, 1);
        m_lavas[name] = l;
      }
    }
  }
}

void CMtlWaterParameters::AddListener(CMtlWaterParametersListener* listener) {
  if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end()) m_listeners.push_back(listener);
}

void CMtlWaterParameters::RemoveListener(CMtlWaterParametersListener* listener) {
  std::erase(m_listeners, listener);
}

void CMtlWaterParameters::NotifyListeners() {
  // A listener may leave (or others join) while it is told.
  const std::vector<CMtlWaterParametersListener*> listeners = m_listeners;
  // The copy may hold a pointer whose listener is already gone. It is only compared until the
  // search finds it still registered. A listener added during the round is first told in the next
  // one.
  for (CMtlWaterParametersListener* l : listeners) {
    if (std::find(m_listeners.begin(), m_listeners.end(), l) != m_listeners.end()) l->OnWaterParametersChanged();
  }
}

SMtlWaterColorConstants ComputeWaterColorConstants(const SMtlWaterColorParameters& p) {
  SMtlWaterColorConstants k{};
  const float b[3] = {0.0021f, 0.00049f, 0.0002f}, a[3] = {0.624f, 0.0565f, 0.00663f};
  // In double: 1 - 0.999999 in float would lose the last digits.
  double t = std::min(static_cast<double>(p.turbidity), 0.999999);
  // Written as a negation so that NaN, which passes through std::min above, also becomes 0.
  if (!(t > 0.0)) t = 0.0;
  // Turbidity 0.5 gives 1.386. The cap of 0.999999 keeps the logarithm finite and limits T to
  // about 27.6.
  k.T = static_cast<float>(-2.0 * std::log(1.0 - t));
  for (int i = 0; i < 3; ++i) {
    k.B[i] = p.bH2O ? b[i] : 0.0f;
    k.A[i] = p.bH2O ? a[i] : 0.0f;
    // The lower bound keeps the logarithm finite for a black tint (E about 27.6), and the upper
    // bound keeps E from going negative.
    const float q = std::clamp(p.tintColor[i] * p.tintColor[i], 1e-12f, 1.0f);
    k.E[i] = -std::log(q);
    k.AE[i] = k.A[i] + k.E[i];
    k.P[i] = std::clamp(p.particleColor[i] * p.particleColor[i], 1e-12f, 1.0f);
    const float total = k.A[i] + k.E[i] + k.T + k.B[i];
    k.halfK[i] = total * 0.5f;
    // P is at most 1 and no term is negative, so scattering cannot exceed total and R stays within
    // 0 to 1. First channel of the built-in set: total 2.012, scattering 0.0333, R about 0.129.
    const float scattering = k.B[i] + k.T * k.P[i];
    // Clear water without extinction scatters nothing (not 0 / 0).
    k.R[i] = total > 0.0f ? std::sqrt(scattering / total) : 0.0f;
  }
  k.bReflection = p.bReflection;
  return k;
}

SMtlWaterWaveConstants ComputeWaterWaveConstants(const SMtlWaterWaveParameters& p) {
  SMtlWaterWaveConstants k{};
  for (int i = 0; i < 4; ++i) {
    WaveVector(p.waves[i], false, k.waves[i]);
    // Copied as it stands, even when WaveVector zeroed the vector.
    k.amplitudes[i] = p.waves[i].amplitude;
  }
  for (int r = 0; r < 2; ++r) {
    WaveVector(p.ripples[r], true, k.ripples[r][0]);
    WaveVector(p.ripples[r], false, k.ripples[r][1]);
    k.rippleAmplitudes[r] = p.ripples[r].amplitude;
  }
  return k;
}
