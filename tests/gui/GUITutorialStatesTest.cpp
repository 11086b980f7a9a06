// The tutorial states as the dialogs read them: none is set until a tutorial
// sets one, and listeners hear only changes, until they leave.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/GUITutorialStates.h"
#include "support/GuiTestTutorialStates.h"

namespace {

class CHeard : public CGUITutorialStatesListener {
 public:
  void OnTutorialStateSet(const std::string& name) override { heard.push_back("set " + name); }
  void OnTutorialStateReset(const std::string& name) override { heard.push_back("reset " + name); }
  std::vector<std::string> heard;
};

TEST(GUITutorialStatesTest, NothingIsSetWithoutATutorialAndListenersHearOnlyChanges) {
  CGUITutorialStates none;
  EXPECT_FALSE(none.IsStateSet(kTutStateDisableDestroyItemBtn));

  CTestTutorialStates states;
  CHeard listener;
  states.AddListener(&listener, "test");
  states.SetState(kTutStateDisableDestroyItemBtn, true);
  states.SetState(kTutStateDisableDestroyItemBtn, true);
  EXPECT_TRUE(states.IsStateSet("kTutState_DisableDestroyItemBtn"));
  EXPECT_FALSE(states.IsStateSet("ktutstate_disabledestroyitembtn"));
  states.SetState("other", false);
  states.SetState(kTutStateDisableDestroyItemBtn, false);
  states.RemoveListener(&listener);
  states.SetState(kTutStateDisableDestroyItemBtn, true);
  EXPECT_EQ(listener.heard, (std::vector<std::string>{"set kTutState_DisableDestroyItemBtn",
                                                      "reset kTutState_DisableDestroyItemBtn"}));
  EXPECT_EQ(states.GetListenerCount(), 0u);
}

}  // namespace
