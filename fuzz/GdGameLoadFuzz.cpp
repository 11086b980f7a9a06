// Whole maps and savegames through the game root: every chunk of the world
// state, the entity, aspect, ability and spell factories and the listener
// links. Objects, script groups, no-build areas and charms are read as the
// test game stores them (positioned objects with their aspects and
// abilities), so that its maps and savegames serve as seeds. Bad data must
// end in an exception with the half-built game destroyed, never a crash, a
// leak or a huge allocation. Listener reports are answered with Ignore, as a
// player under a debugger might, so that the load goes on past them.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "base/BaseStream.h"
#include "base/CnkFileInput.h"
#include "gd/GdMain.h"
#include "gd/GdPlugins.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/core/GdServices.h"
#include "gd/spell/GdSpellBase.h"
#include "platform/MessageBox.h"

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

// A stored entity of the test game: its block, a sink link, then u32 values.
template <class TBase, uint32_t Values>
class CStored : public TBase, public CGdEntityPositionedListener {
 public:
  CStored(uint32_t category, uint32_t subCategory, CBaseStreamInputSeekable& in, uint32_t mode,
          CGdListenerLoadSaveLoad* load)
      : TBase(category, subCategory, in, mode, load) {
    if (load) load->ReadSinkPointer(this, "stored");
    for (uint32_t i = 0; i < Values; ++i) StreamRead<uint32_t>(in);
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
                                return new CStored<CGdEntityPositioned, 3>(kGdCategoryObject, sub, in, mode, load);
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
  CGdSpellFactory::Register(plugins.spells, EGdSpellClass::Charm,
                            {nullptr, [](CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load,
                                         uint32_t id) -> CGdEntity* { return new CCharm(in, mode, load, id); }});
  GdInstallPlugins(plugins);
}

class CIgnoringBox : public plat::IPlatMessageBox {
 public:
  plat::EMessageBoxAnswer Show(const std::string&, const std::string&, plat::EMessageBoxButtons,
                               plat::EMessageBoxIcon) override {
    return plat::EMessageBoxAnswer::Ignore;
  }
};
}  // namespace

// The first byte chooses map (even) or savegame (odd); the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static CIgnoringBox box;
  plat::SetMessageBox(&box);
  static const bool installed = (InstallTestGameClasses(), true);
  (void)installed;
  const std::string path = TempPath();
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
  }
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
