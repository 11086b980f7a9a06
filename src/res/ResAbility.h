#pragma once
// An ability type of the game data (its behaviour lives in the ability classes).

#include <cstdint>
#include <string>

#include "res/ResLocaStrings.h"

class CBaseStreamInput;

class CResAbility : public CResLocaStrings {
 public:
  CResAbility() = default;
  // Reads versions 1 and 2; throws std::runtime_error on any other.
  explicit CResAbility(CBaseStreamInput& in);

  uint8_t GetVersion() const { return m_version; }
  uint32_t GetID() const { return m_id; }
  // Bit 0: not listed in tooltips.
  uint8_t GetFlags() const { return m_flags; }
  std::string GetFirstText() const { return m_firstText; }
  std::string GetSecondText() const { return m_secondText; }

 private:
  uint8_t m_version = 0;
  uint32_t m_id = 0;
  uint8_t m_flags = 0;
  std::string m_secondText;
  std::string m_firstText;
};
