#pragma once
// A shader family: one GLSL source whose programs differ by their defines.
// The library that defines a family's materials keeps the source beside them
// (its shaders folder, embedded at configure time as kShaderFamily<Name> in
// "<folder>/shaders/ShaderFamilies.h") and hands it to the device in every
// program record it makes.

#include <string_view>

struct SDspShaderFamily {
  const char* name;
  std::string_view source;
};
