#include "vis/render/VisLightingFile.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <string>

#include "base/DbgLogger.h"
#include "base/XmlDomDocument.h"
#include "dsp/DspCloudLayer.h"
#include "dsp/DspTexture.h"
#include "vis/render/VisClouds.h"
#include "vis/render/VisLightSet.h"

namespace {

struct SFloatAttribute {
  const char* name;
  uint32_t index;
};

constexpr SFloatAttribute kAtmosphere[] = {
    {"density", 3},           {"fogConcentration", 4}, {"fogBlueShift", 5},    {"fogCoronaSize", 6},
    {"airColor_red", 7},      {"airColor_green", 8},   {"airColor_blue", 9},   {"fogColor_red", 10},
    {"fogColor_green", 11},   {"fogColor_blue", 12},   {"fogCoordinate0", 51}, {"fogCoordinate1", 52},
    {"fogCoordinate2", 53},
};

constexpr SFloatAttribute kLighting[] = {
    {"wavelengthR", 0},
    {"wavelengthG", 1},
    {"wavelengthB", 2},
    {"twilightWidth", 13},
    {"sunIrradiance_red", 14},
    {"sunIrradiance_green", 15},
    {"sunIrradiance_blue", 16},
    {"moonIrradiance_red", 17},
    {"moonIrradiance_green", 18},
    {"moonIrradiance_blue", 19},
    {"starIrradiance_red", 20},
    {"starIrradiance_green", 21},
    {"starIrradiance_blue", 22},
    {"dayVisionThreshold", 29},
    {"daySkyModifier", 30},
    {"dayAmbientModifier", 31},
    {"dayDirectModifier", 32},
    {"dayExposureTarget", 34},
    {"nightVisionThreshold", 35},
    {"nightSkyModifier", 36},
    {"nightAmbientModifier", 37},
    {"nightDirectModifier", 38},
    {"nightExposureTarget", 40},
    {"incidenceAtHorizon", 42},
};

constexpr SFloatAttribute kAlbedo[] = {{"albedo_red", 44}, {"albedo_green", 45}, {"albedo_blue", 46}};

// The attribute as the warnings quote it.
std::string Where(const CXmlDomElement& e, const std::string& path, const std::string& name, const std::string& text) {
  return "Lighting file " + path + ": " + e.GetName() + " " + name + "=\"" + text + "\"";
}

// The whole text (blanks around it allowed) is one number as C writes it:
// "lots" or "2 metres" is none, where a scan of its start would read 0 or 2.
bool ParseNumber(const std::string& text, float& out) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const float value = std::strtof(begin, &end);
  if (end == begin) return false;
  while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
  if (*end != '\0') return false;
  out = value;
  return true;
}

// The attribute's number; false when it is absent, and false with a warning
// naming the file, the key and the value when it is not a number (NaN
// included): the value it would have replaced stays.
bool ReadNumber(const CXmlDomElement& e, const std::string& path, const std::string& name, float& out) {
  std::string text;
  if (!e.GetAttributeString(name, text)) return false;
  float value = 0.0f;
  if (!ParseNumber(text, value) || std::isnan(value)) {
    CDbgLogger::Instance()->Log(kLogWarn, "VIS", Where(e, path, name, text) + " is not a number; it is not used");
    return false;
  }
  out = value;
  return true;
}

// A value without bounds of its own: an infinite one is not taken either
// (one NaN or infinity in the air, the fog or the light's colours turns the
// whole world black), with its own warning.
bool ReadFinite(const CXmlDomElement& e, const std::string& path, const std::string& name, float& out) {
  float value = 0.0f;
  if (!ReadNumber(e, path, name, value)) return false;
  if (std::isinf(value)) {
    std::string text;
    e.GetAttributeString(name, text);
    CDbgLogger::Instance()->Log(kLogWarn, "VIS",
                                Where(e, path, name, text) + " is not a finite number; it is not used");
    return false;
  }
  out = value;
  return true;
}

void ReadFloats(const CXmlDomElement& e, const std::string& path, const SFloatAttribute* table, size_t count,
                SVisLightSet& set) {
  for (size_t k = 0; k < count; ++k) ReadFinite(e, path, table[k].name, set[table[k].index]);
}

// A switch: a number other than 0 (its whole part, as C's "%i" reads it) is
// on; text that is no number is not taken.
bool ReadFlag(const CXmlDomElement& e, const std::string& path, const char* name, bool& out) {
  float value = 0.0f;
  if (!ReadNumber(e, path, name, value)) return false;
  out = std::trunc(value) != 0.0f;
  return true;
}

// A count or size of the file within what the display can draw: a value
// beyond its bounds is taken at the bound, one that is not a number is not
// taken, and either is warned about with the file and the value as written.
// False when the attribute is absent.
bool ReadBounded(const CXmlDomElement& e, const std::string& path, const std::string& name, float lo, float hi,
                 float& out) {
  std::string text;
  if (!e.GetAttributeString(name, text)) return false;
  float value = 0.0f;
  if (!ReadNumber(e, path, name, value)) return true;
  if (value >= lo && value <= hi) {
    out = value;
    return true;
  }
  out = value < lo ? lo : hi;
  CDbgLogger::Instance()->LogFormatted(kLogWarn, "VIS", "%s lies outside %g to %g; %g is used",
                                       Where(e, path, name, text).c_str(), static_cast<double>(lo),
                                       static_cast<double>(hi), static_cast<double>(out));
  return true;
}

// A sun or moon is at most half the sky across (its diameter in degrees).
constexpr float kVisMaxBodyDiameter = 180.0f;

// A wading figure's splashes (seconds between them): at most one a step of
// the game, where 0, a negative interval or NaN would start one every frame;
// an hour apart is as good as none.
constexpr float kVisMinSplashInterval = 0.1f;
constexpr float kVisMaxSplashInterval = 3600.0f;

SVisCelestialBody ReadBody(const CXmlDomElement& e, const std::string& path, const std::string& prefix) {
  SVisCelestialBody body;
  e.GetAttributeString(prefix + "Texture", body.texture);
  ReadBounded(e, path, prefix + "Diameter", 0.0f, kVisMaxBodyDiameter, body.diameter);
  ReadFinite(e, path, prefix + "Modifier", body.modifier);
  return body;
}

void ReadLighting(const CXmlDomElement& e, const std::string& path, SVisLightSet& set) {
  ReadFloats(e, path, kLighting, std::size(kLighting), set);
  for (uint32_t i = SVisLightSet::kWavelength; i < SVisLightSet::kWavelength + 3; ++i)
    if (!(set[i] >= kVisMinWavelength)) set[i] = kVisMinWavelength;
  bool flag = false;
  if (ReadFlag(e, path, "ignoreHDRExponents", flag)) set[SVisLightSet::kIgnoreHDRExponents] = flag ? 1.0f : 0.0f;
}

void ReadWorld(const CXmlDomElement& e, const std::string& path, SVisLightSet& set, SVisLightingValues& values,
               IVisLightingTarget& target) {
  ReadFinite(e, path, "mapBearing", values.mapBearing);
  ReadFinite(e, path, "mapLatitude", values.mapLatitude);
  ReadFinite(e, path, "timeOfYear", values.timeOfYear);
  ReadFinite(e, path, "timeMoonPhase", values.timeMoonPhase);
  ReadFloats(e, path, kAlbedo, std::size(kAlbedo), set);
  bool flag = false;
  if (ReadFlag(e, path, "terrainSpecular", flag)) target.SetTerrainSpecular(flag);
  if (ReadFlag(e, path, "oceanReflects", flag)) values.oceanReflects = flag ? 1 : 0;
  std::string name;
  if (e.GetAttributeString("oceanColorParameters", name)) target.SetOceanColorParameters(name);
  if (e.GetAttributeString("oceanWaveParameters", name)) target.SetOceanWaveParameters(name);
  float level = 0.0f;
  if (ReadFinite(e, path, "oceanHeight", level)) target.SetOceanWaterLevel(level);
}

}  // namespace

std::string VisLightingPath(const std::string& path) {
  const size_t at = path.find("redist/");
  return at == std::string::npos ? path : path.substr(at + 7);
}

namespace {

// Every cloud of a layer fits the one batch its texture region draws in.
static_assert(CDspCloudLayer::kMaxClouds * 6 * sizeof(SVisCloudVertex) < CUIBatchRenderer::kMaxBatchBytes);

// The bound of a layer's winds, sizes and heights (metres, metres a second):
// a hundred kilometres is far above the air the sky lights and far beyond
// the area the clouds drift over, and keeps the squares of positions and
// sizes finite in single precision.
constexpr float kVisMaxCloudExtent = 1.0e5f;

struct SCloudAttribute {
  const char* name;
  float SDspCloudSettings::*field;
  float lo, hi;
};

constexpr SCloudAttribute kCloudLayer[] = {
    {"avgNumClouds", &SDspCloudSettings::averageCount, 0.0f, static_cast<float>(CDspCloudLayer::kMaxClouds)},
    {"velocity_x", &SDspCloudSettings::velocityX, -kVisMaxCloudExtent, kVisMaxCloudExtent},
    {"velocity_z", &SDspCloudSettings::velocityZ, -kVisMaxCloudExtent, kVisMaxCloudExtent},
    {"displaySize_min", &SDspCloudSettings::displaySizeMin, 0.0f, kVisMaxCloudExtent},
    {"displaySize_max", &SDspCloudSettings::displaySizeMax, 0.0f, kVisMaxCloudExtent},
    {"displayHeight_min", &SDspCloudSettings::displayHeightMin, -kVisMaxCloudExtent, kVisMaxCloudExtent},
    {"displayHeight_max", &SDspCloudSettings::displayHeightMax, -kVisMaxCloudExtent, kVisMaxCloudExtent},
    {"simulationHeight_min", &SDspCloudSettings::simulationHeightMin, 0.0f, kVisMaxCloudExtent},
    {"simulationHeight_max", &SDspCloudSettings::simulationHeightMax, 0.0f, kVisMaxCloudExtent},
};

// Up to four "layer" elements fill the cloud layers in order; each takes up
// to four named textures, whose slots its clouds draw with.
void ReadCloudLayers(const CXmlDomElement& clouds, const std::string& path, CVisClouds& object, CFastRandom* random,
                     float blendTime) {
  uint32_t layer = 0;
  for (const CXmlDomElement* l = CXmlDomElement::FirstChild(&clouds); l && layer < CVisClouds::kLayers;
       l = CXmlDomElement::NextSibling(l)) {
    if (l->GetName() != "layer") continue;
    SDspCloudSettings s;
    for (const SCloudAttribute& a : kCloudLayer) ReadBounded(*l, path, a.name, a.lo, a.hi, s.*a.field);
    SDspCloudRegion regions[CDspCloudLayer::kMaxRegions];
    uint32_t count = 0;
    for (const CXmlDomElement* t = CXmlDomElement::FirstChild(l); t && count < CDspCloudLayer::kMaxRegions;
         t = CXmlDomElement::NextSibling(t)) {
      std::string texture;
      if (t->GetName() != "texture" || !t->GetAttributeString("name", texture) || texture.empty()) continue;
      const size_t slash = texture.find_last_of("/\\");
      if (CDspBaseTextures* textures = CDspBaseTextures::Get(); textures && slash != std::string::npos)
        textures->SetSearchPath(texture.substr(0, slash + 1), 1);
      SDspCloudRegion& r = regions[count++];
      r.texture = object.GetTextureSlot(texture);
      float density = 1.0f;
      ReadFinite(*t, path, "density", density);
      r.word = std::bit_cast<uint32_t>(density);
      r.uvMin[0] = r.uvMin[1] = 0.0f;
      r.uvMax[0] = r.uvMax[1] = 1.0f;
      ReadFinite(*t, path, "min_u", r.uvMin[0]);
      ReadFinite(*t, path, "min_v", r.uvMin[1]);
      ReadFinite(*t, path, "max_u", r.uvMax[0]);
      ReadFinite(*t, path, "max_v", r.uvMax[1]);
    }
    CDspCloudLayer& target = object.GetLayer(layer++);
    target.StartTransition(s, blendTime);
    target.SetRegions(regions, count);
    if (blendTime <= 0.0f && random) target.Populate(*random);
  }
}

}  // namespace

bool VisReadLightingFile(const std::string& path, SVisLightSet& set, SVisLightingValues& values,
                         IVisLightingTarget& target, float cloudBlendTime) {
  CXmlDomDocument doc;
  const std::string file = VisLightingPath(path);
  try {
    doc.Load(file);
  } catch (const std::exception&) {
    return false;
  }
  const CXmlDomElement* root = doc.GetRootElement();
  if (!root) return false;
  for (const CXmlDomElement* e = CXmlDomElement::FirstChild(root); e; e = CXmlDomElement::NextSibling(e)) {
    const std::string& name = e->GetName();
    if (name == "atmosphere") {
      ReadFloats(*e, file, kAtmosphere, std::size(kAtmosphere), set);
    } else if (name == "autoExposure") {
      ReadFinite(*e, file, "correctionFilter", values.exposureFilter);
      ReadFinite(*e, file, "correctionPower", values.exposurePower);
      ReadFinite(*e, file, "exposureTarget", values.exposureTarget);
      if (ReadFinite(*e, file, "minResponse", values.minResponse)) values.hasMinResponse = true;
      if (ReadFinite(*e, file, "maxResponse", values.maxResponse)) values.hasMaxResponse = true;
    } else if (name == "celestialBodies") {
      SVisCelestialBody stars;
      e->GetAttributeString("starsTexture", stars.texture);
      ReadFinite(*e, file, "starsRadiance", stars.radiance);
      ReadFinite(*e, file, "starsAzimuthOffset", stars.azimuthOffset);
      ReadFinite(*e, file, "starsElevationOffset", stars.elevationOffset);
      target.SetCelestialBodies(ReadBody(*e, file, "sun"), ReadBody(*e, file, "moon"), stars);
    } else if (name == "lighting") {
      ReadLighting(*e, file, set);
    } else if (name == "postGlow") {
      ReadFinite(*e, file, "greyscalePlane_red", values.postGlow[0]);
      ReadFinite(*e, file, "greyscalePlane_green", values.postGlow[1]);
      ReadFinite(*e, file, "greyscalePlane_blue", values.postGlow[2]);
      ReadFinite(*e, file, "luminanceScale", values.postGlow[3]);
      ReadFinite(*e, file, "maskRange", values.postGlow[4]);
      ReadFinite(*e, file, "exposureAdjust", values.exposureAdjust);
    } else if (name == "world") {
      ReadWorld(*e, file, set, values, target);
    } else if (name == "test") {
      ReadBounded(*e, file, "waterdecal_interval", kVisMinSplashInterval, kVisMaxSplashInterval, values.splashInterval);
      e->GetAttributeString("waterdecal_filename", values.splashFile);
    } else if (name == "clouds") {
      if (!target.CloudsAllowed()) continue;
      ReadFinite(*e, file, "ambientInfluence", set[SVisLightSet::kAmbientInfluence]);
      if (CVisClouds* clouds = target.MakeClouds()) {
        ReadCloudLayers(*e, file, *clouds, target.GetCloudRandom(), cloudBlendTime);
      }
    }
  }
  return true;
}
