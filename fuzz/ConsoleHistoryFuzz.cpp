// The game console's history file ("ConsoleHistory.xml" in the user folder,
// anyone's to edit) from arbitrary bytes: it is read into a list of lines or
// refused with the reader's error, never a crash; the lines taken hold no
// duplicates, and written again they read back the same.
// Seeds: written by the console's own history writer (markup, a non-ASCII
// line, control characters).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "FuzzQuietLogger.h"
#include "FuzzScratch.h"
#include "FuzzSeeds.h"
#include "base/StringConversion.h"
#include "gui/GUIConsoleHistory.h"

namespace {

CFuzzScratch& Scratch() {
  static CFuzzScratch scratch("ConsoleHistoryFuzz");
  return scratch;
}

std::string WrittenBy(const std::vector<std::string>& history) {
  const std::string path = (Scratch().Path() / "seed.xml").string();
  if (!GUIWriteConsoleHistory(path, history)) std::abort();
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  FuzzWriteSeeds(*argc, *argv,
                 {{"one", WrittenBy({"print(1)"})},
                  {"three", WrittenBy({"print(\"<&>\")", "x = 'caf\xC3\xA9'", "a\tb\x01\r\n"})}});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLogger("ConsoleHistoryFuzz");
  const std::string path = (Scratch().Path() / "ConsoleHistory.xml").string();
  FuzzWriteFile(path, data, size);
  std::vector<std::string> history;
  try {
    history = GUIReadConsoleHistory(path);
  } catch (const std::runtime_error&) {
    return 0;
  }
  if (std::set<std::string>(history.begin(), history.end()).size() != history.size()) std::abort();
  for (const std::string& line : history) Utf8ToWide(line);  // as the drop-down shows them
  if (!GUIWriteConsoleHistory(path, history)) std::abort();
  if (GUIReadConsoleHistory(path) != history) std::abort();
  return 0;
}
