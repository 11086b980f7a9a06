#pragma once
// The dev game folder's trees and grass textures, written with the tree
// runtime's writer and the tools' image writers.

#include <string>
#include <utility>
#include <vector>

// Where the dev game folder keeps its trees (records name "<folder><species>"
// without ".spt").
inline constexpr const char* kPlnDevTreeFolder = "base/gfx/trees/";
// The dev game folder's vegetation, (path below the game folder, bytes): the
// three species with their bark and composite textures beside them, and the
// blade texture that new grass names. Computed, so a rerun writes the same
// bytes.
std::vector<std::pair<std::string, std::string>> PlnDevVegetationFiles();
