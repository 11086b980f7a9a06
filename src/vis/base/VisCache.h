#pragma once
// A name-keyed cache of shared objects with a use count per entry: a second
// request for a name returns the loaded object and counts one use more. A
// new world resets every count to 0, its build raises them again, and a
// purge then frees what the new world does not use.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

template <class T>
class CVisCache {
 public:
  // Loads an object from its name; throws std::runtime_error when it cannot.
  using Loader = std::function<std::unique_ptr<T>(const std::string& name)>;

  explicit CVisCache(Loader loader) : m_loader(std::move(loader)) {}
  virtual ~CVisCache() = default;

  // The object of the name (one more use), loading it on first use; null
  // when it cannot be loaded (no entry: the next request tries again).
  T* Acquire(const std::string& name) {
    auto it = m_entries.find(name);
    if (it != m_entries.end()) {
      ++it->second.count;
      return it->second.object.get();
    }
    std::unique_ptr<T> object;
    try {
      object = m_loader(name);
    } catch (const std::runtime_error&) {
      return nullptr;
    }
    if (!object) return nullptr;
    T* raw = object.get();
    m_entries.emplace(name, SHolder{1, std::move(object)});
    return raw;
  }
  // One use less; the last use deletes the entry.
  void Release(const T* object) {
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
      if (it->second.object.get() != object) continue;
      if (it->second.count <= 1)
        m_entries.erase(it);
      else
        --it->second.count;
      return;
    }
  }
  void ResetCounts() {
    for (auto& [name, holder] : m_entries) holder.count = 0;
  }
  void PurgeUnused() {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
      if (it->second.count == 0)
        it = m_entries.erase(it);
      else
        ++it;
    }
  }
  // -1 for a name that is not held.
  int64_t GetCount(const std::string& name) const {
    auto it = m_entries.find(name);
    return it == m_entries.end() ? int64_t{-1} : int64_t{it->second.count};
  }
  size_t GetSize() const { return m_entries.size(); }
  void SetLoader(Loader loader) { m_loader = std::move(loader); }

 private:
  struct SHolder {
    uint32_t count;
    std::unique_ptr<T> object;
  };
  Loader m_loader;
  std::map<std::string, SHolder> m_entries;
};
