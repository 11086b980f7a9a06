#pragma once
// The second skirmish menu: one row per player entry of the map's first team
// setup, where the player chooses who plays each slot (computer or nobody),
// its race, team and colour, and starts the game. The start check runs after
// every change and from the start, so the start button is enabled exactly
// when the table can be played.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gd/entity/GdTeamManager.h"
#include "log/LogGameSetup.h"
#include "pg/PGMapPreview.h"
#include "pg/PGMenuBase.h"
#include "pg/PGSkirmishSettings.h"
#include "pg/PGStandIns.h"

class CUIDropDown;
class CUIListView;
class CUICloseEvent;

struct SSkirmishChoice {
  std::u16string text;
  uint32_t value = 0;
};

struct SSkirmishTeam {
  std::u16string name;
  uint8_t number = 0;
};

struct SSkirmishSlot {
  static constexpr uint8_t kNoColor = 255;
  uint32_t kind = 0;  // 1 human, 2 computer, 3 open, 4 closed
  uint32_t race = 0;  // a race choice value, 4 random
  uint8_t team = 0;
  uint8_t color = 0;  // 0-7, kNoColor once closed
  CRPGData rpgData;
  int32_t rowId = -1;
  CUIWidget* playerCell = nullptr;
  CUIWidget* raceCell = nullptr;
  CUIWidget* teamCell = nullptr;
  CUIWidget* colorCell = nullptr;
  // The race value of each entry of the race cell, in entry order.
  std::vector<uint32_t> offeredRaces;
  std::vector<uint8_t> offeredColors;
};

class CPGMenuSkirmishPrepare final : public CPGMenuBase {
 public:
  static constexpr uint32_t kKindHuman = 1;
  static constexpr uint32_t kKindComputer = 2;
  static constexpr uint32_t kKindOpen = 3;
  static constexpr uint32_t kKindClosed = 4;
  static constexpr uint32_t kRaceRandom = 4;
  static constexpr uint32_t kFirstPlayerId = 10000;

  CPGMenuSkirmishPrepare(CUIWidget* desktop, const SSkirmishSettings& settings, CPGMain* main,
                         int32_t previousMenuId);
  CPGMenuSkirmishPrepare(CUIWidget* desktop, const SSkirmishSettings& settings, CPGMain* main,
                         int32_t previousMenuId, EPGWideLayout);
  ~CPGMenuSkirmishPrepare() override;

  int32_t GetMenuId() const override { return kPGMenuSkirmishPrepare; }
  void Back() override;
  void Update() override;

  void OnPlayerTypeSelected(CUIDropDown* dropDown, const CUIWidget* entry);
  void OnRaceSelected(CUIDropDown* dropDown, const CUIWidget* entry);
  void OnTeamSelected(CUIDropDown* dropDown, const CUIWidget* entry);
  void OnColorSelected(CUIDropDown* dropDown, const CUIWidget* entry);
  void OnStartClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnGameWidgetClosed(CUIWidget* sender, const CUICloseEvent* e);

  // Fills the game-setup record from the table (what a start hands the game).
  void BuildGameSetup();
  // Updates the start button; true when the table can be started.
  bool CheckStart();

  const std::vector<SSkirmishSlot>& GetSlots() const { return m_slots; }
  const std::vector<SSkirmishTeam>& GetTeams() const { return m_teams; }
  const SGameSetup& GetGameSetup() const { return m_setup; }
  CUIListView* GetPlayerList() const { return m_list; }
  CUIButton* GetStartButton() const { return m_start; }

 private:
  CPGMenuSkirmishPrepare(CUIWidget* desktop, const SSkirmishSettings& settings, CPGMain* main, int32_t previousMenuId,
                         bool wide);
  void InitWidgets();
  void InitPlayerListColumns();
  void ShowMapPreview();
  void BuildSlots();
  void BuildRow(SSkirmishSlot& slot);
  void BuildPlayerCell(SSkirmishSlot& slot);
  void BuildRaceCell(SSkirmishSlot& slot);
  void BuildTeamCell(SSkirmishSlot& slot);
  void BuildColorCell(SSkirmishSlot& slot);
  void FillTeams();
  void NumberTeamPositions();
  SSkirmishSlot* FindSlot(const CUIDropDown* dropDown, CUIWidget* SSkirmishSlot::*cell);
  uint8_t LowestFreeColor(const SSkirmishSlot* except) const;
  CUIDropDown* NewDropDown(float width);

  struct SMetrics {
    float playerWidth, columnWidth, headerHeight, buttonHeight, rowHeight;
  };
  SMetrics m_metrics;
  SSkirmishSettings m_settings;
  bool m_addon1 = false;
  bool m_addon2 = false;
  std::vector<SSkirmishChoice> m_playerTypeChoices;
  std::vector<SSkirmishChoice> m_raceChoices;
  std::vector<SSkirmishSlot> m_slots;
  std::vector<SSkirmishTeam> m_teams;
  CGdTeamManager m_teamManager;
  SGameSetup m_setup;
  std::vector<SGameSetupPlayer> m_fillPlayers;
  std::map<uint8_t, uint8_t> m_teamPositions;
  bool m_refreshColors = false;
  size_t m_localSlot = 0;  // the slot of the local human
  CUIListView* m_list = nullptr;
  CUIButton* m_start = nullptr;
  CUIWidget* m_mapLabel = nullptr;
  CUIWidget* m_minimap = nullptr;
  CPGMapPreview m_preview;
};
