#pragma once
// The common base of the role-playing item dialogs (equipment, inventory,
// merchant, loot, skill tree, spell book): one square item button per shown
// slot, placed into the dialog's slot anchors, with its icon, count, red tint
// for an item the shown member cannot use, item-set marker and tooltip; the
// item-set highlight; the open and close sounds; and the two item commands
// (a click on a container slot, and equipping). Items are never moved here:
// the commands run in a later step and the dialogs rebuild from the data.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "res/ResItemSlot.h"
#include "ui/UIScreenLayer.h"

class CGUIGameWidget;
class CGUIIngameDialogManager;
class CGdPlayerBase;
class CLogCmdSender;
class CRPGData;
class CRPGFigureBase;
class CResItemSet;
class CUIButton;
class CUIMouseEvent;

class CGUIInventoryDialogBase : public CUIScreenLayer {
 public:
  struct SItemSlotWidgets {
    CResItemSlot item;
    CUIButton* button = nullptr;     // child of the slot's anchor
    CUIWidget* highlight = nullptr;  // child of the button
  };
  using SlotMap = std::map<uint16_t, CResItemSlot>;

  static constexpr uint32_t kMouseContainer = 1;
  static constexpr uint32_t kInventoryContainer = 2;
  static constexpr uint16_t kWholeStack = 9999;
  static constexpr uint16_t kAnyEquipmentSlot = 0xFFFF;
  static constexpr uint32_t kUsableColor = 0xFFFFFFFF;
  static constexpr uint32_t kUnusableColor = 0xFFFF0000;
  static constexpr uint32_t kHighlightOff = 0x00FFFFFF;
  static constexpr uint32_t kHighlightOn = 0xFFFFFFFF;
  static constexpr const char* kHighlightTexture = "./base/gfx/ui/equipment/equi_button_item_inner_highlight.tga";
  static constexpr const char* kSetMarkerTexture = "./base/gfx/ui/equipment/equi_item_set_icon.tga";

  // Builds from "base\ui\dialogs\<name>.xml" (its "_01" twin when wide), or
  // an empty hidden layer of that name when the game folder lacks it.
  CGUIInventoryDialogBase(const std::string& name, CGUIIngameDialogManager* manager, CGUIGameWidget* gameWidget,
                          bool wide);
  ~CGUIInventoryDialogBase() override;

  void OnVisibleChanged(int32_t visible) override;

  virtual void HighlightItemSet(const CResItemSet& set);
  virtual void ClearItemSetHighlight();
  virtual void OnSlotsBuilt() {}
  virtual int32_t IsSellMode() { return 0; }
  virtual int32_t IsDivideMode() { return 0; }
  virtual void GetOpenCloseSound(std::string& out, int32_t visible);
  virtual void GetItemTooltip(std::u16string& out, const CResItemSlot& slot, const CRPGFigureBase* figure,
                              uint32_t coins, float priceFactor, int32_t sellMode, int32_t buyMode, int32_t divideMode,
                              const CRPGData* data);

  // Creates (or, without rebuild, updates) the buttons of the slots given;
  // slot n goes into anchor n - first.
  void BuildSlotWidgets(uint32_t member, const SlotMap& slots, uint16_t firstSlot, bool rebuild);
  void ClearSlotWidgets();
  uint16_t GetSlotOfButton(const CUIWidget* button) const;
  CUIWidget* GetSlotAnchor(uint16_t index) const;
  static std::string GetItemIconTexture(const CResItemSlot& slot);
  bool IsMouseItemHeld() const;
  static uint16_t GetPickCount(const CUIMouseEvent* e);
  static bool IsSplitClick(const CUIMouseEvent* e);
  static uint16_t ToEquipmentSlot(uint32_t kind) { return kind >= 1 && kind <= 7 ? static_cast<uint16_t>(kind) : 0; }
  static uint32_t GetCoins(const CGdPlayerBase* player);
  // Mouse event tests the dialogs' delegates share.
  static bool IsLeftRelease(const CUIMouseEvent* e);
  static bool IsRightRelease(const CUIMouseEvent* e);
  static bool IsLeftButtonHeld(const CUIMouseEvent* e);
  static void EnableWidget(CUIWidget* w, bool on) {
    if (w) w->SetEnabled(on ? 1 : 0);
  }
  void SendSlotClick(uint8_t container, uint16_t slot, uint16_t count, uint32_t split);
  void UseItem(uint8_t member, uint8_t container, uint16_t slot, bool useHighlightedSlot);

  const std::map<uint16_t, SItemSlotWidgets>& GetSlotWidgets() const { return m_slots; }
  const std::vector<CUIWidget*>& GetSlotAnchors() const { return m_anchors; }
  // The side of an item button: 37.5 wide on a wide screen (the 4:3 screen
  // is stretched), 50 high.
  float GetItemButtonWidth() const;

 protected:
  // The hovered item followed by the one the figure wears in the equipment
  // dialog's lit slot, when one is lit and worn and the mouse is empty; else
  // the base's tooltip, or nothing while the mouse holds something.
  void GetComparisonTooltip(std::u16string& out, const CResItemSlot& slot, const CRPGFigureBase* figure,
                            uint32_t coins, float priceFactor, int32_t sellMode, int32_t buyMode, int32_t divideMode,
                            const CRPGData* data);
  // A page button's step (-2 the first page, -1 the previous, 1 the next,
  // which stops at `highest`); the page unchanged where it leads nowhere.
  static uint16_t StepPage(uint16_t page, int32_t step, uint16_t highest);
  // A page button's click: true when a left release moved `page`.
  static bool StepPageOnRelease(uint16_t& page, int32_t step, uint16_t highest, const CUIMouseEvent* e);
  CGdPlayerBase* GetLocalPlayer() const;
  CRPGData* GetLocalData() const;
  // Null without a local player.
  CLogCmdSender* GetSender() const;
  void AddSlotAnchor(CUIWidget* anchor) { m_anchors.push_back(anchor); }
  // Creates an item button, its highlight and (for set items) the set marker.
  CUIButton* CreateItemButton(CUIWidget* parent, const CResItemSlot& slot, CUIWidget*& highlight, float markerWidth);
  void EnterSlot(uint16_t slot, const SItemSlotWidgets& widgets);
  void EraseSlotEntries();

  CGUIIngameDialogManager* m_manager;  // not owned
  CGUIGameWidget* m_gameWidget;        // not owned

 private:
  std::vector<CUIWidget*> m_anchors;  // the layout's
  std::map<uint16_t, SItemSlotWidgets> m_slots;
  std::map<const CUIWidget*, uint16_t> m_buttons;
  bool m_anchorMissLogged = false;
  bool m_built = false;  // no sound for the hiding while it is built
};
