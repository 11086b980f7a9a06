#pragma once
// The portrait button of one entity or a group of them ("GUIEntityGroupButton"
// in the layouts): a square picture with the group's size in its corner at
// the bottom, a thin health bar and mana bar in the strip above. The top bar
// (avatar, heroes, selection groups) and the detail view's figure tiles use
// it through IGUIEntityGroupButton; the portrait manager gives the pictures.

#include <cstdint>
#include <vector>

#include "gd/entity/GdEntityRef.h"
#include "ui/UIButton.h"

class CDspTexture;
class CUILabel;
class CUIProgressBar;

class IGUIPortraitManager {
 public:
  virtual ~IGUIPortraitManager() = default;
  // The picture of a party slot (0 the avatar, 1-7 the heroes); 0 for none.
  virtual uint32_t GetPartyPortrait(uint32_t slot) = 0;
  // The same as a target and its cell (u left, v bottom, u right, v top, the
  // toolkit's texture rectangle); false for none.
  virtual bool GetPartyPortrait(uint32_t slot, CDspTexture*& texture, float uv[4]) = 0;
  // A figure of the world that has no icon of its own.
  virtual bool GetEntityPortrait(const SGdEntityRef& entity, CDspTexture*& texture, float uv[4]) = 0;
};

// A portrait cell as a widget's picture; nothing without a target.
void GUIShowPortraitCell(CUIWidget& widget, CDspTexture* texture, const float uv[4]);

class IGUIEntityGroupButton {
 public:
  virtual ~IGUIEntityGroupButton() = default;
  // One entity, a group of them, or a party member who is not in the world
  // (its portrait only, the list emptied). The portrait manager may be null:
  // the picture then stays as it was.
  virtual void SetEntity(const SGdEntityRef& entity, IGUIPortraitManager* portraits) = 0;
  virtual void SetEntities(const std::vector<SGdEntityRef>& entities, IGUIPortraitManager* portraits) = 0;
  virtual void ShowPartyMember(uint32_t slot, IGUIPortraitManager* portraits) = 0;
  virtual const std::vector<SGdEntityRef>& GetEntities() const = 0;
};

class CGUIEntityGroupButton : public CUIButton, public IGUIEntityGroupButton {
 public:
  static constexpr const char* kName = "GUIEntityGroupButton";
  static constexpr uint32_t kHealthColor = 0xFF00FF00;
  static constexpr uint32_t kManaColor = 0xFF0081FF;
  static constexpr uint32_t kReservedManaColor = 0xFFA5A5FF;

  CGUIEntityGroupButton(const std::string& name, const std::u16string& text, const SUIRect& rect, CUIWidget* parent);
  CGUIEntityGroupButton(CUIWidget* parent, CXmlHandle& element);
  // The detail view's tiles, which carry no text.
  CGUIEntityGroupButton(const std::string& name, const SUIRect& rect, CUIWidget* parent)
      : CGUIEntityGroupButton(name, u"", rect, parent) {}

  void SetEntity(const SGdEntityRef& entity, IGUIPortraitManager* portraits) override;
  void SetEntities(const std::vector<SGdEntityRef>& entities, IGUIPortraitManager* portraits) override;
  void ShowPartyMember(uint32_t slot, IGUIPortraitManager* portraits) override;
  const std::vector<SGdEntityRef>& GetEntities() const override { return m_entities; }
  bool ContainsEntity(const SGdEntityRef& entity) const;
  // Sums (means for a group) of health and mana; nothing while hidden.
  void UpdateBars();

  // Picture and text are the icon label's.
  void SetRect(const SUIRect& rect, int32_t notifyParent) override;
  void SetTextureDirect(uint32_t texture, const SUIRect& textureRect, int32_t state) override;
  void SetTexture(const std::string& imageName, int32_t state) override;
  void SetTextA(const std::string& text) override;
  void SetText(const std::u16string& text) override;
  std::u16string GetText() const override;
  // The children never take the mouse.
  CUIWidget* GetWidgetAtPoint(SUIPoint p) override;
  void Update() override;
  void OnBroadcast(void* data) override;
  // Effects pulse the picture and the count, not the bars.
  CUIWidget* GetEffectOwner() override;

  CUILabel* GetIconLabel() const { return m_icon; }
  CUILabel* GetBarsBack() const { return m_barsBack; }
  CUIProgressBar* GetHealthBar() const { return m_health; }
  CUIProgressBar* GetManaBar() const { return m_mana; }

 private:
  void CreateChildren();
  void LayoutChildren();
  void ShowIconPicture();
  // The portrait of a party slot (0 or more) or else of the entity. One the
  // display had no target for is asked for again each frame until it has
  // one: a button keeps the texture it was given, and the manager makes the
  // target anew.
  void ShowPortrait(IGUIPortraitManager* portraits, int32_t slot, const SGdEntityRef& entity);

  CUIProgressBar* m_health = nullptr;
  CUIProgressBar* m_mana = nullptr;
  CUILabel* m_barsBack = nullptr;
  CUILabel* m_icon = nullptr;
  std::vector<SGdEntityRef> m_entities;
  // Set only while waiting; the game widget removes its buttons before its
  // portrait manager goes.
  IGUIPortraitManager* m_waitingPortraits = nullptr;
  int32_t m_waitingSlot = -1;
  SGdEntityRef m_waitingEntity;
};
