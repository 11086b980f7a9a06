#pragma once
// The simulation's deterministic random generator: three 16-bit words stepped
// by additions, exclusive-ors and rotations. Every chance decision of the
// simulation draws from one of these so that peers and replays agree.

#include <cstdint>

class CBaseStreamInput;
class CBaseStreamOutput;
class CBaseStreamTextOutput;
class CBaseChecksum32;

class CGtRandom {
 public:
  // The same words as seed 0.
  CGtRandom() { Reseed(0); }
  explicit CGtRandom(uint32_t seed) { Reseed(seed); }
  virtual ~CGtRandom() = default;
  CGtRandom(const CGtRandom&) = default;
  CGtRandom& operator=(const CGtRandom&) = default;

  void Reseed(uint32_t seed) {
    m_word1 = static_cast<uint16_t>(seed);
    m_word2 = static_cast<uint16_t>(seed + 1000);
    m_word3 = static_cast<uint16_t>(seed + 2000);
  }

  // One draw in 0..bound, both ends included. The scaled value stays in the
  // state and feeds the next draw, so the sequence depends on the bounds used.
  uint16_t Next(uint16_t bound) {
    const uint16_t w1 = static_cast<uint16_t>((m_word1 + m_word2) ^ m_word3);
    const uint16_t t = static_cast<uint16_t>(m_word2 + m_word3);
    m_word2 = RotateRight1(static_cast<uint16_t>(m_word2 ^ t));
    m_word3 = RotateRight1(t);
    m_word1 = bound == 0xFFFF ? w1 : static_cast<uint16_t>((uint32_t(bound) + 1) * w1 >> 16);
    return m_word1;
  }

  void SaveState(CBaseStreamOutput& out) const;
  void WriteCrc(CBaseChecksum32& crc) const;
  void LoadState(CBaseStreamInput& in);
  void Dump(CBaseStreamTextOutput& out) const;

  uint16_t GetWord1() const { return m_word1; }
  uint16_t GetWord2() const { return m_word2; }
  uint16_t GetWord3() const { return m_word3; }

 private:
  static uint16_t RotateRight1(uint16_t x) { return static_cast<uint16_t>((x >> 1) | ((x & 1) << 15)); }

  uint16_t m_word1 = 0;
  uint16_t m_word2 = 0;
  uint16_t m_word3 = 0;
};
