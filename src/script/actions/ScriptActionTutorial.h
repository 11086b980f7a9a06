#pragma once
// The tutorial's actions: texts said and solved, named states set and
// cleared, the screen marker, and the item-delete switch (which nothing
// reacts to). Each only calls the runtime's tutorial forwarding; without a
// tutorial listener, and in networked sessions, they do nothing.

#include <cstdint>
#include <memory>

class CBaseStreamInput;
class CLuaBindings;
class CScriptAction;

std::unique_ptr<CScriptAction> CreateScriptActionTutorial(uint32_t type, CBaseStreamInput& in);
void ScriptBindTutorialActions(CLuaBindings& b);
