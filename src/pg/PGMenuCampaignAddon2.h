#pragma once
// The second add-on's campaign menu: a new avatar with difficulty and
// tutorial (the settings panel), or a saved avatar with its campaign
// savegames "<avatar>~<entry>.sav" (the savegame panel: map, level and date
// of the chosen one, delete, load). Start plays the intro and then the first
// map; load and a double click go straight to the savegame. When the game
// closes, the menu gives way to the credits (when the game asked for them)
// or to a new main menu.

#include <cstdint>
#include <string>

#include "pg/PGMenuBase.h"
#include "pg/PGStandIns.h"

class CGUICreateLoadAvatarWidget;
class CUIDropDown;
class CUIScrollView;

class CPGMenuCampaignAddon2 final : public CPGMenuBase {
 public:
  static constexpr const char* kStartMap = ".\\addon2\\map\\Campaign\\P500_Dream.map";
  static constexpr const char* kIntroVideo = "addon2/video/intro_0.bik";
  static constexpr const char* kEntryButton = "pg_dialog_files_entry_btn";
  // The menu's product: the second add-on.
  static constexpr uint8_t kProduct = 4;

  CPGMenuCampaignAddon2(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId);
  CPGMenuCampaignAddon2(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId, EPGWideLayout);
  ~CPGMenuCampaignAddon2() override;

  int32_t OnKeyUp(const CUIKeyboardEvent* e) override;
  int32_t GetMenuId() const override { return kPGMenuCampaignAddon2; }
  void Back() override;

  void OnDifficultySelected(CUIDropDown* dropDown, const CUIWidget* entry);
  void OnTutorialSelected(CUIDropDown* dropDown, const CUIWidget* entry);
  void OnAvatarChanged(CUIWidget* sender, unsigned char tab);
  void OnAvatarSelected(CUIWidget* sender, std::string name, unsigned char product);
  void OnSavegameClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnSavegameDoubleClicked(CUIWidget* sender, const CUIMouseEvent* e);
  // A savegame below the save folder: its party into the avatar widget, its
  // map, the avatar's level and its date into the labels. One that cannot be
  // read empties the labels and is logged.
  void ShowSavegameDetails(const std::string& relativePath);
  void ShowSavegameDate(const std::string& relativePath);
  void OnStartClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnIntroClosed(CUIWidget* sender, const CUICloseEvent* e);
  void OnLoadClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnDeleteClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnDeleteAnswer(CUIDialog* dialog, EMessageBoxResult result);
  void OnGameWidgetClosed(CUIWidget* sender, const CUICloseEvent* e);

  uint32_t GetDifficulty() const { return m_difficulty; }
  float GetEntryWidth() const { return m_entryWidth; }
  CGUICreateLoadAvatarWidget& GetAvatarWidget() const { return *m_avatarWidget; }
  CUIScrollView& GetSavegameList() const { return *m_savegameList; }
  // The entry texts of the savegame list, in list order.
  std::vector<std::u16string> GetSavegameTexts() const;

 private:
  CPGMenuCampaignAddon2(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId, bool wide);
  void BindWidgets();
  void InitDifficultyDropDown();
  void InitTutorialDropDown();
  void AddDropDownEntry(CUIDropDown& dropDown, const char* name, const char* tag);
  // The savegame panel while a saved avatar is chosen, else the settings panel.
  void ShowPanels(bool savegames);
  // The avatar part of the save path: the shown avatar (or, for a new one,
  // the typed name).
  std::string CurrentAvatarName() const;
  // "<folder>\<shown avatar>~<entry text>.sav" of the selected entry, below
  // the save folder; "" without a selected entry.
  std::string SelectedSavegamePath() const;
  void RebuildList();
  // The game widget to the savegame, the menu hidden (its load path).
  void LoadSelected(const std::string& relativePath);
  void AddGameWidget(class CGUIGameWidget* game);

  CGUICreateLoadAvatarWidget* m_avatarWidget = nullptr;
  CUIWidget* m_settingsPanel = nullptr;
  CUIWidget* m_savegamePanel = nullptr;
  CUIScrollView* m_savegameList = nullptr;
  CUIWidget* m_mapLabel = nullptr;
  CUIWidget* m_levelLabel = nullptr;
  CUIWidget* m_dateLabel = nullptr;
  CUIDropDown* m_tutorialDropDown = nullptr;
  uint8_t m_tutorial = 1;
  uint32_t m_difficulty = 2;
  float m_entryWidth;
  // Set while an empty listing rescans the avatars: the rescan's own report
  // lists once more but rescans no further, so that a layout whose avatar
  // folder differs from the campaign folder cannot loop.
  bool m_rescanning = false;
};
