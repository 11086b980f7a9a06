#pragma once
// A four-part version number as display drivers report theirs: the parts are
// kept low part first, so that the whole compares as one 64-bit number.

#include <cstdint>
#include <string>

struct SBaseVersion {
  uint16_t build = 0;
  uint16_t subversion = 0;
  uint16_t version = 0;
  uint16_t product = 0;

  uint64_t ToU64() const {
    return (static_cast<uint64_t>(product) << 48) | (static_cast<uint64_t>(version) << 32) |
           (static_cast<uint64_t>(subversion) << 16) | build;
  }
  static SBaseVersion FromU64(uint64_t value);

  // "product.version.subversion.build", e.g. "6.14.11.6921".
  std::string ToString() const;
  // Four decimal numbers of 16 bits, product first, separated by one character
  // each (any character). True when all four were read; parts before a failure
  // keep what was read and the rest are 0.
  bool FromString(const std::string& text);

  bool operator==(const SBaseVersion& o) const { return ToU64() == o.ToU64(); }
  bool operator<(const SBaseVersion& o) const { return ToU64() < o.ToU64(); }
  bool operator<=(const SBaseVersion& o) const { return ToU64() <= o.ToU64(); }
};
