#pragma once
// Listener list with a tag per entry: the tag is a constant text naming the
// registering site, kept for diagnosis as the pointer given.
//
// Unlike CBaseListenerList, a listener may be entered twice and is then told
// twice; removal takes out its first entry. Notification walks a copy of the
// entries, so listeners may register and unregister while being told: an
// entry added meanwhile is first told next time, and an entry whose listener
// has no entry left by its turn is skipped (an observer that unregisters
// during a notification is not called afterwards, and may then be gone).

#include <algorithm>
#include <cstddef>
#include <vector>

template <class TListener>
class CBaseTaggedListenerList {
 public:
  struct SEntry {
    TListener* listener;
    const char* tag;
  };

  void AddListener(TListener* listener, const char* tag) { m_entries.push_back({listener, tag}); }
  // Takes out the first entry of the listener; nothing when it has none.
  void RemoveListener(const TListener* listener) {
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [listener](const SEntry& e) { return e.listener == listener; });
    if (it != m_entries.end()) m_entries.erase(it);
  }
  bool HasListener(const TListener* listener) const {
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [listener](const SEntry& e) { return e.listener == listener; });
  }
  const std::vector<SEntry>& GetEntries() const { return m_entries; }
  size_t GetCount() const { return m_entries.size(); }
  bool IsEmpty() const { return m_entries.empty(); }
  void Clear() { m_entries.clear(); }

  // Calls fn(listener) for every entry registered when the call began, in
  // registration order, unless its listener has meanwhile lost all entries.
  template <class Fn>
  void Notify(Fn&& fn) const {
    const std::vector<SEntry> copy = m_entries;
    for (const SEntry& e : copy) {
      if (HasListener(e.listener)) fn(*e.listener);
    }
  }

 private:
  std::vector<SEntry> m_entries;
};
