#pragma once
// Points in records, checksums and dumps: three floats x, y, z.

#include <bit>
#include <cstdint>
#include <string>

#include "base/BaseStream.h"
#include "base/GeoVector3.h"
#include "gd/core/GdDump.h"

inline void GdWriteVector(CBaseStreamOutput& out, const CGeoVector3& v) {
  StreamWriteRun<float, float, float>(out, v.x, v.y, v.z);
}

inline CGeoVector3 GdReadVector(CBaseStreamInput& in) {
  CGeoVector3 v;
  v.x = StreamRead<float>(in);
  v.y = StreamRead<float>(in);
  v.z = StreamRead<float>(in);
  return v;
}

// "x, y, z" with the dumps' float form.
inline std::string GdFormatVector(const CGeoVector3& v) {
  return GdFormatFloat(v.x) + ", " + GdFormatFloat(v.y) + ", " + GdFormatFloat(v.z);
}

// The bit patterns of the three floats as unsigned decimal numbers, "x, y, z".
inline std::string GdFormatVectorBits(const CGeoVector3& v) {
  return std::to_string(std::bit_cast<uint32_t>(v.x)) + ", " + std::to_string(std::bit_cast<uint32_t>(v.y)) + ", " +
         std::to_string(std::bit_cast<uint32_t>(v.z));
}
