#pragma once
// Base of the player entities (category 7): human and computer players.

#include <cstdint>

#include "gd/GdEntity.h"

class CRPGData;

class CGdPlayerBase : public CGdEntity {
 public:
  static constexpr uint32_t kTypeComputer = 2;

  CGdPlayerBase(uint32_t type, CRPGData* rpgData)
      : CGdEntity(kGdCategoryPlayer, 0), m_type(type), m_rpgData(rpgData) {}

  uint32_t GetType() const { return m_type; }
  bool IsComputerPlayer() const { return m_type == kTypeComputer; }
  // The party's role-playing data, or null.
  CRPGData* GetRPGData() const { return m_rpgData; }

 private:
  uint32_t m_type;
  CRPGData* m_rpgData;  // not owned yet
};
