#pragma once
// Engine services are singletons created on first use and registered, so that
// the end of an application cycle deletes them newest first and a restarted
// cycle starts with fresh services. (The simulation's own singletons are owned
// by the simulation and do not take part.)

#include <cstddef>
#include <vector>

class CBaseSingleton {
 public:
  CBaseSingleton();
  virtual ~CBaseSingleton();
  CBaseSingleton(const CBaseSingleton&) = delete;
  CBaseSingleton& operator=(const CBaseSingleton&) = delete;

  // Deletes the object held by the concrete class's accessor and clears it.
  virtual void DestroyInstance() = 0;
};

class CBaseSingletonRegistry {
 public:
  static CBaseSingletonRegistry* Instance();
  // Destroys every registered singleton, newest first, then the registry.
  static void DestroyAll();

  void Add(CBaseSingleton* singleton);
  // Removes the first entry holding the pointer; an absent one changes nothing.
  void Remove(CBaseSingleton* singleton);
  size_t GetCount() const { return m_entries.size(); }

 private:
  std::vector<CBaseSingleton*> m_entries;
};

// CBaseSingletonT<T>: gives T the process-wide pointer, Instance() and
// DestroyInstance(). T derives from it and keeps a default constructor
// reachable from here (friend CBaseSingletonT<T> when it is private).
template <class T>
class CBaseSingletonT : public CBaseSingleton {
 public:
  static T* Instance() {
    if (!s_instance) {
      T* created = new T();
      s_instance = created;
      s_self = created;
    }
    return s_instance;
  }
  static bool HasInstance() { return s_instance != nullptr; }
  // Static form, for callers that hold no object.
  static void Destroy() {
    T* p = s_instance;
    s_instance = nullptr;
    s_self = nullptr;
    delete p;
  }
  void DestroyInstance() override { Destroy(); }

 protected:
  CBaseSingletonT() = default;
  ~CBaseSingletonT() override {
    // Compared as the base: the derived part is already gone here.
    if (s_self == this) {
      s_instance = nullptr;
      s_self = nullptr;
    }
  }

 private:
  static inline T* s_instance = nullptr;
  static inline CBaseSingletonT* s_self = nullptr;
};
