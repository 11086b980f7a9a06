#pragma once
// An effect player that plays nothing and writes each request as a line, for
// tests of the layers above the sound system:
//   "2d <tag> <file> <loops>"
//   "3d <tag> <file> at <x y z> <max> <min> <loops> <volume> <rate> <mode>"
//   "amb <tag> <file> <loops> <volume>"

#include <cstdio>
#include <string>
#include <vector>

#include "snd/SndSfxManager.h"

class CTestSfxRecorder final : public ISndSfxManager {
 public:
  uint32_t PlaySound2D(uint32_t tag, const std::string& fileName, int32_t loops) override {
    lines.push_back("2d " + Tag(tag) + " " + fileName + " " + std::to_string(loops));
    return ++handles;
  }
  uint32_t PlaySound3D(uint32_t tag, const std::string& fileName, float x, float y, float z, float maxDistance,
                       float minDistance, int32_t loops, float volume, float rate, int32_t playMode) override {
    char text[192];
    std::snprintf(text, sizeof text, " at %g %g %g %g %g %d %g %g %d", double(x), double(y), double(z),
                  double(maxDistance), double(minDistance), loops, double(volume), double(rate), playMode);
    lines.push_back("3d " + Tag(tag) + " " + fileName + text);
    return ++handles;
  }
  uint32_t PlayAmbience(uint32_t tag, const std::string& fileName, int32_t loops, float volume) override {
    char text[64];
    std::snprintf(text, sizeof text, " %d %g", loops, double(volume));
    lines.push_back("amb " + Tag(tag) + " " + fileName + text);
    return ++handles;
  }
  static std::string Tag(uint32_t tag) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
      if (const char c = static_cast<char>((tag >> shift) & 0xFF)) text += c;
    return text;
  }

  std::vector<std::string> lines;
  uint32_t handles = 0;
};
