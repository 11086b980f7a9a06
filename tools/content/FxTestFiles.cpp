/*
 * Builds XML text in memory for tests: sound sets in one call, effect definitions through a
 * chainable builder. Each builder call that adds content formats its piece and hands it to Raw,
 * which appends it to one body string, so the order of calls is the order in the document. Element
 * and End keep a count of open lists, from which Xml closes whatever is still open. Texts go in as
 * given, so names and values must already be valid XML text.
 */
#include "content/FxTestFiles.h"

#include <cstdio>

std::string TestWriteFxSoundSet(const std::vector<STestFxVariant>& variants, bool wrapped) {
  std::string xml = wrapped ? "<SoundDescription><fxSoundSet>" : "<fxSoundSet>";
  for (const STestFxVariant& v : variants) {
    xml += "<variant";
    // Tests whether a weight is present, not its value: a weight of 0 is still written, and only
    // an empty optional leaves the attribute out.
    if (v.weight) xml += " weight=\"" + std::to_string(*v.weight) + "\"";
    xml += ">" + v.name + "</variant>";
  }
  xml += wrapped ? "</fxSoundSet></SoundDescription>" : "</fxSoundSet>";
  return xml;
}

namespace {

// Each pair brings its own leading space, so the result can follow a tag name directly and an
// empty list adds nothing.
std::string FxAttributes(const TestFxAttributes& attributes) {
  std::string out;
  for (const auto& [name, value] : attributes) out += " " + name + "=\"" + value + "\"";
  return out;
}

std::string FxNumber(float f) {
  char text[32];
  // Nine significant digits are enough to read the same float back: 0.1f becomes 0.100000001,
  // while 2 stays 2.
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(f));
  return text;
}

std::string FxTrackAttributes(const std::string& type, const std::string& dim, const std::string& mode,
                              float length) {
  TestFxAttributes a{{"type", type}, {"length", FxNumber(length)}};
  if (!dim.empty()) a.push_back({"dim", dim});
  if (!mode.empty()) a.push_back({"mode", mode});
  return FxAttributes(a);
}

}  // namespace

CTestFxEffectFile::CTestFxEffectFile(const TestFxAttributes& root) : m_root(FxAttributes(root)) {}

CTestFxEffectFile& CTestFxEffectFile::Test(bool source, bool destination) {
  // std::to_string promotes a bool to int, so the flags are written as 1 or 0.
  return Raw("<Test source=\"" + std::to_string(source) + "\" destination=\"" + std::to_string(destination) +
             "\"/>");
}

CTestFxEffectFile& CTestFxEffectFile::Element(const std::string& type, const TestFxAttributes& attributes,
                                              const TestFxAttributes& link) {
  TestFxAttributes all{{"type", type}};
  all.insert(all.end(), attributes.begin(), attributes.end());
  ++m_open;
  return Raw("<Element" + FxAttributes(all) + "><Link" + FxAttributes(link) + "/>");
}

CTestFxEffectFile& CTestFxEffectFile::ElementWithoutLink(const std::string& type, const std::string& first) {
  // Closed within the same piece, so m_open is left alone and no End belongs to it.
  return Raw("<Element type=\"" + type + "\">" + first + "<Link/></Element>");
}

CTestFxEffectFile& CTestFxEffectFile::End() {
  --m_open;
  return Raw("</Element>");
}

CTestFxEffectFile& CTestFxEffectFile::Static(const std::string& type, const std::string& value) {
  return Raw("<Static type=\"" + type + "\" value=\"" + value + "\"/>");
}

CTestFxEffectFile& CTestFxEffectFile::StaticVector(const std::string& type, const TestFxAttributes& values) {
  TestFxAttributes all{{"type", type}};
  all.insert(all.end(), values.begin(), values.end());
  return Raw("<Static" + FxAttributes(all) + "/>");
}

CTestFxEffectFile& CTestFxEffectFile::Track(const std::string& type,
                                            const std::vector<std::pair<float, float>>& keys,
                                            const std::string& dim, const std::string& mode, float length) {
  std::string xml = "<Track" + FxTrackAttributes(type, dim, mode, length) + ">";
  for (const auto& [index, value] : keys) {
    xml += "<Entry index=\"" + FxNumber(index) + "\" value=\"" + FxNumber(value) + "\"/>";
  }
  return Raw(xml + "</Track>");
}

CTestFxEffectFile& CTestFxEffectFile::TrackVector(const std::string& type,
                                                  const std::vector<std::array<float, 4>>& keys,
                                                  const std::string& dim, const std::string& mode, float length) {
  std::string xml = "<Track" + FxTrackAttributes(type, dim, mode, length) + ">";
  for (const auto& k : keys) {
    xml += "<Entry index=\"" + FxNumber(k[0]) + "\" value1=\"" + FxNumber(k[1]) + "\" value2=\"" + FxNumber(k[2]) +
           "\" value3=\"" + FxNumber(k[3]) + "\"/>";
  }
  return Raw(xml + "</Track>");
}

CTestFxEffectFile& CTestFxEffectFile::Raw(const std::string& xml) {
  m_body += xml;
  return *this;
}

std::string CTestFxEffectFile::Xml() const {
  // Works on a copy, so the builder can be extended and written again. After two Elements and one
  // End, m_open is 1 and one closing tag is added here.
  std::string body = m_body;
  for (int i = 0; i < m_open; ++i) body += "</Element>";
  return "<Effect" + m_root + ">" + body + "</Effect>";
}

std::string TestWriteFxGlowEffect(const std::vector<STestFxGlow>& glows, float length, const std::string& texture) {
  // std::to_string writes six decimals, so a length of 2 reads 2.000000 here, while track lengths
  // go through FxNumber and read 2.
  CTestFxEffectFile effect = length > 0.0f ? CTestFxEffectFile({{"length", std::to_string(length)}})
                                           : CTestFxEffectFile();
  for (const STestFxGlow& g : glows) {
    // Used for the alpha and size tracks. With once set, an alpha of 1 gets the keys 1 and 0, a
    // fade to nothing; a looping glow has the same alpha at both ends, so its repeat shows no
    // jump.
    const std::string dim = g.once ? "TimeElapsed" : "TimeAbsolute";
    const std::string mode = g.once ? "Clamp" : "Loop";
    // End has to close each billboard, or the next glow would be nested inside it.
    effect.Element("Billboard", {{"resource", texture}})
        .Track("BlendMode", {{0.0f, 771.0f}})
        .TrackVector("Color", {{0.0f, g.color[0], g.color[1], g.color[2]}})
        .Track("Alpha", {{0.0f, g.alpha}, {1.0f, g.once ? 0.0f : g.alpha}}, dim, mode, g.length)
        .TrackVector("Translate", {{0.0f, 0.0f, g.lift, 0.0f}})
        .TrackVector("Scale", g.size, dim, mode, g.length)
        .End();
  }
  return effect.Xml();
}
