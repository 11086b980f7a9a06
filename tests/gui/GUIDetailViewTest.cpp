// The detail view in a running game: the quick-action buttons follow the
// selection, the back panel slides and is stored, the idle-worker count, and
// the building panel's queue, upgrade bar and their commands.

#include "gui/GUIDetailView.h"

#include <gtest/gtest.h>

#include <string>

#include "GUIRunningGameTest.h"
#include "base/BaseMemoryStream.h"
#include "content/GdTestGameData.h"
#include "content/GdTestGameRecords.h"
#include "gd/aspect/GdAspectBuildingUpgrade.h"
#include "gd/aspect/GdAspectUnitProductionRTS.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdFigureToolBox.h"
#include "gd/spell/GdSpellCreatePet.h"
#include "gd/spell/GdSpellFactory.h"
#include "gui/GUIDetailView_Building.h"
#include "gui/GUIDetailView_Figure.h"
#include "gui/GUIDetailView_FiguresMultiple.h"
#include "gui/GUIPortraitManager.h"
#include "gui/GUIEntityGroupButton.h"
#include "gui/GUIEntityTexts.h"
#include "gui/GUIFigureStats.h"
#include "gui/GUILocalization.h"
#include "ui/UILabelExt.h"
#include "gui/GUIEntityPreviewWidget.h"
#include "gui/GUIEntityTooltips.h"
#include "gui/GUIEvents.h"
#include "gui/GUISelectionManager.h"
#include "log/LogCommands.h"
#include "res/ResBuildingRTS.h"
#include "rpg/RPGBuildingPlan.h"
#include "rpg/RPGData.h"
#include "rpg/RPGInventory.h"
#include "support/DspTestRecordDisplay.h"
#include "support/GdTestCombat.h"
#include "platform/display/DspRecordDevice.h"
#include "ui/UIButton.h"
#include "ui/UIEvent.h"
#include "ui/UIProgressBar.h"

namespace {

// Drives the detail view of a running game: the tests create figures and buildings, select them
// through the selection manager, click widgets at their place on the screen, and read back the
// panels, the recorded events and the sent commands. Start, or StartReplay in the replay test, has
// to come before any use of the view. Much of what the view shows is brought up to date while
// frames run, so many checks need Frame or Frames after a change. The tests at the end call static
// functions and need no game.
class GUIDetailViewTest : public CGUIRunningGameTest {
 protected:
  // Fills the pointers the tests work with. The casts tie the order of the panels to their types:
  // index 0 is the building panel and index 1 the single-figure panel, so a new order in the view
  // has to be followed here.
  void Start() {
    StartGame();
    if (HasFatalFailure()) return;
    view = widget->GetDetailView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetPanels().size(), 3u);
    panel = dynamic_cast<CGUIDetailView_Building*>(view->GetPanels()[0].get());
    ASSERT_NE(panel, nullptr);
    figurePanel = dynamic_cast<CGUIDetailView_Figure*>(view->GetPanels()[1].get());
    ASSERT_NE(figurePanel, nullptr);
    MoveTo(512.0f, 300.0f);  // clear of the scrolling borders
  }
  // Creates a wolf of the player's own and sets its task afterwards, so the task given here is the
  // one that counts. Callers vary x to keep several figures apart. The figure is not selected yet.
  CGdFigure* Figure(uint32_t task, float x = 20.0f) {
    CGdFigure* f = GdTestCreateFighter(human->GetTeam(), x, 20.0f, gdtest::kUnitWolf, human->GetId(), true);
    f->SetTask(task);
    return f;
  }
  // A foreign building gets owner 0 and team 250. The true after the owner makes a finished
  // building; the site test passes false there and gets one that still has the BuildingBuild
  // aspect.
  CGdBuilding* Headquarters(bool mine) {
    return CGdBuilding::Create(CGeoVector3{30.0f, 0.0f, 12.0f}, 0.0f, gdtest::kHeadquarters, false, 1,
                               mine ? human->GetId() : 0, true, mine ? human->GetTeam() : uint8_t{250});
  }
  // Replaces the whole selection by one entity. The notification goes out for a null entity too,
  // which is how the tests empty the view. To select several figures, a test has to call the
  // selection manager itself.
  void Select(CGdEntity* e) {
    CGUISelectionManager& selections = controls->GetSelectionManager();
    selections.ClearSelection(kGUISlotActive);
    selections.ClearSelection(kGUISlotInactive);
    if (e) selections.AddEntityAndNotify(e, kGUISlotActive);
    selections.NotifySelectionChanged(kGUISlotActive);
  }
  // Clicks the middle of the widget's present screen rectangle; button 1 is left and 3 is right. A
  // widget that is only built at the next draw needs a Frame before this call.
  void ClickWidget(const CUIWidget& w, uint8_t button = 1) {
    const SUIRect r = w.GetAbsoluteRect();
    Click(button, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // True only if both buttons are enabled, so a false result says that at least one of them is
  // off, not which.
  bool QuickActionsEnabled() const {
    return view->FindChild("gui_detail_view_quick_action_follow_btn")->IsEnabled() &&
           view->FindChild("gui_detail_view_quick_action_patrol_btn")->IsEnabled();
  }

  // Borrowed pointers into the view's widgets, not owned here. The replay test does not call Start
  // and sets only view, so the two panels stay null there.
  CGUIDetailView* view = nullptr;
  CGUIDetailView_Building* panel = nullptr;
  CGUIDetailView_Figure* figurePanel = nullptr;
};

}  // namespace

TEST_F(GUIDetailViewTest, QuickActionsFollowTheSelectionAndTheBackPanelIsStored) {
  Start();
  EXPECT_FALSE(QuickActionsEnabled());
  Select(Figure(CGdFigure::kTaskUnit));
  EXPECT_TRUE(QuickActionsEnabled());
  Select(Headquarters(true));
  EXPECT_FALSE(QuickActionsEnabled());
  Select(GdTestCreateFighter(250, 22.0f, 20.0f, gdtest::kUnitWolf, 0, true));
  EXPECT_FALSE(QuickActionsEnabled()) << "a foreign figure";
  Select(nullptr);
  EXPECT_FALSE(QuickActionsEnabled());

  // Two clicks close and open the back panel again; closed it is stored as 0.
  CUIWidget& toggle = *view->FindChild("gui_detail_view_quick_actions_btn");
  ClickWidget(toggle);
  EXPECT_EQ(view->AreQuickActionsOpen(), 0u);
  CBaseMemoryStreamOutput closed;
  view->Save(closed);
  // The count constructor is needed because a plain literal would end at its first zero byte. The
  // closed state is expected as five zero bytes.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(closed.GetData()), closed.GetSize()), std::string(5, '\0'));
  ClickWidget(toggle);
  EXPECT_EQ(view->AreQuickActionsOpen(), 1u);
  Frames(30);  // the slide ends

  // Loading the closed block moves the back left by its width at once; a
  // short block throws and changes nothing.
  CUIWidget& back = *view->FindChild("gui_detail_view_quick_actions_back");
  // Taken only after the slide has ended, because the rectangle after loading is worked out from
  // it: a back from 100 to 150 would have to lie from 50 to 100.
  const SUIRect before = back.GetRect();
  // Three of the five bytes. The checks below demand that nothing is taken over before the whole
  // block has been read, neither the open state nor the position.
  CBaseMemoryStreamInput shortBlock(closed.GetData(), 3, false);
  EXPECT_THROW(view->Load(shortBlock), std::exception);
  EXPECT_EQ(view->AreQuickActionsOpen(), 1u);
  EXPECT_EQ(back.GetRect(), before);
  CBaseMemoryStreamInput block(closed.GetData(), closed.GetSize(), false);
  view->Load(block);
  EXPECT_EQ(view->AreQuickActionsOpen(), 0u);
  EXPECT_EQ(back.GetRect(), (SUIRect{before.left - before.Width(), before.top, before.left, before.bottom}));
}

TEST_F(GUIDetailViewTest, AReplayOffersNoQuickActionsForOwnFigures) {
  StartReplay();
  // An ASSERT inside StartReplay leaves only that function, so the test has to stop here itself
  // before it uses widget.
  if (HasFatalFailure()) return;
  view = widget->GetDetailView();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(widget->IsReplay(), 0u);
  // The same kind of figure enables the buttons in the first test, so the replay is what makes the
  // difference here.
  Select(Figure(CGdFigure::kTaskUnit));
  EXPECT_FALSE(QuickActionsEnabled());
}

// A building site measures its health against the record's health per
// level (its construction factor) times the level, not the health aspect's.
TEST_F(GUIDetailViewTest, ASiteMeasuresItsHealthAgainstTheConstructionFactorTimesTheLevel) {
  Start();
  for (uint16_t level : {1, 2}) {
    SCOPED_TRACE(level);
    // The x position depends on the level, 40 and then 50, which keeps the second site off the
    // first, still standing.
    CGdBuilding* site = CGdBuilding::Create(CGeoVector3{30.0f + 10 * level, 0.0f, 12.0f}, 0.0f, gdtest::kHeadquarters,
                                            false, level, human->GetId(), false, human->GetTeam());
    ASSERT_NE(site, nullptr);
    ASSERT_TRUE(site->HasAspect(kGdAspectTypeBuildingBuild));
    ASSERT_NE(site->GetRecordRTS(), nullptr);
    Select(site);
    Frames(2);
    ASSERT_EQ(view->GetCurrentPanel(), panel);
    // -1 is a value the bar should not report, so a GetRange that writes nothing fails the checks.
    float low = -1, high = -1;
    panel->GetHealthBar()->GetRange(low, high);
    // Rules out level 0, for which the expected maximum would be 0 whatever the record says.
    ASSERT_GE(site->GetLevel(), 1u);
    EXPECT_EQ(low, 0.0f);
    EXPECT_EQ(high, static_cast<float>(site->GetLevel()) * site->GetRecordRTS()->GetHealth());
  }
}

TEST_F(GUIDetailViewTest, TheShortcutAndHoldButtonsPostTheirEventsWithThePressingButton) {
  Start();
  Select(Figure(CGdFigure::kTaskUnit));  // the hold button is enabled for own figures
  const struct {
    const char* button;
    uint8_t mouse;  // 1 left, 3 right
    int32_t code;
    uint32_t kind;
  } cases[] = {
      {"gui_detail_view_quick_action_hold_btn", 1, kGUIEventHoldPosition, kUIEventLeftDown},
      {"gui_idle_worker_btn", 1, kGUIEventIdleWorker, kUIEventLeftDown},
      {"gui_idle_worker_btn", 3, kGUIEventIdleWorker, kUIEventRightDown},
      {"gui_military_btn", 3, kGUIEventArmy, kUIEventRightDown},
      {"gui_attack_btn", 1, kGUIEventNextEnemy, kUIEventLeftDown},
  };
  // Drops what the setup sent, so the count after the loop covers these clicks alone.
  sent.clear();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " pressed with " + std::to_string(c.mouse));
    // Cleared for each case, so that a size of 1 means one event for this one click, press and
    // release together.
    recorder->handled.clear();
    ClickWidget(*view->FindChild(c.button), c.mouse);
    ASSERT_EQ(recorder->handled.size(), 1u);
    EXPECT_EQ(recorder->handled[0].code, c.code);
    EXPECT_EQ(recorder->handled[0].mouseKind, c.kind);
    // These events name no entities, unlike the clicks on a tile or on the preview in the next
    // test.
    EXPECT_TRUE(recorder->handled[0].entities.empty());
  }
  // The count runs over all five clicks: the hold button gives the one order and the other buttons
  // add none.
  EXPECT_EQ(Count(kLogCmdGroupHoldPosition), 1u) << "the hold event orders the selection";
}

TEST_F(GUIDetailViewTest, ATileOrTheRightReleasedPreviewPostsItsEntities) {
  Start();
  CGUISelectionManager& selections = controls->GetSelectionManager();
  selections.ClearSelection(kGUISlotActive);
  for (int i = 0; i < 2; ++i) selections.AddEntityAndNotify(Figure(CGdFigure::kTaskUnit, 20.0f + i), kGUISlotActive);
  Frame();
  auto* several = dynamic_cast<CGUIDetailView_FiguresMultiple*>(view->GetCurrentPanel());
  ASSERT_NE(several, nullptr);
  ASSERT_EQ(several->GetTileCount(), 2u);
  // A copy, so the expected entities stay as they were whatever the click does to the tiles.
  const std::vector<SGdEntityRef> tile = several->GetGroups()[1].button->GetEntities();
  recorder->handled.clear();
  ClickWidget(*several->GetGroups()[1].button, 3);
  // At least one event is asked for, and only the first is compared. For a tile that is the press,
  // RightDown, while the preview further down posts on the release, RightUp.
  ASSERT_FALSE(recorder->handled.empty());
  EXPECT_EQ(recorder->handled[0].code, kGUIEventDetailViewClick);
  EXPECT_EQ(recorder->handled[0].mouseKind, uint32_t{kUIEventRightDown});
  EXPECT_EQ(recorder->handled[0].entities, tile);

  // The preview of one figure: only the right button's release posts.
  CGdFigure* wolf = Figure(CGdFigure::kTaskUnit, 30.0f);
  // Takes the place of the two selected figures, so the single-figure panel becomes current.
  Select(wolf);
  ASSERT_EQ(view->GetCurrentPanel(), figurePanel);
  recorder->handled.clear();
  ClickWidget(*view->GetPreviewWidget(), 1);
  EXPECT_TRUE(recorder->handled.empty());
  ClickWidget(*view->GetPreviewWidget(), 3);
  ASSERT_EQ(recorder->handled.size(), 1u);
  EXPECT_EQ(recorder->handled[0].code, kGUIEventDetailViewClick);
  EXPECT_EQ(recorder->handled[0].mouseKind, uint32_t{kUIEventRightUp});
  EXPECT_EQ(recorder->handled[0].entities, std::vector<SGdEntityRef>{wolf->GetRef()});
}

TEST_F(GUIDetailViewTest, TheIdleWorkerButtonCountsSelectedAndIdleWorkers) {
  Start();
  CGUISelectionManager& selections = controls->GetSelectionManager();
  selections.ClearSelection(kGUISlotActive);
  for (int i = 0; i < 3; ++i) selections.AddEntityAndNotify(Figure(CGdFigure::kTaskWorker, 20.0f + i), kGUISlotActive);
  // These two are not selected, so they can only raise the number behind the slash, not the 3 in
  // front of it.
  for (int i = 0; i < 2; ++i) Figure(CGdFigure::kTaskWorker, 30.0f + i);
  Frames(6);
  // Asked from the tool box instead of written as a number, so the test does not depend on how
  // many workers the game starts with. With five idle ones the text would be "3 / 5".
  const uint32_t idle = CGdFigureToolBox::CountIdleWorkers(human->GetId());
  EXPECT_EQ(view->FindChild("gui_idle_worker_btn")->GetText(), u"3 / " + AnsiToWide(std::to_string(idle)));
}

TEST_F(GUIDetailViewTest, TheBuildingPanelShowsTheQueueAndCancelsItsEntries) {
  Start();
  // The goods come before the orders, as each of the three Produce calls below has to succeed.
  human->AddGood(CGdPlayerBase::kGoodStone, 1000);
  CGdBuilding* hq = Headquarters(true);
  ASSERT_NE(hq, nullptr);
  auto* production = dynamic_cast<CGdAspectUnitProductionRTS*>(hq->GetAspect(kGdAspectTypeUnitProductionRTS));
  ASSERT_NE(production, nullptr);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(production->Produce(CResUnitID(gdtest::kUnitWorker, CResUnitID::kKindRTS), 0));
  Select(hq);
  EXPECT_EQ(view->GetCurrentPanel(), panel);
  const CGUIEntityPreviewWidget& preview = *view->GetPreviewWidget();
  EXPECT_TRUE(preview.IsVisible());
  EXPECT_EQ(preview.GetEntity().id, hq->GetId());
  EXPECT_EQ(preview.GetSceneType(), 3u);
  EXPECT_EQ(preview.GetTooltipText(), GetBuildingTooltipText(*hq));
  Frames(2);
  // A precondition for the slot checks: had a worker been finished in these frames, slot 2 would
  // already be empty.
  ASSERT_EQ(production->GetQueueLength(), 3u) << "workers take long";
  const auto& slots = panel->GetQueueSlots();
  ASSERT_EQ(slots.size(), 11u);
  // Slots 0 to 2 hold the three orders; 3 to 10 exist but are inactive.
  for (size_t i = 0; i < slots.size(); ++i) EXPECT_EQ(slots[i].active, i < 3 ? 1u : 0u) << i;
  EXPECT_TRUE(panel->GetProductionBar()->IsVisible());

  sent.clear();
  // Slot 5 lies behind the three entries, so the click must send nothing.
  ClickWidget(*slots[5].button);  // empty
  EXPECT_EQ(Count(kLogCmdCancelUnitProduction), 0u);
  ClickWidget(*slots[1].button);
  ASSERT_EQ(Count(kLogCmdCancelUnitProduction), 1u);
  // The index is the last byte of the command, 1 for the second slot. An index from the wrong end
  // of the queue would give another value only because the clicked slot is not the one in the
  // middle of a longer row, so keep slot and byte in step.
  EXPECT_EQ(sent.back().bytes.back(), '\x01') << "the slot index";

  // A foreign building shows no queue.
  CGdBuilding* foreign = Headquarters(false);
  ASSERT_NE(foreign, nullptr);
  Select(foreign);
  EXPECT_EQ(view->GetCurrentPanel(), panel);
  Frames(2);
  // The panel is the same object as before, so slots still refers to its buttons and shows that
  // they were hidden again.
  for (const auto& slot : slots) EXPECT_FALSE(slot.button->IsVisible());
  Select(nullptr);
  EXPECT_EQ(view->GetCurrentPanel(), nullptr);
  EXPECT_FALSE(preview.IsVisible());
}

// A display-device reset shows the current panel anew: what it had put on
// its widgets is put there again.
TEST_F(GUIDetailViewTest, ADeviceResetShowsTheCurrentPanelAgain) {
  // The device is created before the game starts, so the view is built with a display present.
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(1024, 768));
  Start();
  human->AddGood(CGdPlayerBase::kGoodStone, 1000);
  CGdBuilding* hq = Headquarters(true);
  ASSERT_NE(hq, nullptr);
  auto* production = dynamic_cast<CGdAspectUnitProductionRTS*>(hq->GetAspect(kGdAspectTypeUnitProductionRTS));
  ASSERT_NE(production, nullptr);
  ASSERT_TRUE(production->Produce(CResUnitID(gdtest::kUnitWorker, CResUnitID::kKindRTS), 0));
  Select(hq);
  Frames(2);
  ASSERT_EQ(view->GetCurrentPanel(), panel);
  CUIButton& slot = *panel->GetQueueSlots()[0].button;
  // A copy of the name, because the next line replaces the texture it is read from.
  const std::string icon = slot.GetStateTexture(0)->imageName;
  slot.SetTexture("lost.tga", 0);  // what the reset lost
  Frames(2);
  // The counter-check: without it, a panel that put its icons on in every frame would pass the
  // test with no reset at all.
  EXPECT_EQ(slot.GetStateTexture(0)->imageName, "lost.tga") << "an ordinary frame does not show it again";
  // The device is first lost and then allowed to be reset; the next display frame carries out the
  // reset and reports it through its argument.
  display.Recorder().LoseDevice();
  display.Recorder().MakeResettable();
  bool reset = false;
  ASSERT_TRUE(display.Frame(&reset));
  ASSERT_TRUE(reset);
  // The view gets one frame after the reset in which to show its panel again.
  Frames(1);
  EXPECT_EQ(view->GetCurrentPanel(), panel);
  EXPECT_EQ(slot.GetStateTexture(0)->imageName, icon);
  // The display is a local and is destroyed before the fixture, so the widget is removed while the
  // device still exists. The pointer is then cleared, and view and the panels must not be used any
  // more.
  ui.Desktop().RemoveChild(widget, 1);
  widget = nullptr;
}

TEST_F(GUIDetailViewTest, TheUpgradeBarSpansTheResearchAndALeftPressCancelsIt) {
  Start();
  human->AddGood(CGdPlayerBase::kGoodStone, 1000);
  auto* rpg = dynamic_cast<CRPGData*>(human->GetRPGData());
  ASSERT_NE(rpg, nullptr);
  // The plan for the upgrade is entered under the player's own fraction before the upgrade is
  // ordered below.
  rpg->GetInventory().GetBuildingPlans().GetBuildingPlans(human->GetFraction()).push_back({0, gdtest::kLimitUpgrade2});
  CGdBuilding* hq = Headquarters(true);
  auto* upgrades = dynamic_cast<CGdAspectBuildingUpgrade*>(hq->GetAspect(kGdAspectTypeBuildingUpgrade));
  // Started on the aspect itself and not through a click, so the test depends on the panel only
  // for showing and cancelling.
  ASSERT_TRUE(upgrades->DoCmdBuildingUpgrade(gdtest::kLimitUpgrade2));
  Select(hq);
  Frames(4);  // one new step
  ASSERT_TRUE(panel->IsBuildingUpgradeRunning());
  CUIProgressBar& bar = *panel->GetUpgradeBar();
  EXPECT_TRUE(bar.IsVisible());
  float low = -1, high = -1;
  bar.GetRange(low, high);
  // The range is given in game steps and not from 0 to 1: a research from step 200 to 260 makes a
  // bar from 200 to 260.
  EXPECT_EQ(low, static_cast<float>(upgrades->GetStartStep()));
  EXPECT_EQ(high, static_cast<float>(upgrades->GetEndStep()));
  EXPECT_LT(low, high);
  sent.clear();
  ClickWidget(*panel->GetCancelButton(), 3);
  // The right button must not cancel. sent is not cleared afterwards, so the 1 below counts both
  // clicks together.
  EXPECT_EQ(Count(kLogCmdCancelBuildingUpgrade), 0u);
  ClickWidget(*panel->GetCancelButton(), 1);
  EXPECT_EQ(Count(kLogCmdCancelBuildingUpgrade), 1u);
}

TEST_F(GUIDetailViewTest, OneFigureShowsItsNameHealthAndDeath) {
  Start();
  CGdFigure* wolf = Figure(CGdFigure::kTaskUnit);
  Select(wolf);
  ASSERT_EQ(view->GetCurrentPanel(), figurePanel);
  const CGUIEntityPreviewWidget& preview = *view->GetPreviewWidget();
  EXPECT_EQ(preview.GetEntity().id, wolf->GetId());
  EXPECT_EQ(preview.GetBackgroundColor(), CGUIDetailView_Figure::kLivingBackground);
  // The expected text comes from the same function the panel has for it, so this checks the name,
  // count and level that go in. The markup itself is compared in the name test near the end.
  EXPECT_EQ(figurePanel->GetNameLabel()->GetText(),
            CGUIDetailView_Figure::BuildNameText(GetEntityDisplayName(wolf, human), 1, true, wolf->GetLevel()));
  float low = -1, high = -1;
  figurePanel->GetHealthBar()->GetRange(low, high);
  EXPECT_EQ(high, GetFigureHealthMax(wolf));
  EXPECT_TRUE(figurePanel->GetHealthBar()->IsVisibleInHierarchy());
  EXPECT_FALSE(figurePanel->GetExperienceBar()->IsVisibleInHierarchy()) << "not the avatar";

  // Adds the dead flag to the others and sets it directly, without a fight. The panel takes it up
  // at the next game step, hence the frames that follow.
  wolf->SetFlags(wolf->GetFlags() | CGdFigure::kFlagDead);
  Frames(4);  // one new step
  EXPECT_EQ(preview.GetBackgroundColor(), CGUIDetailView_Figure::kDeadBackground);
  EXPECT_EQ(preview.IsFrozen(), 1u);
  EXPECT_NE(figurePanel->GetNameLabel()->GetText().find(GetLocalizedText("DVTTFigureDead")), std::u16string::npos);

  // Two figures are not this panel's.
  controls->GetSelectionManager().AddEntityAndNotify(Figure(CGdFigure::kTaskUnit, 22.0f), kGUISlotActive);
  EXPECT_NE(view->GetCurrentPanel(), figurePanel);
}

TEST_F(GUIDetailViewTest, TheBuffColumnsShowFourFriendlyAndTheHostileListedSpells) {
  Start();
  CGdFigure* wolf = Figure(CGdFigure::kTaskUnit);
  // Six friendly listed spells, an unlisted one and two hostile ones (the
  // spell entities need not exist for the columns).
  uint32_t entity = 900000;
  // With the ids 900001 to 900009 this makes three busy, three mana, one unlisted and two hostile
  // entries. The six friendly ones are more than the column's four, so the limit is really met.
  for (uint32_t spell : {gdtest::kSpellListedBusy, gdtest::kSpellListedMana, gdtest::kSpellUnlisted,
                         gdtest::kSpellListedBusy, gdtest::kSpellListedMana, gdtest::kSpellListedHostile,
                         gdtest::kSpellListedBusy, gdtest::kSpellListedMana, gdtest::kSpellListedHostile}) {
    wolf->AddSpell(++entity, spell);
  }
  Select(wolf);
  ASSERT_EQ(view->GetCurrentPanel(), figurePanel);
  std::vector<uint32_t> friendly, hostile;  // the first four of each in spell-list order
  // The expected columns are read from the figure's own list, so the test does not rely on
  // AddSpell keeping the order of the calls. The unlisted spell matches neither condition and uses
  // up no place.
  for (const SGdSpellEntry& e : wolf->GetSpellList()) {
    if (e.spellId == gdtest::kSpellListedHostile) hostile.push_back(e.spellId);
    if ((e.spellId == gdtest::kSpellListedBusy || e.spellId == gdtest::kSpellListedMana) && friendly.size() < 4) {
      friendly.push_back(e.spellId);
    }
  }
  // Collects the spell ids of the visible slots in column order. Hidden slots are skipped because
  // the column keeps its slots when a spell is gone.
  const auto shown = [](const std::vector<CGUIDetailView_Figure::SBuffSlot>& column) {
    std::vector<uint32_t> ids;
    for (const auto& slot : column) {
      if (slot.back->IsVisibleInHierarchy()) ids.push_back(slot.spellId);
    }
    return ids;
  };
  EXPECT_EQ(shown(figurePanel->GetFriendlyColumn()), friendly);
  EXPECT_EQ(shown(figurePanel->GetHostileColumn()), hostile);
  // Makes sure the comparison above was not between two empty lists.
  EXPECT_EQ(hostile.size(), 2u);

  // No listed spell: every back hidden at the next step.
  for (uint32_t id = 900001; id <= entity; ++id) wolf->RemoveSpell(id);
  Frames(4);
  EXPECT_TRUE(shown(figurePanel->GetFriendlyColumn()).empty());
  EXPECT_TRUE(shown(figurePanel->GetHostileColumn()).empty());
}

TEST_F(GUIDetailViewTest, APetSpellIconOfAnOwnFigureDismissesThePet) {
  Start();
  // Casts the pet spell with the master as caster and with the master's own target. The result is
  // null if the created spell is of another type, which the caller checks.
  const auto castPet = [this](CGdFigure* master) {
    auto* spell = dynamic_cast<CGdSpellCreatePet*>(GdCreateSpellById(
        master->GetId(), master->GetTeam(), 1.0f, gdtest::kSpellListedPet, master->GetTarget()));
    return spell;
  };
  struct SCase {
    const char* what;
    bool own;
    bool hostileColumn;
    size_t kills;
  };
  // Only the first case may send a kill command. The second master has the player's team but owner
  // 0; the third is the player's own, but the click goes to a hostile spell's icon.
  for (const SCase& c : {SCase{"own figure", true, false, 1}, SCase{"ownerless figure", false, false, 0},
                         SCase{"hostile column", true, true, 0}}) {
    SCOPED_TRACE(c.what);
    CGdFigure* master = GdTestCreateFighter(human->GetTeam(), 20.0f, 20.0f, gdtest::kUnitWolf,
                                            c.own ? human->GetId() : 0, true);
    const CGdSpellCreatePet* spell = castPet(master);
    ASSERT_NE(spell, nullptr);
    ASSERT_NE(spell->GetPet(), 0u);
    // Fills the first hostile slot, so the third case has a visible icon to click. The pet spell
    // itself is a friendly one.
    if (c.hostileColumn) master->AddSpell(900000, gdtest::kSpellListedHostile);
    Select(master);
    ASSERT_EQ(view->GetCurrentPanel(), figurePanel);
    const auto& column = c.hostileColumn ? figurePanel->GetHostileColumn() : figurePanel->GetFriendlyColumn();
    ASSERT_TRUE(column[0].back->IsVisibleInHierarchy());
    sent.clear();
    ClickWidget(*column[0].icon);
    EXPECT_EQ(Count(kLogCmdKillFigure), c.kills);
    // Without a kill command sent may be empty, and back() on an empty container is undefined.
    if (c.kills == 0) continue;
    const uint32_t pet = spell->GetPet();
    // The id as four bytes, lowest first: a pet with id 0x0102 is searched for as 02 01 00 00.
    const std::string id{char(pet & 0xFF), char((pet >> 8) & 0xFF), char((pet >> 16) & 0xFF), char(pet >> 24)};
    EXPECT_NE(sent.back().bytes.find(id), std::string::npos) << "the pet's id";
  }
}

TEST_F(GUIDetailViewTest, SeveralFiguresShowLargeThenSmallTiles) {
  Start();
  CGUISelectionManager& selections = controls->GetSelectionManager();
  selections.ClearSelection(kGUISlotActive);
  for (int i = 0; i < 2; ++i) selections.AddEntityAndNotify(Figure(CGdFigure::kTaskUnit, 20.0f + i), kGUISlotActive);
  Frame();  // the tiles are built at the next draw
  auto* several = dynamic_cast<CGUIDetailView_FiguresMultiple*>(view->GetCurrentPanel());
  ASSERT_NE(several, nullptr);
  ASSERT_EQ(several->GetTileCount(), 2u);
  // Two tiles are large, 56 by 60. The second starts 58 to the right of the first, which leaves a
  // gap of 2.
  EXPECT_EQ(several->GetGroups()[0].back->GetRect(), (SUIRect{11, 100, 67, 160}));
  EXPECT_EQ(several->GetGroups()[1].back->GetRect(), (SUIRect{69, 100, 125, 160}));
  // Both figures are wolves, yet each has a tile of its own: so small a selection is not grouped
  // by unit type.
  EXPECT_EQ(several->GetGroups()[1].button->GetEntities().size(), 1u);
  // A tile lies on the frame of the view, a sibling: it draws above it.
  EXPECT_GT(several->GetGroups()[0].back->GetDepth(), view->GetPreviewWidget()->GetDepth());
  // The portraits the tiles asked for are drawn in the frame the tiles appear.
  const CGUIPortraitManager* portraits = widget->GetPortraitManager();
  ASSERT_NE(portraits, nullptr);
  ASSERT_FALSE(portraits->GetPortraits().empty()) << "creatures without an icon show their portrait";
  for (const SGUIPortrait& p : portraits->GetPortraits()) EXPECT_EQ(p.dirty, 0u) << p.entity.id;
  // Five more make seven, which is enough to change from large tiles to small ones.
  for (int i = 0; i < 5; ++i) selections.AddEntityAndNotify(Figure(CGdFigure::kTaskUnit, 23.0f + i), kGUISlotActive);
  Frame();
  ASSERT_EQ(several->GetTileCount(), 7u);
  // Index 6 is in the second row and third column, as a row of small tiles holds four. The tile is
  // 44 by 48, against 56 by 60 before.
  EXPECT_EQ(several->GetGroups()[6].back->GetRect(), (SUIRect{99, 156, 143, 204}));  // second row, third column, small
  Select(nullptr);
  EXPECT_EQ(view->FindChild("gui_detail_view_unit_back"), nullptr) << "the tiles go with the panel";
}

TEST(GUIDetailViewFiguresMultiple, GroupsByUnitTypeBeyondTwelveAndSortsByKind) {
  using Panel = CGUIDetailView_FiguresMultiple;
  // Builds a member from its entity id, unit number and kind; the task matters only in the sorting
  // part, where it marks the worker.
  const auto member = [](uint32_t id, uint32_t unit, uint32_t kind, uint32_t task = 0) {
    return Panel::SMember{SGdEntityRef{1, 0, id}, CResUnitID(unit, kind), task, true};
  };
  // Thirteen figures of three unit types: three groups with their counts.
  std::vector<Panel::SMember> members;
  // Types 30, 31 and 32 take turns. Type 30 gets i = 0, 3, 6, 9 and 12, so five figures, and the
  // other two get four each.
  for (uint32_t i = 0; i < 13; ++i) members.push_back(member(i + 1, 30 + i % 3, CResUnitID::kKindRTS));
  std::vector<Panel::SGroup> groups = Panel::BuildGroups(members);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].entities.size(), 5u);
  EXPECT_EQ(groups[2].entities.size(), 4u);
  // Fourteen of fourteen types: fourteen groups, twelve tiles.
  members.clear();
  for (uint32_t i = 0; i < 14; ++i) members.push_back(member(i + 1, 30 + i, CResUnitID::kKindRTS));
  // BuildGroups does not cut the list; the limit of twelve is applied by TileCount, which leaves
  // smaller numbers such as 6 alone.
  EXPECT_EQ(Panel::BuildGroups(members).size(), 14u);
  EXPECT_EQ(Panel::TileCount(14), 12u);
  EXPECT_EQ(Panel::TileCount(6), 6u);
  // Avatar, heroes, NPC units, strategy units, workers last; equal keys keep their order.
  members = {member(1, 7, CResUnitID::kKindRTS, CGdFigure::kTaskWorker), member(2, 8, CResUnitID::kKindRTS),
             member(3, 9, CResUnitID::kKindNPC), member(4, 1, CResUnitID::kKindHero),
             member(5, 2, CResUnitID::kKindAvatar), member(6, 10, CResUnitID::kKindRTS)};
  groups = Panel::BuildGroups(members);
  std::vector<uint32_t> order;
  for (const auto& g : groups) order.push_back(g.entities.front().id);
  // The worker with id 1 comes last although it was first in the list and is a strategy unit like
  // 2 and 6. Those two have equal keys and stay in input order, which a sort that is not stable
  // would not promise.
  EXPECT_EQ(order, (std::vector<uint32_t>{5, 4, 3, 2, 6, 1}));
}

TEST(GUIDetailViewFigure, TheNameShowsTheLevelOnlyToNonNeutralViewers) {
  // The second argument decides: with 0 the level 3 is left out, with 2 the name becomes "Wolf
  // (3)". The markup is compared character by character, so a change to it has to be made here as
  // well.
  EXPECT_EQ(CGUIDetailView_Figure::BuildNameText(u"Wolf", 0, true, 3),
            u"<body bgcolor=\"#888888\"><p style=\"text-align:center><span style=\"color:ffffffff\">Wolf</span></p></body>");
  EXPECT_EQ(CGUIDetailView_Figure::BuildNameText(u"Wolf", 2, true, 3),
            u"<body bgcolor=\"#888888\"><p style=\"text-align:center><span style=\"color:ffffffff\">Wolf (3)</span></p>"
            u"</body>");
}

TEST(GUIDetailViewBuilding, ProductionProgressNeverWrapsNorDividesByZero) {
  // The expected value is (total - left + 1) / total, at most 1: 10 of 10 left gives 1 / 10, and 6
  // of 10 gives 5 / 10. With 0 left it would be 11 / 10 and is held at 1. A total of 0 counts as
  // finished, even with 5 left.
  const struct {
    uint32_t left, total;
    float progress;
  } cases[] = {{10, 10, 0.1f}, {1, 10, 1.0f}, {6, 10, 0.5f}, {0, 10, 1.0f}, {5, 0, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.left) + " of " + std::to_string(c.total));
    EXPECT_FLOAT_EQ(CGUIDetailView_Building::ProductionProgress(c.left, c.total), c.progress);
  }
}
