#pragma once
// Our binding of C++ classes to Lua: classes under Lua names with one Lua base
// each (a cast per class leads to it, so the C++ bases may differ), overloaded
// constructors and methods picked by argument count and exact Lua type, class
// constants, and objects that Lua owns until a binding adopts them.
//
// Objects cross the border as handles: a userdata names a handle, the handle
// the object, and the object clears it when it is destroyed. So a script that
// keeps a reference to a destroyed object gets a Lua error when it uses it,
// never a dangling pointer.
//
// Lua is C and raises its errors with longjmp. No C++ exception crosses a Lua
// frame, and no Lua error skips a destructor: every binding reads its
// arguments without raising, runs the C++ call under a catch-all, pushes its
// results in a protected call, and only then, with nothing left to destroy,
// raises the error it met.

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

struct lua_State;
class CLuaBindings;
class CLuaClass;
struct SLuaHandle;
template <class T>
class CLuaClassBuilder;

// A Lua number given for an integer: truncated toward zero through 64 bits,
// of which the target keeps the low bits; NaN and the infinities give 0.
uint64_t LuaTruncateTo64(double value);
template <class T>
T LuaToInteger(double value) {
  static_assert(std::is_integral_v<T>);
  return static_cast<T>(LuaTruncateTo64(value));
}

// Raised by a bound operation to fail with a Lua error of this text.
class CLuaError : public std::runtime_error {
 public:
  explicit CLuaError(const std::string& message) : std::runtime_error(message) {}
};

// Base of every class whose objects Lua may hold. Destroying an object makes
// every Lua reference to it a reference to a destroyed object.
class CLuaBound {
 public:
  CLuaBound() = default;
  CLuaBound(const CLuaBound&) = delete;
  CLuaBound& operator=(const CLuaBound&) = delete;
  virtual ~CLuaBound();

 private:
  friend class CLuaBindings;
  SLuaHandle* m_luaHandle = nullptr;
};

// A parameter whose object the binding takes over from Lua: it must be owned
// by Lua when the call is made and is owned by the callee afterwards.
template <class T>
struct CLuaAdopt {
  T* object = nullptr;
};

enum class ELuaParam : uint8_t { kNumber, kString, kObject, kAdopt };

struct SLuaParam {
  ELuaParam kind = ELuaParam::kNumber;
  const std::type_info* type = nullptr;  // objects: the C++ class,
  const CLuaClass* cls = nullptr;        // bound to this when published
  // Numbers that become the game's floats (positions, angles, amounts): NaN,
  // an infinity or a number beyond the float range is refused with a Lua
  // error before the call.
  bool finite = false;
};

// A value on its way to Lua.
struct SLuaObjectRef {
  CLuaBound* object = nullptr;
  void* typed = nullptr;  // the object as its class's type
  const CLuaClass* cls = nullptr;
  bool owned = false;  // a new object Lua owns
};
using LuaValue = std::variant<std::monostate, double, std::string, SLuaObjectRef>;

// The arguments of a call, converted; objects as their parameter's type.
class CLuaCallArgs {
 public:
  using Value = std::variant<double, std::string, void*>;
  double Number(size_t i) const { return std::get<double>(values[i]); }
  const std::string& String(size_t i) const { return std::get<std::string>(values[i]); }
  void* Object(size_t i) const { return std::get<void*>(values[i]); }
  std::vector<Value> values;
};

struct SLuaOverload {
  std::vector<SLuaParam> params;  // without the object of a method
  std::function<void(const CLuaCallArgs&, std::vector<LuaValue>&)> invoke;
};

enum class ELuaFunction : uint8_t { kConstructor, kMethod };

// One Lua-callable name: a constructor or a method with its overloads.
struct SLuaFunction {
  ELuaFunction kind = ELuaFunction::kMethod;
  const CLuaClass* owner = nullptr;
  std::string name;
  std::vector<SLuaOverload> overloads;
  // Set: every call fails with this text (classes that scripts see but
  // cannot construct).
  std::string refusal;
};

class CLuaClass {
 public:
  // Whether objects of this class are objects of `target` by the Lua bases.
  bool IsA(const CLuaClass* target) const;
  // The object as `target`'s type, casting base by base; null when `target`
  // is not among the Lua bases.
  void* CastTo(void* typed, const CLuaClass* target) const;

  const std::string& GetName() const { return m_name; }
  const CLuaClass* GetBase() const { return m_base; }

 private:
  friend class CLuaBindings;
  template <class T>
  friend class CLuaClassBuilder;

  std::string m_name;
  const CLuaClass* m_base = nullptr;
  void* (*m_castToBase)(void*) = nullptr;
  SLuaFunction m_constructor;
  std::map<std::string, std::unique_ptr<SLuaFunction>> m_methods;
  std::vector<std::pair<std::string, double>> m_constants;
  int m_metatableRef = -1;
  bool m_published = false;
};

// ---------------------------------------------------------------------------
// Conversions between C++ parameter and result types and Lua values.

namespace lua_detail {
template <class A>
struct Arg;

template <>
struct Arg<std::string> {
  static SLuaParam Param() { return {ELuaParam::kString}; }
  static std::string Get(const CLuaCallArgs& a, size_t i) { return a.String(i); }
};
template <class I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
struct Arg<I> {
  static SLuaParam Param() { return {ELuaParam::kNumber}; }
  static I Get(const CLuaCallArgs& a, size_t i) { return LuaToInteger<I>(a.Number(i)); }
};
template <>
struct Arg<float> {
  static SLuaParam Param() { return {ELuaParam::kNumber, nullptr, nullptr, true}; }
  static float Get(const CLuaCallArgs& a, size_t i) { return static_cast<float>(a.Number(i)); }
};
template <>
struct Arg<double> {
  static SLuaParam Param() { return {ELuaParam::kNumber}; }
  static double Get(const CLuaCallArgs& a, size_t i) { return a.Number(i); }
};
template <class U>
struct Arg<U*> {
  static SLuaParam Param() { return {ELuaParam::kObject, &typeid(U)}; }
  static U* Get(const CLuaCallArgs& a, size_t i) { return static_cast<U*>(a.Object(i)); }
};
template <class U>
struct Arg<CLuaAdopt<U>> {
  static SLuaParam Param() { return {ELuaParam::kAdopt, &typeid(U)}; }
  static CLuaAdopt<U> Get(const CLuaCallArgs& a, size_t i) { return {static_cast<U*>(a.Object(i))}; }
};

template <class A>
using Plain = std::remove_cvref_t<A>;
}  // namespace lua_detail

// ---------------------------------------------------------------------------

// The classes bound into one Lua state, with their handles' rules. Owned by
// the Lua host and destroyed after its state is closed.
class CLuaBindings {
 public:
  CLuaBindings() = default;
  ~CLuaBindings();
  CLuaBindings(const CLuaBindings&) = delete;
  CLuaBindings& operator=(const CLuaBindings&) = delete;

  // Prepares a fresh state: the protected helpers and the way back from the
  // state to these bindings. Throws std::runtime_error when the state has no
  // memory for them.
  void Attach(lua_State* state);
  // The bindings of a state that was attached, else null. Never raises.
  static CLuaBindings* FromState(lua_State* state);

  // Starts a class; its Lua base, when it has one, must be bound already.
  // Classes of object parameters need only be bound by the next Publish.
  template <class T>
  CLuaClassBuilder<T> Class(const std::string& luaName);
  // The class bound for a C++ type, or null.
  template <class T>
  const CLuaClass* Find() const {
    auto it = m_byType.find(std::type_index(typeid(T)));
    return it == m_byType.end() ? nullptr : it->second;
  }
  const CLuaClass* FindByName(const std::string& luaName) const;

  // Creates the Lua side (class tables, metatables, methods) of every class
  // bound since the last call. Throws std::runtime_error when Lua fails.
  void Publish(lua_State* state);
  // Sets a global to an object that Lua does not own.
  template <class T>
  void SetGlobalObject(lua_State* state, const char* name, T* object) {
    const CLuaClass* cls = Find<T>();
    if (!cls) throw std::logic_error(std::string("CLuaBindings::SetGlobalObject: unbound class for ") + name);
    SetGlobal(state, name, SLuaObjectRef{object, object, cls, false});
  }

  // Pushes the values in a protected call. The number pushed, or -1 with the
  // error on top of the stack. Never raises.
  static int PushValues(lua_State* state, const std::vector<LuaValue>& values);
  // The Lua function of every binding: resolves, converts, calls, pushes.
  static int Dispatch(lua_State* state);

  // Whether Lua owns the object (made by a Lua constructor, not adopted).
  static bool IsOwnedByLua(const CLuaBound& object);
  // Whether any Lua value refers to the object.
  static bool IsReferencedByLua(const CLuaBound& object);

 private:
  template <class T>
  friend class CLuaClassBuilder;

  CLuaClass& NewClass(const std::type_index& type, const std::string& luaName);
  // Binds the object parameters of a class's functions to their classes.
  void Resolve(CLuaClass& cls) const;
  void SetGlobal(lua_State* state, const char* name, const SLuaObjectRef& object);
  static int Call(lua_State* state, const SLuaFunction& function) noexcept;
  static void Run(lua_State* state, const SLuaFunction& function, std::vector<LuaValue>& results);
  static SLuaHandle* EnsureHandle(CLuaBound* object);
  static void DiscardNewObjects(std::vector<LuaValue>& results) noexcept;
  static void PushObject(lua_State* state, const SLuaObjectRef& object);
  static void ReleaseUserdata(void* block) noexcept;
  static int AttachImpl(lua_State* state);
  static int PublishImpl(lua_State* state);
  static int SetGlobalImpl(lua_State* state);
  static int PushValuesImpl(lua_State* state);
  static int Collect(lua_State* state);

  std::vector<std::unique_ptr<CLuaClass>> m_classes;
  std::map<std::type_index, CLuaClass*> m_byType;
  int m_pushRef = -1;
};

// Fills one class. The class is published with the next Publish.
template <class T>
class CLuaClassBuilder {
 public:
  CLuaClassBuilder(CLuaBindings& bindings, CLuaClass& cls) : m_bindings(bindings), m_class(cls) {}

  // The Lua base, bound before; objects of this class are taken wherever B is.
  template <class B>
  CLuaClassBuilder& Base() {
    static_assert(std::is_base_of_v<B, T>);
    m_class.m_base = m_bindings.Find<B>();
    if (!m_class.m_base) throw std::logic_error("CLuaClassBuilder::Base: base of " + m_class.m_name + " unbound");
    m_class.m_castToBase = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
    return *this;
  }

  // make(A...) returns a new object, which Lua owns.
  template <class... A, class F>
  CLuaClassBuilder& Constructor(F make) {
    m_class.m_constructor.overloads.push_back(MakeOverload<A...>(
        [make](const CLuaCallArgs& a, std::vector<LuaValue>& out, auto&&... args) {
          (void)a;
          std::unique_ptr<T> object = make(std::forward<decltype(args)>(args)...);
          out.push_back(SLuaObjectRef{object.get(), object.get(), nullptr, true});
          object.release();  // ownership passes to the result, then to Lua
        },
        0));
    return *this;
  }
  // Calls to the class fail with this text (constants only, or a base that
  // scripts must not build).
  CLuaClassBuilder& RefuseConstruction(const std::string& text) {
    m_class.m_constructor.refusal = text;
    return *this;
  }

  // f(T&, A...) -> R.
  template <class... A, class F>
  CLuaClassBuilder& Method(const std::string& name, F f) {
    auto& slot = m_class.m_methods[name];
    if (!slot) {
      slot = std::make_unique<SLuaFunction>();
      slot->kind = ELuaFunction::kMethod;
      slot->owner = &m_class;
      slot->name = name;
    }
    slot->overloads.push_back(MakeOverload<A...>(
        [f, bindings = &m_bindings](const CLuaCallArgs& a, std::vector<LuaValue>& out, auto&&... args) {
          T& self = *static_cast<T*>(a.Object(0));
          using R = std::invoke_result_t<F, T&, decltype(args)...>;
          if constexpr (std::is_void_v<R>) {
            f(self, std::forward<decltype(args)>(args)...);
          } else {
            Return(*bindings, out, f(self, std::forward<decltype(args)>(args)...));
          }
        },
        1));
    return *this;
  }

  CLuaClassBuilder& Constant(const std::string& name, double value) {
    m_class.m_constants.emplace_back(name, value);
    return *this;
  }

 private:
  template <class... A, class Body, size_t... I>
  static void Invoke(const Body& body, const CLuaCallArgs& a, std::vector<LuaValue>& out, size_t first,
                     std::index_sequence<I...>) {
    body(a, out, lua_detail::Arg<lua_detail::Plain<A>>::Get(a, first + I)...);
  }

  template <class... A, class Body>
  SLuaOverload MakeOverload(Body body, size_t first) {
    SLuaOverload o;
    (o.params.push_back(lua_detail::Arg<lua_detail::Plain<A>>::Param()), ...);
    o.invoke = [body, first](const CLuaCallArgs& a, std::vector<LuaValue>& out) {
      Invoke<A...>(body, a, out, first, std::index_sequence_for<A...>{});
    };
    return o;
  }

  template <class R>
  static void Return(const CLuaBindings& bindings, std::vector<LuaValue>& out, R&& r) {
    using P = std::remove_cvref_t<R>;
    if constexpr (std::is_pointer_v<P>) {
      using U = std::remove_pointer_t<P>;
      if (!r) {
        out.emplace_back(std::monostate{});
        return;
      }
      const CLuaClass* cls = bindings.template Find<std::remove_cv_t<U>>();
      if (!cls) throw std::logic_error("CLuaClassBuilder: result of an unbound class");
      out.push_back(SLuaObjectRef{const_cast<std::remove_cv_t<U>*>(r), const_cast<std::remove_cv_t<U>*>(r), cls,
                                  false});
    } else if constexpr (std::is_same_v<P, std::string>) {
      out.emplace_back(std::string(r));
    } else if constexpr (std::is_same_v<P, bool>) {
      out.emplace_back(r ? 1.0 : 0.0);
    } else {
      static_assert(std::is_arithmetic_v<P>);
      out.emplace_back(static_cast<double>(r));
    }
  }

  CLuaBindings& m_bindings;
  CLuaClass& m_class;
};

template <class T>
CLuaClassBuilder<T> CLuaBindings::Class(const std::string& luaName) {
  static_assert(std::is_base_of_v<CLuaBound, T>);
  CLuaClass& cls = NewClass(std::type_index(typeid(T)), luaName);
  cls.m_constructor.kind = ELuaFunction::kConstructor;
  cls.m_constructor.owner = &cls;
  cls.m_constructor.name = luaName;
  return CLuaClassBuilder<T>(*this, cls);
}
