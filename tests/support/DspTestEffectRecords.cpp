/*
 * Turns plain lists of effect parameters into a material record, keeping their order because
 * values are read by position.
 */
#include "support/DspTestEffectRecords.h"

#include <bit>

STestMaterialRecord TestEffectRecord(const STestEffectParameters& p) {
  STestMaterialRecord r;
  r.flags = p.flags;
  r.parameterVersion = p.parameterVersion;
  for (const auto& [key, file] : p.textures) r.textures.push_back({key, file, 0.0f});
  for (const auto& c : p.colors) r.colors.push_back({0, {c[0], c[1], c[2]}});
  // Scalars are stored as raw bits: 1.0f becomes 0x3F800000.
  for (float v : p.scalars) r.scalars.push_back({0, std::bit_cast<uint32_t>(v)});
  r.strings = p.strings;
  return r;
}
