#pragma once
// Rebuilds saved actions and conditions from their records: reads the type
// id and lets the class's stream constructor read the rest. One fixed switch
// over the ids per factory.
//
// A record carries no length, so an id whose class cannot be built leaves the
// rest of the stream unreadable: the load ends with an error naming the
// factory and the id. Only the Lua test condition (62), which saves nothing
// after its id, yields nothing while the stream stays in step; its owner may
// drop it.

#include <memory>

class CBaseStreamInput;
class CGdListenerLoadSaveLoad;
class CScriptAction;
class CScriptCondition;

std::unique_ptr<CScriptAction> CreateScriptActionFromStream(CBaseStreamInput& in);
std::unique_ptr<CScriptCondition> CreateScriptConditionFromStream(CBaseStreamInput& in, CGdListenerLoadSaveLoad* load);
