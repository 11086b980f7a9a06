#pragma once
// The spell book of one party member: the spells it knows, sixteen to a page
// on ten pages, and its quick slots (eight for the avatar, three for a hero),
// whose spells the action bar casts. A left click or a drag picks a spell
// up or puts the held one down (command 4025), a right click empties a quick
// slot (4032), and a hero's automatic spell memory is switched by 4063. The
// buttons are rebuilt from the role-playing data's slot reports.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "gui/GUIInventoryDialogBase.h"
#include "rpg/RPGDataListener.h"

class CRPGFigureBase;
class CUIButton;

class CGUISpellbookDialog : public CGUIInventoryDialogBase, public CRPGDataListener {
 public:
  static constexpr uint16_t kSlotsPerPage = 16;
  static constexpr uint16_t kPages = 10;
  static constexpr uint16_t kAvatarQuickSlots = 8;
  static constexpr uint16_t kHeroQuickSlots = 3;

  // "base\ui\dialogs\gui_spellbook_dialog.xml", or its "_01" twin when wide.
  CGUISpellbookDialog(CGUIIngameDialogManager* manager, CGUIGameWidget* gameWidget, bool wide = false);
  ~CGUISpellbookDialog() override;

  // Shows the member's book page and quick slots (0 the avatar, 1-5 the
  // heroes at positions 0-4); only while the dialog shows.
  void ShowMember(uint32_t member);
  uint16_t GetPage() const { return m_page; }

  void OnBroadcast(void* data) override;
  void OnVisibleChanged(int32_t visible) override;
  void OnSlotChanged(uint32_t container, uint16_t slot) override;
  // Binds the spell buttons' delegates.
  void OnSlotsBuilt() override;

  void OnMemorySlotMouseUp(CUIWidget* sender, const CUIMouseEvent* e);
  void OnMemoryButtonMouseUp(CUIWidget* sender, const CUIMouseEvent* e);
  void OnMemoryButtonMouseLeave(CUIWidget* sender, const CUIMouseEvent* e);
  void OnBookSlotMouseUp(CUIWidget* sender, const CUIMouseEvent* e);
  void OnBookButtonMouseUp(CUIWidget* sender, const CUIMouseEvent* e);
  void OnBookButtonMouseLeave(CUIWidget* sender, const CUIMouseEvent* e);
  void OnPrevPageClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnNextPageClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnAutoMemoryClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnCloseClick(CUIWidget* sender, const CUIMouseEvent* e);

 private:
  using Entries = std::map<uint16_t, std::pair<uint32_t, CUIButton*>>;  // slot -> (spell, button)

  void InitControls();
  void ShowMemberParts(uint32_t member);
  void RefreshBook(uint32_t member);
  void RefreshMemory(uint32_t member);
  // One button per spell in anchor slot - first; a slot without an anchor
  // gets none (told once to the log).
  void BuildButtons(const std::map<uint16_t, uint32_t>& spells, uint16_t first, const std::vector<CUIWidget*>& anchors,
                    float width, float height, const CRPGFigureBase* figure, uint32_t member, Entries& entries,
                    std::map<CUIWidget*, uint16_t>& buttons);
  void ClearButtons(Entries& entries, std::map<CUIWidget*, uint16_t>& buttons);
  void UpdatePageLabel();
  void UpdateAutoMemoryButton();
  void SendSpellSlotClick(uint32_t container, uint16_t slot);
  void SendClearQuickSlot(uint16_t slot);
  const CRPGFigureBase* GetFigure(uint32_t member) const;
  uint32_t GetSelectedMember() const;
  uint32_t BookContainer() const { return 3 + GetSelectedMember(); }
  uint32_t MemoryContainer() const { return 19 + GetSelectedMember(); }

  bool m_wide;
  std::map<CUIWidget*, uint16_t> m_avatarQuickSlots;
  std::map<CUIWidget*, uint16_t> m_heroQuickSlots;
  std::map<CUIWidget*, uint16_t> m_memoryButtons;
  std::map<CUIWidget*, uint16_t> m_bookSlots;
  std::map<CUIWidget*, uint16_t> m_bookButtons;
  std::vector<CUIWidget*> m_avatarAnchors;
  std::vector<CUIWidget*> m_heroAnchors;
  CUIButton* m_prevPage = nullptr;
  CUIButton* m_nextPage = nullptr;
  CUIWidget* m_pageLabel = nullptr;
  CUIWidget* m_autoPanel = nullptr;
  CUIButton* m_autoMemory = nullptr;
  CUIWidget* m_avatarMemoryPanel = nullptr;
  CUIWidget* m_heroMemoryPanel = nullptr;
  Entries m_memoryEntries;
  Entries m_bookEntries;
  uint16_t m_page = 0;
  CRPGData* m_listening = nullptr;  // the local party's data while registered
  bool m_toldMissingAnchor = false;
};
