// Whole maps and savegames through the game root: every chunk of the world
// state, the entity and spell factories and the listener links. Bad data must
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

#include "base/CnkFileInput.h"
#include "gd/GdMain.h"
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
  const std::string path = TempPath();
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
  }
  try {
    CCnkFileInput container(path);
    CGdMain game(container, (data[0] & 1) ? 2 : 1, 1, nullptr, 7);
    game.Step(1);
  } catch (const std::exception&) {
  }
  return 0;
}
