// The cursor file (MouseCursors.xml) is outside data: any file ends in a
// cursor set, complete or cut short at the first incomplete element, never a
// crash; selecting cursors of the set afterwards is safe.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "FuzzScratch.h"
#include "ui/UIMouseCursors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CFuzzScratch scratch("UiCursorFileFuzz");
  const std::string path = (scratch.Path() / "MouseCursors.xml").string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  CUIMouseCursors cursors(path);
  for (const auto& [name, entry] : cursors.GetCursors()) cursors.SetCursor(name);
  cursors.ApplyCurrent();
  SUICursorEntry current;
  (void)cursors.GetCurrentCursor(current);
  return 0;
}
