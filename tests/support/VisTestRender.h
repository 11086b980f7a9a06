#pragma once
// Writers of the render side's inputs: lighting configuration files (elements
// with their attributes, as given, so a test can leave any out) and the
// revealed-area blocks of the fog of war in each of their versions.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct STestXmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<STestXmlElement> children;
};

// A document under a root element of any name ("lighting" here).
std::string VisTestLightingXml(const std::vector<STestXmlElement>& elements);

struct STestRevealRecord {
  float x = 0, z = 0, radius = 0, height = 0;
};
struct STestReveal {
  uint32_t key = 0;
  std::vector<STestRevealRecord> records;
};

// The block after the visual main's state version byte. State version 0: an
// 8-bit count and one record per entry (keys ignored). State version 1: the
// block version, then per key the key, (versions 1 and 2) the record count,
// the records; the key count is 8-bit in versions 0 and 1, 32-bit in 2.
std::vector<uint8_t> VisTestRevealBlock(uint8_t stateVersion, uint8_t blockVersion,
                                        const std::vector<STestReveal>& reveals);
