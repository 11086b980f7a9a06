/*
 * Builds an animation-set document as text from chained calls. Links collect in one buffer and the
 * other children in a second, and Build joins them, so Link may be called at any point while the
 * rest keeps its call order. Build changes nothing, so a test can call it, add more and call it
 * again.
 */
#include "support/VisTestAnimationSets.h"

#include <sstream>

std::string TestXmlEscape(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

CTestAmsWriter& CTestAmsWriter::Link(const std::string& name, const std::string& bone, float x, float y, float z) {
  std::ostringstream s;
  s << "<link name=\"" << TestXmlEscape(name) << "\"><link bone=\"" << TestXmlEscape(bone) << "\" xOffset=\"" << x
    << "\" yOffset=\"" << y << "\" zOffset=\"" << z << "\"/></link>";
  m_links += s.str();
  return *this;
}

CTestAmsWriter& CTestAmsWriter::Animation(const TestAmsAttributes& attributes,
                                          const std::vector<STestAmsVariant>& variants) {
  m_children += "<animation";
  // Values are escaped but attribute names are not, so a name must be valid XML as it stands.
  // Repeated names are written twice.
  for (const auto& [name, value] : attributes) m_children += " " + name + "=\"" + TestXmlEscape(value) + "\"";
  m_children += ">";
  for (const STestAmsVariant& v : variants) {
    m_children += "<variant";
    // Only an empty string leaves the attribute out; "0" is written like any other weight.
    if (!v.weight.empty()) m_children += " weight=\"" + TestXmlEscape(v.weight) + "\"";
    m_children += ">" + TestXmlEscape(v.file) + "</variant>";
  }
  m_children += "</animation>";
  return *this;
}

CTestAmsWriter& CTestAmsWriter::Facial(const std::string& element, const std::string& file) {
  m_children += "<" + element + ">" + TestXmlEscape(file) + "</" + element + ">";
  return *this;
}

CTestAmsWriter& CTestAmsWriter::Emote(const std::string& name, const std::string& file) {
  m_children += "<emote name=\"" + TestXmlEscape(name) + "\">" + TestXmlEscape(file) + "</emote>";
  return *this;
}

// Nothing is escaped or checked here, which lets a test add elements the other methods cannot
// produce.
CTestAmsWriter& CTestAmsWriter::Raw(const std::string& xml) {
  m_children += xml;
  return *this;
}

std::string CTestAmsWriter::Build() const {
  std::string out = "<?xml version=\"1.0\"?>\n<animationSet>";
  // Without links there is no attachment element at all, rather than an empty one.
  if (!m_links.empty()) out += "<attachment>" + m_links + "</attachment>";
  return out + m_children + "</animationSet>\n";
}
