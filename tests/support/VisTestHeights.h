#pragma once
// The running game's terrain as the visual manager sees it, for the cameras
// tests build beside a visual world; null without one.

#include "vis/base/VisManager.h"

inline const CTrnHeightField* VisTestHeightField() {
  const CVisManager* manager = CVisManager::Instance();
  return manager ? manager->GetHeightField() : nullptr;
}
