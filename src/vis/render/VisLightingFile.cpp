#include "vis/render/VisLightingFile.h"

#include <bit>
#include <cmath>
#include <exception>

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

void ReadFloats(const CXmlDomElement& e, const SFloatAttribute* table, size_t count, SVisLightSet& set) {
  for (size_t k = 0; k < count; ++k) e.GetAttributeFloat(table[k].name, set[table[k].index]);
}

bool ReadFlag(const CXmlDomElement& e, const char* name, bool& out) {
  int32_t value = 0;
  if (!e.GetAttributeInt(name, value)) return false;
  out = value != 0;
  return true;
}

// A count or size of the file within what the display can draw: a value
// beyond its bounds is taken at the bound, one that is not a number is not
// taken, and either is warned about with the file and the value as written.
// False when the attribute is absent.
bool ReadBounded(const CXmlDomElement& e, const std::string& path, const std::string& name, float lo, float hi,
                 float& out) {
  float value = 0.0f;
  if (!e.GetAttributeFloat(name, value)) return false;
  if (value >= lo && value <= hi) {
    out = value;
    return true;
  }
  std::string text;
  e.GetAttributeString(name, text);
  const std::string where = "Lighting file " + path + ": " + e.GetName() + " " + name + "=\"" + text + "\"";
  if (std::isnan(value)) {
    CDbgLogger::Instance()->Log(kLogWarn, "VIS", where + " is not a number; it is not used");
    return true;
  }
  out = value < lo ? lo : hi;
  CDbgLogger::Instance()->LogFormatted(kLogWarn, "VIS", "%s lies outside %g to %g; %g is used", where.c_str(),
                                       static_cast<double>(lo), static_cast<double>(hi), static_cast<double>(out));
  return true;
}

// A sun or moon is at most half the sky across (its diameter in degrees).
constexpr float kVisMaxBodyDiameter = 180.0f;

SVisCelestialBody ReadBody(const CXmlDomElement& e, const std::string& path, const std::string& prefix) {
  SVisCelestialBody body;
  e.GetAttributeString(prefix + "Texture", body.texture);
  ReadBounded(e, path, prefix + "Diameter", 0.0f, kVisMaxBodyDiameter, body.diameter);
  e.GetAttributeFloat(prefix + "Modifier", body.modifier);
  return body;
}

void ReadLighting(const CXmlDomElement& e, SVisLightSet& set) {
  ReadFloats(e, kLighting, std::size(kLighting), set);
  for (uint32_t i = SVisLightSet::kWavelength; i < SVisLightSet::kWavelength + 3; ++i)
    if (!(set[i] >= kVisMinWavelength)) set[i] = kVisMinWavelength;
  bool flag = false;
  if (ReadFlag(e, "ignoreHDRExponents", flag)) set[SVisLightSet::kIgnoreHDRExponents] = flag ? 1.0f : 0.0f;
}

void ReadWorld(const CXmlDomElement& e, SVisLightSet& set, SVisLightingValues& values, IVisLightingTarget& target) {
  e.GetAttributeFloat("mapBearing", values.mapBearing);
  e.GetAttributeFloat("mapLatitude", values.mapLatitude);
  e.GetAttributeFloat("timeOfYear", values.timeOfYear);
  e.GetAttributeFloat("timeMoonPhase", values.timeMoonPhase);
  ReadFloats(e, kAlbedo, std::size(kAlbedo), set);
  bool flag = false;
  if (ReadFlag(e, "terrainSpecular", flag)) target.SetTerrainSpecular(flag);
  if (ReadFlag(e, "oceanReflects", flag)) values.oceanReflects = flag ? 1 : 0;
  std::string name;
  if (e.GetAttributeString("oceanColorParameters", name)) target.SetOceanColorParameters(name);
  if (e.GetAttributeString("oceanWaveParameters", name)) target.SetOceanWaveParameters(name);
  float level = 0.0f;
  if (e.GetAttributeFloat("oceanHeight", level)) target.SetOceanWaterLevel(level);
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
      t->GetAttributeFloat("density", density);
      r.word = std::bit_cast<uint32_t>(density);
      r.uvMin[0] = r.uvMin[1] = 0.0f;
      r.uvMax[0] = r.uvMax[1] = 1.0f;
      t->GetAttributeFloat("min_u", r.uvMin[0]);
      t->GetAttributeFloat("min_v", r.uvMin[1]);
      t->GetAttributeFloat("max_u", r.uvMax[0]);
      t->GetAttributeFloat("max_v", r.uvMax[1]);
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
      ReadFloats(*e, kAtmosphere, std::size(kAtmosphere), set);
    } else if (name == "autoExposure") {
      e->GetAttributeFloat("correctionFilter", values.exposureFilter);
      e->GetAttributeFloat("correctionPower", values.exposurePower);
      e->GetAttributeFloat("exposureTarget", values.exposureTarget);
      if (e->GetAttributeFloat("minResponse", values.minResponse)) values.hasMinResponse = true;
      if (e->GetAttributeFloat("maxResponse", values.maxResponse)) values.hasMaxResponse = true;
    } else if (name == "celestialBodies") {
      SVisCelestialBody stars;
      e->GetAttributeString("starsTexture", stars.texture);
      e->GetAttributeFloat("starsRadiance", stars.radiance);
      e->GetAttributeFloat("starsAzimuthOffset", stars.azimuthOffset);
      e->GetAttributeFloat("starsElevationOffset", stars.elevationOffset);
      target.SetCelestialBodies(ReadBody(*e, file, "sun"), ReadBody(*e, file, "moon"), stars);
    } else if (name == "lighting") {
      ReadLighting(*e, set);
    } else if (name == "postGlow") {
      e->GetAttributeFloat("greyscalePlane_red", values.postGlow[0]);
      e->GetAttributeFloat("greyscalePlane_green", values.postGlow[1]);
      e->GetAttributeFloat("greyscalePlane_blue", values.postGlow[2]);
      e->GetAttributeFloat("luminanceScale", values.postGlow[3]);
      e->GetAttributeFloat("maskRange", values.postGlow[4]);
      e->GetAttributeFloat("exposureAdjust", values.exposureAdjust);
    } else if (name == "world") {
      ReadWorld(*e, set, values, target);
    } else if (name == "test") {
      e->GetAttributeFloat("waterdecal_interval", values.splashInterval);
      e->GetAttributeString("waterdecal_filename", values.splashFile);
    } else if (name == "clouds") {
      if (!target.CloudsAllowed()) continue;
      e->GetAttributeFloat("ambientInfluence", set[SVisLightSet::kAmbientInfluence]);
      if (CVisClouds* clouds = target.MakeClouds()) {
        ReadCloudLayers(*e, file, *clouds, target.GetCloudRandom(), cloudBlendTime);
      }
    }
  }
  return true;
}
