#pragma once
// Figures, buildings, zones and players placed for the script's range and
// state conditions: each is made in the running game of a CScriptTestGame,
// tagged unless the tag is empty, and stands where it is given (x is the
// world x, y the world z).

#include <string>

#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/entity/GdFigure.h"
#include "gd/world/GdEntityZone.h"
#include "content/GdTestEntities.h"
#include "support/ScriptTestGame.h"

// What a placed figure is: its race, team, owner, task and unit.
struct SScriptTestFigure {
  std::string tag;
  float x = 0.0f;
  float y = 0.0f;
  bool alive = true;
  uint8_t race = 0;
  uint8_t team = 0;
  uint32_t owner = 0;
  uint32_t task = CGdFigure::kTaskUnit;
  uint32_t unitId = 0;
  uint32_t unitKind = 0;
};

inline CTestFigure* ScriptTestPlace(CScriptTestGame& game, const SScriptTestFigure& f) {
  CTestFigure* figure = game.Figure(f.tag, f.x, f.y);
  figure->alive = f.alive;
  figure->SetRace(f.race);
  if (f.team != 0) figure->SetTeam(f.team);
  figure->SetOwnerId(f.owner);
  figure->SetTask(f.task);
  figure->SetUnit(f.unitId, f.unitKind);
  return figure;
}

// A building of the type and flags (bit 0 finished), owned by the player id.
inline CTestBuilding* ScriptTestBuilding(CScriptTestGame& game, const std::string& tag, float x, float y,
                                         uint16_t type, uint8_t flags, uint32_t owner) {
  game.Main();
  auto* building = GdTestSpawn<CTestBuilding>(CGeoVector3(x, 0.0f, y), type, flags);
  building->SetOwner(owner);
  if (!tag.empty()) new CGdAspectNPCTag(building, tag);
  return building;
}

// A script zone: a circle of the radius around (x, y).
inline CGdEntityScriptZone* ScriptTestZone(CScriptTestGame& game, const std::string& tag, float x, float y,
                                           float radius) {
  game.Main();
  SGdZoneSphere sphere;
  sphere.radius = radius;
  auto* zone = GdTestSpawn<CGdEntityScriptZone>(CGeoVector3(x, 0.0f, y), sphere);
  new CGdAspectNPCTag(zone, tag);
  return zone;
}

// The id of the player entity the tag names (made by CScriptTestGame::Player).
inline uint32_t ScriptTestPlayerId(CScriptTestGame& game, const std::string& tag) {
  return game.Registry().GetEntityByScriptTag(tag)->GetId();
}
