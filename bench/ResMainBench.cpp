// Loading the game-data database from a generated data root of realistic
// size: a few thousand records across the tables, their language file with
// the interface strings, and the base-value files.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "res/ResMain.h"
#include "content/ResGameDataWriter.h"

// Fixtures name only the fields they care about ({.id = 7}); GCC 12 warns
// about every member left to its default in a designated initializer.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace resbuild;

namespace {

// Widens byte by byte, which is right for the plain ASCII prefixes used here and for digits:
// Text("Spell ", 100) gives u"Spell 100".
std::u16string Text(const char* prefix, uint32_t i) {
  std::u16string s;
  for (const char* p = prefix; *p; ++p) s.push_back(static_cast<char16_t>(*p));
  for (char c : std::to_string(i)) s.push_back(static_cast<char16_t>(c));
  return s;
}

// Two entries whose first values are i and i + 1, so neighbouring records overlap: Models(5) uses
// 5 and 6, Models(6) uses 6 and 7.
ModelList Models(uint32_t i) {
  return {{i, 1, 0, "models/m" + std::to_string(i) + ".msh", "anim"}, {i + 1, 2, 0, "models/lod.msh", ""}};
}

// Two equal attacks with two damage entries each, so a record that uses this brings nested lists
// as well as flat fields.
AttackManager Attacks(uint32_t i) {
  AttackManager m;
  Attack a;
  a.fightDuration = 1500;
  a.range[1] = 2.0f;
  a.procSpell = i % 50;
  a.damage = {{1, 5.0f, 9.0f}, {3, 1.0f, 2.0f}};
  m.attacks = {a, a};
  return m;
}

// Both ids stay within 100 to 499, the range Generate gives to its spells; change the two
// together. For i = 450 they are 150 and 450; at multiples of 200 they coincide, as 300 and 300
// for i = 200.
SpellManager Spells(uint32_t i) {
  SpellManager m;
  m.spells = {{100 + i % 400, 1.0f, 1}, {100 + (i * 7) % 400, 0.5f, 1}};
  return m;
}

// The part shared by the four unit tables. Callers pass kind 1 for unitsNPC, 2 for unitsRTS, 3 for
// heroes and 4 for avatars, and ids start at 1 again in each table.
UnitBase Unit(uint32_t id, uint32_t kind) {
  UnitBase b;
  b.id = id;
  b.kind = kind;
  b.health = 200;
  b.sizeClass = 2;
  b.texts = {"anim_set", "sound_set", "", "icon_" + std::to_string(id), "", "", ""};
  b.models = Models(id);
  b.spells = Spells(id);
  b.abilities = {1, 2, 3};
  return b;
}

struct SData {
  GameData data;
  LanguageFile language;
};

// Uses no random numbers, so each run gets the same records. Ids that refer to another table are
// mostly folded by a modulo into the range that table's loop creates, so changing a loop's bounds
// means checking the places that point into it.
SData Generate() {
  SData g;
  GameData& d = g.data;
  LanguageFile& l = g.language;
  for (uint32_t i = 1; i <= 250; ++i) {
    d.abilities.push_back({.id = i, .firstText = "ability", .secondText = "x"});
    l.abilities.push_back({i, Text("Ability ", i), Text("Does thing ", i)});
  }
  for (uint32_t i = 100; i < 500; ++i) {
    Spell s;
    s.id = i;
    s.internalName = "spell_" + std::to_string(i);
    s.parameters = {{1, 10, 1}, {2, 20, 3}, {5, 12, 3}};
    s.effects = {{0, "fx_cast"}, {3, "fx_hit"}};
    d.spells.push_back(s);
    l.spells.push_back({i, Text("Spell ", i), Text("A spell that does ", i)});
  }
  for (uint32_t i = 1; i <= 300; ++i) {
    Skill s;
    s.id = i;
    s.iconName = "skill_icon";
    // Wraps into the ability ids 1 to 250: skill 249 gets 250, skill 250 starts again at 1.
    s.abilities = {i % 250 + 1};
    s.spells = Spells(i);
    d.skills.push_back(s);
    l.skills.push_back({i, Text("Skill ", i), Text("Learn ", i), u"Skill"});
  }
  for (uint32_t i = 1; i <= 400; ++i) {
    UnitNPC u;
    u.base = Unit(i, 1);
    u.attacks = Attacks(i);
    d.unitsNPC.push_back(u);
    l.unitsNPC.push_back({i, Text("Monster ", i), Text("Growls ", i)});
  }
  for (uint32_t i = 1; i <= 150; ++i) {
    UnitRTS u;
    u.base = Unit(i, 2);
    u.attacks = Attacks(i);
    u.costs = {{1, 50}, {2, 20}};
    // Gives 1 to 50, the building types created for buildingsRTS further down.
    u.requirements.buildingTypes = {static_cast<uint16_t>(i % 50 + 1)};
    d.unitsRTS.push_back(u);
    l.unitsRTS.push_back({i, Text("Soldier ", i), Text("Trained ", i)});
    for (uint16_t k = 0; k < 2; ++k) {
      UnitUpgrade up;
      // Two ids per unit without collisions: unit 1 gets 2 and 3, unit 2 gets 4 and 5, unit 150
      // gets 300 and 301. The cast is needed because the sum is computed in a wider type.
      up.id = static_cast<uint16_t>(i * 2 + k);
      up.unitId = i;
      up.buildingType = static_cast<uint16_t>(i % 50 + 1);
      up.costs = {{1, 100}};
      d.unitUpgrades.push_back(up);
      l.unitUpgrades.push_back({up.id, Text("Upgrade ", up.id), u"Better."});
    }
  }
  for (uint32_t i = 1; i <= 30; ++i) {
    UnitHero h;
    h.base = Unit(i, 3);
    h.npcTag = "hero";
    h.autoSkills = {{1, 2, 3}, {4, 5, 6}};
    d.heroes.push_back(h);
    l.heroes.push_back({i, Text("Hero ", i), u"A hero."});
  }
  // Avatars get no entry in the language file, unlike the heroes above.
  for (uint32_t i = 1; i <= 5; ++i) d.avatars.push_back({.base = Unit(i, 4), .level = 1});
  for (uint16_t i = 1; i <= 50; ++i) {
    BuildingRTS b;
    b.base.buildingType = i;
    b.base.models = Models(i);
    b.base.spells = Spells(i);
    b.icon = "building";
    for (uint16_t k = 0; k < 3; ++k) {
      BuildingUpgrade up;
      // The same scheme with three per building: building 1 gets 3 to 5, building 50 gets 150 to
      // 152.
      up.id = static_cast<uint16_t>(i * 3 + k);
      up.models = Models(i);
      b.upgrades.push_back(up);
    }
    b.costs = {{1, 200}};
    d.buildingsRTS.push_back(b);
    l.buildingsRTS.push_back({i, Text("Building ", i), u"Built."});
  }
  // Types 100 to 159 keep clear of the 1 to 50 used by buildingsRTS.
  for (uint16_t i = 100; i < 160; ++i) {
    d.buildingsNPC.push_back({.base = {.buildingType = i, .models = Models(i)}});
    l.buildingsNPC.push_back({i, Text("Ruin ", i), u"Old."});
  }
  for (uint32_t i = 1; i <= 800; ++i) {
    ItemEquipment e;
    e.id = i;
    e.equipmentType = static_cast<uint8_t>(i % 11 + 1);
    e.names = {"icon", "a", "b", "c"};
    e.attacks = Attacks(i);
    e.models = Models(i);
    e.kinds = {i % 5};
    d.equipment.push_back(e);
    l.equipment.push_back({i, Text("Item ", i), Text("An item ", i)});
  }
  for (uint32_t i = 1; i <= 40; ++i) {
    // Set 1 holds items 2 and 3, set 40 holds 80 and 81, so no item belongs to two sets and all of
    // them exist among the 800 pieces of equipment.
    d.itemSets.push_back({.id = i, .members = {i * 2, i * 2 + 1}});
    l.itemSets.push_back({i, Text("Set ", i), u"Wear together."});
  }
  for (uint32_t i = 1; i <= 10; ++i) d.genericGroups.push_back({.id = i, .weight = 10});
  for (uint32_t i = 1; i <= 200; ++i) {
    ItemGenericBase b;
    b.id = i;
    // Spreads the 200 bases evenly over the ten groups, 20 in each; base 10 falls into group 1.
    b.groupId = i % 10 + 1;
    b.drawWeight = 10;
    b.attacks = Attacks(i);
    b.models = Models(i);
    b.kinds = {i % 5};
    d.genericBases.push_back(b);
    l.genericBases.push_back({i, 1, 2, Text("Base ", i)});
  }
  for (uint32_t i = 1; i <= 150; ++i) {
    // The rating runs from 0 to 99 and wraps, so prefix 100 has rating 0 again and 150 records
    // share 100 values.
    d.genericPrefixes.push_back({.id = i, .rating = float(i % 100), .drawWeight = 5, .groups = {i % 10 + 1}});
    l.genericPrefixes.push_back({i, 1, 2, 0, Text("Prefix ", i)});
    d.genericSuffixes.push_back({.id = i, .rating = float(i % 100), .drawWeight = 5, .groups = {i % 10 + 1}});
    l.genericSuffixes.push_back({i, Text("of ", i), u""});
  }
  for (uint32_t i = 1; i <= 200; ++i) {
    d.miscItems.push_back({.id = i, .names = {"icon", "", "", ""}});
    l.miscItems.push_back({i, Text("Thing ", i), u"Misc."});
  }
  for (uint32_t i = 1; i <= 300; ++i) {
    d.objects.push_back({.id = i, .models = Models(i)});
    l.objects.push_back({i, Text("Object ", i), u"Scenery."});
  }
  for (uint32_t i = 1; i <= 200; ++i) {
    Quest q;
    q.id = i;
    // Quests 1 to 10 are roots with parent 0; quest 11 has parent 1 and quest 200 has parent 20. A
    // parent's id is always below the quest's own, so the tree has no cycles.
    q.parent = i > 10 ? i / 10 : 0;
    q.name = "quest";
    q.tag = "Q_" + std::to_string(i);
    q.rewardItems = {{0, 5, 1}};
    q.mapMarkers = {{"map", "tag"}};
    d.quests.push_back(q);
    l.quests.push_back({i, {Text("Quest ", i), u"Do it.", u"Done."}});
  }
  for (uint32_t i = 1; i <= 30; ++i) d.resources.push_back({.id = i, .models = Models(i)});
  for (uint32_t i = 1; i <= 20; ++i) d.heads.push_back({.id = i, .models = Models(i)});
  for (uint8_t i = 1; i <= 10; ++i) d.races.push_back({.id = i});
  for (uint32_t i = 1; i <= 20; ++i) d.detailViews.push_back({.id = i});
  for (uint16_t i = 1; i <= 20; ++i) d.weaponTypes.push_back({.id = i});
  for (uint16_t i = 1; i <= 30; ++i) d.xpTable.push_back({.level = i, .experience = i * 1000u});
  for (uint32_t i = 1; i <= 5; ++i) d.playerTemplates.push_back({.id = i, .title = "start"});
  // These strings are keyed by name instead of by id, and with the dialog strings below they make
  // up the 4,000 of the "strings" counter.
  for (uint32_t i = 0; i < 3000; ++i) {
    l.uiStrings.push_back({1, "UiText_" + std::to_string(i), Text("Interface text number ", i)});
  }
  for (uint32_t i = 0; i < 1000; ++i) {
    l.dialogStrings.push_back({1, "Dlg_" + std::to_string(i), Text("Spoken line ", i)});
  }
  d.compress = true;
  l.compress = true;
  return g;
}

// Counts top-level records only: upgrades nested in a building and the language file's entries are
// left out. With the numbers in Generate it comes to 4,130. A table newly filled there has to be
// added to this sum by hand.
size_t RecordCount(const GameData& d) {
  return d.abilities.size() + d.buildingsNPC.size() + d.buildingsRTS.size() + d.genericGroups.size() +
         d.heads.size() + d.equipment.size() + d.genericBases.size() + d.genericPrefixes.size() +
         d.genericSuffixes.size() + d.miscItems.size() + d.itemSets.size() + d.objects.size() +
         d.playerTemplates.size() + d.quests.size() + d.races.size() + d.resources.size() + d.skills.size() +
         d.spells.size() + d.detailViews.size() + d.avatars.size() + d.heroes.size() + d.unitsNPC.size() +
         d.unitsRTS.size() + d.unitUpgrades.size() + d.weaponTypes.size() + d.xpTable.size();
}

// Creates the missing parent folders first, since an output stream does not create them. The
// stream is a temporary, so the file is closed when the statement ends.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Generating the records, packing them into bytes and writing the files all happen before the
// loop, so none of it is timed.
void BM_LoadGameData(benchmark::State& state) {
  const SData g = Generate();
  const std::string dataFile = GameDataFile(g.data);
  const std::string languageFile = LanguageFileBytes(g.language);
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("mb2_resmain_bench_" + std::to_string(getpid()));
  WriteFile(root / "base/data/GameData.cff", dataFile);
  WriteFile(root / "base/data/english.cff", languageFile);
  WriteFile(root / "base/data/GdBaseValues.xml",
            "<GdBaseValues><JobData><Job id=\"1\" duration=\"500\"/></JobData><WalkSpeeds>"
            "<WalkType name=\"normal\" speedwalk=\"1.5\" speedrun=\"4\" acceleration=\"1\"/></WalkSpeeds></GdBaseValues>");
  const std::filesystem::path previous = std::filesystem::current_path();
  // Instance is given no path, so the data root has to be the working folder before the first
  // load.
  std::filesystem::current_path(root);

  for (auto _ : state) {
    // Destroy at the end of each pass makes the next Instance load from the files again; without
    // it only the first pass would load anything. The teardown is therefore part of the measured
    // time.
    const CResMain* db = CResMain::Instance();
    benchmark::DoNotOptimize(db);
    CResMain::Destroy();
  }
  state.counters["records"] = static_cast<double>(RecordCount(g.data));
  state.counters["strings"] = static_cast<double>(g.language.uiStrings.size() + g.language.dialogStrings.size());
  // Sizes of the two files as written, without the small base-value XML.
  state.counters["file_kB"] = static_cast<double>(dataFile.size() + languageFile.size()) / 1024.0;

  // The working folder is restored first, so the process does not stand in the tree that is being
  // removed.
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_LoadGameData)->Unit(benchmark::kMillisecond);

}  // namespace
