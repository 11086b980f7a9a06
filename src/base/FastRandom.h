#pragma once
// The small random generator of effects, particles, plants, terrain and
// menus: a pure multiplicative congruential generator modulo 2^32. An odd
// seed gives the longest period; a seed of 0 stays 0. Not for the simulation.

#include <cstdint>

class CFastRandom {
 public:
  static constexpr uint32_t kMultiplier = 0xEA8965F5u;

  explicit CFastRandom(uint32_t seed = 1, uint32_t multiplier = kMultiplier) : m_state(seed), m_multiplier(multiplier) {}

  uint32_t NextRaw() {
    m_state *= m_multiplier;
    return m_state;
  }
  // state x 2^-32, in [0, 1) before rounding to float (which may give 1.0).
  float NextFloat() { return static_cast<float>(static_cast<double>(NextRaw()) * kScale); }
  // The state read as signed: [-0.5, 0.5).
  float NextSignedFloat() { return static_cast<float>(static_cast<double>(static_cast<int32_t>(NextRaw())) * kScale); }
  float NextSigned() { return NextSignedFloat(); }
  // minimum + (state x (maximum - minimum + 1)) >> 32, in 64 bits.
  int32_t NextInt(int32_t minimum, int32_t maximum) {
    const uint64_t range = static_cast<uint32_t>(static_cast<uint32_t>(maximum) - static_cast<uint32_t>(minimum) + 1u);
    return static_cast<int32_t>(static_cast<uint32_t>(minimum) + static_cast<uint32_t>((uint64_t(NextRaw()) * range) >> 32));
  }

  uint32_t GetState() const { return m_state; }
  void SetState(uint32_t state) { m_state = state; }

 private:
  static constexpr double kScale = 2.3283064365386963e-10;  // 2^-32

  uint32_t m_state;
  uint32_t m_multiplier;
};
