#pragma once
// What the skirmish set-up menu hands to the prepare menu: the chosen map,
// its first team setup and the avatar's role-playing data.

#include <cstdint>
#include <string>

#include "log/LogTeamSetup.h"
#include "rpg/RPGData.h"

struct SSkirmishSettings {
  std::string folder;
  std::string mapFile;
  uint32_t community = 0;
  CLogTeamSetup teamSetup;
  CRPGData rpgData;
  uint8_t product = 1;
};
