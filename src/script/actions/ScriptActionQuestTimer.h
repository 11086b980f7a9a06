#pragma once
// The actions of a mission's progress on screen: quest states, the
// on-screen countdown, a line of on-screen text, the end of the game for a
// whole team, and the record-only weapons action of old savegames. Ids and
// fields in ScriptActionQuestTimer.cpp.

#include <cstdint>
#include <memory>

class CBaseStreamInput;
class CLuaBindings;
class CScriptAction;

// The record of a type of this family, or null for another type.
std::unique_ptr<CScriptAction> CreateScriptActionQuestTimer(uint32_t type, CBaseStreamInput& in);
void ScriptBindQuestTimerActions(CLuaBindings& b);
