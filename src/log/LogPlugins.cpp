/*
 * Keeps the one record of installed plug-ins and wraps the session's uses of it. Each wrapper
 * reads the record at call time and falls back to null, 0 or no action when the slot or the
 * registry is missing.
 */
#include "log/LogPlugins.h"

#include "gd/core/GdServices.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdIdAdministration.h"

namespace {
SLogPlugins& Installed() {
  // Code only, like the simulation's plug-in record.
  static SLogPlugins plugins;
  return plugins;
}
}  // namespace

const SLogPlugins& LogGetPlugins() { return Installed(); }
// Copies the pointers only, so the installed objects must outlive their use. References from
// LogGetPlugins see the new record at once.
void LogInstallPlugins(const SLogPlugins& plugins) { Installed() = plugins; }

CGdEntity* LogGetPlayer(uint32_t id) {
  const ILogPlayers* players = LogGetPlugins().players;
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!players || !registry || id == 0) return nullptr;
  CGdEntity* e = registry->GetEntity(id);
  return e && players->IsPlayer(*e) ? e : nullptr;
}

CGdEntity* LogGetPlayerByGlobalPlayer(uint32_t globalPlayer) {
  const ILogPlayers* players = LogGetPlugins().players;
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!players || !registry) return nullptr;
  CGdEntityIterator it(*registry, kGdCategoryPlayer);
  while (CGdEntity* e = it.Next()) {
    // IsPlayer comes first, because GetGlobalPlayer may only be asked about entities the plug-in
    // knows as players.
    if (players->IsPlayer(*e) && players->GetGlobalPlayer(*e) == globalPlayer) return e;
  }
  return nullptr;
}

uint32_t LogGetGlobalPlayer(const CGdEntity& player) {
  const ILogPlayers* players = LogGetPlugins().players;
  // Without a plug-in the answer is 0, which a caller cannot tell from a global player numbered 0.
  return players ? players->GetGlobalPlayer(player) : 0;
}

CRPGData* LogGetRPGData(CGdEntity& player) {
  const ILogPlayers* players = LogGetPlugins().players;
  return players ? players->GetRPGData(player) : nullptr;
}

uint32_t LogGetOwner(uint32_t entityId) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdEntity* e = registry ? registry->GetEntity(entityId) : nullptr;
  return e ? e->GetOwner() : 0;
}

void LogSetScriptVariable(const std::string& name, const std::string& value, const std::string& tag) {
  if (ILogScripts* scripts = LogGetPlugins().scripts) scripts->SetVariableForTag(name, value, tag);
}
