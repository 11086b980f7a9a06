#pragma once
// The LAN cooperative client room: a player who joins a host's campaign game
// waits here for the start. It joins the session the browser picked, reads
// the session's description and the map's team setup, mirrors the host's
// places, lets the player say whether he is ready (and choose fraction and
// colour where the map leaves them free), starts with the host and goes back
// to the browser afterwards.

#include <cstdint>
#include <string>

#include "net/NetListeners.h"
#include "pg/PGMultiplayerClientBase.h"
#include "pg/PGSetupRecords.h"

class CNetJoinPendingSession;
class IGUIPregameChat;

class CPGMenuLANCoopPrepareClient final : public CPGMultiplayerClientBase, public CNetJoinPendingSessionListener {
 public:
  static constexpr const char* kPrefix = "pg_lan_coop_prepare_client";
  static constexpr float kCellWidth = 177.0f;

  // Starts joining the set-up's session at once.
  CPGMenuLANCoopPrepareClient(CUIWidget* desktop, const SLANClientSetup& setup, CPGMain* main,
                              int32_t previousMenuId);
  ~CPGMenuLANCoopPrepareClient() override;

  int32_t GetMenuId() const override { return kPGMenuLANCoopPrepareClient; }
  uint8_t GetProduct() const override { return m_setup.Product; }
  float GetFractionColumnWidth() const override { return kCellWidth; }
  float GetColorColumnWidth() const override { return kCellWidth; }
  int32_t GetColorColumn() const override { return 1; }
  bool IsCoop() const override { return true; }

  // Attaches the joined session once the connection has it, then the menu's update.
  void Update() override;
  // Leaves the session (or the join) for the LAN browser.
  void Back() override;

  void OnJoinFailed(uint32_t reason) override;
  void OnJoinSucceeded() override;
  void OnJoinFailedClosed(CUIDialog* dialog, EMessageBoxResult result);
  void OnSessionTerminated(uint32_t result) override;

  // The session's description and the map: the places. False (a box, then
  // back) when the description does not read or its map may not be opened.
  bool OnSessionJoined();
  void AddPlayerRow(SPlayerSlot& slot) override;
  void ApplySlotInfo(const SPlayerSlotInfo& info) override;
  void OnStatusSelected(CUIDropDown* dropDown, const CUIWidget* entry);
  void OnGameStartReceived(const SPlayerStartEntry& entry) override;
  void OnGameWidgetClosed(CUIWidget* sender, const CUICloseEvent* e) override;

  const SLANClientSetup& GetClientSetup() const { return m_setup; }

 private:
  CUIWidget* NewCellLabel(const std::string& suffix, const std::u16string& text, float width, bool centred);
  void ShowErrorBox(const std::u16string& text);
  void SaveAvatarOfGame();

  SLANClientSetup m_setup;
  CNetJoinPendingSession* m_pending = nullptr;
  CUIWidget* m_minimapLabel = nullptr;
  uint16_t m_levelAtStart = 0;
  IGUIPregameChat* m_chat = nullptr;
  bool m_leaving = false;
};
