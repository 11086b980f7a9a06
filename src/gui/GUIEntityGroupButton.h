#pragma once
// What the HUD needs of the portrait buttons ("GUIEntityGroupButton" in the
// layouts) and of the portrait manager that gives them their pictures. The
// top bar and the detail view talk to these interfaces only, so the buttons'
// drawing (portraits, health and mana bars) can come without touching them.
//
// Until the portrait buttons are drawn, "GUIEntityGroupButton" makes a
// CGUIEntityListButton: a plain widget that keeps its entities, so the
// party and group buttons already select and jump.

#include <cstdint>
#include <vector>

#include "gd/entity/GdEntityRef.h"
#include "ui/UIWidget.h"

class IGUIPortraitManager {
 public:
  virtual ~IGUIPortraitManager() = default;
  // The picture of a party slot (0 the avatar, 1-7 the heroes); 0 for none.
  virtual uint32_t GetPartyPortrait(uint32_t slot) = 0;
};

class IGUIEntityGroupButton {
 public:
  virtual ~IGUIEntityGroupButton() = default;
  // One entity, a group of them, or a party member who is not in the world
  // (its portrait only, the list emptied).
  virtual void SetEntity(const SGdEntityRef& entity, IGUIPortraitManager* portraits) = 0;
  virtual void SetEntities(const std::vector<SGdEntityRef>& entities, IGUIPortraitManager* portraits) = 0;
  virtual void ShowPartyMember(uint32_t slot, IGUIPortraitManager* portraits) = 0;
  virtual const std::vector<SGdEntityRef>& GetEntities() const = 0;
};

class CGUIEntityListButton : public CUIWidget, public IGUIEntityGroupButton {
 public:
  static constexpr const char* kName = "GUIEntityGroupButton";

  CGUIEntityListButton(CUIWidget* parent, CXmlHandle& element) : CUIWidget(parent, element) {}
  CGUIEntityListButton(const std::string& name, const SUIRect& rect, CUIWidget* parent)
      : CUIWidget(name, u"", rect, parent) {}

  void SetEntity(const SGdEntityRef& entity, IGUIPortraitManager* portraits) override;
  void SetEntities(const std::vector<SGdEntityRef>& entities, IGUIPortraitManager* portraits) override;
  void ShowPartyMember(uint32_t slot, IGUIPortraitManager* portraits) override;
  const std::vector<SGdEntityRef>& GetEntities() const override { return m_entities; }

 private:
  std::vector<SGdEntityRef> m_entities;
};
