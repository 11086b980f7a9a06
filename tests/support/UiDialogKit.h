#pragma once
// Dialog files for interface tests: an element builder that writes the XML
// text, and a loader that reads a file through the desktop's factory the way
// a screen does (its root becomes a screen layer).

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CUIScreenLayer;

class CUiDialogElement {
 public:
  explicit CUiDialogElement(std::string name) : m_name(std::move(name)) {}
  CUiDialogElement& Attr(const std::string& name, const std::string& value) {
    m_attributes.emplace_back(name, value);
    return *this;
  }
  CUiDialogElement& Attr(const std::string& name, double value);
  CUiDialogElement& Child(const CUiDialogElement& child) {
    m_children.push_back(child);
    return *this;
  }
  CUiDialogElement& Comment(const std::string& text);
  // Element text with attribute values escaped.
  std::string Xml(int indent = 0) const;

 private:
  std::string m_name;
  std::vector<std::pair<std::string, std::string>> m_attributes;
  std::vector<CUiDialogElement> m_children;
  std::string m_comment;  // a comment element when m_name is empty
};

// The document: declaration with the encoding, then the root element.
std::string UiDialogDocument(const CUiDialogElement& root, const std::string& encoding = "UTF-8");
// Writes the text to a file below a new temporary folder and reads it as a
// screen layer (the toolkit must run); the layer has no parent.
std::unique_ptr<CUIScreenLayer> UiLoadDialog(const std::string& document);
