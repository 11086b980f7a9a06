#pragma once
// Rebuilds saved actions and conditions from their records: reads the type
// id and lets the class's stream constructor read the rest. One fixed switch
// over the ids per factory.
//
// A record carries no length, so an id whose class cannot be built leaves the
// rest of the stream unreadable: the load ends with an error naming the
// factory and the id. Only the Lua test condition (62) of a chunk before
// version 3, which saved nothing after its id, yields nothing while the
// stream stays in step; its owner may drop it.

#include <cstdint>
#include <memory>

class CBaseStreamInput;
class CGdListenerLoadSaveLoad;
class CScriptAction;
class CScriptCondition;

std::unique_ptr<CScriptAction> CreateScriptActionFromStream(CBaseStreamInput& in);
// The version of the script chunk (4000) this build writes. Conditions read
// from an older chunk take that chunk's version: since version 3 the Lua test
// condition keeps its record.
inline constexpr uint8_t kScriptChunkVersion = 5;
inline constexpr uint8_t kScriptChunkVersionLuaTestRecord = 3;
// Since version 4 the chunk keeps the line countdown and the skip mark.
inline constexpr uint8_t kScriptChunkVersionCutSceneSkip = 4;
// Since version 5 it ends with the tutorial's answers and states.
inline constexpr uint8_t kScriptChunkVersionTutorial = 5;

std::unique_ptr<CScriptCondition> CreateScriptConditionFromStream(CBaseStreamInput& in, CGdListenerLoadSaveLoad* load,
                                                                  uint8_t chunkVersion = kScriptChunkVersion);
