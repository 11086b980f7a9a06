#pragma once
// The tutorial's named states, which parts of the interface consult to hold
// back what the player may do while a tutorial step runs (a state set by a
// map script disables a button until it is reset). Until the tutorial drives
// them no state is ever set.

#include <set>
#include <string>

#include "base/BaseTaggedListenerList.h"

// The inventory dialog's destroy button stays disabled while it is set.
inline constexpr const char* kTutStateDisableDestroyItemBtn = "kTutState_DisableDestroyItemBtn";
// The iso camera keeps its place (the camera tool, the jumps and the
// script's still camera leave it) and its zoom.
inline constexpr const char* kTutStateFreezeIsoCamPosition = "kTutState_FreezeIsoCamPosition";
inline constexpr const char* kTutStateFreezeIsoCamZoom = "kTutState_FreezeIsoCamZoom";

class CGUITutorialStatesListener {
 public:
  virtual ~CGUITutorialStatesListener() = default;
  virtual void OnTutorialStateSet(const std::string& /*name*/) {}
  virtual void OnTutorialStateReset(const std::string& /*name*/) {}
};

class CGUITutorialStates {
 public:
  CGUITutorialStates() = default;
  virtual ~CGUITutorialStates() = default;
  CGUITutorialStates(const CGUITutorialStates&) = delete;
  CGUITutorialStates& operator=(const CGUITutorialStates&) = delete;

  virtual bool IsStateSet(const std::string& name) const { return m_states.count(name) != 0; }
  void SetState(const std::string& name) {
    if (m_states.insert(name).second) NotifySet(name);
  }
  void ResetState(const std::string& name) {
    if (m_states.erase(name) != 0) NotifyReset(name);
  }
  const std::set<std::string>& GetSetStates() const { return m_states; }
  void AddListener(CGUITutorialStatesListener* listener, const char* tag) { m_listeners.AddListener(listener, tag); }
  void RemoveListener(const CGUITutorialStatesListener* listener) { m_listeners.RemoveListener(listener); }
  size_t GetListenerCount() const { return m_listeners.GetCount(); }

 protected:
  void NotifySet(const std::string& name) {
    m_listeners.Notify([&name](CGUITutorialStatesListener& l) { l.OnTutorialStateSet(name); });
  }
  void NotifyReset(const std::string& name) {
    m_listeners.Notify([&name](CGUITutorialStatesListener& l) { l.OnTutorialStateReset(name); });
  }

 private:
  std::set<std::string> m_states;
  CBaseTaggedListenerList<CGUITutorialStatesListener> m_listeners;
};
