#include "vis/render/VisLightingFile.h"

#include <bit>
#include <exception>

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

SVisCelestialBody ReadBody(const CXmlDomElement& e, const std::string& prefix) {
  SVisCelestialBody body;
  e.GetAttributeString(prefix + "Texture", body.texture);
  e.GetAttributeFloat(prefix + "Diameter", body.diameter);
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

// Up to four "layer" elements fill the cloud layers in order; each takes up
// to four named textures, whose slots its clouds draw with.
void ReadCloudLayers(const CXmlDomElement& clouds, CVisClouds& object, CFastRandom* random, float blendTime) {
  uint32_t layer = 0;
  for (const CXmlDomElement* l = CXmlDomElement::FirstChild(&clouds); l && layer < CVisClouds::kLayers;
       l = CXmlDomElement::NextSibling(l)) {
    if (l->GetName() != "layer") continue;
    SDspCloudSettings s;
    l->GetAttributeFloat("avgNumClouds", s.averageCount);
    l->GetAttributeFloat("velocity_x", s.velocityX);
    l->GetAttributeFloat("velocity_z", s.velocityZ);
    l->GetAttributeFloat("displaySize_min", s.displaySizeMin);
    l->GetAttributeFloat("displaySize_max", s.displaySizeMax);
    l->GetAttributeFloat("displayHeight_min", s.displayHeightMin);
    l->GetAttributeFloat("displayHeight_max", s.displayHeightMax);
    l->GetAttributeFloat("simulationHeight_min", s.simulationHeightMin);
    l->GetAttributeFloat("simulationHeight_max", s.simulationHeightMax);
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
  try {
    doc.Load(VisLightingPath(path));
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
      target.SetCelestialBodies(ReadBody(*e, "sun"), ReadBody(*e, "moon"), stars);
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
      if (CVisClouds* clouds = target.MakeClouds()) ReadCloudLayers(*e, *clouds, target.GetCloudRandom(), cloudBlendTime);
    }
  }
  return true;
}
