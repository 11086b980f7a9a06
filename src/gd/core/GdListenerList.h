#pragma once
// Listener lists of the simulation: entries {listener, tag}, where the tag
// names the registering site ("Load" for links restored after loading) and is
// kept as the pointer given, never copied.
//
// Unlike CBaseListenerList, a listener may be entered twice, and notification
// runs over a plain copy: a listener added meanwhile is first told next time,
// one removed meanwhile still receives the current call.

#include <algorithm>
#include <cstddef>
#include <vector>

// Common root of every simulation listener interface (inherited virtually, so
// that an object implementing several interfaces has one root). Relinking
// after a load hands listeners around as this type.
class CGdListener {
 public:
  virtual ~CGdListener() = default;
};

class CGdListenerListBase {
 public:
  virtual ~CGdListenerListBase() = default;
  // Enters a listener known only by its root; objects of another interface
  // are ignored. Returns whether it was entered.
  virtual bool Add(CGdListener* listener, const char* tag) = 0;
};

template <class TListener>
class CGdListenerList : public CGdListenerListBase {
 public:
  struct SEntry {
    TListener* listener;
    const char* tag;
  };

  void Add(TListener* listener, const char* tag) { m_entries.push_back({listener, tag}); }
  bool Add(CGdListener* listener, const char* tag) override {
    auto* typed = dynamic_cast<TListener*>(listener);
    if (!typed) return false;
    Add(typed, tag);
    return true;
  }
  // Takes out the first entry of the listener; nothing when it is absent.
  void Remove(const TListener* listener) {
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [listener](const SEntry& e) { return e.listener == listener; });
    if (it != m_entries.end()) m_entries.erase(it);
  }
  bool Contains(const TListener* listener) const {
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [listener](const SEntry& e) { return e.listener == listener; });
  }
  const std::vector<SEntry>& GetEntries() const { return m_entries; }
  size_t GetCount() const { return m_entries.size(); }
  bool IsEmpty() const { return m_entries.empty(); }
  void Clear() { m_entries.clear(); }

  template <class Fn>
  void Notify(Fn&& fn) const {
    const std::vector<SEntry> copy = m_entries;
    for (const SEntry& e : copy) fn(*e.listener);
  }

 private:
  std::vector<SEntry> m_entries;
};
