#pragma once
// The building content builder: writes the model, clip and effect files
// that the modelled buildings, objects and deposits of the test game data
// name (GdTestBuildingModels.h), and the effects the building visuals start
// by name, into a folder (the working folder of a visual test).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CTestTempFolder;

struct STestModelLocator {
  uint32_t kind = 0;
  std::array<float, 3> at{0, 0, 0};
};

// A model file of one box from the ground to `height` (1 x 1 wide) with one
// drawable sub-mesh in a single colour and the given mesh locators; the
// sub-mesh of a plain box holds its sides and top, `skinned` adds a two-bone
// skeleton (bones "bone0" and "bone1") with its skin over a bare triangle.
// A `collisionHalf` above 0 adds the collision shape the simulation blocks
// the ground with: a square of that half size, `height` high.
std::string DspTestBoxModel(float height, const std::vector<STestModelLocator>& locators = {}, bool skinned = false,
                            const std::array<float, 3>& colour = {0.75f, 0.62f, 0.45f}, float collisionHalf = 0.0f);
// A clip of `length` seconds moving bone1, with address mode `mode` (1
// loops).
std::string DspTestClip(float length, uint32_t mode = 1);

// Every file of the modelled records. The hall's model is 4 m high with 12
// flame locators (kind 8) at x = 0..11, the overlay point (kind 10) at
// (0, 5, 0), night locators (kind 17) at (2, 3, 0) and (-2, 3, 0), a torch
// locator (kind 18) at (1, 2, 1) and flag locators (kind 9) at (3, 4, 0)
// and (-3, 4, 0). The roof and the tower are 4 m high, the site 1 m; the
// mill and the flags are skinned; the clip "vis/spin" lasts 2 s.
void DspTestWriteBuildingContent(const CTestTempFolder& folder);
// A burning building's flames that draw: "Effect_Building_Fire.xml" as two
// looping glows (orange flames, yellow embers) over a soft white glow
// texture, in place of the empty effect above.
void DspTestWriteBuildingFire(const CTestTempFolder& folder);
