// Pak archives come with the game's content and may be damaged or forged:
// registering one must end with its entries or a warning, and reading every
// registered entry must end in data or a clean exception.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/BaseSingleton.h"
#include "base/FsFileInputPak.h"
#include "base/FsPakFiles.h"

namespace {
// The archive lives in memory; the registry opens it by its /proc name.
int g_archive = -1;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_archive < 0) g_archive = ::memfd_create("mb2fuzzpak", 0);
  if (::ftruncate(g_archive, 0) != 0 || ::pwrite(g_archive, data, size, 0) != ssize_t(size)) return 0;
  CFsPakFiles* paks = CFsPakFiles::Instance();
  paks->OpenPakFile("/proc/self/fd/" + std::to_string(g_archive));
  std::vector<uint8_t> buf;
  for (const std::string& name : paks->GetFileNames()) {
    try {
      CFsFileInputPak in(name);
      buf.resize(in.GetSize());
      if (!buf.empty()) in.Read(buf.data(), static_cast<uint32_t>(buf.size()));
      const size_t slash = name.rfind('\\');
      paks->ListDirectory(slash == std::string::npos ? name : name.substr(0, slash));
    } catch (const CBaseStreamException&) {
    }
  }
  // A fresh registry and logger each run: nothing carried over between inputs.
  CBaseSingletonRegistry::DestroyAll();
  return 0;
}
