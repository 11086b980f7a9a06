#pragma once
// The Internet host set-up menu: the choices of the LAN menu with the
// content of the base game or the first add-on, a game name no listed game
// has, and hosting through the matchmaking service: the menu creates a
// channel that announces the game, waits until the host has entered it and
// only then opens the host room. It keeps the service's channel list fresh
// (a new one about 5 s after each answer, never two requests at once).

#include <cstdint>
#include <string>
#include <vector>

#include "pg/PGMtMListener.h"
#include "pg/PGSetupHostMenu.h"

class CUIDialog;
class CUIPushButton;
enum EMessageBoxResult : int32_t;

class CPGMenuINetSetupHost final : public CPGSetupHostMenu, public CPGMtMListener {
 public:
  static const SPGSetupHostNames kNames;
  static constexpr const char* kAddon1Toggle = "pg_menu_inet_setup_host_toggle_addon1_btn";
  // The version word a host publishes: major 2, minor 2, build 85918.
  static constexpr uint32_t kVersionWord = 0x22014F9Eu;
  static constexpr uint32_t kChannelListSize = 100;
  static constexpr float kChannelListPause = 5.0f;

  // `gameMode` 2 (cooperative) or 3 (versus), as the lobby read it.
  CPGMenuINetSetupHost(CUIWidget* desktop, const std::u16string& onlineName, CPGMain* main, uint32_t gameMode,
                       int32_t previousMenuId);
  ~CPGMenuINetSetupHost() override;

  int32_t GetMenuId() const override { return kPGMenuINetSetupHost; }
  // Releases the lobby chat and goes back to the lobby.
  void Back() override;
  // Asks for the channel list when none is open and the last is 5 s old.
  void Update() override;

  void SetAddon1FeaturesEnabled(bool enabled);
  void OnToggleAddon1(CUIWidget* sender, const CUIMouseEvent* e);
  // The checks of the choices, then CreateGame.
  void OnHostClicked(CUIWidget* sender, const CUIMouseEvent* e) override;
  // Fills the records and the channel record and asks for the channel.
  void CreateGame();
  void OnCreateGameBoxClosed(CUIDialog* dialog, EMessageBoxResult result);
  void OnErrorBoxClosed(CUIDialog* dialog, EMessageBoxResult result);

  void OnChannelCreated(uint32_t result) override;
  void OnChannelList(const std::vector<SMtMChannel>& channels) override;
  void OnChannelJoined(uint32_t result, uint32_t idLow, uint32_t idHigh,
                       const std::vector<std::string>& hostAddresses) override;
  void OnDisconnected() override;

  bool IsAddon1Enabled() const { return m_addon1; }
  CUIDialog* GetBox() const { return m_box; }
  bool IsChannelListRequested() const { return m_listRequested; }

 protected:
  void InitContent() override;
  void UpdateAvatarFilter() override;
  bool NewAvatarLevelCounts() const override { return true; }
  bool SearchesAddon1Maps() const override;
  void ShowHostFailure(const std::u16string& text) override;

 private:
  // The game channel entered for a room that could not be hosted is left.
  void LeaveUnhostedChannel();
  void ShowBox(const char* captionTag, const std::u16string& text, int32_t buttons,
               void (CPGMenuINetSetupHost::*closed)(CUIDialog*, EMessageBoxResult));
  void RemoveBox();

  SMtMChannel m_channel;
  CUIDialog* m_box = nullptr;
  CUIPushButton* m_addon1Toggle = nullptr;
  float m_lastListTime = 0.0f;
  bool m_listRequested = false;
};
