/*
 * Adds typed child walks and attribute conversions to the parser's element. In the getters the
 * result depends only on whether the attribute exists; the conversion that follows does not change
 * it, and the getters differ in what they store for text that is no number.
 */
#include "base/XmlDomElement.h"

#include <cstdio>
#include <cstdlib>

// CopyTo clones the children through their own virtual Clone, so nested elements keep this type
// too.
TiXmlNode* CXmlDomElement::Clone() const {
  auto* copy = new CXmlDomElement(ValueStr());
  CopyTo(copy);
  return copy;
}

TiXmlNode* CXmlDomElement::AddChild(const TiXmlElement& element) { return InsertEndChild(element); }

CXmlDomElement* CXmlDomElement::FirstChild(const TiXmlNode* node) {
  if (!node) return nullptr;
  const TiXmlElement* e = node->FirstChildElement();
  return dynamic_cast<CXmlDomElement*>(const_cast<TiXmlElement*>(e));
}

CXmlDomElement* CXmlDomElement::NextSibling(const TiXmlNode* node) {
  if (!node) return nullptr;
  const TiXmlElement* e = node->NextSiblingElement();
  return dynamic_cast<CXmlDomElement*>(const_cast<TiXmlElement*>(e));
}

void CXmlDomElement::SetAttributeDouble(const std::string& name, double value) {
  char buf[512];
  // The buffer holds even the largest double, which has 309 digits before the point. 0.1 is
  // written as 0.10000000.
  std::snprintf(buf, sizeof buf, "%.8f", value);
  TiXmlElement::SetAttribute(name, std::string(buf));
}

bool CXmlDomElement::GetAttributeString(const std::string& name, std::string& out) const {
  const std::string* text = FindAttribute(name);
  if (!text) return false;
  out = *text;
  return true;
}

namespace {
// What sscanf's "%i" stores: strtol with the base taken from the prefix, cut
// to 32 bits. Done by hand because an out-of-range "%i" is undefined.
bool ScanInt(const std::string& text, int32_t& out) {
  const char* s = text.c_str();
  char* end = nullptr;
  // Base 0 reads "0x1F" as 31, "010" as 8 and "12abc" as 12. The cut to 32 bits turns "4294967295"
  // into -1.
  const long long v = std::strtoll(s, &end, 0);
  if (end == s) return false;
  out = static_cast<int32_t>(v);
  return true;
}
}  // namespace

bool CXmlDomElement::GetAttributeInt(const std::string& name, int32_t& out) const {
  const std::string* text = FindAttribute(name);
  if (!text) return false;
  // ScanInt leaves its output alone when it finds no number, so the 0 has to be set first.
  out = 0;
  ScanInt(*text, out);
  return true;
}

bool CXmlDomElement::GetAttributeBool(const std::string& name, bool& out) const {
  const std::string* text = FindAttribute(name);
  if (!text) return false;
  int32_t v = 0;
  ScanInt(*text, v);
  out = v != 0;
  return true;
}

bool CXmlDomElement::GetAttributeFloat(const std::string& name, float& out) const {
  const std::string* text = FindAttribute(name);
  if (!text) return false;
  // Text without a number leaves `out` as the caller set it, unlike the integer getters.
  std::sscanf(text->c_str(), "%f", &out);
  return true;
}

// A space in a scanf format matches any white space, none included.
bool CXmlDomElement::GetAttributeVector2(const std::string& name, float& x, float& y) const {
  const std::string* text = FindAttribute(name);
  if (!text) return false;
  // Reading stops at the first mismatch: "5" or "5 6" sets x and leaves y alone.
  std::sscanf(text->c_str(), "%f , %f", &x, &y);
  return true;
}

bool CXmlDomElement::GetAttributeVector3(const std::string& name, float& x, float& y, float& z) const {
  const std::string* text = FindAttribute(name);
  if (!text) return false;
  std::sscanf(text->c_str(), "%f , %f , %f", &x, &y, &z);
  return true;
}

bool CXmlDomElement::GetAttributeVector4(const std::string& name, float& x, float& y, float& z, float& w) const {
  const std::string* text = FindAttribute(name);
  if (!text) return false;
  // "1,2,,4" sets x and y only; w is not reached once z fails.
  std::sscanf(text->c_str(), "%f , %f , %f , %f", &x, &y, &z, &w);
  return true;
}

bool CXmlDomElement::GetAttributeIntValue(const std::string& name, int32_t& out) const {
  const std::string* text = FindAttribute(name);
  if (!text) return false;
  // Always decimal: "0x10" gives 0 and "010" gives 10, where GetAttributeInt gives 16 and 8.
  out = static_cast<int32_t>(std::strtol(text->c_str(), nullptr, 10));  // atoi without its overflow
  return true;
}

bool CXmlDomElement::GetAttributeDoubleValue(const std::string& name, double& out) const {
  const std::string* text = FindAttribute(name);
  if (!text) return false;
  // Text that is no number stores 0 here, whereas GetAttributeFloat keeps the old value.
  out = std::atof(text->c_str());
  return true;
}
