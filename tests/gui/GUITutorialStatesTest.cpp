// The tutorial states as the dialogs read them: none is set until a tutorial
// sets one, and listeners hear only changes, until they leave.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/GUITutorialStates.h"

namespace {

// Writes each callback down as "set" or "reset" plus the name, in call order, so one comparison at
// the end checks the number, order and names of the calls together.
class CHeard : public CGUITutorialStatesListener {
 public:
  void OnTutorialStateSet(const std::string& name) override { heard.push_back("set " + name); }
  void OnTutorialStateReset(const std::string& name) override { heard.push_back("reset " + name); }
  std::vector<std::string> heard;
};

TEST(GUITutorialStatesTest, NothingIsSetWithoutATutorialAndListenersHearOnlyChanges) {
  CGUITutorialStates none;
  EXPECT_FALSE(none.IsStateSet(kTutStateDisableDestroyItemBtn));

  CGUITutorialStates states;
  CHeard listener;
  states.AddListener(&listener, "test");
  states.SetState(kTutStateDisableDestroyItemBtn);
  // The state is already set, so this call adds no second "set" entry.
  states.SetState(kTutStateDisableDestroyItemBtn);
  EXPECT_TRUE(states.IsStateSet("kTutState_DisableDestroyItemBtn"));
  // Names match by exact case.
  EXPECT_FALSE(states.IsStateSet("ktutstate_disabledestroyitembtn"));
  // Resetting a name that was never set is no change either, so "other" is missing from the list
  // below.
  states.ResetState("other");
  states.ResetState(kTutStateDisableDestroyItemBtn);
  EXPECT_FALSE(states.IsStateSet(kTutStateDisableDestroyItemBtn));
  states.RemoveListener(&listener);
  // A real change again, since the state was reset above; only the removal keeps it from becoming
  // a third entry.
  states.SetState(kTutStateDisableDestroyItemBtn);
  EXPECT_EQ(listener.heard, (std::vector<std::string>{"set kTutState_DisableDestroyItemBtn",
                                                      "reset kTutState_DisableDestroyItemBtn"}));
  EXPECT_EQ(states.GetListenerCount(), 0u);
}

}  // namespace
