// Zones, portal points and water: stored shapes and versions, names made
// unique, and the water's fills and placement test on a small height field.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "base/DbgLogger.h"
#include "gd/world/GdEntityZone.h"
#include "gd/world/GdPortalPoint.h"
#include "gd/world/GdWater.h"
#include "geo/TrnHeightField.h"
#include "content/GdSimHarness.h"
#include "support/GdTestEntityRecord.h"
#include "content/TempFolder.h"

namespace {

// The record of an entity with its own block replaced: the positioned
// record (the whole record less `ownSize` bytes), then `block`.
std::string WithBlock(const std::string& record, size_t ownSize, const std::string& block) {
  return record.substr(0, record.size() - ownSize) + block;
}

template <class Fn>
std::string Bytes(Fn&& write) {
  CBaseMemoryStreamOutput out;
  write(out);
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

void WriteShape(CBaseStreamOutput& out, uint32_t useSphere, const CGeoBox& box, float radius) {
  StreamWrite<uint32_t>(out, useSphere);
  for (float v : {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z}) StreamWrite<float>(out, v);
  for (float v : {radius, 0.0f, 0.0f, 0.0f}) StreamWrite<float>(out, v);
}

constexpr size_t kShapeSize = 4 + 24 + 16;

class GdZoneWaterTest : public ::testing::Test {
 protected:
  GdZoneWaterTest() : sim(Flat()) {
    for (uint32_t j = 0; j <= 64; ++j) {
      for (uint32_t i = 0; i <= 64; ++i) sim.World().EditHeightField().Sample(i, j) = 10.0f;
    }
  }
  static CGdSimHarness::SOptions Flat() {
    CGdSimHarness::SOptions options;
    options.hills = 0.0f;
    return options;
  }
  uint8_t Flags(int32_t i, int32_t j) const { return sim.World().GetWorldFlag(i, j); }
  // A record read back through the entity factory, registered.
  template <class T>
  T* Reload(const std::string& record, uint32_t mode) {
    return dynamic_cast<T*>(GdTestLoadEntity(record, mode).entity);
  }

  mutable CGdSimHarness sim;
};

TEST_F(GdZoneWaterTest, StoredBoxesAreCentredOnlyWhenAbsolute) {
  struct SCase {
    CGeoBox stored;
    CGeoBox loaded;
  } cases[] = {
      {{10, 0, 20, 14, 3, 26}, {-2, 0, -3, 2, 3, 3}},
      {{-2, 0, -3, 2, 3, 3}, {-2, 0, -3, 2, 3, 3}},
      {{-1, 0, 5, 3, 1, 9}, {-1, 0, 5, 3, 1, 9}},
  };
  auto* zone = sim.Spawn<CGdEntityScriptZone>(CGeoVector3{20, 10, 20}, CGeoBox{});
  const std::string record = GdTestSaveEntity(*zone, kGdModeMap);
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.stored.min.x);
    const std::string stored = WithBlock(record, 1 + kShapeSize, Bytes([&](CBaseStreamOutput& out) {
                                           StreamWrite<uint8_t>(out, 1);
                                           WriteShape(out, 0, c.stored, 1.0f);
                                         }));
    std::unique_ptr<CGdEntityScriptZone> read(Reload<CGdEntityScriptZone>(stored, kGdModeMap));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetBox().min, c.loaded.min);
    EXPECT_EQ(read->GetBox().max, c.loaded.max);
    EXPECT_EQ(read->GetBoundingBox().max, c.loaded.max);
  }
  // A sphere's box is the cube of its radius, whatever Box holds.
  const std::string sphere = WithBlock(record, 1 + kShapeSize, Bytes([&](CBaseStreamOutput& out) {
                                         StreamWrite<uint8_t>(out, 1);
                                         WriteShape(out, 1, {10, 0, 20, 14, 3, 26}, 6.0f);
                                       }));
  std::unique_ptr<CGdEntityScriptZone> read(Reload<CGdEntityScriptZone>(sphere, kGdModeMap));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetBoundingBox().min, CGeoVector3(-6, -6, -6));
  EXPECT_EQ(read->GetBoundingBox().max, CGeoVector3(6, 6, 6));
  EXPECT_TRUE(read->Contains(25.9f, 20.0f, 0.0f));
  EXPECT_FALSE(read->Contains(26.1f, 20.0f, 0.0f));
}

TEST_F(GdZoneWaterTest, RecordsReadBackAndUnknownVersionsEndTheLoad) {
  auto* music = sim.Spawn<CGdEntityMusicZone>(CGeoVector3{5, 0, 5}, SGdZoneSphere{4.0f}, "open", "loop");
  music->SetMusicSet(1, {"o2", "a2", "l2", "al2"});
  music->SetDayTimeWindow(0.25f, 0.75f);
  auto* atmo = sim.Spawn<CGdEntityAtmoZone>(CGeoVector3{5, 0, 5}, CGeoBox{-1, 0, -1, 1, 1, 1}, "forest");
  atmo->SetAtmoTypes("forest", "night");
  auto* script = sim.Spawn<CGdEntityScriptZone>(CGeoVector3{5, 0, 5}, SGdZoneSphere{2.0f});
  auto* point = sim.Spawn<CGdPortalPoint>(CGeoVector3{5, 0, 5});
  point->SetName("Gate", true);
  CGdEntity* entities[] = {music, atmo, script, point};
  for (CGdEntity* e : entities) {
    for (uint32_t mode : {kGdModeMap, kGdModeSavegame}) {
      SCOPED_TRACE(std::to_string(e->GetCategory()) + " mode " + std::to_string(mode));
      const std::string saved = GdTestSaveEntity(*e, mode);
      if (mode == kGdModeSavegame) sim.Registry().UnregisterEntity(e);
      const SGdTestLoadedEntity loaded = GdTestLoadEntity(saved, mode);
      std::unique_ptr<CGdEntity> copy(loaded.entity);
      EXPECT_EQ(loaded.read, saved.size());
      EXPECT_EQ(GdTestSaveEntity(*copy, mode), saved);
      copy.reset();
      if (mode == kGdModeSavegame) sim.Registry().RegisterEntity(e);
    }
  }
  // Unlisted versions would misread the rest of the stream: they throw.
  const std::string zone = GdTestSaveEntity(*script, kGdModeMap);
  std::string bad = zone;
  bad[zone.size() - 1 - kShapeSize] = 2;
  EXPECT_EQ(GdTestEntityLoadError(bad, kGdModeMap),
            "CGdEntityScriptZone::CGdEntityScriptZone: mapfile: wrong version! (Version: 2)");
  const std::string named = GdTestSaveEntity(*point, kGdModeSavegame);
  bad = named;
  bad[named.size() - 1 - 4 - 4] = 7;
  EXPECT_EQ(GdTestEntityLoadError(bad, kGdModeSavegame),
            "CGdPortalPoint::CGdPortalPoint: savefile: wrong version! (Version: 7)");
}

TEST_F(GdZoneWaterTest, OldMusicAndAtmosphereRecordsFillTheNewerFields) {
  auto* music = sim.Spawn<CGdEntityMusicZone>(CGeoVector3{5, 0, 5}, SGdZoneSphere{4.0f}, "x", "y");
  const std::string record = GdTestSaveEntity(*music, kGdModeMap);
  // Version 3: the version, the shape, three floats and eight texts of one letter.
  const size_t ownSize = 1 + kShapeSize + 12 + 8 * 5;
  const std::string v1 = WithBlock(record, ownSize, Bytes([&](CBaseStreamOutput& out) {
                                     StreamWrite<uint8_t>(out, 1);
                                     WriteShape(out, 1, {}, 3.0f);
                                     StreamWriteString(out, std::string("open"));
                                     StreamWriteString(out, std::string("loop"));
                                   }));
  std::unique_ptr<CGdEntityMusicZone> read(Reload<CGdEntityMusicZone>(v1, kGdModeMap));
  ASSERT_NE(read, nullptr);
  const SGdMusicSet expected{"open", "open", "loop", "loop"};
  EXPECT_TRUE(read->GetMusicSet(0).Equals(expected));
  EXPECT_FALSE(read->GetMusicSet(1).Differs(expected));
  EXPECT_EQ(read->GetDayTimeStart(), 0.0f);
  EXPECT_EQ(read->GetDayTimeEnd(), 1.0f);
  EXPECT_EQ(read->GetSecondSetChance(), 1.0f);
}

TEST_F(GdZoneWaterTest, PortalPointNamesInUseGetZAppended) {
  sim.Spawn<CGdPortalPoint>(CGeoVector3{1, 0, 1})->SetName("GATE", true);
  sim.Spawn<CGdPortalPoint>(CGeoVector3{2, 0, 2})->SetName("GATEZ", true);
  auto* point = sim.Spawn<CGdPortalPoint>(CGeoVector3{3, 0, 3});
  point->SetName("Gate", false);
  EXPECT_EQ(point->GetName(), "GateZZ");
  EXPECT_EQ(CGdPortalPoint::FindByName("gatezz"), point);
  EXPECT_EQ(CGdPortalPoint::FindByName("Nowhere"), nullptr);
  float x = 0.0f, y = 0.0f;
  ASSERT_TRUE(GdFindStartLocation("GATEZZ", x, y));
  EXPECT_EQ(x, 3.0f);
  EXPECT_EQ(y, 3.0f);
  EXPECT_FALSE(GdFindStartLocation("Nowhere", x, y));
}

// --- water ----------------------------------------------------------------------------

class CWaterWarnLog {
 public:
  CWaterWarnLog() {
    tmp.WriteFile("logconfig.xml",
                  "<config><log><rules><rule module=\"*\" warnlevel=\"INFO\" output=\"CONSOLE\"/></rules></log></config>");
    CDbgLogger::Destroy();
    CDbgLogger::Instance()->ClearHistory();
  }
  ~CWaterWarnLog() { CDbgLogger::Destroy(); }
  size_t Count(const std::string& text) const {
    CDbgLogger* log = CDbgLogger::Instance();
    size_t n = 0;
    for (size_t i = 0; i < log->GetHistoryCount(); ++i) n += log->GetHistoryLine(i).find(text) != std::string::npos;
    return n;
  }

 private:
  CTestTempFolder tmp{true};
  CTestWorkingFolder cwd{tmp.Path()};
};

SGdWaterDescription Level(float level) {
  SGdWaterDescription d;
  d.WaterLevel = level;
  d.ColorParameterSet = "Lake1";
  d.WaveParameterSet = "default";
  return d;
}

// The water block of Level(): version, level, kind, three texts, id.
constexpr size_t kWaterBlock = 1 + 4 + 1 + (4 + 5) + 4 + (4 + 7) + 2;

// A water block of another version after the positioned record.
std::string OtherWater(const std::string& record, uint8_t version, uint8_t kind) {
  const uint8_t layout = version & 0x7F;
  return WithBlock(record, kWaterBlock, Bytes([&](CBaseStreamOutput& out) {
                     StreamWrite<uint8_t>(out, version);
                     StreamWrite<float>(out, 9.0f);
                     StreamWrite<uint8_t>(out, kind);
                     if (layout >= 2) StreamWriteString(out, std::string("Lake1"));
                     if (layout >= 4) StreamWriteString(out, std::string("lava"));
                     if (layout >= 2) StreamWriteString(out, std::string("waves"));
                     if (layout == 5) StreamWrite<uint16_t>(out, 0);
                   }));
}

TEST_F(GdZoneWaterTest, WaterVersionsAndTheLegacyMark) {
  // A level under the ground: no cell is covered, the records alone count.
  auto* water = sim.Spawn<CGdWater>(CGeoVector3{20, 0, 20}, Level(9.0f), 5);
  const std::string record = GdTestSaveEntity(*water, kGdModeMap);
  const size_t at = record.size() - kWaterBlock;
  ASSERT_EQ(static_cast<uint8_t>(record[at]), 5);
  struct SCase {
    uint8_t version;
    uint8_t saved;
    bool legacy;
  } cases[] = {{1, 133, true}, {2, 133, true}, {3, 5, false}, {4, 5, false}, {5, 5, false}, {133, 133, true}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(int(c.version));
    std::unique_ptr<CGdWater> read(Reload<CGdWater>(OtherWater(record, c.version, 2), kGdModeMap));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->IsLegacy(), c.legacy);
    EXPECT_EQ(static_cast<uint8_t>(GdTestSaveEntity(*read, kGdModeMap)[at]), c.saved);
    if (c.version == 1) {
      EXPECT_EQ(read->GetDescription().ColorParameterSet, "Lake2");
      EXPECT_EQ(read->GetDescription().WaveParameterSet, "default");
    }
  }
  std::unique_ptr<CGdWater> odd(Reload<CGdWater>(OtherWater(record, 1, 9), kGdModeMap));
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(odd->GetDescription().ColorParameterSet, "default");
  for (uint8_t version : {0, 6, 127}) {
    EXPECT_EQ(GdTestEntityLoadError(OtherWater(record, version, 0), kGdModeMap),
              "CGdWater::CGdWater: mapfile: wrong version!");
  }
}

TEST_F(GdZoneWaterTest, FillsCoverTheHollowByDepthAndClearOnDestruction) {
  CTrnHeightField& field = sim.World().EditHeightField();
  // Modern rule: one lowered corner makes the four cells around it wet;
  // 0.3 m below the level is shallow, 0.6 m deep.
  field.Sample(11, 11) = 9.65f;
  field.Sample(21, 21) = 9.35f;
  auto* shallow = sim.Spawn<CGdWater>(CGeoVector3{10.5f * 1.4f, 0, 10.5f * 1.4f}, Level(9.95f), 5);
  EXPECT_TRUE(CGdWater::IsPlacable(20.5f * 1.4f, 20.5f * 1.4f, 9.95f, 5));
  auto* deep = sim.Spawn<CGdWater>(CGeoVector3{20.5f * 1.4f, 0, 20.5f * 1.4f}, Level(9.95f), 5);
  int wet = 0;
  for (int32_t j = 0; j < 64; ++j) {
    for (int32_t i = 0; i < 64; ++i) wet += (Flags(i, j) & kGdWorldFlagWater) != 0;
  }
  EXPECT_EQ(wet, 8);
  EXPECT_EQ(Flags(10, 10) & 3, 1);
  EXPECT_EQ(Flags(11, 11) & 3, 1);
  EXPECT_EQ(Flags(20, 21) & 3, 3);
  EXPECT_EQ(sim.World().GetWaterMap().GetId(20, 21), deep->GetWaterId());
  EXPECT_NE(shallow->GetWaterId(), deep->GetWaterId());
  // Another body's cells are refused.
  EXPECT_FALSE(CGdWater::IsPlacable(20.5f * 1.4f, 20.5f * 1.4f, 9.95f, 5));
  delete deep;
  EXPECT_EQ(Flags(20, 21) & 3, 0);
  EXPECT_EQ(sim.World().GetWaterMap().GetId(20, 21), 0);
  EXPECT_EQ(Flags(10, 10) & 3, 1);

  // Legacy rule: only the cell of the lowered corner.
  field.Sample(40, 40) = 9.0f;
  auto* legacy = sim.Spawn<CGdWater>(CGeoVector3{40.5f * 1.4f, 0, 40.5f * 1.4f}, Level(9.95f), 2);
  EXPECT_EQ(Flags(40, 40) & 3, 3);
  EXPECT_EQ(Flags(39, 40) & 3, 0);
  EXPECT_EQ(Flags(39, 39) & 3, 0);
  (void)legacy;
}

TEST_F(GdZoneWaterTest, AFillTellsThePathGridItsDeepCellsAsOneArea) {
  // Three corners 0.6 m low: the eight cells around them turn deep water,
  // and the path grid hears of them once, as the rectangle they span (a
  // running game rebuilds its sectors for every area it is told).
  CTrnHeightField& field = sim.World().EditHeightField();
  for (uint32_t i = 30; i <= 32; ++i) field.Sample(i, 30) = 9.35f;
  sim.PathGrid().updates.clear();
  sim.Spawn<CGdWater>(CGeoVector3{30.5f * 1.4f, 0, 30.5f * 1.4f}, Level(9.95f), 5);
  int deep = 0;
  for (int32_t j = 0; j < 64; ++j) {
    for (int32_t i = 0; i < 64; ++i) deep += (Flags(i, j) & 3) == 3 && sim.World().GetBlockMerged().Get(i, j);
  }
  EXPECT_EQ(deep, 8);
  EXPECT_EQ(sim.PathGrid().updates, (std::vector<CTestPathGrid::SUpdate>{{29, 29, 33, 31, 1}}));
}

TEST_F(GdZoneWaterTest, PlacementIsRefusedAtTheEdgeAndOverFigures) {
  CWaterWarnLog log;
  EXPECT_FALSE(CGdWater::IsPlacable(30.0f, 30.0f, 11.0f, 5));
  EXPECT_EQ(log.Count("CGdWater::IsPlacable: position out of bounds (Coord: "), 1u);
  EXPECT_FALSE(CGdWater::IsPlacable(30.0f, 30.0f, 11.0f, 1));
  EXPECT_EQ(log.Count("position out of bounds"), 2u);

  sim.World().EditHeightField().Sample(30, 30) = 9.0f;
  const float x = 30.2f * 1.4f;
  EXPECT_TRUE(CGdWater::IsPlacable(x, x, 9.5f, 2));
  sim.Spawn<CTestFigure>(CGeoVector3{x + 0.3f, 9.0f, x});
  sim.Spawn<CTestFigure>(CGeoVector3{x - 0.3f, 9.0f, x});
  EXPECT_FALSE(CGdWater::IsPlacable(x, x, 9.5f, 2));
  EXPECT_EQ(log.Count("CGdWater::IsPlacable: entity hit during check (Entity: "), 2u);
}

TEST_F(GdZoneWaterTest, NewIdsFollowTheCounterAndSkipLoadedIds) {
  auto* water = sim.Spawn<CGdWater>(CGeoVector3{20, 0, 20}, Level(9.0f), 5);
  // Map records bring their body ids, not their entity ids.
  std::string record = GdTestSaveEntity(*water, kGdModeMap);
  delete water;
  std::vector<std::unique_ptr<CGdEntity>> loaded;
  for (uint16_t id : {3, 9}) {
    record[record.size() - 2] = char(id);
    loaded.emplace_back(GdTestLoadEntity(record, kGdModeMap).entity);
  }
  // The world's counter as a savegame left it.
  CGdWorldWaterMap& map = sim.World().GetWaterMap();
  std::string state = Bytes([&](CBaseStreamOutput& out) { map.Save(out); });
  state[state.size() - 2] = 2;
  CBaseMemoryStreamInput in(state.data(), static_cast<uint32_t>(state.size()), false);
  map.Load(in);
  EXPECT_EQ(sim.Spawn<CGdWater>(CGeoVector3{20, 0, 20}, Level(9.0f), 5)->GetWaterId(), 4);
  for (int i = 0; i < 4; ++i) sim.Spawn<CGdWater>(CGeoVector3{20, 0, 20}, Level(9.0f), 5);
  EXPECT_EQ(sim.Spawn<CGdWater>(CGeoVector3{20, 0, 20}, Level(9.0f), 5)->GetWaterId(), 10);
}
}  // namespace
