/*
 * Saves whole registries of entities into chunk files, loads them into a fresh game and compares
 * what comes back. Two modes run through the tests: a savegame keeps ids, the next id and listener
 * links, while a map drops these and numbers its entities anew in load order. In a savegame the
 * listener object works beside the registry: it gathers links while entities are saved, writes
 * them afterwards, and on loading joins them again once the entities exist. Other tests build
 * files from single records to check older layouts, refused content and which entities the
 * registry still holds after a failed load.
 */
#include "gd/entity/GdWorldSaveLoad.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "base/CnkException.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtLoadProgressListener.h"
#include "gd/entity/GdIdAdministration.h"
#include "platform/MessageBox.h"
#include "support/ChunkWriter.h"
#include "content/GdSimHarness.h"
#include "content/GdTestPlugins.h"
#include "support/GdTestStoredEntity.h"
#include "content/TempFolder.h"

namespace {

// A registry with its scheduler, installed as the running game's.
struct SGame {
  // The harness has to stay the first member: members are initialized in the order of their
  // declaration, and the two below are taken from it.
  CGdSimHarness harness{CGdSimHarness::RegistryOnly()};
  CGdTriggerManager& tm = harness.Scheduler();
  CGdIdAdministration* ids = &harness.Registry();

  template <class T = CTestStoredEntity, class... Args>
  T* Spawn(Args&&... args) {
    // The entity draws its id in its constructor, so the order of Spawn calls decides the ids.
    // After registration it belongs to the registry, and callers keep a plain pointer that is
    // valid no longer than the game.
    T* e = new T(std::forward<Args>(args)...);
    ids->RegisterEntity(e);
    return e;
  }
};

// Listens to the registry like an interface object: never saved.
class CGuiListener : public CGdIdAdministrationListener {};

struct SProgress : CGtLoadProgressListener {
  int calls = 0;
  void OnLoadProgress() override { ++calls; }
};

// Lists id and type of the chunks in file order, so a comparison also catches chunks that are
// present but in the wrong place.
std::vector<std::pair<uint16_t, uint16_t>> ChunkList(const std::string& path) {
  CCnkFileInput in(path);
  std::vector<std::pair<uint16_t, uint16_t>> list;
  for (uint32_t i = 0; i < in.GetChunkCount(); ++i) list.push_back({in.GetChunkHeader(i).id, in.GetChunkHeader(i).type});
  return list;
}

class GdWorldSaveLoadTest : public ::testing::Test {
 protected:
  void SetUp() override { plugins.Edit(&GdTestRegisterStoredClasses); }

  // Saves the game's registry (and in savegames its links) into a file.
  void Save(SGame& game, uint32_t mode, const std::string& name) {
    // The links are written by AllEntitiesSaved after the registry has reported its entities to
    // the listener, and before Close. Both calls need the same listener object, since it carries
    // what was gathered from one to the other.
    CCnkFileOutput out(temp / name, 0, 1, false);
    if (mode == kGdModeSavegame) {
      CGdListenerLoadSaveSave save;
      game.ids->Save(out, mode, &save);
      save.AllEntitiesSaved(out);
    } else {
      game.ids->Save(out, mode, nullptr);
    }
    ASSERT_TRUE(out.Close());
  }
  void Load(SGame& game, uint32_t mode, const std::string& name, CGtLoadProgressListener* progress = nullptr) {
    CCnkFileInput in(temp / name);
    if (mode == kGdModeSavegame) {
      // The constructor already reads the link chunks and throws if they are missing, before any
      // entity is built. The links name ids, so AllEntitiesLoaded can join them only after the
      // registry has loaded its entities.
      CGdListenerLoadSaveLoad load(in);
      game.ids->Load(in, mode, &load, progress);
      load.AllEntitiesLoaded();
    } else {
      game.ids->Load(in, mode, nullptr, progress);
    }
  }

  CTestTempFolder temp{true};
  CTestPluginScope plugins;
};

// A small world: its values tell the entities apart after a load.
struct SSmallWorld {
  CTestStoredEntity *world, *player, *a, *b, *building, *kit;
  CTestStoredSpell* spell;

  explicit SSmallWorld(SGame& g) {
    g.ids->GetTeamManager()->AddStandardTeams();
    // The ids follow from the order here: world 1, a 2, player 3, the deleted figure 4, b 5,
    // building 6, kit 7 and spell 8. The tests look entities up by these numbers, so moving or
    // adding a Spawn call changes them.
    world = g.Spawn(kGdCategoryWorld, 0, 80);
    a = g.Spawn(kGdCategoryFigure, 3, 10);
    player = g.Spawn(kGdCategoryPlayer, 0, 70);
    delete g.Spawn(kGdCategoryFigure, 0, 0);  // leaves a gap in the ids
    b = g.Spawn(kGdCategoryFigure, 3, 11);
    building = g.Spawn(kGdCategoryBuilding, 1, 20);
    kit = g.Spawn(kGdCategoryPlayerKit, 0, 100);
    spell = g.Spawn<CTestStoredSpell>(168u, 5u);
    g.tm.Schedule(spell, 7, CTestStoredSpell::kEndReason);
  }
};

TEST_F(GdWorldSaveLoadTest, ASavegameKeepsIdsTheNextIdAndTheListenerLinks) {
  // Declared before the game so that it outlives the registry that lists it.
  CGuiListener gui;
  uint32_t nextId;
  // Plain numbers are kept because the first game and its entities are gone before the second one
  // loads.
  std::map<uint32_t, uint32_t> before;  // id -> category
  {
    SGame g;
    SSmallWorld w(g);
    w.a->ListenTo(w.b, "test");
    w.player->ListenTo(w.b, "test");  // two listeners of one list keep their order
    g.ids->AddListener(&gui, "gui");
    g.ids->AddListener(w.building, "test");
    // Uses up id 9 without an entity, so the next id is 10. A load that merely counted on from the
    // highest entity, 8, would arrive at 9 and fail.
    g.ids->GetNewID();
    nextId = g.ids->GetNextID();
    for (const auto& [id, e] : g.ids->GetIdMap()) before[id] = e->GetCategory();
    Save(g, kGdModeSavegame, "save.cnk");
  }
  SGame g;
  SProgress progress;
  Load(g, kGdModeSavegame, "save.cnk", &progress);
  EXPECT_EQ(progress.calls, 21);
  EXPECT_EQ(g.ids->GetNextID(), nextId);
  ASSERT_EQ(g.ids->GetIdMap().size(), before.size());
  for (const auto& [id, e] : g.ids->GetIdMap()) EXPECT_EQ(e->GetCategory(), before.at(id)) << id;
  // Ids 2, 3, 5 and 6 are those of the first game. The gap at 4 has to survive, otherwise b and
  // the building would move down by one.
  auto* a = dynamic_cast<CTestStoredEntity*>(g.ids->GetEntity(2));
  auto* player = dynamic_cast<CTestStoredEntity*>(g.ids->GetEntity(3));
  auto* b = dynamic_cast<CTestStoredEntity*>(g.ids->GetEntity(5));
  auto* building = dynamic_cast<CTestStoredEntity*>(g.ids->GetEntity(6));
  ASSERT_TRUE(a && player && b && building);
  EXPECT_EQ(a->GetValue(), 10u);
  EXPECT_EQ(b->GetSubCategory(), 3u);
  EXPECT_EQ(static_cast<CTestStoredEntity*>(g.ids->GetWorldEntity())->GetValue(), 80u);
  auto* spell = dynamic_cast<CTestStoredSpell*>(g.ids->GetEntity(8));
  ASSERT_NE(spell, nullptr);
  EXPECT_EQ(spell->GetSpellId(), 168u);
  EXPECT_EQ(g.tm.GetObjectTriggers(spell), (std::vector<SGdObjectTrigger>{{7, CTestStoredSpell::kEndReason}}));

  const auto& links = b->GetListeners().GetEntries();
  ASSERT_EQ(links.size(), 2u);
  // The listeners return in the order in which they were added. Their tag does not: "test" becomes
  // "Load", so code must not rely on a tag after a load.
  EXPECT_EQ(links[0].listener, a);
  EXPECT_EQ(links[1].listener, player);
  EXPECT_STREQ(links[0].tag, "Load");
  // The interface object is not part of the saved state; it registers again by itself.
  const auto& registryLinks = g.ids->GetListeners().GetEntries();
  ASSERT_EQ(registryLinks.size(), 1u);
  EXPECT_EQ(registryLinks[0].listener, building);
  EXPECT_STREQ(registryLinks[0].tag, "Load");
  EXPECT_EQ(*g.ids->GetTeamManager(), [] {
    CGdTeamManager t;
    t.AddStandardTeams();
    return t;
  }());
}

TEST_F(GdWorldSaveLoadTest, ChunksComeInTheirFixedOrderAndMapsLeaveOutTheSavegameParts) {
  {
    SGame g;
    SSmallWorld w(g);
    Save(g, kGdModeSavegame, "save.cnk");
    Save(g, kGdModeMap, "map.cnk");
  }
  // The expected list is built from the same table of entity chunks that the program declares,
  // with the teams in front. A savegame has the same list with three more chunks at its end.
  std::vector<std::pair<uint16_t, uint16_t>> expected{{kGdChunkTeams, 1}};
  for (const auto& c : kGdEntityChunks) expected.push_back({c.id, c.type});
  EXPECT_EQ(ChunkList(temp / "map.cnk"), expected);
  expected.push_back({kGdChunkNextId, 1});
  expected.push_back({kGdChunkListenerIds, 1});
  expected.push_back({kGdChunkListenerLinks, 1});
  EXPECT_EQ(ChunkList(temp / "save.cnk"), expected);
}

TEST_F(GdWorldSaveLoadTest, AMapGivesFreshIdsInLoadOrderFromOne) {
  {
    SGame g;
    SSmallWorld w(g);
    Save(g, kGdModeMap, "map.cnk");
  }
  SGame g;
  // Draws an id and then empties the registry, which has to set the numbering back: the world
  // would otherwise not get id 1.
  g.ids->GetNewID();  // ids of an earlier use do not matter: the registry starts afresh
  g.ids->DeleteAllEntities();
  Load(g, kGdModeMap, "map.cnk");
  // World, then players, buildings, figures, player kits, spells.
  EXPECT_EQ(g.ids->GetWorldEntity()->GetId(), 1u);
  // Numbering follows the chunks and not the spawn order: the player had id 3 and gets 2, the
  // building falls from 6 to 3. Within one chunk the saved order stays, so figure a with value 10
  // comes before b.
  const std::vector<std::pair<uint32_t, uint32_t>> order{{2, kGdCategoryPlayer}, {3, kGdCategoryBuilding},
                                                         {4, kGdCategoryFigure}, {5, kGdCategoryFigure},
                                                         {6, kGdCategoryPlayerKit}, {7, kGdCategorySpell}};
  for (const auto& [id, category] : order) {
    ASSERT_NE(g.ids->GetEntity(id), nullptr) << id;
    EXPECT_EQ(g.ids->GetEntity(id)->GetCategory(), category) << id;
  }
  EXPECT_EQ(static_cast<CTestStoredEntity*>(g.ids->GetEntity(4))->GetValue(), 10u);
  EXPECT_EQ(g.ids->GetNextID(), 8u);
}

std::string Stored(uint32_t category, uint32_t sub, uint32_t value, bool withSubCategory) {
  // The entity's constructor takes its id from the running game, so one has to exist even though
  // the entity is not registered. Being declared later, the entity is also destroyed before the
  // game.
  SGame g;
  CTestStoredEntity e(category, sub, value);
  CBaseMemoryStreamOutput out;
  e.Save(out, kGdModeMap, nullptr);
  std::string bytes(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  // A record begins with the category in bytes 0 to 3 and the sub category in bytes 4 to 7.
  // Cutting out the second four gives the older layout.
  if (!withSubCategory) bytes.erase(4, 4);
  return bytes;
}

TEST_F(GdWorldSaveLoadTest, OlderChunkTypesAreReadWithoutSubCategory) {
  // Two buildings in one chunk show that the reader advances by the shorter record: reading four
  // bytes too many in the first would spoil the second. The ids become world 1, buildings 2 and 3,
  // figure 4.
  CTestChunkWriter file;
  file.Add(kGdChunkWorld, 0, 2, Stored(kGdCategoryWorld, 0, 1, true))
      .Add(1006, 0, 2, Stored(kGdCategoryBuilding, 4, 2, false) + Stored(kGdCategoryBuilding, 4, 3, false))
      .Add(1007, 0, 1, Stored(kGdCategoryFigure, 4, 4, false))
      .Add(1001, 0, 3, Stored(kGdCategoryObject, 4, 5, true));  // an unknown newer type is not read
  temp.WriteFile("old.cnk", file.Bytes());
  SGame g;
  Load(g, kGdModeMap, "old.cnk");
  ASSERT_EQ(g.ids->GetCategoryCount(kGdCategoryBuilding), 2u);
  ASSERT_EQ(g.ids->GetCategoryCount(kGdCategoryFigure), 1u);
  EXPECT_EQ(g.ids->GetCategoryCount(kGdCategoryObject), 0u);
  auto* building = static_cast<CTestStoredEntity*>(g.ids->GetEntity(3));
  // The record was made with sub category 4, which the older layout cannot carry, so the entity
  // gets 0.
  EXPECT_EQ(building->GetSubCategory(), 0u);
  EXPECT_EQ(building->GetValue(), 3u);
  EXPECT_EQ(static_cast<CTestStoredEntity*>(g.ids->GetEntity(4))->GetValue(), 4u);
}

TEST_F(GdWorldSaveLoadTest, AnUnreadableRecordEndsTheLoadAndTheRegistryFreesWhatWasBuilt) {
  std::string unknownCategory = Stored(kGdCategoryObject, 0, 1, true);
  // Overwrites the low byte of the category, turning an otherwise valid record into one of
  // category 16.
  unknownCategory[0] = 16;
  // A spell record has its spell id in front of the entity's data. Id 3 cannot be built here while
  // 168 can, so the second case fails at its second record.
  std::string unknownSpell = CTestChunkWriter::U32(3) + Stored(kGdCategorySpell, 0, 0, true);
  const std::string charm = CTestChunkWriter::U32(168) + Stored(kGdCategorySpell, 0, 0, true);
  const struct {
    uint16_t chunk;
    uint16_t type;
    std::string records;
    const char* text;
  } cases[] = {{1001, 2, Stored(kGdCategoryObject, 0, 1, true) + unknownCategory, "(Category: 16)"},
               {1002, 1, charm + unknownSpell, "(SpellId: 3)"}};
  for (const auto& c : cases) {
    CTestChunkWriter file;
    file.Add(kGdChunkWorld, 0, 2, Stored(kGdCategoryWorld, 0, 1, true))
        .Add(1013, 0, 2, Stored(kGdCategoryPlayer, 0, 1, true))
        .Add(c.chunk, 0, c.type, c.records);
    temp.WriteFile("bad.cnk", file.Bytes());
    SGame g;
    try {
      Load(g, kGdModeMap, "bad.cnk");
      // Reached only if Load did not throw. ADD_FAILURE records this without leaving the loop, so
      // the remaining cases still run.
      ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
    }
    EXPECT_EQ(g.ids->GetIdMap().size(), 2u);  // deleted with the registry
  }
}

// A savegame record of a stored entity that carries the given id.
std::string StoredWithId(uint32_t category, uint32_t id) {
  SGame g;
  // The entity takes the next id in its constructor, so setting it beforehand puts the wanted id
  // into the record. The id doubles as the value.
  g.ids->SetNextID(id);
  CTestStoredEntity e(category, 0, id);
  CBaseMemoryStreamOutput out;
  e.Save(out, kGdModeSavegame, nullptr);
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

TEST_F(GdWorldSaveLoadTest, MalformedContainersEndTheLoadNamingTheProblem) {
  // The world takes id 1 in most cases below, so a later record with id 1 collides with it
  // although it lies in another chunk. Duplicates have to be found across the whole file, not per
  // category.
  const auto world = StoredWithId(kGdCategoryWorld, 1);
  const struct {
    const char* what;
    std::vector<std::pair<uint16_t, std::string>> chunks;
    const char* text;
  } cases[] = {
      {"two records with one id",
       {{kGdChunkWorld, world}, {1001, StoredWithId(kGdCategoryObject, 5) + StoredWithId(kGdCategoryObject, 5)}},
       "duplicate id 5"},
      {"two categories with one id",
       {{kGdChunkWorld, world}, {1013, StoredWithId(kGdCategoryPlayer, 4)}, {1001, StoredWithId(kGdCategoryObject, 4)}},
       "duplicate id 4"},
      {"a record with the world's id", {{kGdChunkWorld, world}, {1001, StoredWithId(kGdCategoryObject, 1)}},
       "duplicate id 1"},
      {"a world in the players' chunk", {{kGdChunkWorld, world}, {1013, StoredWithId(kGdCategoryWorld, 2)}},
       "category 8 in the chunk of category 7"},
      {"a player in the world's chunk", {{kGdChunkWorld, StoredWithId(kGdCategoryPlayer, 1)}},
       "category 7 in the chunk of category 8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CTestChunkWriter file;
    for (const auto& [id, records] : c.chunks) file.Add(id, 0, 2, records);
    temp.WriteFile("bad.sav", file.Bytes());
    SGame g;
    CCnkFileInput in(temp / "bad.sav");
    try {
      // Called directly with no listener, because the fixture's Load would already throw over the
      // missing link chunks and hide the problem under test.
      g.ids->Load(in, kGdModeSavegame, nullptr, nullptr);
      ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
    }
    // What was built is registered once and goes with the registry (the
    // sanitizer finds any leak).
    EXPECT_LE(g.ids->GetIdMap().size(), 2u);
  }
}

TEST_F(GdWorldSaveLoadTest, ANextIdAtOrBelowALoadedIdIsRaisedAboveTheHighest) {
  for (const bool withChunk : {true, false}) {
    SCOPED_TRACE(withChunk ? "next id 3" : "no next id");
    CTestChunkWriter file;
    // The world holds the highest id, 9, and the objects only 2 and 7. Looking at the objects
    // alone would give 8, and trusting the stored 3 would soon hand out 7 a second time. Both runs
    // have to end at 10.
    file.Add(kGdChunkWorld, 0, 2, StoredWithId(kGdCategoryWorld, 9))
        .Add(1001, 0, 2, StoredWithId(kGdCategoryObject, 2) + StoredWithId(kGdCategoryObject, 7));
    if (withChunk) file.Add(kGdChunkNextId, 0, 1, CTestChunkWriter::U32(3));
    temp.WriteFile("save.sav", file.Bytes());
    SGame g;
    CCnkFileInput in(temp / "save.sav");
    g.ids->Load(in, kGdModeSavegame, nullptr, nullptr);
    EXPECT_EQ(g.ids->GetNextID(), 10u) << "above the world's id too";
    EXPECT_EQ(g.ids->GetNewID(), 10u);
  }
}

TEST_F(GdWorldSaveLoadTest, AGameWithoutWorldSavesWhatItCanLoad) {
  CTestChunkWriter file;
  // The file has a player but no world chunk. It is loaded as a map, saved as a savegame and
  // loaded again, so a null world has to pass through loading and saving alike.
  file.Add(1013, 0, 2, Stored(kGdCategoryPlayer, 0, 1, true));
  temp.WriteFile("noworld.map", file.Bytes());
  {
    SGame g;
    Load(g, kGdModeMap, "noworld.map");
    EXPECT_EQ(g.ids->GetWorldEntity(), nullptr);
    Save(g, kGdModeSavegame, "noworld.sav");
  }
  SGame g;
  Load(g, kGdModeSavegame, "noworld.sav");
  EXPECT_EQ(g.ids->GetWorldEntity(), nullptr);
  EXPECT_EQ(g.ids->GetCategoryCount(kGdCategoryPlayer), 1u);
}

// Answers every report with Ignore and keeps its text.
struct SIgnoringBox : plat::IPlatMessageBox {
  std::vector<std::string> texts;
  plat::EMessageBoxAnswer Show(const std::string& text, const std::string&, plat::EMessageBoxButtons,
                               plat::EMessageBoxIcon) override {
    texts.push_back(text);
    return plat::EMessageBoxAnswer::Ignore;
  }
};

// A savegame is outside input: a missing or damaged link table ends the load
// with its reason and shows no assertion box (whose Cancel ends the process).
TEST_F(GdWorldSaveLoadTest, ASavegameWithoutOrWithDamagedListenerChunksEndsTheLoadWithoutABox) {
  {
    SGame g;
    SSmallWorld w(g);
    Save(g, kGdModeMap, "map.cnk");
  }
  SIgnoringBox box;
  plat::SetMessageBox(&box);
  {
    CCnkFileInput in(temp / "map.cnk");
    try {
      // A map file has no link chunks, so the constructor itself has to throw.
      CGdListenerLoadSaveLoad load(in);
      ADD_FAILURE() << "loaded without its chunks";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("Chunk ListenerID not existing."), std::string::npos);
    }
  }
  // A link naming ids that no entity gave, and a link cut short.
  const uint8_t unknownIds[] = {1, 0, 0, 0, 'a', 7, 0, 0, 0, 1, 0, 0, 0, 'b', 9, 0, 0, 0};
  const uint8_t cut[] = {1, 'a', 7};
  // The tuple turns each array into a plain pointer and loses its length, which is why the size
  // travels beside it.
  for (const auto& [bytes, size, text] :
       {std::tuple{unknownIds, sizeof unknownIds, "not found in sinkmap."},
        std::tuple{cut, sizeof cut, "Not enough data left in linkstream"}}) {
    SCOPED_TRACE(text);
    // The id table is passed as empty, so no id in a link can be resolved. Construction stands
    // outside the try block: damage in the links is reported only when they are joined.
    CGdListenerLoadSaveLoad load(nullptr, 0, bytes, static_cast<uint32_t>(size));
    try {
      load.AllEntitiesLoaded();
      ADD_FAILURE() << "relinked a damaged table";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
    }
  }
  // The box is a local object and the message box setting is global, so it has to be taken back
  // before the test returns.
  plat::SetMessageBox(nullptr);
  EXPECT_TRUE(box.texts.empty());
}

TEST_F(GdWorldSaveLoadTest, AspectsAndAbilitiesComeBackWithTheirEntity) {
  {
    SGame g;
    SSmallWorld w(g);
    // Aspects and abilities attach themselves to the entity given to their constructor, which is
    // why the results of new are not kept.
    new CTestStoredAspect(w.a, kGdAspectTypeLoot, 61);
    new CTestStoredAspect(w.a, kGdAspectTypeHealth, 81);
    new CTestStoredAbility(w.a, 44, 5);
    Save(g, kGdModeSavegame, "save.cnk");
    Save(g, kGdModeMap, "map.cnk");
  }
  {
    SGame g;
    Load(g, kGdModeSavegame, "save.cnk");
    // Figure a keeps id 2 in the savegame. In the map below it is entity 4, after the world, the
    // player and the building.
    CGdEntity* a = g.ids->GetEntity(2);
    ASSERT_EQ(a->GetAspects().size(), 2u);
    EXPECT_EQ(static_cast<CTestStoredAspect*>(a->GetAspect(kGdAspectTypeLoot))->GetValue(), 61u);
    EXPECT_EQ(static_cast<CTestStoredAspect*>(a->GetAspect(kGdAspectTypeHealth))->GetValue(), 81u);
    ASSERT_EQ(a->GetAbilities().size(), 1u);
    EXPECT_EQ(a->GetAbilities()[0]->GetType(), 44u);
    // The ability comes back with its pending trigger at step 5, registered for the newly built
    // object.
    EXPECT_EQ(g.tm.GetObjectTriggers(a->GetAbilities()[0]),
              (std::vector<SGdObjectTrigger>{{5, CTestStoredAbility::kReason}}));
  }
  // Maps keep the loot aspect only, and no abilities.
  SGame g;
  Load(g, kGdModeMap, "map.cnk");
  CGdEntity* a = g.ids->GetEntity(4);
  ASSERT_EQ(a->GetCategory(), kGdCategoryFigure);
  ASSERT_EQ(a->GetAspects().size(), 1u);
  EXPECT_EQ(static_cast<CTestStoredAspect*>(a->GetAspect(kGdAspectTypeLoot))->GetValue(), 61u);
  EXPECT_TRUE(a->GetAbilities().empty());
}

TEST_F(GdWorldSaveLoadTest, AComponentThatTheFileRefusesEndsTheLoadNamingIt) {
  // Takes away the class for merchant aspects, type 24. Saving still works because the test
  // creates the aspect directly; the load has no class to build it with.
  plugins.Edit([](SGdPlugins& p) { p.aspects[kGdAspectTypeMerchant] = nullptr; });
  const struct {
    uint32_t mode;
    uint16_t aspect;     // 0: none
    uint32_t ability;    // 0: none
    const char* text;
  } cases[] = {
      {kGdModeMap, 28, 0, "Map, unhandled type! (Type: 28)"},
      {kGdModeSavegame, 12, 0, "SaveGame, unhandled type! (Type: 12)"},
      {kGdModeSavegame, kGdAspectTypeMerchant, 0, "SaveGame, unhandled type! (Type: 24)"},  // no class here
      // The stand-in's record is not the shadow creature's own.
      {kGdModeSavegame, 0, 101, "CGdAbilityShadowCreature::CGdAbilityShadowCreature: savefile: wrong version!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    {
      SGame g;
      SSmallWorld w(g);
      // The loot aspect is valid, so the refusal comes when b already has a part attached. Figure
      // a was saved before b and loads completely, which leaves one figure in the registry.
      new CTestStoredAspect(w.b, kGdAspectTypeLoot, 1);
      if (c.aspect) new CTestStoredAspect(w.b, c.aspect, 1);
      if (c.ability) new CTestStoredAbility(w.b, c.ability, 3);
      Save(g, c.mode, "bad.cnk");
    }
    SGame g;
    try {
      Load(g, c.mode, "bad.cnk");
      ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
    }
    // What was built before is the registry's; the refused entity is gone.
    EXPECT_EQ(g.ids->GetCategoryCount(kGdCategoryFigure), 1u);
  }
}

}  // namespace
