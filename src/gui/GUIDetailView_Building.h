#pragma once
// The detail view's panel of one selected building: health, name, the
// production queue and its progress, and the running upgrade with its cancel
// button. Pressing a queued unit cancels it and the cancel button ends the
// upgrade, both as commands of the local player.

#include <cstdint>
#include <string>
#include <vector>

#include "gd/entity/GdEntityRef.h"
#include "gui/GUIDetailView_Base.h"

class CGdBuilding;
class CUIButton;
class CUILabel;
class CUIProgressBar;
class CUIWidget;

class CGUIDetailView_Building : public CGUIDetailView_Base {
 public:
  static constexpr uint32_t kQueueSlots = 11;
  static constexpr const char* kEmptySlotTexture =
      ".\\base\\gfx\\ui\\detail_view\\detail_unit_production_frame_single_up.tga";

  struct SQueueSlot {
    uint32_t active = 0;
    uint8_t index = 0;
    CUIButton* button = nullptr;
  };

  explicit CGUIDetailView_Building(CGUIDetailView* owner);
  ~CGUIDetailView_Building() override;

  void Update() override;
  bool Show(const CGUISelection& active, const CGUISelection& remainder) override;
  void OnStep(uint32_t step) override;
  void Hide() override;
  void OnPreviewClick(CUIWidget* sender, const CUIMouseEvent* e) override;
  std::u16string GetPreviewTooltip() const override;

  // The shown building, looked up again each time (null once it is gone).
  CGdBuilding* GetBuilding() const;
  bool HasProduction() const;
  bool HasQueuedUnits() const;
  bool IsBuildingUpgradeRunning() const;
  bool IsUnitUpgradeRunning() const;
  void ShowQueue(bool show);
  void UpdateHealth();
  void UpdateName();
  void UpdateUpgrade(bool show);
  void UpdateQueue();
  void UpdateProductionProgress();
  // The production bar's position: 1 - (left - 1) / total, and 1 where that
  // would wrap (nothing left) or divide by zero.
  static float ProductionProgress(uint32_t stepsLeft, uint32_t stepsTotal);

  CUIProgressBar* GetHealthBar() const { return m_healthBar; }
  CUIProgressBar* GetProductionBar() const { return m_productionBar; }
  CUIProgressBar* GetUpgradeBar() const { return m_upgradeBar; }
  CUIButton* GetCancelButton() const { return m_cancelButton; }
  CUILabel* GetNameLabel() const { return m_nameLabel; }
  const std::vector<SQueueSlot>& GetQueueSlots() const { return m_slots; }

 private:
  bool IsOwnedByLocalPlayer(const CGdBuilding& building) const;
  void OnQueueSlotClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnCancelBuildingUpgrade(CUIWidget* sender, const CUIMouseEvent* e);
  void OnCancelUnitUpgrade(CUIWidget* sender, const CUIMouseEvent* e);

  CUIProgressBar* m_productionBar = nullptr;
  CUIProgressBar* m_upgradeBar = nullptr;
  CUIProgressBar* m_healthBar = nullptr;
  std::vector<SQueueSlot> m_slots;
  CUIButton* m_cancelButton = nullptr;
  CUILabel* m_nameLabel = nullptr;
  CUIWidget* m_healthBack = nullptr;
  CUIWidget* m_upgradeBack = nullptr;
  CUIWidget* m_productionBack = nullptr;
  SGdEntityRef m_building;
};
