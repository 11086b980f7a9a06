/*
 * Reaches the height field through the registry's current world on each call and keeps nothing, so
 * a change of world takes effect immediately.
 */
#include "gd/entity/GdTerrain.h"

#include "base/GeoVector3.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/world/GdWorld.h"
#include "geo/TrnHeightField.h"

float GdTerrainHeightAt(float x, float z) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdWorld* world = registry ? registry->GetWorld() : nullptr;
  return world ? world->GetHeightField().GetHeightAtWorld(CGeoVector3(x, 0.0f, z)) : 0.0f;
}
