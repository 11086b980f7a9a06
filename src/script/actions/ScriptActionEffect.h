#pragma once
// The actions that decorate the local screen: visual effects on tagged
// entities, 2D and positioned sounds, fog-of-war circles, minimap alerts, a
// video, the fade-in, the shadow switch of the game settings, and the
// message box record. Ids and fields in ScriptActionEffect.cpp.

#include <cstdint>
#include <memory>

class CBaseStreamInput;
class CLuaBindings;
class CScriptAction;

// The record of a type of this family, or null for another type.
std::unique_ptr<CScriptAction> CreateScriptActionEffect(uint32_t type, CBaseStreamInput& in);
void ScriptBindEffectActions(CLuaBindings& b);
