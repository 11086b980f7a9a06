/*
 * Converts a version between its four 16-bit parts, one 64-bit number and dotted text.
 */
#include "base/BaseVersion.h"

#include <cstdio>

SBaseVersion SBaseVersion::FromU64(uint64_t value) {
  SBaseVersion v;
  v.build = static_cast<uint16_t>(value);
  v.subversion = static_cast<uint16_t>(value >> 16);
  v.version = static_cast<uint16_t>(value >> 32);
  v.product = static_cast<uint16_t>(value >> 48);
  return v;
}

std::string SBaseVersion::ToString() const {
  // Four parts of up to five digits, three dots and the terminator need at most 24 characters.
  char text[32];
  std::snprintf(text, sizeof(text), "%u.%u.%u.%u", static_cast<unsigned>(product), static_cast<unsigned>(version),
                static_cast<unsigned>(subversion), static_cast<unsigned>(build));
  return text;
}

bool SBaseVersion::FromString(const std::string& text) {
  uint16_t* parts[4] = {&product, &version, &subversion, &build};
  for (uint16_t* p : parts) *p = 0;
  size_t i = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (i >= text.size()) return false;
      ++i;  // the separator, whatever it is
    }
    uint32_t value = 0;
    const size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      value = value * 10 + static_cast<uint32_t>(text[i] - '0');
      // Tested after each digit, so value never passes 655359 and cannot wrap, however long the
      // digit run.
      if (value > 0xFFFF) return false;
      ++i;
    }
    // A part needs at least one digit, so "6..11.1" fails at the second part.
    if (i == start) return false;
    *parts[part] = static_cast<uint16_t>(value);
  }
  // Text after the fourth number is ignored.
  return true;
}
