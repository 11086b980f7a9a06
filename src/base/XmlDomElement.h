#pragma once
// An XML element with typed attribute access. Documents loaded through
// CXmlDomDocument hold only elements of this type, so their elements may be
// used as CXmlDomElement directly.

#include <cstdint>
#include <string>

#include <tinyxml.h>

class CXmlDomElement : public TiXmlElement {
 public:
  explicit CXmlDomElement(const std::string& name) : TiXmlElement(name) {}
  ~CXmlDomElement() override = default;

  // Copies keep the type, so that inserted copies can be walked as our elements.
  TiXmlNode* Clone() const override;

  // Appends a copy of the element as last child; returns the inserted node.
  TiXmlNode* AddChild(const TiXmlElement& element);

  // The first child element of a node and the next sibling element, skipping
  // comments and text; null when there is none or it is not of this type.
  using TiXmlNode::FirstChild;
  using TiXmlNode::NextSibling;
  static CXmlDomElement* FirstChild(const TiXmlNode* node);
  static CXmlDomElement* NextSibling(const TiXmlNode* node);

  const std::string& GetName() const { return ValueStr(); }

  // SetAttribute (name, text | integer) as the parser's element has it.
  using TiXmlElement::SetAttribute;
  // Eight decimals.
  void SetAttributeDouble(const std::string& name, double value);

  // Every getter returns false and leaves the output alone when the attribute
  // is absent, and true when it exists, even if its text did not parse.
  bool GetAttributeString(const std::string& name, std::string& out) const;
  // C "%i" reading (decimal, 0x hexadecimal, leading-zero octal); 0 when no number.
  bool GetAttributeInt(const std::string& name, int32_t& out) const;
  // True for a number other than 0; false for 0 or text that is no number.
  bool GetAttributeBool(const std::string& name, bool& out) const;
  bool GetAttributeFloat(const std::string& name, float& out) const;
  // Components separated by commas; those that do not parse keep their values.
  bool GetAttributeVector2(const std::string& name, float& x, float& y) const;
  bool GetAttributeVector3(const std::string& name, float& x, float& y, float& z) const;
  bool GetAttributeVector4(const std::string& name, float& x, float& y, float& z, float& w) const;
  // The parser's own conversions (atoi, atof).
  bool GetAttributeIntValue(const std::string& name, int32_t& out) const;
  bool GetAttributeDoubleValue(const std::string& name, double& out) const;

 private:
  const std::string* FindAttribute(const std::string& name) const { return Attribute(name); }
};
