// The running game widget over its own visual world: screen rays from the
// iso camera, the ground they meet and the twins of the visual main picked
// and collected, so that a player selects and orders on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "GUIRunningGameTest.h"
#include "SkirmishVisualContent.h"
#include "base/BaseTimer.h"
#include "dsp/drw/DrwAnimatedMeshFileNode.h"
#include "dsp/drw/DrwNode.h"
#include "fx/PtlEmitter.h"
#include "fx/PtlEmitterNode.h"
#include "vis/scene/VisScene.h"
#include "base/BaseMemoryStream.h"
#include "gd/GdMain.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/world/GdWorld.h"
#include "gui/GUIFactory.h"
#include "gui/GUIGameControls.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUISelectionManager.h"
#include "pg/PGGameVisualWorld.h"
#include "pg/PGPreviewScenes.h"
#include "gui/GUIDetailView.h"
#include "gui/GUIEntityPreviewWidget.h"
#include "support/VisTestUnit.h"
#include "content/GdTestUnitModels.h"
#include "vis/main/VisRenderManager.h"
#include "platform/display/DspRecordDevice.h"
#include "res/ResUnitID.h"
#include "log/LogCmdSender.h"
#include "log/LogCommands.h"
#include "log/LogPlayers.h"
#include "log/LogTeamSetup.h"
#include "log/LogTypeBase.h"
#include "support/DspTestRecordDisplay.h"
#include "support/GdTestCombat.h"
#include "content/GdTestGameData.h"
#include "support/LogTestSession.h"
#include "support/PgTestGameFolder.h"
#include "support/SndTestSfxRecorder.h"
#include "support/UiDriver.h"
#include "support/UiTestDesktop.h"
#include "support/VisTestTwin.h"
#include "ui/UIDesktop.h"
#include "vis/camera/VisCameraController.h"
#include "vis/main/VisInterfaceServices.h"
#include "vis/main/VisMain.h"
#include "vis/base/VisTime.h"
#include "vis/sound/VisSound.h"

namespace {

class CGUIVisVisualWorldTest : public CGUIRunningGameTest {
 protected:
  CPGGameVisualWorld* Adapter() const { return dynamic_cast<CPGGameVisualWorld*>(&controls->GetVisualWorld()); }
  CGdFigure* Soldier(float x, float z) {
    CGdFigure* f = GdTestCreateFighter(human->GetTeam(), x, z, gdtest::kUnitWolf, human->GetId(), true);
    twins.push_back(CTestVisTwin::Register(*VisualWorld()->GetVisMain()->GetScene(), f->GetRef(), f->GetPosition()));
    return f;
  }
  void TearDown() override {
    CGUIRunningGameTest::TearDown();
    screen.reset();  // after the game's views
  }
  std::vector<CTestVisTwin*> twins;          // owned by the visual manager
  std::optional<CTestRecordDisplay> screen;  // for the tests that draw through the game's views
  CTestSfxRecorder voices;                   // outlives the game's sound layer
};

TEST_F(CGUIVisVisualWorldTest, ARectangleOnScreenSelectsTheTwinsAndARightClickSendsThemToTheGroundUnderIt) {
  StartGame();
  ASSERT_NE(Adapter(), nullptr) << "the game widget installs the visual world's adapter";
  std::vector<CGdFigure*> soldiers;
  for (float z : {20.0f, 22.0f, 24.0f}) soldiers.push_back(Soldier(20.0f, z));
  CGdFigure* far = Soldier(38.0f, 6.0f);
  VisualWorld()->GetCurrentCameraController()->MoveTo(CGeoVector3(20.0f, 0.0f, 22.0f));
  Frames(30);

  // The rectangle around the three on screen, clear of the fourth.
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const CGdFigure* f : soldiers) {
    float x = 0.0f, y = 0.0f;
    ASSERT_TRUE(Project(f->GetPosition() + CGeoVector3(0.0f, 1.0f, 0.0f), x, y));
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  Drag(SDL_BUTTON_LEFT, x0 - 20.0f, y0 - 20.0f, x1 + 20.0f, y1 + 20.0f);
  GUIEntityRefSet expected;
  for (const CGdFigure* f : soldiers) expected.insert(f->GetRef());
  EXPECT_EQ(controls->GetSelectionManager().GetEntities(kGUISlotActive), expected);
  EXPECT_FALSE(controls->GetSelectionManager().Contains(far->GetRef(), kGUISlotActive));
  // The selection rings reach the twins.
  for (size_t i = 0; i < soldiers.size(); ++i) EXPECT_EQ(twins[i]->donut, 3u) << i;
  EXPECT_EQ(twins[3]->donut, 0u);

  // A right click on the ground: a goto to the point under the cursor.
  const CGeoVector3 target(26.0f, 0.0f, 25.0f);
  const float ground = s->GetGdMain()->GetWorld()->GetHeightAt(target.x, target.z);
  float gx = 0.0f, gy = 0.0f;
  ASSERT_TRUE(Project(CGeoVector3(target.x, ground, target.z), gx, gy));
  sent.clear();
  Click(SDL_BUTTON_RIGHT, gx, gy);
  ASSERT_EQ(Count(kLogCmdGroupGoto), 1u);
  const SSent& go =
      *std::find_if(sent.begin(), sent.end(), [](const SSent& c) { return c.id == kLogCmdGroupGoto; });
  CBaseMemoryStreamInput in(go.bytes.data(), uint32_t(go.bytes.size()), false);
  const auto cmd = LogCmdRead<SLogCmdGroupGoto>(in);
  ASSERT_EQ(cmd.wayPoints.size(), 1u);
  // The click lands on a whole pixel: within a few centimetres.
  EXPECT_NEAR(cmd.wayPoints[0].x, target.x, 0.2f);
  EXPECT_NEAR(cmd.wayPoints[0].y, target.z, 0.2f);

  // The cursor over a twin picks its entity through the visual main.
  float sx = 0.0f, sy = 0.0f;
  ASSERT_TRUE(Project(soldiers[1]->GetPosition() + CGeoVector3(0.0f, 1.0f, 0.0f), sx, sy));
  const GUIPickList picks = controls->PickEntitiesAt(sx, sy);
  ASSERT_FALSE(picks.empty());
  EXPECT_EQ(picks.front().entity, soldiers[1]);
}

// The UI driver's right click on the ground in the running game (the goto
// effect of the skirmish's content in the game folder) starts the goto
// effect where the order goes, and its emitter's particles show there; the
// ordered unit answers with its voice.
TEST_F(CGUIVisVisualWorldTest, TheDriversRightClickGotoShowsTheGotoEffectsParticlesAndTheUnitAnswers) {
  for (const auto& [path, bytes] : skirmish::VisualContentFiles()) {
    if (path.rfind("base/gfx/effects/", 0) == 0) folder.WriteFile(path, bytes);
  }
  // A single player game takes the second add-on's voices.
  folder.WriteFile("addon2/sound/acknowledgement.xml", R"(<acknowledgements version="0">
      <acknowledgementSet category="2" id="15"><t type="x"><f>yes.wav</f></t></acknowledgementSet>
    </acknowledgements>)");
  StartGame();
  ASSERT_NE(Adapter(), nullptr);
  ASSERT_NE(GetVisSound(), nullptr);
  GetVisSound()->SetSfx(&voices);
  CGdFigure* soldier = Soldier(20.0f, 22.0f);
  soldier->SetUnit(15, CResUnitID::kKindRTS);
  VisualWorld()->GetCurrentCameraController()->MoveTo(CGeoVector3(20.0f, 0.0f, 22.0f));
  Frames(30);
  CUiDriver driver(ui.Input(), [this] { Frame(); });
  float sx = 0.0f, sy = 0.0f;
  ASSERT_TRUE(Project(soldier->GetPosition() + CGeoVector3(0.0f, 1.0f, 0.0f), sx, sy));
  driver.ClickAt(sx, sy);
  ASSERT_TRUE(controls->GetSelectionManager().Contains(soldier->GetRef(), kGUISlotActive));

  const CGeoVector3 target(26.0f, 0.0f, 25.0f);
  const float ground = s->GetGdMain()->GetWorld()->GetHeightAt(target.x, target.z);
  float gx = 0.0f, gy = 0.0f;
  ASSERT_TRUE(Project(CGeoVector3(target.x, ground, target.z), gx, gy));
  sent.clear();
  voices.lines.clear();
  driver.ClickAt(gx, gy, SDL_BUTTON_RIGHT);
  ASSERT_EQ(Count(kLogCmdGroupGoto), 1u);
  EXPECT_EQ(voices.lines, std::vector<std::string>{"2d uiui yes.wav 1"});
  driver.Frames(10);

  // The emitters in the scene around the goto point, with particles to draw.
  std::vector<CDrwNode*> nodes;
  const CGeoBox box(CGeoVector3(target.x - 3.0f, ground - 3.0f, target.z - 3.0f),
                    CGeoVector3(target.x + 3.0f, ground + 6.0f, target.z + 3.0f));
  VisualWorld()->GetVisMain()->GetScene()->CollectInBox(box, 0xFFFFFFFFu, nodes);
  std::vector<const CPtlEmitterNode*> emitters;
  std::vector<CDrwNode*> open = nodes;
  while (!open.empty()) {
    CDrwNode* node = open.back();
    open.pop_back();
    if (const auto* emitter = dynamic_cast<const CPtlEmitterNode*>(node)) emitters.push_back(emitter);
    for (uint32_t i = 0; i < node->GetChildren().GetCount(); ++i) open.push_back(node->GetChildren()[i]);
  }
  ASSERT_FALSE(emitters.empty()) << "no emitter near the goto point among " << nodes.size() << " nodes";
  for (const CPtlEmitterNode* emitter : emitters) EXPECT_GT(emitter->GetEmitter().GetPrimitiveCount(), 0);
}

TEST_F(CGUIVisVisualWorldTest, TheTwinUnderTheCursorIsHighlightedUntilTheCursorLeavesOrSelectsIt) {
  StartGame();
  CGdFigure* soldier = Soldier(20.0f, 22.0f);
  CTestVisTwin* twin = twins.back();
  VisualWorld()->GetCurrentCameraController()->MoveTo(CGeoVector3(20.0f, 0.0f, 22.0f));
  Frames(10);
  EXPECT_EQ(twin->GetHighlightFactor(), 1.0f);
  float sx = 0.0f, sy = 0.0f;
  ASSERT_TRUE(Project(soldier->GetPosition() + CGeoVector3(0.0f, 1.0f, 0.0f), sx, sy));
  MoveTo(sx, sy);
  Frames(3);
  EXPECT_EQ(twin->GetHighlightFactor(), CVisInterfaceServices::SelectionHighlightFactor());
  EXPECT_EQ(twin->donut, 1u);
  // Away from it: the plain look again.
  MoveTo(sx + 200.0f, sy + 150.0f);
  Frames(3);
  EXPECT_EQ(twin->GetHighlightFactor(), 1.0f);
  EXPECT_EQ(twin->donut, 0u);
  // Selected, it wears the selection's kind at the plain brightness.
  Click(SDL_BUTTON_LEFT, sx, sy);
  MoveTo(sx + 200.0f, sy + 150.0f);
  Frames(3);
  ASSERT_TRUE(controls->GetSelectionManager().Contains(soldier->GetRef(), kGUISlotActive));
  EXPECT_EQ(twin->GetHighlightFactor(), 1.0f);
  EXPECT_EQ(twin->GetSelectionKind(), 3u);
}

TEST_F(CGUIVisVisualWorldTest, TheScreenRayLeavesTheEyeThroughTheCursorAndTheFogIsClearWhereNotShown) {
  StartGame();
  CPGGameVisualWorld* world = Adapter();
  ASSERT_NE(world, nullptr);
  const CVisCameraController& camera = *VisualWorld()->GetCurrentCameraController();
  // The view's centre looks along the camera's forward row.
  const SGUIRay centre = world->GetScreenRay(512.0f, 384.0f);
  EXPECT_EQ(centre.origin, camera.GetTransform().translation);
  const CGeoVector3 forward = camera.GetTransform().rotation.Row(2);
  EXPECT_NEAR(centre.direction.Dot(forward) / forward.Length(), 1.0f, 1e-5f);
  // Left of the centre looks left, the top looks up.
  const CGeoVector3 right = camera.GetTransform().rotation.Row(0);
  const CGeoVector3 up = camera.GetTransform().rotation.Row(1);
  EXPECT_LT(world->GetScreenRay(100.0f, 384.0f).direction.Dot(right), 0.0f);
  EXPECT_GT(world->GetScreenRay(512.0f, 10.0f).direction.Dot(up), 0.0f);

  VisualWorld()->GetVisMain()->SetFOWDisplayFlag(false, true);
  EXPECT_EQ(world->GetFogOfWarFlagsAt(10.0f, 10.0f), 0x18u);
}

}  // namespace

namespace {

// A cut-scene holds the fog of war as it was: the visual main brings it up
// to the player's sight again only once the cut-scene is over.
// A display device made anew (a switch between window and full screen)
// comes back with blank render targets, the far ground's pictures among
// them: the game widget's next frames have the visual world draw them again
// (the flat ground programs into the ground's picture targets), which an
// ordinary frame does not.
TEST_F(CGUIVisVisualWorldTest, ADeviceMadeAnewHasTheFarGroundDrawnAgain) {
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(1024, 768));
  CLogTeamSetupList teams;
  teams.Add(LogTestTeamSetup());
  LogTestWriteMap(folder.Tmp() / "map/test.map", 5, &teams, true, 128);  // one terrain sector
  StartGame();
  // Frames of the game widget inside frames of the display; the number of
  // draws of the ground's pictures they made.
  bool restored = false;
  auto groundPictures = [&](int frames) {
    const size_t before = display.Device()->GetDraws().size();
    for (int i = 0; i < frames; ++i) {
      bool reset = false;
      const bool drawn = display.Main().BeginFrame(reset);
      restored = restored || reset;
      Frame();
      if (drawn) display.Main().EndFrame();
    }
    const auto& draws = display.Device()->GetDraws();
    uint32_t n = 0;
    for (size_t i = before; i < draws.size(); ++i) {
      const auto& program = draws[i].state.pixelProgram;
      if (program && std::find(program->defines.begin(), program->defines.end(), "TRN_PS_FLAT") != program->defines.end())
        ++n;
    }
    return n;
  };
  groundPictures(3);  // the start drew them
  EXPECT_EQ(groundPictures(2), 0u) << "the pictures stay while the device does";
  display.Recorder().LoseDevice();
  display.Recorder().MakeResettable();
  EXPECT_GT(groundPictures(2), 0u);
  EXPECT_TRUE(restored);
  EXPECT_EQ(groundPictures(2), 0u);
  ui.Desktop().RemoveChild(widget, 1);  // before the display goes
  widget = nullptr;
}

TEST_F(CGUIVisVisualWorldTest, TheFogOfWarStandsStillWhileACutSceneRuns) {
  WriteGuiBarTestLayouts(folder);
  StartGame();
  const CVisMain& vis = *VisualWorld()->GetVisMain();
  EXPECT_TRUE(vis.IsFogUpdateOn());
  widget->OnCutSceneBegin("");
  Frames(2);
  EXPECT_FALSE(vis.IsFogUpdateOn());
  widget->OnCutSceneEnd();
  Frames(2);
  EXPECT_TRUE(vis.IsFogUpdateOn());
}

// A click on a modelled unit in the world shows it in the detail view's
// preview through the display's preview scene, installed as the game's start
// installs it: the unit's record model, posed, with its sword, shield and
// rider hung on it.
TEST_F(CGUIVisVisualWorldTest, AClickOnAModelledUnitShowsItsModelAndPartsInTheDetailViewsPreview) {
  ASSERT_TRUE(screen.emplace().CreateDevice(1024, 768));
  vistest::WriteUnitContent(folder.Tmp().Path());
  PGInstallPreviewScenes(true);
  struct SRestore {
    ~SRestore() {
      PGInstallPreviewScenes(false);
      CBaseTimer::Instance()->ClearFixedStep();
    }
  } restore;
  StartGame();
  if (HasFatalFailure()) return;
  CGdFigure* unit = GdTestCreateFighter(human->GetTeam(), 20.0f, 20.0f, gdtest::kUnitModelled, human->GetId());
  ASSERT_NE(unit, nullptr);
  VisualWorld()->GetCurrentCameraController()->MoveTo(CGeoVector3(20.0f, 0.0f, 20.0f));
  // Frames as the game's loop runs them: the application's timer moves on
  // and the display ends each frame.
  const auto timedFrames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      CBaseTimer::Instance()->SetFixedStep(1.0f / 30.0f);
      CBaseTimer::Instance()->Update();
      Frame();
      screen->Frame();
    }
  };
  timedFrames(30);
  CGUIDetailView* view = widget->GetDetailView();
  ASSERT_NE(view, nullptr);
  const CGUIEntityPreviewWidget* preview = view->GetPreviewWidget();
  ASSERT_NE(preview, nullptr);
  const auto* scene = dynamic_cast<const CPGPreviewScene*>(preview->GetScene());
  ASSERT_NE(scene, nullptr) << "the display's scene, not the headless stand-in";
  EXPECT_EQ(scene->GetManager().GetNode(), nullptr) << "nothing selected yet";

  float x = 0.0f, y = 0.0f;
  ASSERT_TRUE(Project(unit->GetPosition() + CGeoVector3(0.0f, 1.0f, 0.0f), x, y));
  Click(SDL_BUTTON_LEFT, x, y);
  timedFrames(3);
  ASSERT_EQ(controls->GetSelectionManager().GetEntities(kGUISlotActive), GUIEntityRefSet{unit->GetRef()});
  EXPECT_TRUE(preview->IsVisible());
  EXPECT_EQ(preview->GetEntity().id, unit->GetId());
  ASSERT_EQ(preview->GetScene(), scene);
  const auto* model = dynamic_cast<const CVisPreviewModel*>(scene->GetManager().GetNode());
  ASSERT_NE(model, nullptr) << "the preview holds the unit's model";
  EXPECT_NE(dynamic_cast<const CDrwAnimatedMeshFileNodeBase*>(model->GetMainNode()), nullptr) << "posed by its set";
  EXPECT_EQ(model->GetAttachedMeshes(), 3u) << "sword, shield and rider";
}

}  // namespace
