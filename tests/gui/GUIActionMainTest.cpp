// The action main's lists on a running session, the action bar over them,
// and a press of a production button that reaches the game as command 4009.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "gd/aspect/GdAspectUnitProductionRTS.h"
#include "gui/GUIAction.h"
#include "gui/GUIActionBar.h"
#include "gui/GUIActionButton.h"
#include "gui/GUIActionCastSpell.h"
#include "gui/GUIActionMain.h"
#include "gui/GUIActionProduceUnit.h"
#include "gui/GUIFactory.h"
#include "gui/GUISelectionManager.h"
#include "gui/GUITestLayouts.h"
#include "content/GdTestSpellArena.h"
#include "gui/GUISelectionTestGame.h"
#include "support/UiTestDesktop.h"
#include "rpg/RPGData.h"
#include "rpg/RPGSpellBase.h"
#include "ui/UIDesktop.h"
#include "ui/UIEvent.h"

namespace {

// Checks how a selection becomes action lists, how the bars show those lists, and how a button
// press ends in a building's queue. The fixture chains three objects: the selection manager tells
// the action main, which rebuilds its lists and tells its own listeners, here a counter and the
// bars. Tests change the selection, notify, and then read lists, buttons and borders. Commands
// take effect as the session runs, so the press test advances it before looking at the queue.
struct SCountingListener : CGUIActionMainListener {
  void OnActionsChanged() override { ++told; }
  int told = 0;
};

class GUIActionMainTest : public CGUISelectionTestGame {
 protected:
  // The base fixture comes first because it supplies the session and the player used below. The
  // selection manager is built before the action main, which receives its raw pointer, and
  // listeners are added once both exist.
  void SetUp() override {
    CGUISelectionTestGame::SetUp();
    selection = std::make_unique<CGUISelectionManager>(s, false);
    main = std::make_unique<CGUIActionMain>(nullptr, s, selection.get());
    selection->AddListener(main.get(), "test");
    main->AddListener(&heard, "test");
    // Stone and worker room let the press test really produce a worker instead of meeting a
    // disabled button.
    human->AddGood(CGdPlayerBase::kGoodStone, 1000);
    human->AddWorkerLimit(20);
    hq = CGdBuilding::Create(CGeoVector3{30, 0, 30}, 0.0f, gdtest::kHeadquarters, false, 1, human->GetId(), true,
                             human->GetTeam());
    // A fatal failure here makes gtest skip the test body but still run TearDown. Both objects
    // that TearDown uses already exist at this point.
    ASSERT_NE(hq, nullptr);
  }
  // Undoes SetUp in reverse: listeners are removed while both ends are alive, then the action main
  // goes before the selection manager whose pointer it was given.
  void TearDown() override {
    main->RemoveListener(&heard);
    selection->RemoveListener(main.get());
    main.reset();
    selection.reset();
  }
  // One list entry reduced to comparable values. The key is the good for a resource worker, the
  // unit id for a unit production and 0 for other kinds.
  struct SPlace {
    uint32_t row, column, kind, key;
    bool operator==(const SPlace&) const = default;
  };
  std::vector<SPlace> Active() const {
    std::vector<SPlace> out;
    for (const SGUIActionEntry& e : main->GetActiveSelection().GetEntries()) {
      uint32_t key = 0;
      // The resource worker is tried first so that its key is the good it gathers and not the unit
      // id, which would be the same for the workers of every good.
      if (auto* w = dynamic_cast<CGUIActionProduceResourceWorker*>(e.Action)) {
        key = w->GetGood();
      } else if (auto* u = dynamic_cast<CGUIActionProduceUnit*>(e.Action)) {
        key = u->GetBaseUnitID();
      }
      out.push_back({e.Row, e.Column, e.Action->GetKind(), key});
    }
    return out;
  }

  std::unique_ptr<CGUISelectionManager> selection;
  std::unique_ptr<CGUIActionMain> main;
  // Members are destroyed in reverse order, so this listener would go before the action main that
  // points to it; TearDown unregisters it first.
  SCountingListener heard;
  CGdBuilding* hq = nullptr;
};

}  // namespace

TEST_F(GUIActionMainTest, AnOwnHeadquartersOffersProductionAndResourceWorkers) {
  EXPECT_TRUE(Active().empty());
  selection->AddEntityAndNotify(hq, kGUISlotActive);
  EXPECT_EQ(heard.told, 1);
  // The order is that of the list, not of the grid. Warrior and worker share place 0,0, and the
  // resource workers run from column 3 down to 1 with the goods 5, 4 and 1.
  const std::vector<SPlace> expected = {{0, 0, kGUIActionProduceUnit, gdtest::kUnitWarrior},
                                        {0, 0, kGUIActionProduceUnit, gdtest::kUnitWorker},
                                        {1, 3, kGUIActionProduceResourceWorker, 5},
                                        {1, 2, kGUIActionProduceResourceWorker, 4},
                                        {1, 1, kGUIActionProduceResourceWorker, 1}};
  std::vector<SPlace> built = Active();
  // Compares just the first five entries, so further offers of the headquarters do not matter. A
  // shorter list keeps its own size and still fails.
  built.resize(std::min(built.size(), expected.size()));
  EXPECT_EQ(built, expected);

  // A hover change rebuilds nothing; the refresh keeps what is still valid.
  selection->NotifySelectionChanged(kGUISlotHover);
  EXPECT_EQ(heard.told, 1);
  main->RefreshLists();
  EXPECT_EQ(main->GetActiveSelection().GetEntries().size(), Active().size());
  EXPECT_EQ(main->GetActiveSelection().GetEntries()[2].Action->GetKind(), uint32_t{kGUIActionProduceResourceWorker});

  // Only the spell memories (containers 19-26) rebuild the lists.
  main->OnSlotChanged(27, 0);
  main->OnSlotChanged(18, 0);
  EXPECT_EQ(heard.told, 1);
  // 27 and 18 lie just outside the two ends of the range and left the count at 1; 19 is its first
  // container and raises it to 2.
  main->OnSlotChanged(19, 0);
  EXPECT_EQ(heard.told, 2);

  selection->ClearSelection(kGUISlotActive);
  selection->NotifySelectionChanged(kGUISlotActive);
  EXPECT_TRUE(Active().empty());
}

TEST_F(GUIActionMainTest, TheBarBindsPlacesAndAPressQueuesAWorker) {
  CUiTestDesktop ui;
  ui.Desktop().GetFactory().CopyClasses(CGUIFactory());
  // The bar is constructed from this layout, so the file, the widget classes and the working
  // folder that its relative path starts from must be in place before the constructor runs.
  tmp.WriteFile("base/ui/dialogs/gui_action_bar.xml", GuiActionBarTestLayout());
  CTestWorkingFolder cwd(tmp.Path());
  CGUIActionBar bar(nullptr, main.get(), 0, false);
  EXPECT_EQ(bar.GetSingleRowOffset(), 52.0f);
  bar.Refresh();
  EXPECT_FALSE(bar.IsVisible());

  selection->AddEntityAndNotify(hq, kGUISlotActive);
  EXPECT_TRUE(bar.IsVisible());
  // Row 1, column 3 is the place of the resource worker for good 5. The button's name ends in the
  // same two digits, row first.
  CGUIActionButton* verdin = bar.GetButton(1, 3);
  ASSERT_NE(verdin->GetAction(), nullptr);
  EXPECT_EQ(verdin->GetName(), "gui_action_bar_btn_13");
  EXPECT_EQ(verdin->GetAction()->GetKind(), uint32_t{kGUIActionProduceResourceWorker});
  EXPECT_EQ(bar.GetContainer()->GetRect().top, 0.0f);  // the lower row is in use
  EXPECT_EQ(bar.GetButton(0, 5)->GetAction(), nullptr);
  EXPECT_EQ(bar.GetButton(0, 5)->GetTooltipText(), u"");
  EXPECT_FALSE(verdin->GetTooltipText().empty());

  CUIMouseEvent press(kUIEventLeftDown, {5, 5}, {0, 0}, 0, 0, 0);
  verdin->OnMouseDown(&press);
  // The press sends a command and does not touch the queue itself; the session has to run for the
  // building to carry it out.
  session.Run(3);
  const auto* production =
      static_cast<const CGdAspectUnitProductionRTS*>(hq->GetAspect(kGdAspectTypeUnitProductionRTS));
  ASSERT_EQ(production->GetQueueLength(), 1u);
  EXPECT_EQ(production->GetQueueEntry(0).unit.GetID(), gdtest::kUnitWorker);
  // The good travels with the order: 5 is the key of the entry at this place, so a mix-up of the
  // buttons would show here.
  EXPECT_EQ(production->GetQueueEntry(0).resourceKind, 5);
  // After its production time the worker stands in the world.
  const uint16_t workers = human->GetWorkerCount();
  // The worker count was read before this run, so the check below is relative: the queue drops
  // from 1 to 0 and the count rises by one.
  session.Run(30);
  EXPECT_EQ(production->GetQueueLength(), 0u);
  EXPECT_EQ(human->GetWorkerCount(), workers + 1);

  // During a replay the bar stays hidden.
  CGUIActionBar replayBar(nullptr, main.get(), 1, false);
  // The headquarters is still selected and the first bar shows its list; the third constructor
  // argument, 1 here and 0 above, is what keeps this bar hidden.
  replayBar.Refresh();
  EXPECT_FALSE(replayBar.IsVisible());
  selection->ClearSelection(kGUISlotActive);
  selection->NotifySelectionChanged(kGUISlotActive);
  EXPECT_FALSE(bar.IsVisible());
}

TEST_F(GUIActionMainTest, AGroupAgainstAnEnemyShowsOneAttackOnItsButton) {
  CUiTestDesktop ui;
  ui.Desktop().GetFactory().CopyClasses(CGUIFactory());
  tmp.WriteFile("base/ui/dialogs/gui_action_bar_cnf.xml", GuiActionCnFBarTestLayout());
  CTestWorkingFolder cwd(tmp.Path());
  CGUIActionCnFBar bar(nullptr, main.get(), false);

  // The group needs a member and the active slot a target before an attack makes sense, so both
  // are set, each with its own notification.
  selection->AddEntityAndNotify(Own(), kGUISlotFirstGroup);
  selection->AddEntityAndNotify(Enemy(), kGUISlotActive);
  // List 8 belongs to the first group and list 9 to the next one, which has no members here. List
  // 0 is the avatar's.
  ASSERT_EQ(main->GetCnFList(8).GetEntries().size(), 1u);
  EXPECT_EQ(main->GetCnFList(8).GetEntries()[0].Action->GetKind(), uint32_t{kGUIActionCnFAttack});
  EXPECT_TRUE(main->GetCnFList(9).GetEntries().empty());
  // Without an avatar in the world its list stays empty, and so do its borders.
  EXPECT_TRUE(main->GetCnFList(0).GetEntries().empty());
  bar.Refresh();
  EXPECT_NE(bar.GetGroupButton(0)->GetAction(), nullptr);
  EXPECT_TRUE(bar.GetGroupBorder(0)->IsVisible());
  EXPECT_FALSE(bar.GetGroupBorder(1)->IsVisible());
  for (uint32_t k = 0; k < CGUIActionCnFBar::kFigureButtons; ++k) EXPECT_FALSE(bar.GetFigureBorder(0, k)->IsVisible());

  // The per-step refresh keeps the list as it is.
  main->RefreshLists();
  // Refreshing must neither drop the valid attack nor add a second copy of it.
  EXPECT_EQ(main->GetCnFList(8).GetEntries().size(), 1u);
}

namespace {
struct SKeyed {
  uint32_t kind, key;
  bool operator==(const SKeyed&) const = default;
};
// Kind and spell (0 for the actions without one) of each entry.
std::vector<SKeyed> Keyed(const CGUIActionCnFActionList& list) {
  std::vector<SKeyed> out;
  for (const SGUIActionEntry& e : list.GetEntries()) {
    // Fire breath is looked up below by its spell id, so that action must pass this cast too; a
    // plain attack does not and gets key 0.
    const auto* spell = dynamic_cast<const CGUIActionCnFCastSpell*>(e.Action);
    out.push_back({e.Action->GetKind(), spell ? spell->GetSpellID() : 0u});
  }
  return out;
}
}  // namespace

TEST_F(GUIActionMainTest, TheAvatarsListHoldsItsUntargetedSpellsByQuickSlotAndFireBreathWhileMounted) {
  CUiTestDesktop ui;
  ui.Desktop().GetFactory().CopyClasses(CGUIFactory());
  tmp.WriteFile("base/ui/dialogs/gui_action_bar_cnf.xml", GuiActionCnFBarTestLayout());
  CTestWorkingFolder cwd(tmp.Path());
  CGUIActionCnFBar bar(nullptr, main.get(), false);
  CTestFigure* avatar = Own(CGdFigure::kTaskAvatar);
  human->SetAvatarFigure(avatar->GetId());
  auto* rpg = dynamic_cast<CRPGData*>(human->GetRPGData());
  ASSERT_NE(rpg, nullptr);
  CRPGSpellMemory& memory = rpg->GetAvatar().GetSpellMemory();
  // The slots have gaps and hold the spells out of their array order, so the expected sequence
  // [2], [0], [1] can come just from the slot numbers. Slot 1 holds a spell that needs an enemy
  // and must be left out at first.
  memory.SetSlot(0, gdtest::kSpellUntargeted[2]);
  memory.SetSlot(1, gdtest::kSpellAtEnemyFigures);
  memory.SetSlot(3, gdtest::kSpellUntargeted[0]);
  memory.SetSlot(6, gdtest::kSpellUntargeted[1]);
  // No selection change announces the avatar and its new spells, so reporting container 19 is what
  // rebuilds the lists.
  main->OnSlotChanged(19, 0);

  // Nothing selected: no active list, the untargeted spells in slot order.
  EXPECT_TRUE(Active().empty());
  const std::vector<SKeyed> untargeted = {{kGUIActionCnFCastSpell, gdtest::kSpellUntargeted[2]},
                                          {kGUIActionCnFCastSpell, gdtest::kSpellUntargeted[0]},
                                          {kGUIActionCnFCastSpell, gdtest::kSpellUntargeted[1]}};
  EXPECT_EQ(Keyed(main->GetCnFList(0)), untargeted);
  for (uint32_t list = 1; list < 8; ++list) EXPECT_TRUE(main->GetCnFList(list).GetEntries().empty()) << list;
  // Three entries: borders 0-2 show, 3-8 do not.
  bar.Refresh();
  for (uint32_t k = 0; k < CGUIActionCnFBar::kFigureButtons; ++k) {
    EXPECT_EQ(bar.GetFigureBorder(0, k)->IsVisible(), k < 3) << k;
    EXPECT_EQ(bar.GetFigureButton(0, k)->GetAction() != nullptr, k < 3) << k;
  }

  // An enemy selected: the spell at enemy figures, and fire breath while mounted.
  CTestFigure* enemy = Enemy();
  selection->AddEntityAndNotify(enemy, kGUISlotActive);
  // Reads the avatar's list anew at each call, so the same lambda serves before and after a
  // rebuild.
  const auto has = [&](uint32_t kind, uint32_t key) {
    const std::vector<SKeyed> all = Keyed(main->GetCnFList(0));
    return std::find(all.begin(), all.end(), SKeyed{kind, key}) != all.end();
  };
  EXPECT_TRUE(has(kGUIActionCnFCastSpell, gdtest::kSpellAtEnemyFigures));
  EXPECT_TRUE(has(kGUIActionCnFAttack, 0));
  // With an enemy selected the untargeted spells give way to those that need a target.
  EXPECT_FALSE(has(kGUIActionCnFCastSpell, gdtest::kSpellUntargeted[0]));
  EXPECT_FALSE(has(kGUIActionCnFFireBreath, gdtest::kSpellFireBreathThree));
  rpg->SetMount(1);
  // The mount is read when the lists are built, so each change of it is followed by a
  // notification.
  selection->NotifySelectionChanged(kGUISlotActive);
  EXPECT_TRUE(has(kGUIActionCnFFireBreath, gdtest::kSpellFireBreathThree));
  // Only the avatar breathes fire.
  for (uint32_t list = 1; list < main->kCnFListCount; ++list) {
    for (const SKeyed& k : Keyed(main->GetCnFList(list))) EXPECT_NE(k.kind, uint32_t{kGUIActionCnFFireBreath});
  }
  rpg->SetMount(0);
  selection->NotifySelectionChanged(kGUISlotActive);
  EXPECT_FALSE(has(kGUIActionCnFFireBreath, gdtest::kSpellFireBreathThree));
}

TEST_F(GUIActionMainTest, ActionsOnlyInTheUpperRowMoveTheBarToTheSingleRowOffset) {
  CUiTestDesktop ui;
  ui.Desktop().GetFactory().CopyClasses(CGUIFactory());
  tmp.WriteFile("base/ui/dialogs/gui_action_bar.xml", GuiActionBarTestLayout());
  CTestWorkingFolder cwd(tmp.Path());
  CGUIActionBar bar(nullptr, main.get(), 0, false);
  CGdBuilding* barracks = CGdBuilding::Create(CGeoVector3{50, 0, 30}, 0.0f, gdtest::kBarracks, false, 1,
                                              human->GetId(), true, human->GetTeam());
  ASSERT_NE(barracks, nullptr);
  // Clears the slot first; otherwise the second building would join the first and the list would
  // no longer stand for one of them.
  const auto select = [&](CGdBuilding* b) {
    selection->ClearSelection(kGUISlotActive);
    selection->AddEntityAndNotify(b, kGUISlotActive);
  };
  select(barracks);
  // The loop below would pass on an empty list, so this makes sure there is something to check.
  ASSERT_FALSE(Active().empty());
  for (const SPlace& p : Active()) EXPECT_EQ(p.row, 0u);
  EXPECT_TRUE(bar.IsVisible());
  EXPECT_EQ(bar.GetContainer()->GetRect().top, bar.GetSingleRowOffset());
  // The headquarters' resource workers use the lower row: back to 0.
  select(hq);
  EXPECT_EQ(bar.GetContainer()->GetRect().top, 0.0f);
  const float height = bar.GetContainer()->GetRect().bottom - bar.GetContainer()->GetRect().top;
  select(barracks);
  EXPECT_EQ(bar.GetContainer()->GetRect().top, bar.GetSingleRowOffset());
  // The container must move as a whole: when its top goes down by the offset, its bottom has to
  // follow by the same amount.
  EXPECT_EQ(bar.GetContainer()->GetRect().bottom - bar.GetContainer()->GetRect().top, height);
  // An empty list hides the bar and leaves the container where it is.
  selection->ClearSelection(kGUISlotActive);
  selection->NotifySelectionChanged(kGUISlotActive);
  EXPECT_FALSE(bar.IsVisible());
  EXPECT_EQ(bar.GetContainer()->GetRect().top, bar.GetSingleRowOffset());
}
