#pragma once
// The detail view's panel of one selected figure: name and level (or the
// dead mark), health, mana with its reserved part, the avatar's experience,
// and up to four friendly and four hostile spells acting on it. Clicking the
// icon of an own pet-summoning spell dismisses the pet.

#include <cstdint>
#include <string>
#include <vector>

#include "gd/entity/GdEntityRef.h"
#include "gui/GUIDetailView_Base.h"

class CGdFigure;
class CUIButton;
class CUILabelExt;
class CUIProgressBar;
class CUIWidget;

class CGUIDetailView_Figure : public CGUIDetailView_Base {
 public:
  static constexpr uint32_t kBuffSlots = 4;
  static constexpr uint32_t kLivingBackground = 0xFFFFFFFF;
  static constexpr uint32_t kDeadBackground = 0xFF6416E5;

  struct SBuffSlot {
    CUIWidget* back = nullptr;
    CUIButton* icon = nullptr;
    uint32_t spellId = 0;
  };

  explicit CGUIDetailView_Figure(CGUIDetailView* owner);

  bool Show(const CGUISelection& active, const CGUISelection& remainder) override;
  void OnStep(uint32_t step) override;
  void Hide() override;
  void OnPreviewClick(CUIWidget* sender, const CUIMouseEvent* e) override;
  std::u16string GetPreviewTooltip() const override;

  CGdFigure* GetFigure() const;
  void UpdateHealth();
  void UpdateMana();
  void UpdateExperience();
  void UpdateName();
  void UpdateBuffs();
  void ShowExperience(bool show);
  void ShowBuffs(bool show);
  // The label's paragraph: the name alone (neutral), with the level, or
  // with the dead mark.
  static std::u16string BuildNameText(const std::u16string& name, uint8_t relation, bool alive, uint16_t level);

  CUIProgressBar* GetHealthBar() const { return m_healthBar; }
  CUIProgressBar* GetManaBar() const { return m_manaBar; }
  CUIProgressBar* GetExperienceBar() const { return m_xpBar; }
  CUILabelExt* GetNameLabel() const { return m_nameLabel; }
  const std::vector<SBuffSlot>& GetFriendlyColumn() const { return m_friendly; }
  const std::vector<SBuffSlot>& GetHostileColumn() const { return m_hostile; }

 private:
  void CreateBuffColumn(std::vector<SBuffSlot>& column, float x);
  void UpdatePreviewState();
  bool IsLocalAvatar(const CGdFigure& figure) const;
  void OnBuffClick(CUIWidget* sender, const CUIMouseEvent* e);

  CUIProgressBar* m_healthBar = nullptr;
  CUIWidget* m_healthManaBack = nullptr;
  CUIWidget* m_xpBack = nullptr;
  CUIProgressBar* m_manaBar = nullptr;
  CUIProgressBar* m_xpBar = nullptr;
  CUILabelExt* m_nameLabel = nullptr;
  std::vector<SBuffSlot> m_friendly;
  std::vector<SBuffSlot> m_hostile;
  SGdEntityRef m_figure;
};
