#pragma once
// The head-up display's description of the current selection: a preview of
// the selected figure or building with one of the panels over it, the
// quick-action buttons of a figure selection on a back panel that slides out
// and in, and the idle-worker, army and next-enemy buttons. Its buttons reach
// the game through the game widget's tool switches and GUI events; the
// panels' orders leave as commands. It writes no game data itself.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/GUISelection.h"
#include "ui/UIScreenLayer.h"

class CBaseStreamInput;
class CBaseStreamOutput;
class CGdPlayerBase;
class CGUIDetailView_Base;
class CGUIEntityPreviewWidget;
class CGUIGameWidget;
class CGUIPanelSlider;
class CGUISelectionManager;
class CLogCmdSender;
class CLogTypeBase;
class CUILayoutFile;
class CUIMouseEvent;

class CGUIDetailView : public CUIScreenLayer, public CGUISelectionListener {
 public:
  static constexpr const char* kLayout = "base\\ui\\dialogs\\gui_detail_view.xml";
  static constexpr uint8_t kSaveVersion = 0;
  static constexpr uint32_t kQuickActionPanelGroup = 2;

  // Throws std::runtime_error when the layout or one of its widgets is missing.
  CGUIDetailView(CGUIGameWidget* gameWidget, CGUIPanelSlider* slider, CLogTypeBase* session,
                 CGUISelectionManager* selection, bool wide = false);
  ~CGUIDetailView() override;

  void OnSelectionChanged(int32_t slot) override;
  void OnBroadcast(void* data) override;
  void Update() override;
  // After a display-device reset the current panel is hidden and shown again
  // (its preview targets lost their pictures).
  void PostUpdate() override;
  void RenderBatches(CDspView* view) override;

  // The block of the interface state: u8 version 0, u32 quick actions open.
  void Save(CBaseStreamOutput& out) const;
  // Both fields are read before anything changes: a short block throws and
  // leaves the view as it was.
  void Load(CBaseStreamInput& in);

  CGUIGameWidget* GetGameWidget() const { return m_gameWidget; }
  CLogCmdSender* GetCmdSender() const;
  CGdPlayerBase* GetLocalPlayer() const;
  CGUIEntityPreviewWidget* GetPreviewWidget() const { return m_preview; }
  CGUIDetailView_Base* GetCurrentPanel() const { return m_current; }
  const std::vector<std::unique_ptr<CGUIDetailView_Base>>& GetPanels() const { return m_panels; }
  uint32_t AreQuickActionsOpen() const { return m_quickActionsOpen; }
  bool IsReplay() const;

  // Posts a detail-view event of a mouse event to the game widget.
  void PostEntitiesEvent(int32_t code, const CUIMouseEvent* e, std::vector<SGdEntityRef> entities);

  static std::u16string BuildQuickActionTooltip(const char* title, const char* description);
  static std::u16string BuildButtonTooltip(const char* title, const char* description);

 private:
  CGUIDetailView(CGUIGameWidget* gameWidget, CGUIPanelSlider* slider, CLogTypeBase* session,
                 CGUISelectionManager* selection, CUILayoutFile&& layout);
  void InitControls(const std::string& layout);
  void UpdateQuickActionButtons();
  void SelectPanel(int32_t slot);

  void OnFollowButton(CUIWidget* sender, const CUIMouseEvent* e);
  void OnHoldButton(CUIWidget* sender, const CUIMouseEvent* e);
  void OnScoutButton(CUIWidget* sender, const CUIMouseEvent* e);
  void OnPatrolButton(CUIWidget* sender, const CUIMouseEvent* e);
  void OnCrusadeButton(CUIWidget* sender, const CUIMouseEvent* e);
  void OnQuickActionsButton(CUIWidget* sender, const CUIMouseEvent* e);
  void OnIdleWorkerButton(CUIWidget* sender, const CUIMouseEvent* e);
  void OnArmyButton(CUIWidget* sender, const CUIMouseEvent* e);
  void OnNextEnemyButton(CUIWidget* sender, const CUIMouseEvent* e);
  void OnPreviewClick(CUIWidget* sender, const CUIMouseEvent* e);

  uint32_t m_quickActionsOpen = 1;
  CUIWidget* m_quickActionsBack = nullptr;
  CUIWidget* m_quickActionsButton = nullptr;
  CUIWidget* m_armyButton = nullptr;
  CUIWidget* m_idleWorkerButton = nullptr;
  CUIWidget* m_nextEnemyButton = nullptr;
  std::vector<std::unique_ptr<CGUIDetailView_Base>> m_panels;
  CGUIDetailView_Base* m_current = nullptr;
  uint32_t m_deviceResets = 0;
  CGUIGameWidget* m_gameWidget;
  CGUIPanelSlider* m_slider;
  CLogTypeBase* m_session;
  CGUISelectionManager* m_selection;
  CGUIEntityPreviewWidget* m_preview = nullptr;
  CUIWidget* m_quickActionButtons[5] = {};  // follow, hold, scout, crusade, patrol
};
