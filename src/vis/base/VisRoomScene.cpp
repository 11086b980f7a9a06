/*
 * Answers a room's questions about its surroundings by casting the scene it was built on to the
 * room interface and following pointers from there. The scene functions go through the services or
 * world lookup, while rooms without a scene node pass a stored context instead. A missing link
 * ends the chain with null or defaults, so callers must test the pointers they get.
 */
#include "vis/base/VisRoomScene.h"

#include "gd/GdMain.h"
#include "gd/world/GdWorld.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisSettings.h"
#include "vis/base/VisWorld.h"

// The dynamic_cast gives null both for a null scene and for one of another class, so neither needs
// its own test.
CVisManager* VisServicesOf(const IDrwRenderScene* scene) {
  const auto* rooms = dynamic_cast<const IVisRoomScene*>(scene);
  return rooms ? rooms->GetServices() : nullptr;
}

IVisWorld* VisWorldOf(const IDrwRenderScene* scene) {
  const auto* rooms = dynamic_cast<const IVisRoomScene*>(scene);
  return rooms ? rooms->GetWorld() : nullptr;
}

SVisRoomContext VisRoomContextOf(const IDrwRenderScene* scene) {
  const auto* rooms = dynamic_cast<const IVisRoomScene*>(scene);
  return rooms ? SVisRoomContext{rooms->GetServices(), rooms->GetWorld()} : SVisRoomContext{};
}

const CTrnHeightField* VisHeightFieldOf(const IDrwRenderScene* scene) {
  const IVisWorld* world = VisWorldOf(scene);
  const CGdMain* game = world ? world->GetGdMain() : nullptr;
  const CGdWorld* gdWorld = game ? game->GetWorld() : nullptr;
  return gdWorld ? &gdWorld->GetHeightField() : nullptr;
}

const CVisTime* VisTimeOf(const IDrwRenderScene* scene) {
  const CVisManager* services = VisServicesOf(scene);
  return services ? services->GetClock() : nullptr;
}

const CVisTime* VisTimeOf(const SVisRoomContext& context) {
  return context.services ? context.services->GetClock() : nullptr;
}

// The world wins even when services are present: with both set, the manager's generator does not
// advance.
CFastRandom* VisRandomOf(const SVisRoomContext& context) {
  if (context.world) return &context.world->GetRandom();
  return context.services ? &context.services->GetRandom() : nullptr;
}

const SVisSettings& VisSettingsOf(const IDrwRenderScene* scene) {
  static const SVisSettings kDefaults;
  const CVisManager* services = VisServicesOf(scene);
  return services ? services->GetSettings() : kDefaults;
}

// Hands out null where the reading variant falls back to its shared defaults, so no caller can
// write into those.
SVisSettings* VisEditSettingsOf(const IDrwRenderScene* scene) {
  CVisManager* services = VisServicesOf(scene);
  return services ? &services->GetSettings() : nullptr;
}
