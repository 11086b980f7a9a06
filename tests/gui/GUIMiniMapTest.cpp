// The minimap: the fit of the map into its picture and widget, the camera's
// view on it, the dot rules by relation, game mode and fog, presses and right
// clicks as camera moves and orders, the destroy confirmation, alerts, the
// fog layer's material and the stored block.
#include "gui/GUIMiniMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "GUIRunningGameTest.h"
#include "content/GdTestEntities.h"
#include "content/GdTestGameData.h"
#include "dsp/DspStdMaterials.h"
#include "gd/aspect/GdAspectDialog.h"
#include "gd/aspect/GdAspectLoot.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdObject.h"
#include "gd/entity/GdObjectResource.h"
#include "gd/entity/GdTeamManager.h"
#include "gui/GUIFoWLayer.h"
#include "trn/TrnCoverageMap.h"
#include "trn/TrnMain.h"
#include "vis/main/VisMain.h"
#include "vis/view/VisTerrain.h"
#include "gui/GUIPanelSlider.h"
#include "gui/GUISelectionManager.h"
#include "base/BaseMemoryStream.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/world/GdWorld.h"
#include "log/LogCommands.h"
#include "res/ResQuest.h"
#include "res/ResRecordLookup.h"
#include "rpg/RPGData.h"
#include "script/ScriptMainListener.h"
#include "support/RPGRecordWriter.h"
#include "support/GdTestCombat.h"
#include "support/GuiTestVisualWorld.h"
#include "ui/UIBatchRenderer.h"
#include "ui/UIDialog.h"
#include "ui/UIMessageBoxDialog.h"
#include "ui/UIToolkit.h"
#include "vis/camera/VisCameraController.h"

namespace {

TEST(GUIMiniMapGeometry, FitsTheMapIntoThePictureAndTheWidget) {
  const struct {
    float w, h;
    int32_t texels[4];
    float area[4];
  } cases[] = {{32, 32, {0, 0, 255, 255}, {0, 0, 100, 100}},
               {64, 32, {0, 64, 255, 192}, {0, 25, 100, 75}},
               {32, 64, {64, 0, 192, 255}, {25, 0, 75, 100}},
               // No height field: the whole widget, nothing divided by zero.
               {0, 0, {0, 0, 255, 255}, {0, 0, 100, 100}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    const SGUIMiniMapArea a = CGUIMiniMap::ComputeMapArea(c.w, c.h, 100, 100);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(a.texels[k], c.texels[k]) << k;
      EXPECT_FLOAT_EQ(a.area[k], c.area[k]) << k;
    }
  }
}

// Corners 0-3 near, 4-7 far: a camera at height h over (x, z) looking down
// at the tilt given by the far corners' offsets.
void Frustum(CGeoVector3 (&c)[8], float x, float z, float h, float farDown) {
  const float n = 0.5f;
  c[0] = {x - n, h, z - n};
  c[1] = {x - n, h, z + n};
  c[2] = {x + n, h, z + n};
  c[3] = {x + n, h, z - n};
  c[4] = {x - 10, h - farDown, z - 5};
  c[5] = {x - 10, h - farDown, z + 30};
  c[6] = {x + 10, h - farDown, z + 30};
  c[7] = {x + 10, h - farDown, z - 5};
}

TEST(GUIMiniMapGeometry, TheCameraViewReachesEightyUnitsOverTheHorizonAndGrowsToATenthOfTheMap) {
  CGeoVector3 c[8];
  // Looking up: no ray meets the ground, every point lies 80 units out.
  Frustum(c, 50, 50, 10, -5);
  SGUIMiniMapCameraView v = CGUIMiniMap::ComputeCameraView(c, 0.0f, 200, 200);
  for (int i = 0; i < 4; ++i) {
    const CGeoVector3 d = c[i + 4] - c[i];
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    EXPECT_NEAR(v.x[i], c[i].x + d.x / length * 80.0f, 1e-3f) << i;
    EXPECT_NEAR(v.z[i], c[i].z + d.z / length * 80.0f, 1e-3f) << i;
  }
  // A view whose diagonal is under a tenth of the map's longer side grows.
  Frustum(c, 50, 50, 1, 100);
  v = CGUIMiniMap::ComputeCameraView(c, 0.0f, 200, 100);
  const float diagonal = std::hypot(v.x[2] - v.x[0], v.z[2] - v.z[0]);
  EXPECT_GE(diagonal, 0.1f * 200 * 1.4f);
}

TEST(GUIMiniMapPicture, OnlyARelativeMapNameBelowTheGameFolderNamesAPicture) {
  EXPECT_EQ(CGUIMiniMap::MapPicturePath("maps\\skirmish\\valley.map"), "maps\\skirmish/valley/UI/minimap.jpg");
  EXPECT_EQ(CGUIMiniMap::MapPicturePath("valley.map"), "valley/UI/minimap.jpg");
  for (const char* unsafe : {"..\\..\\etc\\valley.map", "maps/../../x.map", "/tmp/x.map", "C:\\x.map", ""}) {
    EXPECT_EQ(CGUIMiniMap::MapPicturePath(unsafe), "") << unsafe;
  }
}

class GUIMiniMapTest : public CGUIRunningGameTest {
 protected:
  void Start(uint32_t mode = 1) {
    StartGame(LogTestGameSetup(mode, false));
    if (HasFatalFailure()) return;
    map = widget->GetMiniMap();
    ASSERT_NE(map, nullptr);
    const CGdTeamManager& tm = *s->GetGdMain()->GetIdAdministration().GetTeamManager();
    for (uint32_t t = 1; t < 255; ++t) {
      const auto team = static_cast<uint8_t>(t);
      if (team == human->GetTeam()) continue;
      if (hostile == 0 && tm.IsHostile(human->GetTeam(), team) && tm.IsHostile(team, human->GetTeam())) hostile = team;
      if (neutral == 0 && !tm.IsHostile(human->GetTeam(), team) && !tm.IsAllied(human->GetTeam(), team)) neutral = team;
    }
    ASSERT_NE(hostile, 0);
    MoveTo(512.0f, 384.0f);  // clear of the scrolling borders
  }
  CGdFigure* Figure(uint8_t team, uint32_t owner, uint32_t task = CGdFigure::kTaskUnit) {
    CGdFigure* f = GdTestCreateFighter(team, 20.0f, 20.0f, gdtest::kUnitWolf, owner, true);
    f->SetTask(task);
    return f;
  }
  static void Kill(CGdFigure* f) { f->SetFlags(f->GetFlags() | CGdFigure::kFlagDead); }
  uint32_t Colour(const std::optional<SGUIMiniMapDotStyle>& style) const { return style ? style->colour : 0; }
  // The centre of the map widget and a point left of the map area.
  float MapX(float fraction) const {
    const SUIRect& r = map->GetMapWidget()->GetAbsoluteRect();
    return r.left + map->GetArea().area[0] + fraction * (map->GetArea().area[2] - map->GetArea().area[0]);
  }
  float MapY(float fraction) const {
    const SUIRect& r = map->GetMapWidget()->GetAbsoluteRect();
    return r.top + map->GetArea().area[1] + fraction * (map->GetArea().area[3] - map->GetArea().area[1]);
  }
  CGeoVector3 Focus() const {
    const auto* iso = dynamic_cast<const CVisLookAtCameraController*>(VisualWorld()->GetCurrentCameraController());
    return iso ? iso->GetTarget() : CGeoVector3{};
  }

  // The vertices drawn at that order (with that material, if given), and
  // their clip-space positions back in screen pixels.
  static std::vector<SGUIMiniMapVertex> Vertices(const CUIBatchRenderer& batches, int32_t order,
                                                 const CDspMaterial* material = nullptr) {
    std::vector<SGUIMiniMapVertex> out;
    for (const auto& [key, batch] : batches.GetBatches()) {
      if (key.order != order || (material && key.material != material)) continue;
      EXPECT_EQ(batch.vertexSize, sizeof(SGUIMiniMapVertex));
      const auto* v = reinterpret_cast<const SGUIMiniMapVertex*>(batch.vertices.GetData());
      out.insert(out.end(), v, v + batch.vertices.GetSize() / sizeof(SGUIMiniMapVertex));
    }
    return out;
  }
  static float PixelX(float x) { return std::round((x + 1) * 0.5f * UIGetScreenScale().screenWidth); }
  static float PixelY(float y) { return std::round((1 - y) * 0.5f * UIGetScreenScale().screenHeight); }

  CGUIMiniMap* map = nullptr;
  uint8_t hostile = 0;
  uint8_t neutral = 0;
};

TEST_F(GUIMiniMapTest, FiguresShowByRelationLifeAndGameMode) {
  Start();
  map->SetFogOfWarVisible(false);
  const uint32_t me = human->GetId();
  CGdFigure* avatar = Figure(human->GetTeam(), me, CGdFigure::kTaskAvatar);
  CGdFigure* hero = Figure(human->GetTeam(), me, CGdFigure::kTaskHero);
  CGdFigure* worker = Figure(human->GetTeam(), me, CGdFigure::kTaskWorker);
  CGdFigure* soldier = Figure(human->GetTeam(), me);
  EXPECT_EQ(map->FigureStyle(*avatar), (SGUIMiniMapDotStyle{CGUIMiniMap::kIconAvatar, 0xFF02E600, 29}));
  EXPECT_EQ(map->FigureStyle(*hero), (SGUIMiniMapDotStyle{CGUIMiniMap::kIconHero, 0xFF02E600, 25}));
  EXPECT_EQ(map->FigureStyle(*worker), (SGUIMiniMapDotStyle{CGUIMiniMap::kIconUnit, 0xFF02E600, 21}));
  EXPECT_EQ(map->FigureStyle(*soldier), (SGUIMiniMapDotStyle{CGUIMiniMap::kIconUnit, 0xFF6FFF6A, 23}));
  for (CGdFigure* f : {hero, worker, soldier}) Kill(f);
  EXPECT_TRUE(map->FigureStyle(*hero)) << "an own dead hero keeps its dot";
  EXPECT_FALSE(map->FigureStyle(*worker));
  EXPECT_FALSE(map->FigureStyle(*soldier));

  CGdFigure* enemy = Figure(hostile, 0);
  EXPECT_EQ(Colour(map->FigureStyle(*enemy)), 0xFFFF0000u);
  enemy->AddSpell(enemy->GetId(), 449);
  EXPECT_FALSE(map->FigureStyle(*enemy)) << "hidden from the map while alive";
  CGdFigure* corpse = Figure(hostile, 0);
  Kill(corpse);
  EXPECT_FALSE(map->FigureStyle(*corpse)) << "a corpse without loot";
  new CGdAspectLoot(corpse);
  EXPECT_EQ(Colour(map->FigureStyle(*corpse)), 0xFFA1C7FFu);
  CGdFigure* talker = Figure(hostile, 0);
  new CGdAspectDialog(talker, 1);
  EXPECT_EQ(map->FigureStyle(*talker), (SGUIMiniMapDotStyle{CGUIMiniMap::kIconBuilding, 0xFFFFFFFF, 27}));
}

// Player-owned strangers by game mode: enemies orange only in versus,
// neutral buildings the allied green only in co-op; ownerless ones keep
// their relation's colour.
TEST_F(GUIMiniMapTest, PlayerOwnedEnemiesAndNeutralBuildingsTakeTheirColourByGameMode) {
  const struct {
    uint32_t mode;
    uint32_t hostilePlayer, neutralPlayer;
  } cases[] = {{kGdGameModeSingle, 0xFFFF0000, 0xFF0071E6},
               {kGdGameModeCoop, 0xFFFF0000, 0xFFC6E17C},
               {kGdGameModeVersus, 0xFFFF8A00, 0xFF0071E6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    Start(c.mode);
    if (HasFatalFailure()) return;
    ASSERT_NE(neutral, 0);
    map->SetFogOfWarVisible(false);
    CGdFigure* owned = Figure(hostile, 77);
    CGdFigure* ownerless = Figure(hostile, 0);
    const auto building = [&](uint8_t team, uint32_t owner, float x) {
      CGdBuilding* b = CGdBuilding::Create(CGeoVector3{x, 0.0f, 10.0f}, 0.0f, gdtest::kHeadquarters, false, 1, owner,
                                           true, team);
      EXPECT_NE(b, nullptr);
      return b;
    };
    CGdBuilding* base = building(hostile, 77, 30.0f);
    CGdBuilding* neutralBase = building(neutral, 78, 50.0f);
    CGdBuilding* neutralRuin = building(neutral, 0, 70.0f);
    if (!base || !neutralBase || !neutralRuin) return;
    EXPECT_EQ(Colour(map->FigureStyle(*owned)), c.hostilePlayer);
    EXPECT_EQ(Colour(map->FigureStyle(*ownerless)), 0xFFFF0000u);
    EXPECT_EQ(Colour(map->BuildingStyle(*base)), c.hostilePlayer);
    EXPECT_EQ(Colour(map->BuildingStyle(*neutralBase)), c.neutralPlayer);
    EXPECT_EQ(Colour(map->BuildingStyle(*neutralRuin)), 0xFF0071E6u);
    ui.Desktop().RemoveChild(widget, 1);
    widget = nullptr;
  }
}

// A visual world whose fog the test sets cell by cell, over a 32 x 32 map
// so that dots are placed.
class CFoggedMiniMapWorld : public CTestGUIVisualWorld {
 public:
  void GetMiniMapSize(uint32_t& width, uint32_t& height) const override { width = height = 32; }
};

// While the fog layer is shown, figures and buildings need sight of their
// cell, talkable figures and objects only an explored cell, and deposits
// nothing; with the layer hidden every one of them has its dot.
TEST_F(GUIMiniMapTest, TheShownFogHidesWhatIsOutOfSightOrUnexploredAndTheHiddenFogNothing) {
  Start();
  CFoggedMiniMapWorld world;
  CGUIPanelSlider slider;
  CGUIMiniMap seen(&slider, nullptr, s, &world, false);
  ASSERT_TRUE(seen.GetFoWLayer()->IsVisibleInHierarchy());
  const struct {
    const char* cell;
    float x;
    bool figure, talker, building, portal, deposit;  // dotted under the fog
  } cases[] = {{"in sight", 5.5f, true, true, true, true, true},
               {"explored, out of sight", 15.5f, false, true, false, true, true},
               {"never explored", 25.5f, false, false, false, false, true}};
  world.FogCell(15.5f, 10.5f);
  world.FogCell(15.5f, 25.5f);
  world.UnexploreCell(25.5f, 10.5f);
  world.UnexploreCell(25.5f, 25.5f);
  size_t fogged = 0;  // figures the fog hides
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    CGdFigure* enemy = GdTestCreateFighter(hostile, c.x, 10.5f, gdtest::kUnitWolf, 0, true);
    CGdFigure* talker = GdTestCreateFighter(hostile, c.x, 10.5f, gdtest::kUnitWolf, 0, true);
    new CGdAspectDialog(talker, 1);
    CGdObject* portal = GdTestSpawn<CGdObject>(gdtest::kPortalType, CGeoVector3{c.x, 0.0f, 10.5f}, 0.0f);
    auto* deposit = GdTestSpawn<CGdObjectResource>(gdtest::kDepositType, CGeoVector3{c.x, 0.0f, 10.5f}, 0.0f,
                                                   uint16_t{25}, uint16_t{25}, uint32_t{1});
    CGdBuilding* house = CGdBuilding::Create(CGeoVector3{c.x, 0.0f, 25.5f}, 0.0f, gdtest::kModelledHouse, false, 1,
                                             0, true, hostile);
    ASSERT_NE(house, nullptr);
    const std::pair<const char*, std::function<bool()>> rules[] = {
        {"figure", [&] { return seen.FigureStyle(*enemy).has_value(); }},
        {"talker", [&] { return seen.FigureStyle(*talker).has_value(); }},
        {"building", [&] { return seen.BuildingStyle(*house).has_value(); }},
        {"portal", [&] { return seen.ObjectStyle(*portal).has_value(); }},
        {"deposit", [&] { return seen.DepositStyle(*deposit).has_value(); }}};
    const bool underFog[] = {c.figure, c.talker, c.building, c.portal, c.deposit};
    for (size_t k = 0; k < std::size(rules); ++k) {
      seen.SetFogOfWarVisible(true);
      EXPECT_EQ(rules[k].second(), underFog[k]) << rules[k].first << " under the fog";
      seen.SetFogOfWarVisible(false);
      EXPECT_TRUE(rules[k].second()) << rules[k].first << " without the fog";
    }
    fogged += !c.figure + !c.talker;
  }
  // The figure layer itself: the hidden fog adds exactly the fogged figures.
  const auto figureDots = [&](bool fog) {
    seen.SetFogOfWarVisible(fog);
    seen.SetDirtyLayers(CGUIMiniMap::kLayerFigures);
    seen.UpdateLayers();
    return seen.GetDots(CGUIMiniMap::kListFigures).size();
  };
  const size_t underFog = figureDots(true);
  EXPECT_GE(underFog, 3u);
  EXPECT_EQ(figureDots(false), underFog + fogged);
}

TEST_F(GUIMiniMapTest, DotsAreRebuiltPerStepAndTheObjectPassRunsInSlices) {
  Start();
  map->SetFogOfWarVisible(false);
  Figure(human->GetTeam(), human->GetId());
  Frames(5);
  const size_t figures = map->GetDots(CGUIMiniMap::kListFigures).size();
  EXPECT_GE(figures, 1u);
  Figure(human->GetTeam(), human->GetId());
  map->SetDirtyLayers(CGUIMiniMap::kLayerFigures);
  map->UpdateLayers();
  EXPECT_EQ(map->GetDots(CGUIMiniMap::kListFigures).size(), figures + 1);

  // A clock that spends the whole slice on every reading: one object a slice.
  uint64_t now = 0;
  map->SetClock([&now] { return now += CGUIMiniMap::kObjectSliceNanoseconds; });
  map->SetDirtyLayers(CGUIMiniMap::kLayerObjects);
  map->UpdateLayers();
  if (map->GetObjectPassState() == 2) {
    EXPECT_EQ(map->GetObjectPassCursor(), 1u) << "at least one object a slice, and no more when the time is spent";
  }
  for (int i = 0; i < 10000 && map->GetObjectPassState() == 2; ++i) map->UpdateLayer(CGUIMiniMap::kLayerObjects);
  EXPECT_EQ(map->GetObjectPassState(), 1u);
}

TEST_F(GUIMiniMapTest, PressesMoveTheCameraAndRightClicksOrderTheSelectionInsideTheMapOnly) {
  Start();
  ASSERT_GT(map->GetMapWidth(), 0.0f);
  // A left press left of the map area: the nearest edge point.
  const float worldH = map->GetMapHeight() * CGUIMiniMap::kCellSize;
  const float left = map->GetMapWidget()->GetAbsoluteRect().left - 0.0f;
  float x = -1, z = -1;
  EXPECT_FALSE(map->WidgetToWorld(left - 3.0f, MapY(0.5f), x, z));
  EXPECT_EQ(x, 0.0f);
  EXPECT_NEAR(z, worldH * 0.5f, 0.01f);
  EXPECT_TRUE(map->WidgetToWorld(MapX(0.25f), MapY(0.25f), x, z));
  EXPECT_NEAR(z, worldH * 0.75f, 0.01f) << "the top of the map is the largest z";

  Click(1, MapX(0.6f), MapY(0.45f));
  Frames(3);
  const CGeoVector3 focus = Focus();
  EXPECT_NEAR(focus.x, map->GetMapWidth() * CGUIMiniMap::kCellSize * 0.6f, 0.5f);
  EXPECT_NEAR(focus.z, worldH * 0.55f, 0.5f);
  EXPECT_FALSE(map->IsDragging());

  CGdFigure* worker = Figure(human->GetTeam(), human->GetId(), CGdFigure::kTaskWorker);
  controls->GetSelectionManager().AddEntityAndNotify(worker, kGUISlotActive);
  Frames(2);
  sent.clear();
  Click(3, MapX(0.5f) + 60.0f, MapY(0.5f));
  EXPECT_EQ(Count(kLogCmdGroupGoto), 0u) << "outside the map area";
  Click(3, MapX(0.5f), MapY(0.5f));
  Frames(2);
  EXPECT_EQ(Count(kLogCmdGroupGoto), 1u);
}

// A drag from the map past the map area's lower-left corner lands on the
// map's corner, the ground point (0, 0, 0), and the camera goes there as
// near as it goes to any point by the corner.
TEST_F(GUIMiniMapTest, ADragPastTheMapsCornerMovesTheCameraThere) {
  Start();
  const float cornerX = std::floor(MapX(0.0f)) - 1.0f, cornerY = std::ceil(MapY(1.0f)) + 1.0f;
  float x = -1, z = -1;
  map->WidgetToWorld(cornerX, cornerY, x, z);
  ASSERT_EQ(x, 0.0f);
  ASSERT_EQ(z, 0.0f);
  Click(1, MapX(0.01f), MapY(0.99f));
  Frames(30);
  const CGeoVector3 byTheCorner = Focus();
  // Pressed amid the map, then moved past the corner in one go.
  Drag(1, MapX(0.6f), MapY(0.45f), cornerX, cornerY, 1);
  Frames(30);
  EXPECT_NEAR(Focus().x, byTheCorner.x, 1.0f);
  EXPECT_NEAR(Focus().z, byTheCorner.z, 1.0f);
}

TEST_F(GUIMiniMapTest, TheDestroyButtonAsksFirstAndOkDestroysOneBuilding) {
  Start();
  CUIWidget& destroy = *map->FindChild("gui_minimap_destroy_button");
  EXPECT_FALSE(destroy.IsEnabled());
  CGUISelectionManager& selections = controls->GetSelectionManager();
  // Only the avatar and heroes: nothing to kill, no box.
  CGdFigure* avatar = Figure(human->GetTeam(), human->GetId(), CGdFigure::kTaskAvatar);
  selections.AddEntityAndNotify(avatar, kGUISlotActive);
  EXPECT_TRUE(destroy.IsEnabled());
  const SUIRect r = destroy.GetAbsoluteRect();
  Click(1, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  EXPECT_EQ(map->GetKillConfirmation(), nullptr);

  CGdBuilding* hq = CGdBuilding::Create(CGeoVector3{30.0f, 0.0f, 10.0f}, 0.0f, gdtest::kHeadquarters, false, 1,
                                        human->GetId(), true, human->GetTeam());
  ASSERT_NE(hq, nullptr);
  selections.ClearSelection(kGUISlotActive);
  selections.AddEntityAndNotify(hq, kGUISlotActive);
  for (EMessageBoxResult result : {kMessageBoxCancel, kMessageBoxOk}) {
    sent.clear();
    Click(1, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    auto* box = dynamic_cast<CUIMessageBoxDialog*>(map->GetKillConfirmation());
    ASSERT_NE(box, nullptr);
    box->Close(result);
    Frames(2);
    EXPECT_EQ(map->GetKillConfirmation(), nullptr);
    EXPECT_EQ(Count(kLogCmdKillBuilding), result == kMessageBoxOk ? 1u : 0u);
  }
}

TEST_F(GUIMiniMapTest, TheDestroyButtonAsksForAGroupOnlyWhenTheGameWouldKillOneOfIt) {
  Start();
  CUIWidget& destroy = *map->FindChild("gui_minimap_destroy_button");
  CGUISelectionManager& selections = controls->GetSelectionManager();
  const SUIRect r = destroy.GetAbsoluteRect();
  selections.AddEntityAndNotify(Figure(human->GetTeam(), human->GetId(), CGdFigure::kTaskAvatar), kGUISlotActive);
  selections.AddEntityAndNotify(Figure(human->GetTeam(), human->GetId(), CGdFigure::kTaskHero), kGUISlotActive);
  Click(1, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  EXPECT_EQ(map->GetKillConfirmation(), nullptr) << "the game kills neither an avatar nor a hero";

  selections.AddEntityAndNotify(Figure(human->GetTeam(), human->GetId()), kGUISlotActive);
  sent.clear();
  Click(1, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  auto* box = dynamic_cast<CUIMessageBoxDialog*>(map->GetKillConfirmation());
  ASSERT_NE(box, nullptr) << "one member the game would kill is enough";
  box->Close(kMessageBoxOk);
  Frames(2);
  EXPECT_EQ(Count(kLogCmdGroupKill), 1u);
}

TEST_F(GUIMiniMapTest, AlertsMarkThePlaceAndTheGotoButtonWalksThem) {
  Start();
  const float w = map->GetMapWidth() * CGUIMiniMap::kCellSize;
  // (The iso camera keeps its focus a border away from the map's edges.)
  EXPECT_EQ(map->AddAlert(25.0f, 24.0f, kGUIMiniMapAlertScript), 1u);
  EXPECT_EQ(map->AddAlert(w * 0.5f, w * 0.5f, 99), 0u) << "an unknown kind is recorded but shows nothing";
  EXPECT_EQ(map->GetMarkers().size(), 1u);
  EXPECT_EQ(map->GetMiniMapAlertBuffer().GetEntries().size(), 2u);
  map->JumpToOlderAlert();
  Frames(30);
  EXPECT_NEAR(Focus().x, 25.0f, 0.5f);
  EXPECT_NEAR(Focus().z, 24.0f, 0.5f);
  // A ping of the selection is a quick-select marker.
  CGdFigure* f = Figure(human->GetTeam(), human->GetId());
  widget->PostEvent(new CGUIEventTopBar(kGUIEventTopBarNoJump, 0, kUIEventLeftDown, {f->GetRef()}));
  Frame();
  size_t quickSelect = 0;
  for (const auto& [id, marker] : map->GetMarkers()) quickSelect += marker->GetKind() == kGUIMiniMapAlertQuickSelect;
  EXPECT_EQ(quickSelect, 1u);
  // A mission script's alert, as the script runtime tells its listeners.
  const size_t before = map->GetMiniMapAlertBuffer().GetEntries().size();
  static_cast<CScriptMainListener*>(widget)->OnMinimapAlert(CGeoVector3(30.0f, 0.0f, 31.0f), kGUIMiniMapAlertScript);
  ASSERT_EQ(map->GetMiniMapAlertBuffer().GetEntries().size(), before + 1);
  EXPECT_EQ(map->GetMiniMapAlertBuffer().GetEntries().back().x, 30.0f);
  EXPECT_EQ(map->GetMiniMapAlertBuffer().GetEntries().back().z, 31.0f);
  EXPECT_EQ(map->GetMiniMapAlertBuffer().GetEntries().back().kind, kGUIMiniMapAlertScript);
}

// Backspace through the desktop centres the camera on the newest alert,
// Shift+Backspace on the next older one.
TEST_F(GUIMiniMapTest, BackspaceJumpsToTheNewestAlertAndShiftBackspaceToTheOlderOne) {
  Start();
  ASSERT_NE(map->AddAlert(25.0f, 24.0f, kGUIMiniMapAlertScript), 0u);
  const float mid = map->GetMapWidth() * CGUIMiniMap::kCellSize * 0.5f;
  ASSERT_NE(map->AddAlert(mid, mid, kGUIMiniMapAlertScript), 0u);
  const auto near = [this](float x, float z) {
    return std::fabs(Focus().x - x) < 0.5f && std::fabs(Focus().z - z) < 0.5f;
  };
  ui.Key(SDL_SCANCODE_BACKSPACE);
  for (int i = 0; i < 30 && !near(mid, mid); ++i) Frame();
  EXPECT_TRUE(near(mid, mid)) << Focus().x << " " << Focus().z;
  ui.Input().Key(SDL_SCANCODE_LSHIFT, true);
  ui.Key(SDL_SCANCODE_BACKSPACE);
  ui.Input().Key(SDL_SCANCODE_LSHIFT, false);
  for (int i = 0; i < 30 && !near(25.0f, 24.0f); ++i) Frame();
  EXPECT_TRUE(near(25.0f, 24.0f)) << Focus().x << " " << Focus().z;
}

// Quests of a small table: 7 a main quest (its root, 6, is of the main
// tree) with a target on this map and one on another, 8 a side quest with a
// target here, 9 a side quest with a target here that is already done.
class CMiniMapQuestLookup : public CResRecordLookup {
 public:
  CMiniMapQuestLookup() : m_previous(GetCurrent()) {
    const auto add = [this](uint32_t id, uint32_t parent, uint32_t group, std::vector<SResQuestMapMarker> markers) {
      SResQuest& q = m_quests[id];
      q.ID = id;
      q.Parent = parent;
      q.Group = group;
      q.MapMarkers = std::move(markers);
    };
    add(6, 0, 1, {});
    add(7, 6, 0, {{"MAPS\\Valley.map", "TOWER"}, {"maps/other.map", "WELL"}});
    add(8, 0, 0, {{"valley.MAP", "WELL"}, {"valley.map", "GONE"}});
    add(9, 0, 0, {{"valley.map", "TOWER"}});
    SetCurrent(this);
  }
  ~CMiniMapQuestLookup() override { SetCurrent(m_previous); }
  const CResItemEquipment* FindItemEquipment(uint32_t) const override { return nullptr; }
  const CResItemMisc* FindItemMisc(uint32_t) const override { return nullptr; }
  const CResItemGenericBase* FindItemGenericBase(uint32_t) const override { return nullptr; }
  const CResItemGenericPrefix* FindItemGenericPrefix(uint32_t) const override { return nullptr; }
  const CResItemGenericSuffix* FindItemGenericSuffix(uint32_t) const override { return nullptr; }
  const SResQuest* FindQuest(uint32_t id) const override {
    const auto it = m_quests.find(id);
    return it == m_quests.end() ? nullptr : &it->second;
  }

 private:
  const CResRecordLookup* m_previous;
  std::map<uint32_t, SResQuest> m_quests;
};

TEST_F(GUIMiniMapTest, ActiveQuestTargetsOnThisMapShowAsDotsAndTheShownQuestAsMarkers) {
  Start();
  CMiniMapQuestLookup lookup;
  s->GetGdMain()->GetWorld()->SetMapName("maps/valley.map");
  auto* rpg = dynamic_cast<CRPGData*>(human->GetRPGData());
  ASSERT_NE(rpg, nullptr);
  rpgbuild::Quests quests;
  quests.entries = {{7, 1, {}, {}}, {8, 1, {}, {}}, {9, 2, {}, {}}};
  CBaseMemoryStreamOutput out;
  rpgbuild::Write(out, quests);
  CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), false);
  rpg->GetQuests().Load(in);
  CGdFigure* tower = Figure(human->GetTeam(), human->GetId());
  CGdFigure* well = Figure(human->GetTeam(), human->GetId());
  CGdIdAdministration& ids = s->GetGdMain()->GetIdAdministration();
  ids.AddScriptTag("TOWER", tower->GetId());
  ids.AddScriptTag("WELL", well->GetId());

  map->OnQuestChanged(7, 0, 1);
  const std::vector<SGUIMiniMapQuestTarget> expected = {
      {"TOWER", 1, 1007, 7}, {"WELL", 0, 1008, 8}, {"GONE", 0, 1008, 8}};
  EXPECT_EQ(map->GetQuestTargets(), expected);
  // The running game's visual world shows a marker over each existing target.
  const auto& shown = VisualWorld()->GetWorldMarkers().GetMarkers();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown.at(1007)->GetLocalTransform().translation.x, tower->GetPosition().x);
  EXPECT_EQ(shown.at(1008)->GetLocalTransform().translation.z, well->GetPosition().z);
  // Each frame: a dot for every target whose entity exists.
  Frame();
  ASSERT_EQ(map->GetDots(CGUIMiniMap::kListQuest).size(), 2u);
  EXPECT_EQ(map->GetDots(CGUIMiniMap::kListQuest)[0].icon, CGUIMiniMap::kIconMainQuest);
  EXPECT_EQ(map->GetDots(CGUIMiniMap::kListQuest)[1].icon, CGUIMiniMap::kIconBuilding);
  EXPECT_EQ(map->GetDots(CGUIMiniMap::kListQuest)[1].image[0].colour, 0xFFFFAE10u);
  EXPECT_EQ(map->GetDots(CGUIMiniMap::kListQuest)[0].depth, map->GetMapWidget()->GetDepth() + 27);

  // The quest book shows quest 8: one marker for its one existing target;
  // another quest replaces it, -1 clears.
  map->ShowQuestMarkers(8);
  ASSERT_EQ(map->GetQuestMarkerIds().size(), 1u);
  const uint32_t first = map->GetQuestMarkerIds()[0];
  EXPECT_EQ(map->GetMarkers().count(first), 1u);
  map->ShowQuestMarkers(7);
  ASSERT_EQ(map->GetQuestMarkerIds().size(), 1u);
  EXPECT_EQ(map->GetMarkers().count(first), 0u);
  EXPECT_EQ(map->GetShownQuest(), 7u);
  // Endless: still there after many steps.
  Frames(100);
  const uint32_t second = map->GetQuestMarkerIds()[0];
  EXPECT_EQ(map->GetMarkers().count(second), 1u);
  map->ShowQuestMarkers(0xFFFFFFFFu);
  EXPECT_EQ(map->GetMarkers().count(second), 0u);
  EXPECT_TRUE(map->GetQuestMarkerIds().empty());

  // The world markers over the existing targets go through the visual
  // world's door; each refresh removes the old ones first.
  CTestGUIVisualWorld door;
  CGUIPanelSlider slider;
  CGUIMiniMap seen(&slider, nullptr, s, &door, false);
  seen.RefreshQuestTargets(*rpg);
  using Markers = std::map<uint32_t, std::pair<float, float>>;
  EXPECT_EQ(door.worldMarkers, (Markers{{1007, {tower->GetPosition().x, tower->GetPosition().z}},
                                        {1008, {well->GetPosition().x, well->GetPosition().z}}}));
  ASSERT_TRUE(rpg->GetQuests().SetState(7, 2, 0));  // solved
  seen.RefreshQuestTargets(*rpg);
  EXPECT_EQ(door.worldMarkers, (Markers{{1008, {well->GetPosition().x, well->GetPosition().z}}}));
}

TEST_F(GUIMiniMapTest, TheFogLayerCoversTheMapAreaTakesNoPressAndCarriesItsMaterial) {
  Start();
  CGUIFoWLayer* fog = map->GetFoWLayer();
  ASSERT_NE(fog, nullptr);
  const float* a = map->GetArea().area;
  EXPECT_EQ(fog->GetRect(), (SUIRect{a[0], a[1], a[2] + 1, a[3] + 1}));
  const CDspTexturedMaterial& m = fog->GetMaterial();
  EXPECT_EQ(m.block.blend, 776u);
  EXPECT_EQ(m.priorities[0], 5120u);
  EXPECT_EQ(m.block.noDepthTest, 1);
  EXPECT_EQ(m.block.disableDepthWrite, 0);
  EXPECT_EQ(m.block.useVertexColor, 0);
  EXPECT_EQ(m.block.displayMode, 5u);
  // The weight of the values shown before: what remains of the fog's running
  // fade (the worker moves it on meanwhile, never back).
  const CTrnCoverageMap& coverage = VisualWorld()->GetVisMain()->GetTerrainView()->GetTerrainMain()->GetCoverageMap();
  const float fadeBefore = coverage.GetFadeFraction();
  SUIRect uv, source;
  fog->GetTexture(uv, source);
  const float fadeAfter = coverage.GetFadeFraction();
  EXPECT_FALSE(m.block.ownsTexture);
  EXPECT_LE(m.block.factor, 1.0f - fadeBefore);
  EXPECT_GE(m.block.factor, 1.0f - fadeAfter);
  // The widget under a point of the fog is the map widget.
  EXPECT_EQ(ui.Desktop().GetWidgetAtPoint({MapX(0.5f), MapY(0.5f)}), map->GetMapWidget());
  Frames(2);
  EXPECT_EQ(fog->GetDepth(), map->GetMapWidget()->GetDepth() + 17);

  // The quad it draws: the map area's pixels, one more to the right and below.
  CUIBatchRenderer batches;
  fog->Draw(batches, fog->GetAbsoluteRect(), nullptr, SUIRect{0, 0, 1024, 768});
  const std::vector<SGUIMiniMapVertex> quad = Vertices(batches, fog->GetDepth(), &m);
  ASSERT_EQ(quad.size(), 6u);
  const SUIRect& at = map->GetMapWidget()->GetAbsoluteRect();
  EXPECT_EQ(PixelX(quad[0].x), std::floor(at.left + a[0]));
  EXPECT_EQ(PixelY(quad[0].y), std::floor(at.top + a[1]));
  EXPECT_EQ(PixelX(quad[2].x), std::floor(at.left + a[2] + 1));
  EXPECT_EQ(PixelY(quad[2].y), std::floor(at.top + a[3] + 1));
}

// On a 2048 x 1536 screen an alert marker keeps its size in pixels (a
// default one 100 square) while the dots grow with the screen.
TEST_F(GUIMiniMapTest, OnATwiceLargerScreenMarkersKeepTheirPixelsAndDotsGrow) {
  Start();
  map->SetFogOfWarVisible(false);
  Figure(human->GetTeam(), human->GetId());
  const auto dotWidth = [&] {
    map->SetDirtyLayers(CGUIMiniMap::kLayerFigures);
    map->UpdateLayers();
    const auto& dots = map->GetDots(CGUIMiniMap::kListFigures);
    return dots.empty() ? 0.0f : PixelX(dots[0].image[2].x) - PixelX(dots[0].image[0].x);
  };
  const float small = dotWidth();
  ASSERT_GT(small, 0.0f);
  struct SScreen {
    SScreen() { UISetScreenSize(2048, 1536); }
    ~SScreen() { UISetScreenSize(1024, 768); }
  } large;
  EXPECT_FLOAT_EQ(dotWidth(), 2 * small);

  const uint32_t id = map->AddAlert(25.0f, 24.0f, kGUIMiniMapAlertScript);
  ASSERT_NE(id, 0u);
  SGUIMiniMapVertex quad[6];
  uint8_t icon = 0;
  ASSERT_TRUE(map->GetMarkerQuad(id, quad, icon));
  EXPECT_EQ(icon, CGUIMiniMap::kIconAlert);
  EXPECT_FLOAT_EQ(PixelX(quad[2].x) - PixelX(quad[0].x), 100.0f);
  EXPECT_FLOAT_EQ(PixelY(quad[0].y) - PixelY(quad[1].y), 100.0f);
}

TEST_F(GUIMiniMapTest, TheStoredBlockClosesThePanelAndAShortBlockChangesNothing) {
  Start();
  CUIWidget& panel = *map->FindChild("gui_minimap_quick_actions_back");
  const SUIRect before = panel.GetRect();
  CBaseMemoryStreamOutput out;
  map->Save(out);
  ASSERT_EQ(out.GetSize(), 5u);
  const uint8_t closed[5] = {0, 0, 0, 0, 0};
  CBaseMemoryStreamInput shortIn(closed, 3, false);
  EXPECT_THROW(map->Load(shortIn), CBaseStreamException);
  EXPECT_TRUE(map->IsQuickActionsOpen());
  EXPECT_EQ(panel.GetRect(), before);
  CBaseMemoryStreamInput in(closed, 5, false);
  map->Load(in);
  EXPECT_FALSE(map->IsQuickActionsOpen());
  EXPECT_EQ(panel.GetRect(), (SUIRect{before.left + before.Width(), before.top, before.right + before.Width(), before.bottom}));
}

}  // namespace
