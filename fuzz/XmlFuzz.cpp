// Every XML file the game reads (settings, hardware database, base values,
// layouts) is outside data: loading one must end in a document or a refusal,
// never a crash, whatever its nesting, encoding or references. The depth scan
// that guards the parser must never count less than the parser descends.
#include <sys/mman.h>
#include <unistd.h>

#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/BaseStream.h"
#include "base/XmlDomDocument.h"
#include "base/XmlFile.h"
#include "base/XmlHandle.h"
#include "base/XmlNestingDepth.h"

namespace {

int g_file = -1;

// Deepest element of a parsed tree, counted without recursion.
uint32_t TreeDepth(const TiXmlNode& root) {
  uint32_t deepest = 0;
  std::vector<std::pair<const TiXmlNode*, uint32_t>> open{{&root, 0}};
  while (!open.empty()) {
    const auto [node, depth] = open.back();
    open.pop_back();
    const uint32_t here = depth + (node->ToElement() ? 1 : 0);
    if (here > deepest) deepest = here;
    for (const TiXmlNode* c = node->FirstChild(); c; c = c->NextSibling()) open.push_back({c, here});
  }
  return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The parser's own view, where the scan lets it run: the tree it leaves
  // (complete or cut short by an error) is as deep as it descended.
  const std::string text = std::string(reinterpret_cast<const char*>(data), size) + std::string(kXmlParsePadding, '\0');
  const uint32_t scanned = XmlNestingDepth(text.data(), size, kXmlMaxDepth);
  if (scanned <= kXmlMaxDepth) {
    TiXmlDocument raw;
    raw.Parse(text.data(), nullptr, TIXML_ENCODING_UNKNOWN);
    if (TreeDepth(raw) > scanned) std::abort();
  }

  if (g_file < 0) g_file = ::memfd_create("mb2fuzzxml", 0);
  if (::ftruncate(g_file, 0) != 0 || ::pwrite(g_file, data, size, 0) != ssize_t(size)) return 0;
  const std::string path = "/proc/self/fd/" + std::to_string(g_file);
  try {
    CXmlDomDocument doc;
    doc.Load(path);
    for (CXmlDomElement* e = doc.GetRootElement(); e; e = CXmlDomElement::FirstChild(e)) {
      int32_t i = 0;
      float v[4] = {};
      e->GetAttributeInt("a", i);
      e->GetAttributeVector4("v", v[0], v[1], v[2], v[3]);
    }
  } catch (const CBaseStreamException&) {
  }
  CXmlFile file(path);
  CXmlHandle h(file);
  h.ToChild("a");
  h.ToElement("b");
  std::string s;
  h.GetAttribute("c", s);
  h.ToPath(CXmlPath().Add("a").Add("b"), true);
  h.SetAttribute("c", 1.5f);
  return 0;
}
