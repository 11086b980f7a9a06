#pragma once
// A building that no player builds: villages, ruins, monster lairs.

#include "res/ResBuildingBase.h"

class CResBuildingNPC : public CResBuildingBase {
 public:
  CResBuildingNPC() = default;
  // Throws std::runtime_error on a wrong version of either part.
  explicit CResBuildingNPC(CBaseStreamInput& in);
};
