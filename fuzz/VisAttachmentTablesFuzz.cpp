// The two attachment tables of the figure visuals come with the add-on's
// content: any file reads to some rows or none, never a crash, and the rows
// keep what the readers promise (no zero id, no empty set name).
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "FuzzScratch.h"
#include "vis/base/VisAttachedFigures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CFuzzScratch scratch("VisAttachmentTablesFuzz");
  const std::string path = (scratch.Path() / "table.xml").string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const CVisAttachedFigures figures = CVisAttachedFigures::Read(path);
  for (const auto& [base, attach] : figures.GetRows()) {
    if (base == 0 || attach == 0 || figures.GetAttachedUnit(base) != attach) __builtin_trap();
  }
  const CVisAttachmentAnimationSets sets = CVisAttachmentAnimationSets::Read(path);
  for (const auto& [item, name] : sets.GetRows()) {
    if (item == 0 || name.empty() || sets.GetAnimationSetName(item) != name) __builtin_trap();
  }
  (void)figures.GetAttachedUnit(0);
  (void)sets.GetAnimationSetName(-1);
  return 0;
}
