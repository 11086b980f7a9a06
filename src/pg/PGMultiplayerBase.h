#pragma once
// The base of the preparation rooms, where the players of a networked game
// gather before it starts: the table of player places, one row of the player
// list per place with its fraction and colour cells, the random fraction of
// a free choice, the texts of refused joins, and the start of the game in the
// in-game root widget.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/NetListeners.h"
#include "pg/PGMapPreview.h"
#include "pg/PGMenuBase.h"
#include "pg/PGPrepareMessages.h"

class CFastRandom;
class CGUIGameWidget;
class CNetJoinedSession;
class CUICloseEvent;
class CUIDropDown;
class CLogTeamSetup;
class CUIListView;
struct SGameSetup;

struct SPlayerSlot {
  SPlayerSlot() { Preset.Type = 0; }
  uint32_t HostOwn = 0;
  SPlayerSlotInfo Info;
  SPlayerSlotInfo Preset;  // as the map's team setup made it
  int32_t RowId = -1;
  CUIWidget* NameCell = nullptr;
  CUIWidget* FractionCell = nullptr;
  CUIWidget* TeamCell = nullptr;
  CUIWidget* ColorCell = nullptr;
  CUIWidget* StatusCell = nullptr;
};

struct SPGTeamName {
  std::u16string Name;
  uint8_t Number = 0;
};

// How a room's player list looks: the names of its columns and header
// buttons start with the prefix; the team column only in player-versus-player
// rooms; the Internet host rooms have header texts of their own.
struct SPGPlayerListLook {
  const char* prefix;
  bool teamColumn;
  const char* firstTexture;  // below "base/gfx/ui/main_menu/"
  const char* otherTexture;
  bool internetHostTags;
};

enum EPGSlotCell : int32_t { kCellName = 0, kCellFraction = 1, kCellColor = 2, kCellTeam = 3 };

// The drop-downs of a place's cells, also used by the host rooms.
CUIDropDown* BuildFractionDropDown(float width, float height, uint32_t fraction, uint8_t product);
CUIDropDown* BuildColorDropDown(float width, float height, const std::vector<uint8_t>& takenColors, uint8_t color,
                                bool coop);

class CPGMultiplayerBase : public CPGMenuBase, public CNetJoinedSessionListener {
 public:
  static constexpr uint32_t kTextColor = kPGMenuTextColor;
  static constexpr uint32_t kDisabledTextColor = 0xFF808080u;
  static constexpr uint32_t kListColor = 0xA0120F08u;
  static constexpr const char* kPlayerListName = "pg_player_listview";

  // Throws when the layout has no player list.
  CPGMultiplayerBase(CUIWidget* desktop, CPGLayoutFile&& layout, CPGMain* main, int32_t previousMenuId);
  ~CPGMultiplayerBase() override;

  virtual bool IsHost() const { return false; }
  // The host rooms put the place back to its preset.
  virtual void OnSlotPlayerLeft(SPlayerSlot& slot, uint32_t playerId) {
    (void)slot;
    (void)playerId;
  }
  virtual uint8_t GetProduct() const = 0;
  // Passes a locally changed place to the other players.
  virtual void SendSlot(SPlayerSlot& slot) = 0;
  // Whether the local user may change the place's fraction and colour.
  virtual bool CanEditSlot(const SPlayerSlot& slot) const {
    (void)slot;
    return false;
  }
  virtual float GetFractionColumnWidth() const = 0;
  virtual float GetColorColumnWidth() const = 0;
  virtual int32_t GetColorColumn() const = 0;
  virtual float GetRowHeight() const { return 20.0f; }
  virtual bool IsCoop() const { return false; }

  // While a game runs, a leaver's name goes to the game.
  void OnPlayerLeft(uint32_t playerId) override;

  // The first place whose cell of that kind is the widget.
  SPlayerSlot* FindSlotByWidget(const CUIWidget* widget, int32_t cellKind);
  void BuildFractionCell(SPlayerSlot& slot);
  void BuildColorCell(SPlayerSlot& slot);
  void OnFractionChanged(CUIDropDown* dropDown, const CUIWidget* entry);
  void OnColorChanged(CUIDropDown* dropDown, const CUIWidget* entry);
  // A playable fraction for a free choice, drawn from the room's generator.
  uint32_t PickRandomFraction(uint8_t product);

  // The list's columns: player (308 wide), fraction, team, colour, status
  // (the fraction column's width each), headers 37 high in 47-high columns.
  void BuildPlayerList(const SPGPlayerListLook& look);
  // One place per place of the map's teams, in team order, and the names of
  // the teams that have places. Open are the places of type 1 and, unless
  // `onlyHumansOpen` (the coop host rooms), of type 3; computer places are ready.
  void CreateSlots(const CLogTeamSetup& setup, bool onlyHumansOpen, std::vector<SPGTeamName>& teamNames);
  // Builds the place's row; the room may still change its name and state.
  virtual void AddPlayerRow(SPlayerSlot& slot);
  // The map's preview on the label: the picture beside the map (versus rooms
  // only), else the preview stored in the map, else the placeholder.
  void UpdateMinimap(CUIWidget& label, const std::string& mapPath, bool showLabel, bool coop);
  // The local party into "<avatar>.sav" and, when its level is not below
  // `levelAtStart`, "<avatar>~<level>.sav" in the product's co-op folder. An
  // avatar name that cannot be a file name writes nothing (logged).
  static void SaveCoopAvatar(const CRPGData& party, uint8_t product, uint16_t levelAtStart);
  // A name from a peer may name a file: 1 to 50 units, no separator, "..",
  // colon, wildcard or control character.
  static bool IsValidAvatarFileName(const std::u16string& name);

  void CreateGameWidget();
  // Forgets the game widget; deletes it unless `keep`.
  void ReleaseGameWidget(bool keep);
  // Starts the prepared game in a new game widget and hides the room.
  void StartGame(const std::string& mapPath, const SGameSetup& setup, bool host);
  // The game widget's close: back to the menu before the room.
  virtual void OnGameWidgetClosed(CUIWidget* sender, const CUICloseEvent* e);

  std::vector<SPlayerSlot>& GetSlots() { return m_slots; }
  const std::vector<SPlayerSlot>& GetSlots() const { return m_slots; }
  CUIListView* GetPlayerList() const { return m_playerList; }
  CGUIGameWidget* GetGameWidget() const { return m_gameWidget; }
  CNetJoinedSession* GetJoinedSession() const { return m_session; }
  CFastRandom& GetRandom() { return *m_random; }

 protected:
  // Puts a cell into the place's row, or replaces (and deletes) the old one.
  void PutCell(SPlayerSlot& slot, CUIWidget* SPlayerSlot::*cell, CUIWidget* widget, int32_t column);

  std::vector<SPlayerSlot> m_slots;
  CNetJoinedSession* m_session = nullptr;  // the connection's

 private:
  CUIListView* m_playerList = nullptr;
  CGUIGameWidget* m_gameWidget = nullptr;
  std::unique_ptr<CFastRandom> m_random;
  CPGMapPreview m_minimapPreview;  // released before the label goes with the room's children
};
