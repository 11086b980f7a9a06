#pragma once
// Observer of entity life and of game events announced through the registry.
// Every operation is empty by default.

#include <cstdint>

#include "gd/core/GdListenerList.h"

class CGdBuilding;
class CGdEntity;
class CGdFigure;
class CGdPlayerBase;

class CGdIdAdministrationListener : public virtual CGdListener {
 public:
  ~CGdIdAdministrationListener() override = default;
  virtual void OnPlayerLeavesMap(CGdPlayerBase* /*player*/) {}
  // The player's avatar was put elsewhere on the map (a portal, a travel stone).
  virtual void OnPlayerTeleport(CGdPlayerBase* /*player*/) {}
  virtual void OnAdministrationDestroyed() {}
  virtual void OnSkipCutscene() {}
  virtual void OnStateChanged(uint32_t /*newState*/, uint32_t /*oldState*/) {}
  virtual void OnBuildingOwnerChanged(CGdBuilding* /*building*/) {}
  // The old team is in the low byte.
  virtual void OnTeamChanged(CGdEntity* /*entity*/, uint32_t /*oldTeam*/) {}
  virtual void OnLootChanged(CGdEntity* /*entity*/) {}
  virtual void OnEntityCreate(CGdEntity* /*entity*/) {}
  virtual void OnEntityDestroy(CGdEntity* /*entity*/) {}
  virtual void OnFigureOwnerChanged(CGdFigure* /*figure*/) {}
  virtual void OnScriptTagAdded(const char* /*tag*/, uint32_t /*entityId*/) {}
  virtual void OnHeroDeathExpired(CGdPlayerBase* /*player*/) {}
  virtual void OnPlayerGameOver(CGdPlayerBase* /*player*/) {}
  virtual void OnSpellHit(CGdEntity* /*source*/, CGdEntity* /*target*/, uint32_t /*spellId*/) {}
  virtual void OnSpellStarted(CGdEntity* /*target*/, CGdEntity* /*source*/, uint32_t /*spellId*/) {}
  virtual void OnSpellHitSecondary(CGdEntity* /*source*/, CGdEntity* /*target*/, uint32_t /*spellId*/) {}
  virtual void OnSpellImpact(uint32_t /*spellId*/, float /*x*/, float /*y*/, float /*z*/) {}
  virtual void OnEntityEffect(CGdEntity* /*source*/, CGdEntity* /*target*/, uint32_t /*spellId*/) {}
  virtual void OnSpellOnFigure(CGdFigure* /*figure*/, CGdEntity* /*spell*/) {}
  virtual void OnSpellCast(CGdEntity* /*caster*/, uint32_t /*spellId*/) {}
  virtual void OnShakingEarth(float /*a*/, float /*b*/, float /*c*/, double /*d*/) {}
};
