#pragma once
// The camera and cut-scene actions: still, isometric, third-person and
// track cameras, cut-scene mode, and the lines figures speak or shout. Ids
// and fields in ScriptActionCutScene.cpp.

#include <cstdint>
#include <memory>
#include <string>

class CBaseStreamInput;
class CGdEntity;
class CLuaBindings;
class CScriptAction;

// The record of a type of this family, or null for another type.
std::unique_ptr<CScriptAction> CreateScriptActionCutScene(uint32_t type, CBaseStreamInput& in);
void ScriptBindCutSceneActions(CLuaBindings& b);

// The speech file's path without extension for the entity and the name:
// the first that exists of root + gender folder ("female/" or "male/" for a
// figure, nothing for other entities) + name and root + name over the four
// data roots, else the last root's + name. The step's line length and the
// bars that play the line look the file up alike.
std::string ScriptSpeechPath(const CGdEntity* entity, const std::string& name, const std::string& extension);
// How long a spoken line of the speaker runs, in seconds, as the cut-scene
// bar presents it: the length of the speaker's voice file for the text tag
// (figures and objects; ScriptSpeechPath), 5 seconds without one, and half a
// second after it. Networked
// games always answer 5.5: peers may hold other speech files.
// A text tag holding a slash, a backslash, a colon or ".." has no speech, so that a map's
// script cannot name files outside the speech folders.
float ScriptCutSceneLineSeconds(const std::string& speakerTag, const std::string& textTag, bool networked);
// Whether a text tag may name a speech file (see above).
bool ScriptIsSpeechTag(const std::string& textTag);
