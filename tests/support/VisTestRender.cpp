/*
 * Produces lighting XML and binary reveal blocks for tests. The XML side walks the element tree
 * recursively, and the binary side appends to one byte vector through small helpers, so the order
 * of the calls is the layout of the block.
 */
#include "support/VisTestRender.h"

#include <cstring>

namespace {

// Names and values go out unescaped, so the caller supplies text that is already valid in XML.
void Element(std::string& out, const STestXmlElement& e, int depth) {
  out.append(size_t(depth) * 2, ' ');
  out += "<" + e.name;
  for (const auto& [key, value] : e.attributes) out += " " + key + "=\"" + value + "\"";
  if (e.children.empty()) {
    out += "/>\n";
    return;
  }
  out += ">\n";
  for (const STestXmlElement& c : e.children) Element(out, c, depth + 1);
  out.append(size_t(depth) * 2, ' ');
  out += "</" + e.name + ">\n";
}

void U8(std::vector<uint8_t>& b, uint8_t v) { b.push_back(v); }
void U32(std::vector<uint8_t>& b, uint32_t v) {
  // Lowest byte first on any host: 0x01020304 is written as 04 03 02 01.
  for (int k = 0; k < 4; ++k) b.push_back(uint8_t(v >> (8 * k)));
}
void F32(std::vector<uint8_t>& b, float v) {
  uint32_t u = 0;
  std::memcpy(&u, &v, 4);
  U32(b, u);
}
void Record(std::vector<uint8_t>& b, const STestRevealRecord& r) {
  F32(b, r.x);
  F32(b, r.z);
  F32(b, r.radius);
  F32(b, r.height);
}

}  // namespace

std::string VisTestLightingXml(const std::vector<STestXmlElement>& elements) {
  std::string out = "<?xml version=\"1.0\"?>\n<lighting>\n";
  for (const STestXmlElement& e : elements) Element(out, e, 1);
  return out + "</lighting>\n";
}

std::vector<uint8_t> VisTestRevealBlock(uint8_t stateVersion, uint8_t blockVersion,
                                        const std::vector<STestReveal>& reveals) {
  std::vector<uint8_t> b;
  if (stateVersion == 0) {
    // This layout has no keys, so the records of all reveals are joined first and share one count,
    // which has 8 bits and holds up to 255.
    std::vector<STestRevealRecord> all;
    for (const STestReveal& r : reveals) all.insert(all.end(), r.records.begin(), r.records.end());
    U8(b, uint8_t(all.size()));
    for (const STestRevealRecord& r : all) Record(b, r);
    return b;
  }
  U8(b, blockVersion);
  if (blockVersion >= 2)
    U32(b, uint32_t(reveals.size()));
  else
    U8(b, uint8_t(reveals.size()));
  for (const STestReveal& r : reveals) {
    U32(b, r.key);
    // Version 0 has no record count: just the first record is written, and at() throws when a
    // reveal has none. One reveal with two records takes 22 bytes in version 0, 42 in version 1
    // and 45 in version 2.
    if (blockVersion == 0) {
      Record(b, r.records.at(0));
      continue;
    }
    U32(b, uint32_t(r.records.size()));
    for (const STestRevealRecord& rec : r.records) Record(b, rec);
  }
  return b;
}
