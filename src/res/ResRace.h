#pragma once
// A race of figures and buildings.

#include <array>
#include <cstdint>
#include <vector>

class CBaseStreamInput;

struct SResRace {
  SResRace() = default;
  // Throws std::runtime_error on a version other than 1.
  explicit SResRace(CBaseStreamInput& in);

  uint8_t GetID() const { return ID; }
  uint8_t GetByte2() const { return Bytes2to4[0]; }
  uint8_t GetByte3() const { return Bytes2to4[1]; }
  uint8_t GetByte4() const { return Bytes2to4[2]; }
  uint8_t GetSearchRange() const { return SearchRange; }
  uint8_t GetByte6() const { return Byte6; }
  uint8_t GetHatePercent() const { return HatePercent; }
  uint8_t GetFlags() const { return Flags; }
  uint8_t GetByte9() const { return Bytes9to10[0]; }
  uint8_t GetByte10() const { return Bytes9to10[1]; }
  uint8_t GetByte14() const { return Bytes14to17[0]; }
  uint8_t GetByte17() const { return Bytes14to17[3]; }
  uint16_t GetWord18() const { return Words18to22[0]; }
  uint16_t GetWord20() const { return Words18to22[1]; }
  uint16_t GetWord22() const { return Words18to22[2]; }
  float GetFactor() const { return Factor; }
  const std::vector<uint32_t>& GetAbilities() const { return Abilities; }

  bool HasFlag1() const { return (Flags & 0x02) != 0; }
  bool HasFlag2() const { return (Flags & 0x04) != 0; }
  bool HasFlag3() const { return (Flags & 0x08) != 0; }
  bool HasFlag4() const { return (Flags & 0x10) != 0; }
  bool HasFlag5() const { return (Flags & 0x20) != 0; }
  bool HasFlag6() const { return (Flags & 0x40) != 0; }
  bool HasMask(uint16_t mask) const { return (Mask & mask) != 0; }

  uint8_t Version = 0;
  uint8_t ID = 0;
  std::array<uint8_t, 3> Bytes2to4{};
  uint8_t SearchRange = 0;
  uint8_t Byte6 = 0;
  uint8_t HatePercent = 0;
  uint8_t Flags = 0;
  std::array<uint8_t, 2> Bytes9to10{};
  uint16_t Mask = 0;
  std::array<uint8_t, 4> Bytes14to17{};
  std::array<uint16_t, 3> Words18to22{};
  float Factor = 0.0f;
  std::vector<uint32_t> Abilities;
};
