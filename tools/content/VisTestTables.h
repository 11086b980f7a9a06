#pragma once
// Writers of the visual world's XML tables (team colours, cross-fade
// durations, worker tools) at the paths the visual code reads, below a game
// folder; each entry is written as given, so a test can leave attributes out.

#include <string>
#include <vector>

#include "content/TempFolder.h"

struct STestTeamColor {
  std::string rts;  // empty: the attribute is left out
  std::string rpg;
};

struct STestDigitColor {
  std::string value;
  std::string type;  // empty: left out
};

// "num" and "emissive" are left out when empty.
std::string VisTestTeamColorsXml(const std::string& num, const std::string& emissive,
                                 const std::vector<STestTeamColor>& colors,
                                 const std::vector<STestDigitColor>& digits = {});

struct STestCrossFade {
  std::string startJob;  // empty: left out
  std::string duration;  // empty: left out
  std::string targets;   // the element's text
};
std::string VisTestCrossFadeXml(const std::vector<STestCrossFade>& entries);

struct STestWorkerTool {
  std::string id;  // empty: left out
  std::string fn;  // empty: left out
};
struct STestWorkerFaction {
  std::string id;  // empty: left out
  std::vector<STestWorkerTool> tools;
};
std::string VisTestWorkerToolsXml(const std::vector<STestWorkerFaction>& factions);

// Writes a table below the folder at the path the visual code reads.
void VisTestWriteTable(const CTestTempFolder& folder, const char* contentPath, const std::string& xml);
