/*
 * Packs and creates GUIDs, and reads a host name and port out of an x-directplay address.
 */
#include "net/NetTypes.h"

#include <cstdlib>
#include <random>

// Earlier fields and bytes fill the lower bits: data2 = 0x1122 and data3 = 0x3344 give words[1] =
// 0x33441122.
void SNetGuid::GetWords(uint32_t words[4]) const {
  words[0] = data1;
  words[1] = uint32_t(data2) | (uint32_t(data3) << 16);
  for (int i = 0; i < 2; ++i) {
    words[2 + i] = uint32_t(data4[4 * i]) | (uint32_t(data4[4 * i + 1]) << 8) | (uint32_t(data4[4 * i + 2]) << 16) |
                       (uint32_t(data4[4 * i + 3]) << 24);
  }
}

// Four 32-bit draws fill all 16 bytes; no version or variant bits are set.
SNetGuid SNetGuid::Create() {
  std::random_device device;
  SNetGuid g;
  g.data1 = device();
  const uint32_t w = device();
  g.data2 = uint16_t(w);
  g.data3 = uint16_t(w >> 16);
  for (int i = 0; i < 2; ++i) {
    const uint32_t v = device();
    for (int b = 0; b < 4; ++b) g.data4[4 * i + b] = uint8_t(v >> (8 * b));
  }
  return g;
}

// Parts are split at ';' and unknown keys are skipped, but a bad port fails the whole address.
// True needs at least one host name or port: "x-directplay:/hostname=a;port=2302" gives host "a"
// and port 2302.
bool SNetAddress::BuildFromUrl(const std::string& url) {
  const std::string prefix = "x-directplay:/";
  if (url.compare(0, prefix.size(), prefix) != 0) return false;
  bool any = false;
  size_t start = prefix.size();
  while (start < url.size()) {
    size_t end = url.find(';', start);
    if (end == std::string::npos) end = url.size();
    const std::string part = url.substr(start, end - start);
    const size_t eq = part.find('=');
    if (eq != std::string::npos) {
      const std::string key = part.substr(0, eq);
      const std::string value = part.substr(eq + 1);
      if (key == "hostname" && !value.empty()) {
        hostName = value;
        any = true;
      } else if (key == "port") {
        char* tail = nullptr;
        const unsigned long p = std::strtoul(value.c_str(), &tail, 10);
        if (value.empty() || *tail != '\0' || p == 0 || p > 65535) return false;
        port = uint32_t(p);
        any = true;
      }
    }
    start = end + 1;
  }
  return any;
}
