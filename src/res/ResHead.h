#pragma once
// A head (face) for the avatar or a hero.

#include <cstdint>
#include <string>

#include "res/ResLocaStrings.h"
#include "res/ResModelList.h"

class CBaseStreamInput;

class CResHead : public CResLocaStrings {
 public:
  CResHead() = default;
  // Reads versions 1 and 2; throws std::runtime_error on any other.
  explicit CResHead(CBaseStreamInput& in);

  uint32_t GetID() const { return m_id; }
  // 0x01 always; version 2 adds the bit of its head kind (1 0x01, 2 0x02, 3 0x04, 4 0x08).
  uint8_t GetKindFlags() const { return m_kindFlags; }
  bool IsSelectable() const { return m_selectable != 0; }
  bool IsFemale() const { return m_female != 0; }
  std::string GetAnimationSet() const { return m_animationSet; }
  const CResModelList& GetModels() const { return m_models; }

 private:
  uint8_t m_version = 0;
  uint32_t m_id = 0;
  uint8_t m_kindFlags = 1;
  uint32_t m_selectable = 0;
  uint32_t m_female = 0;
  std::string m_animationSet;
  CResModelList m_models;
};
