#pragma once
// The world map: the maps ("platforms") on which the avatar has activated
// travel stones, the stones of the chosen one as buttons coloured by whether
// travel to them is allowed now, and the travel itself as a command. The
// stone list grows when the local player claims a stone.

#include <cstdint>
#include <string>
#include <vector>

#include "gd/entity/GdPlayer.h"
#include "gui/GUIIngameDialogs.h"

class CUIMouseEvent;
class CUIScrollView;

struct SWorldMapStone {
  std::string MapName;
  std::string StoneName;
  std::string StoneTag;
  uint32_t Order = 0;  // the step at which the stone was claimed
  CUIWidget* Button = nullptr;
};

struct SWorldMapPlatform {
  std::string MapName;
  std::string MapTag;
  uint32_t Order = 0;  // the map's first stone's, in list order
  uint32_t Unused = 0;
  std::vector<SWorldMapStone> Stones;
  CUIWidget* Button = nullptr;
};

struct SWorldMapFixedButton {
  std::string MapTag;
  CUIWidget* Button = nullptr;
};

class CGUIWorldMapDialog : public CGUIIngameLayoutDialog, public CGdPlayerListener {
 public:
  static constexpr const char* kName = "gui_world_map_dialog";
  static constexpr float kButtonWidth = 280.0f;
  static constexpr float kWideButtonWidth = 210.0f;
  static constexpr uint32_t kAllowedColor = 0xFFFF0000;
  static constexpr uint32_t kRefusedColor = 0xFF808080;
  static constexpr uint32_t kCurrentPlatformColor = 0xFFFFFFFF;
  static constexpr uint8_t kProductAddon2 = 4;

  CGUIWorldMapDialog(CGUIIngameDialogManager* manager, CGUIGameWidget* gameWidget, bool wide = false);
  ~CGUIWorldMapDialog() override;

  void RebuildPlatforms();
  void ShowStones(const SWorldMapPlatform& platform);
  void ShowCurrentPlatform();
  // Sends the travel and selects the avatar when the game allows it now.
  void Travel(const SWorldMapStone& stone);

  void OnPlatformSelected(CUIWidget* sender, int32_t state);
  void OnFixedPlatformClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnStoneClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnTravelClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnCloseClick(CUIWidget* sender, const CUIMouseEvent* e);

  void OnBroadcast(void* data) override;
  int32_t OnKeyUp(const CUIKeyboardEvent* e) override;
  void OnVisibleChanged(int32_t visible) override;
  void OnPlayerDestroyed(CGdPlayer* player) override;
  void OnTravelStoneActivated(CGdPlayer* player, CGdEntity* stone) override;

  const std::vector<SWorldMapPlatform>& GetPlatforms() const { return m_platforms; }
  const std::vector<SWorldMapStone>& GetShownStones() const { return m_shownStones; }
  uint8_t GetProduct() const { return m_product; }
  float GetButtonWidth() const { return m_buttonWidth; }

 private:
  void InitControls();
  void ShowPlatform(const SWorldMapPlatform& platform);
  std::u16string UIText(const std::string& tag) const;
  bool MayTravel(const SWorldMapStone& stone) const;

  std::vector<SWorldMapPlatform> m_platforms;
  std::vector<SWorldMapStone> m_shownStones;
  std::vector<SWorldMapFixedButton> m_fixedButtons;
  CUIScrollView* m_platformsView = nullptr;
  CUIWidget* m_platformsBack = nullptr;
  CUIScrollView* m_stonesView = nullptr;
  CUIWidget* m_currentLabel = nullptr;
  uint8_t m_product = 1;
  float m_buttonWidth;
  CGdPlayer* m_registeredPlayer = nullptr;
};
