// Selecting and ordering with the mouse over the real game widget: the
// driver's pointer and buttons, the selection tool, the selection controller
// and the behaviours, down to the commands the sender hands to the trigger.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GUIRunningGameTest.h"
#include "GUITestSounds.h"
#include "gui/GUIPortraitManager.h"
#include "base/BaseFormat.h"
#include "base/BaseMemoryStream.h"
#include "base/StringConversion.h"
#include "content/GdTestEntities.h"
#include "content/GdTestGameData.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspectFollower.h"
#include "gd/aspect/GdAspectLever.h"
#include "gd/aspect/GdAspectLoot.h"
#include "gd/aspect/GdAspectMana.h"
#include "gd/aspect/GdAspectUnitProductionRTS.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdObject.h"
#include "gd/entity/GdObjectResource.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdTeamManager.h"
#include "gui/GUIAction.h"
#include "gui/GUIActionAvatarHeroResurrect.h"
#include "gui/GUIActionBar.h"
#include "gui/GUIActionBuildHouse.h"
#include "gui/GUIActionButton.h"
#include "gui/GUIActionButtonMaterial.h"
#include "gui/GUIActionCastSpell.h"
#include "gui/GUIFactory.h"
#include "gui/GUIGameControls.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIIngameDialogManager.h"
#include "gui/GUILootDialog.h"
#include "gui/GUIMerchantDialog.h"
#include "gui/GUIMouseCursorManager.h"
#include "gui/GUIMouseToolCastSpell.h"
#include "gui/GUIMouseToolFollow.h"
#include "gui/GUIMouseToolSelection.h"
#include "gui/GUIMouseToolWaypoints.h"
#include "gui/GUIThirdPersonController.h"
#include "gui/GUISelectionManager.h"
#include "log/LogCmdSender.h"
#include "log/LogCommands.h"
#include "log/LogPlayers.h"
#include "log/LogTeamSetup.h"
#include "log/LogTrigger.h"
#include "log/LogTypeBase.h"
#include "dsp/DspTexture.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "pg/PGGameVisualWorld.h"
#include "platform/display/DspRecordDevice.h"
#include "rpg/RPGData.h"
#include "rpg/RPGInventory.h"
#include "support/DspTestRecordDisplay.h"
#include "support/GdTestAspectRecord.h"
#include "support/GdTestCombat.h"
#include "support/GuiTestItemFixtures.h"
#include "support/GdTestStoredEntity.h"
#include "support/GuiTestVisualWorld.h"
#include "support/LogTestSession.h"
#include "support/PgTestGameFolder.h"
#include "support/UiDriver.h"
#include "support/UiTestDesktop.h"
#include "support/VisTestHeights.h"
#include "ui/UIDesktop.h"
#include "ui/UIDisplayServices.h"
#include "ui/UIDspDisplayServices.h"
#include "ui/UIImageManager.h"
#include "ui/UILocalization.h"
#include "vis/base/VisTime.h"
#include "vis/camera/VisIsoCameraController.h"

namespace {

// A running game on the test map behind the real game widget, with the test
// visual world (8 pixels a metre) in place of the visual world's picking.
class CGUIOrderTest : public CGUIRunningGameTest {
 protected:
  // Starts the map and lets the load screen go.
  void Start(const SGameSetup& setup = LogTestGameSetup(1, false)) {
    // A fatal assertion inside a helper leaves just that helper, so the failure is asked for here.
    // Without the early return the lines below would use controls and a player that a failed start
    // may not have set up.
    StartGame(setup);
    if (HasFatalFailure()) return;
    // Must equal the scale that X() and Y() multiply by. If the two differed, each click in these
    // tests would land on another spot of the map than the one written in world metres.
    world.pixelsPerUnit = kPixelsPerMetre;
    controls->SetVisualWorld(&world);
    const CGdTeamManager& tm = *s->GetGdMain()->GetIdAdministration().GetTeamManager();
    // Takes the lowest team from 1 to 254 that is hostile in both directions, since one side's
    // hostility alone does not settle the other's. The loop runs while hostile is 0, so a second
    // Start() in one test searches again just because EndGame() puts the 0 back.
    for (uint32_t t = 1; t < 255 && hostile == 0; ++t) {
      if (tm.IsHostile(human->GetTeam(), uint8_t(t)) && tm.IsHostile(uint8_t(t), human->GetTeam())) hostile = uint8_t(t);
    }
    // The soldiers stand at pixels (160, 160), (160, 176) and (160, 192), the enemy at (208, 176).
    // The tests' rectangles and clicks are built around these places, and soldiers[0] is the one
    // at world (20, 20), so moving a figure means checking them all.
    for (float z : {20.0f, 22.0f, 24.0f}) soldiers.push_back(Soldier(20.0f, z));
    enemy = GdTestCreateFighter(hostile, 26.0f, 22.0f, gdtest::kUnitWolf, 0, true);
    world.Add(enemy);
  }
  // The figure belongs to the player's team and is owned by the player, and it is added to the
  // test world so that the pointer can find it. It is not put into soldiers, which holds the three
  // from Start() alone; tests compare the selection with that list.
  CGdFigure* Soldier(float x, float z) {
    CGdFigure* f = GdTestCreateFighter(human->GetTeam(), x, z, gdtest::kUnitWolf, human->GetId(), true);
    world.Add(f);
    return f;
  }
  // A soldier made the party's avatar.
  CGdFigure* Avatar(float x, float z) {
    CGdFigure* avatar = Soldier(x, z);
    // Both steps are needed for an avatar: the task marks the figure itself, and the id set on the
    // player tells the player which figure it is.
    avatar->SetTask(CGdFigure::kTaskAvatar);
    human->SetAvatarFigure(avatar->GetId());
    return avatar;
  }

  static constexpr float kPixelsPerMetre = 8.0f;
  // World metres to screen pixels, without any offset: the enemy at x = 26 is at pixel 208.
  static float X(float worldX) { return worldX * kPixelsPerMetre; }
  static float Y(float worldZ) { return worldZ * kPixelsPerMetre; }
  // One key change followed by one frame, so that the widget handles it before the next input. A
  // full key press therefore takes two calls, and a key left down stays held for the clicks in
  // between, as the Ctrl and Shift cases need.
  void Hold(SDL_Scancode key, bool down) {
    ui.Input().Key(key, down);
    Frame();
  }
  std::vector<uint32_t> SentIds() const {
    std::vector<uint32_t> ids;
    for (const SSent& c : sent) ids.push_back(c.id);
    return ids;
  }
  // Searches from the newest command back and returns null if the id was not sent. The pointer
  // leads into sent, so it is good until sent next changes; the tests assert the count first and
  // decode at once.
  const SSent* Last(uint32_t id) const {
    for (auto it = sent.rbegin(); it != sent.rend(); ++it) {
      if (it->id == id) return &*it;
    }
    return nullptr;
  }
  // Reads a recorded command's bytes back into its structure. Nothing here compares T with c.id,
  // so the caller has to pick the structure that belongs to the id it looked up.
  template <class T>
  static T Decode(const SSent& c) {
    CBaseMemoryStreamInput in(c.bytes.data(), uint32_t(c.bytes.size()), false);
    return LogCmdRead<T>(in);
  }
  // The game and everything the test kept of it go.
  void EndGame() {
    // The widget leaves the desktop before the world it was given is replaced. The null pointer
    // then tells later code that no game is running, which the end callback of the display test
    // checks before it calls this.
    ui.Desktop().RemoveChild(widget, 1);
    widget = nullptr;
    // Assigning a fresh world drops the fogged cells, marks and entities of the ended game while
    // the object keeps its address. soldiers has to be emptied too, as Start() appends to it and a
    // second game would otherwise hold six entries, three of them stale.
    world = CTestGUIVisualWorld();
    soldiers.clear();
    sent.clear();
    hostile = 0;
  }
  // The variants' world: a worker, a stone deposit, a disabled lever and an
  // own building with a rally point.
  void AddVariantEntities() {
    // An ordinary fighter turned into a worker by its task alone. It stands at x = 14, left of the
    // rectangle that SelectSoldiers() drags, so it joins a selection just when a case clicks on
    // it.
    worker = GdTestCreateFighter(human->GetTeam(), 14.0f, 30.0f, gdtest::kUnitWolf, human->GetId(), true);
    worker->SetTask(CGdFigure::kTaskWorker);
    world.Add(worker);
    stone = GdTestSpawn<CGdObjectResource>(gdtest::kDepositType, CGeoVector3{10.0f, 0.0f, 40.0f}, 0.0f, uint16_t{50},
                                           uint16_t{50}, 1u);
    world.Add(stone, 2.0f);
    lever = GdTestSpawn<CGdObject>(gdtest::kSwitchType, CGeoVector3{30.0f, 0.0f, 40.0f}, 0.0f);
    // The aspect is added if the object type did not bring one. The new object is not kept here
    // because the constructor attaches it to the lever; the next line fetches it from there and
    // disables it, whichever way it came.
    if (!lever->HasAspect(kGdAspectTypeLever)) new CGdAspectLever(lever, CGdAspectLever::kTypeSwitch);
    static_cast<CGdAspectLever*>(lever->GetAspect(kGdAspectTypeLever))->Disable();
    world.Add(lever);
    building = CGdBuilding::Create(CGeoVector3{45.0f, 0.0f, 15.0f}, 0.0f, gdtest::kModelledHouse, false, 1,
                                   human->GetId(), true, human->GetTeam());
    if (!building->HasAspect(kGdAspectTypeRallyPoint)) new CTestStoredAspect(building, kGdAspectTypeRallyPoint, 0);
    world.Add(building, 3.0f);
    // iso keeps the ownership of the controller while isoCamera just gets its address, so the pair
    // has to be built again for each game. Through world.camera the drag of the right button
    // reaches this controller.
    iso = std::make_unique<CVisIsoCameraController>(nullptr, "game_widget_isocamera", CGeoVector3(32, 30, 32),
                                                    VisTestHeightField());
    isoCamera.Bind(iso.get());
    world.camera = &isoCamera;
  }
  // The rectangle runs from pixel (144, 144) to (184, 200). It holds the three soldiers at x = 160
  // and leaves out the enemy at x = 208 and the worker at x = 112.
  void SelectSoldiers() { Drag(SDL_BUTTON_LEFT, X(18.0f), Y(18.0f), X(23.0f), Y(25.0f)); }
  std::string Cursor() const { return controls->GetCursorManager().GetCursorName(); }
  // The first button of the action bar, then of the command-and-fight bar's
  // avatar row, whose action matches.
  CGUIActionButton* FindButton(const std::function<bool(const CGUIAction&)>& match) const {
    // The order of the list decides which button wins when several match: both rows of the action
    // bar, left to right, then the avatar's row. Hidden buttons and those without an action are
    // passed over, so match gets a real action each time, and null means nothing fitted.
    std::vector<CGUIActionButton*> buttons;
    for (uint32_t row = 0; row < 2; ++row) {
      for (uint32_t column = 0; column < 8; ++column) buttons.push_back(widget->GetActionBar()->GetButton(row, column));
    }
    for (uint32_t k = 0; k < 9; ++k) buttons.push_back(widget->GetActionCnFBar()->GetFigureButton(0, k));
    for (CGUIActionButton* b : buttons) {
      if (b != nullptr && b->GetAction() != nullptr && b->IsVisible() && match(*b->GetAction())) return b;
    }
    return nullptr;
  }
  // Clicks the middle of the button's rectangle through the driver instead of calling the button,
  // so the press has to find its way through the widgets as a player's would.
  void Press(const CGUIActionButton& button) {
    const SUIRect r = button.GetAbsoluteRect();
    Click(SDL_BUTTON_LEFT, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  CGUISelectionManager& Selection() { return controls->GetSelectionManager(); }
  // Selections are compared as sets of entity references, so the order in which figures were
  // picked does not matter.
  GUIEntityRefSet Refs(const std::vector<CGdFigure*>& figures) {
    GUIEntityRefSet refs;
    for (const CGdFigure* f : figures) refs.insert(f->GetRef());
    return refs;
  }

  CTestGUIVisualWorld world;
  // 0 means that no hostile team has been looked up yet.
  uint8_t hostile = 0;
  std::vector<CGdFigure*> soldiers;
  CGdFigure* enemy = nullptr;
  CGdFigure* worker = nullptr;
  CGdObjectResource* stone = nullptr;
  CGdObject* lever = nullptr;
  CGdBuilding* building = nullptr;
  // Owns the camera controller that isoCamera is bound to; empty except in the tests that add the
  // variants' entities.
  std::unique_ptr<CVisIsoCameraController> iso;
  CPGGameCamera isoCamera;
};

TEST_F(CGUIOrderTest, ARectangleSelectsTheSoldiersAndARightClickSendsThemToTheGround) {
  Start();
  // A to B: more than 10 px on both axes, around the soldiers and the enemy.
  Drag(SDL_BUTTON_LEFT, X(18.0f), Y(18.0f), X(28.0f), Y(26.0f));
  // The drag covers 80 by 64 pixels and the enemy at (208, 176) lies inside it. Equality with the
  // three soldiers therefore proves that the rectangle filters by owner as well as by place.
  EXPECT_EQ(Selection().GetEntities(kGUISlotActive), Refs(soldiers));
  EXPECT_EQ(Selection().GetKind(kGUISlotActive), kGUIKindOwnFigure);
  for (const CGdFigure* f : soldiers) EXPECT_EQ(world.MarkOf(f), 3u);
  EXPECT_FALSE(Selection().Contains(enemy->GetRef(), kGUISlotActive));

  std::vector<float> before;
  const SGdPoint2 p{40.0f, 40.0f};
  // The distances have to be taken before the order is given, since the soldiers start walking as
  // soon as frames run. The last loop of the test compares against them by the same index.
  for (const CGdFigure* f : soldiers) before.push_back(std::hypot(f->GetPosition().x - p.x, f->GetPosition().z - p.y));
  // sent collects commands from the start of the game on. Clearing it here leaves exactly what the
  // next click causes, a step that the other tests repeat before the input they examine.
  sent.clear();
  Click(SDL_BUTTON_RIGHT, X(p.x), Y(p.y));
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().id, kLogCmdGroupGoto);
  // Everything before the goto has to be a command that builds the group. The test relies on those
  // ids lying in one block from kLogCmdGroupAddEntities to kLogCmdGroupDelete. Writing i + 1 <
  // size keeps the last command out, and with a single command the loop does not run.
  for (size_t i = 0; i + 1 < sent.size(); ++i) {
    EXPECT_GE(sent[i].id, kLogCmdGroupAddEntities);
    EXPECT_LE(sent[i].id, kLogCmdGroupDelete);
  }
  const auto go = Decode<SLogCmdGroupGoto>(sent.back());
  // Exact comparison works because the scale is a power of two: 40 metres become pixel 320, and
  // 320 / 8 gives 40 again without rounding.
  EXPECT_EQ(go.wayPoints, (SLogPointList{p}));
  EXPECT_EQ(go.mode, 1u);
  EXPECT_EQ(go.option, 1u);
  EXPECT_EQ(go.extra, 0u);
  ASSERT_EQ(world.gotoEffects.size(), 1u);
  EXPECT_FLOAT_EQ(world.gotoEffects[0].x, p.x);
  EXPECT_FLOAT_EQ(world.gotoEffects[0].z, p.y);

  // The test asks just that each soldier has come closer, not that it has arrived, so it does not
  // depend on walking speed or on how the group spreads at its goal.
  Frames(40);  // more than a second of game time
  for (size_t i = 0; i < soldiers.size(); ++i) {
    const CGdFigure* f = soldiers[i];
    EXPECT_LT(std::hypot(f->GetPosition().x - p.x, f->GetPosition().z - p.y), before[i]) << i;
  }
}

TEST_F(CGUIOrderTest, TheSameScriptGivesTheSameCommands) {
  // Returns a copy of the commands, which is what lets the first run's list outlive EndGame(),
  // where sent is cleared.
  auto script = [this] {
    Start();
    Drag(SDL_BUTTON_LEFT, X(18.0f), Y(18.0f), X(28.0f), Y(26.0f));
    Click(SDL_BUTTON_RIGHT, X(40.0f), Y(30.0f));
    Frames(10);
    Click(SDL_BUTTON_RIGHT, X(10.0f), Y(35.0f));
    Frames(10);
    return sent;
  };
  const std::vector<SSent> first = script();
  // Guards the comparison below: two empty lists would be equal as well, so the first run must be
  // shown to contain both gotos.
  ASSERT_EQ(std::count_if(first.begin(), first.end(), [](const SSent& c) { return c.id == kLogCmdGroupGoto; }), 2);
  // The second run has to begin from a new game. With the soldiers already moved and selected, the
  // same input could give other commands.
  EndGame();
  EXPECT_EQ(script(), first);
}

TEST_F(CGUIOrderTest, VariantsOfTheOrders) {
  // The toolkit with a sound system, to hear the interface's sounds.
  CGUITestSounds sounds(&ui.Localization());
  ui.Desktop().GetFactory().CopyClasses(CGUIFactory());
  const std::string stoneSound = "base/sound/07_ui/ui_get_stone.wav";
  // The sound file has to exist before the mining case runs, because that case counts how often
  // this path is played.
  folder.WriteFile(stoneSound, sounds.Tone());
  // One row of the table: the name shown when a check fails, and the input with its checks. A
  // fatal assertion inside run leaves just that lambda, so the loop still ends that game and goes
  // on to the next row.
  struct SCase {
    const char* name;
    std::function<void()> run;
  };
  // Pixel (320, 240). The cases that add way points go right from here: three steps of 20 pixels
  // stay within 40 to 45 metres, eleven of 10 pixels within 40 to 52.5, both clear of the lever,
  // the deposit and the building.
  const float gx = X(40.0f), gy = Y(30.0f);  // empty ground
  const SCase cases[] = {
      {"a right drag over 6 px pans the camera and orders nothing",
       [&] {
         SelectSoldiers();
         // Copied before the drag so that the movement can be seen. The drag is 40 by 30 pixels,
         // 50 in length, far beyond the 6 that still count as a click.
         const CGeoVector3 target = iso->GetTarget();
         sent.clear();
         Drag(SDL_BUTTON_RIGHT, gx, gy, gx + 40.0f, gy + 30.0f);
         EXPECT_TRUE(sent.empty());
         EXPECT_NE(iso->GetTarget().x, target.x);
       }},
      {"an enemy selected, a right click on the ground sends no goto",
       [&] {
         Click(SDL_BUTTON_LEFT, X(26.0f), Y(22.0f));
         EXPECT_EQ(Selection().GetKind(kGUISlotActive), kGUIKindHostileFigure);
         sent.clear();
         Click(SDL_BUTTON_RIGHT, gx, gy);
         EXPECT_EQ(Count(kLogCmdGroupGoto), 0u);
       }},
      {"Ctrl held over three right clicks sends one goto of three points, mode 3",
       [&] {
         SelectSoldiers();
         sent.clear();
         Hold(SDL_SCANCODE_LCTRL, true);
         for (int i = 0; i < 3; ++i) Click(SDL_BUTTON_RIGHT, gx + 20.0f * i, gy);
         // Checked while Ctrl is still down: the clicks just collect points, and it is the release
         // of the key that sends the order. Moving this check below the release would lose that
         // distinction.
         EXPECT_EQ(Count(kLogCmdGroupGoto), 0u);
         Hold(SDL_SCANCODE_LCTRL, false);
         ASSERT_EQ(Count(kLogCmdGroupGoto), 1u);
         const auto go = Decode<SLogCmdGroupGoto>(*Last(kLogCmdGroupGoto));
         EXPECT_EQ(go.wayPoints.size(), 3u);
         EXPECT_EQ(go.mode, 3u);
         EXPECT_EQ(go.option, 1u);
       }},
      {"an eleventh way point is not added",
       [&] {
         SelectSoldiers();
         sent.clear();
         Hold(SDL_SCANCODE_LCTRL, true);
         // The surplus click is ignored without harming the rest: the ten points collected before
         // it are still sent when Ctrl is released.
         for (int i = 0; i < 11; ++i) Click(SDL_BUTTON_RIGHT, gx + 10.0f * i, gy);
         Hold(SDL_SCANCODE_LCTRL, false);
         ASSERT_EQ(Count(kLogCmdGroupGoto), 1u);
         EXPECT_EQ(Decode<SLogCmdGroupGoto>(*Last(kLogCmdGroupGoto)).wayPoints.size(), 10u);
       }},
      {"another key while Ctrl is held drops the points",
       [&] {
         SelectSoldiers();
         sent.clear();
         Hold(SDL_SCANCODE_LCTRL, true);
         Click(SDL_BUTTON_RIGHT, gx, gy);
         Click(SDL_BUTTON_RIGHT, gx + 20.0f, gy);
         // The B key comes between the clicks and the release of Ctrl. Had it left the points
         // alone, the release would send a goto of two points.
         Hold(SDL_SCANCODE_B, true);
         Hold(SDL_SCANCODE_B, false);
         Hold(SDL_SCANCODE_LCTRL, false);
         EXPECT_EQ(Count(kLogCmdGroupGoto), 0u);
       }},
      {"a right double click on a visible enemy attacks twice, repeat 0 then 1",
       [&] {
         SelectSoldiers();
         MoveTo(X(26.0f), Y(22.0f));
         EXPECT_EQ(Cursor(), "Attack_Possible_Cursor");
         sent.clear();
         Button(SDL_BUTTON_RIGHT, true);
         Button(SDL_BUTTON_RIGHT, false);
         Button(SDL_BUTTON_RIGHT, true);
         Button(SDL_BUTTON_RIGHT, false);
         // The flags are gathered in the order of sending, so the comparison checks both the
         // number of attacks and that the repeat comes second. Commands that build the group are
         // skipped by their id.
         std::vector<uint32_t> flags;
         for (const SSent& c : sent) {
           if (c.id == kLogCmdGroupAttack) flags.push_back(Decode<SLogCmdGroupAttack>(c).attackFlag);
         }
         EXPECT_EQ(flags, (std::vector<uint32_t>{0, 1}));
       }},
      {"an enemy on a fogged cell is not attacked; goto acts",
       [&] {
         // Only the enemy's own cell is fogged, and the click goes to the enemy's exact position.
         // The goto shows that the click then falls through to the ground behind it.
         world.FogCell(26.0f, 22.0f);
         SelectSoldiers();
         sent.clear();
         Click(SDL_BUTTON_RIGHT, X(26.0f), Y(22.0f));
         EXPECT_EQ(Count(kLogCmdGroupAttack), 0u);
         EXPECT_EQ(Count(kLogCmdGroupGoto), 1u);
       }},
      {"own figures over a disabled lever: the disabled cursor, and a right click walks there",
       [&] {
         SelectSoldiers();
         MoveTo(X(30.0f), Y(40.0f));
         EXPECT_EQ(Cursor(), "Lever_Disabled_Cursor");
         // The same point that showed the disabled cursor is clicked. The order has to fall back
         // to walking and must not send the lever command.
         sent.clear();
         Click(SDL_BUTTON_RIGHT, X(30.0f), Y(40.0f));
         EXPECT_EQ(Count(kLogCmdGroupSwitchLever), 0u);
         EXPECT_EQ(Count(kLogCmdGroupGoto), 1u);
       }},
      {"a worker over a stone deposit mines, with the sound only when sent",
       [&] {
         Click(SDL_BUTTON_LEFT, X(14.0f), Y(30.0f));
         ASSERT_TRUE(Selection().Contains(worker->GetRef(), kGUISlotActive));
         MoveTo(X(10.0f), Y(40.0f));
         EXPECT_EQ(Cursor(), "Mining_Possible_Cursor");
         sent.clear();
         // The count is taken before the click, since the sound may have been played earlier in
         // the test.
         const int32_t plays = sounds.Plays(stoneSound);
         Click(SDL_BUTTON_RIGHT, X(10.0f), Y(40.0f));
         const bool mined = Count(kLogCmdGroupCollectResource) == 1;
         EXPECT_TRUE(mined);
         // Compares two truths instead of expecting a play outright: the count has to rise by one
         // exactly if the command was sent. A sound played without a command would fail here too.
         EXPECT_EQ(sounds.Plays(stoneSound) == plays + 1, mined);
       }},
      {"an own building with a rally point: Shift and a right click set it with the Shift flag",
       [&] {
         Click(SDL_BUTTON_LEFT, X(45.0f), Y(15.0f));
         EXPECT_EQ(Selection().GetKind(kGUISlotActive), kGUIKindOwnBuilding);
         sent.clear();
         Hold(SDL_SCANCODE_LSHIFT, true);
         // Shift is still down at the click, and that is what sets the field all to 1 in the
         // command.
         Click(SDL_BUTTON_RIGHT, gx, gy);
         Hold(SDL_SCANCODE_LSHIFT, false);
         ASSERT_EQ(Count(kLogCmdSetRallyPoint), 1u);
         const auto rally = Decode<SLogCmdSetRallyPoint>(*Last(kLogCmdSetRallyPoint));
         EXPECT_EQ(rally.building, building->GetId());
         EXPECT_EQ(rally.all, 1u);
       }},
      {"Escape pressed and released asks for the in-game menu",
       [&] {
         Hold(SDL_SCANCODE_ESCAPE, true);
         Hold(SDL_SCANCODE_ESCAPE, false);
         EXPECT_EQ(controls->GetMenuRequests(), 1u);
       }},
  };
  // Each row gets a game of its own, so fog, selection and collected points cannot leak into the
  // next. The entities are added after Start() because they need the player and the widget's
  // world.
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    AddVariantEntities();
    c.run();
    iso.reset();
    EndGame();
  }
}

}  // namespace

TEST_F(CGUIOrderTest, TheHeadquartersWorkerButtonQueuesAWorkerThroughTheMouse) {
  Start();
  // Stone and worker places are given first so that neither the cost nor the limit keeps the
  // button from producing.
  human->AddGood(CGdPlayerBase::kGoodStone, 1000);
  human->AddWorkerLimit(20);
  CGdBuilding* hq = CGdBuilding::Create(CGeoVector3{40.0f, 0.0f, 40.0f}, 0.0f, gdtest::kHeadquarters, false, 1,
                                        human->GetId(), true, human->GetTeam());
  ASSERT_NE(hq, nullptr);
  world.Add(hq, 3.0f);
  Click(SDL_BUTTON_LEFT, X(40.0f), Y(40.0f));
  ASSERT_EQ(Selection().GetEntities(kGUISlotActive), GUIEntityRefSet{hq->GetRef()});
  Frames(4);  // the bars follow at the next step

  CGUIActionBar* bar = widget->GetActionBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->IsVisible());
  CGUIActionButton* button = bar->GetButton(1, 3);
  ASSERT_NE(button->GetAction(), nullptr);
  EXPECT_EQ(button->GetAction()->GetKind(), uint32_t{kGUIActionProduceResourceWorker});
  const SUIRect r = button->GetAbsoluteRect();
  MoveTo((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  EXPECT_TRUE(button->IsButtonMouseOver());
  EXPECT_FALSE(button->GetTooltipText().empty());

  sent.clear();
  // The pointer already rests on the button from the tooltip check, so pressing and releasing in
  // place is enough.
  Button(SDL_BUTTON_LEFT, true);
  Button(SDL_BUTTON_LEFT, false);
  Frames(4);
  EXPECT_EQ(Count(kLogCmdProduceUnit), 1u);
  EXPECT_EQ(Count(kLogCmdGroupGoto), 0u) << "the press stays on the bar";
  const auto* production =
      static_cast<const CGdAspectUnitProductionRTS*>(hq->GetAspect(kGdAspectTypeUnitProductionRTS));
  ASSERT_EQ(production->GetQueueLength(), 1u);
  EXPECT_EQ(production->GetQueueEntry(0).unit.GetID(), gdtest::kUnitWorker);
  // Read while the order is still in the queue. The worker in production is not counted yet, which
  // is why the total has to be one higher after it is finished.
  const uint16_t workers = human->GetWorkerCount();
  Frames(90);  // the production time
  EXPECT_EQ(production->GetQueueLength(), 0u);
  EXPECT_EQ(human->GetWorkerCount(), workers + 1);
}

TEST_F(CGUIOrderTest, TheCrusadeAndFollowKeysTakeTheirOrdersFromTheMouse) {
  Start();
  // F over an own figure: the selected soldier becomes its follower.
  CGdFigure* leader = Soldier(40.0f, 20.0f);
  Click(SDL_BUTTON_LEFT, X(20.0f), Y(20.0f));
  ASSERT_EQ(Selection().GetEntities(kGUISlotActive), Refs({soldiers[0]}));
  // The key just changes the mouse tool. The order itself needs a target, which the follow tool
  // takes from the next left click before it hands the mouse back to the selection tool.
  Hold(SDL_SCANCODE_F, true);
  Hold(SDL_SCANCODE_F, false);
  ASSERT_EQ(controls->GetCurrentMouseTool(), &controls->GetFollowTool());
  sent.clear();
  Click(SDL_BUTTON_LEFT, X(40.0f), Y(20.0f));
  ASSERT_EQ(Count(kLogCmdGroupFollow), 1u);
  EXPECT_EQ(Decode<SLogCmdGroupFollow>(*Last(kLogCmdGroupFollow)).figure, leader->GetId());
  EXPECT_EQ(controls->GetCurrentMouseTool(), &controls->GetSelectionTool());
  // The command has to be carried out by the running game before the soldier has a follower
  // aspect; the sent bytes alone change nothing on the figure.
  Frames(4);
  const auto* follower = dynamic_cast<const CGdAspectFollower*>(soldiers[0]->GetAspect(kGdAspectTypeFollower));
  ASSERT_NE(follower, nullptr);
  EXPECT_EQ(follower->GetMaster(), leader->GetId());

  // C, two right clicks and a left click: one crusade over three points,
  // whose markers show while they are collected.
  SelectSoldiers();
  ASSERT_EQ(Selection().GetEntities(kGUISlotActive), Refs(soldiers));
  Hold(SDL_SCANCODE_C, true);
  Hold(SDL_SCANCODE_C, false);
  ASSERT_EQ(controls->GetCurrentMouseTool(), &controls->GetCrusadeTool());
  sent.clear();
  const SGdPoint2 points[] = {{30.0f, 40.0f}, {40.0f, 40.0f}, {45.0f, 30.0f}};
  // Right clicks add points and the left click adds the last one and closes the crusade. That is
  // why two markers show after two clicks and no goto has been counted until the third.
  Click(SDL_BUTTON_RIGHT, X(points[0].x), Y(points[0].y));
  Click(SDL_BUTTON_RIGHT, X(points[1].x), Y(points[1].y));
  Frame();
  EXPECT_EQ(world.waypoints.size(), 2u);
  EXPECT_EQ(Count(kLogCmdGroupGoto), 0u);
  Click(SDL_BUTTON_LEFT, X(points[2].x), Y(points[2].y));
  ASSERT_EQ(Count(kLogCmdGroupGoto), 1u);
  const auto go = Decode<SLogCmdGroupGoto>(*Last(kLogCmdGroupGoto));
  ASSERT_EQ(go.wayPoints.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    // Within 3 metres is close enough here, unlike the exact comparison for a plain goto. The
    // index also checks that the points keep the order of the clicks.
    EXPECT_LT(std::hypot(go.wayPoints[i].x - points[i].x, go.wayPoints[i].y - points[i].y), 3.0f) << i;
  }
  EXPECT_EQ(go.mode, 3u);
  EXPECT_EQ(go.option, 1u);
  EXPECT_EQ(controls->GetCurrentMouseTool(), &controls->GetSelectionTool());
}

// Tab while the avatar is steered in third person takes the enemy nearest
// the avatar on the camera's side (the later, equally strong one is farther
// behind it); by strength, out of third person, the later one comes first.
TEST_F(CGUIOrderTest, TabInThirdPersonPicksTheEnemyByDirectionFromTheAvatar) {
  Start();
  CTestGUIStillIsoCamera camera;
  world.camera = &camera;
  CGdFigure* avatar = Avatar(20.0f, 20.0f);
  // Seen from the avatar at (20, 20), this enemy is 3 metres away and the next one 4, on opposite
  // sides. The enemy from Start() at (26, 22) is about 6.3 metres off.
  CGdFigure* near = GdTestCreateFighter(hostile, 20.0f, 17.0f, gdtest::kUnitWolf, 0, true);
  world.Add(near);
  CGdFigure* behind = GdTestCreateFighter(hostile, 20.0f, 24.0f, gdtest::kUnitWolf, 0, true);
  world.Add(behind);
  MoveTo(X(60.0f), Y(60.0f));  // the pointer over nothing
  // With ctrl the modifier encloses the whole Tab press: it goes down before and comes up after,
  // each in a frame of its own.
  const auto tab = [this](bool ctrl) {
    if (ctrl) Hold(SDL_SCANCODE_LCTRL, true);
    Hold(SDL_SCANCODE_TAB, true);
    Hold(SDL_SCANCODE_TAB, false);
    if (ctrl) Hold(SDL_SCANCODE_LCTRL, false);
  };
  Hold(SDL_SCANCODE_INSERT, true);
  Hold(SDL_SCANCODE_INSERT, false);
  ASSERT_EQ(controls->GetThirdPersonController().GetFigure(), avatar);
  tab(false);
  EXPECT_EQ(Selection().GetEntities(kGUISlotActive), Refs({near}));
  tab(true);
  EXPECT_EQ(Selection().GetEntities(kGUISlotActive), Refs({near})) << "the one behind is too far from the best";

  // The same Ctrl and Tab that stayed on the near enemy must now give the other one, which ties
  // the difference to third person and not to the keys.
  controls->LeaveThirdPerson();
  ASSERT_EQ(controls->GetThirdPersonController().GetFigure(), nullptr);
  tab(true);
  EXPECT_EQ(Selection().GetEntities(kGUISlotActive), Refs({behind}));
  // The camera is a local of this test and is gone before the fixture, whose world must not keep
  // its address.
  world.camera = nullptr;
}

TEST_F(CGUIOrderTest, AShrineRaisesTheAvatarWhoseSpellsAreCastFromItsBar) {
  Start(LogTestGameSetup(3, true));
  ASSERT_EQ(s->GetGdMain()->GetGameSettings().GetGameMode(), 3u);
  // The party's avatar, not yet on the map, with a spell on nobody in quick
  // slot 0 and a costly one at enemies in slot 1.
  auto* rpg = dynamic_cast<CRPGData*>(human->GetRPGData());
  ASSERT_NE(rpg, nullptr);
  rpg->GetAvatar().SetTemplate(gdtest::kUnitAvatar);
  rpg->GetAvatar().SetHealth(100);
  rpg->GetAvatar().SetMana(50);
  // The slots matter later on: the bar shows a button for each memorised spell, and the tests find
  // them by spell id.
  rpg->GetAvatar().GetSpellMemory().SetSlot(0, gdtest::kSpellUntargeted[0]);
  rpg->GetAvatar().GetSpellMemory().SetSlot(1, gdtest::kSpellBoltAtEnemies);
  ASSERT_EQ(human->GetAvatarFigure(), 0u);
  // Pays for the resurrection: of 600 a remainder of 100 is expected further down, so raising the
  // avatar costs 500.
  human->AddGood(CGdPlayerBase::kGoodVerdin, 600);
  CGdBuilding* shrine = PartyShrine(40.0f, 40.0f);
  ASSERT_NE(shrine, nullptr);
  world.Add(shrine, 2.0f);

  // The shrine selected: the avatar's button, pressed, raises the avatar.
  Click(SDL_BUTTON_LEFT, X(40.0f), Y(40.0f));
  ASSERT_EQ(Selection().GetEntities(kGUISlotActive), GUIEntityRefSet{shrine->GetRef()});
  Frames(4);
  // Other resurrect buttons may share the bar, so the index is compared as well; 0 is the avatar,
  // the same index that the portrait manager is asked for.
  CGUIActionButton* raise = FindButton([](const CGUIAction& a) {
    const auto* r = dynamic_cast<const CGUIActionAvatarHeroResurrect*>(&a);
    return r != nullptr && r->GetHeroIndex() == 0;
  });
  ASSERT_NE(raise, nullptr);
  EXPECT_EQ(raise->GetAction()->GetEnabled(), 1u);
  // Its icon is the avatar's cell of the portrait manager (without a
  // display the cell's target has no texture handle to show).
  CDspTexture* portrait = nullptr;
  float uv[4] = {};
  ASSERT_TRUE(widget->GetPortraitManager()->GetPartyPortrait(0, portrait, uv));
  uint32_t image = 0;
  SGUIIconRect cell;
  raise->GetAction()->GetIconImage(image, cell);
  EXPECT_EQ((std::array<float, 4>{cell.left, cell.top, cell.right, cell.bottom}),
            (std::array<float, 4>{uv[0], uv[1], uv[2], uv[3]}));
  sent.clear();
  Press(*raise);
  ASSERT_EQ(Count(kLogCmdResurrectAvatar), 1u);
  EXPECT_EQ(Decode<SLogCmdResurrectAvatar>(*Last(kLogCmdResurrectAvatar)).building, shrine->GetId());
  Frames(4);
  auto* avatar = dynamic_cast<CGdFigure*>(
      s->GetGdMain()->GetIdAdministration().GetEntity(human->GetAvatarFigure()));
  ASSERT_NE(avatar, nullptr);
  EXPECT_TRUE(avatar->IsAlive());
  EXPECT_EQ(human->GetGoodAmount(CGdPlayerBase::kGoodVerdin), 100u);
  // The game created this figure itself, so the test world does not know it yet. Without this line
  // the click below would find nothing under the pointer.
  world.Add(avatar);

  // The avatar selected: its two spells on the bar.
  const CGeoVector3 at = avatar->GetWorldPosition();
  Click(SDL_BUTTON_LEFT, X(at.x), Y(at.z));
  ASSERT_EQ(Selection().GetEntities(kGUISlotActive), GUIEntityRefSet{avatar->GetRef()});
  Frames(4);
  // Looks the button up anew at each call, because the bar can lay out its buttons again between
  // frames and an older pointer may no longer show this spell.
  const auto spellButton = [this](uint32_t spell) {
    return FindButton([spell](const CGUIAction& a) {
      const auto* c = dynamic_cast<const CGUIActionCastSpell*>(&a);
      return c != nullptr && c->GetSpellID() == spell;
    });
  };
  CGUIActionButton* self = spellButton(gdtest::kSpellUntargeted[0]);
  CGUIActionButton* bolt = spellButton(gdtest::kSpellBoltAtEnemies);
  ASSERT_NE(self, nullptr);
  ASSERT_NE(bolt, nullptr);

  // The spell on nobody is sent at once.
  sent.clear();
  Press(*self);
  ASSERT_EQ(Count(kLogCmdCastSpell), 1u);
  EXPECT_EQ(Decode<SLogCmdCastSpell>(*Last(kLogCmdCastSpell)).spell, gdtest::kSpellUntargeted[0]);
  EXPECT_EQ(controls->GetCurrentMouseTool(), &controls->GetSelectionTool());

  // The hostile one takes its target from the mouse: the cast cursor over the
  // enemy, a click casts, the mana drops and the button sweeps.
  // The bar enables the spell once the visual step passes its cool-down
  // entry; the test world's step follows the game's.
  const auto stepped = [this] {
    world.stepTime = static_cast<float>(s->GetGdMain()->GetTriggerManager().GetCurrentStep());
    Frame();
  };
  // Waits for the button to become enabled, at most 120 frames. The bound keeps a spell that stays
  // disabled from hanging the test; the assertion after the loop then reports it.
  for (int i = 0; i < 120 && spellButton(gdtest::kSpellBoltAtEnemies)->GetAction()->GetEnabled() == 0; ++i) stepped();
  bolt = spellButton(gdtest::kSpellBoltAtEnemies);
  ASSERT_NE(bolt, nullptr);
  ASSERT_EQ(bolt->GetAction()->GetEnabled(), 1u);
  sent.clear();
  Press(*bolt);
  // Pressing the button of a targeted spell sends nothing and just switches the tool. The command
  // follows from the click on the enemy.
  EXPECT_EQ(Count(kLogCmdCastSpell), 0u);
  ASSERT_EQ(controls->GetCurrentMouseTool(), &controls->GetCastSpellTool());
  const float manaBefore = avatar->GetAspectMana()->GetCurrent();
  MoveTo(X(26.0f), Y(22.0f));
  Frame();
  EXPECT_EQ(Cursor(), "CastSpell_Enabled_Enemy_Cursor");
  Button(SDL_BUTTON_LEFT, true);
  Button(SDL_BUTTON_LEFT, false);
  ASSERT_EQ(Count(kLogCmdCastSpell), 1u);
  const auto cast = Decode<SLogCmdCastSpell>(*Last(kLogCmdCastSpell));
  EXPECT_EQ(cast.spell, gdtest::kSpellBoltAtEnemies);
  EXPECT_EQ(cast.caster, avatar->GetId());
  EXPECT_EQ(cast.target.ref.id, enemy->GetId());
  EXPECT_EQ(controls->GetCurrentMouseTool(), &controls->GetSelectionTool());
  // The mana drops some time after the command, when the game carries out the cast, so the loop
  // watches for it for up to 90 frames.
  for (int i = 0; i < 90 && avatar->GetAspectMana()->GetCurrent() >= manaBefore; ++i) Frame();
  EXPECT_LT(avatar->GetAspectMana()->GetCurrent(), manaBefore);
  Frames(4);
  bolt = spellButton(gdtest::kSpellBoltAtEnemies);
  ASSERT_NE(bolt, nullptr);
  EXPECT_GT(bolt->GetAction()->GetProgress(), bolt->GetAction()->GetProgressMax()) << "the cool-down sweeps";
}

// An iso camera that notes where it was sent.
class CJumpCamera : public CTestGUIStillIsoCamera {
 public:
  // Notes the point and leaves the base class out, so the camera stays where it is and the length
  // of jumps is the number of times it was sent somewhere.
  void MoveTo(const CGeoVector3& point) override { jumps.push_back(point); }
  std::vector<CGeoVector3> jumps;
};

// F1 pressed twice centres the camera on the avatar although a soldier is
// selected, F2 twice on the first hero; F3 twice, with no second hero, and
// F1 pressed once do not move it.
TEST_F(CGUIOrderTest, F1AndF2PressedTwiceCentreOnTheAvatarAndTheFirstHero) {
  Start();
  CJumpCamera camera;
  world.camera = &camera;
  CGdFigure* avatar = Avatar(50.0f, 10.0f);
  CGdFigure* hero = Soldier(10.0f, 50.0f);
  human->SetHeroFigure(0, hero->GetId());
  // The selected soldier stands at (20, 20), the avatar at (50, 10) and the hero at (10, 50). With
  // three different places a jump to the wrong figure cannot pass.
  Click(SDL_BUTTON_LEFT, X(20.0f), Y(20.0f));
  ASSERT_EQ(Selection().GetEntities(kGUISlotActive), Refs({soldiers[0]}));
  const auto press = [this](SDL_Scancode key) {
    Hold(key, true);
    Hold(key, false);
  };
  press(SDL_SCANCODE_F1);
  // Without this pause the next F1 could pair with this one and the count of jumps would no longer
  // tell single from double presses.
  Frames(30);  // past the double-press time
  EXPECT_TRUE(camera.jumps.empty());
  press(SDL_SCANCODE_F3);
  press(SDL_SCANCODE_F3);
  EXPECT_TRUE(camera.jumps.empty());
  press(SDL_SCANCODE_F1);
  press(SDL_SCANCODE_F1);
  // Fatal on purpose: back() on an empty list is undefined, so the size has to hold before it is
  // read.
  ASSERT_EQ(camera.jumps.size(), 1u);
  EXPECT_EQ(camera.jumps.back(), avatar->GetPosition());
  press(SDL_SCANCODE_F2);
  press(SDL_SCANCODE_F2);
  ASSERT_EQ(camera.jumps.size(), 2u);
  EXPECT_EQ(camera.jumps.back(), hero->GetPosition());
  world.camera = nullptr;
}

namespace {

// The build-time line's text with its number; every other tag as the test
// desktop has it.
class CBuildTimeTexts final : public CUILocalization {
 public:
  std::u16string GetLocalizedText(const std::string& tag) override {
    // The number takes the place of %1%: a build time of 12 gives "Build time: 12 s", the text
    // that the tooltip is searched for.
    if (tag == "BuildTTBtnBuildTime") return u"Build time: %1% s";
    return m_others.GetLocalizedText(tag);
  }

 private:
  CUiFakeLocalization m_others;
};

// The interface's images as the display core's textures, as in the game (a
// portrait cell is a render target of the display), and the build-time text,
// for one test; the test's own come back when it ends, its game gone first.
class CDisplayImagesScope {
 public:
  CDisplayImagesScope(CDspBaseMainDX9& main, CUIDesktop& desktop, std::function<void()> endGame)
      : m_services(main, nullptr), m_desktop(desktop), m_endGame(std::move(endGame)) {
    // The current services and texts are remembered before they are replaced, since the destructor
    // has to put exactly these back.
    m_testServices = UIGetDisplayServices();
    UISetDisplayServices(&m_services);
    m_testTexts = desktop.GetLocalization();
    desktop.SetLocalization(&m_texts);
  }
  ~CDisplayImagesScope() {
    // The order counts. The game goes while its images and texts are still in place, then the
    // image manager while these display services are still installed, and just then the test's own
    // return. The members, m_services among them, are destroyed after this body.
    m_endGame();
    CUIImageManager::Destroy();
    m_desktop.SetLocalization(m_testTexts);
    UISetDisplayServices(m_testServices);
  }
  // A copy would run the whole teardown a second time.
  CDisplayImagesScope(const CDisplayImagesScope&) = delete;
  CDisplayImagesScope& operator=(const CDisplayImagesScope&) = delete;

 private:
  CUIDspDisplayServices m_services;
  CBuildTimeTexts m_texts;
  CUIDesktop& m_desktop;
  std::function<void()> m_endGame;
  IUIDisplayServices* m_testServices = nullptr;
  CUILocalization* m_testTexts = nullptr;
};

}  // namespace

// One running game on the recording display, worked with the mouse alone:
// the shrine's button raising the dead avatar draws the avatar's portrait
// cell; the pointer resting on a worker's build button shows the tooltip with
// the house's build time; a right click on a chest sends a soldier to loot it
// and a right click on a trader sends the avatar to trade, and each dialog
// opens once its figure has arrived, with the world behind it drawn sharp.
TEST_F(CGUIOrderTest, OrdersOpenTheLootAndTradeDialogsAndTheBarShowsPortraitsAndBuildTimes) {
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(1024, 768));
  // Declared after the display and before Start(): the game's widgets are built with the real
  // images, and at the end this scope is destroyed before the display its textures belong to. The
  // callback also runs after a failed start, hence the check for a widget.
  const CDisplayImagesScope images(display.Main(), ui.Desktop(), [this] {
    if (widget != nullptr) EndGame();
    iso.reset();
  });
  Start();
  ASSERT_FALSE(HasFatalFailure());
  // The last of the frame's passes that draw the world to the screen.
  const auto lastPass = [&]() {
    bool reset = false;
    // An EXPECT, because a fatal assertion cannot be used in a function that returns a value.
    EXPECT_TRUE(display.Main().BeginFrame(reset));
    // The device's list of draws keeps growing, so its length before the frame marks where this
    // frame's draws begin. Later matches replace earlier ones, and an empty result means that
    // neither pass was drawn.
    const size_t before = display.Device()->GetDraws().size();
    Frame();
    display.Main().EndFrame();
    std::string last;
    const auto& draws = display.Device()->GetDraws();
    for (size_t i = before; i < draws.size(); ++i) {
      const auto& program = draws[i].state.pixelProgram;
      if (program && (program->family == "RenderBlackWhite" || program->family == "RenderNoLight1"))
        last = program->family;
    }
    return last;
  };
  auto* rpg = dynamic_cast<CRPGData*>(human->GetRPGData());
  ASSERT_NE(rpg, nullptr);
  rpg->GetAvatar().SetTemplate(gdtest::kUnitAvatar);
  rpg->GetAvatar().SetHealth(100);
  human->AddGood(CGdPlayerBase::kGoodVerdin, 600);

  {
    SCOPED_TRACE("the resurrect button shows the avatar's portrait");
    CGdBuilding* shrine = PartyShrine(40.0f, 40.0f);
    ASSERT_NE(shrine, nullptr);
    world.Add(shrine, 2.0f);
    Click(SDL_BUTTON_LEFT, X(40.0f), Y(40.0f));
    ASSERT_EQ(Selection().GetEntities(kGUISlotActive), GUIEntityRefSet{shrine->GetRef()});
    Frames(4);
    CGUIActionButton* raise = FindButton([](const CGUIAction& a) {
      const auto* r = dynamic_cast<const CGUIActionAvatarHeroResurrect*>(&a);
      return r != nullptr && r->GetHeroIndex() == 0;
    });
    ASSERT_NE(raise, nullptr);
    CDspTexture* portrait = nullptr;
    float uv[4] = {};
    ASSERT_TRUE(widget->GetPortraitManager()->GetPartyPortrait(0, portrait, uv));
    ASSERT_NE(portrait, nullptr);
    ASSERT_TRUE(portrait->IsValid());
    // Emptied so that the list holds the quads of the single frame that follows.
    ui.Display().Clear();
    Frame();
    // The button's quad goes through its icon material with the portrait
    // target as the icon, its texture coordinates spanning the avatar's cell.
    const CGuiActionButtonMaterial* material = raise->GetMaterial();
    ASSERT_NE(material, nullptr);
    ASSERT_NE(material->iconTexture, nullptr);
    EXPECT_EQ(material->iconTexture->GetHandle(), portrait->GetHandle());
    const CUiFakeDisplay::SDrawn* quad = nullptr;
    // The quad is recognised by the address of the button's material. A null pointer after the
    // loop means the button was not drawn with it.
    for (const CUiFakeDisplay::SDrawn& d : ui.Display().GetDrawn()) {
      if (d.material == material) quad = &d;
    }
    ASSERT_NE(quad, nullptr) << "the button is drawn with its icon";
    ASSERT_EQ(quad->vertexCount, 6u);
    // The smallest values start at 1 and the largest at 0, so the first coordinate within 0 to 1
    // replaces both.
    float u[2] = {1.0f, 0.0f}, v[2] = {1.0f, 0.0f};
    for (uint32_t i = 0; i < quad->vertexCount; ++i) {
      float at[2];
      // The vertices are raw bytes. The texture coordinates follow three floats of position, so
      // those of vertex i begin at i * vertexSize + 12; memcpy reads them whatever their
      // alignment.
      std::memcpy(at, quad->bytes.data() + size_t(i) * quad->vertexSize + 3 * sizeof(float), sizeof at);
      u[0] = std::min(u[0], at[0]);
      u[1] = std::max(u[1], at[0]);
      v[0] = std::min(v[0], at[1]);
      v[1] = std::max(v[1], at[1]);
    }
    // Within a texel of the cell's edges (the toolkit's half-texel alignment).
    const float texel = 1.0f / 256.0f;
    EXPECT_NEAR(u[0], uv[0], texel);
    EXPECT_NEAR(u[1], uv[2], texel);
    // The cell's top and bottom edge may come in either order, so the smaller and the larger are
    // sorted out before the comparison. A texel is 1/256, about 0.004.
    EXPECT_NEAR(v[0], std::min(uv[1], uv[3]), texel);
    EXPECT_NEAR(v[1], std::max(uv[1], uv[3]), texel);
  }

  {
    SCOPED_TRACE("a worker's build button shows the build time under the pointer");
    // The plan has to be in the inventory before the worker is selected, as the bar offers a build
    // button for the plans the player holds.
    rpg->GetInventory().GetBuildingPlans().GetBuildingPlans(human->GetFraction()).push_back({gdtest::kGuardianHall, 0});
    worker = GdTestCreateFighter(human->GetTeam(), 14.0f, 30.0f, gdtest::kUnitWolf, human->GetId(), true);
    worker->SetTask(CGdFigure::kTaskWorker);
    world.Add(worker);
    Click(SDL_BUTTON_LEFT, X(14.0f), Y(30.0f));
    ASSERT_EQ(Selection().GetEntities(kGUISlotActive), Refs({worker}));
    Frames(4);
    CGUIActionButton* build = FindButton([](const CGUIAction& a) {
      const auto* b = dynamic_cast<const CGUIActionBuildHouse*>(&a);
      return b != nullptr && b->GetBuildingType() == gdtest::kGuardianHall;
    });
    ASSERT_NE(build, nullptr);
    CUIWidget* tip = ui.Desktop().GetTooltip();
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(tip->IsVisible());
    const SUIRect r = build->GetAbsoluteRect();
    MoveTo((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // The tooltip appears after the pointer has rested for a while, so frames run until it shows,
    // at most 60.
    for (int i = 0; i < 60 && !tip->IsVisible(); ++i) Frame();  // the tooltip's delay
    ASSERT_TRUE(tip->IsVisible());
    EXPECT_TRUE(ui.Desktop().IsTooltipFor(build));
    EXPECT_NE(tip->GetText().find(u"Build time: 12 s"), std::u16string::npos) << WideToUtf8(tip->GetText());
    MoveTo(X(60.0f), Y(60.0f));  // the pointer over the world again
  }

  CGUIIngameDialogManager* dialogs = widget->GetIngameDialogManager();
  ASSERT_NE(dialogs, nullptr);
  {
    SCOPED_TRACE("a right click on a chest opens the loot dialog when the soldier arrives");
    CGdFigure* looter = Soldier(10.0f, 44.0f);
    CGdObject* chest = GdTestSpawn<CGdObject>(gdtest::kObjectType, CGeoVector3{16.0f, 0.0f, 50.0f}, 0.0f);
    new CGdAspectLoot(chest);
    world.Add(chest, 1.5f);
    Click(SDL_BUTTON_LEFT, X(10.0f), Y(44.0f));
    ASSERT_EQ(Selection().GetEntities(kGUISlotActive), Refs({looter}));
    // The reference value with no dialog open. The same result with the loot dialog showing proves
    // that the dialog did not change how the world is drawn.
    EXPECT_EQ(lastPass(), "RenderNoLight1");
    sent.clear();
    MoveTo(X(16.0f), Y(50.0f));
    EXPECT_EQ(Cursor(), "Looting_Possible_Cursor");
    Button(SDL_BUTTON_RIGHT, true);
    Button(SDL_BUTTON_RIGHT, false);
    ASSERT_EQ(Count(kLogCmdGroupLoot), 1u);
    for (int i = 0; i < 150 && !dialogs->IsLootDialogVisible(); ++i) Frame();
    ASSERT_TRUE(dialogs->IsLootDialogVisible());
    EXPECT_EQ(human->GetCurrentLootTarget(), chest->GetId());
    // The soldier starts at (10, 44), about 8.5 metres from the chest at (16, 50). A distance
    // below 6 is therefore possible just after walking.
    EXPECT_LT(std::hypot(looter->GetPosition().x - 16.0f, looter->GetPosition().z - 50.0f), 6.0f)
        << "the soldier walked there";
    EXPECT_EQ(lastPass(), "RenderNoLight1");
    // Closed so that the trade below starts without a dialog left open.
    dialogs->GetLootDialog()->SetVisible(0);
  }

  {
    SCOPED_TRACE("a right click on a trader opens the merchant dialog when the avatar arrives");
    CGdFigure* avatar = Avatar(40.0f, 54.0f);
    CGdFigure* trader = GdTestCreateFighter(human->GetTeam(), 50.0f, 54.0f);
    // An ordinary figure of the player's team becomes a trader by the merchant record loaded into
    // it. A null aspect would mean the record was not taken and the cursor check would fail for
    // the wrong reason.
    ASSERT_NE(GdTestLoadAspect(trader, guiitems::MerchantRecord(1.0f, {}), kGdModeMap).aspect, nullptr);
    world.Add(trader, 1.5f);
    Click(SDL_BUTTON_LEFT, X(40.0f), Y(54.0f));
    ASSERT_EQ(Selection().GetEntities(kGUISlotActive), Refs({avatar}));
    sent.clear();
    MoveTo(X(50.0f), Y(54.0f));
    EXPECT_EQ(Cursor(), "Merchant_Possible_Cursor");
    Button(SDL_BUTTON_RIGHT, true);
    Button(SDL_BUTTON_RIGHT, false);
    ASSERT_EQ(Count(kLogCmdGroupWalkToMerchant), 1u);
    // The avatar has 10 metres to walk first; the dialog belongs to the arrival and not to the
    // click, so up to 150 frames are allowed.
    for (int i = 0; i < 150 && !dialogs->IsMerchantOpen(); ++i) Frame();
    ASSERT_TRUE(dialogs->IsMerchantOpen());
    EXPECT_EQ(dialogs->GetMerchantDialog()->GetMerchantId(), trader->GetId());
    // The equipment and the inventory open beside it: the world stays sharp.
    EXPECT_TRUE(dialogs->IsCharacterDialogVisible(CGUIIngameDialogManager::kInventory));
    EXPECT_EQ(lastPass(), "RenderNoLight1");
    // Once the merchant goes, the equipment left open draws the world as its
    // background again.
    dialogs->ShowMerchant(false);
    ASSERT_TRUE(dialogs->IsCharacterDialogVisible(CGUIIngameDialogManager::kEquipment));
    EXPECT_EQ(lastPass(), "RenderBlackWhite");
  }
}
