#pragma once
// Binding a table-driven action family to Lua: each Lua class needs a C++
// type of its own, made from the family's row finder and the type id.

#include <memory>
#include <string>
#include <vector>

#include "script/LuaBind.h"
#include "script/actions/ScriptActionRecord.h"

inline void ScriptActionSetArg(CScriptActionRecord& a, size_t field, const std::string& v) { a.Set(field, v); }
inline void ScriptActionSetArg(CScriptActionRecord& a, size_t field, uint32_t v) { a.Set(field, v); }
inline void ScriptActionSetArg(CScriptActionRecord& a, size_t field, int32_t v) {
  a.Set(field, static_cast<uint32_t>(v));
}
inline void ScriptActionSetArg(CScriptActionRecord& a, size_t field, float v) { a.SetFloat(field, v); }

template <uint32_t Type, const SScriptActionRow& (*RowOf)(uint32_t)>
class CScriptActionRowedOf : public CScriptActionRowed {
 public:
  CScriptActionRowedOf() : CScriptActionRowed(RowOf(Type)) {}
};

// Constructor arguments go into the fields named by `order`, in argument
// order: numbers truncated to the field's width, strings as given.
template <uint32_t Type, const SScriptActionRow& (*RowOf)(uint32_t), class... Args>
void BindScriptActionRow(CLuaBindings& b, const char* name, std::initializer_list<size_t> order) {
  using T = CScriptActionRowedOf<Type, RowOf>;
  const std::vector<size_t> fields(order);
  auto cls = b.Class<T>(name);
  cls.template Base<CScriptAction>();
  cls.template Constructor<Args...>([fields](const Args&... args) {
    auto a = std::make_unique<T>();
    size_t i = 0;
    (ScriptActionSetArg(*a, fields.at(i++), args), ...);
    return a;
  });
}

