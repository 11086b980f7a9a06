/*
 * Builds world records byte by byte, loads them through the stream constructor of CGdWorld and
 * compares what comes out of its getters, Save, DumpDesync and ComputeChecksum. Other tests start
 * from a fresh world, change cells through direct setters or a CGdWorldRegion, and then look at
 * the merged blocking, the path grid and the listeners. The path grid and the spatial index are
 * reached through global getters, so the world tests run inside a fixture that installs a test
 * path grid first and destroys it afterwards. Several expectations are exact floats or exact
 * bytes, so a change in the order of arithmetic or of stream writes shows up here.
 */
#include "gd/world/GdWorld.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

#include "base/BaseChecksum32.h"
#include "base/BaseMemoryStream.h"
#include "base/GeoTransform.h"
#include "gd/core/GdListenerLoadSave.h"
#include "geo/GeoMesh.h"
#include "geo/TrnHeightField.h"
#include "content/GdSimHarness.h"
#include "content/GdTestPlugins.h"
#include "support/TestFreshChecksum.h"
#include "support/TestTextOutput.h"

namespace {

// How a stored world record is laid out, and what may be wrong with it.
struct SRecord {
  // Mode 1 writes a map record and mode 2 a savegame record. The two number their versions
  // separately: the tests load 11 to 14 for maps and 4 to 5 for savegames, so a mode 2 case must
  // set the version as well.
  uint32_t mode = 1;
  uint8_t version = 14;
  uint16_t x = 8, y = 8;
  uint32_t slots = 32;
  uint8_t type = 2;
  // The three sizes below are kept apart from x and y so that a single grid can contradict the
  // header while the stream itself stays well formed.
  uint32_t flagsWidth = 8;
  uint32_t fieldSize = 8;
  uint32_t grassSize = 8;
  float extentX = 3.5f, extentY = 4.5f;  // savegames only
};

std::string Bytes(const CBaseMemoryStreamOutput& out) {
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

// The writes must follow the order in which the CGdWorld constructor reads, because the stream has
// no field names to resynchronise on. The few marked cells, such as the height of 5 at (3, 3), are
// what the loading tests look for later.
std::string WorldRecord(const SRecord& r) {
  CBaseMemoryStreamOutput out;
  // The common entity block: no aspects (map); id, no abilities, spells,
  // triggers or aspects (savegame).
  StreamWrite<uint8_t>(out, 2);
  if (r.mode == 2) {
    StreamWrite<uint32_t>(out, 77);
    StreamWrite<uint16_t>(out, 0);
    StreamWrite<uint16_t>(out, 0);
    StreamWrite<uint8_t>(out, 1);
    StreamWrite<uint16_t>(out, 0);
  }
  StreamWrite<uint16_t>(out, 0);
  StreamWrite<uint8_t>(out, r.version);
  if (r.mode == 2) StreamWriteString(out, "maps/test.map");
  StreamWrite<uint16_t>(out, r.x);
  StreamWrite<uint16_t>(out, r.y);
  if (r.mode == 2) {
    StreamWrite<float>(out, r.extentX);
    StreamWrite<float>(out, r.extentY);
  }
  // Savegames carry the music block in both versions loaded here, maps only from version 12 on.
  // The atmosphere names after it are written for maps alone, from version 13.
  if (r.mode == 2 || r.version >= 12) {
    StreamWriteString(out, "loop");
    StreamWriteString(out, "opener");
    StreamWrite<int32_t>(out, 1);
  }
  if (r.mode == 1 && r.version >= 13) {
    for (const char* name : {"day", "d2", "night", "n2"}) StreamWriteString(out, name);
  }
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(r.slots));
  for (uint32_t i = 0; i < r.slots; ++i) {
    StreamWriteString(out, "tex" + std::to_string(i));
    // Odd slots are blocking. The type grid is filled with type 2 by default, whose slot is not,
    // so the only blocked cell comes from the bit grid at (1, 1).
    StreamWrite<uint32_t>(out, i % 2);
  }
  CGdBitGrid blocked(r.x, r.y);
  blocked.Set(1, 1, true);
  blocked.Save(out);
  CGdByteGrid(r.x, r.y, r.type).Save(out);
  CGdByteGrid flags(r.flagsWidth, r.y);
  flags.Set(2, 3, kGdWorldFlagWater);
  flags.Save(out);
  CTrnHeightField heights(r.fieldSize, r.fieldSize);
  heights.Sample(3, 3) = 5.0f;
  // Sample changes only the height itself, so the maxima are refreshed before the field is saved.
  heights.UpdateMaxima();
  heights.Save(out);
  CTrnHeightField(r.fieldSize, r.fieldSize).Save(out);
  CGdGrass(r.grassSize, r.grassSize).Save(out);
  // The water map closes the record, and only in the newest version of either mode. Older records
  // simply end after the grass.
  const bool waterMap = r.mode == 1 ? r.version == 14 : r.version == 5;
  if (waterMap) {
    CGdWorldWaterMap water(r.x, r.y);
    water.SetId(2, 3, 9);
    water.Save(out);
  }
  return Bytes(out);
}

class GdWorldTest : public ::testing::Test {
 protected:
  GdWorldTest() {
    // This runs after both members are built, so the harness starts with the plugins as they were.
    // Worlds are created later, in the test bodies, and those get the CTestPathGrid that the
    // static_casts below depend on.
    plugins.Edit([](SGdPlugins& p) { p.createPathGrid = &CTestPathGrid::Create; });
  }
  ~GdWorldTest() override { GdDestroyPathGrid(); }

  std::unique_ptr<CGdWorld> Load(const std::string& bytes, uint32_t mode, CGdListenerLoadSaveLoad* load = nullptr) {
    CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    auto world = std::make_unique<CGdWorld>(in, mode, load);
    // The constructor has to consume the record to its last byte. Bytes left over would mean that
    // reader and writer disagree about the layout even if the fields looked right.
    EXPECT_TRUE(in.IsEof());
    return world;
  }
  // A world's record as the entity factory reads it: after the category and
  // sub-category.
  static std::string Record(CGdWorld& world, uint32_t mode, CGdListenerLoadSaveSave* save = nullptr) {
    CBaseMemoryStreamOutput out;
    world.Save(out, mode, save);
    const std::string all = Bytes(out);
    // The length is given explicitly because the text contains zero bytes; without it the string
    // would end after the first character. Cutting these 8 bytes off yields exactly what Load
    // accepts.
    EXPECT_EQ(all.substr(0, 8), std::string("\x08\0\0\0\0\0\0\0", 8));
    return all.substr(8);
  }
  static std::string Dump(CGdWorld& world) {
    CTestTextOutput out;
    world.DumpDesync(out);
    return out.Text();
  }
  static uint32_t Crc(CGdWorld& world) {
    CBaseChecksum32 crc;
    world.ComputeChecksum(crc);
    return crc.GetValue();
  }

  // Members are built in this order and destroyed in reverse, so the plugin scope outlives the
  // harness. The harness makes no world of its own, since the tests supply theirs.
  CTestPluginScope plugins;
  CGdSimHarness sim{CGdSimHarness::SOptions{.sizeX = 8, .sizeY = 8, .world = false}};
};

// Pins the defaults that follow from the size alone. With 16 by 8 cells of 1.4 m, the spatial
// index reaches 32 m past the map on each side, and the grass density grid has a quarter of the
// cell columns, 16 / 4 = 4.
TEST_F(GdWorldTest, ANewWorld) {
  CGdWorld world(16, 8);
  EXPECT_EQ(world.GetWorldSizeXMeter(), 16 * 1.4f);
  EXPECT_EQ(world.GetWorldSizeYMeter(), 8 * 1.4f);
  EXPECT_EQ(world.GetWorldBox(), CGeoBox(0, 0, 0, 16 * 1.4f, 1000, 8 * 1.4f));
  EXPECT_EQ(world.GetTerrainTexture(0).Name, "base/gfx/terrain/westguards/terrain_westguards_01");
  // Texture names count from one while slots count from zero, so slot 31 ends in 32.
  EXPECT_EQ(world.GetTerrainTexture(31).Name, "base/gfx/terrain/westguards/terrain_westguards_32");
  EXPECT_EQ(world.GetTerrainTexture(31).Blocked, 0u);
  EXPECT_EQ(world.GetHeightField().GetColumns(), 16u);
  EXPECT_EQ(world.GetWaterLevel().GetRows(), 8u);
  EXPECT_EQ(world.GetGrass().GetDensityGrid(0).GetWidth(), 4u);
  EXPECT_EQ(world.GetWaterMap().GetWidth(), 16u);
  EXPECT_EQ(world.GetMusicWaitForCutScene(), 0);
  EXPECT_EQ(GetGdSpatialIndex()->GetBox(), CGeoBox(-32, 0, -32, 16 * 1.4f + 32, 655.35f, 8 * 1.4f + 32));
  auto& grid = *static_cast<CTestPathGrid*>(GetGdPathGrid());
  EXPECT_EQ(grid.sizeX, 16u);
  // The path grid holds the address of the world's merged grid and not a copy, so later blocking
  // changes are visible through that pointer.
  EXPECT_EQ(grid.grid, &world.GetBlockMerged());
  const CGdTarget target = world.GetTarget();
  EXPECT_EQ(target.ref, (SGdEntityRef{kGdCategoryWorld, 0, world.GetId()}));
  EXPECT_EQ(world.GetTeam(), 255);
  EXPECT_EQ(Dump(world).substr(0, 13), "# CGdWorld #\n");
}

// Fields that a version lacks must come out as empty or zero: version 12 has music but no
// atmosphere names, version 13 has both but no water ids. The water map still gets its full width.
TEST_F(GdWorldTest, MapRecordsOfEveryVersionLoadAndSaveAsVersion14) {
  for (uint8_t version : {11, 12, 13, 14}) {
    SCOPED_TRACE(int(version));
    auto world = Load(WorldRecord({.version = version}), 1);
    EXPECT_EQ(world->GetWorldSizeX(), 8);
    EXPECT_EQ(world->GetWorldSizeXMeter(), 8 * 1.4f);  // computed, never stored in maps
    EXPECT_EQ(world->GetMapName(), "");
    EXPECT_EQ(world->GetMusicLoop(), version >= 12 ? "loop" : "");
    EXPECT_EQ(world->GetMusicWaitForCutScene(), version >= 12 ? 1 : 0);
    EXPECT_EQ(world->GetAtmosphereNames()[2], version >= 13 ? "night" : "");
    EXPECT_EQ(world->GetWaterMap().GetId(2, 3), version == 14 ? 9 : 0);
    EXPECT_EQ(world->GetWaterMap().GetWidth(), 8u);
    EXPECT_EQ(world->GetTerrainTexture(5), (SGdTerrainTexture{"tex5", 1}));
    EXPECT_EQ(world->GetHeightAt(3 * 1.4f, 3 * 1.4f), 5.0f);
    EXPECT_TRUE(world->GetBlockMerged().Get(1, 1));
    EXPECT_EQ(world->GetWorldFlags().Get(2, 3), kGdWorldFlagWater);

    const std::string saved = Record(*world, 1);
    // In a map record the version follows one byte and one 16-bit number of the entity block,
    // which puts it at index 3.
    EXPECT_EQ(uint8_t(saved[3]), 14);
    auto again = Load(saved, 1);
    // The comparison is with the first save and not with the input, because an older input is
    // upgraded on saving. Once upgraded, loading and saving again must not change a byte.
    EXPECT_EQ(Record(*again, 1), saved);
    EXPECT_EQ(Crc(*again), Crc(*world));
    EXPECT_EQ(again->GetAtmosphereNames(), world->GetAtmosphereNames());
  }
}

TEST_F(GdWorldTest, SavegameRecordsKeepNameExtentsAndIds) {
  for (uint8_t version : {4, 5}) {
    SCOPED_TRACE(int(version));
    auto world = Load(WorldRecord({.mode = 2, .version = version}), 2);
    EXPECT_EQ(world->GetId(), 77u);
    EXPECT_EQ(world->GetMapName(), "maps/test.map");
    // The stored 3.5 deliberately differs from 8 * 1.4 = 11.2, so a constructor that computed the
    // extent would be caught.
    EXPECT_EQ(world->GetWorldSizeXMeter(), 3.5f);  // read, not computed
    EXPECT_EQ(world->GetWorldSizeYMeter(), 4.5f);
    EXPECT_EQ(world->GetWaterMap().GetId(2, 3), version == 5 ? 9 : 0);
    const std::string saved = Record(*world, 2);
    auto again = Load(saved, 2);
    EXPECT_EQ(Record(*again, 2), saved);
    EXPECT_EQ(Dump(*again), Dump(*world));
  }
}

TEST_F(GdWorldTest, TheWorldsListenerListIsRelinkedThroughTheSavegame) {
  struct CListener : CGdWorldListener {
  } listener;
  CGdWorld world(8, 8);
  world.AddWorldListener(&listener, "test");
  EXPECT_EQ(world.GetListeners().GetCount(), 1u);  // also an entity listener
  CGdListenerLoadSaveSave save;
  const std::string record = Record(world, 2, &save);
  save.SaveSinkInfo(&listener, "listener");
  // The link stream is built after the world has been saved and the listener has been named, so
  // both ends of the link are known by then.
  save.BuildLinkStream();
  world.RemoveWorldListener(&listener);
  EXPECT_EQ(world.GetListeners().GetCount(), 0u);

  CGdListenerLoadSaveLoad load(save.GetIdStream().GetData(), save.GetIdStream().GetSize(),
                               save.GetLinkStream().GetData(), save.GetLinkStream().GetSize());
  auto loaded = Load(record, 2, &load);
  load.ReadSinkPointer(&listener, "listener");
  // Loading the record only notes the link. The pointer can be resolved once the listener has been
  // announced under its saved name, so this call comes last and the lists are checked after it.
  load.AllEntitiesLoaded();
  ASSERT_EQ(loaded->GetWorldListeners().GetCount(), 1u);
  // The original tag "test" does not survive the savegame; a relinked entry carries "Load"
  // instead.
  EXPECT_STREQ(loaded->GetWorldListeners().GetEntries()[0].tag, "Load");
  EXPECT_EQ(loaded->GetListeners().GetCount(), 1u);
}

// Each case spoils one property of an otherwise valid record, so that the refusal can be traced to
// that property. Type 32 is the first value beyond the 32 slots, which are numbered 0 to 31.
TEST_F(GdWorldTest, RecordsThatDisagreeWithThemselvesAreRefused) {
  struct SCase {
    const char* name;
    SRecord record;
  };
  const SCase cases[] = {
      {"33 texture slots", {.slots = 33}},
      {"type 32", {.type = 32}},
      {"flags of another width", {.flagsWidth = 4}},
      {"height field of another size", {.fieldSize = 16}},
      {"grass of another size", {.grassSize = 16}},
      {"savegame type 40", {.mode = 2, .version = 5, .type = 40}},
      {"savegame extent NaN", {.mode = 2, .version = 5, .extentX = std::nanf("")}},
      {"savegame extent infinite", {.mode = 2, .version = 5, .extentY = INFINITY}},
      {"savegame extent 0", {.mode = 2, .version = 5, .extentX = 0.0f}},
      {"savegame extent negative", {.mode = 2, .version = 4, .extentY = -4.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = WorldRecord(c.record);
    CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    try {
      CGdWorld world(in, c.record.mode, nullptr);
      ADD_FAILURE();
    } catch (const std::runtime_error& e) {
      // A search limited to position 0 is a test for the prefix. The single colon and space also
      // tell these errors from the version errors further down, which have a double colon there.
      EXPECT_EQ(std::string(e.what()).rfind("CGdWorld::CGdWorld: ", 0), 0u) << e.what();
    }
  }
  // 32 slots and type 31 are fine.
  EXPECT_NO_THROW(Load(WorldRecord({.type = 31}), 1));

  for (uint32_t mode : {1u, 2u}) {
    const std::string bytes = WorldRecord({.mode = mode, .version = uint8_t(mode == 1 ? 15 : 6)});
    CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    try {
      CGdWorld world(in, mode, nullptr);
      ADD_FAILURE();
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), mode == 1 ? "CGdWorld::CGdWorld:: cant handle map-version"
                                       : "CGdWorld::CGdWorld:: cant handle savegame-version");
    }
  }
  const std::string whole = WorldRecord({});
  // A record cut in its header, in its middle or just one byte short must throw. The exception
  // type is left open, as the failure may arise in whichever read runs dry.
  for (size_t cut : {size_t(10), whole.size() / 2, whole.size() - 1}) {
    const std::string part = whole.substr(0, cut);
    CBaseMemoryStreamInput in(part.data(), static_cast<uint32_t>(part.size()), false);
    EXPECT_ANY_THROW(CGdWorld(in, 1, nullptr)) << cut;
  }
}

// Records what the world tells its listeners.
struct CWorldRecorder : CGdWorldListener {
  std::vector<std::string> log;
  void OnTextureChanged(CGdWorld*, uint32_t index) override { log.push_back("texture " + std::to_string(index)); }
  void OnRegionChanged(CGdWorld*, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t types) override {
    log.push_back("region " + std::to_string(x0) + "," + std::to_string(y0) + "," + std::to_string(x1) + "," +
                  std::to_string(y1) + " " + std::to_string(types));
  }
  void OnWorldFlagsChanged(CGdWorld*, int32_t x, int32_t y, uint32_t set, uint32_t bits) override {
    log.push_back("flags " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(set) + " " +
                  std::to_string(bits));
  }
};

TEST_F(GdWorldTest, BlockingFollowsFlagsAndTexturesAndReachesThePathGrid) {
  CGdWorld world(8, 8);
  CWorldRecorder recorder;
  world.AddWorldListener(&recorder, "test");
  auto& grid = *static_cast<CTestPathGrid*>(GetGdPathGrid());

  // Fractional positions are cut down to their cell, so (2.5, 3.9) means cell (2, 3).
  world.SetWorldFlags({2.5f, 3.9f}, kGdWorldFlagBlocked);
  EXPECT_TRUE(world.GetBlockMerged().Get(2, 3));
  world.SetWorldFlags({2, 3}, kGdWorldFlagNoFlood);  // no change of blocking
  world.ClearWorldFlags({2, 3}, kGdWorldFlagBlocked);
  EXPECT_FALSE(world.GetBlockMerged().Get(2, 3));
  // Three flag calls give only two grid updates, because the second leaves the merged bit
  // unchanged. The listener hears of all three: its log shows the cell, then 1 for set or 0 for
  // clear, then the flag bits.
  EXPECT_EQ(grid.updates, (std::vector<CTestPathGrid::SUpdate>{{2, 3, 2, 3, 1}, {2, 3, 2, 3, 0}}));
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"flags 2,3 1 4", "flags 2,3 1 8", "flags 2,3 0 4"}));

  // A blocking texture counts only once blocking is recomputed.
  recorder.log.clear();
  grid.updates.clear();
  world.GetTypes().Set(5, 5, 7);
  world.SetTerrainTexture(7, {"rock", 1});
  EXPECT_FALSE(world.GetBlockMerged().Get(5, 5));
  world.RecomputeBlockMerged();
  EXPECT_TRUE(world.GetBlockMerged().Get(5, 5));
  // Recomputing reports the whole map in one update, 0 to 7 in both directions, with a final 0
  // although a cell has just become blocked. The listener is told about the texture but not about
  // the recomputation.
  EXPECT_EQ(grid.updates, (std::vector<CTestPathGrid::SUpdate>{{0, 0, 7, 7, 0}}));
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"texture 7"}));
  // The recorder is declared after the world and so is destroyed before it; it is taken off the
  // list while both still exist.
  world.RemoveWorldListener(&recorder);
}

TEST_F(GdWorldTest, WaterCells) {
  CGdWorld world(8, 8);
  auto& grid = *static_cast<CTestPathGrid*>(GetGdPathGrid());
  // With true the cell gets the water bit alone and stays passable. With false, as for (1, 1)
  // below, it also gets the deep water bit, which blocks it and reaches the path grid.
  world.SetWaterCell({4, 4}, 2.5f, true, 3);
  EXPECT_EQ(world.GetWorldFlags().Get(4, 4), kGdWorldFlagWater);
  // The level is written to the corners of the cell, so cell (4, 4) also sets sample (5, 5).
  EXPECT_EQ(world.GetWaterLevel().GetSample(5, 5), 2.5f);
  EXPECT_EQ(world.GetWaterMap().GetId(4, 4), 3);
  EXPECT_TRUE(grid.updates.empty());
  world.SetWaterCell({1, 1}, 4.0f, false, 3);
  EXPECT_EQ(world.GetWorldFlags().Get(1, 1), kGdWorldFlagWater | kGdWorldFlagDeepWater);
  EXPECT_TRUE(world.GetBlockMerged().Get(1, 1));
  EXPECT_EQ(grid.updates, (std::vector<CTestPathGrid::SUpdate>{{1, 1, 2, 2, 1}}));
  // Clearing the water bit drops the body id even when blocking stays.
  world.ClearWorldFlags({4, 4}, kGdWorldFlagWater);
  EXPECT_EQ(world.GetWaterMap().GetId(4, 4), 0);
  EXPECT_EQ(grid.updates.size(), 1u);

  CGdWorldWaterMap map(2, 2);
  EXPECT_EQ(map.AddWater(nullptr), 1);
  EXPECT_EQ(map.AddWater(nullptr), 2);
  map.RemoveWater(1);
  // An id freed by RemoveWater is not handed out again, so a stale cell cannot come to mean a
  // newer body. Id 0 stands for no water.
  EXPECT_EQ(map.AddWater(nullptr), 3);  // the counter moves on
}

TEST_F(GdWorldTest, FlightAltitudeRisesTowardsHighGround) {
  CGdWorld world(32, 32);
  EXPECT_EQ(world.GetAviaticHeight({5, 5}), 0.0f);  // flat
  // A cliff of 10 m ten cells away: weight 1.25 - 10 / 9.8.
  for (uint32_t y = 0; y < 32; ++y) {
    for (uint32_t x = 20; x < 32; ++x) world.EditHeightField().Sample(x, y) = 10.0f;
  }
  world.EditHeightField().UpdateMaxima();
  // Sample 20 is exactly ten cells from x = 10, giving a weight of about 0.23 and an altitude of
  // about 2.3 m.
  EXPECT_NEAR(world.GetAviaticHeight({10, 10}), 10.0f * (1.25f - 10.0f / 9.8f), 1e-5f);
  // On the plateau the weight stops at 1; an uncapped 1.25 would give 12.5 instead of 10.
  EXPECT_EQ(world.GetAviaticHeight({22, 10}), 10.0f);
  // The formula would still give a weight of about 0.13 at 11 cells, so the zero comes from the
  // ten-cell limit of the search and not from the weight running out.
  EXPECT_EQ(world.GetAviaticHeight({9, 10}), 0.0f);  // 11 cells away
  // Water surfaces count where the cell is wet.
  world.SetWaterCell({3, 3}, 4.0f, false, 1);
  EXPECT_EQ(world.GetAviaticHeight({3, 3}), 4.0f);
}

TEST_F(GdWorldTest, RebuiltAndRegionFlightAltitudesAreTheOnesAskedPointByPoint) {
  // Rough ground with wet cells, a flat corner and a few odd values, rebuilt
  // whole and then around regions, some at the borders: every sample
  // written carries the bits that GetAviaticHeight gives for its point.
  CGdWorld world(64, 32);
  CTrnHeightField& field = world.EditHeightField();
  uint32_t seed = 17;
  auto next = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    // Dropping 8 bits leaves 24, which a float holds exactly, so the result lies in [0, 1) and
    // never rounds up to 1. The unsigned overflow in the step above is well defined.
    return static_cast<float>(seed >> 8) / 16777216.0f;
  };
  for (uint32_t y = 0; y < field.GetRows(); ++y) {
    for (uint32_t x = 0; x < field.GetColumns(); ++x) field.Sample(x, y) = 12.0f * next() - 1.0f;
  }
  // A flat corner (of -0 and +0), where no window rises above its point,
  // and a few values that are not numbers or not finite.
  for (uint32_t y = 0; y < 14; ++y) {
    for (uint32_t x = 0; x < 14; ++x) field.Sample(x, y) = (x + y) % 2 ? 0.0f : -0.0f;
  }
  field.Sample(40, 20) = std::numeric_limits<float>::quiet_NaN();
  field.Sample(50, 5) = std::numeric_limits<float>::infinity();
  field.Sample(20, 25) = -std::numeric_limits<float>::infinity();
  field.UpdateMaxima();
  for (int i = 0; i < 30; ++i) {
    // Cells are drawn from 0 to 62 and 0 to 30, so that the far corner of each still lies on the
    // 64 by 32 map. Shallow and deep cells alternate.
    world.SetWaterCell({std::floor(63.0f * next()), std::floor(31.0f * next())}, 20.0f * next(), i % 2 == 0, 1);
  }
  // The reference is taken before the rebuild and used after it, which relies on the field being
  // rewritten in place.
  const CTrnHeightField& aviatic = world.GetAviaticHeightField();
  auto check = [&](uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    for (uint32_t y = y0; y < y1; ++y) {
      for (uint32_t x = x0; x < x1; ++x) {
        const float expected = world.GetAviaticHeight({static_cast<float>(x), static_cast<float>(y)});
        // Comparing the bits separates -0 from +0 and lets a NaN match itself, neither of which a
        // float comparison does. A failed assertion leaves only this lambda, so the remaining
        // regions are still checked.
        ASSERT_EQ(std::bit_cast<uint32_t>(aviatic.GetSample(x, y)), std::bit_cast<uint32_t>(expected))
            << x << ", " << y;
      }
    }
  };
  world.RebuildAviaticHeightField();
  // The upper bounds are exclusive, so the last column and the last row are left out after a whole
  // rebuild.
  check(0, 0, aviatic.GetColumns() - 1, aviatic.GetRows() - 1);
  const struct {
    float x, y;
  } corners[] = {{1, 1}, {61, 29}, {30, 15}, {0, 30}};
  for (const auto& c : corners) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    CGdWorldRegion region = world.MakeRegion();
    for (float dy = 0; dy < 3; ++dy) {
      for (float dx = 0; dx < 3; ++dx) region.SetHeight(c.x + dx, c.y + dy, 30.0f * next());
    }
    // No rebuild is called here: ApplyRegion itself must refresh the altitudes. A changed height
    // affects points up to ten cells away, hence the margin in the check.
    world.ApplyRegion(region);
    // The region's cells and ten around them, within the map.
    check(static_cast<uint32_t>(std::max(region.GetX0() - 10, 0)), static_cast<uint32_t>(std::max(region.GetY0() - 10, 0)),
          static_cast<uint32_t>(std::min(region.GetX1() + 10, 64)), static_cast<uint32_t>(std::min(region.GetY1() + 10, 32)));
  }
}

TEST_F(GdWorldTest, TheDumpsRunningChecksumsFollowEarlierFields) {
  CGdWorld world(8, 8);
  const std::string before = Dump(world);
  auto line = [](const std::string& dump, const std::string& label) {
    // The newline in front keeps a label from matching the tail of a longer one, and the returned
    // line includes it. If the label is absent, substr throws and the test fails.
    const size_t at = dump.find("\n" + label + ": ");
    return dump.substr(at, dump.find('\n', at + 1) - at);
  };
  // Only the music name changes, yet the checksum lines of the grids must differ, because each is
  // a running value that already includes the fields before it.
  world.SetMusicLoop("battle");
  const std::string after = Dump(world);
  for (const char* label : {"AviaticHeightFieldCRC", "WaterLevelCRC", "TypesCRC", "BlockMergedCRC", "WorldFlagsCRC"}) {
    EXPECT_NE(line(before, label), line(after, label)) << label;
  }
  EXPECT_EQ(line(before, "ExtendU"), "\nExtendU: 11.2");
  EXPECT_NE(after.find("\nMusicLoop: battle\n"), std::string::npos);
  EXPECT_NE(after.find("\nTexture: 31 / base/gfx/terrain/westguards/terrain_westguards_32 / 0\n# \\CGdWorld #\n"),
            std::string::npos);
  EXPECT_NE(after.find("\n# CGdGrass #\n"), std::string::npos);
  // Six characters are skipped: the newline, "Crc", the colon and the space. The final line must
  // agree with ComputeChecksum.
  EXPECT_EQ(line(after, "Crc").substr(6), std::to_string(Crc(world)));
}

// The sums of the height fields and of the grids are kept between
// checksums: after every writer the world's checksum has changed and equals
// one computed from all the bytes.
TEST_F(GdWorldTest, TheKeptFieldsChecksumFollowsEveryWriter) {
  CGdWorld world(16, 16);
  uint32_t last = Crc(world);
  // Call this after one writer at a time. It compares the checksum with one computed from scratch,
  // with the value before the writer, and with a second call that may reuse the kept sums. A
  // writer that stores the value already present would fail the second comparison.
  const auto check = [&](const char* writer) {
    SCOPED_TRACE(writer);
    const uint32_t kept = Crc(world);
    EXPECT_EQ(kept, TestFreshSum([&](CBaseStreamOutput& out) { world.ComputeChecksum(out); }));
    EXPECT_NE(kept, last);
    EXPECT_EQ(Crc(world), kept);
    last = kept;
  };
  world.SetWaterCell({4, 4}, 2.5f, true, 3);
  check("SetWaterCell");
  world.EditHeightField().Sample(3, 3) = 7.0f;
  check("EditHeightField");
  world.RebuildAviaticHeightField();
  check("RebuildAviaticHeightField");
  world.EditAviaticHeightField().Sample(1, 1) = 2.0f;
  check("EditAviaticHeightField");
  world.EditWaterLevel().Sample(2, 2) = 1.0f;
  check("EditWaterLevel");
  CGdWorldRegion region = world.MakeRegion();
  region.SetHeight(9, 9, 3.0f);
  // The checksum moves before ApplyRegion is called, because a region writes straight into the
  // world's fields. ApplyRegion then changes it again through the values derived from them, such
  // as the flight altitudes.
  check("region SetHeight");
  world.ApplyRegion(region);
  check("ApplyRegion");
  region.OffsetHeights(1.0f, 0.0f, 100.0f, false);
  check("region OffsetHeights");
  world.SetWorldFlags({6, 6}, kGdWorldFlagNoFlood);
  check("SetWorldFlags");
  world.ClearWorldFlags({6, 6}, kGdWorldFlagNoFlood);
  check("ClearWorldFlags");
  // The write goes through a reference to the grid and not through a method of the world, so the
  // kept sum must notice changes made behind the world's back.
  world.GetWorldFlags().Set(8, 8, kGdWorldFlagNoFlood);
  check("GetWorldFlags");
  world.GetTypes().Set(7, 7, 3);
  check("GetTypes");
  CGdWorldRegion typed = world.MakeRegion();
  typed.SetType(10.5f, 10.5f, 5);
  check("region SetType");
  // No check follows the texture change, so the next one covers both it and the merged bit that
  // ApplyRegion derives from it.
  world.SetTerrainTexture(5, {"rock", 1});
  world.ApplyRegion(typed);
  check("ApplyRegion, merged bit");
  world.SetTerrainTexture(5, {"grass", 0});
  world.RecomputeBlockMerged();
  check("RecomputeBlockMerged");
  world.SetWaterCell({12, 12}, 1.5f, false, 4);
  check("SetWaterCell, deep");
  const auto loaded = Load(Record(world, 2), 2);
  EXPECT_EQ(Crc(*loaded), TestFreshSum([&](CBaseStreamOutput& out) { loaded->ComputeChecksum(out); }));
}

TEST_F(GdWorldTest, RegionsUpdateBlockingEntitiesAndListeners) {
  CGdWorld world(16, 16);
  CWorldRecorder recorder;
  world.AddWorldListener(&recorder, "test");
  auto& grid = *static_cast<CTestPathGrid*>(GetGdPathGrid());
  world.SetTextureBlocked(4, 1);

  CGdWorldRegion types = world.MakeRegion();
  types.SetType(3, 4, 4);
  types.SetType(5, 2, 4);
  types.SetType(99, 2, 4);  // outside: ignored
  EXPECT_EQ(types.GetX0(), 3);
  // The region's upper bounds are exclusive: the highest row touched is 4, so Y1 is 5. The two
  // cells span 3 to 6 by 2 to 5, and the ignored cell at 99 must not widen that box.
  EXPECT_EQ(types.GetY1(), 5);
  world.ApplyRegion(types);
  EXPECT_TRUE(world.GetBlockMerged().Get(3, 4));
  EXPECT_EQ(grid.updates, (std::vector<CTestPathGrid::SUpdate>{{3, 2, 6, 5, 0}}));

  // A figure on the raised ground follows it.
  struct CGroundFigure : CTestFigure {
    using CTestFigure::CTestFigure;
    void SetPosition(const CGeoVector3& p) override {
      CGeoVector3 q = p;
      // The height comes from whichever world is registered, so the world has to be registered
      // before the figure is spawned. Without an id administration the figure stays at 0.
      q.y = GetGdIdAdministration() ? GetWorld()->GetHeightAt(p.x, p.z) : 0.0f;
      SetWorldPosition(q);
    }
    CGdWorld* GetWorld() const { return GetGdIdAdministration()->GetWorld(); }
  };
  sim.Registry().RegisterEntity(&world);
  auto* figure = sim.Spawn<CGroundFigure>(CGeoVector3{10 * 1.4f, 0, 10 * 1.4f});
  CGdWorldRegion heights = world.MakeRegion();
  for (int y = 9; y <= 11; ++y) {
    for (int x = 9; x <= 11; ++x) heights.SetHeight(float(x), float(y), 3.0f);
  }
  world.ApplyRegion(heights);
  // The figure stands on sample (10, 10), in the middle of the raised 3 by 3 block, so its height
  // is exactly 3. Nobody moves it here; ApplyRegion has to place it anew.
  EXPECT_EQ(figure->GetPosition().y, 3.0f);
  EXPECT_GT(world.GetAviaticHeightField().GetSample(5, 10), 0.0f);
  // The last number is 1 for the region that changed types and 0 for the one that changed heights.
  // SetTextureBlocked leaves no entry, although the recorder was already listening.
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"region 3,2,6,5 1", "region 9,9,12,12 0"}));
  world.RemoveWorldListener(&recorder);
  // The figure looks up the world through the id administration, so it goes before the world is
  // unregistered.
  delete figure;
  sim.Registry().UnregisterEntity(&world);
}

TEST_F(GdWorldTest, FootprintsOverWaterAndGrass) {
  CGdWorld world(16, 16);
  world.SetWaterCell({6, 4}, 1.0f, true, 1);
  // Path cells of 0.7 m: half a world cell each.
  const SGeoSpan dry[] = {{0, 0, 4}, {2, 0, 4}};
  // A span is row, first column and count. Row 8 with columns 12 and 13 halves to world cell (6,
  // 4), the wet one. The two offsets in the calls below count path cells too, so 4 moves the span
  // down to world row 6.
  const SGeoSpan wet[] = {{8, 12, 2}};
  EXPECT_TRUE(world.IsFootprintDry(dry, 2, 0, 0, 0.7f));
  EXPECT_FALSE(world.IsFootprintDry(wet, 1, 0, 0, 0.7f));
  EXPECT_TRUE(world.IsFootprintDry(wet, 1, 0, 4, 0.7f));  // moved down two cells
  world.ClearGrassUnderFootprint(dry, 2, 0, 0, 0.7f);
  EXPECT_FALSE(world.GetGrass().GetStencil().Get(1, 0));
  EXPECT_FALSE(world.GetGrass().GetStencil().Get(1, 1));
  EXPECT_TRUE(world.GetGrass().GetStencil().Get(2, 0));

  // A 2.8 m square mesh (two triangles) seen from above covers 2 x 2 cells.
  CGeoMesh square;
  square.GetVertices() = {{0, 0, 0, 1}, {2.8f, 0, 0, 1}, {2.8f, 0, 2.8f, 1}, {0, 0, 2.8f, 1}};
  square.GetIndices() = {0, 1, 2, 0, 2, 3};
  const CGeoTransform at = [](float x, float z) { return CGeoTransform(CGeoMatrix33(), {x, 0, z}); }(5 * 1.4f, 3 * 1.4f);
  EXPECT_FALSE(world.IsMeshFootprintDry(square, at));  // cells 5..6 x 3..4 hold (6, 4)
  EXPECT_TRUE(world.IsMeshFootprintDry(square, CGeoTransform(CGeoMatrix33(), {8 * 1.4f, 0, 8 * 1.4f})));
  world.ClearGrassUnderMesh(square, CGeoTransform(CGeoMatrix33(), {8 * 1.4f, 0, 8 * 1.4f}));
  // The loop takes in a ring of one cell around the cleared 2 by 2 block, because the mesh edges
  // lie exactly on cell borders and must not spill into the neighbours.
  for (uint32_t y = 7; y <= 10; ++y) {
    for (uint32_t x = 7; x <= 10; ++x) {
      EXPECT_EQ(world.GetGrass().GetStencil().Get(x, y), !(x >= 8 && x <= 9 && y >= 8 && y <= 9)) << x << "," << y;
    }
  }
}

TEST(GdSimHarness, GeneratesAWorldAndSteps) {
  CGdSimHarness sim;
  EXPECT_EQ(sim.Registry().GetWorld(), &sim.World());
  EXPECT_EQ(sim.Teams().GetTeamByName("tm_Creep").number, 3);
  EXPECT_EQ(sim.PathGrid().sizeX, 64u);
  // Without this flag the comparison below would also pass on a generated world with nothing
  // blocked, and would prove little.
  bool anyBlocked = false;
  for (uint32_t y = 0; y < 64; ++y) {
    for (uint32_t x = 0; x < 64; ++x) {
      EXPECT_EQ(sim.World().GetBlockMerged().Get(x, y), sim.World().IsCellBlocking(x, y));
      anyBlocked |= sim.World().GetBlockMerged().Get(x, y);
    }
  }
  EXPECT_TRUE(anyBlocked);
  sim.StepTo(10);
  EXPECT_EQ(sim.Scheduler().GetCurrentStep(), 10u);
  // After generating the world and taking ten steps, the simulation's generator must still give
  // the first draw of seed 1. A step that began to draw random numbers would shift the sequence
  // and fail here.
  EXPECT_EQ(sim.Random().Next(0xFFFF), CGtRandom(1).Next(0xFFFF));
}

}  // namespace
