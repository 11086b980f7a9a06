// The visual world's services to the interface over a running game's visual
// main: picking twins along rays, in the view and in screen rectangles, the
// marks on twins, way points, the building preview and the grid views.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/GeoRay.h"
#include "dsp/DspBaseMain.h"
#include "dsp/DspStdMaterials.h"
#include "gd/GdMain.h"
#include "gd/world/GdWorld.h"
#include "log/LogGameStart.h"
#include "log/LogTypeBase.h"
#include "support/DspTestRecordDisplay.h"
#include "support/VisTestTwin.h"
#include "support/VisTestWorld.h"
#include "vis/main/VisGridMarkers.h"
#include "vis/main/VisInterfaceServices.h"
#include "vis/main/VisMain.h"
#include "vis/main/VisPreviewObject.h"
#include "vis/main/VisWorldBuild.h"
#include "vis/overlay/VisWayPoint.h"

namespace {

// Checks the interface services against twins that the tests place themselves, over terrain they
// flatten to a known height, so that expected distances and positions can be worked out by hand.
// The fixture first makes the creators for the world's own entities return nothing, then creates
// the visual main and takes its services. Requests name twins by entity reference, and results are
// read back from the twins' recorded fields, from pick lists or from the scene. Block and height
// marker views are compared with the world's own cells instead of fixed counts. One test stands
// outside the fixture, as it needs to start without a display.
SGdEntityRef Ref(uint32_t category, uint32_t id) { return {category, 0, id}; }

class CVisInterfaceServicesTest : public testing::Test {
 protected:
  // The creators are set before CreateVisMain, which could otherwise make twins for the world's
  // entities, and these would turn up in pick results. A failed assertion here keeps the test body
  // from running.
  void SetUp() override {
    // Only the tests' own twins: the world's entities get none.
    for (uint32_t row = 0; row < static_cast<uint32_t>(EVisTwinClass::kCount); ++row)
      VisSetTwinCreator(static_cast<EVisTwinClass>(row), [](IVisWorld&, CGdEntity&) { return nullptr; });
    vis = &world.CreateVisMain();
    services = vis->GetInterfaceServices();
    ASSERT_NE(services, nullptr);
  }
  CGdWorld& World() { return *world.Game().GetSession().GetGdMain()->GetWorld(); }
  // Every ground sample at one height.
  void Flatten(float height) {
    // The samples are written directly, so the field's maxima are brought up to date once at the
    // end; until then they would still describe the old ground.
    CTrnHeightField& field = World().EditHeightField();
    for (uint32_t row = 0; row < field.GetRows(); ++row)
      for (uint32_t column = 0; column < field.GetColumns(); ++column) field.Sample(column, row) = height;
    field.UpdateMaxima();
  }
  // The position is the middle of the box's floor, not its centre: with the default half sizes a
  // twin at (22, 0, 18) fills 21.5 to 22.5, 0 to 2 and 17.5 to 18.5.
  CTestVisTwin* Twin(const SGdEntityRef& ref, const CGeoVector3& at,
                     const CGeoVector3& half = CGeoVector3(0.5f, 1.0f, 0.5f)) {
    return CTestVisTwin::Register(*vis->GetScene(), ref, at, half);
  }
  // Cells of the world whose flags share a bit with the mask.
  size_t CellsWith(uint8_t mask) {
    // Counted from the world's flags alone, which makes it an independent measure for the marker
    // views. A cell flagged 4 | 8 counts for mask 4 and for mask 8.
    size_t n = 0;
    for (int32_t y = 0; y < World().GetWorldSizeY(); ++y)
      for (int32_t x = 0; x < World().GetWorldSizeX(); ++x) n += (World().GetWorldFlag(x, y) & mask) ? 1 : 0;
    return n;
  }
  // Keeps the order of the picks, so comparing the result also checks their sorting. The category
  // is dropped, hence the different ids within a test.
  static std::vector<uint32_t> Ids(const VisPickList& picks) {
    std::vector<uint32_t> ids;
    for (const SVisPick& p : picks) ids.push_back(p.ref.id);
    return ids;
  }
  // A camera 40 m above the map's middle looking down the z axis at 60°.
  static SVisPickView DownView() {
    CGeoTransform camera;
    // The eye is 40 above and 23 behind its target, and atan(40 / 23) is about 60 degrees. The
    // aspect of 4 / 3 fits the 800 x 600 viewport that Project assumes.
    camera.LookAt(CGeoVector3(22.0f, 40.0f, -5.0f), CGeoVector3(22.0f, 0.0f, 18.0f), CGeoVector3(0, 1, 0));
    return VisMakePickView(camera, 0.8f, 4.0f / 3.0f);
  }
  // Where a world point lands in an 800 x 600 viewport.
  static void Project(const SVisPickView& v, const CGeoVector3& p, float& x, float& y) {
    const CGeoMatrix44& m = v.viewProjection;
    float h[4];
    // The point is a row vector with w = 1 multiplied from the left, so the translation sits in
    // row 3.
    for (int k = 0; k < 4; ++k) h[k] = p.x * m.m[0][k] + p.y * m.m[1][k] + p.z * m.m[2][k] + m.m[3][k];
    // After the division by w, -1 to 1 becomes 0 to 800, and y is turned over because pixels count
    // downwards: (0, 0) lands at (400, 300). This holds only for points in front of the camera.
    x = (h[0] / h[3] * 0.5f + 0.5f) * 800.0f;
    y = (0.5f - h[1] / h[3] * 0.5f) * 600.0f;
  }

  // The creators are set through free functions and not on the world, so they are cleared here
  // lest they reach into later tests.
  void TearDown() override { VisClearTwinCreators(); }

  CTestVisWorld world;
  // Both pointers are borrowed from the world and end with DestroyVisMain.
  CVisMain* vis = nullptr;
  CVisInterfaceServices* services = nullptr;
};

TEST_F(CVisInterfaceServicesTest, APickRayStopsTwoMetresBehindTheGroundAndAtAHundredMetres) {
  struct SCase {
    const char* name;
    float ground;     // flat terrain height
    float twinFloor;  // the figure's box: floor .. floor + 2
    std::vector<uint32_t> expected;
  };
  // A ray straight down from 50 m: the figure's top at 20 m height lies 30 m
  // along the ray.
  const SCase cases[] = {
      {"ground 20 m along the ray cuts at 22: the figure at 30 is under it", 30.0f, 18.0f, {}},
      {"ground 40 m along the ray: the figure at 30 is taken", 10.0f, 18.0f, {1}},
      {"a figure just within the 2 m margin below the ground", 19.0f, 16.5f, {1}},
  };
  // The ray reaches 2 m past the ground. Ground at 30 is met after 20 m, so the limit is 22 and
  // the twin's top at 30 is missed. Ground at 10 gives 42, and 30 is taken. Ground at 19 gives 33,
  // and the top at 18.5 is met after 31.5, just under the surface but within the margin.
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    Flatten(c.ground);
    CTestVisTwin* twin = Twin(Ref(kGdCategoryFigure, 1), CGeoVector3(10.0f, c.twinFloor, 10.0f));
    const VisPickList picks =
        services->PickEntitiesOnRay(CGeoRay(CGeoVector3(10.0f, 50.0f, 10.0f), CGeoVector3(0.0f, -1000.0f, 0.0f)), 1.0f);
    EXPECT_EQ(Ids(picks), c.expected);
    if (!picks.empty()) {
      EXPECT_EQ(picks[0].visual, twin);
      // The distance is in metres along the ray, although the direction has length 1000: a floor
      // of 18 has its top at 20, and 50 - 20 = 30.
      EXPECT_NEAR(picks[0].distance, 50.0f - (c.twinFloor + 2.0f), 1e-3f);
    }
    // Each round registers the same reference, so the twin goes before the next round; the level
    // ray below also relies on none being left.
    CVisManager::Instance()->DeleteVisual(Ref(kGdCategoryFigure, 1));
  }

  // A level ray over flat ground meets no terrain: 100 m is the limit.
  Flatten(0.0f);
  // The boxes span 9 to 11 in height, around the ray at 10. Measured from x = 10 their near faces
  // are 49.5, 149.5 and 19.5 m away; they are added out of order so that the result shows the
  // sorting.
  Twin(Ref(kGdCategoryFigure, 2), CGeoVector3(60.0f, 9.0f, 10.0f));
  Twin(Ref(kGdCategoryFigure, 3), CGeoVector3(160.0f, 9.0f, 10.0f));
  Twin(Ref(kGdCategoryFigure, 4), CGeoVector3(30.0f, 9.0f, 10.0f));
  const VisPickList level =
      services->PickEntitiesOnRay(CGeoRay(CGeoVector3(10.0f, 10.0f, 10.0f), CGeoVector3(1000.0f, 0.0f, 0.0f)), 1.0f);
  EXPECT_EQ(Ids(level), (std::vector<uint32_t>{4, 2}));  // nearest first, 150 m away is dropped
  // The zero ray of a view without camera meets nothing.
  EXPECT_TRUE(services->PickEntitiesOnRay(CGeoRay(CGeoVector3(10.0f, 10.0f, 10.0f), CGeoVector3()), 1.0f).empty());
  EXPECT_FALSE(services->IntersectTerrain(CGeoRay(CGeoVector3(10.0f, 10.0f, 10.0f), CGeoVector3())).hit);
}

TEST_F(CVisInterfaceServicesTest, OnlyRenderedOpaqueTwinsWithAPickVolumeArePicked) {
  Flatten(0.0f);
  const CGeoRay down(CGeoVector3(10.0f, 50.0f, 10.0f), CGeoVector3(0.0f, -1000.0f, 0.0f));
  struct SCase {
    const char* name;
    uint32_t category;
    float opacity;
    bool rendered;
    bool pickVolume;
    bool picked;
  };
  // The opacity limit for objects lies somewhere above 0.5 and at or below 0.7. It does not apply
  // to figures, as the half-transparent one is still picked.
  const SCase cases[] = {
      {"an opaque object", kGdCategoryObject, 1.0f, true, true, true},
      {"a half-transparent object", kGdCategoryObject, 0.5f, true, true, false},
      {"an object at 0.7", kGdCategoryObject, 0.7f, true, true, true},
      {"a half-transparent figure", kGdCategoryFigure, 0.5f, true, true, true},
      {"a hidden figure", kGdCategoryFigure, 1.0f, false, true, false},
      {"a figure without pick volume", kGdCategoryFigure, 1.0f, true, false, false},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    CTestVisTwin* twin = Twin(Ref(c.category, 7), CGeoVector3(10.0f, 0.0f, 10.0f));
    twin->SetOpacity(c.opacity);
    // A hidden twin stays registered and in place; only its enabled flag is taken away.
    if (!c.rendered) twin->RemoveFlags(kDrwNodeEnabled);
    twin->pickVolume = c.pickVolume;
    EXPECT_EQ(services->PickEntitiesOnRay(down, 1.0f).size(), c.picked ? 1u : 0u);
    // Deleted in each round, so that the count can only be 0 or 1 for the twin under test.
    CVisManager::Instance()->DeleteVisual(Ref(c.category, 7));
  }
  // A node in the scene that is no registered twin has no entity.
  CTestVisTwin loose(*vis->GetScene(), CGeoVector3(10.0f, 0.0f, 10.0f), CGeoVector3(1, 1, 1));
  EXPECT_TRUE(services->PickEntitiesOnRay(down, 1.0f).empty());
}

TEST_F(CVisInterfaceServicesTest, ViewAndScreenRectangleCollectTheTwinsSeen) {
  Flatten(0.0f);
  const SVisPickView view = DownView();
  Twin(Ref(kGdCategoryFigure, 1), CGeoVector3(22.0f, 0.0f, 18.0f));   // the view's centre
  Twin(Ref(kGdCategoryFigure, 2), CGeoVector3(30.0f, 0.0f, 25.0f));   // in view, farther
  Twin(Ref(kGdCategoryFigure, 3), CGeoVector3(22.0f, 0.0f, -20.0f));  // behind the camera
  Twin(Ref(kGdCategoryFigure, 4), CGeoVector3(22.0f, 0.0f, 300.0f));  // beyond 120 m
  // Twin 3 fails on direction and twin 4 on distance, about 300 m, so each limit is tested by a
  // twin of its own.
  EXPECT_EQ(Ids(services->CollectVisualsInFrustum(view, CVisInterfaceServices::kSelectionDistance)),
            (std::vector<uint32_t>{1, 2}));

  const SVisRect viewport{0.0f, 0.0f, 800.0f, 600.0f};
  float x = 0.0f, y = 0.0f;
  // Half way up the twin's box. It shares x = 22 with the camera and its target, so it falls on
  // the middle column at 400; y is not checked, since the metre of height lifts it off the centre.
  Project(view, CGeoVector3(22.0f, 1.0f, 18.0f), x, y);
  EXPECT_NEAR(x, 400.0f, 0.5f);
  EXPECT_EQ(Ids(services->CollectVisualsInScreenRect(view, viewport, {x - 5, y - 5, x + 5, y + 5})),
            (std::vector<uint32_t>{1}));
  // Dragged the other way round, the same rectangle.
  EXPECT_EQ(Ids(services->CollectVisualsInScreenRect(view, viewport, {x + 5, y + 5, x - 5, y - 5})),
            (std::vector<uint32_t>{1}));
  EXPECT_EQ(Ids(services->CollectVisualsInScreenRect(view, viewport, viewport)), (std::vector<uint32_t>{1, 2}));
  // A rectangle that only touches the twin's right edge does not take it.
  float edge = 0.0f;
  // The three bits of c pick the corner: c = 5 gives x = 22.5, y = 0, z = 18.5. The largest
  // projected x over all eight is the twin's right edge on the screen.
  for (int c = 0; c < 8; ++c) {
    float cx = 0.0f, cy = 0.0f;
    Project(view, CGeoVector3((c & 1) ? 22.5f : 21.5f, (c & 2) ? 2.0f : 0.0f, (c & 4) ? 18.5f : 17.5f), cx, cy);
    edge = std::max(edge, cx);
  }
  // The strip begins exactly on that edge. Its 20 pixels also end short of twin 2, which stands 8
  // m further to the right and would otherwise be collected.
  EXPECT_TRUE(services->CollectVisualsInScreenRect(view, viewport, {edge, 0.0f, edge + 20.0f, 600.0f}).empty());
  // Hidden twins are not collected.
  services->HideCategory(kGdCategoryFigure, 1);
  // This same rectangle returned both figures above, so the empty list is due to the hiding.
  EXPECT_TRUE(services->CollectVisualsInScreenRect(view, viewport, viewport).empty());
}

TEST_F(CVisInterfaceServicesTest, HidingACategoryAndShowingItAgainRendersEveryTwinOfIt) {
  CTestVisTwin* a = Twin(Ref(kGdCategoryFigure, 1), CGeoVector3(5, 0, 5));
  CTestVisTwin* scripted = Twin(Ref(kGdCategoryFigure, 2), CGeoVector3(6, 0, 5));
  CTestVisTwin* object = Twin(Ref(kGdCategoryObject, 3), CGeoVector3(7, 0, 5));
  scripted->RemoveFlags(kDrwNodeEnabled);  // a script hid it
  services->HideCategory(kGdCategoryFigure, 1);
  EXPECT_FALSE(a->GetFlags() & kDrwNodeEnabled);
  EXPECT_TRUE(object->GetFlags() & kDrwNodeEnabled);
  // Showing sets the flag on the whole category and does not restore what was there before, so the
  // twin hidden by the script comes back as well.
  services->HideCategory(kGdCategoryFigure, 0);
  EXPECT_TRUE(a->GetFlags() & kDrwNodeEnabled);
  EXPECT_TRUE(scripted->GetFlags() & kDrwNodeEnabled);
}

TEST_F(CVisInterfaceServicesTest, SelectionHighlightsRingsHealthBarsLabelsAndRallyFlagsReachTheTwins) {
  CTestVisTwin* figure = Twin(Ref(kGdCategoryFigure, 1), CGeoVector3(5, 0, 5));
  CTestVisTwin* building = Twin(Ref(kGdCategoryBuilding, 2), CGeoVector3(20, 0, 20));
  const SGdEntityRef noTwin = Ref(kGdCategoryFigure, 99);

  // Without a display the gamma path's factor.
  services->UpdateSelectionHighlight({{1, Ref(kGdCategoryFigure, 1)}, {6, noTwin}});
  EXPECT_FLOAT_EQ(figure->GetHighlightFactor(), 1.4142135f);
  services->UpdateSelectionHighlight({{3, Ref(kGdCategoryFigure, 1)}, {3, Ref(kGdCategoryBuilding, 2)}});
  // With 3 in place of 1 the factor falls back to 1, so a highlight does not outlast the list that
  // asked for it.
  EXPECT_FLOAT_EQ(figure->GetHighlightFactor(), 1.0f);
  EXPECT_EQ(figure->GetSelectionKind(), 3u);
  EXPECT_EQ(building->GetSelectionKind(), 0u);  // buildings keep theirs

  // Unlike the selection kind above, marker kinds do reach buildings.
  services->SetMarkerKinds({{3, Ref(kGdCategoryFigure, 1)}, {5, Ref(kGdCategoryBuilding, 2)}, {4, noTwin}});
  EXPECT_EQ(figure->donut, 3u);
  EXPECT_EQ(building->donut, 5u);
  // A kind of 0 takes the marker away again.
  services->SetMarkerKinds({{0, Ref(kGdCategoryFigure, 1)}});
  EXPECT_EQ(figure->donut, 0u);

  services->SetHealthBars({{Ref(kGdCategoryFigure, 1), 1}, {noTwin, 1}});
  EXPECT_EQ(figure->healthBar, 1u);
  services->ShowRallyPoints({{Ref(kGdCategoryBuilding, 2), 1}});
  EXPECT_EQ(building->rally, 1u);

  // Set before the label is sent, because the label's height builds on it: 2.5 + 0.3 = 2.8.
  figure->overlayOffset = CGeoVector3(0.0f, 2.5f, 0.0f);
  services->UpdateEntityLabels({{u"Hero", 1, Ref(kGdCategoryFigure, 1), 0xFF00FF00u}});
  EXPECT_TRUE(figure->textShown);
  EXPECT_EQ(figure->text, u"Hero");
  EXPECT_FLOAT_EQ(figure->textOffset.y, 2.8f);
  EXPECT_EQ(figure->textColour, 0xFF00FF00u);
  // The 0 in the second field hides the label, even though text is still passed along.
  services->UpdateEntityLabels({{u"Hero", 0, Ref(kGdCategoryFigure, 1), 0}});
  EXPECT_FALSE(figure->textShown);
}

TEST_F(CVisInterfaceServicesTest, AGroupLabelSitsAtItsMembersMeanOrAtItsAnchor) {
  CTestVisTwin* anchor = Twin(Ref(kGdCategoryBuilding, 1), CGeoVector3(10, 0, 10));
  Twin(Ref(kGdCategoryObjectResource, 2), CGeoVector3(14, 0, 10));
  Twin(Ref(kGdCategoryObjectResource, 3), CGeoVector3(14, 0, 16));
  // The label hangs on the anchor's twin, so its offset is relative. The members' mean is (14, 13)
  // in x and z, and less the anchor's (10, 10) that leaves (4, 3).
  services->UpdateGroupLabels({{u"Field", 1, Ref(kGdCategoryBuilding, 1),
                                {Ref(kGdCategoryObjectResource, 2), Ref(kGdCategoryObjectResource, 3)}}});
  EXPECT_TRUE(anchor->textShown);
  EXPECT_FLOAT_EQ(anchor->textOffset.x, 4.0f);
  EXPECT_FLOAT_EQ(anchor->textOffset.z, 3.0f);
  // A group entry carries no colour of its own, and the label comes out opaque white.
  EXPECT_EQ(anchor->textColour, 0xFFFFFFFFu);

  // Members without twins: the label stands at the anchor itself.
  services->UpdateGroupLabels({{u"Field", 1, Ref(kGdCategoryBuilding, 1), {Ref(kGdCategoryObjectResource, 50)}}});
  EXPECT_FLOAT_EQ(anchor->textOffset.x, 0.0f);
  EXPECT_FLOAT_EQ(anchor->textOffset.z, 0.0f);
  services->UpdateGroupLabels({{u"Field", 0, Ref(kGdCategoryBuilding, 1), {}}});
  EXPECT_FALSE(anchor->textShown);
}

TEST(CVisInterfaceHighlightTest, TheLinearDisplayHighlightsByTwoTheGammaDisplayByRootTwo) {
  // Has to come before the loop, while no display has been created.
  EXPECT_FLOAT_EQ(CVisInterfaceServices::SelectionHighlightFactor(), 1.4142135f);  // no display
  struct SCase {
    uint32_t maxShader;
    EDspColorSpace space;
    float factor;
  };
  for (const SCase& c : {SCase{0, kDspColorSpaceLinear, 2.0f}, SCase{0x104, kDspColorSpaceGamma, 1.4142135f}}) {
    // The display lives for one round only, so the second case does not meet the device of the
    // first.
    CTestRecordDisplay display(c.maxShader);
    ASSERT_TRUE(display.CreateDevice(800, 600));
    // Confirms first that the shader level led to the colour space meant here; otherwise the
    // factor would be checked for the wrong path.
    ASSERT_EQ(GetDisplayDriver()->GetColorSpace(), c.space);
    EXPECT_FLOAT_EQ(CVisInterfaceServices::SelectionHighlightFactor(), c.factor);
  }
}

TEST_F(CVisInterfaceServicesTest, WayPointsStandOnTheGroundAndAnEmptyListOnlyDeletes) {
  Flatten(3.0f);
  services->ShowWayPoints({{5.0f, 6.0f}, {10.0f, 12.0f}});
  ASSERT_EQ(services->GetWayPoints().size(), 2u);
  // Refers into a way point that the next ShowWayPoints replaces, so it is read before that call.
  // The points given are x and z, and y = 3 comes from the flattened ground.
  const CGeoVector3& p = services->GetWayPoints()[1]->GetWorldTransform().translation;
  EXPECT_FLOAT_EQ(p.x, 10.0f);
  EXPECT_FLOAT_EQ(p.y, 3.0f);
  EXPECT_FLOAT_EQ(p.z, 12.0f);
  services->ShowWayPoints({{1.0f, 1.0f}});
  // One and not three: each call replaces the earlier list.
  EXPECT_EQ(services->GetWayPoints().size(), 1u);
  services->ShowWayPoints({});
  EXPECT_TRUE(services->GetWayPoints().empty());
}

TEST_F(CVisInterfaceServicesTest, GotoEffectsLiveInTheSceneAndGoWithTheVisualWorld) {
  services->ShowGotoEffect(CGeoVector3(10.0f, 0.0f, 10.0f));
  services->ShowGotoEffect(CGeoVector3(12.0f, 0.0f, 10.0f));
  EXPECT_EQ(services->GetPointEffectCount(), 2u);
  std::vector<CDrwNode*> near;
  vis->GetScene()->CollectInBox(CGeoBox(0, -10, 0, 20, 10, 20), 1u, near);
  ASSERT_EQ(near.size(), 2u);
  // Each stands in a box of 5 m around its point.
  const CGeoBox& box = near[0]->GetBounds().box[kDrwBoundsDrawn];
  // Taken from the node itself, so the check does not depend on which of the two effects the query
  // returned first.
  const CGeoVector3 centre = near[0]->GetWorldTransform().translation;
  EXPECT_EQ(box.min, centre - CGeoVector3(5.0f, 5.0f, 5.0f));
  EXPECT_EQ(box.max, centre + CGeoVector3(5.0f, 5.0f, 5.0f));
  // Tearing the visual world down deletes them (the leak checker watches).
  world.DestroyVisMain();
}

TEST_F(CVisInterfaceServicesTest, ThePreviewFollowsTheGroundInsideTheMapAndStaysAtTheEdge) {
  Flatten(2.0f);
  services->SetPreviewObjectState(1, 1, 0, 0, 1);  // no preview: nothing happens
  services->CreatePreviewObject("base/gfx/objects/missing_house.drs");
  CVisPreviewObject* preview = services->GetPreviewObject();
  ASSERT_NE(preview, nullptr);
  // The expression is zero only if none of the three flags is set.
  EXPECT_FALSE(preview->GetFlags() & (kDrwNodeDrawable | kDrwNodeFogHidden | kDrwNodeShadowMap));
  EXPECT_FLOAT_EQ(preview->GetMaterial().block.diffuse[0], 0.0f);  // black at first

  CGeoTransform t;
  // The height of 50 is there to be ignored: the preview lands at ground 2 + 1 = 3.
  t.translation = CGeoVector3(20.0f, 50.0f, 20.0f);
  services->MovePreviewObject(t);
  // A copy and not a reference, since the moves below compare the preview's position with this
  // earlier one.
  const CGeoVector3 placed = preview->GetWorldTransform().translation;
  EXPECT_FLOAT_EQ(placed.x, 20.0f);
  EXPECT_FLOAT_EQ(placed.y, 3.0f);  // 1 m above the ground

  // The map's width in metres, so width + 1 lies just past the far side. The list also holds a z
  // below zero and an x of exactly 0, which shows that the border itself counts as outside.
  const float width = float(World().GetWorldSizeX()) * CGdWorld::kCellMetres;
  for (const CGeoVector3& outside : {CGeoVector3(width + 1.0f, 0, 20), CGeoVector3(20, 0, -0.5f),
                                     CGeoVector3(0.0f, 0, 20)}) {
    t.translation = outside;
    // A refused move leaves the preview where it last stood; it is not clamped to the edge.
    services->MovePreviewObject(t);
    EXPECT_EQ(preview->GetWorldTransform().translation, placed);
  }

  services->SetPreviewObjectState(0.5f, 1.0f, 0.5f, 0.0f, 1);
  EXPECT_FLOAT_EQ(preview->GetMaterial().block.alpha, 0.5f);
  // The colour is divided between two material terms, so only the sum is fixed: the red of 1.0
  // passed in.
  EXPECT_FLOAT_EQ(preview->GetMaterial().block.diffuse[0] + preview->GetMaterial().block.second[0], 1.0f);
  services->SetPreviewObjectState(0.5f, 0.0f, 1.0f, 0.0f, 0);
  // With a last argument of 0 the alpha of 0.5 passed in is not used and the preview is opaque.
  EXPECT_FLOAT_EQ(preview->GetMaterial().block.alpha, 1.0f);
  // Still the position of the only accepted move, as neither the refused moves nor the state
  // changes touched it.
  EXPECT_NE(preview->GetDebugText().find("PREVIEW OBJECT DEBUG \npos:(20.000000/3.000000/20.000000)"),
            std::string::npos);
  services->DeletePreviewObject();
  EXPECT_EQ(services->GetPreviewObject(), nullptr);
}

TEST_F(CVisInterfaceServicesTest, BlockBitViewsFollowTheirOwnBitOfEachCell) {
  Flatten(1.0f);
  // Flags are set at cell centres in cell units, so (3.5, 4.5) is cell (3, 4). They are set before
  // the views exist, which must therefore pick up flags already present.
  World().SetWorldFlags({3.5f, 4.5f}, 4 | 8);
  World().SetWorldFlags({6.5f, 1.5f}, 4);
  services->CreateGridMarkerViews();
  CVisBlockBits& hand = *services->GetHandBlockBits();
  CVisBlockBits& water = *services->GetWaterBlockBits();
  // Compared with a count over the world, which may hold flagged cells of its own besides these
  // two.
  EXPECT_EQ(hand.GetMarkers().size(), CellsWith(4));
  EXPECT_EQ(water.GetMarkers().size(), CellsWith(8));
  const size_t waterCells = water.GetMarkers().size();
  const CDrwNode* marker = hand.FindMarker(3, 4);
  ASSERT_NE(marker, nullptr);
  // A cell is 1.4 m wide and the marker stands at its centre: 3.5 * 1.4 = 4.9 in x and 4.5 * 1.4 =
  // 6.3 in z, at the ground height of 1.
  EXPECT_FLOAT_EQ(marker->GetWorldTransform().translation.x, 3.5f * 1.4f);
  EXPECT_FLOAT_EQ(marker->GetWorldTransform().translation.y, 1.0f);
  EXPECT_FLOAT_EQ(marker->GetWorldTransform().translation.z, 4.5f * 1.4f);

  // Clearing bit 4 leaves the water marker of the same cell.
  World().ClearWorldFlags({3.5f, 4.5f}, 4);
  EXPECT_EQ(hand.FindMarker(3, 4), nullptr);
  // The cell held 4 | 8, and each view follows its own bit alone.
  EXPECT_NE(water.FindMarker(3, 4), nullptr);
  // Setting bit 8 again makes no second marker.
  World().SetWorldFlags({3.5f, 4.5f}, 8);
  EXPECT_EQ(water.GetMarkers().size(), waterCells);
  World().SetWorldFlags({9.5f, 9.5f}, 8);
  // A new flag shows up at once, without another call to the services.
  EXPECT_NE(water.FindMarker(9, 9), nullptr);

  services->UpdateBlockBits(0);
  EXPECT_TRUE(hand.GetMarkers().empty());
  // Hiding empties the marker lists, though the two views themselves stay, so the references taken
  // above remain usable.
  EXPECT_TRUE(water.GetMarkers().empty());
  World().SetWorldFlags({1.5f, 1.5f}, 4);  // while hidden: nothing
  EXPECT_TRUE(hand.GetMarkers().empty());
  services->UpdateBlockBits(1);
  // Set while the views were hidden, so showing them has to read the world's flags afresh and not
  // bring back the old markers.
  EXPECT_NE(hand.FindMarker(1, 1), nullptr);
  EXPECT_EQ(hand.GetMarkers().size(), CellsWith(4));
  EXPECT_EQ(water.GetMarkers().size(), CellsWith(8));
}

TEST_F(CVisInterfaceServicesTest, HeightFieldMarkersMoveForEditsNineCellsAwayNotTwelve) {
  services->CreateGridMarkerViews();
  CVisAviaticHeightmapView& view = *services->GetHeightmapView();
  EXPECT_TRUE(view.GetMarkers().empty());  // hidden at first
  services->ShowHeightmapView(1);
  // One marker for each cell of the world.
  const uint32_t cells = uint32_t(World().GetWorldSizeX()) * World().GetWorldSizeY();
  EXPECT_EQ(view.GetMarkers().size(), cells);
  // Heights are kept by value, since the markers are looked up again after the edit.
  const float before8 = view.FindMarker(8, 5)->GetWorldTransform().translation.y;
  const float before11 = view.FindMarker(11, 5)->GetWorldTransform().translation.y;
  // These markers stand at the cell's corner, 8 * 1.4 = 11.2, where the block markers stand at its
  // centre.
  EXPECT_FLOAT_EQ(view.FindMarker(8, 5)->GetWorldTransform().translation.x, 8 * 1.4f);

  // The flying field rises everywhere; an edit of cell (20, 5) tells the view.
  CTrnHeightField& flying = World().EditAviaticHeightField();
  // The whole field is raised, but only a region around cell 20 is reported. A marker's height
  // then tells whether the report reached it: 20 - 11 = 9 cells is within reach and 20 - 8 = 12 is
  // not, so that marker keeps its old height.
  for (uint32_t row = 0; row < flying.GetRows(); ++row)
    for (uint32_t column = 0; column < flying.GetColumns(); ++column) flying.Sample(column, row) += 5.0f;
  flying.UpdateMaxima();
  view.OnRegionChanged(&World(), 20, 5, 21, 6, 0);
  EXPECT_FLOAT_EQ(view.FindMarker(11, 5)->GetWorldTransform().translation.y, before11 + 5.0f);  // 9 cells away
  EXPECT_FLOAT_EQ(view.FindMarker(8, 5)->GetWorldTransform().translation.y, before8);  // 12 cells away
  view.OnRegionChanged(&World(), 20, 5, 21, 6, 1);  // texture edits move nothing
  services->ShowHeightmapView(0);
  EXPECT_TRUE(view.GetMarkers().empty());
}

}  // namespace
