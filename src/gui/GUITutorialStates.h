#pragma once
// The tutorial's named states, which parts of the interface consult to hold
// back what the player may do while a tutorial step runs. Until the tutorial
// drives them no state is ever set; a subclass that sets states tells the
// listeners through NotifySet and NotifyReset.

#include <string>

#include "base/BaseTaggedListenerList.h"

// The inventory dialog's destroy button stays disabled while it is set.
inline constexpr const char* kTutStateDisableDestroyItemBtn = "kTutState_DisableDestroyItemBtn";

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

  virtual bool IsStateSet(const std::string& /*name*/) const { return false; }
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
  CBaseTaggedListenerList<CGUITutorialStatesListener> m_listeners;
};
