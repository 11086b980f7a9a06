#pragma once
// The numbers behind one figure ability of a parameter kind (life stealing,
// regeneration, auras ...). What A and B hold depends on the kind: a float,
// two 16-bit halves (the first value in the low half) or a plain word.

#include <bit>
#include <cstdint>

struct SResAbilityParameter {
  static SResAbilityParameter FromFloats(uint8_t kind, float a, float b = 0.0f) {
    return {kind, std::bit_cast<uint32_t>(a), std::bit_cast<uint32_t>(b)};
  }
  static uint32_t Halves(uint32_t low, uint32_t high) { return (low & 0xFFFF) | ((high & 0xFFFF) << 16); }

  float GetFloatA() const { return std::bit_cast<float>(A); }
  float GetFloatB() const { return std::bit_cast<float>(B); }
  uint16_t GetLowA() const { return static_cast<uint16_t>(A); }
  uint16_t GetHighA() const { return static_cast<uint16_t>(A >> 16); }

  uint8_t Kind = 0;  // a type index for damage gain, effect bonus, resistance and kill result
  uint32_t A = 0;
  uint32_t B = 0;
};
