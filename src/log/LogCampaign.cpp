/*
 * Reduces a map path to what follows its last slash.
 */
#include "log/LogCampaign.h"

std::string LogMapStateName(const std::string& mapPath) {
  const size_t cut = mapPath.find_last_of("/\\");
  return cut == std::string::npos ? mapPath : mapPath.substr(cut + 1);
}
