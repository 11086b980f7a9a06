#include "platform/PlatformFloat.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#else
#include <cfenv>
#endif

namespace plat {

#if defined(__SSE2__)
namespace {
constexpr uint32_t kExceptionMasks = 0x1F80;  // invalid, denormal, divide, overflow, underflow, precision
constexpr uint32_t kRoundingBits = 0x6000;    // 00 = round to nearest
}  // namespace

void SetSimulationFloatMode() { _mm_setcsr((_mm_getcsr() & ~kRoundingBits) | kExceptionMasks); }

uint32_t GetFloatControl() { return _mm_getcsr(); }

void SetFloatControl(uint32_t control) { _mm_setcsr(control); }
#else
// Without SSE only the rounding can be chosen portably; exceptions do not trap
// by default.
void SetSimulationFloatMode() { std::fesetround(FE_TONEAREST); }

uint32_t GetFloatControl() { return static_cast<uint32_t>(std::fegetround()); }

void SetFloatControl(uint32_t control) { std::fesetround(static_cast<int>(control)); }
#endif

}  // namespace plat
