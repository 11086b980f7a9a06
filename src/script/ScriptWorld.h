#pragma once
// What the script runtime reads of the running game's entities and players.
// Several answers wait for subsystems that are still being built; each waits
// here, in one place:
// - a player's campaign variables and avatar come from its role-playing
//   record (CRPGData);
// - an entity's facing is read off its transform until figures keep theirs;
// - a map object's type is 0 until map objects exist;
// - a health change is told to nobody until figures and buildings have their
//   listeners.

#include <cstdint>
#include <string>

class CGdEntity;
class CRPGData;
class CRPGScriptData;

// The campaign record of a player entity (category 7; with `clans` also a
// computer clan, category 11), or null.
CRPGData* ScriptGetPlayerData(CGdEntity* entity, bool clans = false);
// The campaign variables of the player the tag names, or null.
CRPGScriptData* ScriptFindPlayerVariables(const std::string& tag, bool clans = false);

// The entity's script tag, or empty.
std::string ScriptEntityTag(const CGdEntity& entity);
// The entity's facing about the vertical axis, in radians; 0 for entities
// without a place.
float ScriptEntityAngle(const CGdEntity& entity);
// The type of a map object (category 3), 0 for anything else.
uint32_t ScriptObjectType(const CGdEntity& entity);
// Tells the entity's listeners that its health changed as after a hit.
void ScriptNotifyHealthChanged(CGdEntity& entity);

// Whether a tag or map name may become part of a path: not empty, and no
// separator, "..", ':' or control character.
bool ScriptIsSafeName(const std::string& name);
