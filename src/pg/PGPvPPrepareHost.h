#pragma once
// The player-versus-player host rooms: the host of a versus game decides for
// every place of the map who plays it (a human who joins, a computer player
// or nobody), sets team, fraction and colour of computer places and of its
// own, checks the teams when it starts and gives every place the same game
// set-up, its players ordered by team, short teams filled from the closed
// places. The Internet and LAN rooms differ in names, the lobby, what a
// leaver leaves behind and where they go back to.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gd/entity/GdTeamManager.h"
#include "log/LogGameSetup.h"
#include "pg/PGMultiplayerHostBase.h"
#include "pg/PGSetupRecords.h"

class CUIButton;
class CUILabel;

// The layout, texts and list look of one versus host room.
struct SPGPvPHostNames {
  const char* layout;
  bool wideTwin;  // a "_01" layout for wide screens
  const char* titleTag;
  const char* chat;
  const char* startButton;
  const char* minimapLabel;
  const char* columnPrefix;
  bool internetHeaderTags;
  const char* firstTexture;
  const char* otherTexture;
  const char* sessionListenerTag;
};

class CPGPvPPrepareHost : public CPGMultiplayerHostBase {
 public:
  static constexpr float kNameWidth = 308.0f;
  static constexpr float kCellWidth = 133.0f;
  // The cells' names, the same in both rooms.
  static constexpr const char* kNameLabel = "pg_lan_pvp_prepare_host_player_name_lbl";
  static constexpr const char* kNameDrop = "pg_lan_pvp_prepare_host_player_name_drop";
  static constexpr const char* kFractionLabel = "pg_lan_pvp_prepare_host_fraction_lbl";
  static constexpr const char* kTeamLabel = "pg_lan_pvp_prepare_host_team_lbl";
  static constexpr const char* kColorLabel = "pg_lan_pvp_prepare_host_color_lbl";
  static constexpr const char* kStatusLabel = "pg_lan_pvp_prepare_host_status_lbl";

  ~CPGPvPPrepareHost() override;

  uint8_t GetProduct() const override { return m_setup.Product; }
  float GetFractionColumnWidth() const override { return kCellWidth; }
  float GetColorColumnWidth() const override { return kCellWidth; }
  int32_t GetColorColumn() const override { return 2; }
  bool IsMapSetupValid() override { return true; }

  void AddPlayerRow(SPlayerSlot& slot) override;
  // Closed, Human or Computer chosen for a place nobody holds.
  void OnPlayerTypeSelected(CUIDropDown* dropDown, const CUIWidget* entry);
  void OnTeamSelected(CUIDropDown* dropDown, const CUIWidget* entry);
  void ApplySlotInfo(const SPlayerSlotInfo& info, SPlayerSlot& slot) override;
  void OnSlotPlayerLeft(SPlayerSlot& slot, uint32_t playerId) override;
  void OnPlayerJoined(uint32_t playerId) override { AddJoinedPlayer(playerId); }

  // The start's checks, in order: open places and humans not ready, two
  // places of one colour, fewer than two teams, teams over their places. A
  // failure shows its warning and returns false.
  bool CheckStart();
  // The start list: one entry per place, every one with the same players,
  // ordered by team number, each team shuffled and short teams filled with
  // closed places (those left over play no part).
  void BuildGameSetups();
  void OnStartClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnGameWidgetClosed(CUIWidget* sender, const CUICloseEvent* e) override;

  const SPGHostSetup& GetHostSetup() const { return m_setup; }
  const std::vector<SPGTeamName>& GetTeamNames() const { return m_teamNames; }
  const std::vector<std::pair<std::u16string, uint32_t>>& GetPlayerTypeChoices() const { return m_playerTypes; }
  const std::map<uint8_t, std::vector<SGameSetupPlayer>>& GetTeamBuckets() const { return m_buckets; }
  const std::vector<SGameSetupPlayer>& GetClosedList() const { return m_closed; }

 protected:
  // Builds the room's widgets and places; hosting is the twin's next step.
  CPGPvPPrepareHost(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId, const SPGHostSetup& setup,
                    const SPGPvPHostNames& names, bool internet);
  // What the twin does after the game, once the session is closed.
  virtual void LeaveAfterGame() = 0;

  const SPGPvPHostNames& m_names;
  SPGHostSetup m_setup;
  bool m_internet;

 private:
  void SetupWidgets();
  CUIWidget* NewNameCell(SPlayerSlot& slot);
  CUILabel* NewLabel(const char* name, const std::u16string& text, float width, bool centred);
  CUILabel* NewStatusLabel(bool ready);
  CUILabel* NewTeamLabel(uint8_t team);
  CUIWidget* NewTeamDropDown(uint8_t team);
  const SPGTeamName* FindTeamName(uint8_t team) const;

  CGdTeamManager m_teamManager;
  std::vector<SPGTeamName> m_teamNames;
  std::vector<std::pair<std::u16string, uint32_t>> m_playerTypes;
  std::map<uint8_t, std::vector<SGameSetupPlayer>> m_buckets;
  std::vector<SGameSetupPlayer> m_closed;
  CUIWidget* m_minimapLabel = nullptr;
  CUIButton* m_startButton = nullptr;
};

// The LAN twin: hosts on the LAN connection the browser made, publishes the
// running flag at the start, reopens a leaver's place to humans and
// computers, and goes back to the browser after the game.
class CPGMenuLANPvPPrepareHost final : public CPGPvPPrepareHost {
 public:
  static const SPGPvPHostNames kNames;

  // Throws when there is no LAN connection or the session cannot be hosted.
  CPGMenuLANPvPPrepareHost(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId, const SPGHostSetup& setup);
  int32_t GetMenuId() const override { return kPGMenuLANPvPPrepareHost; }
  // Closes the session (the LAN connection stays) and goes back.
  void Back() override;

 protected:
  void PublishHumanPlaces() override;
  void LeaveAfterGame() override;
};
