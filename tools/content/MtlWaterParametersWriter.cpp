/*
 * Turns water settings held as plain structs into XML text. TestStandardWaterSets supplies ready
 * sections, which a caller can change before TestWriteWaterParameters writes them in the order
 * given.
 */
#include "content/MtlWaterParametersWriter.h"

namespace {

// Values stand between double quotes, so a quote must be escaped along with & and <, while > and '
// may stay. Each character is looked at once: a<b&c becomes a&lt;b&amp;c. Text that is already
// escaped gets escaped again.
std::string EscapeWaterAttribute(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

// Only attribute values are escaped. Section, set and attribute names go in unchanged, so they
// must be usable as XML names. The sections have no common root element, and an empty list yields
// just the declaration line.
std::string TestWriteWaterParameters(const std::vector<STestWaterSection>& sections) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n";
  for (const STestWaterSection& section : sections) {
    xml += "<" + section.kind + ">\n";
    for (const STestWaterSet& set : section.sets) {
      xml += "  <" + set.name;
      for (const auto& [name, value] : set.attributes) xml += " " + name + "=\"" + EscapeWaterAttribute(value) + "\"";
      xml += "/>\n";
    }
    xml += "</" + section.kind + ">\n";
  }
  return xml;
}

// The names "default" and "Ocean1" occur in both the colour and the wave section, so a rename has
// to be made in both.
std::vector<STestWaterSection> TestStandardWaterSets(const std::string& lavaTexture) {
  const STestWaterSet waves[] = {
      {"default",
       {{"wave0", "0.25, 15, 341, 3.1"},
        {"wave1", "0.1, 7, 288, 2"},
        {"wave2", "0.05, 1.5, 108, 2.2"},
        {"wave3", "0.05, 1.7, 149, 2.5"},
        {"ripple0", "0.4, 65, 348, 1.3"},
        {"ripple1", "0.4, 41, 168, 1.2"}}},
      {"Ocean1",
       {{"wave0", "0.4, 24, 330, 4"},
        {"wave1", "0.15, 11, 290, 2.6"},
        {"wave2", "0.06, 2.5, 100, 2.2"},
        {"wave3", "0.05, 1.9, 150, 2.5"},
        {"ripple0", "0.5, 80, 348, 1.5"},
        {"ripple1", "0.4, 50, 170, 1.3"}}},
  };
  return {
      {"ColorParameters",
       {{"default",
         {{"tintColor", "0.6, 0.8, 0.7"}, {"particleColor", "0.15, 0.3, 0.05"}, {"turbidity", "0.3"},
          {"bH2O", "1"}, {"bReflection", "1"}}},
        {"Ocean1",
         {{"tintColor", "0.5, 0.7, 0.8"}, {"particleColor", "0.1, 0.25, 0.3"}, {"turbidity", "0.2"},
          {"bH2O", "1"}, {"bReflection", "1"}}}}},
      {"WaveParameters", {waves[0], waves[1]}},
      {"LavaParameters",
       {{"Lava1",
         {{"diffuseTexture", lavaTexture},
          {"coldColor", "0.3, 0.05, 0.02"},
          {"hotColor", "1, 0.6, 0.2"},
          {"coldRadiance", "2"},
          {"hotRadiance", "20"},
          {"noiseSize", "0.5"},
          {"noiseSpeed", "0.2"},
          {"noiseTurbulence", "0.4"},
          {"noiseHardness", "2"},
          {"colorPerturb", "0.05"},
          {"temperaturePerturb", "0.02"},
          {"hdrExponent", "0.25"}}}}},
  };
}
