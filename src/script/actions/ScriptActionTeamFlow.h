#pragma once
// The actions that move figures, buildings and players between owners and
// teams, change heroes, fraction and campaign switches, move the campaign to
// another map and end the game. Ids and fields in ScriptActionTeamFlow.cpp.

#include <cstdint>
#include <memory>

class CBaseStreamInput;
class CLuaBindings;
class CScriptAction;

// The record of a team or game-flow type, or null for another type.
std::unique_ptr<CScriptAction> CreateScriptActionTeamFlow(uint32_t type, CBaseStreamInput& in);
void ScriptBindTeamFlowActions(CLuaBindings& b);
