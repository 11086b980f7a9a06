#pragma once
// A cursor over the nodes of a CXmlFile with typed getters and setters. The
// node "none" stands for the document level. Moves return true on success and
// never throw.

#include <cstdint>
#include <string>
#include <vector>

class CXmlFile;
class TiXmlNode;

// A list of element names, built in one expression:
//   CXmlPath().Add("log").Add("rules").Add("rule")
class CXmlPath {
 public:
  CXmlPath() = default;
  CXmlPath& Add(const std::string& name) {
    m_names.push_back(name);
    return *this;
  }
  const std::vector<std::string>& GetNames() const { return m_names; }

 private:
  std::vector<std::string> m_names;
};

class CXmlHandle {
 public:
  // Stands on the root element (none when the document has no element).
  explicit CXmlHandle(CXmlFile& file);
  // Starts at document level and follows the path without creating anything.
  CXmlHandle(CXmlFile& file, const CXmlPath& path);
  CXmlHandle(const CXmlHandle& other);
  CXmlHandle& operator=(const CXmlHandle& other);
  ~CXmlHandle();

  bool ToRoot();
  // To the first child of any kind; without one the handle falls back to
  // document level (node none) and the result is false.
  bool ToFirstChild();
  // Next sibling / parent of any kind; unchanged when there is none.
  bool ToNext();
  bool ToParent();
  // First node in document order among this node, its descendants, its
  // following siblings and their descendants whose value equals `name`.
  bool ToChild(const std::string& name);
  // This node when it is an element named `name`, else the first such element
  // below it in document order; comments and text never match.
  bool ToElement(const std::string& name);
  // Down the path from this node (the document when none); with `create`,
  // missing elements are appended, otherwise the node becomes none.
  bool ToPath(const CXmlPath& path, bool create);
  // Appends a new element to the document / to this node and moves to it.
  bool CreateRoot(const std::string& name);
  bool AddChild(const std::string& name);

  TiXmlNode* GetNode() const { return m_node; }
  bool IsComment() const;
  // The node's value (an element's tag name), "" without a node.
  std::string GetName() const;

  // Text of the node's first child when that is a text node; false when empty.
  bool GetText(std::string& out) const;
  bool GetText(int32_t& out) const;  // atoi
  bool GetText(float& out) const;    // atof
  // False when the attribute is absent, empty or the node is no element.
  bool GetAttribute(const std::string& name, std::string& out) const;
  bool GetAttribute(const std::string& name, int32_t& out) const;
  bool GetAttribute(const std::string& name, float& out) const;
  // False when the node is none or no element. Floats are written with "%6.9f".
  bool SetAttribute(const std::string& name, const std::string& value);
  bool SetAttribute(const std::string& name, const char* value) { return SetAttribute(name, std::string(value)); }
  bool SetAttribute(const std::string& name, int32_t value);
  bool SetAttribute(const std::string& name, float value);
  // The names of the element's attributes, in document order.
  std::vector<std::string> AttributeNames() const;
  // False when there is no such attribute or the node is no element.
  bool RemoveAttribute(const std::string& name);
  // The tag names of this element and of every element below it, in
  // document order (as ToElement searches them).
  std::vector<std::string> ElementNames() const;

 private:
  std::string TextOf() const;
  std::string AttributeOf(const std::string& name) const;

  TiXmlNode* m_node = nullptr;
  CXmlFile* m_file;
};
