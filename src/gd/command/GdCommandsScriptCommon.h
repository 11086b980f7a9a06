#pragma once
// What the script command files share: finding players and teams by name,
// walking the entities of a tag, and removing a figure for good.

#include <cstdint>
#include <string>

#include "gd/core/GdServices.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdScriptGroup.h"

class CGdFigure;
class CGdPlayerBase;

namespace gdscript {

// The player (category 7) or, unless `playersOnly`, computer clan (11) of the
// tag; null otherwise.
CGdPlayerBase* FindPlayer(const std::string& tag, bool playersOnly = false);
// The entity of the tag, or null.
CGdEntity* TaggedEntity(const std::string& tag);
// The team number of the name; 0 for an unknown name.
uint8_t TeamNumber(const std::string& name);
// Out of the owner's counts, death with cause 2, then deleted.
void VanishFigure(CGdFigure& figure);
// Killed with cause 2 and deleted (no count changes).
void RemoveFigure(CGdFigure& figure);
// Out of every hate list, and its own hate emptied.
void ClearAllHate(CGdEntity& entity);

// Calls fn for each entity of the tag, a script group's members included.
template <class Fn>
void ForEachTagged(const std::string& tag, Fn&& fn) {
  if (!GetGdIdAdministration()) return;
  CGdScriptTagIterator it(tag);
  while (CGdEntity* entity = it.Next()) fn(*entity);
}

}  // namespace gdscript
