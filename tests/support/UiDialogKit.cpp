/*
 * Builds dialog XML from a tree of elements and loads it into a screen layer through a temporary
 * file, so a test goes through the XML file reader.
 */
#include "support/UiDialogKit.h"

#include <cstdio>

#include "base/XmlFile.h"
#include "base/XmlHandle.h"
#include "content/TempFolder.h"
#include "ui/UIScreenLayer.h"

namespace {

// One pass over the input, so the "&" of an added entity is not escaped again: "a<b" becomes
// "a&lt;b".
std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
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

}  // namespace

CUiDialogElement& CUiDialogElement::Attr(const std::string& name, double value) {
  char buf[64];
  // %g keeps six significant digits: 0.5 is written "0.5", but 1234567 becomes "1.23457e+06".
  std::snprintf(buf, sizeof buf, "%g", value);
  return Attr(name, std::string(buf));
}

CUiDialogElement& CUiDialogElement::Comment(const std::string& text) {
  // The empty name is what marks a comment for Xml.
  CUiDialogElement c("");
  c.m_comment = text;
  m_children.push_back(c);
  return *this;
}

std::string CUiDialogElement::Xml(int indent) const {
  const std::string pad(static_cast<size_t>(indent), ' ');
  // Comment text is written unescaped, so it must not contain "--".
  if (m_name.empty()) return pad + "<!--" + m_comment + "-->\n";
  std::string out = pad + "<" + m_name;
  for (const auto& [name, value] : m_attributes) out += " " + name + "=\"" + Escape(value) + "\"";
  if (m_children.empty()) return out + "/>\n";
  out += ">\n";
  for (const CUiDialogElement& c : m_children) out += c.Xml(indent + 1);
  return out + pad + "</" + m_name + ">\n";
}

// The encoding is only declared; the text's bytes are not converted to it.
std::string UiDialogDocument(const CUiDialogElement& root, const std::string& encoding) {
  return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n" + root.Xml();
}

std::unique_ptr<CUIScreenLayer> UiLoadDialog(const std::string& document) {
  // Declared first, so the folder outlives the file and the handle while the layer is built.
  CTestTempFolder folder;
  folder.WriteFile("dialog.xml", document);
  CXmlFile file(folder / "dialog.xml");
  CXmlHandle root(file);
  return std::make_unique<CUIScreenLayer>(nullptr, root);
}
