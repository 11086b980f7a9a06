#pragma once
// The contents of a loot container one of the player's figures has opened
// (a chest, a corpse): up to five item slots, take-all and close. Its
// background grows and shrinks with the slots in use. Taking is a command;
// the dialog follows the game's take and close reports.

#include <array>
#include <cstdint>
#include <string>

#include "gd/entity/GdPlayer.h"
#include "gui/GUIInventoryDialogBase.h"

class CXmlHandle;

class CGUILootDialog : public CGUIInventoryDialogBase, public CGdPlayerListener {
 public:
  static constexpr const char* kName = "gui_loot_dialog";
  static constexpr const char* kTakeSound = "base/sound/07_ui/ui_default_take.wav";
  static constexpr uint16_t kSlots = 5;

  CGUILootDialog(CGUIIngameDialogManager* manager, CGUIGameWidget* gameWidget, bool wide = false);
  ~CGUILootDialog() override;

  void OnSlotsBuilt() override;
  void GetOpenCloseSound(std::string& out, int32_t visible) override;
  void OnPlayerDestroyed(CGdPlayer* player) override;
  void OnLootOpened(CGdPlayer* player, uint32_t container) override;
  void OnLootTakeResult(CGdPlayer* player, uint32_t container, uint32_t result) override;
  void OnLootChanged(CGdPlayer* player, uint32_t container) override;

  // Sends the close command for the shown container and hides.
  void Close();
  void Take(uint16_t slot, uint32_t all);
  // Variant n for n slots (0 and 1 the first); nothing above 5.
  void ApplySize(uint32_t slots);
  // The size variants and textures from the layout's root.
  void ReadSizes(CXmlHandle& root);

  uint32_t GetLootEntity() const { return m_lootEntity; }
  const SUIRect& GetSizeVariant(uint32_t n) const { return m_sizes[n - 1]; }
  const std::string& GetSizeTexture(uint32_t n) const { return m_textures[n - 1]; }
  // How often Close ran (the dialog manager's tests count it).
  uint32_t GetCloseCount() const { return m_closeCount; }

  void OnCloseClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnTakeAllClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnItemClick(CUIWidget* sender, const CUIMouseEvent* e);

 private:
  void InitControls();
  void ShowSlots();

  uint32_t m_lootEntity = 0;
  uint32_t m_registeredPlayer = 0;
  std::array<SUIRect, kSlots> m_sizes{};
  std::array<std::string, kSlots> m_textures;
  uint32_t m_closeCount = 0;
};
