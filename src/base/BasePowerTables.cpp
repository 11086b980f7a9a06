/*
 * Fills two lookup tables on first use, inside a function-local static, and answers fast base-2
 * powers and logarithms from them. Both functions split their argument into a whole exponent and a
 * fraction, round the fraction to a table index and recombine the two, after handling the special
 * values.
 */
#include "base/BasePowerTables.h"

#include <array>
#include <cmath>
#include <limits>

namespace {

struct SPowerTables {
  std::array<float, kBasePowerTableSize> exp2{};
  std::array<float, kBasePowerTableSize + 1> log2{};
  SPowerTables() {
    for (uint32_t i = 0; i < kBasePowerTableSize; ++i) exp2[i] = static_cast<float>(std::exp2(double(i) / 4096.0));
    for (uint32_t i = 0; i <= kBasePowerTableSize; ++i) log2[i] = static_cast<float>(std::log2(1.0 + double(i) / 4096.0));
  }
};

const SPowerTables& PowerTables() {
  static const SPowerTables tables;
  return tables;
}

}  // namespace

const float* BaseExp2Table() { return PowerTables().exp2.data(); }
const float* BaseLog2Table() { return PowerTables().log2.data(); }

float BaseFastExp2(float x) {
  if (std::isnan(x)) return x;
  // Beyond these the result is 0 or infinite in single precision anyway; the
  // guard keeps the integer conversion below defined.
  if (x < -160.0f) return 0.0f;
  if (x > 160.0f) return std::numeric_limits<float>::infinity();
  const float n = std::nearbyint(x - 0.49987793f);
  // For x = -0.25, n is -1 and k is 0.75 * 4096 = 3072, giving 2^0.75 * 2^-1.
  const int k = static_cast<int>(std::nearbyint((x - n) * 4096.0f)) & 4095;
  return std::ldexp(PowerTables().exp2[static_cast<size_t>(k)], static_cast<int>(n));
}

float BaseFastLog2(float x) {
  if (!(x > 0.0f)) return std::isnan(x) ? x : -std::numeric_limits<float>::infinity();
  if (std::isinf(x)) return x;
  int exponent = 0;
  const float mantissa = std::frexp(x, &exponent);  // [0.5, 1)
  // For x = 6, frexp gives 0.75 and exponent 3, so the index is 2048 and the result 2 + log2(1.5),
  // about 2.585.
  const auto index = static_cast<size_t>(std::lround((mantissa * 2.0f - 1.0f) * 4096.0f));
  return float(exponent - 1) + PowerTables().log2[index];
}
