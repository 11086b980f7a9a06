/*
 * Lets Lua scripts construct, hold and call C++ objects. Attach stores the bindings in the Lua
 * registry, and Publish then builds a metatable and a global class table for each bound class. A
 * script's call arrives in Dispatch, which has an overload chosen, the arguments converted, the
 * function invoked and its results pushed. Userdata reach an object through a shared handle, which
 * outlives the object while they need it and records whether Lua owns it. Lua errors skip C++
 * destructors, so work that may raise one runs in protected calls, apart from locals that need
 * cleaning up.
 */
#include "script/LuaBind.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

// A userdata's block: which handle it holds, and the object as its class's type.
struct SLuaUserdata {
  // Null while no reference is counted: before PushObject has finished and after ReleaseUserdata.
  SLuaHandle* handle;
  // The address as cls sees it, which can differ from the CLuaBound address; CastTo converts it
  // for a base class.
  void* typed;
  const CLuaClass* cls;
};

// One per object that Lua has seen: cleared by the object's destructor, freed
// when neither the object nor any userdata needs it any more.
struct SLuaHandle {
  // Null once the object is destroyed, which is how a call on a leftover userdata is detected.
  CLuaBound* object;
  uint32_t refs;  // userdata naming the handle
  // Set when a call returns the object as owned, cleared when an adopting parameter hands it to
  // C++.
  bool owned;     // Lua owns the object
};

namespace {
// Registry and metatable keys: only their addresses matter.
const char kBindingsKey = 0;
const char kClassKey = 0;

// Powers of two, and therefore exact as doubles.
constexpr double kTwo63 = 9223372036854775808.0;
constexpr double kTwo64 = 18446744073709551616.0;

// Our userdata at the index, or null for any other value. Never raises.
SLuaUserdata* ToUserdata(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TUSERDATA) return nullptr;
  // Nothing is pushed when there is no metatable, so returning here leaves the stack as it was.
  if (!lua_getmetatable(L, index)) return nullptr;
  lua_pushlightuserdata(L, const_cast<char*>(&kClassKey));
  // A raw read runs no metamethod and so cannot raise. A metatable made elsewhere lacks this key
  // and gives nil, which becomes a null cls.
  lua_rawget(L, -2);
  const void* cls = lua_touserdata(L, -1);
  lua_pop(L, 2);
  if (!cls) return nullptr;
  return static_cast<SLuaUserdata*>(lua_touserdata(L, index));
}

std::string TypeText(lua_State* L, int index) {
  if (const SLuaUserdata* ud = ToUserdata(L, index)) return ud->cls->GetName();
  return lua_typename(L, lua_type(L, index));
}

std::string ParamText(const SLuaParam& p) {
  switch (p.kind) {
    case ELuaParam::kNumber:
      return "number";
    case ELuaParam::kString:
      return "string";
    case ELuaParam::kObject:
    case ELuaParam::kAdopt:
      return p.cls->GetName();
  }
  return "?";
}

std::string FunctionText(const SLuaFunction& f) {
  return f.kind == ELuaFunction::kConstructor ? f.name : f.owner->GetName() + ":" + f.name;
}

// Types must agree without Lua's usual conversions: the string "5" doesn't fit a number parameter,
// nor 5 a string one, and nil fits nothing. An object of a derived class fits a base parameter. A
// destroyed object still matches, because its class is kept in the userdata; Run can then report
// the destruction instead of a missing overload.
bool Matches(lua_State* L, const SLuaOverload& o, int first, int count) {
  if (static_cast<int>(o.params.size()) != count) return false;
  for (int i = 0; i < count; ++i) {
    const SLuaParam& p = o.params[static_cast<size_t>(i)];
    const int index = first + i;
    switch (p.kind) {
      case ELuaParam::kNumber:
        if (lua_type(L, index) != LUA_TNUMBER) return false;
        break;
      case ELuaParam::kString:
        if (lua_type(L, index) != LUA_TSTRING) return false;
        break;
      case ELuaParam::kObject:
      case ELuaParam::kAdopt: {
        const SLuaUserdata* ud = ToUserdata(L, index);
        if (!ud || !ud->cls->IsA(p.cls)) return false;
        break;
      }
    }
  }
  return true;
}

// Lists what was given and what would be accepted, for example "no overload of A:F takes (string);
// it takes (number) or (number, number)".
std::string NoMatchText(lua_State* L, const SLuaFunction& f, int first, int count) {
  std::string text = "no overload of " + FunctionText(f) + " takes (";
  for (int i = 0; i < count; ++i) text += (i ? ", " : "") + TypeText(L, first + i);
  text += ")";
  for (size_t k = 0; k < f.overloads.size(); ++k) {
    text += k == 0 ? "; it takes (" : " or (";
    for (size_t i = 0; i < f.overloads[k].params.size(); ++i) {
      text += (i ? ", " : "") + ParamText(f.overloads[k].params[i]);
    }
    text += ")";
  }
  return text;
}

std::string DestroyedText(const SLuaFunction& f, const CLuaClass& cls, int argument) {
  return FunctionText(f) + ": argument #" + std::to_string(argument) + " is a " + cls.GetName() +
         " that was destroyed";
}
}  // namespace

// Drops the fraction and keeps the low 64 bits in two's complement: -1.5 becomes -1 and so
// 0xFFFFFFFFFFFFFFFF, and 2^64 + 4096 becomes 4096. NaN and the infinities give 0.
uint64_t LuaTruncateTo64(double value) {
  if (!std::isfinite(value)) return 0;
  const double t = std::trunc(value);
  // Tested before converting, because a double outside the int64_t range has no defined
  // conversion. The upper bound is exclusive, as 2^63 itself doesn't fit.
  if (t >= -kTwo63 && t < kTwo63) return static_cast<uint64_t>(static_cast<int64_t>(t));
  // Beyond 64 bits: the value modulo 2^64, which is exact for doubles.
  double m = std::fmod(t, kTwo64);
  // fmod keeps the sign of t, so a negative remainder is moved up: -2^63 - 2048 becomes 2^63 -
  // 2048.
  if (m < 0) m += kTwo64;
  if (m >= kTwo64) return 0;
  if (m >= kTwo63) return static_cast<uint64_t>(m - kTwo63) + (uint64_t(1) << 63);
  return static_cast<uint64_t>(m);
}

CLuaBound::~CLuaBound() {
  if (!m_luaHandle) return;
  m_luaHandle->object = nullptr;
  // With references left, the last ReleaseUserdata frees the handle instead.
  if (m_luaHandle->refs == 0) delete m_luaHandle;
}

// A class counts as its own base; a null target gives false.
bool CLuaClass::IsA(const CLuaClass* target) const {
  for (const CLuaClass* c = this; c; c = c->m_base) {
    if (c == target) return true;
  }
  return false;
}

// Goes one inheritance step at a time, since each cast may move the pointer: from C over B to A,
// it applies C's cast and then B's. Passing the root without meeting the target gives null.
void* CLuaClass::CastTo(void* typed, const CLuaClass* target) const {
  const CLuaClass* c = this;
  while (c && c != target) {
    typed = c->m_castToBase ? c->m_castToBase(typed) : nullptr;
    c = c->m_base;
  }
  return c ? typed : nullptr;
}

CLuaBindings::~CLuaBindings() = default;

CLuaClass& CLuaBindings::NewClass(const std::type_index& type, const std::string& luaName) {
  // Both the C++ type and the Lua name must be new, and this is checked before anything is
  // changed.
  if (m_byType.count(type) || FindByName(luaName)) {
    throw std::logic_error("CLuaBindings: class bound twice: " + luaName);
  }
  m_classes.push_back(std::make_unique<CLuaClass>());
  // The class lives behind a unique_ptr, so this reference, the pointers in m_byType and those
  // given to Lua survive growth of the vector.
  CLuaClass& cls = *m_classes.back();
  cls.m_name = luaName;
  m_byType[type] = &cls;
  return cls;
}

const CLuaClass* CLuaBindings::FindByName(const std::string& luaName) const {
  for (const auto& c : m_classes) {
    if (c->m_name == luaName) return c.get();
  }
  return nullptr;
}

bool CLuaBindings::IsOwnedByLua(const CLuaBound& object) {
  return object.m_luaHandle && object.m_luaHandle->owned;
}

bool CLuaBindings::IsReferencedByLua(const CLuaBound& object) {
  return object.m_luaHandle && object.m_luaHandle->refs > 0;
}

// --- Lua side -----------------------------------------------------------------

void CLuaBindings::Attach(lua_State* L) {
  // Protected because the registry writes can run out of memory, and a Lua error outside a
  // protected call ends the program.
  if (lua_cpcall(L, &AttachImpl, this) != 0) {
    lua_pop(L, 1);
    throw std::runtime_error("CLuaBindings::Attach: out of memory");
  }
}

int CLuaBindings::AttachImpl(lua_State* L) {
  auto* self = static_cast<CLuaBindings*>(lua_touserdata(L, 1));
  lua_pushlightuserdata(L, const_cast<char*>(&kBindingsKey));
  // Lua keeps a bare pointer, so the bindings must stay at this address as long as the state uses
  // them.
  lua_pushlightuserdata(L, self);
  lua_rawset(L, LUA_REGISTRYINDEX);
  // Prepared here so that PushValues can fetch the function by reference later, without an
  // allocation that might raise.
  lua_pushcfunction(L, &PushValuesImpl);
  self->m_pushRef = luaL_ref(L, LUA_REGISTRYINDEX);
  return 0;
}

// Null when Attach hasn't run on this state, since the lookup then finds nil.
CLuaBindings* CLuaBindings::FromState(lua_State* L) {
  lua_pushlightuserdata(L, const_cast<char*>(&kBindingsKey));
  lua_rawget(L, LUA_REGISTRYINDEX);
  auto* self = static_cast<CLuaBindings*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return self;
}

void CLuaBindings::PushObject(lua_State* L, const SLuaObjectRef& ref) {
  auto* ud = static_cast<SLuaUserdata*>(lua_newuserdata(L, sizeof(SLuaUserdata)));
  // lua_newuserdata returns uninitialised memory; null marks the block as holding no reference
  // yet.
  ud->handle = nullptr;
  ud->typed = ref.typed;
  ud->cls = ref.cls;
  // The reference is made by Publish, so a class must be published before its objects are pushed.
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref.cls->m_metatableRef);
  lua_setmetatable(L, -2);
  // Counted only now: a userdata without its metatable is never finalised.
  ud->handle = ref.object->m_luaHandle;
  // The handle must exist already: Run and SetGlobal create it before pushing, where a failed
  // allocation can still be thrown as a C++ exception.
  ++ud->handle->refs;
}

int CLuaBindings::PushValuesImpl(lua_State* L) {
  const auto& values = *static_cast<const std::vector<LuaValue>*>(lua_touserdata(L, 1));
  const int count = static_cast<int>(values.size());
  // A C function starts with limited stack room, so space for the results is reserved first; a
  // failure raises, and PushValues reports it as -1.
  luaL_checkstack(L, count + 1, "too many results");
  for (size_t i = 0; i < values.size(); ++i) {
    const LuaValue& v = values[i];
    if (const double* number = std::get_if<double>(&v)) {
      lua_pushnumber(L, *number);
    } else if (const std::string* text = std::get_if<std::string>(&v)) {
      lua_pushlstring(L, text->data(), text->size());
    } else if (const SLuaObjectRef* object = std::get_if<SLuaObjectRef>(&v)) {
      PushObject(L, *object);
    } else {
      lua_pushnil(L);
    }
  }
  return count;
}

// Answers the number of values pushed, or -1 with one value on top of the stack, nil or the error,
// for Dispatch to raise.
int CLuaBindings::PushValues(lua_State* L, const std::vector<LuaValue>& values) {
  CLuaBindings* self = FromState(L);
  if (!self) {
    lua_pushnil(L);
    return -1;
  }
  const int top = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, self->m_pushRef);
  lua_pushlightuserdata(L, const_cast<std::vector<LuaValue>*>(&values));
  if (lua_pcall(L, 1, LUA_MULTRET, 0) != 0) return -1;
  // lua_pcall has removed the function and its argument, so what lies above the old top is the
  // results.
  return lua_gettop(L) - top;
}

// Links parameters to their classes only when publishing, so a method may name a class that was
// bound after its own.
void CLuaBindings::Resolve(CLuaClass& cls) const {
  auto resolve = [&](SLuaFunction& f) {
    for (SLuaOverload& o : f.overloads) {
      for (SLuaParam& p : o.params) {
        if (!p.type || p.cls) continue;
        auto it = m_byType.find(std::type_index(*p.type));
        if (it == m_byType.end()) {
          throw std::logic_error("CLuaBindings: a parameter of " + FunctionText(f) + " is of an unbound class");
        }
        p.cls = it->second;
      }
    }
  };
  resolve(cls.m_constructor);
  for (auto& entry : cls.m_methods) resolve(*entry.second);
}

void CLuaBindings::Publish(lua_State* L) {
  for (const auto& c : m_classes) {
    // Done before entering Lua, because Resolve can throw and a C++ exception must not cross Lua's
    // C frames.
    if (!c->m_published) Resolve(*c);
  }
  if (lua_cpcall(L, &PublishImpl, this) != 0) {
    const char* text = lua_tostring(L, -1);
    // Copied before the pop, after which Lua may collect the string.
    std::string message = text ? text : "?";
    lua_pop(L, 1);
    throw std::runtime_error("CLuaBindings::Publish: " + message);
  }
}

int CLuaBindings::PublishImpl(lua_State* L) {
  auto* self = static_cast<CLuaBindings*>(lua_touserdata(L, 1));
  for (size_t i = 0; i < self->m_classes.size(); ++i) {
    CLuaClass* cls = self->m_classes[i].get();
    // Allows Publish to be called again after more classes were bound.
    if (cls->m_published) continue;
    // The objects' metatable: the class key, the collector, the methods of
    // the class and of its Lua bases (the nearest definition wins), and a
    // protection against scripts replacing any of it.
    lua_newtable(L);
    lua_pushlightuserdata(L, const_cast<char*>(&kClassKey));
    lua_pushlightuserdata(L, cls);
    lua_rawset(L, -3);
    lua_pushstring(L, cls->m_name.c_str());
    // With this field set, a script's getmetatable answers the class name, and its setmetatable
    // fails.
    lua_setfield(L, -2, "__metatable");
    lua_pushcfunction(L, &Collect);
    lua_setfield(L, -2, "__gc");
    lua_newtable(L);
    for (const CLuaClass* c = cls; c; c = c->m_base) {
      for (const auto& entry : c->m_methods) {
        lua_getfield(L, -1, entry.first.c_str());
        const bool known = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (known) continue;
        // Dispatch finds its function record through this upvalue, a bare pointer, so the record
        // must live as long as scripts can call it.
        lua_pushlightuserdata(L, entry.second.get());
        lua_pushcclosure(L, &Dispatch, 1);
        // Lua looks for __tostring in the metatable itself, not through __index, so the closure
        // goes there too. With the copy pushed, the stack holds metatable, methods, closure and
        // copy, which makes -4 the metatable.
        if (entry.first == "__tostring") {
          lua_pushvalue(L, -1);
          lua_setfield(L, -4, "__tostring");
        }
        lua_setfield(L, -2, entry.first.c_str());
      }
    }
    lua_setfield(L, -2, "__index");
    cls->m_metatableRef = luaL_ref(L, LUA_REGISTRYINDEX);

    // The class table: its constants, and calling it constructs.
    lua_newtable(L);
    for (const auto& constant : cls->m_constants) {
      lua_pushnumber(L, constant.second);
      lua_setfield(L, -2, constant.first.c_str());
    }
    lua_newtable(L);
    lua_pushlightuserdata(L, &cls->m_constructor);
    lua_pushcclosure(L, &Dispatch, 1);
    // Lua passes the called table as first argument, which is why Run reads constructor arguments
    // from index 2.
    lua_setfield(L, -2, "__call");
    lua_setmetatable(L, -2);
    lua_setfield(L, LUA_GLOBALSINDEX, cls->m_name.c_str());
    // Set last, so a class whose setup raised an error is tried again by the next Publish.
    cls->m_published = true;
  }
  return 0;
}

namespace {
struct SSetGlobal {
  const char* name;
  const SLuaObjectRef* object;
};
}  // namespace

// Ownership stays as it is: an object new to Lua gets a handle marked as not owned, so dropping
// the global doesn't delete it.
void CLuaBindings::SetGlobal(lua_State* L, const char* name, const SLuaObjectRef& object) {
  EnsureHandle(object.object);
  SSetGlobal context{name, &object};
  if (lua_cpcall(L, &SetGlobalImpl, &context) != 0) {
    lua_pop(L, 1);
    throw std::runtime_error(std::string("CLuaBindings::SetGlobal: could not set ") + name);
  }
}

int CLuaBindings::SetGlobalImpl(lua_State* L) {
  const auto& context = *static_cast<const SSetGlobal*>(lua_touserdata(L, 1));
  PushObject(L, *context.object);
  lua_setfield(L, LUA_GLOBALSINDEX, context.name);
  return 0;
}

int CLuaBindings::Collect(lua_State* L) {
  ReleaseUserdata(lua_touserdata(L, 1));
  return 0;
}

// --- Handles ----------------------------------------------------------------------

SLuaHandle* CLuaBindings::EnsureHandle(CLuaBound* object) {
  // One handle per object makes all its userdata share the reference count and the ownership mark.
  if (!object->m_luaHandle) object->m_luaHandle = new SLuaHandle{object, 0, false};
  return object->m_luaHandle;
}

void CLuaBindings::ReleaseUserdata(void* block) noexcept {
  auto* ud = static_cast<SLuaUserdata*>(block);
  if (!ud || !ud->handle) return;
  SLuaHandle* handle = ud->handle;
  // Cleared first, so releasing the same block again does nothing.
  ud->handle = nullptr;
  if (--handle->refs > 0) return;
  // At zero references there are three outcomes: a destroyed object leaves only the handle to
  // free, an object owned by Lua is deleted, and an object owned by C++ keeps its handle for the
  // next push.
  if (!handle->object) {
    delete handle;
  } else if (handle->owned) {
    // The last reference of an object Lua owns: its destructor frees the handle.
    delete handle->object;
  }
}

void CLuaBindings::DiscardNewObjects(std::vector<LuaValue>& results) noexcept {
  for (LuaValue& v : results) {
    auto* ref = std::get_if<SLuaObjectRef>(&v);
    if (!ref || !ref->owned || !ref->object) continue;
    const SLuaHandle* handle = ref->object->m_luaHandle;
    // With a reference counted, a userdata already holds the object and its collection takes care
    // of it; otherwise nothing else would delete it.
    if (!handle || handle->refs == 0) delete ref->object;
    ref->object = nullptr;
  }
}

// --- Calls ------------------------------------------------------------------------

int CLuaBindings::Dispatch(lua_State* L) {
  // Nothing in this frame has a destructor, so the error may be raised here.
  const auto* function = static_cast<const SLuaFunction*>(lua_touserdata(L, lua_upvalueindex(1)));
  const int count = Call(L, *function);
  if (count < 0) return lua_error(L);
  return count;
}

// Turns C++ exceptions into an error value, so that none travels through Lua's C frames. The
// answer -1 leaves the raising to Dispatch, after the vectors and strings here have been
// destroyed.
int CLuaBindings::Call(lua_State* L, const SLuaFunction& function) noexcept {
  std::vector<LuaValue> results;
  bool failed = false;
  try {
    Run(L, function, results);
  } catch (const std::exception& e) {
    DiscardNewObjects(results);
    results.clear();
    results.emplace_back(std::string(e.what()));
    failed = true;
  } catch (...) {
    DiscardNewObjects(results);
    results.clear();
    results.emplace_back(std::string("unknown C++ exception in ") + function.name);
    failed = true;
  }
  const int count = PushValues(L, results);
  if (failed) return -1;
  // When pushing fails, new objects that no userdata has taken would leak.
  if (count < 0) DiscardNewObjects(results);
  return count;
}

// Tests the arguments completely before it invokes anything, so a refused call changes neither
// objects nor ownership.
void CLuaBindings::Run(lua_State* L, const SLuaFunction& function, std::vector<LuaValue>& results) {
  if (!function.refusal.empty()) throw CLuaError(function.refusal);
  CLuaCallArgs args;
  int first = 1;
  if (function.kind == ELuaFunction::kConstructor) {
    first = 2;  // the class table
  } else {
    const SLuaUserdata* self = ToUserdata(L, 1);
    if (!self || !self->cls->IsA(function.owner)) {
      throw CLuaError(FunctionText(function) + " must be called on a " + function.owner->GetName() +
                      " (with ':'), not on a " + (lua_gettop(L) >= 1 ? TypeText(L, 1) : std::string("nothing")));
    }
    if (!self->handle || !self->handle->object) {
      throw CLuaError(FunctionText(function) + " called on a " + self->cls->GetName() + " that was destroyed");
    }
    // The object goes ahead of the parameters, as a pointer to the class that defines the method
    // rather than to its own, possibly derived, class.
    args.values.emplace_back(self->cls->CastTo(self->typed, function.owner));
    first = 2;
  }
  // A method called with two arguments has three values on the stack: 3 - 2 + 1 = 2.
  const int count = lua_gettop(L) - first + 1;
  const SLuaOverload* chosen = nullptr;
  // The first match wins, so an overload taking a base class hides a later one that takes a
  // derived class in the same place.
  for (const SLuaOverload& o : function.overloads) {
    if (Matches(L, o, first, count)) {
      chosen = &o;
      break;
    }
  }
  if (!chosen) throw CLuaError(NoMatchText(L, function, first, count));

  std::vector<SLuaHandle*> adopted;
  for (int i = 0; i < count; ++i) {
    const SLuaParam& p = chosen->params[static_cast<size_t>(i)];
    const int index = first + i;
    switch (p.kind) {
      case ELuaParam::kNumber: {
        const double value = lua_tonumber(L, index);
        // A double past the float range would become an infinity in the game.
        if (p.finite && !(std::fabs(value) <= std::numeric_limits<float>::max())) {
          throw CLuaError(FunctionText(function) + ": argument #" + std::to_string(i + 1) + " must be a finite number");
        }
        args.values.emplace_back(value);
        break;
      }
      case ELuaParam::kString: {
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        // Taking the length from Lua preserves zero bytes inside the string.
        args.values.emplace_back(std::string(text, length));
        break;
      }
      case ELuaParam::kObject:
      case ELuaParam::kAdopt: {
        const SLuaUserdata* ud = ToUserdata(L, index);
        if (!ud->handle || !ud->handle->object) throw CLuaError(DestroyedText(function, *ud->cls, i + 1));
        if (p.kind == ELuaParam::kAdopt) {
          if (!ud->handle->owned) {
            throw CLuaError(FunctionText(function) + ": argument #" + std::to_string(i + 1) + " (a " +
                            ud->cls->GetName() + ") belongs to an owner already");
          }
          // Comparing handles also catches one object given through two different userdata.
          if (std::find(adopted.begin(), adopted.end(), ud->handle) != adopted.end()) {
            throw CLuaError(FunctionText(function) + ": argument #" + std::to_string(i + 1) +
                            " was given twice; an object has one owner");
          }
          adopted.push_back(ud->handle);
        }
        args.values.emplace_back(ud->cls->CastTo(ud->typed, p.cls));
        break;
      }
    }
  }

  chosen->invoke(args, results);
  // Reached only when invoke has returned; if it throws, the ownership marks stay as they were.
  for (SLuaHandle* handle : adopted) handle->owned = false;
  for (LuaValue& v : results) {
    auto* ref = std::get_if<SLuaObjectRef>(&v);
    if (!ref) continue;
    // A result that names no class is pushed as one of the function's own class.
    if (!ref->cls) ref->cls = function.owner;
    SLuaHandle* handle = EnsureHandle(ref->object);
    // Only sets the mark: returning an object that Lua already owns as not owned doesn't take it
    // away.
    if (ref->owned) handle->owned = true;
  }
}
