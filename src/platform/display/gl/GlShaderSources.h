#pragma once
// The GLSL sources of the shader families: built in from the source tree's
// shaders folders, and registered by tests and tools.

#include <string>

// Null when no source has the family's name.
const std::string* GlFindShaderSource(const std::string& family);
