/*
 * Drives the in-game dialog manager through scripted operations and checks which dialogs end up
 * open. A table of cases gives each script as a string of words; RunOps turns every word into a
 * call on the manager, and Visible reduces the resulting state to a short string of letters. The
 * test then compares that string, the remembered companion, the loot dialog's close count and the
 * conversation view. Only the state after the last word is checked, so a rule about an
 * intermediate step needs a case that ends there.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "gui/GUIIngameDialogManager.h"
#include "gui/GUIQuestListDialog.h"
#include "gui/GUILootDialog.h"
#include "support/PgTestGameFolder.h"
#include "ui/UIEvent.h"

namespace {

// The visible dialogs as letters: Equipment, Inventory, Skill tree, spell
// Book, Loot, Merchant, Quest list, quest Description, World map.
std::string Visible(const CGUIIngameDialogManager& m) {
  std::string s;
  const char* character = "EISBLM";
  for (int i = 0; i < 6; ++i) {
    if (m.IsCharacterDialogVisible(i)) s += character[i];
  }
  if (m.IsQuestDialogVisible(0)) s += 'Q';
  if (m.IsQuestDialogVisible(1)) s += 'D';
  if (m.IsWorldMapDialogVisible(0)) s += 'W';
  return s;
}

void RunOps(CGUIIngameDialogManager& m, const std::string& ops) {
  const CUIMouseEvent leftUp(kUIEventLeftUp, {}, {}, 0, 0, 0);
  const std::map<std::string, std::function<void()>> table = {
      {"char", [&] { m.ToggleCharacterDialogs(); }},
      {"invButton", [&] { m.OnInventoryButton(nullptr, &leftUp); }},
      {"skillButton", [&] { m.OnSkillTreeButton(nullptr, &leftUp); }},
      {"keyI", [&] { m.ToggleInventory(); }},
      {"showChar", [&] { m.ShowCharacterDialogs(true); }},
      {"showSkill", [&] { m.ShowSkillTree(true); }},
      {"showQuest", [&] { m.ShowQuestDialogs(true); }},
      {"hideQuest", [&] { m.ShowQuestDialogs(false); }},
      {"showDesc", [&] { m.ShowQuestDescription(true); }},
      {"quest", [&] { m.ToggleQuestList(); }},
      {"world", [&] { m.ToggleWorldMap(); }},
      {"merchant", [&] { m.ShowMerchant(true); }},
      {"loot", [&] { m.ToggleCharacterDialog(CGUIIngameDialogManager::kLoot); }},
      {"suspend", [&] { m.SuspendDialogs(); }},
      {"cutscene", [&] { m.SetCutSceneStartMarker(); }},
      {"resume", [&] { m.ResumeDialogs(); }},
  };
  std::istringstream in(ops);
  for (std::string op; in >> op;) {
    auto it = table.find(op);
    // An unknown word ends only this helper, not the test: the caller's checks still run on the
    // half-played script.
    ASSERT_NE(it, table.end()) << op;
    it->second();
  }
}

}  // namespace

TEST(GUIIngameDialogManager, DialogGroupsCompanionsLootAndSuspensionFollowTheirRules) {
  CPgTestGameFolder game;  // no layouts: the stand-ins are empty widgets
  struct SCase {
    const char* what;
    const char* ops;
    const char* visible;
    // Index of the dialog that returns with the equipment: 1 inventory, 2 skill tree, 4 when none
    // is remembered.
    int32_t companion;
    uint32_t lootCloses;
    uint8_t conversationView;
  };
  // First case traced: char opens the group, invButton adds the inventory and makes it the
  // companion (1), the next char closes both, and the last reopens both, giving "EI".
  const SCase cases[] = {
      {"the inventory opened by its button comes back with the character button", "char invButton char char", "EI",
       1, 0, 0},
      {"the skill tree likewise", "char skillButton char char", "ES", 2, 0, 0},
      {"the I key keeps the remembered companion", "char skillButton char keyI keyI char", "ES", 2, 0, 0},
      {"ShowSkillTree keeps a remembered inventory beside it", "char invButton showSkill", "EIS", 2, 0, 0},
      {"ShowCharacterDialogs forgets a remembered skill tree", "char skillButton char showChar", "E", 4, 0, 0},
      {"the quest list closes the character group; its description returns with it",
       "char invButton showDesc quest quest quest", "QD", 4, 0, 0},
      {"showing the quests closes the loot container, hiding them does not", "loot hideQuest", "L", 4, 0, 0},
      {"a toggle that hides its dialog leaves the loot open", "quest loot quest", "L", 4, 0, 0},
      {"showing the quests closes the loot also while suppressed", "suspend loot showQuest", "", 4, 1, 1},
      {"the merchant brings equipment and inventory and closes quests and loot", "showQuest loot merchant", "EIM", 4,
       1, 0},
      {"every other operation hides the merchant", "merchant world", "W", 4, 0, 0},
      {"suppressed: showing gives nothing, the toggle opens the list without its description",
       "showDesc suspend showQuest quest", "Q", 4, 0, 1},
      {"resuming reopens nothing; a conversation sets the view flag", "char suspend resume", "", 4, 0, 0},
      {"a cut-scene does not set the conversation view", "char cutscene suspend", "", 4, 0, 0},
      {"a conversation does", "char suspend", "", 4, 0, 1},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new manager for each case, so that no companion, close count or suspension carries over
    // from the one before.
    CGUIIngameDialogManager m(nullptr, false);
    RunOps(m, c.ops);
    EXPECT_EQ(Visible(m), c.visible);
    EXPECT_EQ(m.GetCompanionIndex(), c.companion);
    EXPECT_EQ(m.GetLootDialog()->GetCloseCount(), c.lootCloses);
    EXPECT_EQ(m.GetConversationView(), c.conversationView);
    EXPECT_EQ(m.GetMerchantPriceFactor(), 1.0f);  // no trade open
  }
}
