// Dialog files are outside data: every file read through the widget factory
// ends in a widget tree (unknown names and attributes ignored, numbers of any
// size, texts of any encoding and nesting of any depth), never a crash.
// Seeds: fuzz/seeds/UiDialogFileFuzz (one element of every class) and the
// dev game folder's layouts under data/ (tools/fuzz.sh adds both).
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "FuzzScratch.h"
#include "base/XmlFile.h"
#include "base/XmlHandle.h"
#include "ui/UIScreenLayer.h"
#include "ui/UIToolkit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CFuzzScratch scratch("UiDialogFileFuzz");
  static const bool started = (InitUIToolkit(1024, 768, false, "", nullptr, nullptr, nullptr), true);
  (void)started;
  const std::string path = (scratch.Path() / "dialog.xml").string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  CXmlFile file(path);
  if (!file.IsLoaded()) return 0;
  CXmlHandle root(file);
  CUIScreenLayer layer(nullptr, root);
  (void)layer.CountChildren(true);
  return 0;
}
