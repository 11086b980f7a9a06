#pragma once
// The actions that widen what a player may build and use or change what an
// entity leaves as loot: building plans and upgrades, unit upgrades, travel
// stones, player kits, entity loot and the loot of stored unit information.
// Ids and fields in ScriptActionPlan.cpp.

#include <cstdint>
#include <memory>

class CBaseStreamInput;
class CLuaBindings;
class CScriptAction;

// The record of a plan or loot type, or null for another type.
std::unique_ptr<CScriptAction> CreateScriptActionPlan(uint32_t type, CBaseStreamInput& in);
void ScriptBindPlanActions(CLuaBindings& b);
