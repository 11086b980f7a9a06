#pragma once
// A picture of the running game larger than the screen: cut into tiles of at
// most 1024 x 1024, each rendered off screen through a view of its own with
// an off-centre projection, then assembled into one image file or, above
// 4096 on a side, written as one file per tile.

#include <cstdint>
#include <string>

class CVisCameraController;

struct SVisScreenshotRequest {
  // Flag bits.
  static constexpr uint8_t kApplyDisplaySettings = 1u << 0;
  static constexpr uint8_t kApplyRenderSwitches = 1u << 1;
  static constexpr uint8_t kUseLight = 1u << 2;
  static constexpr uint8_t kApplyMaxDistance = 1u << 3;
  static constexpr uint8_t kListOption1 = 1u << 4;
  static constexpr uint8_t kListOption2 = 1u << 5;
  static constexpr uint8_t kTerrainLight = 1u << 6;
  static constexpr uint8_t kSceneOnly = 1u << 7;
  static constexpr uint32_t kFormatPng = 3;

  CVisCameraController* camera = nullptr;  // the game camera whose view the shot copies
  std::string fileName;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t format = kFormatPng;  // of the assembled picture
  uint32_t displaySettings[5] = {};
  uint32_t renderSwitches[2] = {~0u, ~0u};
  float light[12] = {0.57735f, 0.57735f, 0.57735f, 0.9f, 0.7f, 0.5f, 0.1f, 0.3f, 0.5f, 0.05f, 0.03f, 0.01f};
  float maxDistance = 0.0f;
  uint8_t flags = kListOption1;
};

// The tiles of a shot: the size rounded down to whole tiles above 1024,
// their counts, the tile target's size and whether every tile is a file.
struct SVisScreenshotTiles {
  uint32_t width = 0, height = 0;
  uint32_t columns = 0, rows = 0;
  uint32_t tileWidth = 0, tileHeight = 0;
  bool separateFiles = false;

  static SVisScreenshotTiles For(uint32_t width, uint32_t height);
  // "shot.png", tile 3 -> "shot_03.png".
  static std::string TileFileName(const std::string& fileName, uint32_t tile);
};
