#pragma once
// Engine listener list: listeners registered by pointer and told in order of
// registration. Notification runs over a copy, so listeners may add or remove
// listeners while being told; one removed during a notification is not called.

#include <algorithm>
#include <vector>

template <class TListener>
class CBaseListenerList {
 public:
  // A listener already present is not added twice.
  void Add(TListener* listener) {
    if (listener && !Contains(listener)) m_listeners.push_back(listener);
  }
  // Removing an absent listener changes nothing.
  void Remove(TListener* listener) {
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it != m_listeners.end()) m_listeners.erase(it);
  }
  bool Contains(const TListener* listener) const {
    return std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end();
  }
  bool IsEmpty() const { return m_listeners.empty(); }
  size_t GetCount() const { return m_listeners.size(); }
  void Clear() { m_listeners.clear(); }

  // Calls fn(listener) for every listener registered when the call began and
  // still registered when its turn comes.
  template <class Fn>
  void Notify(Fn&& fn) const {
    const std::vector<TListener*> copy = m_listeners;
    for (TListener* l : copy) {
      if (Contains(l)) fn(*l);
    }
  }

 private:
  std::vector<TListener*> m_listeners;
};
