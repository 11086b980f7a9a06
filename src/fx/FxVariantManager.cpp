#include "fx/FxVariantManager.h"

#include <tinyxml.h>

#include "base/FastRandom.h"
#include "base/FsException.h"
#include "base/XmlFile.h"

namespace {

// The first element of that name at or below `node`, then at or below each
// of its following siblings, in document order. Walked without recursion:
// outside files may nest deeply.
const TiXmlElement* FindInOrder(const TiXmlNode* node, const char* name) {
  const TiXmlNode* const stop = node ? node->Parent() : nullptr;
  while (node) {
    if (const TiXmlElement* e = node->ToElement(); e && e->ValueStr() == name) return e;
    if (node->FirstChild()) {
      node = node->FirstChild();
      continue;
    }
    while (node && node != stop && !node->NextSibling()) {
      node = node->Parent();
    }
    if (!node || node == stop) return nullptr;
    node = node->NextSibling();
  }
  return nullptr;
}

}  // namespace

void CFxVariantManager::Load(const std::string& file) {
  try {
    CXmlFile xml(file);
    if (xml.IsLoaded()) Read(xml.GetDocument().RootElement());
  } catch (const CFsException&) {
    // A missing sound set leaves the effect silent.
  }
}

void CFxVariantManager::Read(const TiXmlNode* root) {
  if (!root) return;
  const TiXmlElement* set = FindInOrder(root, "fxSoundSet");
  const TiXmlElement* variant = FindInOrder(set ? set : root, "variant");
  if (!variant) return;
  // A variant without a weight takes the one before it.
  int32_t weight = 100;
  for (const TiXmlNode* node = variant; node; node = node->NextSibling()) {
    const TiXmlElement* e = node->ToElement();
    if (!e) continue;
    int value = 0;
    if (e->QueryIntAttribute("weight", &value) == TIXML_SUCCESS) weight = value;
    if (const char* text = e->GetText(); text && *text) Add(weight, text);
  }
}

void CFxVariantManager::Add(int32_t weight, const std::string& name) {
  m_variants.push_back({static_cast<uint32_t>(weight) & 0xFFu, name});
}

std::string CFxVariantManager::Pick(uint32_t r) const {
  // Strictly below: a weight of 0 is never chosen and a weight of w covers
  // exactly w of the hundred values.
  for (const SVariant& v : m_variants) {
    if (r < v.weight) return v.name;
    r -= v.weight;
  }
  return {};
}

std::string CFxVariantManager::GetRandom(CFastRandom& random) const {
  return Pick(static_cast<uint32_t>(random.NextInt(0, 99)));
}
