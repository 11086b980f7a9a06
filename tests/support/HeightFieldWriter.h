#pragma once
// Builds height-field records for fixtures: the old form without magic and
// versions 1 and 2, with every level of maxima computed here independently of
// the engine.

#include <cstdint>
#include <string>
#include <vector>

struct STestHeightField {
  uint32_t width = 0;
  uint32_t height = 0;
  float extentX = 0.0f;
  float extentY = 0.0f;
  uint64_t changeCounter = 0;
  std::vector<float> heights;  // level 0, row by row
};

// Every level, level 0 first: level 1 the highest corner of each cell
// (wrapping), then maxima of 2 x 2 blocks halving down to one sample.
std::vector<std::vector<float>> TestHeightPyramid(const STestHeightField& f);

// Version 0 writes the old form. `sampleCountDelta` forges the stored count.
std::string WriteTestHeightField(const STestHeightField& f, uint32_t version, int32_t sampleCountDelta = 0);
