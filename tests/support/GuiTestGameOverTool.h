#pragma once
// A game-over tool that notes its activations and plays no camera; the test
// opens the game-over dialog itself when it wants one.

#include "gui/GUIGameWidget.h"

class CGuiTestGameOverTool final : public IGUIGameOverTool {
 public:
  explicit CGuiTestGameOverTool(int* activations) : m_activations(activations) {}
  void Activate(CGUIGameWidget& /*widget*/) override { ++*m_activations; }

 private:
  int* m_activations;  // the test's count
};
