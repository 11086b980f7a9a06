#pragma once
// The scene the rooms of the visual world (figures, objects, buildings,
// effects, overlays, nodes) are built on. Besides the draw index it hands
// them their context: the manager's services (the registry of twins, the
// resource caches, team colours, timed effects) and the running world.
// Rooms read both from the scene they are given, never from the manager's
// singleton, so that a room sees exactly the world that built it. It is
// the terrain's render scene: a scene with a terrain and a lighting
// environment hands every drawn entry the fog of war, the sun shadow, the
// bounced light, the atmosphere and the light parameters; one without them
// (a preview, a tool, a test) draws unlit by the terrain.

#include "trn/TrnRenderScene.h"

class CFastRandom;
class CTrnHeightField;
class CVisManager;
class CVisTime;
class IVisWorld;
struct SVisSettings;

class IVisRoomScene : public CTrnRenderScene {
 public:
  // Null while no manager serves the scene.
  virtual CVisManager* GetServices() const = 0;
  // Null without a visual main (a scene of the tools or the tests).
  virtual IVisWorld* GetWorld() const = 0;
};

// The services and the world of the scene a room was built on; null for no
// scene or a scene of a lower layer (which hands no context).
CVisManager* VisServicesOf(const IDrwRenderScene* scene);
IVisWorld* VisWorldOf(const IDrwRenderScene* scene);
// The terrain of the game the scene's world shows; null without one.
const CTrnHeightField* VisHeightFieldOf(const IDrwRenderScene* scene);

// The visual clock of the scene's services; null without services (or
// before the clock is made).
const CVisTime* VisTimeOf(const IDrwRenderScene* scene);

// The display switches of the scene's services; defaults without them.
const SVisSettings& VisSettingsOf(const IDrwRenderScene* scene);
// The switches to change; null without services (the change would outlive
// nothing).
SVisSettings* VisEditSettingsOf(const IDrwRenderScene* scene);

// The context of a room that is no node of a scene (an animation system, a
// mesh holder): handed by the node that owns it.
struct SVisRoomContext {
  CVisManager* services = nullptr;
  IVisWorld* world = nullptr;
};
SVisRoomContext VisRoomContextOf(const IDrwRenderScene* scene);
const CVisTime* VisTimeOf(const SVisRoomContext& context);

// The generator a room's visual draws take: its world's, else (a preview or
// a tool without a visual main) its services' own; null without either,
// and the room then draws nothing.
CFastRandom* VisRandomOf(const SVisRoomContext& context);
