#pragma once
// A recording portrait button: every call the HUD makes on it, in order, as
// text, and the entities it was last given. Registered ahead of the game's
// own "GUIEntityGroupButton" by GuiTestUseRecordingGroupButtons.

#include <string>
#include <vector>

#include "gui/GUIEntityGroupButton.h"
#include "gui/GUIFactory.h"
#include "ui/UIFactory.h"

class CGuiTestEntityGroupButton : public CUIWidget, public IGUIEntityGroupButton {
 public:
  CGuiTestEntityGroupButton(CUIWidget* parent, CXmlHandle& element) : CUIWidget(parent, element) {}

  void SetEntity(const SGdEntityRef& entity, IGUIPortraitManager* /*portraits*/) override {
    calls.push_back("SetEntity " + std::to_string(entity.id));
    entities.assign(1, entity);
  }
  void SetEntities(const std::vector<SGdEntityRef>& list, IGUIPortraitManager* /*portraits*/) override {
    calls.push_back("SetEntities " + std::to_string(list.size()));
    entities = list;
  }
  void ShowPartyMember(uint32_t slot, IGUIPortraitManager* /*portraits*/) override {
    calls.push_back("ShowPartyMember " + std::to_string(slot));
    entities.clear();
  }
  const std::vector<SGdEntityRef>& GetEntities() const override { return entities; }

  std::vector<std::string> calls;
  std::vector<SGdEntityRef> entities;
};

// The game's classes, with the recording button first: the first
// registration of a name wins.
inline void GuiTestUseRecordingGroupButtons(CUIFactory& desktopFactory) {
  CUIFactory classes;
  classes.RegisterClass(CGUIEntityGroupButton::kName, [](CUIWidget* parent, CXmlHandle& element) -> CUIWidget* {
    return new CGuiTestEntityGroupButton(parent, element);
  });
  const CGUIFactory game;
  for (const CUIFactory::SRegistration& r : game.GetClasses()) classes.RegisterClass(r.name, r.creator);
  desktopFactory.CopyClasses(classes);
}
