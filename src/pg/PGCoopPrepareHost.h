#pragma once
// The cooperative host rooms: the host of a campaign game waits here for the
// other players, opens or closes the human places of the map, watches every
// place's fraction, colour and readiness, and starts the game. The room hosts
// the session itself, publishing the session's description for the LAN
// browsers and the compatibility checks; computer places of the map take part
// in the game but are not listed. The Internet and LAN rooms differ only in
// names, the lobby and where they go back to.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gd/entity/GdTeamManager.h"
#include "pg/PGMultiplayerHostBase.h"
#include "pg/PGSetupRecords.h"

class CUIButton;
class CUILabel;

// The layout, texts and widget names of one cooperative host room.
struct SPGCoopHostNames {
  const char* layout;
  const char* titleTag;
  const char* chat;
  const char* startButton;
  const char* minimapLabel;
  const char* columnPrefix;
  bool internetHeaderTags;
  const char* nameLabel;
  const char* nameDrop;
  const char* fractionLabel;
  const char* colorLabel;
  const char* statusLabel;
  const char* sessionListenerTag;
};

class CPGCoopPrepareHost : public CPGMultiplayerHostBase {
 public:
  static constexpr float kNameWidth = 308.0f;
  static constexpr float kCellWidth = 177.0f;
  // Player template and seed of a LAN place of fraction 9 (the party the
  // fraction brings without an avatar of its own).
  static constexpr uint32_t kDemonicTemplate = 127;

  ~CPGCoopPrepareHost() override;

  uint8_t GetProduct() const override { return m_setup.Product; }
  float GetFractionColumnWidth() const override { return kCellWidth; }
  float GetColorColumnWidth() const override { return kCellWidth; }
  int32_t GetColorColumn() const override { return 1; }
  bool IsCoop() const override { return true; }
  bool IsMapSetupValid() override { return true; }

  void AddPlayerRow(SPlayerSlot& slot) override;
  // Human or Closed chosen for an open place.
  void OnPlayerTypeSelected(CUIDropDown* dropDown, const CUIWidget* entry);
  void ApplySlotInfo(const SPlayerSlotInfo& info, SPlayerSlot& slot) override;
  void OnSlotPlayerLeft(SPlayerSlot& slot, uint32_t playerId) override;
  void OnPlayerJoined(uint32_t playerId) override { AddJoinedPlayer(playerId); }

  // The start's checks, in order: open places and humans not ready, teams
  // over their places, two listed places of one colour. A failure shows its
  // warning and returns false.
  bool CheckStart();
  // The start list: one game setup per place, one seed for all.
  void BuildGameSetups();
  void OnStartClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnGameWidgetClosed(CUIWidget* sender, const CUICloseEvent* e) override;

  const SPGHostSetup& GetHostSetup() const { return m_setup; }
  const std::vector<SPGTeamName>& GetTeamNames() const { return m_teamNames; }
  const std::vector<std::pair<std::u16string, uint32_t>>& GetPlayerTypeChoices() const { return m_playerTypes; }
  uint32_t GetTeamCount() const { return m_teamCount; }

 protected:
  // Builds the room's widgets and places; hosting is the twin's next step.
  CPGCoopPrepareHost(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId, const SPGHostSetup& setup,
                     const SPGCoopHostNames& names, bool internet);
  // What the twin does after the game, once the session is closed.
  virtual void LeaveAfterGame() = 0;

  const SPGCoopHostNames& m_names;
  SPGHostSetup m_setup;

 private:
  void SetupWidgets();
  CUIWidget* NewNameCell(SPlayerSlot& slot);
  CUILabel* NewStatusLabel(bool ready);

  bool m_internet;
  uint32_t m_teamCount = 0;
  CGdTeamManager m_teamManager;
  std::map<uint8_t, uint8_t> m_teamPlaceCounter;
  CUIWidget* m_minimapLabel = nullptr;
  std::vector<SPGTeamName> m_teamNames;
  std::vector<std::pair<std::u16string, uint32_t>> m_playerTypes;
  uint16_t m_levelAtStart = 0;
  CUIButton* m_startButton = nullptr;
};

// The LAN twin: hosts on the LAN connection the browser made, publishes the
// running flag at the start and goes back to the browser afterwards.
class CPGMenuLANCoopPrepareHost final : public CPGCoopPrepareHost {
 public:
  static const SPGCoopHostNames kNames;

  // Throws when there is no LAN connection or the session cannot be hosted.
  CPGMenuLANCoopPrepareHost(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId, const SPGHostSetup& setup);
  int32_t GetMenuId() const override { return kPGMenuLANCoopPrepareHost; }
  // Closes the session (the LAN connection stays) and goes back.
  void Back() override;

 protected:
  void LeaveAfterGame() override;
};
