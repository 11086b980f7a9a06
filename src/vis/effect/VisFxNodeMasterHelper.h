#pragma once
// The slot mapper of visual effects: a slot an effect file names after one
// of the 30 attachment links ("HealthBar" ... "AttachedBody") becomes the
// bone that the model's animation set gives that link, the source set for
// side 0 and the destination set for side 1. Other names, other sides and
// a side without a set keep the name.

#include <string>

#include "fx/FxNodeMaster.h"

class CDrwNode;
class CVisAnimationSet;

class CVisFxNodeMasterHelper : public CFxNodeMasterHelper {
 public:
  CVisFxNodeMasterHelper(const CVisAnimationSet* source = nullptr, const CVisAnimationSet* destination = nullptr)
      : m_source(source), m_destination(destination) {}

  std::string MapSlotName(const std::string& name, int32_t side) override;


 private:
  const CVisAnimationSet* m_source;
  const CVisAnimationSet* m_destination;
};

// The animation set of a figure visual (null for other nodes and figures
// without one).
const CVisAnimationSet* VisFxAnimationSetOf(const CDrwNode* visual);
