#pragma once
// Delegates: a bound object and one of its member functions, callable through
// an interface of the arguments alone. A binding can also be exported into a
// plain record (a stub, the object and the member-pointer words) that calls
// the member without the delegate object; widgets keep their event bindings
// in such records.

#include <cstring>
#include <type_traits>

// The exported form of a binding. The stub is a plain function that takes
// (object, address of the member words, arguments...); the member words hold
// the member-function pointer, object adjustment included.
struct SBaseDelegateBinding {
  using Stub = void (*)();
  Stub stub = nullptr;
  void* object = nullptr;
  alignas(void*) unsigned char member[2 * sizeof(void*)] = {};
};

// GCC's vptr check takes the this-adjusted object of an inherited member
// for the derived class and reports a valid call; the calls below stay
// checked by every other sanitizer.
#if defined(__GNUC__) && !defined(__clang__)
#define MB2_DELEGATE_CALL __attribute__((no_sanitize("vptr")))
#else
#define MB2_DELEGATE_CALL
#endif

namespace delegate_detail {

template <class T, class... A>
MB2_DELEGATE_CALL void MemberStub(void* object, const void* member, A... args) {
  void (T::*pm)(A...);
  std::memcpy(&pm, member, sizeof(pm));
  (static_cast<T*>(object)->*pm)(args...);
}

template <class F, class... A>
void CallableStub(void* /*object*/, const void* storage, A... args) {
  (*static_cast<const F*>(storage))(args...);
}

template <class T, class... A>
void Bind(SBaseDelegateBinding& out, T* object, void (T::*member)(A...)) {
  static_assert(sizeof(member) <= sizeof(out.member), "member pointer does not fit the record");
  out.stub = reinterpret_cast<SBaseDelegateBinding::Stub>(&MemberStub<T, A...>);
  out.object = object;
  std::memset(out.member, 0, sizeof(out.member));
  std::memcpy(out.member, &member, sizeof(member));
}

}  // namespace delegate_detail

// Calls an exported binding with the argument types it was made for.
template <class... A>
void InvokeBinding(const SBaseDelegateBinding& binding, A... args) {
  if (!binding.stub) return;
  using Fn = void (*)(void*, const void*, A...);
  reinterpret_cast<Fn>(binding.stub)(binding.object, binding.member, args...);
}

// Exports a small copyable callable (a lambda with at most two words of
// captures, none of them owning) as a binding of the given argument types.
template <class... A, class F>
SBaseDelegateBinding BindCallable(const F& callable) {
  static_assert(std::is_trivially_copyable_v<F> && sizeof(F) <= sizeof(SBaseDelegateBinding::member) &&
                    alignof(F) <= alignof(void*),
                "the callable must fit the record");
  SBaseDelegateBinding out;
  out.stub = reinterpret_cast<SBaseDelegateBinding::Stub>(&delegate_detail::CallableStub<F, A...>);
  std::memcpy(out.member, &callable, sizeof(F));
  return out;
}

template <class... A>
class CBaseDelegateN {
 public:
  virtual ~CBaseDelegateN() = default;
  virtual void Invoke(A... args) const = 0;
  virtual void GetBinding(SBaseDelegateBinding& out) const = 0;
};

class CBaseDelegate0 : public CBaseDelegateN<> {};
template <class A1>
class CBaseDelegate1 : public CBaseDelegateN<A1> {};
template <class A1, class A2>
class CBaseDelegate2 : public CBaseDelegateN<A1, A2> {};
template <class A1, class A2, class A3>
class CBaseDelegate3 : public CBaseDelegateN<A1, A2, A3> {};

namespace delegate_detail {

template <class Base, class T, class... A>
class Impl : public Base {
 public:
  using Member = void (T::*)(A...);
  Impl(T* object, Member member) : m_object(object), m_member(member) {}
  MB2_DELEGATE_CALL void Invoke(A... args) const override { (m_object->*m_member)(args...); }
  void GetBinding(SBaseDelegateBinding& out) const override { Bind(out, m_object, m_member); }

 private:
  T* m_object;  // not owned
  Member m_member;
};

}  // namespace delegate_detail

template <class T>
class CBaseDelegateImpl0 : public delegate_detail::Impl<CBaseDelegate0, T> {
  using delegate_detail::Impl<CBaseDelegate0, T>::Impl;
};
template <class T, class A1>
class CBaseDelegateImpl1 : public delegate_detail::Impl<CBaseDelegate1<A1>, T, A1> {
  using delegate_detail::Impl<CBaseDelegate1<A1>, T, A1>::Impl;
};
template <class T, class A1, class A2>
class CBaseDelegateImpl2 : public delegate_detail::Impl<CBaseDelegate2<A1, A2>, T, A1, A2> {
  using delegate_detail::Impl<CBaseDelegate2<A1, A2>, T, A1, A2>::Impl;
};
template <class T, class A1, class A2, class A3>
class CBaseDelegateImpl3 : public delegate_detail::Impl<CBaseDelegate3<A1, A2, A3>, T, A1, A2, A3> {
  using delegate_detail::Impl<CBaseDelegate3<A1, A2, A3>, T, A1, A2, A3>::Impl;
};
