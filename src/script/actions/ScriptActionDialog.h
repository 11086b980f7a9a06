#pragma once
// The conversation actions: make an entity talkable, switch its dialog on
// or off, send the avatar to talk, and hand lines, answer choices and the
// end of a conversation to the interface. Ids and fields in
// ScriptActionDialog.cpp.

#include <cstdint>
#include <memory>
#include <string>

class CBaseStreamInput;
class CLuaBindings;
class CScriptAction;

// The record of a dialog type, or null for another type.
std::unique_ptr<CScriptAction> CreateScriptActionDialog(uint32_t type, CBaseStreamInput& in);
void ScriptBindDialogActions(CLuaBindings& b);

// A line's text in the action texts: whole up to 30 characters, else its
// first 30 and " (...)".
std::string ScriptShortenedText(const std::string& text);
