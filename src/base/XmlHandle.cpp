/*
 * Moves a cursor through a TinyXML tree, reads and writes the node under it, and keeps the file's
 * count of live handles in step. A handle owns neither the file nor the node: elements it creates
 * are linked into the document, which then owns them. Searches by name walk the tree in a loop,
 * bounded by a `top` node. The typed getters convert what TextOf and AttributeOf return, where ""
 * stands for both absent and empty.
 */
#include "base/XmlHandle.h"

#include <cstdio>
#include <cstdlib>

#include <tinyxml.h>

#include "base/XmlFile.h"

namespace {
// The node after `n` in document order, not leaving the children of `top`
// (null: the whole document); null at the end. A loop, not a recursion: a
// document may be nested as deeply as the parser allows.
TiXmlNode* NextInDocumentOrder(TiXmlNode* n, const TiXmlNode* top) {
  if (n->FirstChild()) return n->FirstChild();
  // Climbs until an ancestor has a next sibling. The test against `top` comes before the sibling
  // is read, so the walk never slips into the siblings of `top`.
  for (; n && n != top; n = n->Parent()) {
    if (n->NextSibling()) return n->NextSibling();
  }
  return nullptr;
}

// The first node from `start` on whose value is `name` and that passes `accept`.
template <class Accept>
TiXmlNode* FindInDocumentOrder(TiXmlNode* start, const TiXmlNode* top, const std::string& name, Accept accept) {
  for (TiXmlNode* n = start; n; n = NextInDocumentOrder(n, top)) {
    if (n->ValueStr() == name && accept(*n)) return n;
  }
  return nullptr;
}
}  // namespace

CXmlHandle::CXmlHandle(CXmlFile& file) : m_node(file.GetDocument().RootElement()), m_file(&file) {
  ++m_file->m_handleCount;
}

CXmlHandle::CXmlHandle(CXmlFile& file, const CXmlPath& path) : m_file(&file) {
  ++m_file->m_handleCount;
  // m_node is still null here, so the path starts at the document; a missing name leaves the
  // handle on none.
  ToPath(path, false);
}

CXmlHandle::CXmlHandle(const CXmlHandle& other) : m_node(other.m_node), m_file(other.m_file) {
  ++m_file->m_handleCount;
}

CXmlHandle& CXmlHandle::operator=(const CXmlHandle& other) {
  // Counting up before counting down keeps the count right on self-assignment and never lets it
  // touch zero in between.
  ++other.m_file->m_handleCount;
  --m_file->m_handleCount;
  m_node = other.m_node;
  m_file = other.m_file;
  return *this;
}

CXmlHandle::~CXmlHandle() { --m_file->m_handleCount; }

bool CXmlHandle::ToRoot() {
  m_node = m_file->GetDocument().RootElement();
  return m_node != nullptr;
}

bool CXmlHandle::ToFirstChild() {
  // From none this enters the document's first child, so calling again after a failure starts over
  // at the top of the document.
  m_node = m_node ? m_node->FirstChild() : m_file->GetDocument().FirstChild();
  return m_node != nullptr;
}

bool CXmlHandle::ToNext() {
  if (!m_node || !m_node->NextSibling()) return false;
  m_node = m_node->NextSibling();
  return true;
}

bool CXmlHandle::ToParent() {
  if (!m_node || !m_node->Parent()) return false;
  // From a top-level node this lands on the document node itself, which is not none; a further
  // call returns false.
  m_node = m_node->Parent();
  return true;
}

bool CXmlHandle::ToChild(const std::string& name) {
  if (!m_node) return false;
  // This node, its following siblings, and everything below them.
  TiXmlNode* found = FindInDocumentOrder(m_node, m_node->Parent(), name, [](const TiXmlNode&) { return true; });
  if (!found) return false;
  m_node = found;
  return true;
}

bool CXmlHandle::ToElement(const std::string& name) {
  if (!m_node) return false;
  if (m_node->ToElement() && m_node->ValueStr() == name) return true;
  if (!m_node->FirstChild()) return false;
  // With this node as `top` the search stays below it, unlike ToChild.
  TiXmlNode* found = FindInDocumentOrder(m_node->FirstChild(), m_node, name,
                                         [](const TiXmlNode& n) { return n.ToElement() != nullptr; });
  if (!found) return false;
  m_node = found;
  return true;
}

bool CXmlHandle::ToPath(const CXmlPath& path, bool create) {
  for (const std::string& name : path.GetNames()) {
    TiXmlNode* parent = m_node ? m_node : &m_file->GetDocument();
    TiXmlNode* child = parent->FirstChild(name);
    // Only missing names are created: with log/rules present, the path log/rules/rule adds just
    // rule. An empty path succeeds without moving.
    if (!child && create) child = parent->LinkEndChild(new TiXmlElement(name));
    m_node = child;
    if (!child) return false;
  }
  return true;
}

bool CXmlHandle::CreateRoot(const std::string& name) {
  // Appends even when the document already has an element; ToRoot then still goes to the first
  // one.
  m_node = m_file->GetDocument().LinkEndChild(new TiXmlElement(name));
  return m_node != nullptr;
}

bool CXmlHandle::AddChild(const std::string& name) {
  TiXmlNode* parent = m_node ? m_node : &m_file->GetDocument();
  // The handle now stands on the new child, so adding a sibling to it needs ToParent first.
  m_node = parent->LinkEndChild(new TiXmlElement(name));
  return m_node != nullptr;
}

bool CXmlHandle::IsComment() const { return m_node && m_node->ToComment(); }

std::string CXmlHandle::GetName() const { return m_node ? m_node->ValueStr() : std::string(); }

std::string CXmlHandle::TextOf() const {
  // Only the first child counts: text that follows a comment or an element reads as "".
  const TiXmlNode* child = m_node ? m_node->FirstChild() : nullptr;
  return child && child->ToText() ? child->ValueStr() : std::string();
}

std::string CXmlHandle::AttributeOf(const std::string& name) const {
  const TiXmlElement* e = m_node ? m_node->ToElement() : nullptr;
  const std::string* value = e ? e->Attribute(name) : nullptr;
  return value ? *value : std::string();
}

std::vector<std::string> CXmlHandle::AttributeNames() const {
  std::vector<std::string> names;
  const TiXmlElement* e = m_node ? m_node->ToElement() : nullptr;
  for (const TiXmlAttribute* a = e ? e->FirstAttribute() : nullptr; a; a = a->Next()) names.emplace_back(a->Name());
  return names;
}

bool CXmlHandle::RemoveAttribute(const std::string& name) {
  TiXmlElement* e = m_node ? m_node->ToElement() : nullptr;
  // TinyXML's RemoveAttribute reports nothing, so presence is tested first. An attribute with an
  // empty value counts as present here, though GetAttribute returns false for it.
  if (!e || !e->Attribute(name.c_str())) return false;
  e->RemoveAttribute(name.c_str());
  return true;
}

std::vector<std::string> CXmlHandle::ElementNames() const {
  std::vector<std::string> names;
  if (!m_node) return names;
  for (TiXmlNode* n = m_node; n; n = NextInDocumentOrder(n, m_node)) {
    if (n->ToElement()) names.push_back(n->ValueStr());
  }
  return names;
}

bool CXmlHandle::GetText(std::string& out) const {
  // Overwrites `out` even on failure, while the numeric overloads leave it untouched.
  out = TextOf();
  return !out.empty();
}

bool CXmlHandle::GetText(int32_t& out) const {
  const std::string text = TextOf();
  if (text.empty()) return false;
  // Text without a leading number still succeeds and gives 0; "12px" gives 12.
  out = static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));  // atoi without its overflow
  return true;
}

bool CXmlHandle::GetText(float& out) const {
  const std::string text = TextOf();
  if (text.empty()) return false;
  out = static_cast<float>(std::atof(text.c_str()));
  return true;
}

bool CXmlHandle::GetAttribute(const std::string& name, std::string& out) const {
  std::string text = AttributeOf(name);
  if (text.empty()) return false;
  out = std::move(text);
  return true;
}

bool CXmlHandle::GetAttribute(const std::string& name, int32_t& out) const {
  const std::string text = AttributeOf(name);
  if (text.empty()) return false;
  out = static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));  // atoi without its overflow
  return true;
}

bool CXmlHandle::GetAttribute(const std::string& name, float& out) const {
  const std::string text = AttributeOf(name);
  if (text.empty()) return false;
  // atof and the snprintf in SetAttribute both follow the C locale's decimal point, so reading and
  // writing need the same one.
  out = static_cast<float>(std::atof(text.c_str()));
  return true;
}

bool CXmlHandle::SetAttribute(const std::string& name, const std::string& value) {
  TiXmlElement* e = m_node ? m_node->ToElement() : nullptr;
  if (!e) return false;
  e->SetAttribute(name, value);
  return true;
}

bool CXmlHandle::SetAttribute(const std::string& name, int32_t value) {
  return SetAttribute(name, std::to_string(value));
}

bool CXmlHandle::SetAttribute(const std::string& name, float value) {
  char buf[512];
  // Nine decimals: 0.5f becomes "0.500000000" and 1e-10f becomes zero. The largest float needs
  // about 50 characters, well within the buffer.
  std::snprintf(buf, sizeof buf, "%6.9f", static_cast<double>(value));
  return SetAttribute(name, std::string(buf));
}
