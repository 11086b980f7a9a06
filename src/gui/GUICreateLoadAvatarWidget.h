#pragma once
// The panel in which the player makes a new avatar, picks one saved earlier,
// picks a ready-made template avatar, or imports a base-game avatar into the
// first add-on. Layouts place it as "GUICreateLoadAvatarWidget"; its controls
// come from the layout named by "extern_xml". The owner (campaign, skirmish
// and multiplayer set-up menus) sets products and view, scans, and reacts to
// the two delegates by loading the chosen avatar.
//
// Avatar savegames lie in the save folder of their product and are named
// "<avatar>~<anything>.sav"; the avatar's name is the part before the first
// "~". They are read through their party record only (LogReadSaveGameParty).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/BaseDelegate.h"
#include "ui/UIDialog.h"
#include "ui/UIWidget.h"

class CGUIEntityPreviewWidget;
class CRPGData;
class CUIEdit;
class CUILabel;

class CGUICreateLoadAvatarWidget : public CUIWidget {
 public:
  static constexpr const char* kName = "GUICreateLoadAvatarWidget";

  enum EMode : uint8_t { kModeNew = 0, kModeShown = 1, kModeTemplateIfNone = 2, kModeImport = 3 };

  // One avatar of the list: its name (UTF-8), the save-folder name of its
  // product (below the save folder) and the product bit.
  struct SAvatarEntry {
    std::string name;
    std::string folder;
    uint8_t product = 0;
    bool operator==(const SAvatarEntry&) const = default;
  };

  CGUICreateLoadAvatarWidget(CUIWidget* parent, CXmlHandle& element);
  ~CGUICreateLoadAvatarWidget() override;

  // Fired by the tab buttons with 0 (new), 1 (saved) or 2 (templates).
  void SetAvatarChangedDelegate(const CBaseDelegate2<CUIWidget*, unsigned char>& d) { d.GetBinding(m_onChanged); }
  // Fired with the current entry's name and product whenever it is
  // (re)established, with "" and 1 when the list is empty.
  void SetAvatarSelectedDelegate(const CBaseDelegate3<CUIWidget*, std::string, unsigned char>& d) {
    d.GetBinding(m_onSelected);
  }

  // The shown avatar; the widget keeps it.
  CRPGData* GetAvatar() const { return m_avatar.get(); }
  // Takes the avatar over (null allowed) and shows it.
  void SetAvatar(CRPGData* avatar);
  void UpdatePreview();
  void StopPreview();
  uint8_t GetMode() const { return m_mode; }
  // 0 makes a new avatar; 1, 2 and 3 are stored; other values change
  // nothing. Leaving mode 3 ends the import.
  void SetMode(uint8_t mode);
  void SetView(uint32_t view);
  uint32_t GetView() const { return m_view; }
  void SetActiveProduct(uint8_t product) { m_activeProduct = product; }
  uint8_t GetActiveProduct() const { return m_activeProduct; }
  void AddValidProduct(uint8_t product) { m_validProducts |= product; }
  void RemoveValidProduct(uint8_t product) { m_validProducts &= static_cast<uint8_t>(~product); }
  // The valid-product set as its product bits.
  uint8_t GetValidProducts() const { return m_validProducts; }
  void SetTemplateIds(std::vector<uint32_t> ids) { m_templateIds = std::move(ids); }
  // The name edit's text, and the current-avatar label's.
  std::u16string GetAvatarName() const;
  std::u16string GetShownAvatarName() const;
  // The save folder, the product's save-folder name, "\", the name (the name
  // edit's in mode 0, the current label's otherwise) and ".sav".
  std::string GetAvatarSavePath(uint8_t product) const;
  void SetLevel(uint16_t level);
  // Rebuilds the avatar list from the save folders of the valid products.
  void ScanAvatars();
  void EnableImport(bool allowed);

  const std::vector<SAvatarEntry>& GetAvatarList() const { return m_avatars; }
  size_t GetListIndex() const { return m_listIndex; }
  // Player-template ids of the base game, the first and the second add-on.
  uint32_t GetPlayerTemplateId(uint8_t product) const;
  // The heads the head buttons step through, in their order.
  std::vector<uint32_t> GetHeadCandidates() const;
  uint32_t GetCurrentMaleHead() const { return m_maleHead; }
  CGUIEntityPreviewWidget* GetPreview() const { return m_preview; }
  // The save-folder name of a product bit ("" for any other value).
  const std::string& GetSaveFolderName(uint8_t product) const;

 private:
  enum EBackground { kBackNew, kBackSaved, kBackTemplate, kBackImport, kBackEmpty };
  enum EHeadList { kFemaleBase, kMaleBase, kFemaleAddon1, kMaleAddon1, kFemaleAddon2, kMaleAddon2, kHeadLists };

  void Reset();
  void ReadAttributes(CXmlHandle& element);
  void BindControls();
  void BuildHeadLists();
  void MakeNewAvatar();
  std::unique_ptr<CRPGData> MakeFromTemplate(uint32_t templateId) const;
  void ShowTemplateAvatar();
  void ClampTemplateIndex();
  void SetBackground(EBackground background);
  void ShowPanels(bool newPanel, bool listPanel, bool templatePanel);
  void HideImportPanel();
  void FireSelected();
  void SelectCurrentEntry();
  void EndImport(bool rescan);
  std::u16string LevelText(uint16_t level) const;
  bool ReadsAsAvatar(const std::string& relativePath) const;
  uint16_t ReadLevel(const std::string& relativePath) const;
  void DeleteEntry(const SAvatarEntry& entry);
  bool CoopSavegameExists() const;
  void Import(bool withHeroes);

  void OnPrevAvatar(CUIWidget*, const CUIMouseEvent*);
  void OnNextAvatar(CUIWidget*, const CUIMouseEvent*);
  void StepAvatar(int direction);
  void OnPrevTemplate(CUIWidget*, const CUIMouseEvent*);
  void OnNextTemplate(CUIWidget*, const CUIMouseEvent*);
  void OnPrevHead(CUIWidget*, const CUIMouseEvent*);
  void OnNextHead(CUIWidget*, const CUIMouseEvent*);
  void StepHead(int direction);
  void OnNewAvatarTab(CUIWidget*, const CUIMouseEvent*);
  void OnCharacterListTab(CUIWidget*, const CUIMouseEvent*);
  void OnTemplatesTab(CUIWidget*, const CUIMouseEvent*);
  void OnDeleteClicked(CUIWidget*, const CUIMouseEvent*);
  void OnDeleteAnswer(CUIDialog*, EMessageBoxResult result);
  void OnImportClicked(CUIWidget*, const CUIMouseEvent*);
  void OnImportAnswer(CUIDialog*, EMessageBoxResult result);
  void OnPreviewMouseMove(CUIWidget*, const CUIMouseEvent* e);
  // The avatar's head and equipment in the preview; 0: its first pose
  // starts still.
  void ShowPreviewFigure(uint32_t animated);

  SBaseDelegateBinding m_onChanged;
  SBaseDelegateBinding m_onSelected;
  uint32_t m_templateBase = 0;
  uint32_t m_templateAddon1 = 0;
  uint32_t m_templateAddon2 = 128;

  CUIWidget* m_layout = nullptr;
  CUIWidget* m_background = nullptr;
  CUIWidget* m_newPanel = nullptr;
  CUIWidget* m_listPanel = nullptr;
  CUIWidget* m_templatePanel = nullptr;
  CGUIEntityPreviewWidget* m_preview = nullptr;
  CUIWidget* m_importPanel = nullptr;
  CUIEdit* m_nameEdit = nullptr;
  CUIWidget* m_currentLabel = nullptr;
  CUIWidget* m_levelLabel = nullptr;
  CUIWidget* m_templateNameLabel = nullptr;
  CUIWidget* m_templateLevelLabel = nullptr;
  CUIWidget* m_newButton = nullptr;
  CUIWidget* m_listButton = nullptr;
  CUIWidget* m_templatesButton = nullptr;
  CUIWidget* m_deleteButton = nullptr;
  CUIWidget* m_importButton = nullptr;
  CUIWidget* m_importNameLabel = nullptr;
  CUIWidget* m_importLevelLabel = nullptr;
  CUIEdit* m_importNameEdit = nullptr;
  // Made by the widget; owned by the preview once bound, by the widget before.
  CUILabel* m_productLabel = nullptr;
  CUILabel* m_headProductLabel = nullptr;

  uint8_t m_mode = kModeNew;
  // Any length of list is addressable.
  size_t m_listIndex = 0;
  uint32_t m_small = 0;
  std::string m_saveFolders[4];  // base, add-on 1, add-on 2, mod
  std::unique_ptr<CRPGData> m_avatar;
  std::vector<uint32_t> m_heads[kHeadLists];
  std::vector<uint32_t> m_templateIds;
  uint32_t m_view = 0;
  uint32_t m_femaleHead = 0;
  uint32_t m_maleHead = 0;
  size_t m_templateIndex = 0;
  std::vector<SAvatarEntry> m_avatars;
  uint8_t m_savedValidProducts = 0;
  uint8_t m_validProducts = 1;
  uint8_t m_activeProduct = 1;
};
