// The selection controller's shortcuts: control groups, the next enemy, the
// army keys and the HUD's selection events, over the test visual world.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "base/StringConversion.h"
#include "gd/aspect/GdAspectPortal.h"
#include "gd/entity/GdObject.h"
#include "gui/GUIEntityTexts.h"
#include "gui/GUIGameControls.h"
#include "res/ResFactionTables.h"
#include "gui/GUIMouseToolSelection.h"
#include "gui/GUISelectionController.h"
#include "gui/GUISelectionManager.h"
#include "gui/GUISelectionTestGame.h"
#include "support/GdTestCombat.h"
#include "support/GuiTestVisualWorld.h"
#include "ui/UIEvent.h"

namespace {

constexpr uint32_t kModCtrl = kUIModLeftCtrl;
constexpr uint32_t kModShift = kUIModLeftShift;
constexpr int32_t kTab = 49;
constexpr int32_t kSpace = 50;
constexpr int32_t kArmy = 66;

class CGUISelectionShortcutsTest : public CGUISelectionTestGame {
 protected:
  void Start(bool replay) {
    controls = std::make_unique<CGUIGameControls>(nullptr, s, replay);
    world.camera = &camera;  // the enemies are looked for around its look-at point
    controls->SetVisualWorld(&world);
    controls->ActivateSelectionTool();
  }
  void SetUp() override {
    CGUISelectionTestGame::SetUp();
    Start(false);
  }
  void TearDown() override { controls.reset(); }
  template <class T>
  T* Seen(T* e) {
    world.Add(e);
    return e;
  }
  void Key(int32_t key, uint32_t mods = 0) {
    const CUIKeyboardEvent e(kUIEventKeyUp, mods, key);
    Controller().OnKey(&e, 0);
  }
  void Select(std::initializer_list<const CGdEntity*> list) {
    GUIEntityRefList refs;
    for (const CGdEntity* e : list) refs.push_back(e->GetRef());
    Controller().OnSelectionEvent(refs);
  }
  CGUISelectionControllerDefault& Controller() { return controls->GetSelectionTool().GetController(); }
  CGUISelectionManager& Manager() { return controls->GetSelectionManager(); }
  GUIEntityRefSet Slot(int32_t slot) { return Manager().GetEntities(slot); }
  static GUIEntityRefSet Refs(std::initializer_list<const CGdEntity*> list) {
    GUIEntityRefSet refs;
    for (const CGdEntity* e : list) refs.insert(e->GetRef());
    return refs;
  }

  CTestGUIStillIsoCamera camera;
  CTestGUIVisualWorld world;
  std::unique_ptr<CGUIGameControls> controls;
};

}  // namespace

TEST_F(CGUISelectionShortcutsTest, ControlGroupsStoreRecallAndToggle) {
  CTestFigure* a = Seen(Own(CGdFigure::kTaskUnit, 10, 10));
  CTestFigure* b = Seen(Own(CGdFigure::kTaskUnit, 12, 10));
  CTestFigure* enemy = Seen(Enemy());
  const int32_t group3 = kGUISlotFirstGroup + 2;

  Select({enemy});
  Key(3, kModCtrl);
  EXPECT_TRUE(Slot(group3).empty()) << "an enemy selection is not stored";

  Select({a, b});
  Key(3, kModCtrl);
  EXPECT_EQ(Slot(group3), Refs({a, b}));

  Select({enemy});
  Manager().AddEntity(a, kGUISlotHover, 1, 1);
  Key(3);
  EXPECT_EQ(Slot(kGUISlotActive), Refs({a, b}));
  EXPECT_TRUE(Slot(kGUISlotInactive).empty());
  EXPECT_TRUE(Slot(kGUISlotHover).empty());

  Key(3, kModShift);  // every member selected: the toggle takes them out
  EXPECT_TRUE(Slot(kGUISlotActive).empty());
  Key(3, kModShift);
  EXPECT_EQ(Slot(kGUISlotActive), Refs({a, b}));

  Select({enemy});
  Key(3, kModCtrl | kModShift);  // any other modifier value recalls
  EXPECT_EQ(Slot(kGUISlotActive), Refs({a, b}));

  // The group button: a selection equal to the group clears it.
  Controller().OnPartyEvent(0x1000011, {}, kUIEventLeftDown, 0, group3);
  EXPECT_TRUE(Slot(group3).empty());
  Key(3);  // an empty group recalls nothing
  EXPECT_EQ(Slot(kGUISlotActive), Refs({a, b}));
}

TEST_F(CGUISelectionShortcutsTest, ReplaysKeepNoGroups) {
  Start(true);
  CTestFigure* a = Seen(Own());
  Select({a});
  Key(1, kModCtrl);
  EXPECT_TRUE(Slot(kGUISlotFirstGroup).empty());
}

TEST_F(CGUISelectionShortcutsTest, NextEnemyCyclesAndRestarts) {
  CTestFigure* own = Seen(Own());
  Key(kTab);
  EXPECT_TRUE(Slot(kGUISlotActive).empty()) << "no visible enemy";

  CTestFigure* e1 = Seen(Enemy(20, 20));
  CTestFigure* e2 = Seen(Enemy(22, 20));
  Key(kTab);
  const GUIEntityRefSet first = Slot(kGUISlotActive);
  ASSERT_EQ(first.size(), 1u);
  Key(kTab);
  const GUIEntityRefSet second = Slot(kGUISlotActive);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_NE(first, second);
  EXPECT_EQ(Refs({e1, e2}), GUIEntityRefSet({*first.begin(), *second.begin()}));
  Key(kTab);  // the cycle is walked: it starts over
  EXPECT_EQ(Slot(kGUISlotActive), first);

  Key(kTab, kModCtrl);  // Ctrl starts over at once
  EXPECT_EQ(Slot(kGUISlotActive), first);
  Select({own});  // anything else selected starts over too
  Key(kTab);
  EXPECT_EQ(Slot(kGUISlotActive), first);

  // Space with a living enemy selected does nothing; with own figures it selects one.
  Key(kSpace);
  EXPECT_EQ(Slot(kGUISlotActive), first);
  Select({own});
  Key(kSpace);
  EXPECT_EQ(Manager().GetKind(kGUISlotActive), kGUIKindHostileFigure);
}

TEST_F(CGUISelectionShortcutsTest, StrengthOrderTakesTheHighestLevelThenScoreThenId) {
  CTestFigure* low = Seen(Enemy(20, 20));
  CTestFigure* highA = Seen(Enemy(22, 20));
  CTestFigure* highB = Seen(Enemy(24, 20));
  low->SetLevel(2);
  highA->SetLevel(5);
  highB->SetLevel(5);
  Key(kTab);
  // Equal scores: the higher id first.
  const CTestFigure* expected = highA->GetId() > highB->GetId() ? highA : highB;
  EXPECT_EQ(Slot(kGUISlotActive), Refs({expected}));
  ASSERT_EQ(Controller().GetEnemyCandidates().size(), 3u);
  EXPECT_EQ(Controller().GetEnemyCandidates().front().ref, low->GetRef());
}

// The directional score: the avatar at (20, 20) and the look vector +z, the
// distance along it weighted 1 in front and 10 behind, across it 3; no
// avatar scores 0.
TEST_F(CGUISelectionShortcutsTest, DirectionalDistanceWeighsFrontBackAndSide) {
  CTestFigure* avatar = Own(CGdFigure::kTaskAvatar, 20, 20);
  struct SCase {
    float x, z, score;
  };
  const SCase cases[] = {
      {20, 24, 4.0f},          // 4 in front
      {20, 16, 40.0f},         // 4 behind
      {23, 20, 9.0f},          // 3 to the side
      {23, 24, 9.0f + 4.0f},   // to the side and in front
      {17, 18, 9.0f + 20.0f},  // to the side and behind
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
    const CTestFigure* enemy = Enemy(c.x, c.z);
    EXPECT_FLOAT_EQ(Controller().GetDirectionalDistance(*enemy, avatar, 0.0f, 1.0f), c.score);
    EXPECT_EQ(Controller().GetDirectionalDistance(*enemy, nullptr, 0.0f, 1.0f), 0.0f);
  }
}

TEST_F(CGUISelectionShortcutsTest, ArmyKeysAndSelectionEvents) {
  CTestFigure* soldier = Seen(Own(CGdFigure::kTaskUnit, 10, 10));
  CTestFigure* worker = Seen(Own(CGdFigure::kTaskWorker, 12, 10));
  CTestFigure* enemy = Seen(Enemy());
  Select({enemy});
  Key(kArmy);
  EXPECT_EQ(Slot(kGUISlotActive), Refs({soldier})) << "workers are not in the army";
  Key(kArmy, kModShift);
  EXPECT_TRUE(Slot(kGUISlotActive).empty());

  Select({worker});
  EXPECT_EQ(Slot(kGUISlotActive), Refs({worker}));
  // A list of refs that name nothing empties slots 0, 1 and 2.
  Manager().AddEntity(enemy, kGUISlotHover, 1, 1);
  Controller().OnSelectionEvent({SGdEntityRef{kGdCategoryFigure, 0, 999999}});
  for (int32_t slot : {kGUISlotActive, kGUISlotInactive, kGUISlotHover}) EXPECT_TRUE(Slot(slot).empty()) << slot;
}

TEST_F(CGUISelectionShortcutsTest, DetailViewClicksSplitTheSelection) {
  CTestFigure* a = Seen(Own(CGdFigure::kTaskUnit, 10, 10));
  CTestFigure* b = Seen(Own(CGdFigure::kTaskUnit, 12, 10));
  CTestFigure* c = Seen(Own(CGdFigure::kTaskUnit, 14, 10));
  constexpr uint32_t kAlt = kUIModLeftAlt;
  const auto click = [this](std::initializer_list<const CGdEntity*> list, uint32_t mods) {
    GUIEntityRefList refs;
    for (const CGdEntity* e : list) refs.push_back(e->GetRef());
    Controller().OnDetailViewClick(refs, kUIEventLeftDown, mods);
  };

  // A plain click activates the clicked figure, the rest waits inactive
  // (marked 4); clicking it again activates everything.
  Select({a, b, c});
  click({a}, 0);
  EXPECT_EQ(Slot(kGUISlotActive), Refs({a}));
  EXPECT_EQ(Slot(kGUISlotInactive), Refs({b, c}));
  EXPECT_EQ(world.MarkOf(b), 4u);
  EXPECT_EQ(world.MarkOf(a), 3u);
  click({a}, 0);
  EXPECT_EQ(Slot(kGUISlotActive), Refs({a, b, c}));
  EXPECT_TRUE(Slot(kGUISlotInactive).empty());

  // Shift with an empty inactive part keeps only the clicked ones active.
  click({b}, kModShift);
  EXPECT_EQ(Slot(kGUISlotActive), Refs({b}));
  EXPECT_EQ(Slot(kGUISlotInactive), Refs({a, c}));

  // Alt: with two selected and nothing inactive one is removed; removing the
  // last active one brings the inactive part back.
  Select({a, b});
  click({a}, kAlt);
  EXPECT_EQ(Slot(kGUISlotActive), Refs({b}));
  EXPECT_EQ(world.MarkOf(a), 0u);
  Select({a, b, c});
  click({a}, 0);
  click({a}, kAlt);
  EXPECT_EQ(Slot(kGUISlotActive), Refs({b, c}));
  EXPECT_TRUE(Slot(kGUISlotInactive).empty());
}

TEST_F(CGUISelectionShortcutsTest, TheIdleWorkerButtonAddsTheNextNearestWorker) {
  CTestFigure* soldier = Seen(Own(CGdFigure::kTaskUnit, 10, 10));
  // Real figures: they stand in the spatial index with an idle job.
  const auto worker = [this](float x) {
    CGdFigure* f = GdTestCreateFighter(human->GetTeam(), x, 10.0f, gdtest::kUnitWolf, human->GetId(), true);
    f->SetTask(CGdFigure::kTaskWorker);
    return f;
  };
  CGdFigure* near = worker(12.0f);
  CGdFigure* far = worker(30.0f);
  session.Run(1);
  Select({soldier});
  Controller().SelectIdleWorker(10, 10);
  EXPECT_EQ(Slot(kGUISlotActive), Refs({near}));
  Controller().SelectIdleWorker(10, 10);
  EXPECT_EQ(Slot(kGUISlotActive), Refs({near, far}));
  Controller().SelectIdleWorker(10, 10);  // none left: nothing changes
  EXPECT_EQ(Slot(kGUISlotActive), Refs({near, far}));
}

TEST_F(CGUISelectionShortcutsTest, BuildingShortcutsWalkTheRoleInIdOrder) {
  // The headquarters fill role 9, the first shortcut (select event 0x1000003).
  ASSERT_EQ(GetFactionTypeId09(human->GetFraction()), gdtest::kHeadquarters);
  std::vector<CGdBuilding*> hqs;
  for (float x : {30.0f, 40.0f, 50.0f}) {
    hqs.push_back(CGdBuilding::Create(CGeoVector3{x, 0.0f, 30.0f}, 0.0f, gdtest::kHeadquarters, false, 1,
                                      human->GetId(), true, human->GetTeam()));
    ASSERT_NE(hqs.back(), nullptr);
    ASSERT_NE(hqs.back()->GetBuildingFlags() & 1, 0);
  }
  std::sort(hqs.begin(), hqs.end(), [](const CGdBuilding* a, const CGdBuilding* b) { return a->GetId() < b->GetId(); });
  Controller().OnBuildingRoleEvent(0x1000003);  // nothing remembered: the first
  EXPECT_EQ(Slot(kGUISlotActive), Refs({hqs[0]}));
  Controller().OnBuildingRoleEvent(0x1000003);
  EXPECT_EQ(Slot(kGUISlotActive), Refs({hqs[1]}));
  Controller().OnBuildingRoleEvent(0x1000003);
  EXPECT_EQ(Slot(kGUISlotActive), Refs({hqs[2]}));
  Controller().OnBuildingRoleEvent(0x1000003);  // after the highest id the lowest
  EXPECT_EQ(Slot(kGUISlotActive), Refs({hqs[0]}));

  // The last one put into slot 0 is remembered for the role.
  Select({hqs[1]});
  CTestFigure* soldier = Seen(Own());
  Select({soldier});
  Controller().OnBuildingRoleEvent(0x1000003);
  EXPECT_EQ(Slot(kGUISlotActive), Refs({hqs[1]}));
  // A role without buildings of the player does nothing.
  Select({soldier});
  Controller().OnBuildingRoleEvent(0x1000005);
  EXPECT_EQ(Slot(kGUISlotActive), Refs({soldier}));
}

TEST_F(CGUISelectionShortcutsTest, AHoveredDepositLabelsItsWholeField) {
  // 25 each: two linked within 15 m of each other, a third 12 m on, one far
  // and one of another good near by.
  CGdObjectResource* a = Deposit(40, 40, 1);
  CGdObjectResource* b = Deposit(52, 40, 1);
  CGdObjectResource* c = Deposit(64, 40, 1);
  Deposit(100, 40, 1);
  Deposit(44, 44, 4);
  Manager().AddEntity(a, kGUISlotHover, 1, 1);
  Controller().SetMarks({a->GetRef()}, 10);
  const SGUIFieldLabel& label = world.fieldLabels.at(a->GetId());
  EXPECT_EQ(label.shown, 1u);
  EXPECT_EQ(label.deposits, (GUIEntityRefList{a->GetRef(), b->GetRef(), c->GetRef()}));
  EXPECT_NE(label.text.find(u"75"), std::u16string::npos);
  // Outside the hover slot the label is hidden.
  Controller().SetMarks({b->GetRef()}, 0);
  EXPECT_EQ(world.fieldLabels.at(b->GetId()).shown, 0u);
  // Good 2 has no field.
  CGdObjectResource* two = Deposit(20, 20, 2);
  uint32_t total = 1;
  EXPECT_TRUE(CollectConnectedDeposits(*two, total).empty());
  EXPECT_EQ(total, 0u);
}

// The one selected entity's label carries its text: an own figure's name and
// level, a neutral one's name alone.
TEST_F(CGUISelectionShortcutsTest, TheSingleSelectionsLabelNamesItAsThePlayerSeesIt) {
  CGdFigure* own = Seen(GdTestCreateFighter(human->GetTeam(), 10, 10, gdtest::kUnitWolf, human->GetId(), true));
  CGdFigure* stranger = Seen(GdTestCreateFighter(neutral, 14, 10, gdtest::kUnitWolf, 0, true));
  const std::string name = WideToUtf8(GetEntityDisplayName(own, human));
  ASSERT_FALSE(name.empty());
  const struct {
    const CGdEntity* entity;
    std::string text;
  } cases[] = {{own, name + " (" + std::to_string(own->GetLevel()) + ")"}, {stranger, name}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Controller().ReplaceSelection({c.entity->GetRef()});
    controls->GetSelectionTool().Update();
    ASSERT_EQ(Slot(kGUISlotActive), Refs({c.entity}));
    EXPECT_EQ(world.nameLabels[c.entity->GetId()].shown, 1u);
    EXPECT_EQ(WideToUtf8(world.nameLabels[c.entity->GetId()].text), c.text);
  }
}
