#pragma once
// Tutorial states that a test sets and resets by hand, telling the listeners
// as the tutorial would: only a change of a state is told.

#include <set>
#include <string>

#include "gui/GUITutorialStates.h"

class CTestTutorialStates : public CGUITutorialStates {
 public:
  bool IsStateSet(const std::string& name) const override { return m_states.count(name) != 0; }
  void SetState(const std::string& name, bool on) {
    if (on && m_states.insert(name).second) NotifySet(name);
    if (!on && m_states.erase(name) != 0) NotifyReset(name);
  }

 private:
  std::set<std::string> m_states;
};
