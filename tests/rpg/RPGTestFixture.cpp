/*
 * Splits text at line feeds, so one at the very end adds no empty last line.
 */
#include "RPGTestFixture.h"

#include <sstream>

namespace rpgtest {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace rpgtest
