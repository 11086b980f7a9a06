// Whole maps and savegames through the game root: every chunk of the world
// state, the entity, aspect, ability, spell, chain and job factories and the
// listener links. Two class sets, chosen by bit 1 of the first byte:
// - the test game's: objects, script groups, no-build areas, charms,
//   buildings, computer players and the players' role-playing records are
//   read as the test game stores them (positioned objects with their aspects
//   and abilities), so that its maps and savegames serve as seeds; human
//   players, kits and figures are the game's own (with their combat aspects,
//   melee chains and blows), with the test kit's idle and die chains, over
//   the test game data;
// - the game's own, computer players included (clans, groups, chiefs,
//   planners, contractors, tech trees, activities, chunk 3000), over the
//   headless skirmish's content, so that skirmish savegames serve as seeds.
// Bad data must end in an exception with the half-built game destroyed,
// never a crash, a leak or a huge allocation. Listener reports are answered
// with Ignore, as a player under a debugger might, so that the load goes on
// past them.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "GdFuzzGameData.h"
#include "SkirmishFixture.h"
#include "app/AppPlugins.h"
#include "base/BaseStream.h"
#include "base/CnkFileInput.h"
#include "gd/GdMain.h"
#include "gd/GdPlugins.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayer.h"
#include "gd/entity/GdRPGRecord.h"
#include "gd/core/GdServices.h"
#include "gd/spell/GdSpellBase.h"
#include "platform/MessageBox.h"
#include "res/ResMain.h"
#include "support/GdTestGameRecords.h"
#include "support/GdTestJobs.h"

namespace {
// A plain array: it must outlive the exit handler that removes the file.
char g_path[32] = "/tmp/mb2fuzzgame.XXXXXX";

const char* TempPath() {
  static const bool made = [] {
    const int fd = ::mkstemp(g_path);
    if (fd >= 0) ::close(fd);
    std::atexit([] { std::remove(g_path); });
    return true;
  }();
  (void)made;
  return g_path;
}

// A stored entity of the test game: its block, a sink link, u32 values, and
// in savegames the ids of the entities it listens to.
template <class TBase, uint32_t Values>
class CStored : public TBase, public CGdEntityPositionedListener {
 public:
  CStored(uint32_t category, uint32_t subCategory, CBaseStreamInputSeekable& in, uint32_t mode,
          CGdListenerLoadSaveLoad* load)
      : TBase(category, subCategory, in, mode, load) {
    if (load) load->ReadSinkPointer(this, "stored");
    for (uint32_t i = 0; i < Values; ++i) StreamRead<uint32_t>(in);
    // Savegames add the ids of the entities it listens to.
    if (mode == 2) {
      const uint16_t subjects = StreamRead<uint16_t>(in);
      StreamCheckRemaining(in, uint64_t(subjects) * 4);
      for (uint16_t i = 0; i < subjects; ++i) StreamRead<uint32_t>(in);
    }
  }
  // Listening objects take themselves out of the lists they are in.
  ~CStored() override {
    CGdIdAdministration* registry = GetGdIdAdministration();
    if (!registry) return;
    for (const auto& [id, e] : registry->GetIdMap()) {
      // A restored link may stand in either list alone.
      while (e->GetListeners().Contains(this)) e->RemoveListener(static_cast<CGdEntityListener*>(this));
      auto* positioned = dynamic_cast<CGdEntityPositioned*>(e);
      while (positioned && positioned->HasListener(this)) positioned->RemoveListener(this);
    }
  }
  int Trigger(uint32_t) override { return 1; }
  CGdTarget GetTarget() const override { return {}; }
};

// A building of the test game: its positioned block, then owner, type and
// flags (a stand-in without the building's own block or bookkeeping).
class CStoredBuilding : public CGdBuilding {
 public:
  CStoredBuilding(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
      : CGdBuilding(in, mode, load, SBare{}) {
    SetOwnerField(StreamRead<uint32_t>(in));
    SetType(static_cast<uint16_t>(StreamRead<uint32_t>(in)), true);
    SetBuildingFlags(static_cast<uint8_t>(StreamRead<uint32_t>(in)));
  }
  int Trigger(uint32_t) override { return 1; }
  CGdTarget GetTarget() const override { return {}; }
};

// The computer player of the test game: the player base's record, a sink
// link, then two u32 values. It listens to players through both lists.
class CStoredClan : public CGdPlayerBase, public CGdPlayerListener, public CGdPlayerBaseListener {
 public:
  CStoredClan(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
      : CGdPlayerBase(kGdCategoryAiClan, in, mode, load) {
    if (load) load->ReadSinkPointer(this, "stored");
    StreamRead<uint32_t>(in);
    StreamRead<uint32_t>(in);
  }
  // A restored link may stand in any list of any entity, its own among them.
  ~CStoredClan() override {
    CGdIdAdministration* registry = GetGdIdAdministration();
    if (!registry) return;
    for (const auto& [id, e] : registry->GetIdMap()) {
      auto* entityListener = static_cast<CGdEntityListener*>(this);
      while (e->GetListeners().Contains(entityListener)) e->RemoveListener(entityListener);
      if (auto* player = dynamic_cast<CGdPlayerBase*>(e)) {
        while (player->GetPlayerBaseListeners().Contains(this)) {
          player->RemoveListener(static_cast<CGdPlayerBaseListener*>(this));
        }
      }
      if (auto* human = dynamic_cast<CGdPlayer*>(e)) {
        while (human->GetPlayerListeners().Contains(this)) human->RemoveListener(static_cast<CGdPlayerListener*>(this));
      }
    }
  }
  int Trigger(uint32_t id) override { return CGdPlayerBase::Trigger(id); }
};

// The test game's role-playing record: version 1, flags, avatar level, value.
class CStoredRecord : public IGdRPGRecord {
 public:
  CStoredRecord() = default;
  explicit CStoredRecord(CBaseStreamInput& in) {
    if (StreamRead<uint8_t>(in) != 1) throw std::runtime_error("CStoredRecord: wrong version!");
    m_flags = StreamRead<uint8_t>(in);
    m_level = StreamRead<uint16_t>(in);
    m_value = StreamRead<uint32_t>(in);
  }
  std::unique_ptr<IGdRPGRecord> Clone() const override { return std::make_unique<CStoredRecord>(*this); }
  void Save(CBaseStreamOutput& out) const override {
    StreamWrite<uint8_t>(out, 1);
    WriteCrc(out);
  }
  void WriteCrc(CBaseStreamOutput& out) const override {
    StreamWrite<uint8_t>(out, m_flags);
    StreamWrite<uint16_t>(out, m_level);
    StreamWrite<uint32_t>(out, m_value);
  }
  void Dump(CBaseStreamTextOutput&) const override {}
  uint8_t GetFlags() const override { return m_flags; }
  int32_t FindEquipmentSlot(uint8_t, uint32_t) const override { return -1; }
  uint16_t GetAvatarLevel() const override { return m_level; }
  uint32_t IsSurianWithAvatar() const override { return 0; }
  void AddRecordListener(IGdRPGRecordListener*, const char*) override {}
  void RemoveRecordListener(IGdRPGRecordListener*) override {}
  bool GetFigureStats(uint8_t, SGdRPGFigureStats&) const override { return false; }
  bool HasCombatModeFlag(uint8_t) const override { return false; }
  void SetRecast(uint8_t, uint32_t, uint32_t) override {}

 private:
  uint8_t m_flags = 1;
  uint16_t m_level = 0;
  uint32_t m_value = 0;
};

class CCharm : public CGdSpellBase {
 public:
  CCharm(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, uint32_t spellId)
      : CGdSpellBase(in, mode, load, spellId) {
    StreamRead<uint32_t>(in);
    SetTargetId(StreamRead<uint32_t>(in));
  }
  int Trigger(uint32_t) override { return 1; }
  CGdTarget GetTarget() const override { return {}; }
};

void InstallTestGameClasses() {
  SGdPlugins plugins = GdCorePlugins();
  CGdEntityFactory::Register(plugins.entities, kGdCategoryObject,
                             {[](uint32_t sub, CBaseStreamInputSeekable& in, uint32_t mode,
                                 CGdListenerLoadSaveLoad* load) -> CGdEntity* {
                                return new CStored<CGdEntityPositioned, 4>(kGdCategoryObject, sub, in, mode, load);
                              },
                              nullptr});
  for (uint32_t category : {kGdCategoryScriptGroup, kGdCategoryAreaNoBuild}) {
    CGdEntityFactory::Register(
        plugins.entities, category,
        {category == kGdCategoryScriptGroup
             ? +[](uint32_t sub, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
                   -> CGdEntity* { return new CStored<CGdEntity, 1>(kGdCategoryScriptGroup, sub, in, mode, load); }
             : +[](uint32_t sub, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
                   -> CGdEntity* { return new CStored<CGdEntity, 1>(kGdCategoryAreaNoBuild, sub, in, mode, load); },
         nullptr});
  }
  CGdEntityFactory::Register(plugins.entities, kGdCategoryBuilding,
                             {[](uint32_t, CBaseStreamInputSeekable& in, uint32_t mode,
                                 CGdListenerLoadSaveLoad* load) -> CGdEntity* {
                                return new CStoredBuilding(in, mode, load);
                              },
                              nullptr});
  CGdEntityFactory::Register(plugins.entities, kGdCategoryAiClan,
                             {[](uint32_t, CBaseStreamInputSeekable& in, uint32_t mode,
                                 CGdListenerLoadSaveLoad* load) -> CGdEntity* {
                                return new CStoredClan(in, mode, load);
                              },
                              nullptr});
  plugins.createRPGRecord = []() -> std::unique_ptr<IGdRPGRecord> { return std::make_unique<CStoredRecord>(); };
  plugins.loadRPGRecord = [](CBaseStreamInput& in) -> std::unique_ptr<IGdRPGRecord> {
    return std::make_unique<CStoredRecord>(in);
  };
  CGdSpellFactory::Register(plugins.spells, EGdSpellClass::Charm,
                            {nullptr, [](CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load,
                                         uint32_t id) -> CGdEntity* { return new CCharm(in, mode, load, id); }});
  GdTestRegisterJobKit(plugins);
  GdInstallPlugins(plugins);
}

// The skirmish's content in a folder of its own, the working folder while an
// input of that set loads (the computer players read their data files from
// it whenever a game is made); libFuzzer's own paths stay relative to where
// it started.
std::filesystem::path SkirmishFolder() {
  static const std::filesystem::path folder = [] {
    char name[] = "/tmp/mb2fuzzskirmish.XXXXXX";
    if (!::mkdtemp(name)) return std::filesystem::path();
    for (const auto& [path, content] : skirmish::ContentFiles()) {
      const std::filesystem::path file = std::filesystem::path(name) / path;
      std::filesystem::create_directories(file.parent_path());
      std::ofstream(file, std::ios::binary) << content;
    }
    static const std::string removed = name;
    std::atexit([] { std::filesystem::remove_all(removed); });
    return std::filesystem::path(name);
  }();
  return folder;
}

// Switches the database and the classes between the two sets, only when the
// set changes.
void UseClassSet(bool game) {
  static int current = -1;
  if (current == static_cast<int>(game)) return;
  current = static_cast<int>(game);
  CResMain::Destroy();
  if (game) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(SkirmishFolder());
    CResMain::Instance();
    std::filesystem::current_path(before);
    InstallGamePlugins();
  } else {
    FuzzLoadTestGameData();
    InstallTestGameClasses();
  }
}


class CIgnoringBox : public plat::IPlatMessageBox {
 public:
  plat::EMessageBoxAnswer Show(const std::string&, const std::string&, plat::EMessageBoxButtons,
                               plat::EMessageBoxIcon) override {
    return plat::EMessageBoxAnswer::Ignore;
  }
};
}  // namespace

// The first byte chooses map (bit 0 clear) or savegame (set), and the test
// game's classes (bit 1 clear) or the game's own; the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static CIgnoringBox box;
  plat::SetMessageBox(&box);
  UseClassSet((data[0] & 2) != 0);
  const std::string path = TempPath();
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
  }
  struct SWorkingFolder {
    explicit SWorkingFolder(bool skirmish) {
      if (!skirmish) return;
      before = std::filesystem::current_path();
      std::filesystem::current_path(SkirmishFolder());
    }
    ~SWorkingFolder() {
      if (!before.empty()) std::filesystem::current_path(before);
    }
    std::filesystem::path before;
  } folder((data[0] & 2) != 0);
  try {
    CCnkFileInput container(path);
    CGdMain game(container, (data[0] & 1) ? 2 : 1, 1, nullptr, 7);
    game.Step(1);
  } catch (const std::exception& e) {
    // MB2_FUZZ_VERBOSE tells why an input (a seed, say) ended its load.
    if (std::getenv("MB2_FUZZ_VERBOSE")) std::fprintf(stderr, "load ended: %s\n", e.what());
  }
  return 0;
}
