#pragma once
// Tree files written with the tree runtime's own writer: one that holds every
// section (the reader's tests and the fuzz seeds) and the three dev species.

#include <string>
#include <vector>

#include "pln/TreeRT/TreeFile.h"

// The text of a spline through the points (x, y), tangents along the chords.
std::string PlnTestSplineText(float min, float max, float variance, const std::vector<std::pair<float, float>>& points);

STreeFileDescription PlnTestFullTree();
// A conifer whose twigs are fronds.
STreeFileDescription PlnTestConifer();
// A broadleaf with two leaf textures, one flagged for the outer leaves.
STreeFileDescription PlnTestBroadleaf();
// A bush with a shadow projection and collision objects.
STreeFileDescription PlnTestBush();

struct SPlnTestSpecies {
  const char* fileName;
  STreeFileDescription (*make)();
};
// The three dev species and the names of their files.
const std::vector<SPlnTestSpecies>& PlnTestSpecies();

