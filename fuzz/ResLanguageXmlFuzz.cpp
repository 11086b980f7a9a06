// "base/sound/speech/language.xml" from outside input: the name it gives
// becomes part of the language file's path, so whatever the file holds the
// name is a plain word.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzQuietLogger.h"
#include "FuzzSeeds.h"
#include "ResXmlFuzzKit.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  FuzzWriteSeeds(*argc, *argv,
                 {{"german", "<?xml version=\"1.0\"?>\n<Language name=\"german\"/>"},
                  {"siblings", "<Language name=\"french\"/><!-- second --><Language name=\"../../evil\"/>"
                               "<Language name=\"polish_2\"/>"},
                  {"nested", "<root><Language name=\"english\"><Language name=\"x\"/></Language></root>"}});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLogger("ResLanguageXmlFuzz");
  ResXmlFuzzLoad("ResLanguageXmlFuzz", "base/sound/speech/language.xml", data, size, [](const CResMain& db) {
    const std::string name = db.LoadLanguage();
    if (name.empty()) std::abort();
    for (const char c : name) {
      const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                         c == '-';
      if (!plain) std::abort();
    }
  });
  return 0;
}
