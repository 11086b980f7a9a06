#include "base/XmlDomDocument.h"

#include <algorithm>
#include <vector>

#include "base/FsException.h"
#include "base/FsFile.h"
#include "base/XmlNestingDepth.h"
#include "platform/PlatformFiles.h"

namespace {
// The parser makes plain elements; rebuilding the tree with ours lets callers
// walk a loaded document as CXmlDomElement without casting to a type the
// objects do not have. Without recursion, like every walk of ours.
void CopyAsDomElements(const TiXmlNode& from, TiXmlNode& to) {
  struct SLevel {
    const TiXmlNode* next;  // the next node to copy at this level
    TiXmlNode* into;
  };
  std::vector<SLevel> levels{{from.FirstChild(), &to}};
  while (!levels.empty()) {
    const TiXmlNode* n = levels.back().next;
    TiXmlNode* into = levels.back().into;
    if (!n) {
      levels.pop_back();
      continue;
    }
    levels.back().next = n->NextSibling();
    const TiXmlElement* e = n->ToElement();
    if (!e) {
      into->LinkEndChild(n->Clone());
      continue;
    }
    auto* copy = new CXmlDomElement(e->ValueStr());
    for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) copy->SetAttribute(a->NameTStr(), a->ValueStr());
    into->LinkEndChild(copy);
    levels.push_back({e->FirstChild(), copy});
  }
}
}  // namespace

namespace {
// `buf` holds `size` bytes of text and kXmlParsePadding zeros after them.
bool ParsePadded(TiXmlDocument& doc, const std::vector<char>& buf, size_t size) {
  doc.Clear();
  doc.ClearError();
  // Measured before the parser sees it: nested too deeply, a file would
  // overflow the parser's stack. Refused like any unparsable file.
  if (XmlNestingDepth(buf.data(), size, kXmlMaxDepth) > kXmlMaxDepth) return false;
  doc.Parse(buf.data(), nullptr, TIXML_ENCODING_UNKNOWN);
  if (!doc.Error()) return true;
  doc.Clear();  // no half-read tree: a broken file reads as an empty one
  return false;
}
}  // namespace

bool CXmlDomDocument::ReadAndParse(TiXmlDocument& doc, const std::string& path) {
  CFsFileInput in(path);
  const uint32_t size = in.GetSize();
  std::vector<char> buf(size_t(size) + kXmlParsePadding, '\0');
  if (size) in.Read(buf.data(), size);
  return ParsePadded(doc, buf, size);
}

bool CXmlDomDocument::ParseText(TiXmlDocument& doc, std::string_view text) {
  std::vector<char> buf(text.size() + kXmlParsePadding, '\0');
  std::copy(text.begin(), text.end(), buf.begin());
  return ParsePadded(doc, buf, text.size());
}

bool CXmlDomDocument::PrintToFile(const TiXmlDocument& doc, const std::string& path) {
  return doc.SaveFile(plat::ResolvePath(path));
}

void CXmlDomDocument::Load(const std::string& path) {
  TiXmlDocument parsed;
  if (!ReadAndParse(parsed, path)) throw CFsException(2, "Error reading XML. (" + path + ")", path);
  Clear();
  ClearError();
  CopyAsDomElements(parsed, *this);
}

void CXmlDomDocument::Save(const std::string& path) const {
  if (!PrintToFile(*this, path)) {
    throw CFsException(8, "Could not save file. Remove write protection ? (" + path + ")", path);
  }
}

CXmlDomElement* CXmlDomDocument::GetRootElement() { return dynamic_cast<CXmlDomElement*>(RootElement()); }

TiXmlNode* CXmlDomDocument::InsertBeforeRoot(const TiXmlNode& node) {
  if (TiXmlElement* root = RootElement()) return InsertBeforeChild(root, node);
  return InsertEndChild(node);
}
