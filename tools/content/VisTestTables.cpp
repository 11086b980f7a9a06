/*
 * Builds the XML tables by joining strings, without checking entries, so incomplete ones reach the
 * reader under test, and writes a finished text into the test's folder.
 */
#include "content/VisTestTables.h"

#include <algorithm>

namespace {

// The leading space lets calls follow an element name directly: "num" with "4" gives ` num="4"`,
// an empty value gives nothing. An attribute that is present but empty can't be made this way.
std::string Attr(const char* name, const std::string& value) {
  return value.empty() ? std::string() : std::string(" ") + name + "=\"" + value + "\"";
}

}  // namespace

std::string VisTestTeamColorsXml(const std::string& num, const std::string& emissive,
                                 const std::vector<STestTeamColor>& colors, const std::vector<STestDigitColor>& digits) {
  // Both colour lists are written even when their vectors are empty.
  std::string xml = "<teamColors>\n <colors>\n  <playerColors" + Attr("num", num) + Attr("emissive", emissive) + ">\n";
  for (const STestTeamColor& c : colors) xml += "   <color" + Attr("colorRTS", c.rts) + Attr("colorRPG", c.rpg) + "/>\n";
  xml += "  </playerColors>\n  <digitColors>\n";
  for (const STestDigitColor& d : digits) xml += "   <color" + Attr("value", d.value) + Attr("type", d.type) + "/>\n";
  xml += "  </digitColors>\n </colors>\n</teamColors>\n";
  return xml;
}

std::string VisTestCrossFadeXml(const std::vector<STestCrossFade>& entries) {
  std::string xml = "<crossfadeDurationTable>\n";
  for (const STestCrossFade& e : entries)
    xml += " <crossFade" + Attr("startJob", e.startJob) + Attr("duration", e.duration) + ">" + e.targets +
           "</crossFade>\n";
  return xml + "</crossfadeDurationTable>\n";
}

std::string VisTestWorkerToolsXml(const std::vector<STestWorkerFaction>& factions) {
  std::string xml = "<workerTools>\n";
  // A faction without tools still yields its element, with no equipment inside.
  for (const STestWorkerFaction& f : factions) {
    xml += " <fraction" + Attr("id", f.id) + ">\n";
    for (const STestWorkerTool& t : f.tools) xml += "  <equipment" + Attr("id", t.id) + Attr("fn", t.fn) + "/>\n";
    xml += " </fraction>\n";
  }
  return xml + "</workerTools>\n";
}

void VisTestWriteTable(const CTestTempFolder& folder, const char* contentPath, const std::string& xml) {
  std::string path = contentPath;
  // On POSIX a backslash is an ordinary name character: unchanged, "a\b.xml" would become one
  // oddly named file instead of b.xml in folder a.
  std::replace(path.begin(), path.end(), '\\', '/');
  folder.WriteFile(path, xml);
}
