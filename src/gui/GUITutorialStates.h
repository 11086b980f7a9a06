#pragma once
// The tutorial's named states that parts of the interface follow (a state
// set by a map script disables a button until it is reset). The tutorial
// itself sets and resets them; until it does, no state is set.

#include <set>
#include <string>

#include "base/BaseTaggedListenerList.h"

class CGUITutorialStatesListener {
 public:
  virtual ~CGUITutorialStatesListener() = default;
  virtual void OnTutorialStateSet(const std::string& /*name*/) {}
  virtual void OnTutorialStateReset(const std::string& /*name*/) {}
};

class CGUITutorialStates {
 public:
  bool IsStateSet(const std::string& name) const { return m_states.count(name) != 0; }
  void SetState(const std::string& name) {
    if (!m_states.insert(name).second) return;
    m_listeners.Notify([&name](CGUITutorialStatesListener& l) { l.OnTutorialStateSet(name); });
  }
  void ResetState(const std::string& name) {
    if (m_states.erase(name) == 0) return;
    m_listeners.Notify([&name](CGUITutorialStatesListener& l) { l.OnTutorialStateReset(name); });
  }
  void AddListener(CGUITutorialStatesListener* listener, const char* tag) { m_listeners.AddListener(listener, tag); }
  void RemoveListener(const CGUITutorialStatesListener* listener) { m_listeners.RemoveListener(listener); }

 private:
  std::set<std::string> m_states;
  CBaseTaggedListenerList<CGUITutorialStatesListener> m_listeners;
};
