#pragma once
// "base/data/waterParameters.xml" for fixtures and the game folder: top-level sections
// ("ColorParameters", "WaveParameters", "LavaParameters" or any other name)
// holding one element per set, its values as attribute texts written as
// given (so that malformed values can be written too).

#include <string>
#include <utility>
#include <vector>

struct STestWaterSet {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
};

struct STestWaterSection {
  std::string kind;
  std::vector<STestWaterSet> sets;
};

std::string TestWriteWaterParameters(const std::vector<STestWaterSection>& sections);

// The sets the game folder ships: "default" and "Ocean1" colour and wave
// sets, and one lava set "Lava1" naming `lavaTexture`.
std::vector<STestWaterSection> TestStandardWaterSets(const std::string& lavaTexture);
