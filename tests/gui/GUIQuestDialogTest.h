/*
 * Builds dialog XML as strings and supplies a record lookup that answers quest queries from its
 * own table and hands item queries to the lookup that was current before it. The quest dialogs'
 * fixture writes the three strings to the dialog files before it starts the campaign. A
 * CQuestLookup becomes current when constructed and puts its predecessor back when destroyed, so
 * nested lookups must end in reverse order.
 */
#pragma once
// The quest book's and the world map's test layouts and the quest records of
// the interface tests (shared by the quest dialogs' tests and their picture).

#include <map>
#include <string>

#include "GUIItemDialogTest.h"
#include "res/ResQuest.h"
#include "res/ResRecordLookup.h"

namespace guiquests {
using namespace guiitems;

// Both scroll views take the same rectangle, since each is the page of one of the two tab buttons
// above.
inline std::string QuestListLayout() {
  return "<Dialog name=\"gui_quest_list_dialog\" pos_x=\"112\" pos_y=\"134\" width=\"400\" height=\"500\"><Children>"
         "<UIButton name=\"gui_quest_list_close_button\" pos_x=\"352\" width=\"28\" height=\"28\"/>"
         "<UIPushButton name=\"gui_quest_list_current_quests_button\" pos_y=\"50\" width=\"100\" height=\"30\"/>"
         "<UIPushButton name=\"gui_quest_list_solved_quests_button\" pos_x=\"110\" pos_y=\"50\" width=\"100\" "
         "height=\"30\"/>"
         "<UIScrollView name=\"gui_quest_list_current_quests_scroll_view\" pos_y=\"90\" width=\"330\" height=\"390\"/>"
         "<UIScrollView name=\"gui_quest_list_solved_quests_scroll_view\" pos_y=\"90\" width=\"330\" height=\"390\"/>"
         "</Children></Dialog>";
}

// Starts at x 512, where the quest list ends (112 + 400), so the two pages stand side by side
// without overlapping.
inline std::string QuestDescriptionLayout() {
  return "<Dialog name=\"gui_quest_description_dialog\" pos_x=\"512\" pos_y=\"134\" width=\"400\" height=\"500\">"
         "<Children><UIButton name=\"gui_quest_desc_close_button\" pos_x=\"352\" width=\"28\" height=\"28\"/>"
         "<UIScrollView name=\"gui_quest_description_scroll_view\" pos_y=\"50\" width=\"330\" height=\"430\"/>"
         "</Children></Dialog>";
}

// Centred on the 1024 by 768 game widget: (1024 - 760) / 2 = 132 and (768 - 560) / 2 = 104.
inline std::string WorldMapLayout() {
  std::string s =
      "<Dialog name=\"gui_world_map_dialog\" pos_x=\"132\" pos_y=\"104\" width=\"760\" height=\"560\"><Children>"
      "<UIButton name=\"gui_world_map_close_button\" pos_x=\"712\" width=\"28\" height=\"28\"/>"
      "<UIWidget name=\"gui_world_map_platforms_scrollview_back\" width=\"10\" height=\"10\"/>"
      "<UIScrollView name=\"gui_world_map_platforms_scroll_view\" pos_y=\"100\" width=\"300\" height=\"350\"/>"
      "<UILabel name=\"gui_world_map_curr_platform_label\" pos_x=\"400\" width=\"300\" height=\"30\"/>"
      "<UIScrollView name=\"gui_world_map_bindstones_scroll_view\" pos_x=\"400\" pos_y=\"100\" width=\"300\" "
      "height=\"330\"/>"
      "<UIButton name=\"gui_world_map_show_all_debug_button\" width=\"10\" height=\"10\"/>"
      "<UIButton name=\"gui_world_map_travel_button\" pos_y=\"500\" width=\"100\" height=\"30\"/>";
  // Each name yields a button that starts hidden, for example gui_world_map_pf_dugout_addon2_btn.
  for (const char* b : {"Ironfield", "Malangar_Greens", "dugout"}) {
    s += std::string("<UIButton name=\"gui_world_map_pf_") + b + "_addon2_btn\" width=\"10\" height=\"10\" visible=\"0\"/>";
  }
  return s + "</Children></Dialog>";
}

// Quests of the tests: act 1 > chapter 2 > quests 3, 4, 5 (orders 3, 1, 2)
// and 6; side quest 10. Items and everything else from the item fixtures.
class CQuestLookup : public CResRecordLookup {
 public:
  // The predecessor is saved before SetCurrent; taken afterwards, it would be this object and item
  // queries would recurse without end. Quest 10's condition of five potions gives its description
  // one item row.
  CQuestLookup() : m_previous(GetCurrent()) {
    Add(1, 0, 1, 0, u"Awakening");
    Add(2, 1, 1, 0, u"The Road");
    Add(3, 2, 1, 3, u"Third");
    Add(4, 2, 1, 1, u"First");
    Add(5, 2, 1, 2, u"Second");
    Add(6, 2, 1, 4, u"Done");
    Add(10, 0, 0, 0, u"Errand");
    m_quests[10].ItemConditions = {{kPotion, 5}};
    SetCurrent(this);
  }
  ~CQuestLookup() override { SetCurrent(m_previous); }
  const CResItemEquipment* FindItemEquipment(uint32_t id) const override {
    // Without a predecessor the answer is null, the same as for an unknown quest.
    return m_previous ? m_previous->FindItemEquipment(id) : nullptr;
  }
  const CResItemMisc* FindItemMisc(uint32_t id) const override {
    return m_previous ? m_previous->FindItemMisc(id) : nullptr;
  }
  const CResItemGenericBase* FindItemGenericBase(uint32_t id) const override {
    return m_previous ? m_previous->FindItemGenericBase(id) : nullptr;
  }
  const CResItemGenericPrefix* FindItemGenericPrefix(uint32_t id) const override {
    return m_previous ? m_previous->FindItemGenericPrefix(id) : nullptr;
  }
  const CResItemGenericSuffix* FindItemGenericSuffix(uint32_t id) const override {
    return m_previous ? m_previous->FindItemGenericSuffix(id) : nullptr;
  }
  const SResQuest* FindQuest(uint32_t id) const override {
    // Uses find because operator[] would insert an empty record for an unknown id. Map nodes do
    // not move, so the pointer survives later insertions.
    const auto it = m_quests.find(id);
    return it == m_quests.end() ? nullptr : &it->second;
  }

 private:
  // Parent 0 marks a top-level quest, and BookFlag carries the order among siblings. The suffixes
  // let tests tell the texts apart: "Errand", "Errand goal", "Errand text".
  void Add(uint32_t id, uint32_t parent, uint32_t group, uint8_t order, const std::u16string& name) {
    SResQuest& q = m_quests[id];
    q.ID = id;
    q.Parent = parent;
    q.Group = group;
    q.BookFlag = order;
    q.SetTexts(name, name + u" goal", name + u" text");
  }
  // Not owned and possibly null; it must outlive this object.
  const CResRecordLookup* m_previous;
  std::map<uint32_t, SResQuest> m_quests;
};

}  // namespace guiquests
