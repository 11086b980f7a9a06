// The log's rules file ("logconfig.xml" in the game folder) is outside data:
// any file leaves rules that each name a module, a known level and at least
// one output, or keeps the rules before it. The quiet rules are read back
// after each input, so the target's own logging stays quiet.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzQuietLogger.h"
#include "FuzzScratch.h"
#include "FuzzSeeds.h"
#include "base/DbgLogger.h"

namespace {

void ReadRules(const std::filesystem::path& folder, const char* data, size_t size) {
  std::ofstream(folder / "logconfig.xml", std::ios::binary | std::ios::trunc)
      .write(data, static_cast<std::streamsize>(size));
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  CDbgLogger::Instance()->LoadRules();
  std::filesystem::current_path(before);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  FuzzWriteSeeds(*argc, *argv,
                 {{"quiet", kFuzzQuietRules},
                  {"every-output",
                   "<config><log><rules><rule module=\"GUI\" warnlevel=\"noise\" output=\"file console "
                   "debugoutput\"/><rule module=\"\" warnlevel=\"WARN\"/><rule warnlevel=\"LOUD\"/>"
                   "<rule module=\"net\"/></rules></log></config>"}});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLogger("DbgLogConfigFuzz");
  static const CFuzzScratch scratch("DbgLogConfigFuzz");
  ReadRules(scratch.Path(), reinterpret_cast<const char*>(data), size);
  for (const SDbgLogRule& rule : CDbgLogger::Instance()->GetRules()) {
    if (rule.level > 3 || rule.outputs == 0) std::abort();
  }
  ReadRules(scratch.Path(), kFuzzQuietRules, std::char_traits<char>::length(kFuzzQuietRules));
  return 0;
}
