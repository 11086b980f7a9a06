#include "pln/TreeRT/TreeModel.h"

#include "pln/TreeRT/BranchNode.h"
#include "pln/TreeRT/TreeRTContext.h"

CLightingSettings::CLightingSettings() {
  branchMaterial = {0.8f, 0.8f, 0.8f, 0.2f, 0.2f, 0.2f, 0, 0, 0, 0, 0, 0, 0};
  leafMaterial = {1, 1, 1, 0.5f, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0, 0};
  frondMaterial = leafMaterial;
}

CTreeModel::CTreeModel() {
  // The rocking range's default follows the rocking parameters' default.
  windSettings.rockingRange = {-45.0f * windSettings.rockingParameters[0], 45.0f * windSettings.rockingParameters[0],
                               2.0f * windSettings.rockingParameters[1]};
}

CTreeModel::~CTreeModel() = default;

void CTreeModel::SetSeed(CTreeRTContext& context, int value) {
  if (value == 0) {
    context.Random().Seed(-1);
    seed = TreeTruncToInt(context.Random().Range(2.0f, 1000000.0f));
  } else if (value != 1) {
    seed = value;
  }
}

void CTreeModel::DeleteTransientData() {
  if (!transientIntact) return;
  root.reset();
  leafSettings.leafLods.clear();
  branchLevels.clear();
  transientIntact = false;
}
