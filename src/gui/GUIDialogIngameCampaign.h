#pragma once
// The in-game load and save dialogs of a campaign: both list the avatar's
// savegames ("<avatar>~<name>.sav" in the campaign save folder) newest first,
// show the date and map of the selected one and delete it after a question.
// The load dialog asks the game widget to load the selected savegame; the
// save dialog saves the running game under a typed or chosen name.

#include <cstdint>
#include <string>
#include <vector>

#include "ui/UIDialog.h"

class CGUIGameWidget;
class CUIEdit;
class CUILayoutFile;
class CUIMouseEvent;
class CUIScrollView;

class CGUIDialogIngameCampaignFiles : public CUIDialog {
 public:
  static constexpr const char* kEntryButton = "pg_dialog_files_entry_btn";
  static constexpr uint32_t kEntryColour = 0xFFBFB6A0;

  // The listed savegames' file names without extension, in list order.
  const std::vector<std::string>& GetFileNames() const { return m_fileNames; }
  CUIScrollView* GetListView() const { return m_listView; }
  // The list anew from the campaign folder; listing errors end it quietly.
  void FillList();

 protected:
  // `prefix` names the layout's widgets ("<prefix>_files_view" ...).
  CGUIDialogIngameCampaignFiles(CGUIGameWidget* widget, CUILayoutFile&& layout, const std::string& prefix,
                                const char* deleteCaption, const char* deleteText);
  // Below the save folder: the campaign folder, "\" and "<avatar>~<name>.sav".
  std::string RelativePath(const std::u16string& saveName) const;
  bool HasParty() const;
  // The buttons that need a selection.
  virtual void EnableSelectionButtons(bool on);
  virtual void OnEntrySelected(const CUIWidget* entry);
  virtual void OnEntryDoubleClicked(CUIWidget* sender, const CUIMouseEvent* e) = 0;
  const CUIWidget* GetSelected() const { return m_selected; }
  void ClearDetails();

  CGUIGameWidget* m_widget;  // not owned
  uint8_t m_product = 1;
  CUIScrollView* m_listView = nullptr;
  CUIWidget* m_deleteButton = nullptr;
  CUIWidget* m_mapLabel = nullptr;
  CUIWidget* m_dateLabel = nullptr;

 private:
  void OnSelection(CUIScrollView* view, const CUIWidget* entry);
  void OnDeleteClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnDeleteAnswered(CUIDialog* dialog, EMessageBoxResult result);
  // The date and map of the savegame below the save folder; an unreadable
  // one shows none (and a log line).
  void ShowDetails(const std::string& relative, const std::string& full);

  std::vector<std::string> m_fileNames;
  const CUIWidget* m_selected = nullptr;
  const char* m_deleteCaption;
  const char* m_deleteText;
};

class CGUIDialogIngameLoadCampaign : public CGUIDialogIngameCampaignFiles {
 public:
  static constexpr const char* kLayout = "base\\ui\\dialogs\\gui_dialog_ingame_load_campaign.xml";
  static constexpr const char* kName = "gui_dialog_ingame_load_campaign";
  static constexpr const char* kBackButton = "gui_dialog_ingame_load_campaign_back_btn";
  static constexpr const char* kLoadButton = "gui_dialog_ingame_load_campaign_loadmap_btn";
  static constexpr const char* kDeleteButton = "gui_dialog_ingame_load_campaign_delete_btn";
  // Throws std::runtime_error naming the layout when it or a widget is missing.
  explicit CGUIDialogIngameLoadCampaign(CGUIGameWidget* widget);
  bool IsLoading() const { return m_loading != 0; }

 protected:
  void EnableSelectionButtons(bool on) override;
  void OnEntryDoubleClicked(CUIWidget* sender, const CUIMouseEvent* e) override;

 private:
  CGUIDialogIngameLoadCampaign(CGUIGameWidget* widget, CUILayoutFile&& layout);
  void OnBackClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnLoadClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void RequestLoad(const std::string& relative);

  CUIWidget* m_loadButton = nullptr;
  int32_t m_loading = 0;
};

class CGUIDialogIngameSaveCampaign : public CGUIDialogIngameCampaignFiles {
 public:
  static constexpr const char* kLayout = "base\\ui\\dialogs\\gui_dialog_ingame_save_campaign.xml";
  static constexpr const char* kName = "gui_dialog_ingame_save_campaign";
  static constexpr const char* kBackButton = "gui_dialog_ingame_save_campaign_back_btn";
  static constexpr const char* kSaveButton = "gui_dialog_ingame_save_campaign_savemap_btn";
  static constexpr const char* kDeleteButton = "gui_dialog_ingame_save_campaign_delete_btn";
  static constexpr const char* kNameEdit = "gui_dialog_ingame_save_campaign_savename_edit";
  // What a save name may not hold.
  static constexpr const char16_t* kExcludedChars = u"\"'?*#|~/\\<>.,;:";
  static constexpr int32_t kMaxNameLength = 35;
  explicit CGUIDialogIngameSaveCampaign(CGUIGameWidget* widget);
  CUIEdit* GetNameEdit() const { return m_edit; }

 protected:
  void OnEntrySelected(const CUIWidget* entry) override;
  void OnEntryDoubleClicked(CUIWidget* sender, const CUIMouseEvent* e) override;

 private:
  CGUIDialogIngameSaveCampaign(CGUIGameWidget* widget, CUILayoutFile&& layout);
  void OnBackClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnSaveClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnNameChanged(CUIEdit* edit, const std::u16string& text);
  // Asks first when the pending path's file exists.
  void SavePending();
  void OnOverwriteAnswered(CUIDialog* dialog, EMessageBoxResult result);
  void SaveNow();

  CUIEdit* m_edit = nullptr;
  CUIWidget* m_saveButton = nullptr;
  std::string m_pendingPath;
};
