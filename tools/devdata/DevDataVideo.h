#pragma once
// The publisher's logo video of the dev game folder, which the game opens
// on: 3 s of 640 x 480 at 25 frames a second, a ring that grows out of the
// dark and a bar below it, written losslessly through FFmpeg (FFV1 4:2:0 in
// Matroska; the ".bik" name is the game's, the player goes by the content).

#include <string>

inline constexpr const char* kDevLogoVideo = "base/video/pub_logo.bik";
inline constexpr unsigned kDevLogoVideoWidth = 640;
inline constexpr unsigned kDevLogoVideoHeight = 480;
inline constexpr unsigned kDevLogoVideoFrames = 75;

std::string DevLogoVideoBytes();
